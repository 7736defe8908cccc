// Recorded escapes, sent again to the printer DC in journal order: the
// records of the pages and the document header's block before the job
// starts. DOWNLOADFACE needs its font selected first; the path brackets are
// counted for the path drawing.
#include "escapes/escapes.h"

#include "reader/file_access.h"
#include "text/fonts.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"

#include <journal/records.h>

#include <array>
#include <cstring>

namespace player {
namespace {

constexpr DWORD kInlineDataBytes = 128;

// The font of a DOWNLOADFACE, selected while the driver is told of it. A
// font record given inline right after the escape is stepped over.
void downloadFace(PlayerContext& ctx, std::span<const BYTE> data) {
    journal::ByteReader in(data);
    journal::DownloadFaceData face;
    journal::readFixed(in, face);
    if (!in.ok()) {
        ctx.fail();
        return;
    }
    std::int64_t inlineAt = 0;
    if (face.fontReference == 0) {
        inlineAt = jpTell(ctx.journal, &ctx);
        if (inlineAt <= 0 || inlineAt > 0xFFFFFFFF) {
            ctx.fail();
            return;
        }
        ctx.fontDownloadPosition = static_cast<DWORD>(inlineAt);
    }
    FontDef* def = nullptr;
    if (jpSelectFont(ctx, face.fontReference, def) == 0) {
        WORD value = face.outputValue;
        ctx.gdi->extEscape(ctx.printerDC, journal::kEscapeDownloadFace, 0, nullptr, sizeof value,
                           reinterpret_cast<LPSTR>(&value));
        jpFontDeselect(ctx, face.fontReference);
    }
    if (ctx.fontDownloadPosition != 0) {
        ctx.fontDownloadPosition = 0;
        if (face.fontRecordBytes > jpBytesLeft(ctx) ||
            jpSeek(ctx.journal, &ctx, inlineAt + face.fontRecordBytes, FILE_BEGIN) != 0)
            ctx.fail();
    }
}

}  // namespace

int jpPlayEscape(PlayerContext& ctx) {
    journal::EscapeHead head;
    if (!jpReadPart(ctx, head)) return ctx.error();
    std::array<BYTE, kInlineDataBytes> small{};
    std::vector<BYTE> large;
    std::span<const BYTE> data;
    if (head.dataBytes <= kInlineDataBytes) {
        // Short data, the common case, stays on the stack.
        if (head.dataBytes > jpBytesLeft(ctx) ||
            jpReadExact(ctx.journal, small.data(), head.dataBytes) != 0)
            return ctx.fail();
        data = std::span<const BYTE>(small.data(), head.dataBytes);
    } else {
        if (!jpReadBytes(ctx, head.dataBytes, large)) return ctx.error();
        data = large;
    }
    if (head.escape == journal::kEscapeDownloadFace) {
        downloadFace(ctx, data);
        return ctx.error();
    }
    if (head.escape == BEGIN_PATH) ++ctx.pathNesting;
    if (head.escape == END_PATH) --ctx.pathNesting;
    // Data beyond an int's reach cannot be handed to ExtEscape.
    if (data.size() > 0x7FFFFFFF) return ctx.fail();
    ctx.gdi->extEscape(ctx.printerDC, head.escape, static_cast<int>(data.size()),
                       data.empty() ? nullptr : reinterpret_cast<LPCSTR>(data.data()), 0, nullptr);
    return ctx.error();
}

int jpReplayEscapeBlock(PlayerContext& ctx) {
    if (ctx.escapeBlockBytes == 0) return ctx.error();
    const std::int64_t position = jpTell(ctx.journal, &ctx);
    const std::int64_t end = std::int64_t{ctx.escapeBlockStart} + ctx.escapeBlockBytes;
    if (position < 0 || jpSeek(ctx.journal, &ctx, ctx.escapeBlockStart, FILE_BEGIN) != 0) return ctx.fail();
    for (std::int64_t at = ctx.escapeBlockStart; ctx.error() == 0 && at < end;) {
        jpPlayEscape(ctx);
        at = jpTell(ctx.journal, &ctx);
        // An entry reaching past the block leaves it malformed.
        if (at < 0 || at > end) ctx.fail();
    }
    if (jpSeek(ctx.journal, &ctx, position, FILE_BEGIN) != 0) ctx.fail();
    return ctx.error();
}

int jpPlayNop(PlayerContext& ctx) { return ctx.error(); }

}  // namespace player
