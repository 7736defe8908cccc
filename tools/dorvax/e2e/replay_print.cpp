#include "replay_print.h"

#include <dorvax/package_printers.h>
#include <dx/paths.h>
#include <dxtest/command.h>
#include <win/errors.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

// The player starts after EndDoc and prints on its own: ample on a loaded
// machine for the few pages these documents have.
constexpr auto kJobWait = std::chrono::seconds(90);

// A job finishing field of the printer's model, as `dorvax print --set` takes it.
FinishingSetting finishing(const std::string& name, LONG value) {
    const int model = packageModelIndex(kReplayPrinter);
    EXPECT_GE(model, 0);
    FinishingSetting checked{};
    std::string error;
    EXPECT_TRUE(model >= 0 && checkPrivateSetting(model, name, value, checked, error)) << error;
    return checked;
}

}  // namespace

std::vector<FinishingSetting> oneUpReplay() { return {finishing("iPrnOrder", 1)}; }
std::vector<FinishingSetting> twoUpReplay() { return {finishing("iJFOption", 1), finishing("iMultiImage", 1)}; }
std::vector<FinishingSetting> fourUpReplay() { return {finishing("iJFOption", 1), finishing("iMultiImage", 2)}; }

bool haveReplayTools() {
    return dxtest::haveTool("gs") && dxtest::haveTool("ps2pdf") && dxtest::haveTool("pdffonts");
}

void ReplayTest::SetUp() {
    root.installPackageFiles();
    fs::create_directories(root.path() / "c/output");
    // The journal is made in the temporary folder.
    fs::create_directories(root.path() / "c/windows/temp");
    scratch = root.path() / "replay";
    fs::create_directories(scratch);
    bool changed = false;
    std::string error;
    ASSERT_TRUE(installPrinters(changed, error)) << error;
    HDC dc = CreateDCW(nullptr, kReplayPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    area = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    DeleteDC(dc);
    ASSERT_GT(area.width, 0);
}

std::string ReplayTest::print(const std::vector<FinishingSetting>& sets, const std::u16string& file, int pages,
                              const PageDrawing& draw) {
    std::string error;
    std::vector<BYTE> devmode = privateDevmode(kReplayPrinter, DEVMODEW{}, sets, error);
    EXPECT_FALSE(devmode.empty()) << error;
    if (devmode.empty()) return {};
    HDC dc = CreateDCW(u"WINSPOOL", kReplayPrinter, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (dc == nullptr) return {};
    const std::u16string path = u"C:\\OUTPUT\\" + file;
    DOCINFOW doc{sizeof(DOCINFOW), u"Replay", path.c_str(), nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    for (int page = 1; page <= pages; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        draw(dc, page);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const fs::path job = root.path() / "c/output" / file;
    std::error_code ec;
    if (!waitUntil([&] { return fs::exists(job, ec); }, kJobWait)) {
        ADD_FAILURE() << "no job arrived in " << job;
        return {};
    }
    return postScriptPart(readFile(job));
}

std::vector<ColourPage> ReplayTest::render(const std::string& postScript) {
    std::string messages;
    std::vector<ColourPage> pages = renderColourPages(postScript, scratch, kReplayDpi, &messages);
    EXPECT_FALSE(pages.empty()) << messages;
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    return pages;
}

std::set<std::string> ReplayTest::facesOf(const std::string& postScript, const std::string& name) {
    const fs::path ps = scratch / (name + ".ps"), pdf = scratch / (name + ".pdf");
    std::ofstream(ps, std::ios::binary) << postScript;
    int status = 0;
    std::string said = runCommand("ps2pdf -dSAFER '" + ps.string() + "' '" + pdf.string() + "'", status);
    EXPECT_EQ(status, 0) << said;
    said = runCommand("pdffonts '" + pdf.string() + "'", status);
    EXPECT_EQ(status, 0) << said;
    // Below the two heading lines, each font's name first: a subset tag
    // "ABCDEF+", the face with '_' for spaces, then the generator's own
    // suffix, which starts with the em height's digits. Type 3 fonts (small
    // sizes go as bitmaps) are "[none]".
    std::set<std::string> faces;
    std::istringstream lines(said);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::string font = line.substr(0, line.find(' '));
        if (font == "[none]") continue;
        font = font.substr(font.find('+') + 1);
        faces.insert(font.substr(0, font.find_first_of("0123456789-")));
    }
    return faces;
}

}  // namespace dorvax::e2e
