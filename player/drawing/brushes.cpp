// Brush records and the GDI brushes made from them.
#include "drawing/brushes_pens.h"
#include "reader/file_access.h"
#include "imposition/gdi_table.h"
#include "drawing/journal_bitmaps.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "reader/player_context.h"
#include "drawing/turning.h"

#include <journal/bitmap_code.h>
#include <journal/record_parts.h>

#include <cstdint>
#include <cstring>

namespace player {
namespace {

using namespace journal;

// Hatches and patterns follow the page round; solid and null brushes never turn.
bool turns(const BrushDef& def) { return def.kind == kBrushDefHatch || def.kind == kBrushDefPattern; }

int wantedAngle(const PlayerContext& ctx) {
    int angle = jpPageTurned(ctx) ? jpQuarterAngle(ctx) : 0;
    if (ctx.playFlags & kPlayHalfTurn) angle += 180;
    return angle % 360;
}

// The hatch part of record 15: foreground, background, style.
struct HatchPart {
    DWORD foreground = 0;
    DWORD background = 0;
    SHORT style = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.foreground), io(s.background), io(s.style);
    }
};
constexpr std::uint64_t kHatchPartBytes = fixedSize<HatchPart>();

int readHatch(PlayerContext& ctx, BrushDef* def, bool existed) {
    if (existed) return jpSkipBytes(ctx, kHatchPartBytes), ctx.error();
    HatchPart part;
    if (!jpReadPart(ctx, part)) return ctx.error();
    def->colour = def->foreground = part.foreground & 0xFFFFFF;
    def->background = part.background & 0xFFFFFF;
    def->hatchStyle = part.style;
    return ctx.error();
}

// The bitmap of a pattern record lies inside its byte length: its header
// and the coded data the size table gives it, of a depth the journal codes.
// Looked at before the bitmap is read, so that no read leaves the record;
// the position is kept.
bool patternFits(PlayerContext& ctx, DWORD length) {
    constexpr DWORD kHeaderBytes = fixedSize<BitmapHeader>();
    BitmapHeader header;
    if (length < kHeaderBytes || !jpReadPart(ctx, header)) return false;
    if (jpSeek(ctx.journal, nullptr, -std::int64_t{kHeaderBytes}, FILE_CURRENT) != 0) return false;
    return journal::isTiledDepth(header.bitsPerPixel) && header.sizeIndex < ctx.sizeTable.size() &&
           ctx.sizeTable[header.sizeIndex] <= length - kHeaderBytes;
}

// The bitmap as one packed DIB in a locked moveable global block: its header
// and the colour entries built for it, then its bits. The three entries of a
// BI_BITFIELDS bitmap are its masks, not a colour table.
bool keepPattern(BrushDef& def, const JournalBitmap& bitmap) {
    const std::uint64_t headerBytes = bitmap.info.size();
    const std::uint64_t bytes = headerBytes + bitmap.bits.size();
    BYTE* block = bytes <= 0xFFFFFFFFu ? jpGlobalBlock(bytes) : nullptr;
    if (!block) return false;
    BITMAPINFOHEADER header = bitmap.header();
    if (header.biCompression == BI_BITFIELDS) header.biClrUsed = header.biClrImportant = 0;
    std::memcpy(block, &header, sizeof header);
    std::memcpy(block + sizeof header, bitmap.info.data() + sizeof header, headerBytes - sizeof header);
    if (!bitmap.bits.empty()) std::memcpy(block + headerBytes, bitmap.bits.data(), bitmap.bits.size());
    def.setPattern(block, static_cast<DWORD>(headerBytes), static_cast<DWORD>(bytes));
    // A monochrome pattern draws in its entries' colours, stored 0x00RRGGBB.
    def.monochrome = header.biPlanes == 1 && header.biBitCount == 1;
    if (def.monochrome) {
        def.foreground = jpEntryColor(bitmap.colors()[1]);
        def.background = jpEntryColor(bitmap.colors()[0]);
    }
    return true;
}

// The pattern's bitmap, after its byte length L; the record goes on at the
// bitmap's start plus L.
int readPattern(PlayerContext& ctx, BrushDef* def, bool existed) {
    DWORD length = 0;
    if (!jpReadValue(ctx, length)) return ctx.error();
    if (existed) return jpSkipBytes(ctx, length), ctx.error();
    const std::int64_t start = jpTell(ctx.journal, &ctx);
    if (start < 0 || !patternFits(ctx, length)) return ctx.fail();
    JournalBitmap bitmap;
    if (jpReadBitmap(ctx, bitmap) != kPlayOk) return ctx.error();
    if (!keepPattern(*def, bitmap)) return ctx.fail();
    const std::int64_t read = jpTell(ctx.journal, &ctx) - start;
    if (read < 0 || read > std::int64_t{length}) return ctx.fail();
    jpSkipBytes(ctx, length - static_cast<std::uint64_t>(read));
    return ctx.error();
}

BrushDef* defineBrush(PlayerContext& ctx, const BrushHead& head) {
    auto* def = jpObjectCreateAs<BrushDef>(ctx, kObjectBrush, head.ownOffset);
    if (def) def->kind = head.kind;
    return def;
}

