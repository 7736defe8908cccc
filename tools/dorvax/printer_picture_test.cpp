// The printer picture, the banners and the warning symbols of the installed
// printer's own pages: drawn, following the printer properties' units and
// the chosen paper source, and clicks on the picture's drawers and output
// trays reaching the DEVMODE DocumentPropertiesW hands back.
#include "testing/printer_sheet.h"

#include <settings/setting_codes.h>
#include <win/devmode.h>
#include <win/gdi.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_input.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace dorvax::test;

constexpr int kPictureControl = 1031, kPictureWidth = 133, kPictureHeight = 313;
constexpr UINT kSelectZone = WM_USER + 3;  // the image control's IMM_SELECTZONE
constexpr UINT kGetZones = WM_USER + 8;    // IMM_GETZONES

// A point of the printer picture on the screen: the picture is centred in
// its control.
POINT onScreen(HWND sheet, POINT at) {
    HWND control = GetDlgItem(currentPage(sheet), kPictureControl);
    RECT r{};
    GetClientRect(control, &r);
    POINT p{(r.right - kPictureWidth) / 2 + at.x, (r.bottom - kPictureHeight) / 2 + at.y};
    ClientToScreen(control, &p);
    return p;
}

// The sheet as drawn, in 32-bit pixels, with its screen origin.
struct Shot {
    std::vector<DWORD> pixels;
    RECT frame{};
    COLORREF at(POINT screen) const {
        const LONG w = frame.right - frame.left, x = screen.x - frame.left, y = screen.y - frame.top;
        if (x < 0 || y < 0 || x >= w || y >= frame.bottom - frame.top) return CLR_INVALID;
        const DWORD c = pixels[static_cast<size_t>(y * w + x)];
        return RGB((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
    }
    // Pixels of a control's window that are not the page's face.
    int inkOf(HWND control) const {
        RECT r{};
        GetWindowRect(control, &r);
        int ink = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) {
                const COLORREF c = at(POINT{x, y});
                if (c != CLR_INVALID && c != GetSysColor(COLOR_BTNFACE)) ++ink;
            }
        return ink;
    }
    int countOf(HWND control, COLORREF colour) const {
        RECT r{};
        GetWindowRect(control, &r);
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) n += at(POINT{x, y}) == colour;
        return n;
    }
};

Shot shoot(HWND sheet) {
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Shot s;
    GetWindowRect(sheet, &s.frame);
    s.pixels = windowPixels(sheet, s.frame.right - s.frame.left, s.frame.bottom - s.frame.top, 0);
    return s;
}

// Parts of the picture, by a point inside each.
constexpr POINT kTray1{80, 170}, kTray2{80, 206}, kTray3{80, 242}, kTray4{80, 278}, kBypass{128, 140};
constexpr POINT kLargeCapacityTray{90, 290};
constexpr POINT kCentreTray{80, 68};
constexpr POINT kFinisherBody{24, 100}, kFinisherUpperTray{6, 69}, kMailboxBin3{6, 110};
const COLORREF kSelected = RGB(0, 255, 255);  // a chosen part's face

class PrinterPicture : public InstalledPrinterSheet {
protected:
    // The printer properties' units, chosen by their buttons: ids of radio
    // buttons and check boxes to click.
    void installUnits(std::vector<int> buttons) {
        script({[buttons](HWND s) {
            for (int id : buttons) clickControl(s, id);
        }});
        ASSERT_TRUE(PrinterProperties(nullptr, printer));
    }
};

// Each page with the picture: its banner, the printer and, marked as while
// their warning is explained, each warning symbol beside its control.
struct PicturedPage {
    bool properties;
    int tab;
    int banner;
    std::vector<int> symbols;
};
const PicturedPage kPicturedPages[] = {
    {false, 0, 1001, {1034, 1036, 1038, 1040, 1042}},
    {false, 1, 2001, {2027, 2029, 2031, 2033, 2035}},
    {false, 2, 3001, {3025, 3027}},
    {true, 0, 5001, {5025}},
};

