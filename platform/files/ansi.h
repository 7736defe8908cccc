// The ANSI code page (1252) for the A forms and ANSI INI files, kept local to
// the file functions.
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace dx::files {

std::u16string ansiToWide(std::string_view text);
// Characters outside 1252 become '?'.
std::string wideToAnsi(std::u16string_view text);

}  // namespace dx::files
