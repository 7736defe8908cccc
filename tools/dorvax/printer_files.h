// The files of a printer's driver as the spooler lists them.
#pragma once

#include <string>
#include <vector>

namespace dorvax {

// The driver, its interface DLL and its dependent files, by Windows path;
// empty when the printer cannot be opened.
std::vector<std::u16string> driverFilesOf(const std::u16string& printer);

}  // namespace dorvax