TEST_F(PrinterPicture, BannerPrinterAndWarningSymbolsDraw) {
    for (const PicturedPage& page : kPicturedPages) {
        SCOPED_TRACE(page.banner);
        int bannerInk = 0, printerInk = 0;
        size_t zones = 0;
        std::set<LONG> lists;
        std::vector<int> hiddenSymbols, drawnSymbols;
        script({[&](HWND s) {
            SendMessageW(s, PSM_SETCURSEL, static_cast<WPARAM>(page.tab), 0);
            HWND p = currentPage(s);
            const Shot before = shoot(s);
            bannerInk = before.inkOf(GetDlgItem(p, page.banner));
            printerInk = before.inkOf(GetDlgItem(p, kPictureControl));
            std::vector<LONG> pairs(128);
            pairs.resize(static_cast<size_t>(SendMessageW(GetDlgItem(p, kPictureControl), kGetZones, pairs.size(),
                                                          reinterpret_cast<LPARAM>(pairs.data()))));
            for (size_t i = 1; i < pairs.size(); i += 2) lists.insert(pairs[i]);
            zones = pairs.size() / 2;
            for (int id : page.symbols) {
                HWND symbol = GetDlgItem(p, id);
                if (!IsWindowVisible(symbol)) hiddenSymbols.push_back(id);
                ShowWindow(symbol, SW_SHOW);
                SendMessageW(symbol, kSelectZone, 1, 0);  // the warning's "on" state
            }
            const Shot marked = shoot(s);
            for (int id : page.symbols)
                if (marked.countOf(GetDlgItem(p, id), RGB(255, 255, 0)) > 20) drawnSymbols.push_back(id);
            savePicture(s, "printer_picture_page_" + std::to_string(page.banner) + ".png");
        }});
        if (page.properties) {
            ASSERT_TRUE(PrinterProperties(nullptr, printer));
        } else {
            preferences();
        }
        EXPECT_GT(bannerInk, 512 * 20) << "the banner fills its band";
        EXPECT_GT(printerInk, 80 * 150) << "the printer is drawn";
        EXPECT_EQ(zones, 35u) << "every zone string of the picture's lists parsed and its bitmap loaded";
        EXPECT_EQ(lists.size(), 13u);
        EXPECT_TRUE(!lists.empty() && *lists.begin() == 0 && *lists.rbegin() == 12) << "each list is its own index";
        EXPECT_EQ(hiddenSymbols, page.symbols) << "no warning is set";
        EXPECT_EQ(drawnSymbols, page.symbols) << "each symbol draws whole";
    }
}

TEST_F(PrinterPicture, AnInstalledFinisherShowsAndAChosenDrawerShowsSelected) {
    COLORREF finisherBefore = 0, finisherAfter = 0;
    script({[&](HWND s) {
        finisherBefore = shoot(s).at(onScreen(s, kFinisherBody));
        clickControl(s, 5011);  // "Finalizador"
        finisherAfter = shoot(s).at(onScreen(s, kFinisherBody));
        savePicture(s, "printer_picture_finisher.png");
    }});
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(finisherBefore, GetSysColor(COLOR_BTNFACE)) << "no finisher yet";
    EXPECT_EQ(finisherAfter, RGB(255, 255, 255)) << "the finisher stands at the printer's side";

    COLORREF trayBefore = 0, trayAfter = 0;
    script({[&](HWND s) {
        SendMessageW(s, PSM_SETCURSEL, 1, 0);
        trayBefore = shoot(s).at(onScreen(s, kTray1));
        HWND source = GetDlgItem(currentPage(s), 2017);
        const LRESULT lines = SendMessageW(source, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < lines; ++i)  // "Bandeja 1", source 3
            if ((SendMessageW(source, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) & 0x7FFF) == 3)
                SendMessageW(source, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        SendMessageW(currentPage(s), WM_COMMAND, MAKEWPARAM(2017, CBN_SELCHANGE), reinterpret_cast<LPARAM>(source));
        pump();
        trayAfter = shoot(s).at(onScreen(s, kTray1));
    }});
    preferences();
    EXPECT_NE(trayBefore, kSelected) << "automatic selection picks no drawer";
    EXPECT_EQ(trayAfter, kSelected) << "the chosen drawer shows selected";
}

// A click on each drawer, the bypass tray and the output trays chooses it:
// the DEVMODE the sheet hands back says so, and the page's list shows it.
struct PictureClick {
    const char* part;
    std::vector<int> units;  // the printer properties' buttons that install the part
    POINT at;
    const char* setting;
    LONG value;
    int tab = 1;  // the Paper page, whose lists show the choice too
};
const PictureClick kClicks[] = {
    {"tray 1", {}, kTray1, "iPaperSource", 3},
    {"tray 2 on the main page", {5004}, kTray2, "iPaperSource", 4, 0},
    {"tray 2", {5004}, kTray2, "iPaperSource", 4},
    {"tray 3", {5005}, kTray3, "iPaperSource", 5},
    {"tray 4", {5005}, kTray4, "iPaperSource", 6},
    {"bypass tray", {5007}, kBypass, "iPaperSource", 1},
    {"large-capacity tray", {5006}, kLargeCapacityTray, "iPaperSource", 7},
    {"finisher's upper tray", {5011}, kFinisherUpperTray, "iPaperOutput", 2},
    {"mailbox bin 3", {5010}, kMailboxBin3, "iPaperOutput", 9},
};

DWORD codeOf(const char* setting) {
    return std::string(setting) == "iPaperSource" ? ds::devmodeCode("iPaperSource") : ds::devmodeCode("iPaperOutput");
}

TEST_F(PrinterPicture, AClickOnAPartChoosesIt) {
    for (const PictureClick& c : kClicks) {
        SCOPED_TRACE(c.part);
        installUnits(c.units);
        COLORREF shown = 0;
        LRESULT listed = -1;
        script({[&](HWND s) {
            SendMessageW(s, PSM_SETCURSEL, static_cast<WPARAM>(c.tab), 0);
            clickAt(onScreen(s, c.at));
            shown = shoot(s).at(onScreen(s, c.at));
            if (c.tab != 1) {
                listed = c.value;
                return;
            }
            HWND list = GetDlgItem(currentPage(s), std::string(c.setting) == "iPaperSource" ? 2017 : 2022);
            listed = SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(SendMessageW(list, CB_GETCURSEL, 0, 0)), 0);
        }});
        const std::vector<BYTE> out = preferences();
        EXPECT_EQ(wordAt(out, codeOf(c.setting)), c.value);
        EXPECT_EQ(shown, kSelected) << "the clicked part shows selected";
        EXPECT_EQ(listed & 0x7FFF, c.value) << "the page's list shows the choice";
    }
}

