// Printer drivers as the registry keeps them: one key per driver under the
// environment's Version-3 key, the files by their names in the driver directory.
#pragma once

#include "win/types.h"

#include <optional>
#include <string>
#include <vector>

namespace dx::spooler {

struct DriverRecord {
    std::u16string name;
    DWORD version = 3;
    std::u16string driverPath;  // file names, in the driver directory
    std::u16string configFile;
    std::u16string dataFile;
    std::u16string helpFile;
    std::vector<std::u16string> dependentFiles;
    std::u16string monitorName;
    std::u16string defaultDatatype;
};

std::optional<DriverRecord> readDriver(std::u16string_view name);
// Writes the whole record as one registry transaction; answers the registry's error.
LONG writeDriver(const DriverRecord& record);
LONG deleteDriver(std::u16string_view name);
std::vector<std::u16string> driverNames();

// The driver directory's Windows path, and a file's path in it ("" stays "").
std::u16string driverDirectory();
std::u16string driverFilePath(std::u16string_view fileName);

}  // namespace dx::spooler
