// wsprintf: the Windows formatter, for both character widths. Output is cut
// at DX_WSPRINTF_LIMIT - 1 characters and always terminated.
#include "win/strings.h"

#include "dx/text.h"

#include <cstring>
#include <string>

namespace {

// The caller's buffer must hold DX_WSPRINTF_LIMIT characters, since no function here is told its
// real size. One slot stays reserved for the terminator.
constexpr int kLimit = DX_WSPRINTF_LIMIT - 1;

// Writes into the caller's buffer, which it does not own. Characters past the limit are dropped
// silently, so the writers below need no bounds checks of their own.
template <class C>
class Output {
public:
    explicit Output(C* out) : out_(out) {}
    bool full() const { return count_ >= kLimit; }
    void put(C c) {
        if (!full()) out_[count_++] = c;
    }
    void repeat(C c, size_t n) {
        for (size_t i = 0; i < n && !full(); ++i) put(c);
    }
    // count_ never passes kLimit, so the terminator lands in the reserved slot. The count returned
    // leaves it out.
    int finish() {
        out_[count_] = 0;
        return count_;
    }

private:
    C* out_;
    int count_ = 0;
};

// One parsed conversion. hasPrecision keeps "%.0d" apart from "%d", which both have a precision of
// 0.
struct Spec {
    bool left = false, alternate = false, zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    enum { Default, Short, Long, Wide64 } size = Default;
    char type = 0;
};

// Reads digits and leaves f on the first character that is not one; no digits give 0. The guard
// tests n before multiplying, so n peaks at 999999, and later digits are still stepped over.
template <class C>
size_t parseNumber(const C*& f) {
    size_t n = 0;
    while (*f >= '0' && *f <= '9') {
        if (n < 100000) n = n * 10 + static_cast<size_t>(*f - '0');  // anything past the limit pads nothing more
        ++f;
    }
    return n;
}

// Leaves f on the type character for format to step over. "%-08.3lx" gives left and zero, width 8,
// precision 3, size Long and type 'x'. Leading zeros are taken as flags before the width is read.
template <class C>
Spec parseSpec(const C*& f) {
    Spec s;
    for (;; ++f) {
        if (*f == '-') s.left = true;
        else if (*f == '#') s.alternate = true;
        else if (*f == '0') s.zero = true;
        else break;
    }
    s.width = parseNumber(f);
    // A dot with no digits after it counts as a precision of 0.
    if (*f == '.') {
        ++f;
        s.hasPrecision = true;
        s.precision = parseNumber(f);
    }
    // The two-letter "ll" has to be tested before the single 'l'. The look-ahead stops at the
    // first mismatch, so it does not read past the terminator.
    if (*f == 'h') { s.size = Spec::Short; ++f; }
    else if (*f == 'l' && f[1] == 'l') { s.size = Spec::Wide64; f += 2; }
    else if (*f == 'l' || *f == 'w') { s.size = Spec::Long; ++f; }
    else if (*f == 'I' && f[1] == '6' && f[2] == '4') { s.size = Spec::Wide64; f += 3; }
    // Types outside ASCII become 0. Without the range test U+0173 would narrow to 0x73, which is
    // 's', and a string argument would be read.
    s.type = *f >= 0 && *f < 0x80 ? static_cast<char>(*f) : 0;
    return s;
}

template <class C>
void pad(Output<C>& out, const Spec& s, size_t length, C fill) {
    // The test also keeps the unsigned subtraction from wrapping when the text is longer than the
    // width.
    if (s.width > length) out.repeat(fill, s.width - length);
}

// Writes text already in the output's width, with width and precision.
template <class C>
void writeText(Output<C>& out, const Spec& s, std::basic_string_view<C> text) {
    // The cut comes before the padding is measured: "%5.2s" with "abcd" writes three spaces and
    // "ab".
    if (s.hasPrecision && text.size() > s.precision) text = text.substr(0, s.precision);
    if (!s.left) pad(out, s, text.size(), static_cast<C>(s.zero ? '0' : ' '));
    for (C c : text) out.put(c);
    if (s.left) pad(out, s, text.size(), static_cast<C>(' '));
}


template <class C>
void writeNarrow(Output<C>& out, const Spec& s, std::string_view text) {
    if constexpr (sizeof(C) == 1) {
        writeText<C>(out, s, text);
    } else {
        // Conversion comes first because it can change the number of characters, and width and
        // precision count those of the output.
        std::u16string w = dx::ansiToWide(text);
        writeText<C>(out, s, w);
    }
}

template <class C>
void writeWide(Output<C>& out, const Spec& s, std::u16string_view text) {
    if constexpr (sizeof(C) == 2) {
        writeText<C>(out, s, text);
    } else {
        std::string n = dx::wideToAnsi(text);
        writeText<C>(out, s, n);
    }
}

// Bounded length of a terminated string: no more than a precision asks for.
template <class T>
size_t boundedLength(const T* p, const Spec& s) {
    size_t n = 0;
    // The limit is tested before p[n] is read, so a string given with a precision needs no
    // terminator within that length.
    size_t max = s.hasPrecision ? s.precision : static_cast<size_t>(kLimit);
    while (n < max && p[n]) ++n;
    return n;
}

template <class C>
void writeString(Output<C>& out, const Spec& s, bool wide, va_list& args) {
    if (wide) {
        const WCHAR* p = va_arg(args, const WCHAR*);
        // The replacement text obeys width and precision too, so "%.2s" with a null pointer writes
        // "(n".
        if (!p) p = u"(null)";
        writeWide(out, s, std::u16string_view(p, boundedLength(p, s)));
    } else {
        const char* p = va_arg(args, const char*);
        if (!p) p = "(null)";
        writeNarrow(out, s, std::string_view(p, boundedLength(p, s)));
    }
}

template <class C>
void writeChar(Output<C>& out, const Spec& s, bool wide, va_list& args) {
    int value = va_arg(args, int);
    Spec one = s;
    // Precision does not apply to a character, so "%.0c" still writes it. The view has length 1,
    // so even a zero character is written and counted.
    one.hasPrecision = false;
    if (wide) {
        WCHAR c = static_cast<WCHAR>(value);
        writeWide(out, one, std::u16string_view(&c, 1));
    } else {
        char c = static_cast<char>(value);
        writeNarrow(out, one, std::string_view(&c, 1));
    }
}

// Writes padding, sign or prefix, zeros, then digits. For "%05d" and -42 the lead is "-", the
// length 3, and two zeros go between sign and digits: "-0042".
template <class C>
void writeNumber(Output<C>& out, const Spec& s, ULONGLONG magnitude, bool negative, int base, bool upper, size_t minDigits,
                 bool prefix) {
    // Digits are collected lowest first and written backwards. A 64-bit value needs at most 20 in
    // decimal and 16 in hexadecimal.
    char digits[32];
    size_t n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    while (magnitude) {
        digits[n++] = set[magnitude % static_cast<unsigned>(base)];
        magnitude /= static_cast<unsigned>(base);
    }
    // Zero leaves the loop without digits. It is shown as "0" unless a precision of 0 was asked
    // for, which writes none.
    if (n == 0 && !(s.hasPrecision && s.precision == 0)) digits[n++] = '0';
    size_t precisionZeros = minDigits > n ? minDigits - n : 0;
    const char* lead = negative ? "-" : prefix ? (upper ? "0X" : "0x") : "";
    size_t leadLength = std::strlen(lead);
    size_t length = leadLength + precisionZeros + n;
    // Left alignment or a precision cancels the zero flag: "%05.3d" with 7 gives two spaces and
    // "007".
    bool zeroPad = s.zero && !s.left && !s.hasPrecision;
    if (!s.left && !zeroPad) pad(out, s, length, static_cast<C>(' '));
    for (size_t i = 0; i < leadLength; ++i) out.put(static_cast<C>(lead[i]));
    if (zeroPad) pad(out, s, length, static_cast<C>('0'));
    out.repeat(static_cast<C>('0'), precisionZeros);
    while (n) out.put(static_cast<C>(digits[--n]));
    if (s.left) pad(out, s, length, static_cast<C>(' '));
}

// Integers are read at their Windows sizes: 'l' is 32-bit, I64 and ll 64-bit.
LONGLONG signedArgument(const Spec& s, va_list& args) {
    // The type read must match the size passed, or every later argument would be read from the
    // wrong place.
    if (s.size == Spec::Wide64) return va_arg(args, LONGLONG);
    int v = va_arg(args, int);
    return s.size == Spec::Short ? static_cast<SHORT>(v) : v;
}

ULONGLONG unsignedArgument(const Spec& s, va_list& args) {
    if (s.size == Spec::Wide64) return va_arg(args, ULONGLONG);
    unsigned v = va_arg(args, unsigned);
    // Shorts arrive widened to 32 bits and are cut back here: 65543 becomes 7.
    return s.size == Spec::Short ? static_cast<USHORT>(v) : v;
}

template <class C>
void writeConversion(Output<C>& out, const Spec& s, va_list& args) {
    constexpr bool kWideOutput = sizeof(C) == 2;
    // The text width of %s/%c is the output's own; %S/%C the other; h and l force narrow and wide.
    auto wideText = [&](bool other) {
        if (s.size == Spec::Short) return false;
        if (s.size == Spec::Long) return true;
        return other ? !kWideOutput : kWideOutput;
    };
    switch (s.type) {
        case 's': writeString(out, s, wideText(false), args); break;
        case 'S': writeString(out, s, wideText(true), args); break;
        case 'c': writeChar(out, s, wideText(false), args); break;
        case 'C': writeChar(out, s, wideText(true), args); break;
        case 'd':
        case 'i': {
            LONGLONG v = signedArgument(s, args);
            // The negation is done unsigned because the lowest 64-bit value has no positive
            // counterpart in LONGLONG.
            ULONGLONG magnitude = v < 0 ? 0 - static_cast<ULONGLONG>(v) : static_cast<ULONGLONG>(v);
            writeNumber(out, s, magnitude, v < 0, 10, false, s.precision, false);
            break;
        }
        case 'u': writeNumber(out, s, unsignedArgument(s, args), false, 10, false, s.precision, false); break;
        case 'x':
        case 'X': {
            ULONGLONG v = unsignedArgument(s, args);
            writeNumber(out, s, v, false, 16, s.type == 'X', s.precision, s.alternate && v != 0);
            break;
        }
        case 'p': {
            Spec p = s;
            // The digit count is fixed by the pointer size, 8 or 16, whatever precision the format
            // gives.
            p.hasPrecision = false;
            UINT_PTR v = reinterpret_cast<UINT_PTR>(va_arg(args, void*));
            writeNumber(out, p, v, false, 16, true, sizeof(void*) * 2, false);
            break;
        }
        default: break;
    }
}

// The list is passed by reference so that each conversion continues where the last one stopped. A
// null format yields an empty string.
template <class C>
int format(C* out, const C* f, va_list& args) {
    if (!out) return 0;
    Output<C> o(out);
    if (!f) return o.finish();
    while (*f && !o.full()) {
        if (*f != '%') {
            o.put(*f++);
            continue;
        }
        ++f;
        Spec s = parseSpec(f);
        // A format that ends inside a conversion, as in "50%", stops here before f steps past the
        // terminator.
        if (!*f) break;
        // strchr also finds the terminator, so a type of 0 would match without the second test. An
        // unknown type takes no argument.
        if (std::strchr("sScCdiuxXp", s.type) && s.type) writeConversion(o, s, args);
        else o.put(*f);  // "%%", and any unknown type, write the character itself
        ++f;
    }
    return o.finish();
}

}  // namespace

DX_API int wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) noexcept {
    try {
        va_list args;
        // Where va_list is an array type, the parameter is really a pointer and could not bind to
        // format's reference; the local copy can.
        va_copy(args, arglist);
        int n = format(lpOut, lpFmt, args);
        va_end(args);
        return n;
    } catch (...) {
        // Text conversion allocates and may throw, which must not leave a noexcept function. The
        // caller gets an empty string instead of partial output.
        if (lpOut) lpOut[0] = 0;
        return 0;
    }
}

DX_API int wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) noexcept {
    try {
        va_list args;
        va_copy(args, arglist);
        int n = format(lpOut, lpFmt, args);
        va_end(args);
        return n;
    } catch (...) {
        if (lpOut) lpOut[0] = 0;
        return 0;
    }
}

DX_API int wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) noexcept {
    va_list args;
    va_start(args, lpFmt);
    int n = wvsprintfW(lpOut, lpFmt, args);
    va_end(args);
    return n;
}

DX_API int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) noexcept {
    va_list args;
    va_start(args, lpFmt);
    int n = wvsprintfA(lpOut, lpFmt, args);
    va_end(args);
    return n;
}
