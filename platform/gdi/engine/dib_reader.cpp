// Device-independent bitmaps from outside bytes, every length checked once
// here so that the raster code can trust the record it gets.
#include "dib_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace dx::gdi {
namespace {

// Little-endian fields of a byte span; every read is checked by the caller
// against size() first.
struct Bytes {
    std::span<const BYTE> s;
    size_t size() const { return s.size(); }
    WORD u16(size_t at) const { return static_cast<WORD>(s[at] | s[at + 1] << 8); }
    DWORD u32(size_t at) const {
        return static_cast<DWORD>(s[at]) | static_cast<DWORD>(s[at + 1]) << 8 | static_cast<DWORD>(s[at + 2]) << 16 |
               static_cast<DWORD>(s[at + 3]) << 24;
    }
    LONG s32(size_t at) const { return static_cast<LONG>(u32(at)); }
};

constexpr ULONG kCoreHeader = 12;
constexpr ULONG kInfoHeader = 40;
constexpr ULONGLONG kMaxBytes = std::numeric_limits<LONG>::max();

bool knownHeaderSize(ULONG size) {
    return size == kCoreHeader || size == kInfoHeader || size == 52 || size == 56 || size == 108 || size == 124;
}

}  // namespace

ULONG formatForBits(ULONG bitCount) {
    switch (bitCount) {
        case 1: return BMF_1BPP;
        case 4: return BMF_4BPP;
        case 8: return BMF_8BPP;
        case 16: return BMF_16BPP;
        case 24: return BMF_24BPP;
        case 32: return BMF_32BPP;
        default: return 0;
    }
}

