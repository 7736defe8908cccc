// The paper items on the real pages of an installed printer's printing
// preferences, the package's own UI control core in place, driven as a
// user drives them: a tiled booklet chosen on the Main page, 16K on the
// Paper page (printed on 8K), Ledger refused at its question, the custom
// paper dialog opened and cancelled, and OK carrying the booklet out.
#include "paper_items.h"
#include "testing/sheet_test_fixture.h"

#include <dx/messagebox.h>
#include <dx/window_system.h>
#include <dxtest/input.h>
#include <settings/setting_codes.h>
#include <win/gdi.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ps::test {
namespace {

constexpr int kBookletButton = 1009, kBookletKind = 1010;
constexpr int kPaperCombo = 2005, kCustomButton = 2007, kSizeText = 2004;
constexpr int kCustomOk = 2523;
// The custom paper dialog: width and height fields in millimetres and in
// inches, their range labels and the unit buttons.
constexpr int kWidthMm = 2504, kWidthIn = 2506, kHeightMm = 2512, kHeightIn = 2514;
constexpr int kRangeMm = 2502, kRangeIn = 2503, kMillimetresButton = 2518;
constexpr int kDuplexUnitBox = 5015, kSaddleBox = 5012;
constexpr int kFittedCombo = 2010;
constexpr int kFinisherButton = 5011, kStapleCombo = 1023;
constexpr int kOutputCombo = 2022, kPunchUnitCombo = 5014, kMemoryCombo = 5019;

std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "propsheets-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

std::u16string textOf(HWND w) {
    WCHAR b[128] = {};
    if (w) GetWindowTextW(w, b, 128);
    return b;
}

LONG privateWord(const Bytes& dm, DWORD code) {
    LONG v = 0;
    const DWORD at = ds::codeOffset(code);
    if (at + 4 <= dm.size()) std::memcpy(&v, dm.data() + at, 4);
    return v;
}

// The entry of a combo box whose item data is `data` chosen as a user does:
// the selection, then the notification to its page.
void chooseEntry(HWND page, int id, LONG data) {
    HWND box = GetDlgItem(page, id);
    const LRESULT n = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// The texts of a combo box's entries, each with its item data, and the text
// of the current entry after them.
std::vector<std::u16string> entriesOf(HWND page, int id) {
    HWND box = GetDlgItem(page, id);
    std::vector<std::u16string> out;
    const LRESULT n = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        WCHAR b[128] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b));
        const LRESULT data = SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        out.push_back(std::u16string(b) + u"=" + static_cast<char16_t>(u'0' + data));
    }
    out.push_back(textOf(box));
    return out;
}

class PaperSheet : public SheetFixture {
protected:
    void SetUp() override {
        setUpInstalled();
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        dx::resetMessageBoxes();
        SheetFixture::TearDown();
    }

