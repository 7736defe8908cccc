// Turning a page image is the player's most expensive operation, so every
// depth moves whole blocks of pixels at a time, inside tiles small enough
// for the cache; pixels of the partial blocks at the right and bottom edges
// move one by one.
#include "drawing/turning_kernels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace player {
namespace {

using std::uint32_t;

// One pixel of a row, any depth; packed depths hold the leftmost pixel in
// the high bits of a byte.
uint32_t pixelAt(const BYTE* row, DWORD x, WORD bits) {
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default: {
        uint32_t v = 0;
        std::memcpy(&v, row + std::size_t{x} * (bits / 8), bits / 8);
        return v;
    }
    }
}

void setPixel(BYTE* row, DWORD x, WORD bits, uint32_t v) {
    switch (bits) {
    case 1: {
        const BYTE mask = static_cast<BYTE>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<BYTE>(v ? row[x >> 3] | mask : row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        const unsigned shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & ~(0xFu << shift)) | (v << shift));
        break;
    }
    default: std::memcpy(row + std::size_t{x} * (bits / 8), &v, bits / 8); break;
    }
}

uint32_t load32(const BYTE* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(BYTE* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t load24(const BYTE* p) { return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }
uint32_t loadBigEndian32(const BYTE* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void storeBigEndian32(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v >> 24), p[1] = static_cast<BYTE>(v >> 16), p[2] = static_cast<BYTE>(v >> 8),
    p[3] = static_cast<BYTE>(v);
}

// The 8 x 8 bit transpose of monochrome bitmaps: table t, entry v (a source
// nibble, its leftmost pixel in bit 3) has bit 7 - t set in byte k of the
// word for every pixel k of the nibble that is set. OR-ing the entries of
// the eight source rows of a block gives four destination bytes at once.
constexpr std::array<std::array<uint32_t, 16>, 8> kSpreadTables = [] {
    std::array<std::array<uint32_t, 16>, 8> tables{};
    for (int t = 0; t < 8; ++t)
        for (unsigned v = 0; v < 16; ++v)
            for (unsigned k = 0; k < 4; ++k)
                if (v & (8u >> k)) tables[t][v] |= (0x80u >> t) << (8 * k);
    return tables;
}();

// Where a pixel goes in a quarter turn.
struct Quarter {
    const TurnGrid& grid;
    bool flipColumns;
    bool flipRows;

    const BYTE* sourceRow(DWORD j) const {
        return grid.source + std::size_t{flipRows ? grid.rows - 1 - j : j} * grid.sourceStride;
    }
    BYTE* destinationRow(DWORD x) const {
        return grid.destination + std::size_t{flipColumns ? grid.width - 1 - x : x} * grid.destinationStride;
    }
};

// A kernel moves one block of Across source pixels of Down source rows;
// x0 and j0 are multiples of its sizes.
template <WORD Bits>
struct Kernel;

template <>
struct Kernel<1> {
    static constexpr DWORD kAcross = 8, kDown = 8;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        uint32_t left = 0, right = 0;
        for (DWORD t = 0; t < 8; ++t) {
            const BYTE s = q.sourceRow(j0 + t)[x0 >> 3];
            left |= kSpreadTables[t][s >> 4];
            right |= kSpreadTables[t][s & 0xF];
        }
        for (DWORD k = 0; k < 4; ++k) {
            q.destinationRow(x0 + k)[j0 >> 3] = static_cast<BYTE>(left >> (8 * k));
            q.destinationRow(x0 + 4 + k)[j0 >> 3] = static_cast<BYTE>(right >> (8 * k));
        }
    }
};

// 8 x 8 nibbles gathered into eight words, nibble k of a word being pixel k.
template <>
struct Kernel<4> {
    static constexpr DWORD kAcross = 8, kDown = 8;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        uint32_t rows[8];
        for (DWORD t = 0; t < 8; ++t) rows[t] = loadBigEndian32(q.sourceRow(j0 + t) + x0 / 2);
        for (DWORD k = 0; k < 8; ++k) {
            uint32_t column = 0;
            for (DWORD t = 0; t < 8; ++t) column |= ((rows[t] >> (28 - 4 * k)) & 0xFu) << (28 - 4 * t);
            storeBigEndian32(q.destinationRow(x0 + k) + j0 / 2, column);
        }
    }
};

// 4 x 4 bytes through four words.
template <>
struct Kernel<8> {
    static constexpr DWORD kAcross = 4, kDown = 4;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        uint32_t rows[4];
        for (DWORD t = 0; t < 4; ++t) rows[t] = load32(q.sourceRow(j0 + t) + x0);
        for (DWORD k = 0; k < 4; ++k) {
            uint32_t column = 0;
            for (DWORD t = 0; t < 4; ++t) column |= ((rows[t] >> (8 * k)) & 0xFFu) << (8 * t);
            store32(q.destinationRow(x0 + k) + j0, column);
        }
    }
};

// 2 x 2 pixels, one word a row.
template <>
struct Kernel<16> {
    static constexpr DWORD kAcross = 2, kDown = 2;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        const uint32_t top = load32(q.sourceRow(j0) + 2 * std::size_t{x0});
        const uint32_t bottom = load32(q.sourceRow(j0 + 1) + 2 * std::size_t{x0});
        store32(q.destinationRow(x0) + 2 * std::size_t{j0}, (top & 0xFFFFu) | (bottom << 16));
        store32(q.destinationRow(x0 + 1) + 2 * std::size_t{j0}, (top >> 16) | (bottom & 0xFFFF0000u));
    }
};