// Parts the printer lacks: the picture takes no click there. The page's
// lists and the picture stay as they were after each click, and so does
// the DEVMODE.
TEST_F(PrinterPicture, AClickOnAMissingPartDoesNothing) {
    const std::vector<BYTE> before = [&] {
        std::vector<BYTE> dm(static_cast<size_t>(size));
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                            DM_OUT_BUFFER);
        return dm;
    }();
    std::vector<std::string> taken;
    script({[&](HWND s) {
        SendMessageW(s, PSM_SETCURSEL, 1, 0);
        auto chosen = [&](int id) {
            HWND list = GetDlgItem(currentPage(s), id);
            return SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(SendMessageW(list, CB_GETCURSEL, 0, 0)), 0);
        };
        const LRESULT source = chosen(2017), output = chosen(2022);
        const struct {
            const char* part;
            POINT at;
        } missing[] = {{"tray 3", kTray3}, {"tray 4", kTray4}, {"bypass tray", kBypass},
                       {"finisher's upper tray", kFinisherUpperTray}, {"mailbox bin 3", kMailboxBin3}};
        for (const auto& m : missing) {
            clickAt(onScreen(s, m.at));
            if (chosen(2017) != source || chosen(2022) != output || shoot(s).at(onScreen(s, m.at)) == kSelected)
                taken.push_back(m.part);
        }
    }});
    const std::vector<BYTE> out = preferences();
    EXPECT_TRUE(taken.empty()) << taken.front();
    for (const char* setting : {"iPaperSource", "iPaperOutput"})
        EXPECT_EQ(wordAt(out, codeOf(setting)), wordAt(before, codeOf(setting))) << setting;
}

// The printer properties choose no document's paper: their picture shows
// the default output tray chosen, and a click on a drawer changes nothing.
TEST_F(PrinterPicture, OnThePrinterPropertiesThePictureTakesNoClick) {
    COLORREF centre = 0, tray = 0;
    bool applyOn = true;
    script({[&](HWND s) {
        clickAt(onScreen(s, kTray1));
        const Shot shot = shoot(s);
        centre = shot.at(onScreen(s, kCentreTray));
        tray = shot.at(onScreen(s, kTray1));
        applyOn = IsWindowEnabled(GetDlgItem(s, IDC_PROPSHEET_APPLYNOW)) != FALSE;
    }});
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(centre, kSelected) << "the default output tray shows chosen";
    EXPECT_NE(tray, kSelected) << "the click chose no drawer";
    EXPECT_FALSE(applyOn) << "nothing changed";
}

}  // namespace
