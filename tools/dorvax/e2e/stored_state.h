// What a machine root stores, read back by the end-to-end sheet tests to
// show that a sheet left alone or cancelled stored nothing.
#pragma once

#include <win/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dorvax::e2e {

using Bytes = std::vector<BYTE>;

Bytes fileBytes(const std::filesystem::path& path);

// Every key and value of the machine's registry (printer data, the
// printers' DEVMODEs, the per-user settings), as rows of bytes.
std::vector<std::string> registryRows(const std::filesystem::path& root);
// The root's data files (INI files, spooled settings), not its programs.
std::map<std::string, Bytes> dataFiles(const std::filesystem::path& root);

struct Stored {
    std::vector<std::string> registry;
    std::map<std::string, Bytes> files;
    bool operator==(const Stored&) const = default;
};

inline Stored storedIn(const std::filesystem::path& root) { return {registryRows(root), dataFiles(root)}; }

// What changed between two snapshots, for the failure message.
std::string changes(const Stored& before, const Stored& after);
// The offsets where two DEVMODEs differ, for the failure message.
std::string differences(const Bytes& a, const Bytes& b);

}  // namespace dorvax::e2e
