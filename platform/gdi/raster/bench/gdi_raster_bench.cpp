// The raster engine against the plain work underneath it: copies against
// memcpy, format conversion against pixman alone, a generic ROP3 against
// SRCCOPY, RLE8 decoding against copying the decoded bytes. The page is A4
// at 300 dpi.
#include "engine/dib_reader.h"
#include "engine/translation.h"

#include "win/bitmaps.h"
#include "win/engraster.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr LONG kWidth = 2480, kHeight = 3508;

struct Bitmap {
    Bitmap(ULONG format, unsigned seed) {
        handle = EngCreateBitmap(SIZEL{kWidth, kHeight}, 0, format, 0, nullptr);
        so = EngLockSurface(reinterpret_cast<HSURF>(handle));
        std::mt19937 random(seed);
        // Writing every byte also touches the memory before the timing starts, and a fixed seed
        // gives the same pixels in each run.
        for (ULONG i = 0; i < so->cjBits; ++i) static_cast<BYTE*>(so->pvBits)[i] = static_cast<BYTE>(random());
    }
    ~Bitmap() {
        // The lock is held from construction to here, so the timed loops pay for no locking; it is
        // given back before the surface is deleted.
        EngUnlockSurface(so);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle));
    }
    HBITMAP handle;
    SURFOBJ* so;
};

RECTL page{0, 0, kWidth, kHeight};
POINTL origin{0, 0};

// The iteration count is widened to 64 bits before the product: a 24-bit page is 7440 * 3508 =
// 26099520 bytes, so 165 iterations already pass what 32 bits hold.
void pageBytes(benchmark::State& state, ULONG bytes) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes); }

void SrcCopy24(benchmark::State& state) {
    Bitmap source(BMF_24BPP, 1), dest(BMF_24BPP, 2);
    for (auto _ : state) EngCopyBits(dest.so, source.so, nullptr, nullptr, &page, &origin);
    pageBytes(state, dest.so->cjBits);
}
BENCHMARK(SrcCopy24)->Unit(benchmark::kMillisecond);

void Memcpy24(benchmark::State& state) {
    Bitmap source(BMF_24BPP, 1), dest(BMF_24BPP, 2);
    for (auto _ : state) {
        std::memcpy(dest.so->pvBits, source.so->pvBits, dest.so->cjBits);
        // Makes the compiler take the written memory as observed; without it the copy, whose
        // result nothing reads, could be dropped.
        benchmark::ClobberMemory();
    }
    pageBytes(state, dest.so->cjBits);
}
BENCHMARK(Memcpy24)->Unit(benchmark::kMillisecond);

std::vector<ULONG> greys() {
    std::vector<ULONG> colors(256);
    // Entry 0x12 becomes 0x121212 xor 0x00a000 = 0x12b212. The low byte stays the index, so all
    // 256 entries differ.
    for (ULONG i = 0; i < 256; ++i) colors[i] = i * 0x010101u ^ 0x00a000u;
    return colors;
}

void Convert8To24(benchmark::State& state) {
    Bitmap source(BMF_8BPP, 1), dest(BMF_24BPP, 2);
    std::vector<ULONG> colors = greys();
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 256, colors.data(), 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    // Made once ahead of the loop, so building the translation is not part of the time.
    auto xlate = dx::gdi::translationCreate(indexed, bgr);
    for (auto _ : state) EngCopyBits(dest.so, source.so, nullptr, &xlate->xo, &page, &origin);
    // Counts the 3 bytes written for a pixel, not the 1 read, so the rate compares directly with
    // the pixman run and the 24-bit copies.
    pageBytes(state, dest.so->cjBits);
    EngDeletePalette(indexed), EngDeletePalette(bgr);
}
BENCHMARK(Convert8To24)->Unit(benchmark::kMillisecond);

void Convert8To24Pixman(benchmark::State& state) {
    Bitmap source(BMF_8BPP, 1), dest(BMF_24BPP, 2);
    std::vector<ULONG> colors = greys();
    pixman_indexed_t palette{};
    for (int i = 0; i < 256; ++i) {
        ULONG c = colors[i];
        // The low byte moves to bits 16 to 23 and the third byte to the bottom, with alpha set to
        // opaque: 0x12b212 gives 0xff12b212.
        palette.rgba[i] = 0xff000000u | (c & 0xff) << 16 | (c & 0xff00) | ((c >> 16) & 0xff);
    }
    // Top-down over the same memory; the row order does not change the work.
    LONG stride8 = -source.so->lDelta, stride24 = -dest.so->lDelta;
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_c8, kWidth, kHeight, static_cast<uint32_t*>(source.so->pvBits), stride8);
    // The image keeps a pointer to the palette, so the palette has to outlive src.
    pixman_image_set_indexed(src, &palette);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight, static_cast<uint32_t*>(dest.so->pvBits), stride24);
    for (auto _ : state) {
        // With PIXMAN_OP_SRC and no mask the destination is overwritten, not blended, which
        // matches what EngCopyBits is asked to do.
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    pageBytes(state, dest.so->cjBits);
}
BENCHMARK(Convert8To24Pixman)->Unit(benchmark::kMillisecond);

