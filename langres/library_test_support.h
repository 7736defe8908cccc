// The tests' view of the language library: DORVAXL.DLL loaded by its
// package name from the driver directory of a fresh machine root, and its
// resources as spans of bytes.
#pragma once

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>

namespace langres::test {

inline constexpr const WCHAR* kDriverDirectory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
inline constexpr const WCHAR* kLibraryPath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
inline constexpr const WCHAR* kCorePath = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXC.DLL";

// Where pictures for people to look at go: build-test/test-output.
inline std::filesystem::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    std::filesystem::path dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                                    : std::filesystem::temp_directory_path() / "langres-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// A resource's bytes; nothing when the module has no such resource.
inline std::optional<std::span<const BYTE>> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return std::nullopt;
    auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    if (!bytes) return std::nullopt;
    return std::span<const BYTE>(bytes, SizeofResource(module, found));
}

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        module_ = LoadLibraryW(kLibraryPath);
        ASSERT_NE(module_, nullptr) << "last error " << GetLastError();
    }
    void TearDown() override {
        if (module_) {
            EXPECT_TRUE(FreeLibrary(module_));
        }
    }
    std::optional<std::span<const BYTE>> resource(LPCWSTR name, LPCWSTR type) const { return resourceBytes(module_, name, type); }

    dxtest::MachineRoot root_;
    HMODULE module_ = nullptr;
};

}  // namespace langres::test
