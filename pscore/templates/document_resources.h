// The trailer's resource lists: the header announces them "(atend)", so the
// trailer names every resource the job brought and the ones it relies on.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pscore {

// "type name ..." of a text that opens a resource bracket
// ("%%BeginResource: type name ..."), or nothing.
std::optional<std::string> bracketedResource(std::string_view text);

// The comment with its first resource on its line and the others on "%%+"
// lines.
std::string resourceListComment(std::string_view comment, std::span<const std::string> resources);

}  // namespace pscore
