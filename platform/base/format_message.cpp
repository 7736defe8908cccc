// FormatMessage: system texts or a caller's template, with %1..%99 inserts
// (each with an optional !printf-format!), the escapes %0 %n %r %t and %x for
// any other x, and the line-width rules.
#include "win/sysinfo.h"

#include "dx/text.h"
#include "system_messages.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/strings.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds message text in stages: templateOf picks the template, readArguments collects as many
// arguments as the template mentions, expand replaces inserts and escapes, wrap breaks long lines,
// and deliver hands the result over. Both entry points run the same UTF-16 pipeline through
// compose; the ANSI one converts its template on the way in and the finished text on the way out.
// Errors inside travel as a thrown Failure, which the entry points turn into the last error and a
// result of 0.
constexpr int kMaxInsert = 99;

// Carries a Win32 error code from any stage up to the entry points; any other exception is
// reported there as lack of memory.
struct Failure {
    DWORD error;
};

// What expansion needs to know about one call. Insert %n reads arguments[n - 1], and haveArguments
// records whether the caller passed an argument pointer.
struct Request {
    DWORD flags;
    bool narrowArguments;  // FormatMessageA: %1!s! names an ANSI string
    std::vector<DWORD_PTR> arguments;
    bool haveArguments;
};

bool englishOrNeutral(DWORD language) {
    WORD primary = PRIMARYLANGID(static_cast<WORD>(language));
    // The range check is needed because PRIMARYLANGID sees only the low 16 bits: 0x10409 would
    // otherwise pass as 0x0409, which is English.
    return language <= 0xffff && (primary == LANG_NEUTRAL || primary == LANG_ENGLISH);
}

std::u16string templateOf(DWORD flags, LPCWSTR source, DWORD id, DWORD language) {
    // A string template takes precedence when several source flags are set, and the message id and
    // language then play no part.
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) throw Failure{ERROR_INVALID_PARAMETER};
        return std::u16string(dx::wideView(source));
    }
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
        // Modules carry no message tables.
        throw Failure{(flags & FORMAT_MESSAGE_FROM_HMODULE) ? DWORD{ERROR_RESOURCE_TYPE_NOT_FOUND} : DWORD{ERROR_INVALID_PARAMETER}};
    }
    if (!englishOrNeutral(language)) throw Failure{ERROR_RESOURCE_LANG_NOT_FOUND};
    std::optional<std::u16string> text = dx::systemMessage(id);
    if (!text) throw Failure{ERROR_MR_MID_NOT_FOUND};
    return *text;
}

// The highest insert number a template uses, for reading its arguments.
int highestInsert(std::u16string_view t) {
    int highest = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'%') continue;
        WCHAR d = t[i + 1];
        if (d >= u'1' && d <= u'9') {
            int n = d - u'0';
            // At most two digits belong to a number, so "%123" is insert 12 followed by a literal
            // '3', just as expandInsert reads it.
            if (i + 2 < t.size() && t[i + 2] >= u'0' && t[i + 2] <= u'9') n = n * 10 + (t[i + 2] - u'0');
            highest = std::max(highest, n);
        }
        // Without this skip, "%%1" would be taken for insert 1, although it stands for a percent
        // sign and a '1'.
        ++i;  // "%%" and the other escapes take the next character along
    }
    return highest;
}

// Maps a printf format for FormatMessageA's arguments onto the wide formatter.
std::u16string wideFormat(std::u16string spec, bool narrowArguments) {
    if (!narrowArguments || spec.empty()) return spec;
    WCHAR type = spec.back();
    // A spec that already states a size is left alone; otherwise "5s" becomes "5hs", so that the
    // wide formatter reads the argument as an ANSI string.
    bool sized = spec.find_first_of(u"hlw") != std::u16string::npos;
    if (!sized && (type == u's' || type == u'c')) spec.insert(spec.size() - 1, u"h");
    if (!sized && (type == u'S' || type == u'C')) spec.insert(spec.size() - 1, u"l");
    return spec;
}

