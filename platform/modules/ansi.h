// The ANSI forms of the module, resource and process calls, by the
// process's code page.
#pragma once

#include "win/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace dx::modules {

// Null stays null (nothing).
std::optional<std::u16string> wideFromAnsi(LPCSTR text);
std::string ansiFromWide(std::u16string_view text);

}  // namespace dx::modules
