// Local ports, kept as the values of the Ports key: "FILE:" or a path to write to.
#pragma once

#include <string>
#include <vector>

namespace dx::spooler {

std::vector<std::u16string> portNames();
bool portKnown(std::u16string_view name);

}  // namespace dx::spooler
