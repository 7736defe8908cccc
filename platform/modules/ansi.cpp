/*
 * Converts between ANSI and UTF-16 text, keeping a null pointer distinct from an empty string.
 */
#include "ansi.h"

#include "dx/text.h"

namespace dx::modules {

std::optional<std::u16string> wideFromAnsi(LPCSTR text) {
    if (!text) return std::nullopt;
    return dx::ansiToWide(text);
}

std::string ansiFromWide(std::u16string_view text) { return dx::wideToAnsi(text); }

}  // namespace dx::modules