std::u16string formatInsert(std::u16string_view spec, DWORD_PTR argument, bool narrowArguments) {
    std::u16string format = u"%" + wideFormat(std::u16string(spec), narrowArguments);
    WCHAR type = format.back();
    bool sixtyFour = format.find(u"I64") != std::u16string::npos || format.find(u"ll") != std::u16string::npos;
    // Plain string inserts bypass wsprintfW, so their length is not bound by the fixed buffer
    // below. A spec with a width or precision, such as "10s", does go through that buffer.
    if (format == u"%s" || format == u"%ls") return std::u16string(dx::wideView(reinterpret_cast<LPCWSTR>(argument)));
    if (format == u"%hs" || format == u"%S") {
        const char* text = reinterpret_cast<const char*>(argument);
        if (!text) return u"(null)";
        return dx::ansiToWide(text);
    }
    WCHAR buffer[DX_WSPRINTF_LIMIT];
    int n;
    // The variadic call must pass the type the format will read: a pointer for strings and %p, 64
    // bits for I64 or ll, and otherwise an int cut from the stored argument.
    if (type == u's' || type == u'S' || type == u'p') n = wsprintfW(buffer, format.c_str(), reinterpret_cast<const void*>(argument));
    else if (sixtyFour) n = wsprintfW(buffer, format.c_str(), static_cast<ULONGLONG>(argument));
    else n = wsprintfW(buffer, format.c_str(), static_cast<int>(argument));
    return std::u16string(buffer, static_cast<size_t>(n));
}

// Reads "%<digits>[!format!]" at t[i] (t[i] is the first digit); answers the insert text.
std::u16string expandInsert(std::u16string_view t, size_t& i, const Request& r) {
    // Takes in the '%' before the digit, so that an ignored insert can be copied out whole. In
    // "%12!d!x" i starts at 1, n becomes 12, spec is "d" and i ends at 6, on the 'x'.
    size_t start = i - 1;
    int n = t[i++] - u'0';
    if (i < t.size() && t[i] >= u'0' && t[i] <= u'9') n = n * 10 + (t[i++] - u'0');
    std::u16string_view spec = u"s";
    // A '!' right after the number always opens a format, so "Hi %1!" with no second '!' fails the
    // call.
    if (i < t.size() && t[i] == u'!') {
        size_t end = t.find(u'!', i + 1);
        if (end == std::u16string_view::npos) throw Failure{ERROR_INVALID_PARAMETER};
        spec = t.substr(i + 1, end - i - 1);
        if (spec.empty()) throw Failure{ERROR_INVALID_PARAMETER};
        i = end + 1;
    }
    if (r.flags & FORMAT_MESSAGE_IGNORE_INSERTS) return std::u16string(t.substr(start, i - start));
    // Checked only once inserts are known to be wanted, because readArguments leaves the list
    // empty under FORMAT_MESSAGE_IGNORE_INSERTS.
    if (!r.haveArguments || n < 1 || static_cast<size_t>(n) > r.arguments.size()) throw Failure{ERROR_INVALID_PARAMETER};
    return formatInsert(spec, r.arguments[static_cast<size_t>(n - 1)], r.narrowArguments);
}

