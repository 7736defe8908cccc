// Every installed printer's printing preferences and printer properties, as
// an application shows them in this process: the tabs and their titles,
// each page with the controls of its template that can be made, inside the
// page, the selected tab's title drawn; a picture of every page.
#include "e2e/sheet_layout_checks.h"
#include "testing/printer_sheet.h"

#include <dorvax/package_printers.h>
#include <dx/text.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/bitmaps.h>
#include <win/gdi.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char16_t kLanguageLibrary[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

struct SheetCase {
    bool properties;
    std::vector<WORD> templates;  // in tab order
    std::vector<UINT> titles;     // the tabs' strings
};

const SheetCase kSheets[] = {
    {false, {1000, 2000, 3000, 4000, 19000}, {7006, 7042, 7172, 7331, 19037}},
    {true, {5000}, {7221}},
};

using dorvax::test::pictureDir;

std::u16string libraryString(HMODULE library, UINT id) {
    WCHAR text[256];
    const int n = LoadStringW(library, id, text, 256);
    return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

// The controls of a standard template whose class the window system has:
// every one but the core's image and spinner classes, which no class is
// registered for before those controls are built.
int makeableControls(HMODULE library, WORD id) {
    HRSRC found = FindResourceW(library, MAKEINTRESOURCEW(id), RT_DIALOG);
    const auto* at = found ? static_cast<const BYTE*>(LockResource(LoadResource(library, found))) : nullptr;
    if (!at) return -1;
    const BYTE* const start = at;
    auto word = [&] { WORD w; std::memcpy(&w, at, 2); at += 2; return w; };
    auto field = [&](std::u16string* text) {
        WORD first = word();
        if (first == 0xFFFF) { word(); return; }
        for (WORD c = first; c != 0; c = word())
            if (text) text->push_back(static_cast<char16_t>(c));
    };
    at += 8;
    const WORD items = word();
    at += 8;
    field(nullptr), field(nullptr), field(nullptr);
    word();           // point size
    field(nullptr);   // face
    int count = 0;
    for (WORD i = 0; i < items; ++i) {
        at = start + ((at - start + 3) & ~size_t{3});
        at += 18;
        std::u16string cls;
        field(&cls);
        field(nullptr);
        at += word();  // creation data
        // The templates name two of the core's own classes, the image
        // control and the spinner; both are made, like every system class.
        auto endsWith = [&](std::u16string_view tail) {
            return cls.size() > tail.size() && cls.compare(cls.size() - tail.size(), tail.size(), tail) == 0;
        };
        const bool made = cls.find(u"DORVAXC_") != 0 || endsWith(u"_SPINNER") || endsWith(u"_IMAGE");
        if (made) ++count;
    }
    return count;
}

// Dark pixels of a top-down 32-bit picture inside r.
int inkIn(const DWORD* pixels, int width, int height, RECT r) {
    int ink = 0;
    for (LONG y = std::max(LONG{0}, r.top); y < std::min(LONG(height), r.bottom); ++y)
        for (LONG x = std::max(LONG{0}, r.left); x < std::min(LONG(width), r.right); ++x) {
            const DWORD c = pixels[size_t(y) * size_t(width) + size_t(x)];
            if ((c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff) < 200) ++ink;
        }
    return ink;
}

struct SeenPage {
    std::u16string title;
    int controls = 0;
    int outside = 0;  // visible controls not inside their page
    int ink = 0;      // dark pixels in the selected tab's label
    bool saved = false;
    bool context = false;  // made in an activation context (the core's manifest)
    std::vector<int> emptyLists;  // shown combo boxes with no entries or no entry chosen
    std::vector<std::string> cutEntries;  // chosen entries of shown lists wider than their field shows
};

bool isComboBox(HWND window) {
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    return std::u16string_view(name) == u"ComboBox";
}

// Selects each tab, notes what the page shows and saves its picture.
void readPage(HWND sheet, int index, const std::string& picture, SeenPage& seen) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    WCHAR text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    seen.title = text;
    auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    seen.context = dx::pageDialogContext(page) != nullptr;
    RECT pageRect{};
    GetWindowRect(page, &pageRect);
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ++seen.controls;
        RECT r{};
        GetWindowRect(child, &r);
        const bool inside = r.left >= pageRect.left && r.top >= pageRect.top && r.right <= pageRect.right &&
                            r.bottom <= pageRect.bottom;
        if (IsWindowVisible(child) && !inside) ++seen.outside;
        // The lists a person sees: shown, with room on the page.
        const bool seenList = IsWindowVisible(child) && isComboBox(child) && r.right > r.left && r.bottom > r.top;
        if (seenList && (SendMessageW(child, CB_GETCOUNT, 0, 0) <= 0 || SendMessageW(child, CB_GETCURSEL, 0, 0) < 0))
            seen.emptyLists.push_back(GetDlgCtrlID(child));
        if (seenList) {
            const std::string cut = dorvax::e2e::chosenEntryCut(child);
            if (!cut.empty()) seen.cutEntries.push_back(cut);
        }
    }
    seen.saved = dx::saveWindowPng(sheet, picture);
    // The selected tab's label, read from the sheet's own drawing.
    RECT frame{};
    GetWindowRect(sheet, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const std::vector<DWORD> pixels = dorvax::test::windowPixels(sheet, width, height, 0);
    RECT label{};
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&label));
    MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&label), 2);
    OffsetRect(&label, -frame.left, -frame.top);
    InflateRect(&label, -3, -2);
    if (!pixels.empty()) seen.ink = inkIn(pixels.data(), width, height, label);
}

