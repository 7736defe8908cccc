// The printing preferences of an installed printer over stored input that
// is no good: a default DEVMODE or printer data that the checks refuse opens
// the sheet on the model's defaults and says so in one line of debug text;
// a damaged watermark file is kept aside whole and the watermark page opens
// on an empty list. Each seen in this process (the debug text through its
// listener) and as a person sees it, from `dorvax sheet` with DORVAX_DEBUG.
#include <dx/debug_text.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>

#include <win/devmode.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_messages.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kWatermarkPage = 4;
constexpr int kWatermarkList = 19013;
constexpr int kCopies = 1003;

std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return status = -1, output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of `text` that hold `part`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.find(part) != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

HWND currentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// What the sheet showed: the copies on the main page, and the watermark
// list's entries.
struct Shown {
    std::u16string copies;
    LRESULT watermarks = -1;
};

class SheetBadInput : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string out = run(program() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << out;
        dx::setMachineRoot(root.path().string());
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &rights));
        size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        ASSERT_GT(size, 0);
        before = dx::setDebugTextListener([this](std::u16string_view t) { heard += dx::utf16ToUtf8(t); });
    }
    void TearDown() override {
        dx::setDebugTextListener(before);
        dx::setModalIdleHook(nullptr);
        if (printer) ClosePrinter(printer);
    }
    static std::string program() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

    // Opens the printing preferences, reads the main and the watermark page,
    // and leaves the sheet, which cancels it.
    Shown show() {
        auto shown = std::make_shared<Shown>();
        auto step = std::make_shared<int>(0);
        dx::setModalIdleHook([shown, step](HWND sheet) {
            if (*step == 0) {
                WCHAR text[16] = {};
                GetWindowTextW(GetDlgItem(currentPage(sheet), kCopies), text, 16);
                shown->copies = text;
                SendMessageW(sheet, PSM_SETCURSEL, kWatermarkPage, 0);
            } else if (*step == 1) {
                shown->watermarks = SendMessageW(GetDlgItem(currentPage(sheet), kWatermarkList), CB_GETCOUNT, 0, 0);
            } else {
                return false;
            }
            ++*step;
            return true;
        });
        Bytes out(static_cast<std::size_t>(size));
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                            DM_IN_PROMPT | DM_OUT_BUFFER);
        dx::setModalIdleHook(nullptr);
        return *shown;
    }

    Bytes defaultDevmode() {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        Bytes info(needed ? needed : 1);
        if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return {};
        const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
        if (dm == nullptr) return {};
        const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
        return Bytes(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
    }
    // Stored as it is: SetPrinter would have the driver convert it.
    void setDefaultDevmode(const Bytes& devmode) {
        ASSERT_TRUE(root.storeRawDefaultDevmode(kPrinter, devmode));
    }
    void setAreaSize(DWORD value) {
        std::u16string sizeName = u"PrinterDataSize";
        ASSERT_EQ(SetPrinterDataW(printer, sizeName.data(), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // The printer data "PrinterData" as its chunks of 1024 bytes hold it.
    void setArea(const Bytes& area) {
        for (std::size_t done = 0, index = 0; done < area.size(); done += 1024, ++index) {
            std::u16string chunk = u"PrinterData";
            if (index != 0) chunk += u"_" + dx::utf8ToUtf16(std::to_string(index));
            const DWORD length = static_cast<DWORD>(std::min<std::size_t>(1024, area.size() - done));
            ASSERT_EQ(SetPrinterDataW(printer, chunk.data(), REG_BINARY, const_cast<BYTE*>(area.data() + done), length),
                      static_cast<DWORD>(ERROR_SUCCESS));
        }
        setAreaSize(static_cast<DWORD>(area.size()));
    }
    DWORD areaSize() {
        DWORD type = 0, value = 0, needed = 0;
        std::u16string sizeName = u"PrinterDataSize";
        GetPrinterDataW(printer, sizeName.data(), &type, reinterpret_cast<BYTE*>(&value), sizeof value, &needed);
        return value;
    }
    fs::path watermarkFile() const { return root.path() / "c/windows/kestop.ini"; }
    std::vector<fs::path> keptWatermarkFiles() const {
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(watermarkFile().parent_path()))
            if (entry.path().filename().string().rfind("kestop.ini.damaged-", 0) == 0) kept.push_back(entry.path());
        return kept;
    }

    dxtest::MachineRoot root;
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    LONG size = 0;
    std::string heard;
    dx::DebugTextListener before;
};

// A default DEVMODE of another driver version that asks for seven copies,
// and printer data of another size: the sheet shows the model's one copy,
// and one line says what was refused. Intact settings are shown unsaid.
TEST_F(SheetBadInput, RefusedStoredSettingsOpenTheSheetOnDefaultsSaidInOneLine) {
    const Bytes intact = defaultDevmode();
    ASSERT_FALSE(intact.empty());
    const DWORD area = areaSize();
    ASSERT_GT(area, 0u);
    Bytes sevenCopies = intact;
    reinterpret_cast<DEVMODEW*>(sevenCopies.data())->dmCopies = 7;
    Bytes foreign = sevenCopies;
    reinterpret_cast<DEVMODEW*>(foreign.data())->dmDriverVersion += 1;
    Bytes noCopies = intact, turned = sevenCopies;
    reinterpret_cast<DEVMODEW*>(noCopies.data())->dmCopies = 0;
    reinterpret_cast<DEVMODEW*>(turned.data())->dmOrientation = 9;
    Bytes random(area);
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<BYTE>(i * 37 + 11);
    // Seven copies and one field out of its range or list: refused whole.
    const auto withSevenCopies = [&](auto change) {
        Bytes bytes = sevenCopies;
        change(*reinterpret_cast<DEVMODEW*>(bytes.data()));
        return bytes;
    };
    const Bytes noPaper = withSevenCopies([](DEVMODEW& d) { d.dmPaperSize = 9999; });
    const Bytes noQuality = withSevenCopies([](DEVMODEW& d) { d.dmPrintQuality = 1234; });
    const Bytes noDuplex = withSevenCopies([](DEVMODEW& d) { d.dmDuplex = 7; });
    const Bytes noColour = withSevenCopies([](DEVMODEW& d) { d.dmColor = 5; });
    const Bytes noScale = withSevenCopies([](DEVMODEW& d) { d.dmScale = 0; });
    const Bytes noSource = withSevenCopies([](DEVMODEW& d) { d.dmDefaultSource = 999; });
    // Sizes that do not fit the bytes stored: the printer's DEVMODE all the same.
    const Bytes bigSize = withSevenCopies([](DEVMODEW& d) { d.dmSize = 999; });
    const Bytes bigExtra = withSevenCopies([](DEVMODEW& d) { d.dmDriverExtra = 9999; });
    const Bytes cut(sevenCopies.begin(), sevenCopies.begin() + 200);
    Bytes randomPrivate = sevenCopies;
    const std::size_t publicSize = reinterpret_cast<const DEVMODEW*>(sevenCopies.data())->dmSize;
    for (std::size_t i = publicSize; i < randomPrivate.size(); ++i)
        randomPrivate[i] = static_cast<BYTE>(i * 53 + 7);
    const std::string refusedDevmode =
        "DORVAXU: the default DEVMODE of 'NORVA VX-T710 PS' did not pass the checks; the sheet opens on the "
        "model's defaults";
    const std::string refusedArea =
        "DORVAXU: the printer data \"PrinterData\" of 'NORVA VX-T710 PS' did not pass the checks; the sheet opens "
        "on the model's defaults";
    const struct {
        const char* what;
        const Bytes* devmode;
        DWORD areaSize;
        std::u16string copies;
        std::string line;  // empty: nothing said
        const Bytes* areaBytes = nullptr;
    } cases[] = {
        {"no copies", &noCopies, area, u"1", refusedDevmode},
        {"an orientation of no choice", &turned, area, u"1", refusedDevmode},
        {"a paper of no choice", &noPaper, area, u"1", refusedDevmode},
        {"a resolution of no choice", &noQuality, area, u"1", refusedDevmode},
        {"a duplex of no choice", &noDuplex, area, u"1", refusedDevmode},
        {"a colour of no choice", &noColour, area, u"1", refusedDevmode},
        {"a scale of 0", &noScale, area, u"1", refusedDevmode},
        {"a paper source of no tray", &noSource, area, u"1", refusedDevmode},
        {"a dmSize of 999", &bigSize, area, u"1", refusedDevmode},
        {"a dmDriverExtra of 9999", &bigExtra, area, u"1", refusedDevmode},
        {"cut to 200 bytes", &cut, area, u"1", refusedDevmode},
        {"a random private part", &randomPrivate, area, u"1", refusedDevmode},
        {"intact, seven copies", &sevenCopies, area, u"7", ""},
        {"another driver's DEVMODE", &foreign, area, u"1",
         "DORVAXU: the default DEVMODE of 'NORVA VX-T710 PS' did not pass the checks; the sheet opens on the "
         "model's defaults"},
        {"printer data of another size", &sevenCopies, area + 8, u"7",
         "DORVAXU: the printer data \"PrinterData\" of 'NORVA VX-T710 PS' did not pass the checks; the sheet opens "
         "on the model's defaults"},
        // last: the intact area is not written back
        {"random printer data of its size", &sevenCopies, area, u"7", refusedArea, &random},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setDefaultDevmode(*c.devmode);
        if (c.areaBytes != nullptr) setArea(*c.areaBytes);
        setAreaSize(c.areaSize);
        heard.clear();
        const Shown shown = show();
        EXPECT_EQ(shown.copies, c.copies);
        const std::vector<std::string> said = linesWith(heard, "did not pass the checks");
        if (c.line.empty()) EXPECT_TRUE(said.empty()) << heard;
        else EXPECT_EQ(said, std::vector<std::string>{c.line}) << heard;
    }
    // As a person sees it: the same line on standard error, and the sheet's
    // pictures written.
    int status = 0;
    const std::string out = run("DORVAX_DEBUG=1 " + program() + " --root '" + root.path().string() +
                                    "' sheet --output '" + (root.path() / "bad").string() + "'",
                                status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(linesWith(out, "did not pass the checks").size(), 1u) << out;
    EXPECT_NE(out.find("wrote " + (root.path() / "bad-page-1.png").string()), std::string::npos) << out;
}

// A watermark file with NUL bytes in it: it is renamed aside whole, one line
// says where it went, and the watermark page lists only "none"; the next
// sheet finds no file and seeds the model's watermarks again.
TEST_F(SheetBadInput, ADamagedWatermarkFileIsKeptAsideAndThePageOpensEmpty) {
    const Shown seeded = show();
    EXPECT_EQ(seeded.watermarks, 6) << "none and the five seeds";
    std::string damaged = fileBytes(watermarkFile());
    ASSERT_FALSE(damaged.empty());
    damaged.replace(damaged.size() / 2, 4, std::string(4, '\0'));
    fs::remove(watermarkFile());
    std::ofstream(watermarkFile(), std::ios::binary) << damaged;
    heard.clear();
    const Shown opened = show();
    EXPECT_EQ(opened.watermarks, 1) << "only the none entry";
    const std::vector<fs::path> kept = keptWatermarkFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fileBytes(kept[0]), damaged) << "kept whole";
    EXPECT_FALSE(fs::exists(watermarkFile())) << "nothing written over it";
    const std::vector<std::string> said = linesWith(heard, "DORVAXWU: the watermark file");
    ASSERT_EQ(said.size(), 1u) << heard;
    EXPECT_NE(said[0].find("C:\\WINDOWS\\KestoP.INI is damaged; kept as C:\\WINDOWS\\KestoP.INI.damaged-"),
              std::string::npos)
        << said[0];
    EXPECT_NE(said[0].find(", the watermark list starts empty"), std::string::npos) << said[0];

    heard.clear();
    EXPECT_EQ(show().watermarks, 6) << "a missing file is seeded again";
    EXPECT_EQ(linesWith(heard, "DORVAXWU: the watermark file").size(), 0u) << heard;
    EXPECT_EQ(keptWatermarkFiles().size(), 1u);
}

}  // namespace
