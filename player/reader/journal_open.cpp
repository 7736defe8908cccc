// Opening the journal: the trailer at the file's end tells where the journal
// starts (it may end a larger file) and where its tail lies.
#include "reader/file_access.h"
#include "reader/journal_reader.h"

#include <journal/walker.h>

namespace player {
namespace {

// The trailer in the last 24 bytes of the file, checked against the file's size.
bool readTrailer(PlayerContext& ctx, std::uint64_t fileBytes, journal::Trailer& trailer) {
    if (!jpReadFileTrailer(ctx, trailer)) return false;
    if (trailer.magic != journal::kTrailerMagic) return false;
    // A length of 0 makes the whole file the journal.
    const std::uint64_t total = trailer.totalBytes == 0 ? fileBytes : trailer.totalBytes;
    if (total < journal::kTrailerBytes || total > fileBytes) return false;
    // A journal of no page is no job: refused, not played as an empty one.
    if (trailer.pageCount == 0) return false;
    return journal::tailOffsetsFit(trailer, total) && journal::pageCountFits(trailer);
}

std::uint64_t fileSize(HANDLE file) {
    LARGE_INTEGER zero, end;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(file, zero, &end, FILE_END) || end.QuadPart < 0) return 0;
    return static_cast<std::uint64_t>(end.QuadPart);
}

}  // namespace

bool jpOpenJournal(PlayerContext& ctx) {
    ctx.journal = jpOpenFile(ctx, ctx.journalPath, false);
    if (ctx.journal == INVALID_HANDLE_VALUE) return jpReportError(ctx, ctx.error()), false;
    const std::uint64_t size = fileSize(ctx.journal);
    if (size < journal::kTrailerBytes || !readTrailer(ctx, size, ctx.trailer)) return false;
    ctx.journalBytes = ctx.trailer.totalBytes == 0 ? size : ctx.trailer.totalBytes;
    ctx.journalBase = size - ctx.journalBytes;
    if (ctx.window) {
        ShowWindow(ctx.window, jpQueryHiddenFlag(ctx) ? SW_HIDE : SW_SHOWMINNOACTIVE);
        UpdateWindow(ctx.window);
    }
    return jpSeek(ctx.journal, &ctx, 0, FILE_BEGIN) == 0;
}

bool jpQueryHiddenFlag(PlayerContext& ctx) {
    BYTE type = 0;
    journal::DocumentHeaderHead head;
    const int before = ctx.error();
    const bool hidden = jpSeek(ctx.journal, &ctx, 0, FILE_BEGIN) == 0 && jpReadValue(ctx, type) &&
                        type == journal::kRecordDocumentHeader && jpReadPart(ctx, head) &&
                        (head.flags & journal::kHeaderHidePlayer) != 0;
    // Only a question: a short journal is found out by the playback.
    ctx.errorCode = before;
    return hidden;
}

}  // namespace player