namespace {

// A channel mask: one run of set bits inside the pixel.
bool maskValid(FLONG mask, ULONG bitCount) {
    if (mask == 0) return false;
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    FLONG run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

bool masksValid(const DibHeader& h) {
    return maskValid(h.red, h.bitCount) && maskValid(h.green, h.bitCount) && maskValid(h.blue, h.bitCount) &&
           (h.red & h.green) == 0 && (h.red & h.blue) == 0 && (h.green & h.blue) == 0;
}

void defaultMasks(DibHeader& h) {
    if (h.bitCount == 16) h.red = 0x7c00, h.green = 0x03e0, h.blue = 0x001f;
    if (h.bitCount == 32) h.red = 0xff0000, h.green = 0x00ff00, h.blue = 0x0000ff;
}

bool compressionFits(ULONG compression, ULONG bitCount, bool topDown) {
    switch (compression) {
        case BI_RGB: return true;
        case BI_BITFIELDS: return bitCount == 16 || bitCount == 32;
        case BI_RLE8: return bitCount == 8 && !topDown;
        case BI_RLE4: return bitCount == 4 && !topDown;
        default: return false;
    }
}

// The fixed fields of a core or info header; false when they cannot be a DIB.
bool readFields(const Bytes& in, DibHeader& h, DWORD& sizeImage, DWORD& clrUsed) {
    if (in.size() < 4) return false;
    h.headerSize = in.u32(0);
    if (!knownHeaderSize(h.headerSize) || in.size() < h.headerSize) return false;
    WORD planes = 0;
    if (h.headerSize == kCoreHeader) {
        h.width = in.u16(4);
        h.height = in.u16(6);
        planes = in.u16(8);
        h.bitCount = in.u16(10);
        if (h.bitCount == 16 || h.bitCount == 32) return false;
        sizeImage = clrUsed = 0;
    } else {
        h.width = in.s32(4);
        LONG height = in.s32(8);
        if (height == std::numeric_limits<LONG>::min()) return false;
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        planes = in.u16(12);
        h.bitCount = in.u16(14);
        h.compression = in.u32(16);
        sizeImage = in.u32(20);
        clrUsed = in.u32(32);
    }
    h.format = formatForBits(h.bitCount);
    if (planes != 1 || h.format == 0 || h.width <= 0 || h.height <= 0) return false;
    if (!compressionFits(h.compression, h.bitCount, h.topDown)) return false;
    ULONGLONG stride = (static_cast<ULONGLONG>(h.width) * h.bitCount + 31) / 32 * 4;
    ULONGLONG rows = stride * static_cast<ULONGLONG>(h.height);
    if (rows > kMaxBytes) return false;
    h.stride = static_cast<ULONG>(stride);
    bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    if (rle) {
        if (sizeImage == 0) return false;  // an RLE stream has no length but this one
        h.bitsBytes = sizeImage;
    } else {
        if (sizeImage != 0 && sizeImage < rows) return false;
        h.bitsBytes = static_cast<ULONG>(rows);
    }
    return true;
}

}  // namespace

int formatBits(ULONG format) {
    switch (format) {
        case BMF_1BPP: return 1;
        case BMF_4BPP: return 4;
        case BMF_8BPP: return 8;
        case BMF_16BPP: return 16;
        case BMF_24BPP: return 24;
        case BMF_32BPP: return 32;
        default: return 0;
    }
}

std::optional<DibHeader> dibReadHeader(std::span<const BYTE> info, UINT usage) {
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return std::nullopt;
    Bytes in{info};
    DibHeader h;
    DWORD sizeImage = 0, clrUsed = 0;
    if (!readFields(in, h, sizeImage, clrUsed)) return std::nullopt;

    ULONGLONG at = h.headerSize;
    if (h.bitCount > 8) {
        if (h.compression == BI_BITFIELDS) {
            // A 40-byte header is followed by the three masks; longer ones hold them.
            if (h.headerSize == kInfoHeader) at += 12;
            if (in.size() < kInfoHeader + 12) return std::nullopt;
            h.red = in.u32(kInfoHeader), h.green = in.u32(kInfoHeader + 4), h.blue = in.u32(kInfoHeader + 8);
            if (!masksValid(h)) return std::nullopt;
        } else {
            defaultMasks(h);
        }
    }

    // The colour table: 2^bits entries unless biClrUsed says fewer; formats
    // over 8 bits may carry an unused table of biClrUsed entries.
    ULONGLONG count = clrUsed;
    if (h.bitCount <= 8) {
        ULONGLONG most = 1ull << h.bitCount;
        if (count > most) return std::nullopt;
        if (count == 0) count = most;
    }
    ULONGLONG entry = usage == DIB_PAL_COLORS ? 2 : h.headerSize == kCoreHeader ? 3 : 4;
    ULONGLONG table = count * entry;
    if (at + table > in.size()) return std::nullopt;
    h.infoBytes = static_cast<ULONG>(at + table);
    h.paletteIndices = usage == DIB_PAL_COLORS;
    if (h.bitCount <= 8) {
        h.colors.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < h.colors.size(); ++i) {
            size_t p = static_cast<size_t>(at + i * entry);
            if (h.paletteIndices) {
                h.colors[i] = in.u16(p);
            } else {  // blue, green, red in memory
                h.colors[i] = static_cast<ULONG>(info[p + 2]) | static_cast<ULONG>(info[p + 1]) << 8 | static_cast<ULONG>(info[p]) << 16;
            }
        }
    }
    return h;
}

std::optional<DibImage> dibRead(std::span<const BYTE> info, std::span<const BYTE> bits, UINT usage) {
    auto header = dibReadHeader(info, usage);
    if (!header || bits.size() < header->bitsBytes) return std::nullopt;
    DibImage image;
    image.header = std::move(*header);
    const DibHeader& h = image.header;
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        image.stream = bits.first(h.bitsBytes);
        image.decoded.assign(static_cast<size_t>(h.stride) * static_cast<size_t>(h.height), 0);
        rleDecode(image.stream, h.compression == BI_RLE4, h.width, h.height, h.stride, image.decoded.data());
    } else {
        image.bits = bits.first(h.bitsBytes);
    }
    return image;
}

std::optional<DibImage> dibReadPacked(std::span<const BYTE> dib, UINT usage) {
    auto header = dibReadHeader(dib, usage);
    if (!header) return std::nullopt;
    return dibRead(dib, dib.subspan(header->infoBytes), usage);
}

