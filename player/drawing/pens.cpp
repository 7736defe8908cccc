// Pen records (cosmetic pens of older recorders, line attributes) and the
// GDI pens made from them.
#include "drawing/brushes_pens.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "reader/player_context.h"

#include <journal/record_parts.h>

#include <bit>

namespace player {
namespace {

using namespace journal;

// Six 4-byte floats, the size of the matrix that readLineAttrsParts reads into an XFORM.
constexpr std::uint64_t kTransformBytes = 24;

// The whole record is read before the duplicate test, so a pen already defined is passed over
// without changing its definition.
int playCosmeticPen(PlayerContext& ctx) {
    CosmeticPen record;
    if (!jpReadPart(ctx, record) || jpObjectFind(ctx, kObjectPen, record.ownOffset)) return ctx.error();
    auto* def = jpObjectCreateAs<PenDef>(ctx, kObjectPen, record.ownOffset);
    if (!def) return ctx.fail();
    def->attributes = record.style;
    def->cosmeticFlags = record.flags;
    def->width = record.width;
    // Keeps the low three bytes, so 0xFF123456 becomes 0x123456.
    def->colour = record.colour & 0xFFFFFF;
    return ctx.error();
}

// The style entries and the transform of record 17, read before anything
// is defined so that a short record leaves no half-made pen.
bool readLineAttrsParts(PlayerContext& ctx, const LineAttrsHead& head, std::vector<DWORD>& styles, XFORM& transform) {
    std::vector<BYTE> bytes;
    // Widened to 64 bits before the multiplication so that the count cannot wrap it; four entries
    // and a transform make 4 * 4 + 24 = 40 bytes.
    const std::uint64_t size = std::uint64_t{head.styleCount} * 4 + (head.hasTransform ? kTransformBytes : 0);
    if (!jpReadBytes(ctx, size, bytes)) return false;
    ByteReader in(bytes);
    styles.assign(head.styleCount, 0);
    for (DWORD& style : styles) in(style);
    if (head.hasTransform) {
        float m[6] = {};
        in(m);
        transform = XFORM{m[0], m[1], m[2], m[3], m[4], m[5]};
    }
    // The comma expression records the failure in the context and then yields false.
    return in.ok() || (ctx.fail(), false);
}

int playLineAttrs(PlayerContext& ctx) {
    LineAttrsHead head;
    if (!jpReadPart(ctx, head)) return ctx.error();
    // ExtCreatePen takes at most 16 style entries.
    if (head.styleCount > kMaxPenStyles) return ctx.fail();
    // The head is already consumed here; the entries and transform must be skipped too, or the
    // reader would stop inside this record.
    if (jpObjectFind(ctx, kObjectPen, head.ownOffset)) {
        jpSkipBytes(ctx, std::uint64_t{head.styleCount} * 4 + (head.hasTransform ? kTransformBytes : 0));
        return ctx.error();
    }
    std::vector<DWORD> styles;
    XFORM transform{};
    if (!readLineAttrsParts(ctx, head, styles, transform)) return ctx.error();
    auto* def = jpObjectCreateAs<PenDef>(ctx, kObjectPen, head.ownOffset);
    if (!def) return ctx.fail();
    def->lineAttributes = true;
    def->brush = head.brush;
    def->attributes = head.penStyle;
    def->cosmeticFlags = static_cast<BYTE>(head.penStyle & 0xFF);
    def->width = head.width;
    def->miterLimit = head.miterLimit;
    def->styles = std::move(styles);
    def->hasTransform = head.hasTransform != 0;
    def->transform = transform;
    return ctx.error();
}

// The end cap and join of a cosmetic pen from its flags: each tested in its
// order, the last set bit winning, round when none is set.
struct FlagStyle {
    // One row of an order table: a flag bit and the GDI style it selects.
    BYTE bit;
    DWORD style;
};
// Row order decides between set bits: flags 0x05 match flat, then square, and give square.
constexpr FlagStyle kEndCapOrder[] = {{0x01, PS_ENDCAP_FLAT}, {0x02, PS_ENDCAP_ROUND}, {0x04, PS_ENDCAP_SQUARE}};
// Bit 0x08 stands last on purpose of the order, so 0x18 matches miter first and ends as bevel.
constexpr FlagStyle kJoinOrder[] = {{0x10, PS_JOIN_MITER}, {0x20, PS_JOIN_ROUND}, {0x08, PS_JOIN_BEVEL}};

// Both round constants are zero, so one starting value serves the end cap and the join tables.
template <std::size_t N>
DWORD styleOfFlags(BYTE flags, const FlagStyle (&order)[N]) {
    DWORD style = PS_ENDCAP_ROUND;  // == PS_JOIN_ROUND
    for (const FlagStyle& row : order)
        if (flags & row.bit) style = row.style;
    return style;
}

// The pen is made geometric, so its recorded width applies. PS_DOT with flags 0x11 gives 0x10000 |
// 0x2000 | 0x200 | 2 = 0x12202.
HPEN createCosmeticPen(PlayerContext& ctx, const PenDef& def) {
    const DWORD style = def.attributes | styleOfFlags(def.cosmeticFlags, kJoinOrder) |
                        styleOfFlags(def.cosmeticFlags, kEndCapOrder) | PS_GEOMETRIC;
    const LOGBRUSH brush{BS_SOLID, def.colour, 0};
    return ctx.gdi->extCreatePen(style, static_cast<DWORD>(def.width), &brush, 0, nullptr);
}

// A record-17 pen takes its brush's style, colour and pattern; the brush
// itself is not realised.
HPEN createLineAttrsPen(PlayerContext& ctx, const PenDef& def) {
    // A missing brush, or a pattern brush without its pattern, gives no pen, which jpSelectPen
    // turns into an error.
    const BrushDef* fill = jpBrushFind(ctx, def.brush);
    if (!fill || (fill->kind == kBrushDefPattern && !fill->pattern)) return nullptr;
    // For BS_DIBPATTERNPT the hatch member carries a pointer to the packed DIB and the colour
    // member says how its colour table is read.
    const LOGBRUSH brush = fill->pattern
                               ? LOGBRUSH{BS_DIBPATTERNPT, DIB_RGB_COLORS, reinterpret_cast<ULONG_PTR>(fill->pattern)}
                               : LOGBRUSH{static_cast<UINT>(fill->kind), fill->colour,
                                          static_cast<ULONG_PTR>(static_cast<LONG_PTR>(fill->hatchStyle))};
    // PS_USERSTYLE is 7, so OR-ing it over a line style from 0 to 7 replaces that style.
    const DWORD type = def.attributes | (def.styles.empty() ? 0 : PS_USERSTYLE);
    // SetWorldTransform fails unless the DC is already in GM_ADVANCED mode, hence this order.
    if (def.hasTransform) {
        ctx.gdi->setGraphicsMode(ctx.printerDC, GM_ADVANCED);
        ctx.gdi->setWorldTransform(ctx.printerDC, &def.transform);
    }
    // Zero means cosmetic, solid and without style entries: a recorded width of 25 becomes 1,
    // while a dashed pen keeps 25.
    const DWORD width = type == 0 ? 1 : static_cast<DWORD>(def.width);  // a solid cosmetic pen
    const auto count = static_cast<DWORD>(def.styles.size());
    return ctx.gdi->extCreatePen(type, width, &brush, count, count ? def.styles.data() : nullptr);
}

// The null test compares the whole attribute value and comes before any brush lookup, so a null
// pen needs no usable brush.
HPEN createPen(PlayerContext& ctx, const PenDef& def) {
    if (def.attributes == PS_NULL) return ctx.gdi->createPen(PS_NULL, 0, 0);
    return def.lineAttributes ? createLineAttrsPen(ctx, def) : createCosmeticPen(ctx, def);
}

}  // namespace

// Every type other than kRecordLineAttrs is read as a cosmetic pen, so callers must pass pen
// record types only.
int jpPlayPen(PlayerContext& ctx, BYTE type) {
    return type == kRecordLineAttrs ? playLineAttrs(ctx) : playCosmeticPen(ctx);
}

// Finds the definition or loads it from the journal, then makes the GDI pen on first use. When
// creation fails nothing is stored, so a later selection tries again.
int jpSelectPen(PlayerContext& ctx, DWORD reference) {
    auto* def = jpObjectFindAs<PenDef>(ctx, kObjectPen, reference);
    if (!def) def = static_cast<PenDef*>(jpLoadObject(ctx, reference, kObjectPen));
    if (!def) return ctx.fail();
    if (def->realised) {
        // Marks the pen as recently used, which keeps it from being the next one evicted.
        jpCacheTouch(ctx, kObjectPen, def->key);
    } else {
        const HPEN pen = createPen(ctx, *def);
        if (!pen) return ctx.fail();
        def->realised = pen;
        // Entered only once the handle is stored. A full cache drops another pen at this point,
        // before the new one is selected.
        jpCacheInsert(ctx, kObjectPen, def->key);
    }
    return jpSelectRealised(ctx, *def);
}

int jpPenDeselect(PlayerContext& ctx, DWORD reference) { return jpDeselectRealised(ctx, kObjectPen, reference); }

// Looks only among pens already defined and loads nothing; on false the caller's limit is left
// untouched.
bool jpPenMiterLimit(PlayerContext& ctx, DWORD reference, FLOAT& limit) {
    const auto* def = jpObjectFindAs<PenDef>(ctx, kObjectPen, reference);
    if (!def || (def->attributes & PS_JOIN_MASK) != PS_JOIN_MITER) return false;
    // The record holds the float's bit pattern in a DWORD, so the bits are reinterpreted, not
    // converted.
    limit = std::bit_cast<FLOAT>(def->miterLimit);
    return true;
}

// The style entries go with the definition.
void jpPenDelete(PlayerContext& ctx, DWORD key) { jpDeleteDefinition(ctx, kObjectPen, key); }

}  // namespace player