void GenericRop3(benchmark::State& state) {
    Bitmap source(BMF_24BPP, 1), dest(BMF_24BPP, 2);
    // A solid brush, so the pattern operand is one constant and the time goes into combining the
    // three operands. Both bytes of 0x6c6c are the same ROP3, so no mask is needed.
    BRUSHOBJ brush{0x336699, nullptr, 0};
    // 0x6c (S xor (P and D)) has no loop of its own: the truth table serves.
    for (auto _ : state) EngBitBlt(dest.so, source.so, nullptr, nullptr, nullptr, &page, &origin, nullptr, &brush, &origin, 0x6c6c);
    pageBytes(state, dest.so->cjBits);
}
BENCHMARK(GenericRop3)->Unit(benchmark::kMillisecond);

void SrcCopyRop(benchmark::State& state) {
    Bitmap source(BMF_24BPP, 1), dest(BMF_24BPP, 2);
    // 0xcc yields the source alone, so no brush is passed; the surfaces and the entry point are
    // those of GenericRop3, leaving the operation as the main difference.
    for (auto _ : state) EngBitBlt(dest.so, source.so, nullptr, nullptr, nullptr, &page, &origin, nullptr, nullptr, nullptr, 0xcccc);
    pageBytes(state, dest.so->cjBits);
}
BENCHMARK(SrcCopyRop)->Unit(benchmark::kMillisecond);

// An RLE8 page of short runs and absolute runs, as scanned pages compress.
std::vector<BYTE> rlePage() {
    std::mt19937 random(8);
    std::vector<BYTE> out;
    for (LONG y = 0; y < kHeight; ++y) {
        for (LONG x = 0; x < kWidth;) {
            // Runs are 3 to 62 pixels long, cut at the row's end, so the last one may hold only 1
            // or 2 and each row adds up to exactly kWidth.
            LONG n = std::min<LONG>(kWidth - x, 3 + random() % 60);
            if (random() % 2 || n < 3) {  // absolute runs hold 3 pixels or more
                out.insert(out.end(), {static_cast<BYTE>(n), static_cast<BYTE>(random())});
            } else {
                // A zero byte and then a count opens an absolute run. Counts 0, 1 and 2 in that
                // place are the escapes for end of line, end of bitmap and a delta.
                out.insert(out.end(), {0, static_cast<BYTE>(n)});
                for (LONG i = 0; i < n; ++i) out.push_back(static_cast<BYTE>(random()));
                // Absolute runs are padded to 16 bits. Testing the whole stream works because
                // everything before the run has even length: a run of 5 takes 2 + 5 = 7 bytes and
                // gets one more.
                if (out.size() % 2) out.push_back(0);
            }
            x += n;
        }
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

// Rows are rounded up to 4 bytes; 2480 already is a multiple, so the stride equals the width.
constexpr ULONG kStride8 = (kWidth + 3) / 4 * 4;

void Rle8Decode(benchmark::State& state) {
    std::vector<BYTE> stream = rlePage();
    std::vector<BYTE> rows(static_cast<size_t>(kStride8) * kHeight);
    for (auto _ : state) {
        // The clearing lies inside the timed loop, so the figure covers clearing and decoding
        // together.
        std::memset(rows.data(), 0, rows.size());
        dx::gdi::rleDecode(stream, false, kWidth, kHeight, kStride8, rows.data());
        benchmark::ClobberMemory();
    }
    // The rate is in decoded bytes, not in bytes of the stream, to compare with Rle8CopyDecoded.
    pageBytes(state, static_cast<ULONG>(rows.size()));
}
BENCHMARK(Rle8Decode)->Unit(benchmark::kMillisecond);

void Rle8CopyDecoded(benchmark::State& state) {
    // rows takes its size from decoded, so the order of the two declarations matters.
    std::vector<BYTE> decoded(static_cast<size_t>(kStride8) * kHeight, 7), rows(decoded.size());
    for (auto _ : state) {
        std::memcpy(rows.data(), decoded.data(), rows.size());
        benchmark::ClobberMemory();
    }
    pageBytes(state, static_cast<ULONG>(rows.size()));
}
BENCHMARK(Rle8CopyDecoded)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, which has to stand outside the unnamed namespace to be the program's entry
// point.
BENCHMARK_MAIN();
