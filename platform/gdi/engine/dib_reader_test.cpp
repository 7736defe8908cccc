/*
 * Checks the DIB reader by building headers, colour tables and pixel bytes in memory, reading them
 * back, and comparing the result with the bytes put in, with hand-written rows, or with what
 * Pillow decodes from the same files. Specs begin in indexed(), get their odd fields from a case
 * table, and are turned into bytes by the helpers of test_dibs.h. For Pillow, a test gathers its
 * files and names first; expectAsPillow then has one Python process decode them all and compares
 * whole pictures built by ourRgb. Random data comes from fixed seeds, so a failure repeats.
 */
#include "dib_reader.h"
#include "test_dibs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

using namespace dx::gdi;
using namespace dxtest;

namespace {

// A channel of a pixel scaled to 8 bits, as Pillow widens 5 and 6-bit
// channels: v * 255 / max, truncated.
BYTE channel(ULONG pixel, DWORD mask) {
    // The mask must be one unbroken run of set bits and not 0, which the reader has checked for
    // bit fields. With mask 0x7c00, pixel 0x4000 gives shift 10, width 5 and v = 16, so the result
    // is 16 * 255 / 31 = 131.
    int shift = std::countr_zero(mask), width = std::popcount(mask);
    ULONG v = (pixel & mask) >> shift;
    // Channels of 8 bits or more keep their top 8 bits: a 10-bit channel loses its lowest two.
    if (width >= 8) return static_cast<BYTE>(v >> (width - 8));
    return static_cast<BYTE>(v * 255 / ((1u << width) - 1));
}

// Reads the stored pixel without looking at colours: an index up to 8 bits, a little-endian number
// above. The leftmost pixel sits in the highest bits of its byte, so at 1 bit x = 10 is bit 5 of
// byte 1, and at 4 bits x = 3 is the low half of byte 1.
ULONG rawPixel(const DibImage& image, LONG x, LONG y) {
    const BYTE* row = image.rowFromTop(y);
    switch (image.header.bitCount) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (x & 1) ? row[x / 2] & 0x0f : row[x / 2] >> 4;
        case 8: return row[x];
        case 16: return row[2 * x] | row[2 * x + 1] << 8;
        case 24: return row[3 * x] | row[3 * x + 1] << 8 | static_cast<ULONG>(row[3 * x + 2]) << 16;
        // The upper bytes are cast before the shift because a BYTE promotes to int, where a value
        // of 0x80 or more shifted by 24 would reach the sign bit.
        default: return row[4 * x] | row[4 * x + 1] << 8 | static_cast<ULONG>(row[4 * x + 2]) << 16 | static_cast<ULONG>(row[4 * x + 3]) << 24;
    }
}

// The pixel as red, green, blue bytes.
std::array<BYTE, 3> pixelRgb(const DibImage& image, LONG x, LONG y) {
    ULONG v = rawPixel(image, x, y);
    const DibHeader& h = image.header;
    if (h.bitCount <= 8) {
        // An index past a shortened colour table counts as black. Table entries keep red in the
        // low byte, so red comes out first.
        COLORREF c = v < h.colors.size() ? h.colors[v] : 0;
        return {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)};
    }
    // 24-bit pixels need their own path: the reader leaves their masks 0, and channel() would
    // divide by zero on such a mask.
    if (h.bitCount == 24) return {static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)};
    return {channel(v, h.red), channel(v, h.green), channel(v, h.blue)};
}

// Takes every bit count in spite of its name, but fills a colour table, always the full 2^bitCount
// entries, only up to 8 bits. Tests that want a shorter table resize it afterwards and set clrUsed
// to match.
DibSpec indexed(WORD bitCount, LONG width, LONG height, unsigned seed = 1) {
    DibSpec spec;
    spec.bitCount = bitCount;
    spec.width = width;
    spec.height = height;
    if (bitCount <= 8) spec.colors = randomColors(size_t{1} << bitCount, seed);
    return spec;
}