std::optional<DibImage> bmpRead(std::span<const BYTE> file) {
    if (file.size() < sizeof(BITMAPFILEHEADER)) return std::nullopt;
    Bytes in{file};
    if (in.u16(0) != 0x4d42) return std::nullopt;  // "BM"
    DWORD offBits = in.u32(10);
    auto info = file.subspan(sizeof(BITMAPFILEHEADER));
    auto header = dibReadHeader(info, DIB_RGB_COLORS);
    if (!header || offBits < sizeof(BITMAPFILEHEADER) + header->infoBytes || offBits > file.size()) return std::nullopt;
    return dibRead(info, file.subspan(offBits), DIB_RGB_COLORS);
}

namespace {

// Where an RLE stream writes: the current pixel, moved by runs, line ends
// and deltas; writes outside the bitmap are dropped.
struct RleTarget {
    bool fourBit;
    LONG width, height;
    ULONG stride;
    BYTE* out;
    LONG x = 0, y = 0;

    // n pixels of a value (fourBit: two nibbles taking turns).
    void run(ULONG n, BYTE value) {
        LONG end = 0;
        if (BYTE* row = visible(n, end)) {
            if (!fourBit) {
                std::memset(row + x, value, static_cast<size_t>(end - x));
            } else {
                for (LONG k = 0; x < end; ++x, ++k) put4(row, (k & 1) ? value & 0x0f : value >> 4);
            }
        }
        x = end;
    }
    // Pixels given one by one (an absolute run).
    void literal(std::span<const BYTE> bytes, ULONG n) {
        LONG end = 0;
        if (BYTE* row = visible(n, end)) {
            if (!fourBit) {
                std::memcpy(row + x, bytes.data(), static_cast<size_t>(end - x));
            } else {
                for (ULONG k = 0; x < end; ++x, ++k) put4(row, (k & 1) ? bytes[k / 2] & 0x0f : bytes[k / 2] >> 4);
            }
        }
        x = end;
    }
    // The row the next n pixels go to, and where they stop inside it; null
    // when none of them lies inside the bitmap.
    BYTE* visible(ULONG n, LONG& end) const {
        end = static_cast<LONG>(std::min<ULONGLONG>(static_cast<ULONGLONG>(x) + n, static_cast<ULONGLONG>(width)));
        return y < height && x < end ? out + static_cast<size_t>(y) * stride : nullptr;
    }
    void put4(BYTE* row, BYTE nibble) {
        BYTE& b = row[x / 2];
        b = (x & 1) ? static_cast<BYTE>((b & 0xf0) | nibble) : static_cast<BYTE>((b & 0x0f) | nibble << 4);
    }
    void move(ULONG dx, ULONG dy) {
        x = static_cast<LONG>(std::min<ULONGLONG>(static_cast<ULONGLONG>(x) + dx, static_cast<ULONGLONG>(width)));
        y = static_cast<LONG>(std::min<ULONGLONG>(static_cast<ULONGLONG>(y) + dy, static_cast<ULONGLONG>(height)));
    }
};

}  // namespace

void rleDecode(std::span<const BYTE> s, bool fourBit, LONG width, LONG height, ULONG stride, BYTE* out) {
    RleTarget t{fourBit, width, height, stride, out};
    size_t i = 0;
    while (i + 2 <= s.size() && t.y < height) {
        BYTE count = s[i], value = s[i + 1];
        i += 2;
        if (count) {
            t.run(count, value);
            continue;
        }
        switch (value) {
            case 0:  // end of line
                t.x = 0;
                ++t.y;
                break;
            case 1:  // end of bitmap
                return;
            case 2:  // delta
                if (i + 2 > s.size()) return;
                t.move(s[i], s[i + 1]);
                i += 2;
                break;
            default: {  // an absolute run, padded to a word
                size_t bytes = fourBit ? (value + 1u) / 2 : value;
                size_t have = std::min(bytes, s.size() - i);
                ULONG n = static_cast<ULONG>(have == bytes ? value : (fourBit ? have * 2 : have));
                t.literal(s.subspan(i, have), n);
                if (have < bytes) return;
                i += (bytes + 1) & ~size_t{1};
            }
        }
    }
}

}  // namespace dx::gdi
