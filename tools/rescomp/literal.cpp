/*
 * Decodes the raw text of string tokens, in which the scanner left escapes and doubled quotes as
 * written. Text and bytes share the escape and UTF-8 helpers and throw a ScriptError on malformed
 * input; file names follow simpler rules and check nothing. All the decoders rely on the scanner's
 * pairing: a backslash has a character after it, and a quote not behind a backslash is followed by
 * a second one.
 */
#include "literal.h"

#include <dx/text.h>

#include <cctype>

namespace rescomp {
namespace {

// Decodes one UTF-8 sequence at pos, or throws on malformed text.
char32_t decodeUtf8(const std::string& s, size_t& pos, const Location& where) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    // The lead byte tells how many bytes follow; a stray continuation byte gives -1.
    int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) throw ScriptError(where, "text is not valid UTF-8");
    // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for one, two or three further
    // bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        if (pos + static_cast<size_t>(i) >= s.size() || (byte(pos + static_cast<size_t>(i)) & 0xc0) != 0x80) throw ScriptError(where, "text is not valid UTF-8");
        c = (c << 6) | (byte(pos + static_cast<size_t>(i)) & 0x3f);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 80 for 0, as well as surrogates and values past U+10FFFF.
    if (c < minimum[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) throw ScriptError(where, "text is not valid UTF-8");
    pos += static_cast<size_t>(extra) + 1;
    return c;
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xd800 + (c >> 10));
        out += static_cast<char16_t>(0xdc00 + (c & 0x3ff));
    }
}

// An escape's value at pos (just after the backslash); maxHex bounds \x.
std::uint32_t escapeValue(const std::string& s, size_t& pos, int maxHex, const Location& where) {
    char c = s[pos++];
    switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'a': return '\a';
    case '0': return 0;
    case '\\': return '\\';
    case '"': return '"';
    case 'x':
    case 'X': {
        std::uint32_t value = 0;
        int digits = 0;
        // Stops at maxHex even if more hex digits follow: with a limit of 2, \x414 is 0x41 and
        // then the character 4.
        while (digits < maxHex && pos < s.size() && std::isxdigit(static_cast<unsigned char>(s[pos]))) {
            char d = s[pos++];
            value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : std::tolower(d) - 'a' + 10);
            ++digits;
        }
        if (digits == 0) throw ScriptError(where, "\\x needs hex digits");
        return value;
    }
    default: throw ScriptError(where, std::string("unknown escape \\") + c);
    }
}

}  // namespace

std::u16string wideText(const Token& literal) {
    const std::string& s = literal.text;
    std::u16string out;
    for (size_t pos = 0; pos < s.size();) {
        if (s[pos] == '\\') {
            ++pos;
            // Added as a single unit without a check, so an escape can also write half of a
            // surrogate pair.
            out += static_cast<char16_t>(escapeValue(s, pos, 4, literal.where));
        } else if (s[pos] == '"') {
            out += u'"';
            pos += 2;
        } else {
            appendUtf16(out, decodeUtf8(s, pos, literal.where));
        }
    }
    return out;
}

std::vector<std::uint8_t> literalBytes(const Token& literal) {
    std::vector<std::uint8_t> out;
    if (literal.wide) {
        // Each unit goes out low byte first, with no terminator added.
        for (char16_t unit : wideText(literal)) {
            out.push_back(static_cast<std::uint8_t>(unit & 0xff));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return out;
    }
    const std::string& s = literal.text;
    for (size_t pos = 0; pos < s.size();) {
        if (s[pos] == '\\') {
            ++pos;
            out.push_back(static_cast<std::uint8_t>(escapeValue(s, pos, 2, literal.where)));
        } else if (s[pos] == '"') {
            out.push_back('"');
            pos += 2;
        } else {
            size_t start = pos;
            decodeUtf8(s, pos, literal.where);  // checks the text; its bytes are kept as written
            out.insert(out.end(), s.begin() + static_cast<std::ptrdiff_t>(start), s.begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
    return out;
}

std::string fileNameText(const Token& literal) {
    const std::string& s = literal.text;
    std::string out;
    for (size_t pos = 0; pos < s.size(); ++pos) {
        // Both pairs shrink to one character: the ++pos here skips the first half and the loop's
        // own step the second.
        if ((s[pos] == '\\' && pos + 1 < s.size() && s[pos + 1] == '\\') || (s[pos] == '"')) {
            out += s[pos] == '"' ? '"' : '/';
            ++pos;
        } else {
            // A single backslash becomes a slash too, so \n in a file name is a separator and an
            // n, not a newline.
            out += s[pos] == '\\' ? '/' : s[pos];
        }
    }
    return out;
}

std::u16string upperName(std::u16string name) { return dx::toUpper(name); }

}  // namespace rescomp