// Random bytes for whole rows, the padding at their ends included. The height may be negative for
// a top-down bitmap, so its sign is dropped before it becomes a size.
std::vector<BYTE> rowsFor(const DibSpec& spec, unsigned seed) {
    LONG h = spec.height < 0 ? -spec.height : spec.height;
    return randomBytes(static_cast<size_t>(dibStride(spec.width, spec.bitCount)) * h, seed);
}

TEST(DibReader, ReadsEveryFormatOrientationAndWidth) {
    struct Format {
        WORD bitCount;
        DWORD compression;
        std::array<DWORD, 3> masks;
        FLONG red, green, blue;
    };
    // The masks in braces go into the bitmap; the last three values are what the header must
    // report. They differ for 16 and 32 bits with BI_RGB, where the reader has to fill in its
    // defaults.
    const Format formats[] = {
        {1, BI_RGB, {}, 0, 0, 0},
        {4, BI_RGB, {}, 0, 0, 0},
        {8, BI_RGB, {}, 0, 0, 0},
        {16, BI_RGB, {}, 0x7c00, 0x03e0, 0x001f},
        {16, BI_BITFIELDS, {0xf800, 0x07e0, 0x001f}, 0xf800, 0x07e0, 0x001f},
        {24, BI_RGB, {}, 0, 0, 0},
        {32, BI_RGB, {}, 0xff0000, 0x00ff00, 0x0000ff},
        {32, BI_BITFIELDS, {0x3ff00000, 0x000ffc00, 0x000003ff}, 0x3ff00000, 0x000ffc00, 0x000003ff},
    };
    // The 12-byte core header is left out: its sizes are unsigned, so it cannot say top-down, and
    // it has no compression field.
    const DWORD headers[] = {40, 52, 56, 108, 124};
    unsigned seed = 0;
    for (const Format& f : formats) {
        for (LONG sign : {1, -1}) {
            // Widths up to 33 cross the 4-byte row boundary at each depth. At 1 bit, 32 pixels
            // fill 4 bytes and the 33rd makes the stride 8.
            for (LONG width = 1; width <= 33; ++width) {
                DibSpec spec = indexed(f.bitCount, width, sign * 3, ++seed);
                spec.compression = f.compression;
                spec.masks = f.masks;
                // The seed grows by one per width, so the 33 widths of each format and orientation
                // go through all five header sizes.
                spec.headerSize = headers[seed % 5];
                std::vector<BYTE> bits = rowsFor(spec, seed);
                // The image only points into these bytes, so dib has to stay alive until the rows
                // are compared.
                std::vector<BYTE> dib = packedDib(spec, bits);
                auto image = dibReadPacked(dib, DIB_RGB_COLORS);
                SCOPED_TRACE(testing::Message() << f.bitCount << " bits, compression " << f.compression << ", width " << width
                                                << ", height " << spec.height);
                ASSERT_TRUE(image);
                const DibHeader& h = image->header;
                EXPECT_EQ(h.width, width);
                EXPECT_EQ(h.height, 3);
                EXPECT_EQ(h.topDown, sign < 0);
                EXPECT_EQ(formatBits(h.format), f.bitCount);
                EXPECT_EQ(h.stride, dibStride(width, f.bitCount));
                EXPECT_EQ(h.colors, spec.colors);
                EXPECT_EQ((std::array<FLONG, 3>{h.red, h.green, h.blue}), (std::array<FLONG, 3>{f.red, f.green, f.blue}));
                for (LONG y = 0; y < 3; ++y) {
                    // bits holds the rows in stored order, so the top row of a bottom-up bitmap is
                    // stored row 2. The comparison covers the full stride, padding too.
                    LONG stored = sign < 0 ? y : 2 - y;
                    EXPECT_EQ(0, std::memcmp(image->rowFromTop(y), bits.data() + stored * h.stride, h.stride)) << "row " << y;
                }
            }
        }
    }
}