// Four pixels of a column written as three words.
template <>
struct Kernel<24> {
    static constexpr DWORD kAcross = 1, kDown = 4;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        const std::size_t at = 3 * std::size_t{x0};
        const uint32_t p0 = load24(q.sourceRow(j0) + at), p1 = load24(q.sourceRow(j0 + 1) + at),
                       p2 = load24(q.sourceRow(j0 + 2) + at), p3 = load24(q.sourceRow(j0 + 3) + at);
        BYTE* out = q.destinationRow(x0) + 3 * std::size_t{j0};
        store32(out, p0 | (p1 << 24));
        store32(out + 4, (p1 >> 8) | (p2 << 16));
        store32(out + 8, (p2 >> 16) | (p3 << 8));
    }
};

template <>
struct Kernel<32> {
    static constexpr DWORD kAcross = 1, kDown = 1;
    static void move(const Quarter& q, DWORD x0, DWORD j0) {
        std::memcpy(q.destinationRow(x0) + 4 * std::size_t{j0}, q.sourceRow(j0) + 4 * std::size_t{x0}, 4);
    }
};

// Tiles of source pixels the blocks walk through; every kernel's sizes divide them.
constexpr DWORD kTileAcross = 64, kTileDown = 64;

template <WORD Bits>
void turnQuarterBy(const Quarter& q) {
    using K = Kernel<Bits>;
    const DWORD width = q.grid.width, rows = q.grid.rows;
    const DWORD fullAcross = width - width % K::kAcross, fullDown = rows - rows % K::kDown;
    for (DWORD tj = 0; tj < fullDown; tj += kTileDown) {
        const DWORD jEnd = std::min(fullDown, tj + kTileDown);
        for (DWORD tx = 0; tx < fullAcross; tx += kTileAcross) {
            const DWORD xEnd = std::min(fullAcross, tx + kTileAcross);
            for (DWORD j = tj; j < jEnd; j += K::kDown)
                for (DWORD x = tx; x < xEnd; x += K::kAcross) K::move(q, x, j);
        }
    }
    auto movePixel = [&](DWORD x, DWORD j) { setPixel(q.destinationRow(x), j, Bits, pixelAt(q.sourceRow(j), x, Bits)); };
    for (DWORD j = 0; j < rows; ++j)
        for (DWORD x = fullAcross; x < width; ++x) movePixel(x, j);
    for (DWORD j = fullDown; j < rows; ++j)
        for (DWORD x = 0; x < fullAcross; ++x) movePixel(x, j);
}

// Bit reversal of a byte, for the half turn of monochrome rows.
constexpr std::array<BYTE, 256> kReversedBits = [] {
    std::array<BYTE, 256> table{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned b = 0; b < 8; ++b)
            if (v & (1u << b)) table[v] = static_cast<BYTE>(table[v] | (0x80u >> b));
    return table;
}();

// Pixel x of the destination is pixel W - 1 - x of the source: the source
// bytes reversed, each reversed, shifted left over the padding bits.
void reverseMonochromeRow(const BYTE* source, BYTE* destination, DWORD width) {
    const DWORD bytes = (width + 7) / 8;
    const unsigned padding = (8 - width % 8) % 8;
    auto reversed = [&](DWORD r) -> unsigned { return r < bytes ? kReversedBits[source[bytes - 1 - r]] : 0u; };
    for (DWORD k = 0; k < bytes; ++k)
        destination[k] = static_cast<BYTE>((reversed(k) << padding) | (padding ? reversed(k + 1) >> (8 - padding) : 0u));
}

// The same in nibbles: an even width swaps the nibbles of the reversed
// bytes, an odd one takes the high nibble of one byte and the low one of the
// byte before it.
void reverseNibbleRow(const BYTE* source, BYTE* destination, DWORD width) {
    const DWORD bytes = (width + 1) / 2;
    for (DWORD k = 0; k < bytes; ++k) {
        const BYTE b = source[bytes - 1 - k];
        if (width % 2 == 0) {
            destination[k] = static_cast<BYTE>((b << 4) | (b >> 4));
        } else {
            const BYTE before = k + 1 < bytes ? source[bytes - 2 - k] : 0;
            destination[k] = static_cast<BYTE>((b & 0xF0) | (before & 0x0F));
        }
    }
}

void reversePixelRow(const BYTE* source, BYTE* destination, DWORD width, std::size_t pixelBytes) {
    for (DWORD x = 0; x < width; ++x)
        std::memcpy(destination + std::size_t{width - 1 - x} * pixelBytes, source + std::size_t{x} * pixelBytes,
                    pixelBytes);
}

}  // namespace

void turnQuarter(const TurnGrid& grid, WORD bitsPerPixel, bool flipColumns, bool flipRows) {
    const Quarter q{grid, flipColumns, flipRows};
    switch (bitsPerPixel) {
    case 1: turnQuarterBy<1>(q); break;
    case 4: turnQuarterBy<4>(q); break;
    case 8: turnQuarterBy<8>(q); break;
    case 16: turnQuarterBy<16>(q); break;
    case 24: turnQuarterBy<24>(q); break;
    case 32: turnQuarterBy<32>(q); break;
    default: break;
    }
}

void turnHalf(const TurnGrid& grid, WORD bitsPerPixel) {
    for (DWORD i = 0; i < grid.rows; ++i) {
        const BYTE* source = grid.source + std::size_t{i} * grid.sourceStride;
        BYTE* destination = grid.destination + std::size_t{grid.rows - 1 - i} * grid.destinationStride;
        switch (bitsPerPixel) {
        case 1: reverseMonochromeRow(source, destination, grid.width); break;
        case 4: reverseNibbleRow(source, destination, grid.width); break;
        default: reversePixelRow(source, destination, grid.width, bitsPerPixel / 8u); break;
        }
    }
}

}  // namespace player
