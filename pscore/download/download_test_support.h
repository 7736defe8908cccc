// The download tests' PDEV and their oracles: fontTools through the
// system's Python, t1disasm and Ghostscript.
#pragma once

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <dxtest/root.h>
#include <win/gdi_text.h>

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

// A face of DejaVu Sans's first n glyphs, named family + n, added to the
// font table; answers its family name.
inline std::u16string addGlyphFont(const dxtest::MachineRoot& root, DWORD n, const std::string& family = "Dorvax Glyphs ") {
    const std::string name = family + std::to_string(n);
    std::string file = name + ".ttf";
    // The machine root keeps its files' names in lower case.
    for (char& c : file) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::create_directories(root.path() / "c");
    type1Oracle("font " + std::to_string(n) + " '" + name + "' " + (root.path() / "c" / file).string());
    const std::u16string path = u"C:\\" + std::u16string(file.begin(), file.end());
    EXPECT_EQ(AddFontResourceW(path.c_str()), 1);
    return std::u16string(name.begin(), name.end());
}

}  // namespace pscore::testing
