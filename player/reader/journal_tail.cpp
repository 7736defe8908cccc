// The journal's tail: the document settings and the size table, read when
// the document header is played, before the page table is built.
#include "reader/file_access.h"
#include "imposition/gdi_info_context.h"
#include "reader/journal_reader.h"

#include <journal/records.h>
#include <journal/walker.h>

#include <optional>

namespace player {
namespace {

using namespace journal;


void keepSettings(PlayerContext& ctx, DocumentSettings& s) {
    const JobFinishingConfig& c = s.config;
    ctx.imposition = impositionSettings(s);
    DocumentExtras extras;
    if (c.hasFlag(kFlagDuplexTextId)) {
        extras.duplexTextId = s.duplexTextId;
    } else if (c.hasFlag(kFlagDuplexTextFollows)) {
        extras.hasDuplexText = true;
        extras.duplexText = jpTextOf(s.duplexText);
    }
    ctx.extras = std::move(extras);
}

// The page table from the directory, which lies from its offset up to the
// settings, and the header at the journal's start.
int buildPageTable(PlayerContext& ctx, const Trailer& trailer) {
    std::vector<BYTE> start, directory;
    if (jpSeek(ctx.journal, &ctx, 0, FILE_BEGIN) != 0) return ctx.fail();
    if (!jpReadBytes(ctx, ctx.headerEnd, start)) return ctx.error();
    if (jpSeek(ctx.journal, &ctx, trailer.directoryOffset, FILE_BEGIN) != 0) return ctx.fail();
    if (!jpReadBytes(ctx, trailer.settingsOffset - trailer.directoryOffset, directory)) return ctx.error();
    // Poster tiles are counted on the pages' own devices.
    std::optional<GdiInfoContext> host;
    if (ctx.gdi)
        host.emplace(*ctx.gdi, ctx.header.device,
                     [&ctx](DWORD offset, WORD length) { return jpReadJournalDevmode(ctx, offset, length); });
    if (!jpBuildPageTable(ctx.pages, ctx.imposition, start, directory, trailer.directoryOffset, trailer.pageCount,
                          host ? &*host : nullptr))
        return ctx.fail();
    return ctx.error();
}

// The trailer again, as the opening found it.
bool trailerUnchanged(PlayerContext& ctx) {
    Trailer again;
    return jpReadFileTrailer(ctx, again) && again == ctx.trailer;
}

}  // namespace

int jpReadDocumentSettings(const Trailer& trailer, PlayerContext& ctx) {
    ctx.extras = DocumentExtras{};
    ctx.imposition = ImpositionSettings{};
    // The settings run from their offset up to the trailer.
    const std::uint64_t trailerAt = ctx.journalBytes - kTrailerBytes;
    std::vector<BYTE> bytes;
    if (jpSeek(ctx.journal, &ctx, trailer.settingsOffset, FILE_BEGIN) != 0) return ctx.fail();
    if (!jpReadBytes(ctx, trailerAt - trailer.settingsOffset, bytes)) return ctx.error();
    ByteReader in(bytes);
    in.skip(1);  // the type byte, not checked
    DocumentSettings settings;
    if (!readDocumentSettings(in, settings)) return ctx.fail();
    keepSettings(ctx, settings);
    return ctx.error();
}

int jpReadSizeTable(const Trailer& trailer, PlayerContext& ctx) {
    ctx.sizeTable.clear();
    if (trailer.sizeTableOffset == 0) return ctx.error();
    DWORD count = 0;
    if (jpSeek(ctx.journal, &ctx, trailer.sizeTableOffset, FILE_BEGIN) != 0) return ctx.fail();
    if (!jpReadValue(ctx, count)) return ctx.error();
    // The entries must be there before anything is allocated for them.
    if (count > jpBytesLeft(ctx) / sizeof(DWORD)) return ctx.fail();
    std::vector<BYTE> bytes;
    if (jpSeek(ctx.journal, &ctx, trailer.sizeTableOffset, FILE_BEGIN) != 0) return ctx.fail();
    if (!jpReadBytes(ctx, sizeof(DWORD) + std::uint64_t{count} * sizeof(DWORD), bytes)) return ctx.error();
    ByteReader in(bytes);
    if (!readSizeTable(in, ctx.sizeTable)) return ctx.fail();
    return ctx.error();
}

int jpReadJournalTrailer(PlayerContext& ctx) {
    if (!trailerUnchanged(ctx)) return ctx.fail();
    const Trailer trailer = ctx.trailer;
    if (jpReadDocumentSettings(trailer, ctx) != 0) return ctx.error();
    if (jpReadSizeTable(trailer, ctx) != 0) return ctx.error();
    if (buildPageTable(ctx, trailer) != 0) return ctx.error();
    ctx.pageOpen = 1;  // cleared again when the job starts
    jpCacheInit(ctx);
    if (jpSeek(ctx.journal, &ctx, 0, FILE_BEGIN) != 0) return ctx.fail();
    return ctx.error();
}

}  // namespace player
