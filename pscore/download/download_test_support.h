// The download tests' PDEV and their oracles: fontTools through the
// system's Python, t1disasm and Ghostscript.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "gstate/gstate_test_support.h"

namespace pscore::testing {

// Runs a command and answers what it printed; status receives its exit status.
inline std::string runCommand(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    const int code = ::pclose(pipe);
    if (status) *status = code;
    return out;
}

// A file of the test's own under the test temporary folder.
inline std::string tempFile(const std::string& name, const std::string& contents) {
    const std::string path = ::testing::TempDir() + "download_" + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

// The test host's settings are zero-filled; the shipped defaults have a
// Type 1 threshold of 12 points in unit 0.
inline void defaultFontSettings(GstatePdev& t) {
    t.host.view().write32(psModelRecord(t.pdev.prefix.pHostObject).type1ThresholdCode, 12);
}

inline std::string type1Oracle(const std::string& arguments) {
    return runCommand(std::string(DOWNLOAD_PYTHON) + " " + DOWNLOAD_ORACLE + " " + arguments);
}

}  // namespace pscore::testing
