// `dorvax sheet`: the preferences and properties pages of an installed
// printer saved as pictures, the sheet cancelled, the machine unchanged.
#include <dx/registry.h>
#include <dx/text.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& arguments, int& status) {
    std::string command = (dxtest::binaryBuildDirectory() / "dorvax").string() + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return status = -1, output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every value under the printers' key, one line each.
void dumpKey(HKEY key, std::ostringstream& out) {
    for (DWORD i = 0;; ++i) {
        WCHAR name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size);
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        out << dx::utf16ToUtf8(std::u16string(name, nameLength)) << ' ' << type << ' ' << std::string(data.begin(), data.end()) << '\n';
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        out << '[' << dx::utf16ToUtf8(std::u16string(name, length)) << "]\n";
        dumpKey(child, out);
        RegCloseKey(child);
    }
}

std::string printersDump() {
    HKEY key = nullptr;
    std::ostringstream out;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        dumpKey(key, out);
        RegCloseKey(key);
    }
    return out.str();
}

// Width and height from a PNG's header; 0 when it is not one.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        return unsigned(BYTE(png[at])) << 24 | unsigned(BYTE(png[at + 1])) << 16 | unsigned(BYTE(png[at + 2])) << 8 |
               unsigned(BYTE(png[at + 3]));
    };
    return {word(16), word(20)};
}

class DorvaxSheet : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string out = run("install --root " + root.path().string(), status);
        ASSERT_EQ(status, 0) << out;
        prefix = (root.path() / "pictures").string();
    }
    void installTestCore() {
        fs::copy_file(dxtest::packageBuildDirectory() / "DXUICORE.DLL", root.driverDirectory() / "dorvaxc.dll",
                      fs::copy_options::overwrite_existing);
    }
    dxtest::MachineRoot root;
    std::string prefix;
};

// The package's core writes every page: five of the printing preferences
// (the fifth the watermark module's),
// one of the printer properties; the pictures are kept for looking at.
TEST_F(DorvaxSheet, ThePackagesCoreWritesEveryPage) {
    const fs::path kept = dxtest::binaryBuildDirectory().parent_path() / "test-output";
    fs::create_directories(kept);
    for (const auto& [kind, pages] : {std::pair<std::string, int>{"", 5}, {" --properties", 1}}) {
        SCOPED_TRACE(kind);
        int status = 0;
        const std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        ASSERT_EQ(status, 0) << out;
        for (int page = 1; page <= pages; ++page) {
            const std::string file = prefix + "-page-" + std::to_string(page) + ".png";
            EXPECT_NE(out.find("wrote " + file), std::string::npos) << out;
            EXPECT_GT(pngSize(bytesOf(file)).first, 100u);
            fs::copy_file(file, kept / ("dorvax-sheet" + std::string(kind.empty() ? "-preferences" : "-properties") +
                                        "-page-" + std::to_string(page) + ".png"),
                          fs::copy_options::overwrite_existing);
            fs::remove(file);
        }
        EXPECT_FALSE(fs::exists(prefix + "-page-" + std::to_string(pages + 1) + ".png"));
    }
}

// As on a system without the extended version query the pages show the
// core's own look: every page is written, and the first differs from the
// plain run's.
TEST_F(DorvaxSheet, TheLegacyLookWritesEveryPageInTheCoresOwnLook) {
    const fs::path kept = dxtest::binaryBuildDirectory().parent_path() / "test-output";
    fs::create_directories(kept);
    int status = 0;
    std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + "-plain", status);
    ASSERT_EQ(status, 0) << out;
    out = run("--root " + root.path().string() + " sheet --legacy-look --output " + prefix, status);
    ASSERT_EQ(status, 0) << out;
    for (int page = 1; page <= 5; ++page) {
        const std::string file = prefix + "-page-" + std::to_string(page) + ".png";
        EXPECT_NE(out.find("wrote " + file), std::string::npos) << out;
        fs::copy_file(file, kept / ("dorvax-sheet-legacy-page-" + std::to_string(page) + ".png"),
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_NE(bytesOf(prefix + "-page-1.png"), bytesOf(prefix + "-plain-page-1.png"));
}

TEST_F(DorvaxSheet, SavesEachPageAndChangesNothing) {
    if (!fs::exists(dxtest::packageBuildDirectory() / "DXUICORE.DLL")) GTEST_SKIP() << "no UI control core for the tests";
    installTestCore();
    // The spooler keeps the driver's default DEVMODE the first time it is
    // asked for it: that first answer is taken before the comparison.
    int status = 0;
    run("--root " + root.path().string() + " sheet --output " + prefix, status);
    const std::string before = printersDump();
    for (const char* kind : {"", " --properties"}) {
        SCOPED_TRACE(kind);
        const std::string out = run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("wrote " + prefix + "-page-2.png"), std::string::npos) << out;
        const std::string first = bytesOf(prefix + "-page-1.png"), second = bytesOf(prefix + "-page-2.png");
        const auto size = pngSize(first);
        EXPECT_GT(size.first, 100u);
        EXPECT_GT(size.second, 100u);
        EXPECT_EQ(pngSize(second), size) << "one sheet, one frame";
        EXPECT_NE(first, second) << "each picture shows its own page";
        EXPECT_FALSE(fs::exists(prefix + "-page-3.png"));
        // The same sheet gives the same pictures.
        run("--root " + root.path().string() + " sheet --output " + prefix + kind, status);
        EXPECT_EQ(bytesOf(prefix + "-page-1.png"), first);
        fs::remove(prefix + "-page-1.png");
        fs::remove(prefix + "-page-2.png");
    }
    EXPECT_EQ(printersDump(), before) << "cancelled: printer data and settings as they were";
}

}  // namespace
