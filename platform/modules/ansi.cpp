#include "ansi.h"

#include "win/strings.h"

#include <cstring>

namespace dx::modules {

std::optional<std::u16string> wideFromAnsi(LPCSTR text) {
    if (!text) return std::nullopt;
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) return std::u16string();
    std::u16string out(static_cast<size_t>(length), u'\0');  // 1252 is one unit per byte
    int n = MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), length);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string ansiFromWide(std::u16string_view text) {
    if (text.empty()) return {};
    int length = static_cast<int>(text.size());
    std::string out(static_cast<size_t>(length) * 2, '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace dx::modules
