// Type 1 charstrings: the number encoding and the growable buffer.
#include <cstdarg>
#include <cstring>

#include "download/type1_encoding.h"
#include "fonts/font_state.h"
#include <finishing/private_heap.h>

namespace pscore {
namespace {

// Builds one Type 1 charstring at a time in a heap buffer held by the device's font state.
// Numbers, commands and ready bytes are appended at cbCharstringUsed after reserve has made room,
// allocating the buffer on first use. Clearing only resets the used count, so the next glyph
// reuses the memory until pdlCharstringFree.
constexpr DWORD kFirstSize = 2048;
constexpr DWORD kGrowth = 512;
constexpr DWORD kNumberRoom = 5;

// Makes room for needed more bytes: the buffer grows by half its size, at
// least 512 bytes, at a time.
bool reserve(PdlFontState& fonts, DWORD needed) {
    if (!fonts.pCharstring) {
        fonts.pCharstring = static_cast<BYTE*>(jfHeapAlloc(kFirstSize));
        if (!fonts.pCharstring) return false;
        fonts.cbCharstring = kFirstSize;
        fonts.cbCharstringUsed = 0;
    }
    // Growth repeats until the bytes fit: 2048 goes to 3072, then 4608.
    while (fonts.cbCharstring - fonts.cbCharstringUsed < needed) {
        const DWORD growth = fonts.cbCharstring / 2 > kGrowth ? fonts.cbCharstring / 2 : kGrowth;
        auto* grown = static_cast<BYTE*>(jfHeapAlloc(fonts.cbCharstring + growth));
        // On failure the old buffer and its bytes stay as they were.
        if (!grown) return false;
        std::memcpy(grown, fonts.pCharstring, fonts.cbCharstringUsed);
        jfHeapFree(fonts.pCharstring);
        fonts.pCharstring = grown;
        fonts.cbCharstring += growth;
    }
    return true;
}

bool appendNumber(PdlFontState& fonts, LONG value) {
    if (!reserve(fonts, kNumberRoom)) return false;
    fonts.cbCharstringUsed += pdlEncodeCharstringNumber(value, fonts.pCharstring + fonts.cbCharstringUsed);
    return true;
}

// Divides by 16 to the nearest, halves going down: 8 gives 0, 9 gives 1 and -8 gives -1.
LONG divided(LONG value, BOOL divide) { return divide ? (value + 7) >> 4 : value; }

}  // namespace

DWORD pdlEncodeCharstringNumber(LONG v, BYTE out[5]) noexcept {
    if (v >= -107 && v <= 107) {
        out[0] = static_cast<BYTE>(v + 139);
        return 1;
    }
    if (v >= 108 && v <= 1131) {
        // 1000 leaves 892, that is 3 * 256 + 124, and gives 250, 124; -1000 gives 254, 124 below.
        const LONG w = v - 108;
        out[0] = static_cast<BYTE>(w / 256 + 247);
        out[1] = static_cast<BYTE>(w % 256);
        return 2;
    }
    if (v >= -1131 && v <= -108) {
        const LONG w = -v - 108;
        out[0] = static_cast<BYTE>(w / 256 + 251);
        out[1] = static_cast<BYTE>(w % 256);
        return 2;
    }
    // 255 marks a full 32-bit number, high byte first: 1132 gives 255, 0, 0, 4, 108.
    const DWORD u = static_cast<DWORD>(v);
    out[0] = 255;
    out[1] = static_cast<BYTE>(u >> 24);
    out[2] = static_cast<BYTE>(u >> 16);
    out[3] = static_cast<BYTE>(u >> 8);
    out[4] = static_cast<BYTE>(u);
    return 5;
}

BOOL pdlCharstringNumber(PdlPdev* pdev, LONG value, BOOL divide) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    return fonts && appendNumber(*fonts, divided(value, divide));
}

BOOL pdlCharstringOp(PdlPdev* pdev, BOOL divide, DWORD command, DWORD count, ...) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    // Room for the longest case is taken at once, so no operand list is left half written.
    if (!fonts || !reserve(*fonts, kNumberRoom * count + 2)) return FALSE;
    std::va_list args;
    va_start(args, count);
    for (DWORD i = 0; i < count; ++i) {
        // Each argument must be passed as a LONG and count must match them; va_arg can't check.
        fonts->cbCharstringUsed += pdlEncodeCharstringNumber(divided(va_arg(args, LONG), divide),
                                                             fonts->pCharstring + fonts->cbCharstringUsed);
    }
    va_end(args);
    // A command above 0xFF is two bytes: 0x0C07 writes 12, then 7.
    if (command > 0xFF) fonts->pCharstring[fonts->cbCharstringUsed++] = static_cast<BYTE>(command >> 8);
    fonts->pCharstring[fonts->cbCharstringUsed++] = static_cast<BYTE>(command);
    return TRUE;
}

const BYTE* pdlCharstringBytes(const PdlPdev* pdev, DWORD* count) noexcept {
    const PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (count) *count = fonts && fonts->pCharstring ? fonts->cbCharstringUsed : 0;
    // The pointer holds until an append grows the buffer or it is freed. After a clear it stays
    // set while the count is 0, so callers must test both.
    return fonts ? fonts->pCharstring : nullptr;
}

void pdlCharstringClear(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (fonts) fonts->cbCharstringUsed = 0;
}

BOOL pdlCharstringAppend(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || (!bytes && count) || !reserve(*fonts, count)) return FALSE;
    // bytes must not point into this buffer, since reserve may just have freed it.
    if (count) std::memcpy(fonts->pCharstring + fonts->cbCharstringUsed, bytes, count);
    fonts->cbCharstringUsed += count;
    return TRUE;
}

void pdlCharstringFree(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || !fonts->pCharstring) return;
    jfHeapFree(fonts->pCharstring);
    fonts->pCharstring = nullptr;
    fonts->cbCharstring = 0;
    fonts->cbCharstringUsed = 0;
}

}  // namespace pscore
