// The printing preferences and printer properties of one installed printer
// of each shared model description, driven as a person would drive them:
// every page opens and is pictured the same in two runs; its controls lie
// inside it, apart from one another, with room for their texts; Tab visits
// each of its stops once; OK without a change and Cancel after one leave
// the stored settings byte for byte as they were.
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include "job_checks.h"
#include "model_cases.h"
#include "sheet_layout_checks.h"
#include "stored_state.h"
#include "testing/printer_sheet.h"

#include <settings/model.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/gdi.h>
#include <win/prsht.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using dorvax::e2e::Bytes;
using dorvax::e2e::buttonType;
using dorvax::e2e::changes;
using dorvax::e2e::className;
using dorvax::e2e::dataFiles;
using dorvax::e2e::describe;
using dorvax::e2e::differences;
using dorvax::e2e::fileBytes;
using dorvax::e2e::isButton;
using dorvax::e2e::isRadio;
using dorvax::e2e::isWorkedByKeys;
using dorvax::e2e::layoutFaults;
using dorvax::e2e::registryRows;
using dorvax::e2e::shownControls;
using dorvax::e2e::Stored;
using dorvax::e2e::styleOf;
using dorvax::e2e::windowText;

using dorvax::e2e::ModelCase;
using dorvax::e2e::printerOf;
using dorvax::test::currentPage;

// ---- Tab order ------------------------------------------------------------

// The stop a control stands for: a radio button's group (its first
// button), any other control itself.
HWND stopOf(HWND control) {
    if (!isRadio(control)) return control;
    for (HWND at = control; at; at = GetWindow(at, GW_HWNDPREV))
        if (styleOf(at) & WS_GROUP) return at;
    return control;
}

// The page's control that holds `focus` (a combo box for its edit), or null.
HWND pageControlOf(HWND page, HWND focus) {
    for (HWND at = focus; at; at = GetParent(at))
        if (GetParent(at) == page) return at;
    return nullptr;
}

// Every shown, enabled control a person works by keys is a stop (a radio
// button by its group); a hidden one, of no size included, never is.
std::vector<HWND> expectedStops(HWND page) {
    std::vector<HWND> stops;
    for (HWND control : shownControls(page)) {
        if (!IsWindowEnabled(control)) continue;
        HWND stop = stopOf(control);
        const bool tabStop = (styleOf(control) & WS_TABSTOP) != 0 || isWorkedByKeys(control);
        if (tabStop && std::find(stops.begin(), stops.end(), stop) == stops.end()) stops.push_back(stop);
    }
    return stops;
}

void press(HWND sheet, int button) { SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }

void pressTab() {
    for (DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_TAB;
        in.ki.dwFlags = flags;
        SendInput(1, &in, sizeof(INPUT));
    }
}

// ---- One sheet, step by step ----------------------------------------------

struct SeenPage {
    std::string title;
    Bytes picture;
    std::vector<std::string> faults;
    std::vector<HWND> stops;    // expected, in z-order
    std::vector<HWND> focused;  // the page stop that had the focus after each Tab (null: off the page)
    std::vector<std::string> tabFaults;
};

// One round of Tab from wherever the focus was: each stop once, no other.
std::vector<std::string> tabFaults(const SeenPage& page) {
    std::vector<std::string> faults;
    std::map<HWND, int> visits;
    std::vector<HWND> round;
    for (HWND stop : page.focused) {
        if (!stop) continue;
        if (!round.empty() && stop == round.front()) break;
        round.push_back(stop);
    }
    for (HWND stop : round) ++visits[stop];
    for (HWND stop : page.stops) {
        if (visits[stop] != 1) faults.push_back(describe(stop) + " visited " + std::to_string(visits[stop]) + " times by Tab");
    }
    for (const auto& [stop, count] : visits) {
        if (std::find(page.stops.begin(), page.stops.end(), stop) == page.stops.end())
            faults.push_back("Tab stops at " + describe(stop) + ", not a stop of the page");
    }
    return faults;
}

// Runs a sheet's modal loop: each idle of the sheet runs the next step; a
// window other than the sheet (a message box) is noted and dismissed.
class SheetDriver {
public:
    using Step = std::function<void(HWND sheet)>;
    void then(Step step) { steps_.push_back(std::move(step)); }
    void next(Step step) { steps_.push_front(std::move(step)); }

