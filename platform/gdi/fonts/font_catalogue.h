// The machine's own catalogue of fonts (fontconfig, Debian's): the TrueType
// files installed on the host, and the families it names as stand-ins for
// a family the machine lacks (its metric-compatible aliases).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dx::gdi {

// The host paths of the TrueType files fontconfig lists, sorted; none when
// fontconfig cannot be initialised.
std::vector<std::string> catalogueFontFiles();

// What decides which files the catalogue lists besides the files
// themselves, for knowing whether a stored catalogue still holds: the
// configuration files and folders fontconfig read, the font folders it
// scanned (with those below them) and the user's folders it would read
// were they made; and the environment and version it ran with (the key
// asks nothing of fontconfig's configuration).
std::vector<std::string> catalogueWatchedPaths();
std::string catalogueKey();

// The families the catalogue names as stand-ins for `family` (its aliases
// bound as strongly as the name), nearest first, `family` itself left out.
std::vector<std::u16string> catalogueStandIns(std::u16string_view family);

}  // namespace dx::gdi