    // One step a time the sheet's loop is idle; the message boxes answer by
    // script (the hook leaves them alone).
    void drive(std::vector<std::function<void(HWND sheet, HWND modal)>> steps) {
        step = 0;
        dx::setModalIdleHook([steps = std::move(steps), this](HWND modal) {
            if (step >= steps.size()) return false;
            if (sheetWindow == nullptr) sheetWindow = modal;
            const bool box = modal != sheetWindow && GetDlgItem(modal, kCustomOk) == nullptr;
            if (box) return false;
            steps[step++](sheetWindow, modal);
            return true;
        });
    }
    static HWND currentPage(HWND sheet) {
        return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    void save(HWND w, const char* file) { dx::saveWindowPng(w, (pictureDir() / file).string()); }

    HWND sheetWindow = nullptr;
    std::size_t step = 0;
};

TEST_F(PaperSheet, ATiledBookletOn16KPrintsOn8KAndLedgerIsRefused) {
    // The printer's duplex unit, switched on on its Configuration page: a
    // booklet needs it.
    bool unitBefore = true;
    drive({
        [&](HWND sheet, HWND) {
            HWND box = GetDlgItem(currentPage(sheet), kDuplexUnitBox);
            unitBefore = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            PostMessageW(box, BM_CLICK, 0, 0);
        },
        [&](HWND sheet, HWND) {
            save(sheet, "propsheets_paper_events_configuration_duplex.png");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    EXPECT_FALSE(unitBefore) << "the printer starts without its duplex unit";
    sheetWindow = nullptr;

    bool kindShown = false, dialogSeen = false;
    std::vector<std::u16string> fitted;
    std::u16string paperShown, sizeText;
    drive({
        [&](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kBookletButton), BM_CLICK, 0, 0); },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            kindShown = IsWindowVisible(GetDlgItem(page, kBookletKind)) != FALSE;
            save(sheet, "propsheets_paper_events_main_booklet.png");
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
        },
        [&](HWND sheet, HWND) {
            fitted.push_back(textOf(GetDlgItem(currentPage(sheet), kFittedCombo)));
            chooseEntry(currentPage(sheet), kPaperCombo, paper::k16K);
        },
        [&](HWND sheet, HWND) {
            fitted.push_back(textOf(GetDlgItem(currentPage(sheet), kFittedCombo)));
            dx::scriptMessageBoxAnswers({IDCANCEL});
            chooseEntry(currentPage(sheet), kPaperCombo, paper::kLedger);
        },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            paperShown = textOf(GetDlgItem(page, kPaperCombo));
            fitted.push_back(textOf(GetDlgItem(page, kFittedCombo)));
            save(sheet, "propsheets_paper_events_paper_booklet.png");
            PostMessageW(GetDlgItem(page, kCustomButton), BM_CLICK, 0, 0);
        },
        [&](HWND, HWND modal) {
            dialogSeen = GetDlgItem(modal, kCustomOk) != nullptr;
            save(modal, "propsheets_paper_events_custom_paper.png");
            PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
        },
        [&](HWND sheet, HWND) {
            sizeText = textOf(GetDlgItem(currentPage(sheet), kSizeText));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(kindShown) << "the booklet kind shows with a booklet";
    EXPECT_TRUE(dialogSeen) << "the custom paper dialog opened";
    EXPECT_EQ(paperShown, u"16K");
    EXPECT_EQ(fitted, (std::vector<std::u16string>{u"Doble carta", u"8K", u"8K"})) << "the sheet of the booklet";
    EXPECT_EQ(sizeText, customSizeText(privateWord(out, ds::devmodeCode("iPaperWidth")),
                                       privateWord(out, ds::devmodeCode("iPaperHeight")), 0));
    std::vector<std::u16string> shown;
    for (const dx::MessageBoxRecord& r : dx::shownMessageBoxes()) shown.push_back(r.text);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 20), std::u16string(u"Este tamaño de papel").substr(0, 20));
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iDuplex")), 3);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPamphlet")), 0);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iJFOption")), 7);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperSize")), paper::k16K);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iMultiPaperInd")), paper::k8K);
}

// The custom size text's hook sits hidden over the paper list; a change on
// the page refreshes every item, and the hook stays hidden: the list is
// still the control a click on it reaches.
TEST_F(PaperSheet, AfterAChangeThePaperListIsNotCoveredByItsHook) {
    constexpr int kSizeTextHook = 2003, kLandscape = 2013;
    bool hookShown = true;
    HWND reached = nullptr, list = nullptr;
    drive({
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
        [&](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kLandscape), BM_CLICK, 0, 0); },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            hookShown = IsWindowVisible(GetDlgItem(page, kSizeTextHook)) != FALSE;
            list = GetDlgItem(page, kPaperCombo);
            RECT r{};
            GetWindowRect(list, &r);
            reached = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            save(sheet, "propsheets_paper_events_paper_after_change.png");
        },
    });
    LONG result = 0;
    documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_FALSE(hookShown) << "the hook stays hidden";
    EXPECT_TRUE(reached == list || IsChild(list, reached)) << "a click on the paper list reaches it";
}

