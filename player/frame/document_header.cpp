// The document header record: its strings and DEVMODE, the tail, the page
// table, the printer DC and the start of the job.
#include "escapes/escapes.h"
#include "reader/file_access.h"
#include "imposition/gdi_info_context.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "imposition/placement.h"
#include "frame/player_frame.h"

#include <journal/records.h>
#include <pscore/private_escapes.h>
#include <win/errors.h>

#include <numeric>

namespace player {
namespace {

using namespace journal;

// The five strings and the DEVMODE, in stored order, each from its own length.
bool readStrings(PlayerContext& ctx, const DocumentHeaderHead& head) {
    const std::uint64_t total = std::accumulate(std::begin(head.stringBytes), std::end(head.stringBytes),
                                                std::uint64_t{head.devmodeBytes});
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, total, bytes)) return false;
    ByteReader in(bytes);
    HeaderStrings strings;
    std::u16string* texts[kHeaderStringCount] = {&strings.first, &strings.device, &strings.port, &strings.output,
                                                 &strings.document};
    for (int i = 0; i < kHeaderStringCount; ++i) *texts[i] = jpTextOf(in.bytes(head.stringBytes[i]));
    strings.hasOutput = head.stringBytes[kStringOutput] != 0;
    const std::span<const BYTE> devmode = in.bytes(head.devmodeBytes);
    if (!in.ok() || !jpDevmodeHolds(devmode)) return ctx.fail(), false;
    strings.devmode.assign(devmode.begin(), devmode.end());
    ctx.header = std::move(strings);
    return true;
}

// The escape block follows the DEVMODE; it is played when the job starts.
bool skipEscapeBlock(PlayerContext& ctx, DWORD length) {
    const std::int64_t at = jpTell(ctx.journal, &ctx);
    if (at < 0 || length > jpBytesLeft(ctx)) return ctx.fail(), false;
    ctx.escapeBlockStart = static_cast<DWORD>(at);
    ctx.escapeBlockBytes = length;
    if (jpSeek(ctx.journal, &ctx, at + length, FILE_BEGIN) != 0) return ctx.fail(), false;
    return true;
}

// The tail is read from the header, which leaves the file where it was.
bool readTailAndReturn(PlayerContext& ctx) {
    const std::int64_t at = jpTell(ctx.journal, &ctx);
    if (at < 0) return ctx.fail(), false;
    if (jpReadJournalTrailer(ctx) != 0) return false;
    if (jpSeek(ctx.journal, &ctx, at, FILE_BEGIN) != 0) return ctx.fail(), false;
    return true;
}

// Every side's geometry and every page's place, asked of the printer
// through information contexts of its own.
bool placeAllPages(PlayerContext& ctx) {
    GdiInfoContext host(*ctx.gdi, ctx.header.device,
                        [&ctx](DWORD offset, WORD length) { return jpReadJournalDevmode(ctx, offset, length); });
    if (!jpPlaceAllPages(ctx.pages, ctx.imposition, host)) return ctx.fail(), false;
    return ctx.error() == 0;
}

int createPrinterDc(PlayerContext& ctx) {
    std::vector<BYTE> devmode = ctx.header.devmode;
    jpPatchStartDevmode(ctx, devmode);
    ctx.printerDC = ctx.gdi->createDC(u"winspool", ctx.header.device.c_str(), nullptr,
                                      reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (!ctx.printerDC) return ctx.fail();
    jpSetAbortProc(ctx);
    return jpStartJob(ctx);
}

}  // namespace

int jpPlayDocumentHeader(PlayerContext& ctx) {
    DocumentHeaderHead head;
    if (!jpReadPart(ctx, head)) return ctx.error();
    if (head.version != kHeaderVersion || head.byte2 != kHeaderByte2 || head.byte3 != kHeaderByte3) return ctx.fail();
    if (!readStrings(ctx, head)) return ctx.error();
    const std::int64_t stringsEnd = jpTell(ctx.journal, &ctx);
    if (stringsEnd < 0) return ctx.fail();
    ctx.headerEnd = static_cast<std::uint64_t>(stringsEnd);
    ctx.headerFlags = head.flags;
    if (!skipEscapeBlock(ctx, head.escapeBlockBytes) || !readTailAndReturn(ctx)) return ctx.error();
    if (placeAllPages(ctx)) createPrinterDc(ctx);
    // A job that failed to start may have drawn already (page marks,
    // instruction pages): what it realised goes with the DC.
    if (ctx.error() != 0) jpDeletePrinterDc(ctx);
    return ctx.error();
}

int jpStartJob(PlayerContext& ctx) {
    DOCINFOW info{sizeof(DOCINFOW), ctx.header.document.c_str(), ctx.header.outputName(), u"Raw", 0};
    ctx.gdi->setICMMode(ctx.printerDC, ICM_OFF);
    ctx.fontDownloadPosition = 0;
    if (jpReplayEscapeBlock(ctx) != 0) return ctx.error();
    if (ctx.gdi->startDoc(ctx.printerDC, &info) <= 0)
        return ctx.fail(GetLastError() == ERROR_PRINT_CANCELLED ? kPlayCancelled : kPlayFailed);
    ctx.pageOpen = 0;
    const auto announce = [&](int escape, DWORD count) {
        DWORD out = 0;
        ctx.gdi->extEscape(ctx.printerDC, escape, sizeof count, reinterpret_cast<LPCSTR>(&count), sizeof out,
                           reinterpret_cast<LPSTR>(&out));
    };
    announce(pscore::PDLESC_SETTOTALPHYSICALPAGES, ctx.pages.totalPhysicalSides);
    announce(pscore::PDLESC_SETTOTALJOBPAGES, ctx.pages.totalJobSides);
    return ctx.error();
}

}  // namespace player