HBRUSH createBrush(PlayerContext& ctx, const BrushDef& def) {
    switch (def.kind) {
    case kBrushDefSolid: return ctx.gdi->createSolidBrush(def.colour);
    case kBrushDefNull: return static_cast<HBRUSH>(ctx.gdi->getStockObject(NULL_BRUSH));
    case kBrushDefHatch: return ctx.gdi->createHatchBrush(def.hatchStyle, def.colour);
    case kBrushDefPattern: return def.pattern ? ctx.gdi->createDIBPatternBrushPt(def.pattern, DIB_RGB_COLORS) : nullptr;
    default: return nullptr;
    }
}

// Step 3 of a selection: a realised brush that is turned to another angle
// must be made again; a turned pattern is read again so that it is turned
// from its recorded bits.
BrushDef* unrealiseForAngle(PlayerContext& ctx, BrushDef* def, DWORD reference) {
    if (def->kind == kBrushDefPattern && def->realisedAngle != 0) {
        jpBrushDelete(ctx, def->key);
        return jpBrushFind(ctx, reference);
    }
    jpDropRealised(ctx, kObjectBrush, def->key);
    return def;
}

// Step 4: the definition turned from the angle it has to the wanted one. A
// hatch exchanges its style; a pattern, always the recorded one here, gets
// a turned copy of its bits. False when the copy cannot be made.
bool turnBrush(BrushDef& def, int wanted) {
    if (def.realisedAngle == wanted) return true;
    if (def.kind == kBrushDefHatch) def.hatchStyle = jpTurnHatchStyle(def.hatchStyle, def.realisedAngle, wanted);
    if (def.kind == kBrushDefPattern && wanted != 0) {
        DWORD bytes = 0;
        BYTE* turned = jpTurnPackedDib({def.pattern, def.patternBytes}, def.patternHeaderBytes, wanted, &bytes);
        if (!turned) return false;
        def.setPattern(turned, def.patternHeaderBytes, bytes);
    }
    def.realisedAngle = wanted;
    return true;
}

}  // namespace

BrushDef::~BrushDef() { freePattern(); }

void BrushDef::setPattern(BYTE* block, DWORD headerBytes, DWORD bytes) {
    jpGlobalFree(pattern);
    pattern = block;
    patternHeaderBytes = block ? headerBytes : 0;
    patternBytes = block ? bytes : 0;
}

int jpPlayBrush(PlayerContext& ctx) {
    BrushHead head;
    if (!jpReadPart(ctx, head)) return ctx.error();
    auto* def = jpObjectFindAs<BrushDef>(ctx, kObjectBrush, head.ownOffset);
    const bool existed = def != nullptr;
    // A kind the record does not define leaves nothing behind.
    const int kind = existed ? def->kind : head.kind;
    if (kind != kBrushDefNull && kind != kBrushDefHatch && kind != kBrushDefPattern) return ctx.fail();
    if (!existed && !(def = defineBrush(ctx, head))) return ctx.fail();
    const int code = kind == kBrushDefHatch     ? readHatch(ctx, def, existed)
                     : kind == kBrushDefPattern ? readPattern(ctx, def, existed)
                                                : ctx.error();
    // A body that cannot be read defines nothing.
    if (code != kPlayOk && !existed) jpObjectRemove(ctx, kObjectBrush, head.ownOffset);
    return code;
}

BrushDef* jpBrushFind(PlayerContext& ctx, DWORD reference) {
    if (auto* def = jpObjectFindAs<BrushDef>(ctx, kObjectBrush, reference)) return def;
    if (reference & kSolidBrushBit) {
        auto* def = jpObjectCreateAs<BrushDef>(ctx, kObjectBrush, reference);
        if (!def) return ctx.fail(), nullptr;
        def->kind = kBrushDefSolid;
        def->colour = reference & 0xFFFFFF;
        return def;
    }
    return static_cast<BrushDef*>(jpLoadObject(ctx, reference, kObjectBrush));
}

int jpSelectBrush(PlayerContext& ctx, DWORD reference) {
    BrushDef* def = jpBrushFind(ctx, reference);
    if (!def) return ctx.fail();
    const int wanted = turns(*def) ? wantedAngle(ctx) : 0;
    if (turns(*def) && def->realisedAngle != wanted && !(def = unrealiseForAngle(ctx, def, reference)))
        return ctx.fail();
    if (def->realised) {
        jpCacheTouch(ctx, kObjectBrush, def->key);
    } else {
        if (turns(*def) && !turnBrush(*def, wanted)) return ctx.fail();
        const HBRUSH brush = createBrush(ctx, *def);
        if (!brush) return ctx.fail();
        def->realised = brush;
        // A brush made again for another angle is listed already: it is touched.
        jpCacheInsert(ctx, kObjectBrush, def->key);
    }
    if (def->kind == kBrushDefHatch) ctx.gdi->setBkColor(ctx.printerDC, def->background);
    if (def->kind == kBrushDefPattern && def->monochrome) {
        ctx.gdi->setTextColor(ctx.printerDC, def->foreground);
        ctx.gdi->setBkColor(ctx.printerDC, def->background);
    }
    return jpSelectRealised(ctx, *def);
}

int jpBrushDeselect(PlayerContext& ctx, DWORD reference) { return jpDeselectRealised(ctx, kObjectBrush, reference); }

// The pattern goes with the definition.
void jpBrushDelete(PlayerContext& ctx, DWORD key) { jpDeleteDefinition(ctx, kObjectBrush, key); }

}  // namespace player