    void install() {
        dx::setModalIdleHook([this](HWND modal) {
            if (!sheet_) sheet_ = modal;
            if (modal != sheet_) {
                foreign.push_back(className(modal) + " \"" + windowText(modal) + "\"");
                return false;
            }
            if (steps_.empty()) return false;
            Step step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
            return true;
        });
    }
    bool finished() const { return steps_.empty(); }
    std::vector<std::string> foreign;

private:
    std::deque<Step> steps_;
    HWND sheet_ = nullptr;
};

int pageCount(HWND sheet) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string tabTitle(HWND sheet, int index) {
    auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    WCHAR text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return dx::utf16ToUtf8(dx::wideView(text));
}

// Tabs once per idle until the focus went round the sheet once more than
// the page has stops, noting where it landed on the page.
void tabAround(SheetDriver& driver, std::shared_ptr<std::vector<SeenPage>> pages, int presses) {
    if (presses == 0) {
        pages->back().tabFaults = tabFaults(pages->back());  // while the page's windows live
        return;
    }
    driver.next([&driver, pages, presses](HWND sheet) {
        SeenPage& seen = pages->back();
        HWND page = currentPage(sheet);
        HWND control = pageControlOf(page, GetFocus());
        seen.focused.push_back(control ? stopOf(control) : nullptr);
        pressTab();
        tabAround(driver, pages, presses - 1);
    });
}

// Selects page `index`, reads it and pictures it, then Tabs through it.
void visitPage(SheetDriver& driver, std::shared_ptr<std::vector<SeenPage>> pages, int index, const fs::path& picture) {
    driver.then([&driver, pages, index, picture](HWND sheet) {
        SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        HWND page = currentPage(sheet);
        SeenPage seen;
        seen.title = tabTitle(sheet, index);
        seen.faults = layoutFaults(page);
        seen.stops = expectedStops(page);
        if (dx::saveWindowPng(sheet, picture.string())) seen.picture = fileBytes(picture);
        pages->push_back(std::move(seen));
        // The sheet's own stops (the tab row and its buttons) come round too.
        tabAround(driver, pages, static_cast<int>(pages->back().stops.size()) + 8);
    });
}

// ---- The fixture ------------------------------------------------------------

class SheetsEndToEnd : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        name = printerOf(GetParam().record);
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(dorvax::e2e::installPackage(root.path()));
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        if (printer) ClosePrinter(printer);
    }
    void open(bool properties) {
        PRINTER_DEFAULTSW rights{nullptr, nullptr, properties ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &rights));
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        ASSERT_GT(size, 0);
        devmode.assign(static_cast<size_t>(size), 0);
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()),
                                      nullptr, DM_OUT_BUFFER),
                  IDOK);
    }
    // Shows the sheet with the driver's steps; the preferences start from
    // the printer's DEVMODE and hand theirs back in `out`.
    LONG show(bool properties, SheetDriver& driver, Bytes& out) {
        driver.install();
        LONG answer = 0;
        if (properties) {
            answer = PrinterProperties(nullptr, printer) ? IDOK : IDCANCEL;
        } else {
            Bytes in = devmode;
            out.assign(devmode.size(), 0);
            answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                         reinterpret_cast<DEVMODEW*>(in.data()),
                                         DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        }
        dx::setModalIdleHook(nullptr);
        return answer;
    }
    // Visits every page in turn (picture, layout, Tab), then runs `last`
    // (none: the sheet is left alone, which cancels it).
    std::vector<SeenPage> visitAll(bool properties, const std::string& run, SheetDriver::Step last = nullptr,
                                   LONG* answer = nullptr, Bytes* out = nullptr) {
        SheetDriver driver;
        auto pages = std::make_shared<std::vector<SeenPage>>();
        const std::string prefix = "sheets_e2e_" + std::string(GetParam().description) +
                                   (properties ? "_properties" : "_preferences");
        driver.then([&driver, pages, prefix, run, last](HWND sheet) {
            for (int i = 0; i < pageCount(sheet); ++i) {
                const fs::path dir = run.empty() ? dorvax::e2e::testOutputDir() : fs::temp_directory_path();
                visitPage(driver, pages, i, dir / (prefix + "_page_" + std::to_string(i + 1) + run + ".png"));
            }
            if (last) driver.then(last);
        });
        Bytes devmodeOut;
        const LONG shown = show(properties, driver, devmodeOut);
        if (answer) *answer = shown;
        if (out) *out = devmodeOut;
        EXPECT_TRUE(driver.finished()) << "the sheet closed before every step ran";
        for (const std::string& window : driver.foreign) ADD_FAILURE() << "a window opened over the sheet: " << window;
        return *pages;
    }
    // The first opening of the preferences seeds the watermark store with
    // the language's watermarks, and the first sheet that may write the
    // printer's data lists the file among its data files (one opened for use
    // only cannot); what a later sheet stores is judged after both.
    void settle() {
        SheetDriver driver;
        Bytes out;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
        HANDLE user = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &user, &rights));
        std::swap(user, printer);
        show(false, driver, out);
        std::swap(user, printer);
        ClosePrinter(user);
        SheetDriver lister;
        show(false, lister, out);
    }
    Stored stored() const { return {registryRows(root.path()), dataFiles(root.path())}; }
    // OK without a change stores nothing, and a DEVMODE the sheet handed
    // back comes back byte for byte.
    void okWithoutAChangeStoresTheSameBytes(bool properties) {
        SCOPED_TRACE(properties ? "printer properties" : "printing preferences");
        open(properties);
        settle();
        const Stored before = stored();
        LONG answer = 0;
        Bytes out;
        visitAll(properties, "_ok", [](HWND s) { press(s, PSBTN_OK); }, &answer, &out);
        EXPECT_EQ(answer, IDOK);
        const Stored after = stored();
        EXPECT_TRUE(after == before) << "nothing stored changed:" << changes(before, after);
        if (!properties) {
            // A DEVMODE the sheet handed back comes back byte for byte.
            devmode = out;
            visitAll(properties, "_ok", [](HWND s) { press(s, PSBTN_OK); }, &answer, &out);
            EXPECT_TRUE(out == devmode) << "the DEVMODE handed back is the one handed in: " << differences(devmode, out);
        }
        ClosePrinter(printer);
        printer = nullptr;
    }

    dxtest::MachineRoot root;
    std::u16string name;
    HANDLE printer = nullptr;
    Bytes devmode;
};

