/*
 * Converts key and value names between UTF-16 and the byte strings the store keeps, and cuts
 * subkey paths into names. The spelling round-trips through little-endian bytes, while the folded
 * form is one-way and serves lookup and ordering.
 */
#include "names.h"

#include "dx/text.h"
#include "win/errors.h"

namespace dx::registry {

std::string spellingBytes(std::u16string_view name) {
    std::string out;
    out.reserve(name.size() * 2);
    for (WCHAR c : name) {
        out.push_back(static_cast<char>(c & 0xff));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

std::u16string spellingFromBytes(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // An odd last byte is dropped.
    std::u16string out(size / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
    return out;
}

std::string foldedBytes(std::u16string_view name) {
    std::string out;
    out.reserve(name.size() * 2);
    for (WCHAR c : name) {
        WCHAR f = foldLower(c);
        // High byte first, so that comparing bytes compares code units: U+0101 gives 01 01 and
        // sorts after "a", 00 61.
        out.push_back(static_cast<char>(f >> 8));
        out.push_back(static_cast<char>(f & 0xff));
    }
    return out;
}

LONG splitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& names) {
    names.clear();
    // Only one backslash is removed: "A\" gives A and "\" gives no names, but "A\\" still ends in
    // an empty name and fails.
    if (path.ends_with(u'\\')) path.remove_suffix(1);
    if (path.empty()) return ERROR_SUCCESS;
    while (true) {
        size_t cut = path.find(u'\\');
        std::u16string_view name = path.substr(0, cut);
        if (name.empty()) return ERROR_BAD_PATHNAME;
        if (name.size() > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        if (cut == std::u16string_view::npos) return ERROR_SUCCESS;
        path.remove_prefix(cut + 1);
    }
}

}  // namespace dx::registry
