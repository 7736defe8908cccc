// Device-independent bitmaps from outside bytes, every length checked once
// here so that the raster code can trust the record it gets.
#include "dib_reader.h"

#include "dx/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace dx::gdi {
namespace {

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

// The fields of a core header (BITMAPCOREHEADER) after its size.
bool readCoreFields(ByteReader& in, DibHeader& h, WORD& planes) {
    h.width = in.read<WORD>();
    h.height = in.read<WORD>();
    planes = in.read<WORD>();
    h.bitCount = in.read<WORD>();
    return h.bitCount != 16 && h.bitCount != 32;
}

// The fields of an info header (BITMAPINFOHEADER and its longer kin) after its size.
bool readInfoFields(ByteReader& in, DibHeader& h, WORD& planes, DWORD& sizeImage, DWORD& clrUsed) {
    h.width = in.read<LONG>();
    const LONG height = in.read<LONG>();
    if (height == std::numeric_limits<LONG>::min()) return false;
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    planes = in.read<WORD>();
    h.bitCount = in.read<WORD>();
    h.compression = in.read<DWORD>();
    sizeImage = in.read<DWORD>();
    in.skip(8);  // the resolution
    clrUsed = in.read<DWORD>();
    return true;
}

// The fixed fields of a core or info header; false when they cannot be a DIB.
bool readFields(const ByteReader& info, DibHeader& h, DWORD& sizeImage, DWORD& clrUsed) {
    ByteReader in = info;
    h.headerSize = in.read<DWORD>();
    if (!in.ok() || !knownHeaderSize(h.headerSize) || !info.holds(0, h.headerSize)) return false;
    WORD planes = 0;
    sizeImage = clrUsed = 0;
    const bool read = h.headerSize == kCoreHeader ? readCoreFields(in, h, planes)
                                                  : readInfoFields(in, h, planes, sizeImage, clrUsed);
    if (!read || !in.ok()) return false;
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

// One entry of a colour table: a palette index, or blue, green and red
// (and, but for a core header, a byte unused) in memory.
ULONG readColour(ByteReader& table, bool paletteIndex, ULONGLONG entry) {
    if (paletteIndex) return table.read<WORD>();
    const BYTE blue = table.read<BYTE>(), green = table.read<BYTE>(), red = table.read<BYTE>();
    table.skip(static_cast<size_t>(entry) - 3);
    return static_cast<ULONG>(red) | static_cast<ULONG>(green) << 8 | static_cast<ULONG>(blue) << 16;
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
    const ByteReader in(info);
    DibHeader h;
    DWORD sizeImage = 0, clrUsed = 0;
    if (!readFields(in, h, sizeImage, clrUsed)) return std::nullopt;

    ULONGLONG at = h.headerSize;
    if (h.bitCount > 8) {
        if (h.compression == BI_BITFIELDS) {
            // A 40-byte header is followed by the three masks; longer ones hold them.
            if (h.headerSize == kInfoHeader) at += 12;
            ByteReader masks = in.at(kInfoHeader);
            h.red = masks.read<DWORD>(), h.green = masks.read<DWORD>(), h.blue = masks.read<DWORD>();
            if (!masks.ok() || !masksValid(h)) return std::nullopt;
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
    ByteReader table = in.window(at, count * entry);
    if (!table.ok()) return std::nullopt;
    h.infoBytes = static_cast<ULONG>(at + table.size());
    h.paletteIndices = usage == DIB_PAL_COLORS;
    if (h.bitCount <= 8) {
        h.colors.resize(static_cast<size_t>(count));
        for (ULONG& colour : h.colors) colour = readColour(table, h.paletteIndices, entry);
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
    ByteReader in(file);
    const WORD type = in.read<WORD>();
    in.skip(8);  // the file's size and two reserved words
    const DWORD offBits = in.read<DWORD>();
    if (!in.ok() || type != 0x4d42) return std::nullopt;  // "BM"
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
    ByteReader in(s);
    while (in.remaining() >= 2 && t.y < height) {
        const BYTE count = in.read<BYTE>(), value = in.read<BYTE>();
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
            case 2: {  // delta
                const BYTE right = in.read<BYTE>(), up = in.read<BYTE>();
                if (!in.ok()) return;
                t.move(right, up);
                break;
            }
            default: {  // an absolute run, padded to a word
                const size_t bytes = fourBit ? (value + 1u) / 2 : value;
                const size_t have = std::min(bytes, in.remaining());
                const ULONG n = static_cast<ULONG>(have == bytes ? value : (fourBit ? have * 2 : have));
                t.literal(in.bytes(have), n);
                if (have < bytes) return;
                in.skip(bytes % 2);  // the pad; a stream ending without it ends here
            }
        }
    }
}

}  // namespace dx::gdi