TEST(DibReader, ColourTables) {
    // biClrUsed shortens the table; the bits start after it.
    DibSpec spec = indexed(8, 4, 2);
    // The table and clrUsed must shrink together, or the reader would look for the rows in the
    // wrong place. Three entries of 4 bytes after a 40-byte header put the rows at 52.
    spec.colors.resize(3);
    spec.clrUsed = 3;
    std::vector<BYTE> bits = {0, 1, 2, 0, 2, 1, 0, 0};
    std::vector<BYTE> dib = packedDib(spec, bits);  // the image reads its rows there
    auto image = dibReadPacked(dib, DIB_RGB_COLORS);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->header.colors, spec.colors);
    EXPECT_EQ(image->header.infoBytes, 40u + 12u);
    // Row 1 from the top is the first stored row, {0, 1, 2, 0}. The other row has 2 in this
    // column, so a wrong row order would show.
    EXPECT_EQ(image->rowFromTop(1)[1], 1);

    // Palette indices: two bytes an entry.
    std::vector<BYTE> info = dibInfo(indexed(1, 8, 1));
    // Keeps the header and swaps its RGB entries for two little-endian WORDs, 5 and 0x1234.
    info.resize(40);
    info.insert(info.end(), {5, 0, 0x34, 0x12});
    auto indices = dibReadHeader(info, DIB_PAL_COLORS);
    ASSERT_TRUE(indices);
    EXPECT_TRUE(indices->paletteIndices);
    EXPECT_EQ(indices->colors, (std::vector<ULONG>{5, 0x1234}));
    // A usage other than the two DIB_ constants is refused before the header is looked at.
    EXPECT_FALSE(dibReadHeader(info, 2));

    // A core header: RGBTRIPLE entries, unsigned sizes, bottom-up.
    DibSpec core = indexed(4, 3, 2);
    core.headerSize = 12;
    // Three 4-bit pixels take 12 bits, rounded up to a 4-byte row, so two rows need 8 bytes.
    std::vector<BYTE> coreDib = packedDib(core, std::vector<BYTE>(8, 0x12));
    auto coreImage = dibReadPacked(coreDib, DIB_RGB_COLORS);
    ASSERT_TRUE(coreImage);
    // A core header has no colour count, so the table has all 16 entries, 3 bytes each.
    EXPECT_EQ(coreImage->header.infoBytes, 12u + 16 * 3);
    EXPECT_EQ(coreImage->header.colors, core.colors);

    // A 24-bit DIB may carry a table it does not use.
    DibSpec rgb = indexed(24, 1, 1);
    rgb.colors = randomColors(2, 9);
    rgb.clrUsed = 2;
    std::vector<BYTE> rgbDib = packedDib(rgb, std::vector<BYTE>{1, 2, 3, 0});
    auto rgbImage = dibReadPacked(rgbDib, DIB_RGB_COLORS);
    ASSERT_TRUE(rgbImage);
    // The unused table is stepped over but not kept: the pixels start at 40 + 2 * 4 = 48, and
    // their first byte is 1.
    EXPECT_TRUE(rgbImage->header.colors.empty());
    EXPECT_EQ(rgbImage->bits[0], 1);
}