// Clicks the first shown, enabled check box or radio button of the current
// page that is not checked: a change any model's page has.
bool changeSomething(HWND sheet) {
    for (HWND control : shownControls(currentPage(sheet))) {
        const UINT type = isButton(control) ? buttonType(control) : 0;
        const bool choice = type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON;
        if (choice && IsWindowEnabled(control) && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
            SendMessageW(control, BM_CLICK, 0, 0);
            return true;
        }
    }
    return false;
}


// The checks themselves, on a window of controls laid out wrong on purpose:
// a label too long for its check box, a button over another, a control
// past the window's edge; and a roomy label passes.
TEST(SheetsLayoutChecks, FindACutLabelAnOverlapAndAControlOutside) {
    struct Control {
        const char16_t* cls;
        const char16_t* text;
        DWORD style;
        RECT at;
    };
    const Control controls[] = {
        {u"Button", u"A label far too long for its box", BS_AUTOCHECKBOX, {10, 10, 60, 30}},
        {u"Button", u"OK", BS_PUSHBUTTON, {100, 10, 180, 35}},
        {u"Button", u"Over", BS_PUSHBUTTON, {150, 20, 230, 45}},
        {u"Static", u"Past the edge", SS_LEFT, {250, 100, 400, 120}},
        {u"Button", u"Roomy", BS_AUTOCHECKBOX, {10, 100, 200, 120}},
    };
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    int id = 100;
    for (const Control& c : controls) {
        HWND control = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, c.at.left, c.at.top,
                                       c.at.right - c.at.left, c.at.bottom - c.at.top, window,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id++)), nullptr, nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
    }
    const std::vector<std::string> faults = layoutFaults(window);
    DestroyWindow(window);
    auto found = [&](const std::string& part) {
        return std::count_if(faults.begin(), faults.end(),
                             [&](const std::string& f) { return f.find(part) != std::string::npos; });
    };
    EXPECT_EQ(found("control 100 (Button \"A label far too long for its box\") needs"), 1);
    EXPECT_EQ(found("control 101 (Button \"OK\") overlaps control 102"), 1);
    EXPECT_EQ(found("control 103 (Static \"Past the edge\") lies outside the page"), 1);
    EXPECT_EQ(found("control 104"), 0);
    EXPECT_EQ(faults.size(), 3u);
}

const bool kSheetKinds[] = {false, true};  // the printing preferences, the printer properties

