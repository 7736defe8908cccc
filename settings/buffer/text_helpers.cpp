/*
 * Small C-callable text helpers: one finds the file name in a path, two convert between ANSI and
 * UTF-16 into a buffer of the caller's. Both conversions cut the result to the capacity, end it
 * with a terminator and return the destination.
 */
#include "settings/text_helpers.h"

#include <dx/text.h>

#include <algorithm>
#include <cstring>
#include <string_view>

// The result points into the caller's string and lives only as long as it does. A path ending in a
// backslash gives its terminator, an empty name.
extern "C" LPCWSTR dsFileNamePart(LPCWSTR path) noexcept {
    if (path == nullptr) return nullptr;
    const std::u16string_view text = dx::wideView(path);
    const std::size_t slash = text.rfind(u'\\');
    return slash == std::u16string_view::npos ? path : path + slash + 1;
}

// Every caller passes the destination's capacity: there is no unbounded form.
extern "C" LPWSTR dsAnsiToWide(LPWSTR destination, LPCSTR text, INT capacity) noexcept {
    if (destination == nullptr || capacity <= 0) return destination;
    try {
        const std::u16string wide = dx::ansiToWide(text ? std::string_view(text) : std::string_view());
        // The capacity includes the terminator: "abcdef" with capacity 4 keeps min(6, 3) = 3
        // characters.
        const std::size_t n = std::min(wide.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(destination, wide.data(), n * sizeof(WCHAR));
        destination[n] = 0;
    } catch (...) {
        // No exception may leave a noexcept function, so a failed conversion yields an empty
        // string.
        destination[0] = 0;
    }
    return destination;
}

extern "C" LPSTR dsWideToAnsi(LPSTR destination, LPCWSTR text, INT capacity) noexcept {
    if (destination == nullptr || capacity <= 0) return destination;
    try {
        const std::string narrow = dx::wideToAnsi(dx::wideView(text));
        // Here the capacity counts bytes, again with one kept for the terminator.
        const std::size_t n = std::min(narrow.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(destination, narrow.data(), n);
        destination[n] = 0;
    } catch (...) {
        destination[0] = 0;
    }
    return destination;
}