TEST(DibReader, RefusesHeadersThatCannotBeADib) {
    struct Case {
        const char* what;
        std::function<void(DibSpec&)> change;
        bool headerOnly = false;  // a packed DIB would read the bits as the rest of the table
    };
    // Each case spoils a good 8-bit, 4 x 4 spec. Some numbers are chosen close to a limit:
    // sizeImage 15 is one below the 16 bytes of rows, 0x0fe0 shares bit 0x0800 with 0xf800, 0x1d
    // has a hole at bit 1, and a 32-bit row of 0x20000000 pixels takes 2^31 bytes, one more than
    // the reader allows. Cases that change the depth also adjust the colours to it.
    const Case cases[] = {
        {"planes 2", [](DibSpec& s) { s.planes = 2; }},
        {"bit count 3", [](DibSpec& s) { s.bitCount = 3; }},
        {"bit count 0", [](DibSpec& s) { s.bitCount = 0; }},
        {"compression 6", [](DibSpec& s) { s.compression = 6; }},
        {"JPEG", [](DibSpec& s) { s.compression = BI_JPEG; }},
        {"RLE8 of 4 bits", [](DibSpec& s) { s.compression = BI_RLE8, s.bitCount = 4, s.sizeImage = 4, s.colors.resize(16); }},
        {"RLE4 of 8 bits", [](DibSpec& s) { s.compression = BI_RLE4, s.sizeImage = 4; }},
        {"RLE8 top-down", [](DibSpec& s) { s.compression = BI_RLE8, s.height = -4, s.sizeImage = 4; }},
        {"RLE8 without a size", [](DibSpec& s) { s.compression = BI_RLE8; }},
        {"bit fields of 24 bits", [](DibSpec& s) { s.bitCount = 24, s.compression = BI_BITFIELDS, s.masks = {0xff0000, 0xff00, 0xff}, s.colors.clear(); }},
        {"bit fields of 8 bits", [](DibSpec& s) { s.compression = BI_BITFIELDS, s.masks = {0xe0, 0x1c, 0x03}; }},
        {"a zero mask", [](DibSpec& s) { s.bitCount = 16, s.compression = BI_BITFIELDS, s.masks = {0xf800, 0, 0x1f}, s.colors.clear(); }},
        {"overlapping masks", [](DibSpec& s) { s.bitCount = 16, s.compression = BI_BITFIELDS, s.masks = {0xf800, 0x0fe0, 0x1f}, s.colors.clear(); }},
        {"a broken mask", [](DibSpec& s) { s.bitCount = 16, s.compression = BI_BITFIELDS, s.masks = {0xf000, 0x07e0, 0x1d}, s.colors.clear(); }},
        {"a mask beyond the pixel", [](DibSpec& s) { s.bitCount = 16, s.compression = BI_BITFIELDS, s.masks = {0x1f0000, 0x07e0, 0x1f}, s.colors.clear(); }},
        {"width 0", [](DibSpec& s) { s.width = 0; }},
        {"width -1", [](DibSpec& s) { s.width = -1; }},
        {"height 0", [](DibSpec& s) { s.height = 0; }},
        {"height of the lowest LONG", [](DibSpec& s) { s.height = static_cast<LONG>(0x80000000u); }},
        {"rows beyond 2^31 bytes", [](DibSpec& s) { s.width = 0x20000000, s.height = 2, s.bitCount = 32, s.colors.clear(); }},
        {"rows beyond 2^31 bytes, wide", [](DibSpec& s) { s.width = 0x7fffffff, s.bitCount = 32, s.colors.clear(); }},
        {"biSizeImage below the rows", [](DibSpec& s) { s.sizeImage = 15; }},
        {"more colours than the format", [](DibSpec& s) { s.clrUsed = 257, s.colors.resize(257); }},
        {"a colour table beyond the bytes", [](DibSpec& s) { s.colors.resize(255); }, true},
        {"a header size of 41", [](DibSpec& s) { s.headerSize = 41; }},
        {"a header size of 64", [](DibSpec& s) { s.headerSize = 64; }},
    };
    for (const Case& c : cases) {
        DibSpec spec = indexed(8, 4, 4);
        c.change(spec);
        std::vector<BYTE> info = dibInfo(spec);
        // More than the 16 bytes the unchanged spec needs, so that dibRead does not refuse a case
        // merely for short bits.
        std::vector<BYTE> bits(64, 0);
        EXPECT_FALSE(dibReadHeader(info, DIB_RGB_COLORS)) << c.what;
        EXPECT_FALSE(dibRead(info, bits, DIB_RGB_COLORS)) << c.what;
        // With 255 entries stored and 256 asked for, the packed bytes number 40 + 1020 + 64 =
        // 1124. The table would end at 1064 and leave 60 bytes, enough for the rows, so that case
        // would be accepted.
        if (!c.headerOnly) {
            EXPECT_FALSE(dibReadPacked(packedDib(spec, bits), DIB_RGB_COLORS)) << c.what;
        }
    }
    DibSpec spec = indexed(8, 4, 4);
    std::vector<BYTE> info = dibInfo(spec);
    // The unchanged spec must pass, or the refusals above would prove nothing. The vector is a
    // temporary, so the returned image may be tested for presence but its rows must not be read.
    EXPECT_TRUE(dibRead(info, std::vector<BYTE>(16), DIB_RGB_COLORS));
    EXPECT_FALSE(dibRead(info, std::vector<BYTE>(15), DIB_RGB_COLORS)) << "bits short of the rows";
    // info ends exactly where the colour table does, so each shorter prefix lacks part of the
    // header or of the table.
    for (size_t cut = 0; cut < info.size(); ++cut) {
        EXPECT_FALSE(dibReadHeader(std::span(info).first(cut), DIB_RGB_COLORS)) << "header cut at " << cut;
    }
    spec.compression = BI_RLE8;
    spec.sizeImage = 20;
    // 19 bytes would cover the 16 bytes of decoded rows; the refusal shows that an RLE stream is
    // measured against biSizeImage instead.
    EXPECT_FALSE(dibRead(dibInfo(spec), std::vector<BYTE>(19), DIB_RGB_COLORS)) << "RLE stream short of biSizeImage";
}

