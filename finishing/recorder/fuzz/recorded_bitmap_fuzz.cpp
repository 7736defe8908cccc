// The bitmap writer over surfaces of any format, size, row order and
// rectangle, with bits sizes that may lie: a surface whose sizes do not hold
// together is refused before anything is written, and any other is coded so
// that the journal library decodes the part exactly.
#include "drawing/bitmap_writer.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/keeping_sink.h"

#include <finishing/private_heap.h>
#include <journal/bitmap_code.h>
#include <journal/record_parts.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP, BMF_JPEG};

LONG take(const uint8_t*& data, size_t& size, int bytes) {
    LONG v = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size) v |= LONG{*data} << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    const ULONG format = kFormats[take(data, size, 1) % std::size(kFormats)];
    const LONG width = take(data, size, 2) % 700, height = take(data, size, 2) % 300;
    const LONG flags = take(data, size, 1);
    RECTL rect{static_cast<SHORT>(take(data, size, 2)) % 800, static_cast<SHORT>(take(data, size, 2)) % 400, 0, 0};
    rect.right = rect.left + take(data, size, 1) * 3;
    rect.bottom = rect.top + take(data, size, 1) * 2;

    const DWORD bits = jf::bitsPerPixelOf(format) ? jf::bitsPerPixelOf(format) : 8;
    // Rows four bytes longer or shorter than they need.
    const LONG stride = std::max(
        static_cast<LONG>(((width * bits + 7) / 8 + 3) & ~3) + ((flags & 2) ? 4 : 0) - ((flags & 4) ? 4 : 0), LONG{0});
    const size_t whole = static_cast<size_t>(stride) * static_cast<size_t>(height);
    std::vector<BYTE> surfaceBits(whole + 1);
    for (size_t i = 0; i < whole; ++i) surfaceBits[i] = size ? data[i % size] : 0;
    SURFOBJ s{};
    s.iType = STYPE_BITMAP;
    s.iBitmapFormat = format;
    s.sizlBitmap = SIZEL{width, height};
    s.pvBits = surfaceBits.data();
    s.cjBits = static_cast<ULONG>((flags & 8) ? whole / 2 : whole);
    const bool topDown = (flags & 1) != 0;
    s.lDelta = topDown ? stride : -stride;
    s.pvScan0 = topDown || height == 0 ? surfaceBits.data() : surfaceBits.data() + whole - static_cast<size_t>(stride);

    static const bool heap = (jfHeapInit(), true);
    (void)heap;
    jf::JfJobState* state = jf::newJobState();
    if (state == nullptr) return 0;
    std::vector<BYTE> out;
    state->outputSink = &jf_test::keepingSink(&out);
    pscore::PdlPdevPrefix pdev{};
    pdev.dwMagic = pscore::kPdlPdevMagic;
    pdev.pJfJobState = state;
    jf::Recording r{&pdev, state, SIZEL{4960, 7016}};
    const bool writable = jf::bitmapWritable(s);
    const DWORD error = jf::writeBitmap(r, s, nullptr, 0, nullptr, (flags & 16) ? nullptr : &rect);
    jf::jfFlush(&pdev);
    if (!writable && (error == 0 || !out.empty())) std::abort();
    if (writable && error == 0) {
        journal::ByteReader in(out);
        journal::BitmapHeader h;
        journal::readFixed(in, h);
        const jf::BitmapPart part = jf::bitmapPart(s, (flags & 16) ? nullptr : &rect);
        if (!in.ok() || h.width != part.width() || state->bitmapSizeCount != 1 || state->bitmapSizes[0] != in.remaining())
            std::abort();
        const journal::TileLayout layout{static_cast<DWORD>(h.width), static_cast<DWORD>(std::abs(h.height)), bits};
        std::vector<BYTE> decoded(layout.stride() * layout.rows);
        if (!journal::decodeBitmap(layout, in.rest(), decoded)) std::abort();
        // Whole bytes of each row of the part, in storage order.
        const size_t rowBytes = static_cast<size_t>(part.width()) * bits / 8;
        for (LONG k = 0; k < part.height(); ++k) {
            const LONG y = s.lDelta >= 0 ? part.top + k : part.bottom - 1 - k;
            const BYTE* source = static_cast<const BYTE*>(s.pvScan0) + std::ptrdiff_t{y} * s.lDelta +
                                 static_cast<size_t>(part.left) * bits / 8;
            const BYTE* back = decoded.data() + layout.stride() * static_cast<size_t>(k);
            // Without a translation 255 stays 255: a 24-bit source's red and
            // blue change places, so that every bitmap decodes to blue, green, red.
            for (size_t i = 0; i < rowBytes; ++i)
                if (back[i] != source[bits == 24 ? i - i % 3 + 2 - i % 3 : i]) std::abort();
        }
    }
    jf::freeJobState(state);
    jf_test::keepingSink(nullptr);
    return 0;
}
