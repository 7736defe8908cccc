// A fresh machine root with the package installed and one printer of the
// first model on a port file, a tests' HostObject of that model with the
// real language library, and the rendering half's settings of a DC read
// and replaced through the settings escapes.
#pragma once

#include "items/model_items.h"
#include "overlays/overlay_store.h"

#include <dx/messagebox.h>
#include <dx/common_dialogs.h>
#include <dx/spooler.h>
#include <dxtest/root.h>
#include <pscore/private_escapes.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/gdi.h>
#include <win/modules.h>
#include <win/files.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cctype>
#include <string>
#include <vector>

namespace ps::test {

// Supports tests that print through an installed driver and inspect the result. The fixture builds
// the simulated machine, the printer and the host settings, and hands out a DC whose settings a
// test can edit. The free functions take over once a job is in the port file: readBytes loads it,
// postScriptOf cuts out the PostScript, and renderPages turns that into grey pixels a test can
// probe. Dialog answers are built separately for tests that open file dialogs.
inline constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// With DORVAX_BIN_DIR set to /build/bin the result is /build/test-output/<folder>; without it the
// system's temporary directory takes the place of /build. The directory exists on return, which
// renderPages needs of its dir.
inline std::filesystem::path pictureDir(const char* folder) {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    namespace fs = std::filesystem;
    fs::path dir = (bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "test-output") / folder;
    fs::create_directories(dir);
    return dir;
}

inline dx::CommonDialogAnswer fileAnswer(const std::u16string& name) {
    dx::CommonDialogAnswer a;
    a.fileName = name;
    return a;
}

inline dx::CommonDialogAnswer cancelAnswer() {
    dx::CommonDialogAnswer a;
    a.cancel = true;
    return a;
}

// A file that cannot be opened gives an empty string, not an error; renderPages relies on this to
// find the end of its pages.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The PostScript of a job: from "%!PS" on (a PJL header stripped), to the
// universal exit behind it.
inline std::string postScriptOf(const std::string& job) {
    const std::size_t start = job.find("%!PS");
    if (start == std::string::npos) return {};
    // The search starts at the PostScript, so the exit sequence opening a PJL header is not taken
    // for the end. With nine bytes of exit, "@PJL\n", "%!PS-A" and another exit, start is 14, end
    // is 20 and six bytes come back.
    const std::size_t end = job.find("\x1b%-12345X", start);
    return job.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A grey page rendered by Ghostscript: one byte a pixel, rows top down.
struct GreyPage {
    int width = 0, height = 0;
    std::string pixels;
    // No range check: x must be below width and y below height. At width 4, at(1, 2) reads byte 9.
    // The unsigned cast keeps white at 255 instead of -1.
    int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};

// Every page of the PostScript through Ghostscript at dpi.
inline std::vector<GreyPage> renderPages(const std::string& postScript, const std::filesystem::path& dir, int dpi) {
    namespace fs = std::filesystem;
    const fs::path job = dir / "job.ps";
    // The temporary stream closes at the end of this statement, so the job is complete on disk
    // before Ghostscript opens it.
    std::ofstream(job, std::ios::binary) << postScript;
    // Pages left by an earlier run go first; otherwise a shorter job would be followed by stale
    // pages, since the loop below reads on until a number is missing.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pgm") fs::remove(e.path());
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                                " -sOutputFile='" + (dir / "page-%d.pgm").string() + "' '" + job.string() +
                                "' > '" + (dir / "gs.txt").string() + "' 2>&1";
    std::vector<GreyPage> pages;
    // A failed run gives no pages at all, even if some were written; Ghostscript's messages stay
    // in gs.txt.
    if (std::system(command.c_str()) != 0) return pages;
    for (int n = 1;; ++n) {
        const std::string bytes = readBytes(dir / ("page-" + std::to_string(n) + ".pgm"));
        if (bytes.empty()) break;
        // "P5", width, height, maximum, each behind white space or comments.
        std::size_t at = 0;
        // Returns an empty string at the end of the data, which atoi turns into 0.
        auto token = [&] {
            for (;;) {
                while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
                if (at < bytes.size() && bytes[at] == '#') {
                    while (at < bytes.size() && bytes[at] != '\n') ++at;
                    continue;
                }
                break;
            }
            const std::size_t from = at;
            while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            return bytes.substr(from, at - from);
        };
        GreyPage page;
        const std::string magic = token();
        page.width = std::atoi(token().c_str());
        page.height = std::atoi(token().c_str());
        token();
        // Exactly one white space byte separates the maximum from the pixels; skipping more could
        // swallow dark pixels. For "P5\n4 2\n255\n" the pixels start at byte 11 and eight are
        // needed. A header cut short leaves at past the end, which the next check catches before
        // substr would throw.
        ++at;
        if (magic != "P5" || at > bytes.size()) break;
        page.pixels = bytes.substr(at);
        if (page.pixels.size() < static_cast<std::size_t>(page.width) * page.height) break;
        pages.push_back(std::move(page));
    }
    return pages;
}

// Owns the language module, the printer handle and at most one DC. A failed ASSERT in SetUp skips
// the test body but still runs TearDown, so each handle starts null and is released only if set.
class InstalledPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the language library is loaded, as its path lies in the installed
        // driver directory.
        root.installPackageFiles();
        dx::resetMessageBoxes();
        dx::resetCommonDialogs();
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        settings = host.copy();
        // The port's file lies in this directory. The result is ignored.
        CreateDirectoryW(u"C:\\ports", nullptr);
        name = std::u16string(ds::kModelTable.rows[0].name);
        printer = root.addPackagePrinter(name, name, port);
        ASSERT_NE(printer, nullptr) << GetLastError();
        // The host's settings name the same printer that CreateDCW opens in openDc.
        host.viewOf(settings).writeWide(ds::devmodeCode("dmDeviceName"), name);
    }
    void TearDown() override {
        if (dc) DeleteDC(dc);
        if (printer) ClosePrinter(printer);
        if (language) FreeLibrary(language);
        dx::resetMessageBoxes();
        dx::resetCommonDialogs();
    }
    // The view works on the blob's own bytes, so the blob must outlive it and keep its size. The
    // blob must describe its own layout, because the result is dereferenced unchecked.
    static ds::SettingsView blobView(std::vector<BYTE>& blob) {
        return ds::SettingsView(blob.data(), *ds::selfDescribedLayout(blob.data(), blob.size()));
    }
    // A printer DC whose rendering-side settings `change` edits.
    HDC openDc(const std::function<void(const ds::SettingsView&)>& change) {
        // Each call replaces the previous DC, so a handle returned earlier is no longer valid.
        if (dc) DeleteDC(dc);
        dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        if (!dc) return nullptr;
        std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
        EXPECT_TRUE(blob);
        if (!blob) return dc;
        change(blobView(*blob));
        // The edits so far touched only the fetched copy; this escape hands them to the driver.
        // ExtEscape answers above zero on success.
        EXPECT_GT(ExtEscape(dc, pscore::PDLESC_SETSETTINGS, static_cast<int>(blob->size()),
                            reinterpret_cast<LPCSTR>(blob->data()), 0, nullptr),
                  0);
        return dc;
    }
    // Reads the settings back from the current DC, so openDc comes first. A failed read marks the
    // test as failed and returns an empty vector.
    std::vector<BYTE> jobSettings() {
        std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
        EXPECT_TRUE(blob);
        return blob ? *blob : std::vector<BYTE>();
    }
    std::u16string text(UINT id) { return languageString(language, id, 255); }

    // Declared first, so the machine outlives the other members on destruction.
    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    HMODULE language = nullptr;
    std::vector<BYTE> settings;
    std::u16string name;
    std::u16string port = u"C:\\ports\\office.prn";
    HANDLE printer = nullptr;
    HDC dc = nullptr;
};

}  // namespace ps::test