TEST(DibReader, RefusesBadBmpFiles) {
    DibSpec spec = indexed(8, 2, 2);
    std::vector<BYTE> file = bmpFile(spec, std::vector<BYTE>(8, 1));
    EXPECT_TRUE(bmpRead(file));
    std::vector<BYTE> magic = file;
    magic[0] = 'X';
    EXPECT_FALSE(bmpRead(magic));
    std::vector<BYTE> inside = file;
    // Byte 10 of the file is bfOffBits. 54 is the end of the two headers, but the 256 colours run
    // on to 54 + 1024 = 1078.
    putU32(inside, 10, 14 + 40);  // bits over the colour table
    EXPECT_FALSE(bmpRead(inside));
    std::vector<BYTE> beyond = file;
    // One past the end of the file; the reader must catch this before it cuts the file at that
    // offset.
    putU32(beyond, 10, static_cast<DWORD>(file.size() + 1));
    EXPECT_FALSE(bmpRead(beyond));
    EXPECT_FALSE(bmpRead(std::span(file).first(file.size() - 1)));
    // 13 bytes are one short of the file header itself.
    EXPECT_FALSE(bmpRead(std::span(file).first(13)));
}

// Decodes BMP files with Pillow; answers each as red, green, blue bytes
// from the top row down, or an empty vector for a file it refused.
std::vector<std::vector<BYTE>> pillowDecode(const std::vector<std::vector<BYTE>>& files) {
    // The process id keeps test processes that run at the same time from overwriting each other's
    // files.
    std::string base = testing::TempDir() + "dib_reader_" + std::to_string(getpid()) + "_";
    // The shell gets the script in single quotes, so the Python inside may use only double quotes.
    // A file Pillow cannot open ends the script, so the files after it have no output either.
    std::string command = "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\n"
                          "for p in sys.argv[1:]:\n"
                          "    open(p + \".rgb\", \"wb\").write(Image.open(p).convert(\"RGB\").tobytes())\n'";
    for (size_t i = 0; i < files.size(); ++i) {
        std::string path = base + std::to_string(i) + ".bmp";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before Python starts.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(files[i].data()), files[i].size());
        command += " " + path;
    }
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; the loop below
    // still runs and removes the files.
    EXPECT_EQ(0, std::system(command.c_str())) << "Pillow (python3-pil, scripts/deps.sh) decodes the files";
    std::vector<std::vector<BYTE>> out;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string path = base + std::to_string(i) + ".bmp";
        std::ifstream in(path + ".rgb", std::ios::binary);
        // A missing output file reads as an empty vector, which then differs from our picture.
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        std::remove((path + ".rgb").c_str());
    }
    return out;
}

