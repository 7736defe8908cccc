// The ANSI code page (1252) for the registry's A forms.
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>

namespace dx::registry {

std::u16string ansiToWide(std::string_view text);
// Characters outside the code page become '?'.
std::string wideToAnsi(std::u16string_view text);

}  // namespace dx::registry