TEST_P(SheetsEndToEnd, EveryPageOpensLaidOutTabbedAndPicturedAlikeTwice) {
    for (bool properties : kSheetKinds) {
        SCOPED_TRACE(properties ? "printer properties" : "printing preferences");
        open(properties);
        LONG answer = 0;
        const std::vector<SeenPage> first = visitAll(properties, "", nullptr, &answer);
        // Left alone, the sheet is cancelled (PrinterProperties only says it ran).
        EXPECT_EQ(answer, properties ? IDOK : IDCANCEL);
        const std::vector<SeenPage> second = visitAll(properties, "_again");
        ClosePrinter(printer);
        printer = nullptr;
        ASSERT_EQ(first.size(), properties ? 1u : 5u);
        ASSERT_EQ(second.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            const SeenPage& page = first[i];
            SCOPED_TRACE("page " + std::to_string(i + 1) + " \"" + page.title + "\"");
            EXPECT_FALSE(page.picture.empty()) << "pictured";
            EXPECT_TRUE(page.picture == second[i].picture) << "the second run pictures the page alike";
            for (const std::string& fault : page.faults) ADD_FAILURE() << fault;
            for (const std::string& fault : page.tabFaults) ADD_FAILURE() << fault;
        }
    }
}

TEST_P(SheetsEndToEnd, OkWithoutAChangeInThePropertiesStoresTheSameBytes) { okWithoutAChangeStoresTheSameBytes(true); }

TEST_P(SheetsEndToEnd, OkWithoutAChangeInThePreferencesStoresTheSameBytes) {
    okWithoutAChangeStoresTheSameBytes(false);
}

// The printer's own DEVMODE through the preferences and OK without a change
// comes back as it went in: opening the pages stores nothing. Taking the
// DEVMODE in claims the paper's size and form name fields for the paper it
// took (the merge's rule); nothing else may differ.
TEST_P(SheetsEndToEnd, TheFirstOkHandsBackThePrintersDevmode) {
    open(false);
    LONG answer = 0;
    Bytes out;
    visitAll(false, "_ok", [](HWND s) { press(s, PSBTN_OK); }, &answer, &out);
    EXPECT_EQ(answer, IDOK);
    Bytes expected = devmode;
    reinterpret_cast<DEVMODEW*>(expected.data())->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    EXPECT_TRUE(out == expected) << "the DEVMODE handed back is the one handed in: " << differences(expected, out);
}

// A job printed with the DEVMODE of the first OK names its user by the
// login: the sheet handed back no name of its own that could stand in.
TEST_P(SheetsEndToEnd, AJobAfterTheFirstOkCarriesTheLoginAsItsUser) {
    open(false);
    LONG answer = 0;
    Bytes out;
    visitAll(false, "_ok", [](HWND s) { press(s, PSBTN_OK); }, &answer, &out);
    ASSERT_EQ(answer, IDOK);
    WCHAR login[257] = {};
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(login, &size));
    std::string user;
    for (const WCHAR* c = login; *c && user.size() < 16; ++c) user.push_back(static_cast<char>(*c));
    fs::create_directories(root.path() / "c/output");
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"After OK", u"C:\\OUTPUT\\after_ok.prn", nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::vector<std::string> users;
    for (std::string line : dorvax::e2e::pjlHeaderLines(dorvax::e2e::readFile(root.path() / "c/output/after_ok.prn"))) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.rfind("@PJL SET USERNAME=", 0) == 0) users.push_back(line);
    }
    EXPECT_EQ(users, std::vector<std::string>{"@PJL SET USERNAME=\"" + user + "\""});
}

TEST_P(SheetsEndToEnd, CancelAfterAChangeStoresNothing) {
    for (bool properties : kSheetKinds) {
        SCOPED_TRACE(properties ? "printer properties" : "printing preferences");
        open(properties);
        settle();
        const Stored before = stored();
        for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
            SheetDriver driver;
            bool changed = false;
            driver.then([&](HWND s) { changed = changeSomething(s); });
            driver.then([button](HWND s) { press(s, button); });
            Bytes out;
            const LONG answer = show(properties, driver, out);
            EXPECT_TRUE(changed);
            EXPECT_TRUE(driver.finished());
            if (button == PSBTN_CANCEL) {
                // PrinterProperties answers only whether the sheet ran.
                if (!properties) {
                    EXPECT_EQ(answer, IDCANCEL);
                }
                const Stored after = stored();
                EXPECT_TRUE(after == before) << "Cancel stored nothing:" << changes(before, after);
            } else if (properties) {
                // The same change with OK is stored: the change was one.
                EXPECT_FALSE(stored() == before) << "OK stores the change";
            } else {
                EXPECT_FALSE(out == devmode) << "OK hands the change back";
            }
        }
        ClosePrinter(printer);
        printer = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(ModelDescriptions, SheetsEndToEnd, ::testing::ValuesIn(dorvax::e2e::modelCases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return dorvax::e2e::modelCaseName(info.param); });

}  // namespace
