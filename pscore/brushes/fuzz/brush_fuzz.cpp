// Brush realisation and the brush fill over any pattern an engine could
// hand the generator: format, size, stride, bits size, direction and
// palette from the input, any brush type, origin, bounds, raster
// operations and flags. A pattern whose description disagrees is refused
// (FALSE), nothing is read outside its bits (ASan), and a fill writes its
// pattern procedures' operands whole.
#include "images/fuzz/fuzz_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "brushes/brush_fill.h"
#include "brushes/realized_brush.h"

using namespace pscore::fuzzing;
using pscore::testing::ImagePdev;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const FuzzSource source(in);
    const ULONG hatch = in.byte() % 10;
    const uint8_t fill = in.byte();
    const POINTL origin{in.signedByte(), in.signedByte()};
    const RECTL bounds{in.signedByte() * 8, in.signedByte() * 8, in.signedByte() * 8, in.signedByte() * 8};
    const ULONG ropPair = static_cast<ULONG>(in.byte()) | static_cast<ULONG>(in.byte()) << 8;
    FuzzBitmap pattern(in, source.bitmapFormat(), source.bits());

    ImagePdev t(source.colourPage);
    XLATEOBJ* xo = source.xo();
    dxtest::EngineBrush brush(
        [&](BRUSHOBJ* bo) { return pscore::pdlRealizeBrush(bo, nullptr, &pattern.so, nullptr, xo, hatch); });
    const FLONG options = (fill & 1) ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    const BOOL invert = (fill & 2) ? TRUE : FALSE, pathFlag = (fill & 4) ? TRUE : FALSE;
    pscore::pdlBrushFill(&t.pdev, nullptr, options, brush.bo(), (fill & 8) ? &origin : nullptr, ropPair, &bounds,
                         invert, pathFlag);
    if (!t.out.flushAll()) return 0;
    const std::string text = pscore::testing::textOf(t.out.printed());
    // A tile's bits are written whole: every "<" of a pattern has its ">".
    size_t open = 0, close = 0;
    for (char c : text) open += c == '<', close += c == '>';
    if (open != close) std::abort();
    return 0;
}