// Packs the pixels from the top row down, three bytes each and without row padding, the layout
// that Pillow's tobytes gives for RGB.
std::vector<BYTE> ourRgb(const DibImage& image) {
    std::vector<BYTE> out;
    for (LONG y = 0; y < image.header.height; ++y) {
        for (LONG x = 0; x < image.header.width; ++x) {
            auto rgb = pixelRgb(image, x, y);
            out.insert(out.end(), rgb.begin(), rgb.end());
        }
    }
    return out;
}

void expectAsPillow(const std::vector<std::vector<BYTE>>& files, const std::vector<std::string>& names) {
    auto pillow = pillowDecode(files);
    for (size_t i = 0; i < files.size(); ++i) {
        auto image = bmpRead(files[i]);
        // Leaves this helper at the first file our reader refuses, since there is no image to
        // compare; the files after it go unchecked.
        ASSERT_TRUE(image) << names[i];
        EXPECT_EQ(ourRgb(*image), pillow[i]) << names[i];
    }
}

TEST(DibReader, BmpFilesReadAsPillowReadsThem) {
    struct Case {
        const char* name;
        WORD bitCount;
        DWORD compression;
        std::array<DWORD, 3> masks;
        DWORD headerSize;
        LONG sign;
    };
    const Case cases[] = {
        {"1 bit", 1, BI_RGB, {}, 40, 1},
        {"4 bits", 4, BI_RGB, {}, 40, 1},
        {"8 bits, top-down", 8, BI_RGB, {}, 40, -1},
        {"8 bits, V5 header", 8, BI_RGB, {}, 124, 1},
        {"16 bits 5-5-5", 16, BI_RGB, {}, 40, 1},
        {"16 bits 5-6-5", 16, BI_BITFIELDS, {0xf800, 0x07e0, 0x001f}, 40, 1},
        {"16 bits 5-6-5, V4 header", 16, BI_BITFIELDS, {0xf800, 0x07e0, 0x001f}, 108, -1},
        {"24 bits", 24, BI_RGB, {}, 40, 1},
        {"24 bits, top-down", 24, BI_RGB, {}, 40, -1},
        {"32 bits", 32, BI_RGB, {}, 40, 1},
        {"32 bits, bit fields", 32, BI_BITFIELDS, {0xff0000, 0xff00, 0xff}, 40, 1},
        {"32 bits, bit fields, V5 header", 32, BI_BITFIELDS, {0xff0000, 0xff00, 0xff}, 124, -1},
    };
    std::vector<std::vector<BYTE>> files;
    std::vector<std::string> names;
    unsigned seed = 100;
    for (const Case& c : cases) {
        // Four widths for each of the twelve cases make 48 files, all decoded by one Python run.
        for (LONG width : {1, 7, 13, 33}) {
            DibSpec spec = indexed(c.bitCount, width, c.sign * 5, ++seed);
            spec.compression = c.compression;
            spec.masks = c.masks;
            spec.headerSize = c.headerSize;
            files.push_back(bmpFile(spec, rowsFor(spec, seed)));
            names.push_back(std::string(c.name) + ", width " + std::to_string(width));
        }
    }
    expectAsPillow(files, names);
}

