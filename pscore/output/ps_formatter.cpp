/*
 * Turns printf-like formats and lists of integers into PostScript text or binary integer tokens
 * and hands them to pdlWrite in the record's default output mode. Formatting goes through a Sink
 * that counts bytes even when it cannot store them, so pdlFormatV can try a stack buffer first and
 * repeat the pass into a heap block of the exact size. The digit writers answer lengths, add no
 * NUL and rely on the caller for room.
 */
#include "output/ps_formatter.h"

#include <cstring>

#include <finishing/private_heap.h>
#include "output/output_core.h"

namespace pscore {
namespace {

constexpr DWORD kStackBuffer = 512;

// Collects formatted bytes up to its capacity and counts all of them, so a
// second pass can be given a buffer of the exact size.
class Sink {
public:
    Sink(char* buffer, DWORD capacity) : buffer_(buffer), capacity_(capacity) {}
    void put(char c) {
        if (length_ < capacity_) buffer_[length_] = c;
        ++length_;
    }
    void put(const char* text, DWORD n) {
        for (DWORD i = 0; i < n; ++i) put(text[i]);
    }
    void put(const char* text) {
        while (*text) put(*text++);
    }
    DWORD length() const { return length_; }
    bool fits() const { return length_ <= capacity_; }

private:
    char* buffer_;
    DWORD capacity_;
    DWORD length_ = 0;
};

struct FormStyle {
    bool binary;        // binary integer tokens
    bool longBooleans;  // "true"/"false" rather than "T"/"F"
};

// Digits of v below 100000 by subtracting multiples of 3 x 10^k.
DWORD smallDecimal(DWORD v, char* out) {
    static constexpr DWORD kPowers[] = {10000, 1000, 100, 10, 1};
    DWORD n = 0;
    for (DWORD p : kPowers) {
        DWORD digit = 0;
        // Digit 7 takes two steps of 3p and one of p. v must be below 100000 on entry, or the
        // first digit would pass 9.
        while (v >= 3 * p) {
            v -= 3 * p;
            digit += 3;
        }
        while (v >= p) {
            v -= p;
            ++digit;
        }
        // Leading zeros are skipped until a digit has been written; p == 1 forces the last one, so
        // 0 gives "0".
        if (digit != 0 || n != 0 || p == 1) out[n++] = static_cast<char>('0' + digit);
    }
    return n;
}

DWORD largeDecimal(DWORD v, char* out) {
    char reversed[10];
    DWORD n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (DWORD i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

DWORD hexAtLeastTwo(DWORD v, char* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char reversed[8];
    DWORD n = 0;
    do {
        reversed[n++] = kDigits[v & 15];
        v >>= 4;
    } while (v != 0);
    if (n < 2) reversed[n++] = '0';
    for (DWORD i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

// Negates in unsigned arithmetic, because -INT32_MIN does not fit a LONG; here it gives
// 2147483648.
DWORD magnitude(LONG v) { return v < 0 ? 0u - static_cast<DWORD>(v) : static_cast<DWORD>(v); }

// format is the caller's cursor, just past the conversion code. After a token one following blank
// is skipped, so "%d %d" with 5 and 300 gives the bytes 136 5 135 44 1 with nothing between the
// tokens.
void putInteger(Sink& sink, LONG value, const FormStyle& style, const char*& format) {
    if (style.binary) {
        BYTE token[5];
        DWORD n = pdlBinaryInteger(value, token);
        sink.put(reinterpret_cast<const char*>(token), n);
        if (*format == ' ') ++format;  // tokens delimit themselves
        return;
    }
    char digits[12];
    sink.put(digits, pdlDecimal(value, digits));
}

void formatInto(Sink& sink, const char* format, std::va_list args, const FormStyle& style) {
    // Room for the longest single conversion, a %f such as -8388607.996 with 12 characters;
    // strings go to the sink directly.
    char text[16];
    while (char c = *format++) {
        if (c != '%') {
            sink.put(c);
            continue;
        }
        char code = *format;
        if (code == 0) break;
        ++format;
        switch (code) {
            case 'd':
            case 'l': putInteger(sink, va_arg(args, LONG), style, format); break;
            case 'u': {
                DWORD v = va_arg(args, DWORD);
                if (style.binary) {
                    putInteger(sink, static_cast<LONG>(v), style, format);
                } else {
                    sink.put(text, pdlUnsignedDecimal(v, text));
                }
                break;
            }
            case 'x':
            case 'X': sink.put(text, hexAtLeastTwo(va_arg(args, DWORD), text)); break;
            case 'f': sink.put(text, pdlFixed24_8(va_arg(args, LONG), text)); break;
            case 'b': {
                bool v = va_arg(args, BOOL) != 0;
                sink.put(style.longBooleans ? (v ? "true" : "false") : (v ? "T" : "F"));
                break;
            }
            case 'c': sink.put(static_cast<char>(va_arg(args, int))); break;
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s) sink.put(s);
                break;
            }
            // Covers %% and unknown codes: the character itself is written and no argument is
            // read, so %q gives q. A lone % at the end of the format has already left the loop and
            // writes nothing.
            default: sink.put(code); break;
        }
    }
}

FormStyle styleFor(const PdlPdev* pdev, const char* format) {
    // A format that starts with %% writes a PostScript comment, whose numbers must stay readable
    // text even inside an open page.
    bool binary = pdev->fBinaryTokens && pdev->fPageOpen && !(format[0] == '%' && format[1] == '%');
    return {binary, (pdev->flags & kJobAppDataPassed) != 0};
}

bool binaryIntegers(const PdlPdev* pdev) { return pdev->fBinaryTokens && pdev->fPageOpen; }

BOOL writeValue(PdlPdev* pdev, LONG value, const char* separator) {
    char text[16];
    DWORD n;
    if (binaryIntegers(pdev)) {
        n = pdlBinaryInteger(value, reinterpret_cast<BYTE*>(text));
    } else {
        n = pdlDecimal(value, text);
        for (const char* s = separator; *s; ++s) text[n++] = *s;
    }
    return pdlWrite(pdev, text, n, pdev->iDefaultOutputMode);
}

}  // namespace

DWORD pdlUnsignedDecimal(DWORD value, char* out) noexcept {
    return value < 100000 ? smallDecimal(value, out) : largeDecimal(value, out);
}

DWORD pdlDecimal(LONG value, char* out) noexcept {
    DWORD n = 0;
    if (value < 0) out[n++] = '-';
    return n + pdlUnsignedDecimal(magnitude(value), out + n);
}

DWORD pdlFixed24_8(LONG value, char* out) noexcept {
    DWORD m = magnitude(value);
    DWORD n = 0;
    if (value < 0) out[n++] = '-';
    n += pdlUnsignedDecimal(m >> 8, out + n);
    // Scales the fraction to 1/100000, then rounds to thousandths: 1/256 gives 390, plus 50, over
    // 100 is 4, hence 0.004. The largest fraction, 255/256, gives 996, so rounding never carries
    // into the whole part.
    DWORD thousandths = ((m & 255) * 100000 / 256 + 50) / 100;
    if (thousandths == 0) return n;
    char digits[3] = {static_cast<char>('0' + thousandths / 100), static_cast<char>('0' + thousandths / 10 % 10),
                      static_cast<char>('0' + thousandths % 10)};
    DWORD kept = 3;
    while (digits[kept - 1] == '0') --kept;
    out[n++] = '.';
    for (DWORD i = 0; i < kept; ++i) out[n++] = digits[i];
    return n;
}

// The leading byte 136, 135 or 133 announces one, two or four value bytes, low byte first. The
// form is chosen by magnitude, so -127 takes one byte, -128 already two, and -32768 four.
DWORD pdlBinaryInteger(LONG value, BYTE* out) noexcept {
    DWORD m = magnitude(value);
    DWORD v = static_cast<DWORD>(value);
    if (m < 128) {
        out[0] = 136;
        out[1] = static_cast<BYTE>(v);
        return 2;
    }
    if (m <= 32767) {
        out[0] = 135;
        out[1] = static_cast<BYTE>(v);
        out[2] = static_cast<BYTE>(v >> 8);
        return 3;
    }
    out[0] = 133;
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<BYTE>(v >> (8 * i));
    return 5;
}

LONG pdlFormatV(PdlPdev* pdev, const char* format, std::va_list args) noexcept {
    if (!pdlOutputOk(pdev)) return -1;
    const FormStyle style = styleFor(pdev, format);
    char stackBuffer[kStackBuffer];
    std::va_list again;
    // formatInto uses up args, and a second pass must read the same arguments from the start.
    va_copy(again, args);
    Sink sink(stackBuffer, kStackBuffer);
    formatInto(sink, format, args, style);
    char* text = stackBuffer;
    if (!sink.fits()) {
        text = static_cast<char*>(jfHeapAlloc(sink.length()));
        if (!text) {
            va_end(again);
            // pdlWrite is not reached on this path, so the failure has to be kept here for the
            // later writes to be refused.
            pdlKeepOutputFailure(pdev);
            return -1;
        }
        Sink exact(text, sink.length());
        formatInto(exact, format, again, style);
    }
    va_end(again);
    BOOL ok = pdlWrite(pdev, text, sink.length(), pdev->iDefaultOutputMode);
    if (text != stackBuffer) jfHeapFree(text);
    return ok ? static_cast<LONG>(sink.length()) : -1;
}

LONG pdlFormat(PdlPdev* pdev, const char* format, ...) noexcept {
    std::va_list args;
    va_start(args, format);
    LONG result = pdlFormatV(pdev, format, args);
    va_end(args);
    return result;
}

DWORD pdlFormatToBufferV(char* buffer, DWORD size, const char* format, std::va_list args) noexcept {
    if (size == 0) return 0;
    // Holds back one byte for the NUL. With size 8, "abcdef-42" is cut to "abcdef-" and the answer
    // is 9, so an answer of size or more means the text was cut.
    Sink sink(buffer, size - 1);
    formatInto(sink, format, args, FormStyle{false, false});
    buffer[sink.fits() ? sink.length() : size - 1] = 0;
    return sink.length();
}

DWORD pdlFormatToBuffer(char* buffer, DWORD size, const char* format, ...) noexcept {
    std::va_list args;
    va_start(args, format);
    const DWORD length = pdlFormatToBufferV(buffer, size, format, args);
    va_end(args);
    return length;
}

BOOL pdlWriteIntegers(PdlPdev* pdev, DWORD count, ...) noexcept {
    std::va_list args;
    va_start(args, count);
    BOOL ok = TRUE;
    // Stops at the first value that fails. The last value gets no blank, so whatever is written
    // next runs straight on.
    for (DWORD i = 0; i < count && ok; ++i) ok = writeValue(pdev, va_arg(args, LONG), i + 1 < count ? " " : "");
    va_end(args);
    return ok;
}

BOOL pdlWriteIntArray(PdlPdev* pdev, const LONG* values, DWORD count) noexcept {
    BOOL ok = TRUE;
    for (DWORD i = 0; i < count && ok; ++i) ok = writeValue(pdev, values[i], " ");
    return ok;
}

BOOL pdlWrite64(PdlPdev* pdev, DWORD low, DWORD high) noexcept {
    LONGLONG value = static_cast<LONGLONG>((ULONGLONG{high} << 32) | low);
    // Unsigned negation covers the smallest 64-bit value too. Low 0xFFFFFFFE with high 0xFFFFFFFF
    // is -2 and comes out as "0 2 _cv64 neg".
    ULONGLONG m = value < 0 ? 0ull - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
    LONG written = pdlFormat(pdev, "%u %u _cv64", static_cast<DWORD>(m >> 32), static_cast<DWORD>(m));
    if (written < 0) return FALSE;
    return value < 0 ? pdlWriteString(pdev, " neg", pdev->iDefaultOutputMode) : TRUE;
}

void pdlBoundedCopy(char* destination, const char* source, DWORD size) noexcept {
    if (size == 0) return;
    DWORD i = 0;
    // The size test comes before the read, so no more than size - 1 bytes of source are read. i
    // ends at size - 1 or below, which leaves at least one zero.
    for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
    std::memset(destination + i, 0, size - i);
}

}  // namespace pscore
