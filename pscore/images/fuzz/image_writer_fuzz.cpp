// The image writer over any bitmap an engine could hand it: format, size,
// stride, bits size, direction, palette and rectangles from the input, in
// every encoding. It paints the bitmap or answers FALSE, reads nothing
// outside the bits (ASan), and in an ASCII job never writes an image header
// without the image's end.
#include "images/fuzz/fuzz_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "filters/image_filters.h"
#include "images/image_parts.h"

using namespace pscore::fuzzing;
using pscore::testing::ImagePdev;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    const FuzzSource source(in);
    const LONG method = in.byte() % 6;
    const bool ascii85 = method & 1;
    POINTL origin{in.signedByte(), in.signedByte()};
    LONG width = in.signedByte(), height = in.signedByte();
    const RECTL destination{in.signedByte() * 8, in.signedByte() * 8, in.signedByte() * 8, in.signedByte() * 8};
    FuzzBitmap bitmap(in, source.bitmapFormat(), source.bits());

    ImagePdev t(source.colourPage);
    t.pdev.iOutputProtocol = ascii85 ? 1 : 0;
    XLATEOBJ* xo = source.xo();
    pscore::pdlClipAndEmitImage(&t.pdev, nullptr, &bitmap.so, width, height, &origin, &destination, xo);
    // The same rectangle inside the bitmap, in an encoding of the input's choice.
    const SIZEL s = bitmap.so.sizlBitmap;
    if (s.cx > 0 && s.cy > 0) {
        origin.x = std::clamp<LONG>(origin.x, 0, s.cx - 1);
        origin.y = std::clamp<LONG>(origin.y, 0, s.cy - 1);
        width = std::clamp<LONG>(width, 1, s.cx - origin.x);
        height = std::clamp<LONG>(height, 1, s.cy - origin.y);
        const LONG depth = source.bits() < 16 ? source.bits() : source.colourPage ? 24 : 8;
        const DWORD encoding = pscore::pdlImageFlagsForMethod(&t.pdev, method % 5, depth, FALSE);
        pscore::pdlEmitImageEncoded(&t.pdev, &bitmap.so, width, height, origin, destination, xo, encoding);
    }
    if (!t.out.flushAll()) return 0;
    // Binary image data may hold any bytes, the words below among them: the
    // count tells only of an ASCII job.
    if (!ascii85) return 0;
    const std::string text = pscore::testing::textOf(t.out.printed());
    // Every header " bi " is followed by its image's end.
    size_t headers = 0, ends = 0;
    for (size_t at = text.find(" bi "); at != std::string::npos; at = text.find(" bi ", at + 1)) ++headers;
    for (size_t at = text.find("\nei\n"); at != std::string::npos; at = text.find("\nei\n", at + 1)) ++ends;
    if (headers != ends) std::abort();
    return 0;
}