// An RLE stream of rows: runs where pixels repeat, absolute runs elsewhere,
// each row ended; some runs reach beyond the row, where they are cut.
std::vector<BYTE> rleEncode(const std::vector<std::vector<BYTE>>& rows, bool fourBit, std::mt19937& random) {
    std::vector<BYTE> out;
    for (const auto& row : rows) {
        size_t x = 0;
        while (x < row.size()) {
            size_t left = row.size() - x;
            // A step covers 1 to 40 pixels and never passes the end of the row.
            size_t n = 1 + random() % std::min<size_t>(left, 40);
            // Chance alone picks a run, whether or not the pixels repeat, so the stream may decode
            // to other pixels than row holds. That does no harm here, because the two decoders are
            // compared with each other and not with the rows.
            bool same = random() % 2 == 0;
            // After a 0 byte, the values 0, 1 and 2 mean end of line, end of bitmap and delta, so
            // an absolute run needs at least 3 pixels. At 4 bits an even count keeps the pairs
            // whole.
            if (!same && n >= 3 && (!fourBit || n % 2 == 0)) {
                out.push_back(0);
                out.push_back(static_cast<BYTE>(n));
                for (size_t k = 0; k < n; k += fourBit ? 2 : 1) {
                    out.push_back(fourBit ? static_cast<BYTE>(row[x + k] << 4 | row[x + k + 1]) : row[x + k]);
                }
                // All codes before this run have an even length, so the parity of out is that of
                // the run's data: 5 pixels at 8 bits make 2 + 5 = 7 bytes and need one pad byte.
                if (out.size() % 2) out.push_back(0);
            } else {
                BYTE a = row[x], b = fourBit && n > 1 ? row[x + 1] : a;
                // Only a run that reaches the end of its row may overrun, by up to 4 pixels; the
                // count stays at 44 or less and fits its byte.
                size_t overrun = n == left ? random() % 5 : 0;
                out.push_back(static_cast<BYTE>(n + overrun));
                out.push_back(fourBit ? static_cast<BYTE>(a << 4 | b) : a);
            }
            x += n;
        }
        out.push_back(0), out.push_back(0);
    }
    out.push_back(0), out.push_back(1);
    return out;
}

// The rows a stream encodes: runs of pixels that repeat (two taking turns at 4 bits).
std::vector<std::vector<BYTE>> rleRows(LONG width, LONG height, bool fourBit, std::mt19937& random) {
    std::vector<std::vector<BYTE>> rows(height, std::vector<BYTE>(width));
    for (auto& row : rows) {
        // At 8 bits the value stays below 7 + 199 = 206, so the cast to BYTE loses nothing.
        for (LONG x = 0; x < width; ++x) row[x] = static_cast<BYTE>(random() % (fourBit ? 16 : 7 + x % 200));
        for (LONG x = 2; x < width; ++x) {
            // Two times in three a pixel copies the one two to its left, which gives the a, b, a,
            // b pattern a 4-bit run can express.
            if (random() % 3) row[x] = row[x - 2];
        }
    }
    return rows;
}

TEST(DibReader, RleStreamsDecodeAsPillowDecodesThem) {
    // One generator serves all the streams, so changing the order of the loops or a width changes
    // each stream after it.
    std::mt19937 random(25);
    std::vector<std::vector<BYTE>> files;
    std::vector<std::string> names;
    for (bool fourBit : {false, true}) {
        for (LONG width : {1, 2, 3, 8, 17, 33, 100}) {
            DibSpec spec = indexed(fourBit ? 4 : 8, width, 6, width);
            spec.compression = fourBit ? BI_RLE4 : BI_RLE8;
            auto stream = rleEncode(rleRows(width, 6, fourBit, random), fourBit, random);
            // Has to be set before the file is built: the reader refuses an RLE bitmap whose
            // biSizeImage is 0.
            spec.sizeImage = static_cast<DWORD>(stream.size());
            files.push_back(bmpFile(spec, stream));
            names.push_back(std::string(fourBit ? "RLE4" : "RLE8") + ", width " + std::to_string(width));
        }
    }
    expectAsPillow(files, names);
}

