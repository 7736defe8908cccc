/*
 * Turns PostScript source into length-prefixed resource bytes, reads such bytes back, looks them
 * up in modules and fills in their conversions. packProcset and procsetText share one layout;
 * findProcset maps the id first, then passes what EngFindResource gives it to procsetText. The
 * views returned point into the resource bytes and are good only as long as those are. The
 * number-only formatProcset wraps its values and defers to the general one.
 */
#include "procsets/procset_resource.h"

#include <win/engmodule.h>

#include <cstring>
#include <vector>

namespace pscore {

std::optional<std::vector<BYTE>> packProcset(std::string_view source) {
    std::vector<BYTE> out(2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        // A CR goes in just before an LF that lacks one: "a\nb\r\n" becomes "a\r\nb\r\n".
        if (c == '\n' && (i == 0 || source[i - 1] != '\r')) out.push_back('\r');
        out.push_back(static_cast<BYTE>(c));
    }
    std::size_t length = out.size() - 2;
    // Measured after the CRs are added, as they can push a source that would fit past the limit.
    if (length > 0xffff) return std::nullopt;
    WORD w = static_cast<WORD>(length);
    std::memcpy(out.data(), &w, 2);
    out.push_back(0);
    return out;
}

std::optional<std::string_view> procsetText(std::span<const BYTE> resource) {
    // The smallest resource is a zero length word and the NUL; this also keeps size - 3 below from
    // wrapping.
    if (resource.size() < 3) return std::nullopt;
    WORD length;
    std::memcpy(&length, resource.data(), 2);
    // The length word, the resource size less 3 and the NUL must agree.
    if (length != resource.size() - 3 || resource[2 + length] != 0) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(resource.data() + 2), length);
}

WORD procsetIdFor(WORD id, bool epsOutput) noexcept {
    if (!epsOutput) return id;
    if (id == 1) return 2;
    if (id == 3) return 22;
    return id;
}

std::optional<std::string_view> findProcset(const ProcsetModules& modules, WORD id, bool epsOutput) noexcept {
    const WORD wanted = procsetIdFor(id, epsOutput);
    for (HANDLE module : {modules.auxiliary, modules.language, modules.own}) {
        if (!module) continue;
        ULONG size = 0;
        const void* bytes = EngFindResource(module, wanted, kProcsetResourceType, &size);
        if (!bytes || size == 0) continue;
        // A malformed or empty resource does not end the search; the next module gets its turn.
        if (auto text = procsetText({static_cast<const BYTE*>(bytes), size}); text && !text->empty()) return text;
    }
    return std::nullopt;
}

std::optional<std::string> formatProcset(std::string_view format, std::span<const ProcsetValue> values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 == format.size()) return std::nullopt;
        char c = format[++i];
        if (c == '%') {
            out.push_back('%');
        } else if (c == 'd' && next < values.size() && !values[next].text) {
            out += std::to_string(values[next++].number);
        } else if (c == 's' && next < values.size() && values[next].text) {
            out += values[next++].text;
        } else {
            return std::nullopt;
        }
    }
    if (next != values.size()) return std::nullopt;
    return out;
}

std::optional<std::string> formatProcset(std::string_view format, std::span<const LONG> values) {
    std::vector<ProcsetValue> numbers;
    numbers.reserve(values.size());
    for (LONG v : values) numbers.push_back({v, nullptr});
    return formatProcset(format, std::span<const ProcsetValue>(numbers));
}

}  // namespace pscore
