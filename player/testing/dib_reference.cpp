#include "testing/dib_reference.h"

#include <cstring>

namespace player_test {

std::size_t Dib::stride() const { return ((std::size_t{static_cast<DWORD>(width)} * bitsPerPixel + 7) / 8 + 3) & ~std::size_t{3}; }

namespace {

std::size_t memoryRow(const Dib& d, DWORD y) { return d.height < 0 ? y : d.rows() - 1 - y; }

}  // namespace

std::uint32_t Dib::pixel(DWORD x, DWORD y) const {
    const BYTE* row = bits.data() + memoryRow(*this, y) * stride();
    switch (bitsPerPixel) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
    default: {
        std::uint32_t v = 0;
        std::memcpy(&v, row + std::size_t{x} * (bitsPerPixel / 8), bitsPerPixel / 8);
        return v;
    }
    }
}

void Dib::setPixel(DWORD x, DWORD y, std::uint32_t value) {
    BYTE* row = bits.data() + memoryRow(*this, y) * stride();
    switch (bitsPerPixel) {
    case 1:
        row[x / 8] = static_cast<BYTE>((row[x / 8] & ~(0x80u >> x % 8)) | ((value & 1u) ? 0x80u >> x % 8 : 0u));
        break;
    case 4: {
        const unsigned shift = x % 2 ? 0 : 4;
        row[x / 2] = static_cast<BYTE>((row[x / 2] & ~(0xFu << shift)) | ((value & 0xFu) << shift));
        break;
    }
    default: std::memcpy(row + std::size_t{x} * (bitsPerPixel / 8), &value, bitsPerPixel / 8); break;
    }
}

BITMAPINFOHEADER Dib::header() const {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitsPerPixel;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = 11811;
    h.biYPelsPerMeter = 23622;
    return h;
}

Dib blankDib(LONG width, LONG height, WORD bitsPerPixel) {
    Dib d{width, height, bitsPerPixel, {}};
    d.bits.assign(d.stride() * d.rows(), 0);
    return d;
}

Dib randomDib(LONG width, LONG height, WORD bitsPerPixel, std::uint32_t seed) {
    Dib d = blankDib(width, height, bitsPerPixel);
    std::uint32_t state = seed * 2654435761u + 1;
    for (DWORD y = 0; y < d.rows(); ++y)
        for (DWORD x = 0; x < static_cast<DWORD>(width); ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            d.setPixel(x, y, bitsPerPixel == 32 ? state : state & ((1u << bitsPerPixel) - 1));
        }
    return d;
}

Dib turnedReference(const Dib& s, int angle) {
    const auto w = static_cast<DWORD>(s.width), h = s.rows();
    if (angle == 180) {
        Dib d = blankDib(s.width, s.height, s.bitsPerPixel);
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x) d.setPixel(w - 1 - x, h - 1 - y, s.pixel(x, y));
        return d;
    }
    Dib d = blankDib(static_cast<LONG>(h), s.width, s.bitsPerPixel);
    for (DWORD y = 0; y < h; ++y)
        for (DWORD x = 0; x < w; ++x) {
            if (angle == 90) d.setPixel(y, w - 1 - x, s.pixel(x, y));
            else d.setPixel(h - 1 - y, x, s.pixel(x, y));
        }
    return d;
}

}  // namespace player_test