class SheetPages : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command = (dxtest::binaryBuildDirectory() / "dorvax").string() + " install --root " +
                                    root.path().string() + " >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
        library = LoadLibraryExW(kLanguageLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        if (library) FreeLibrary(library);
    }

    // Runs one sheet of a printer; the pages as they were seen.
    std::vector<SeenPage> show(const std::u16string& printerName, bool properties, const std::string& prefix) {
        std::vector<SeenPage> pages;
        std::u16string name = printerName;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, properties ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
        if (!OpenPrinterW(name.data(), &printer, &rights)) return pages;
        int next = 0;  // the hook is called through copies: its state lives here
        dx::setModalIdleHook([&pages, &next, prefix](HWND sheet) {
            auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            const int count = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
            if (next >= count) return false;
            SeenPage seen;
            readPage(sheet, next, prefix + "-page-" + std::to_string(next + 1) + ".png", seen);
            pages.push_back(seen);
            ++next;
            return true;
        });
        if (properties) {
            PrinterProperties(nullptr, printer);
        } else {
            const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
            std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 1));
            DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER);
        }
        dx::setModalIdleHook(nullptr);
        ClosePrinter(printer);
        return pages;
    }

    dxtest::MachineRoot root;
    HMODULE library = nullptr;
};

std::string fileName(const std::u16string& printer) {
    std::string name = dx::utf16ToUtf8(printer);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

// The twenty printers in four shares of five, each share a case of its own
// on a root of its own, so that the shares run side by side.
constexpr size_t kPrinterShares = 4;

class SheetPagesOfEveryPrinter : public SheetPages, public ::testing::WithParamInterface<size_t> {};

TEST_P(SheetPagesOfEveryPrinter, ShowTheirPreferencesAndPropertiesPages) {
    const std::vector<dorvax::PrinterSetup> printers = dorvax::packagePrinters();
    ASSERT_EQ(printers.size(), 20u);
    for (size_t i = GetParam(); i < printers.size(); i += kPrinterShares) {
        const dorvax::PrinterSetup& p = printers[i];
        for (const SheetCase& sheet : kSheets) {
            SCOPED_TRACE(dx::utf16ToUtf8(p.name) + (sheet.properties ? " properties" : " preferences"));
            const std::string prefix =
                (pictureDir() / ("sheet-" + fileName(p.name) + (sheet.properties ? "-properties" : "-preferences")))
                    .string();
            const std::vector<SeenPage> pages = show(p.name, sheet.properties, prefix);
            ASSERT_EQ(pages.size(), sheet.templates.size());
            for (size_t j = 0; j < pages.size(); ++j) {
                SCOPED_TRACE("page " + std::to_string(j + 1));
                EXPECT_EQ(pages[j].title, libraryString(library, sheet.titles[j]));
                EXPECT_EQ(pages[j].controls, makeableControls(library, sheet.templates[j]));
                EXPECT_EQ(pages[j].outside, 0);
                EXPECT_GT(pages[j].ink, 10) << "the selected tab's title is drawn";
                EXPECT_TRUE(pages[j].saved);
                EXPECT_TRUE(pages[j].context);
                EXPECT_EQ(pages[j].emptyLists, std::vector<int>{}) << "every list offers its entries, one chosen";
                EXPECT_EQ(pages[j].cutEntries, std::vector<std::string>{}) << "the chosen entry shows whole";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shares, SheetPagesOfEveryPrinter, ::testing::Range<size_t>(0, kPrinterShares),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "Share" + std::to_string(info.param + 1) + "Of" + std::to_string(kPrinterShares);
                         });

// The overlay page of an installed printer's preferences shows the
// printer's overlay list and a creation the next job makes.
TEST_F(SheetPages, TheOverlayPageShowsThePrintersListAndAPendingCreation) {
    std::u16string name = dorvax::packagePrinters().front().name;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &admin));
    ds::MacroList list;
    ASSERT_TRUE(list.add(u"C:\\PAGEOVER\\letterhead.eps", u"", 1, 0));
    std::vector<BYTE> bytes = list.bytes();
    ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroData", REG_BINARY, bytes.data(),
                                static_cast<DWORD>(bytes.size())),
              DWORD{ERROR_SUCCESS});
    const std::u16string pending = u"C:\\PAGEOVER\\new.eps";
    ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
    std::vector<std::u16string> lines;
    std::u16string status, createButton;
    bool read = false;
    dx::setModalIdleHook([&](HWND sheet) {
        if (read) return false;
        SendMessageW(sheet, PSM_SETCURSEL, 3, 0);
        auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const HWND box = GetDlgItem(page, 4003);
        for (LRESULT i = 0; i < SendMessageW(box, LB_GETCOUNT, 0, 0); ++i) {
            WCHAR t[300] = {};
            SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
            lines.emplace_back(t);
        }
        WCHAR t[600] = {};
        GetWindowTextW(GetDlgItem(page, 4011), t, 600);
        status = t;
        GetWindowTextW(GetDlgItem(page, 4007), t, 600);
        createButton = t;
        dx::saveWindowPng(sheet, (pictureDir() / "sheet-overlay-page.png").string());
        read = true;
        return true;
    });
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 1));
    DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                        DM_IN_PROMPT | DM_OUT_BUFFER);
    dx::setModalIdleHook(nullptr);
    ClosePrinter(printer);
    ASSERT_TRUE(read);
    EXPECT_EQ(lines, (std::vector<std::u16string>{libraryString(library, 351),
                                                   u"letterhead\tC:\\PAGEOVER\\letterhead.eps"}));
    EXPECT_EQ(status, libraryString(library, 359) + u"\n" + pending);
    EXPECT_EQ(createButton, libraryString(library, 358));
}

}  // namespace
