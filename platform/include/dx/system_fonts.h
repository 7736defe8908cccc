// The TrueType files every process's font table starts from: Debian's font
// packages' files, by host path, in the order the table lists their faces.
// A program that draws the same text with FreeType opens these files, so
// both see the very faces the font engine matches names to.
#pragma once

#include <string>
#include <vector>

namespace dx::gdi {

const std::vector<std::string>& systemFontFiles();

}  // namespace dx::gdi
