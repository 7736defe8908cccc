// The eexec section: the Type 1 cipher over every byte, written as lines of
// 64 bytes in hexadecimal, or as bytes into the ASCII85 stage below.
#include <cstdarg>

#include "download/type1_encoding.h"
#include "fonts/font_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include <finishing/private_heap.h>

namespace pscore {
namespace {

// The multiplier and increment of the Type 1 cipher's key step. A Type 1 interpreter decrypts with
// the same pair, so neither can change.
constexpr WORD kC1 = 52845;
constexpr WORD kC2 = 22719;
constexpr DWORD kBytesPerLine = 64;
constexpr DWORD kChunk = 256;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Hex digits of the encrypted chunk with a line end after every 64th byte.
BOOL writeHex(PdlPdev* pdev, PdlFontState& fonts, const BYTE* bytes, DWORD count) {
    // Two digits a byte, plus line ends: starting at column 63, 256 bytes still complete only four
    // lines, so at most 516 characters are used.
    char text[kChunk * 2 + kChunk / kBytesPerLine + 2];
    DWORD n = 0;
    while (count > 0) {
        // The rest of the line at once, then its end.
        const DWORD room = kBytesPerLine - fonts.eexecColumn;
        // With the column at 60 and 10 bytes to go, 4 bytes close the line and 6 open the next.
        // The column counts bytes, not digits, and lives in the font state so that the next call
        // continues a partial line.
        const DWORD take = count < room ? count : room;
        for (DWORD i = 0; i < take; ++i) {
            text[n++] = kHexDigits[bytes[i] >> 4];
            text[n++] = kHexDigits[bytes[i] & 15];
        }
        bytes += take;
        count -= take;
        fonts.eexecColumn += take;
        if (fonts.eexecColumn == kBytesPerLine) {
            text[n++] = '\n';
            fonts.eexecColumn = 0;
        }
    }
    return pdlWrite(pdev, text, n, kModeKeep);
}

// The cipher over count bytes from one buffer into another.
WORD encryptInto(BYTE* to, const BYTE* from, DWORD count, WORD key) {
    for (DWORD i = 0; i < count; ++i) {
        const BYTE cipher = static_cast<BYTE>(from[i] ^ (key >> 8));
        // The key depends on the cipher bytes before it, so bytes must pass in output order. Key
        // 0x1234 turns 0x41 into 0x53 and becomes 0xDE3A. DWORD arithmetic keeps the product from
        // overflowing a signed int.
        key = static_cast<WORD>((static_cast<DWORD>(cipher) + key) * kC1 + kC2);
        to[i] = cipher;
    }
    return key;
}

}  // namespace

// Works in place because each byte is read before it is overwritten. The returned key lets a
// caller carry on with a further piece.
WORD pdlEncryptBytes(BYTE* bytes, DWORD count, WORD key) noexcept { return encryptInto(bytes, bytes, count, key); }

bool pdlAscii85Output(const PdlPdev* pdev) noexcept { return pdev && pdev->iOutputProtocol == 1; }

BOOL pdlBeginEexecSection(PdlPdev* pdev) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts) return FALSE;
    // Key, column and output form must be set before the lead bytes go out, since writing them
    // uses all three. The form then holds for the whole section.
    fonts->eexecKey = kEexecKey;
    fonts->eexecColumn = 0;
    fonts->fEexecAscii85 = pdlAscii85Output(pdev);
    return pdlWriteEexecBytes(pdev, kLenIvBytes, sizeof kLenIvBytes);
}

BOOL pdlWriteEexecBytes(PdlPdev* pdev, const void* bytes, DWORD count) noexcept {
    PdlFontState* fonts = pdev ? pdev->pFontState : nullptr;
    if (!fonts || (!bytes && count)) return FALSE;
    const BYTE* from = static_cast<const BYTE*>(bytes);
    BYTE chunk[kChunk];
    while (count > 0) {
        const DWORD n = count < kChunk ? count : kChunk;
        // The key moves on before the write, so after a failure the same bytes cannot simply be
        // sent again.
        fonts->eexecKey = encryptInto(chunk, from, n, fonts->eexecKey);
        const BOOL written = fonts->fEexecAscii85 ? pdlWrite(pdev, chunk, n, kModeKeep) : writeHex(pdev, *fonts, chunk, n);
        if (!written) return FALSE;
        from += n;
        count -= n;
    }
    return TRUE;
}

BOOL pdlWriteEexecFormat(PdlPdev* pdev, const char* format, ...) noexcept {
    char stackText[512];
    std::va_list args, again;
    va_start(args, format);
    // The first formatting pass uses up args; the second needs its own copy.
    va_copy(again, args);
    const DWORD length = pdlFormatToBufferV(stackText, sizeof stackText, format, args);
    va_end(args);
    char* text = stackText;
    // A length of 511 still fits with its terminator; 512 goes to the heap. The terminator itself
    // is never encrypted.
    if (length >= sizeof stackText) {
        text = static_cast<char*>(jfHeapAlloc(length + 1));
        if (text) pdlFormatToBufferV(text, length + 1, format, again);
    }
    va_end(again);
    if (!text) return FALSE;
    const BOOL written = pdlWriteEexecBytes(pdev, text, length);
    if (text != stackText) jfHeapFree(text);
    return written;
}

}  // namespace pscore