TEST(DibReader, RleDeltasAndOverrunsAreCutToTheBitmap) {
    // Rows of a 4 x 3 bitmap, bottom row first, as the stream leaves them.
    struct Case {
        const char* what;
        bool fourBit;
        std::vector<BYTE> stream;
        std::vector<BYTE> rows;  // 4 pixels a row, one byte each
    };
    // In the delta case the run leaves x = 1, the delta moves to x = 3, y = 1, and the 4 lands at
    // index 4 + 3 = 7. A delta past the right edge stops at x = 4, where pixels are dropped until
    // a line end. In the odd 4-bit run, three pixels take two bytes, so no pad follows and the low
    // half of 0x70 is ignored.
    const Case cases[] = {
        {"runs and line ends", false, {2, 7, 2, 8, 0, 0, 1, 9, 0, 1}, {7, 7, 8, 8, 9, 0, 0, 0, 0, 0, 0, 0}},
        {"a run beyond the row", false, {9, 5, 0, 0, 1, 6}, {5, 5, 5, 5, 6, 0, 0, 0, 0, 0, 0, 0}},
        {"a delta right and up", false, {1, 3, 0, 2, 2, 1, 1, 4, 0, 1}, {3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
        {"a delta beyond the right edge", false, {0, 2, 9, 0, 1, 4, 0, 0, 1, 5}, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
        {"a delta beyond the top", false, {1, 1, 0, 2, 0, 7, 1, 4}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an absolute run, padded", false, {0, 3, 1, 2, 3, 0, 1, 9}, {1, 2, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an absolute run beyond the row", false, {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 1, 9}, {1, 2, 3, 4, 9, 0, 0, 0, 0, 0, 0, 0}},
        {"lines beyond the top", false, {0, 0, 0, 0, 0, 0, 0, 0, 4, 4}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a stream ending in a run", false, {4, 1, 3}, {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a stream ending in an absolute run", false, {0, 4, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a stream ending in a delta", false, {1, 1, 0, 2, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pixels after the end of the bitmap", false, {1, 1, 0, 1, 3, 3}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"4 bits: runs take turns", true, {3, 0x12, 0, 0, 5, 0x34}, {1, 2, 1, 0, 3, 4, 3, 4, 0, 0, 0, 0}},
        {"4 bits: an odd absolute run", true, {0, 3, 0x56, 0x70, 1, 0x90}, {5, 6, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"4 bits: a delta", true, {0, 2, 3, 2, 1, 0xa0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xa}},
    };
    for (const Case& c : cases) {
        ULONG stride = 4;
        // Exactly three rows of 4 bytes, with no slack for a pixel written past the top. At 4
        // bits, pixels use just the first two bytes of each row.
        std::vector<BYTE> out(12, 0);
        rleDecode(c.stream, c.fourBit, 4, 3, stride, out.data());
        std::vector<BYTE> pixels;
        for (LONG y = 0; y < 3; ++y) {
            for (LONG x = 0; x < 4; ++x) {
                BYTE b = out[y * stride + (c.fourBit ? x / 2 : x)];
                pixels.push_back(c.fourBit ? ((x & 1) ? b & 0x0f : b >> 4) : b);
            }
        }
        EXPECT_EQ(pixels, c.rows) << c.what;
    }
}

TEST(DibReader, RleImagesKeepTheirStream) {
    DibSpec spec = indexed(8, 4, 2);
    spec.compression = BI_RLE8;
    std::vector<BYTE> stream = {4, 9, 0, 0, 2, 8, 0, 1};
    // Six bytes end after the run {2, 8}. Decoding stops there, and the last two pixels keep the 0
    // they were cleared to.
    spec.sizeImage = 6;  // the end of bitmap lies beyond the stream
    stream.insert(stream.end(), {7, 7});
    std::vector<BYTE> dib = packedDib(spec, stream);
    auto image = dibReadPacked(dib, DIB_RGB_COLORS);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->stream.size(), 6u);
    EXPECT_EQ(std::vector<BYTE>(image->rows().begin(), image->rows().end()), (std::vector<BYTE>{9, 9, 9, 9, 8, 8, 0, 0}));
    EXPECT_EQ(image->rowFromTop(0)[1], 8);
}

}  // namespace
