// The system's message texts, for FormatMessage.
#pragma once

#include "win/types.h"

#include <optional>
#include <string>

namespace dx {

// The English text of a system error number, ending in CR LF; nothing for an unknown number.
std::optional<std::u16string> systemMessage(DWORD id);

}  // namespace dx