std::u16string expand(std::u16string_view t, const Request& r) {
    // With any width given, breaks in the template itself turn into spaces so that wrap can reflow
    // the text; "%n" still yields a hard break.
    bool keepBreaks = (r.flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0;
    std::u16string out;
    for (size_t i = 0; i < t.size();) {
        WCHAR c = t[i++];
        if (c == u'\r' || c == u'\n') {
            // CR LF counts as one break; otherwise it would come out as two.
            if (c == u'\r' && i < t.size() && t[i] == u'\n') ++i;
            out += keepBreaks ? u"\r\n" : u" ";  // a regular line break
            continue;
        }
        if (c != u'%') {
            out.push_back(c);
            continue;
        }
        // A lone '%' at the end of the template is dropped.
        if (i >= t.size()) break;
        WCHAR e = t[i];
        if (e == u'0') break;  // ends the message, with no line break after it
        if (e >= u'1' && e <= u'9') {
            // The insert's text goes directly to the output and is not scanned again, so a '%'
            // inside an argument stays literal.
            out += expandInsert(t, i, r);
            continue;
        }
        ++i;
        if (e == u'n') out += u"\r\n";
        else if (e == u'r') out.push_back(u'\r');
        else if (e == u't') out.push_back(u'\t');
        else out.push_back(e);
    }
    return out;
}

// Widths 1-254 wrap lines at the last space that fits, with CR LF.
std::u16string wrap(const std::u16string& text, DWORD width) {
    // The full mask, 255, means no wrapping, though expand has already turned the template's own
    // breaks into spaces.
    if (width == 0 || width == FORMAT_MESSAGE_MAX_WIDTH_MASK) return text;
    std::u16string out;
    size_t lineStart = 0;
    for (WCHAR c : text) {
        out.push_back(c);
        if (c == u'\n') {
            lineStart = out.size();
            continue;
        }
        if (out.size() - lineStart > width) {
            // With width 5, "aaa bbb" overflows at its sixth character; the space at index 3
            // becomes CR LF and the new line starts at index 5. A word longer than the width has
            // no space to break at and runs on until one follows.
            size_t space = out.find_last_of(u' ', out.size() - 1);
            if (space != std::u16string::npos && space >= lineStart) {
                out.replace(space, 1, u"\r\n");
                lineStart = space + 2;
            }
        }
    }
    return out;
}

void readArguments(Request& r, std::u16string_view t, va_list* arguments) {
    if (r.flags & FORMAT_MESSAGE_IGNORE_INSERTS) return;
    // The caller passes no argument count, so the template decides it. A template with only "%3"
    // still reads three arguments, since the first two must be stepped over.
    int count = std::min(highestInsert(t), kMaxInsert);
    r.haveArguments = arguments != nullptr;
    if (!arguments || count == 0) return;
    if (r.flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
        const DWORD_PTR* array = reinterpret_cast<const DWORD_PTR*>(arguments);
        r.arguments.assign(array, array + count);
        return;
    }
    va_list copy;
    // Reading from a copy leaves the caller's va_list where it was.
    va_copy(copy, *arguments);
    for (int k = 0; k < count; ++k) r.arguments.push_back(va_arg(copy, DWORD_PTR));
    va_end(copy);
}

std::u16string compose(DWORD flags, const std::u16string& source, bool haveSource, DWORD id, DWORD language,
                       va_list* arguments, bool narrowArguments) {
    // The null pointer lets templateOf tell a missing source, which is an error, from an empty
    // one, which is a valid template.
    std::u16string t = templateOf(flags, haveSource ? source.c_str() : nullptr, id, language);
    Request r{flags, narrowArguments, {}, false};
    readArguments(r, t, arguments);
    // Wrapping comes last so that the text of the inserts counts towards the line width.
    return wrap(expand(t, r), flags & FORMAT_MESSAGE_MAX_WIDTH_MASK);
}

template <class C>
DWORD deliver(DWORD flags, const std::basic_string<C>& text, C* buffer, DWORD size) {
    size_t needed = text.size() + 1;
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // In this mode buffer is really the address of a pointer that receives the new block, and
        // size is only a minimum count of characters. The caller owns the block and releases it
        // with LocalFree.
        if (!buffer) throw Failure{ERROR_INVALID_PARAMETER};
        size_t count = std::max<size_t>(needed, size);
        C* block = static_cast<C*>(LocalAlloc(LMEM_FIXED, count * sizeof(C)));
        if (!block) throw Failure{ERROR_NOT_ENOUGH_MEMORY};
        std::memcpy(block, text.c_str(), needed * sizeof(C));
        *reinterpret_cast<C**>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    // The terminator must fit too: "abc" needs a size of 4 and returns 3. Unlike the environment
    // calls, a short buffer is an error here and the needed size is not reported.
    if (!buffer || needed > size) throw Failure{ERROR_INSUFFICIENT_BUFFER};
    std::memcpy(buffer, text.c_str(), needed * sizeof(C));
    return static_cast<DWORD>(text.size());
}


}  // namespace

DX_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                            DWORD nSize, va_list* Arguments) noexcept {
    try {
        bool fromString = dwFlags & FORMAT_MESSAGE_FROM_STRING;
        std::u16string source = fromString && lpSource ? std::u16string(dx::wideView(static_cast<LPCWSTR>(lpSource))) : u"";
        std::u16string text = compose(dwFlags, source, fromString && lpSource, dwMessageId, dwLanguageId, Arguments, false);
        return deliver(dwFlags, text, lpBuffer, nSize);
    } catch (const Failure& f) {
        SetLastError(f.error);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return 0;
}

DX_API DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, va_list* Arguments) noexcept {
    try {
        bool fromString = dwFlags & FORMAT_MESSAGE_FROM_STRING;
        std::u16string source = fromString && lpSource ? dx::ansiToWide(static_cast<LPCSTR>(lpSource)) : u"";
        std::u16string text = compose(dwFlags, source, fromString && lpSource, dwMessageId, dwLanguageId, Arguments, true);
        // Conversion comes before delivery, so nSize and the result count ANSI characters.
        return deliver(dwFlags, dx::wideToAnsi(text), lpBuffer, nSize);
    } catch (const Failure& f) {
        SetLastError(f.error);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return 0;
}