// Two-sided printing and the booklet need the duplex unit: without it
// their buttons are disabled and only one-sided can be chosen; once the
// printer properties install it, all four can.
TEST_F(PaperSheet, TheTwoSidedButtonsWaitForTheDuplexUnit) {
    const auto enabledStyles = [&] {
        std::vector<bool> enabled;
        drive({[&](HWND sheet, HWND) {
            for (int id = 1006; id <= 1009; ++id) enabled.push_back(IsWindowEnabled(GetDlgItem(currentPage(sheet), id)) != FALSE);
        }});
        LONG result = 0;
        documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
        sheetWindow = nullptr;
        return enabled;
    };
    EXPECT_EQ(enabledStyles(), (std::vector<bool>{true, false, false, false})) << "without the duplex unit";
    drive({
        [&](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kDuplexUnitBox), BM_CLICK, 0, 0); },
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
    });
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    sheetWindow = nullptr;
    EXPECT_EQ(enabledStyles(), (std::vector<bool>{true, true, true, true})) << "with the duplex unit";
}

TEST_F(PaperSheet, TheCustomPaperDialogsOkChoosesCustomPaperAndShowsItsSize) {
    bool hiddenBefore = false, shownAfter = false;
    std::u16string sizeText, paperShown;
    drive({
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            hiddenBefore = IsWindowVisible(GetDlgItem(page, kSizeText)) == FALSE;
            PostMessageW(GetDlgItem(page, kCustomButton), BM_CLICK, 0, 0);
        },
        [&](HWND, HWND modal) { PostMessageW(GetDlgItem(modal, kCustomOk), BM_CLICK, 0, 0); },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            shownAfter = IsWindowVisible(GetDlgItem(page, kSizeText)) != FALSE;
            sizeText = textOf(GetDlgItem(page, kSizeText));
            paperShown = textOf(GetDlgItem(page, kPaperCombo));
            save(sheet, "propsheets_paper_events_paper_custom.png");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(hiddenBefore) << "no size text for a standard paper";
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(paperShown, u"Papel personalizado");
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperSize")), paper::kCustom);
    // The dialog opened in inches (the model's default paper is Letter);
    // the page shows the size in the units the dialog left.
    EXPECT_EQ(sizeText, customSizeText(privateWord(out, ds::devmodeCode("iPaperWidth")),
                                       privateWord(out, ds::devmodeCode("iPaperHeight")), 1));
}

// What the custom paper dialog shows of its size fields: the text of each
// field, or "hidden".
std::vector<std::u16string> sizeFields(HWND dialog) {
    std::vector<std::u16string> out;
    for (int id : {kWidthMm, kHeightMm, kWidthIn, kHeightIn, kRangeMm, kRangeIn}) {
        HWND w = GetDlgItem(dialog, id);
        out.push_back(IsWindowVisible(w) ? (id == kRangeMm || id == kRangeIn ? u"shown" : textOf(w)) : u"hidden");
    }
    return out;
}

// The size fields show the stored size in the unit chosen, follow a change
// of unit, and store what is typed; OK carries the size to the Paper page.
TEST_F(PaperSheet, TheCustomPaperFieldsShowAndStoreTheSizeInTheChosenUnit) {
    std::vector<std::vector<std::u16string>> seen;
    std::u16string sizeText;
    drive({
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
        [&](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kCustomButton), BM_CLICK, 0, 0); },
        // The model's default paper is Letter: the dialog opens in inches
        // with the Letter size.
        [&](HWND, HWND modal) {
            seen.push_back(sizeFields(modal));
            SetWindowTextW(GetDlgItem(modal, kWidthIn), u"8.00");
            SetWindowTextW(GetDlgItem(modal, kHeightIn), u"10.00");
        },
        [&](HWND, HWND modal) {
            save(modal, "propsheets_paper_events_custom_inches.png");
            PostMessageW(GetDlgItem(modal, kMillimetresButton), BM_CLICK, 0, 0);
        },
        [&](HWND, HWND modal) {
            seen.push_back(sizeFields(modal));
            // Below the smallest custom width: the setting keeps the smallest.
            SetWindowTextW(GetDlgItem(modal, kWidthMm), u"50");
            SetWindowTextW(GetDlgItem(modal, kWidthMm), u"210.0");
        },
        [&](HWND, HWND modal) {
            seen.push_back(sizeFields(modal));
            save(modal, "propsheets_paper_events_custom_millimetres.png");
            PostMessageW(GetDlgItem(modal, kCustomOk), BM_CLICK, 0, 0);
        },
        [&](HWND sheet, HWND) {
            sizeText = textOf(GetDlgItem(currentPage(sheet), kSizeText));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, IDOK);
    using Fields = std::vector<std::u16string>;
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Fields{u"hidden", u"hidden", u"8.50", u"11.00", u"hidden", u"shown"}));
    EXPECT_EQ(seen[1], (Fields{u"203.2", u"254.0", u"hidden", u"hidden", u"shown", u"hidden"}));
    EXPECT_EQ(seen[2], (Fields{u"210.0", u"254.0", u"hidden", u"hidden", u"shown", u"hidden"}));
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperSize")), paper::kCustom);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperWidth")), 2480);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperHeight")), 3000);
    EXPECT_EQ(sizeText, u"210.0 x 254.0 mm");
}

