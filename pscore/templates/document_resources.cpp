/*
 * Turns resource names into DSC comment lines and reads a name back out of the line that opens a
 * resource bracket.
 */
#include "templates/document_resources.h"

namespace pscore {

std::string resourceListComment(std::string_view comment, std::span<const std::string> resources) {
    std::string out(comment);
    for (std::size_t i = 0; i < resources.size(); ++i) out += (i == 0 ? " " : "%%+ ") + resources[i] + "\n";
    if (resources.empty()) out += "\n";
    return out;
}

std::optional<std::string> bracketedResource(std::string_view text) {
    constexpr std::string_view kOpen = "%%BeginResource: ";
    if (!text.starts_with(kOpen)) return std::nullopt;
    std::string_view rest = text.substr(kOpen.size());
    // Without a line end find_first_of gives npos, and substr then keeps the whole rest.
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
}

}  // namespace pscore