// The Configuration page offers the memory sizes and, with the saddle
// finisher they mount on, the punch units, and the Paper page the output
// trays, each entry standing for its setting's value; a choice is kept (a
// tray the installed units allow), and a punch unit goes with the saddle
// finisher.
TEST_F(PaperSheet, TheTrayPunchAndMemoryListsOfferTheirChoices) {
    std::vector<std::u16string> punchAlone, punch, memory, punchAfter, memoryAfter, punchGone;
    drive({
        [&](HWND sheet, HWND) {
            punchAlone = entriesOf(currentPage(sheet), kPunchUnitCombo);
            PostMessageW(GetDlgItem(currentPage(sheet), kSaddleBox), BM_CLICK, 0, 0);
        },
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            punch = entriesOf(page, kPunchUnitCombo);
            memory = entriesOf(page, kMemoryCombo);
            chooseEntry(page, kPunchUnitCombo, 2);
            chooseEntry(page, kMemoryCombo, 4);
        },
        [&](HWND sheet, HWND) {
            save(sheet, "propsheets_paper_events_configuration_lists.png");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    sheetWindow = nullptr;
    drive({
        [&](HWND sheet, HWND) {
            HWND page = currentPage(sheet);
            punchAfter = entriesOf(page, kPunchUnitCombo);
            memoryAfter = entriesOf(page, kMemoryCombo);
            // Without the saddle finisher the duplex unit it brought stays,
            // which the left tray needs.
            PostMessageW(GetDlgItem(page, kSaddleBox), BM_CLICK, 0, 0);
        },
        [&](HWND sheet, HWND) {
            punchGone = entriesOf(currentPage(sheet), kPunchUnitCombo);
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    sheetWindow = nullptr;
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(punchAlone, (Texts{u"Ninguna=0", u"Ninguna"})) << "no punch unit without the saddle finisher";
    EXPECT_EQ(punch, (Texts{u"Ninguna=0", u"VX-HK4A=1", u"VX-HK4B=2", u"VX-HK4C=3", u"VX-HK4D=4", u"Ninguna"}));
    EXPECT_EQ(memory, (Texts{u"  32 MB RAM=0", u"  64 MB RAM=1", u"  96 MB RAM=2", u"128 MB RAM=3", u"160 MB RAM=4",
                             u"192 MB RAM=5", u"256 MB RAM=6", u"320 MB RAM=7", memory.back()}));
    ASSERT_FALSE(punchAfter.empty());
    ASSERT_FALSE(memoryAfter.empty());
    EXPECT_EQ(punchAfter.back(), u"VX-HK4B");
    EXPECT_EQ(memoryAfter.back(), u"160 MB RAM");
    EXPECT_EQ(punchGone, (Texts{u"Ninguna=0", u"Ninguna"})) << "the punch unit went with the saddle finisher";

    std::vector<std::u16string> trays;
    drive({
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
        [&](HWND sheet, HWND) {
            trays = entriesOf(currentPage(sheet), kOutputCombo);
            chooseEntry(currentPage(sheet), kOutputCombo, 1);
        },
        [&](HWND sheet, HWND) {
            save(sheet, "propsheets_paper_events_paper_output.png");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, IDOK);
    // Without a finisher, a saddle finisher or a mailbox only the centre
    // tray and, with the duplex unit, the left tray are offered.
    EXPECT_EQ(trays, (std::vector<std::u16string>{u"Bandeja central=0", u"Bandeja izquierda=1", u"Bandeja central"}))
        << "the printer has no finisher: the centre tray";
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperOutput")), 1);
}

// On a printer configured with the finisher, a staple chosen on the Main
// page and OK; a page printed with that DEVMODE names the staple and the
// finisher's offset tray in its PJL header.
TEST_F(PaperSheet, AStapleChosenOnTheMainPageReachesTheJobsPjlHeader) {
    drive({
        [&](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kFinisherButton), BM_CLICK, 0, 0); },
        [&](HWND sheet, HWND) { SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
    });
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    sheetWindow = nullptr;

    drive({
        [&](HWND sheet, HWND) {
            dx::scriptMessageBoxAnswers({IDOK});
            chooseEntry(currentPage(sheet), kStapleCombo, 1);
        },
        [&](HWND sheet, HWND) {
            save(sheet, "propsheets_paper_events_main_staple.png");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        },
    });
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u) << "the finisher's capacity";
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iStaple")), 1);
    EXPECT_EQ(privateWord(out, ds::devmodeCode("iPaperOutput")), 3);

    std::filesystem::create_directories(root.path() / "c/output");
    HDC dc = CreateDCW(nullptr, name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(out.data()));
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Stapled", u"C:\\OUTPUT\\stapled.prn", nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    EXPECT_GT(StartPage(dc), 0);
    Rectangle(dc, 100, 100, 400, 300);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::ifstream file(root.path() / "c/output/stapled.prn", std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string header = job.substr(0, job.find("%!PS"));
    EXPECT_NE(header.find("@PJL SET JOBSTAPLE=STAPLELEFT\r\n"), std::string::npos) << header;
    EXPECT_NE(header.find("@PJL SET OUTTRAY=TRAY5\r\n"), std::string::npos) << header;
}


// The field focused, its text selected and replaced by `typed`, key by key
// (Delete for an empty text).
void retype(HWND edit, std::u16string_view typed) {
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    if (typed.empty()) dxtest::pressKey(VK_DELETE);
    dxtest::typeChars(typed);
}
// A number's text with the decimal comma read as a point.
std::u16string withPoint(std::u16string t) {
    for (char16_t& c : t)
        if (c == u',') c = u'.';
    return t;
}

enum class Leave { Tab, Click, Ok };
const char* nameOf(Leave l) { return l == Leave::Tab ? "Tab" : l == Leave::Click ? "click elsewhere" : "OK"; }

// A numeric field emptied, typed above its maximum or below its minimum and
// then left, by Tab, by a click on another control or by a click on OK:
// once left it shows the setting it holds, formatted (the minimum for an
// emptied field, the limit for one past it), and OK stores that setting.
// The copies on the Main page (1 to 999: the field takes three digits, so
// the fourth of "1234" is refused and no text passes the maximum) and the
// custom paper's width in millimetres (98.4 to 297.0 mm, 1162 to 3508
// device units), in its dialog.
TEST_F(PaperSheet, ANumberEmptiedOrPastItsLimitShowsTheSettingOnceLeft) {
    using Step = std::function<void(HWND sheet, HWND modal)>;
    struct Row {
        std::u16string typed, shown;
        LONG stored;
    };
    struct Field {
        const char* name;
        std::vector<Step> open;        // to the field's window
        bool inDialog;                 // the field's window is the modal dialog, else the current page
        int edit, elsewhere, ok;       // the field, a control to click, the window's OK
        std::function<LONG(Bytes&)> stored;
        std::vector<Row> rows;
    };
    const Field fields[] = {
        {"copies", {}, false, 1003, 1019, IDOK, [](Bytes& dm) { return LONG{publicOf(dm).dmCopies}; },
         {{u"", u"1", 1}, {u"1234", u"123", 123}, {u"0", u"1", 1}}},
        {"width",
         {[](HWND sheet, HWND) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
          [](HWND sheet, HWND) { PostMessageW(GetDlgItem(currentPage(sheet), kCustomButton), BM_CLICK, 0, 0); },
          [](HWND, HWND modal) { PostMessageW(GetDlgItem(modal, kMillimetresButton), BM_CLICK, 0, 0); }},
         true, kWidthMm, kHeightMm, kCustomOk,
         [](Bytes& dm) {
             EXPECT_EQ(privateWord(dm, ds::devmodeCode("iPaperSize")), paper::kCustom);
             return privateWord(dm, ds::devmodeCode("iPaperWidth"));
         },
         {{u"", u"98.4", 1162}, {u"500", u"297.0", 3508}, {u"50", u"98.4", 1162}}},
    };
    for (const Field& f : fields)
        for (Leave leave : {Leave::Tab, Leave::Click, Leave::Ok})
            for (const Row& row : f.rows) {
                SCOPED_TRACE(std::string(f.name) + " '" + std::string(row.typed.begin(), row.typed.end()) +
                             "' left by " + nameOf(leave));
                auto window = [&](HWND sheet, HWND modal) { return f.inDialog ? modal : currentPage(sheet); };
                std::u16string shown;
                bool focusLeft = false;
                sheetWindow = nullptr;
                std::vector<Step> steps = f.open;
                steps.push_back([&](HWND sheet, HWND modal) { retype(GetDlgItem(window(sheet, modal), f.edit), row.typed); });
                steps.push_back([&](HWND sheet, HWND modal) {
                    if (leave == Leave::Tab) dxtest::pressKey(VK_TAB);
                    if (leave == Leave::Click) dxtest::clickCentre(GetDlgItem(window(sheet, modal), f.elsewhere));
                    if (leave == Leave::Ok) dxtest::clickCentre(GetDlgItem(f.inDialog ? modal : sheet, f.ok));
                });
                if (leave != Leave::Ok)
                    steps.push_back([&](HWND sheet, HWND modal) {
                        HWND edit = GetDlgItem(window(sheet, modal), f.edit);
                        shown = withPoint(textOf(edit));
                        focusLeft = GetFocus() != edit;
                        dxtest::clickCentre(GetDlgItem(f.inDialog ? modal : sheet, f.ok));
                    });
                if (f.inDialog) steps.push_back([](HWND sheet, HWND) { dxtest::clickCentre(GetDlgItem(sheet, IDOK)); });
                drive(steps);
                LONG result = 0;
                Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
                EXPECT_EQ(result, IDOK);
                if (leave != Leave::Ok) {
                    EXPECT_TRUE(focusLeft);
                    EXPECT_EQ(shown, row.shown);
                }
                EXPECT_EQ(f.stored(out), row.stored);
            }
}

}  // namespace
}  // namespace ps::test
