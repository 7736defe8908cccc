// The installed printers' own sheets: the radio groups and check boxes of
// the model's pages show the printer's settings, and a click by SendInput
// followed by OK reaches the DEVMODE DocumentPropertiesW hands back, or the
// printer's "PrinterData".
#include "testing/printer_sheet.h"

#include <dx/messagebox.h>

#include <settings/setting_codes.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/prsht.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_input.h>
#include <win/modules.h>
#include <win/resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace dorvax::test;

// Sample job secrets: the test of the Save button puts them into the sheet's input settings and
// then searches the stored set for their digits.
constexpr char kPin[] = "73519";
constexpr char kAccount[] = "86420";

// Looks the control up on the page that is showing, so a step has to turn to the right page before
// it asks.
bool checked(HWND sheet, int id) {
    return SendMessageW(GetDlgItem(currentPage(sheet), id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

class ModelSheets : public InstalledPrinterSheet {};

TEST_F(ModelSheets, LandscapeChosenOnThePaperPageReachesTheDevmode) {
    // The steps run in order while preferences() below has the sheet open. The first turns to the
    // page with index 1, counted from 0, and the second works on that page's controls.
    script({
        [](HWND s) { SendMessageW(s, PSM_SETCURSEL, 1, 0); },
        [](HWND s) {
            EXPECT_TRUE(checked(s, 2012)) << "the printer's portrait shows";
            EXPECT_FALSE(checked(s, 2013));
            savePicture(s, "controls_choice_model_paper_before.png");
            clickControl(s, 2013);
            EXPECT_TRUE(checked(s, 2013));
            EXPECT_FALSE(checked(s, 2012));
            savePicture(s, "controls_choice_model_paper_landscape.png");
        },
    });
    // Returns after the sheet has closed, so the steps above have to be set first.
    const std::vector<BYTE> out = preferences();
    expectScriptRan();
    DEVMODEW dm{};
    // Copies the public part alone, which stands at the front of the longer settings buffer.
    std::memcpy(&dm, out.data(), sizeof dm);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(ModelSheets, DuplexAndAnAdvancedCheckBoxReachTheDevmode) {
    // Duplex printing needs the duplex unit of the printer properties.
    script({[](HWND s) {
        // A click toggles the box, so it is clicked only when clear; an unconditional click would
        // take away a unit that is already there.
        if (!checked(s, 5015)) clickControl(s, 5015);
        EXPECT_TRUE(checked(s, 5015));
    }});
    // This sheet has to be finished and stored before the preferences open below, since they
    // depend on the unit.
    ASSERT_TRUE(PrinterProperties(nullptr, printer));
    expectScriptRan();
    constexpr DWORD kDuplex = ds::devmodeCode("iDuplex");
    constexpr DWORD kMirror = ds::devmodeCode("fMirrorVertical");
    std::vector<BYTE> before(static_cast<size_t>(size));
    // Without DM_IN_PROMPT the call shows no sheet and just hands back the printer's present
    // settings, the state the later checks compare with.
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(before.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    const LONG duplexBefore = wordAt(before, kDuplex);
    const LONG mirrorBefore = wordAt(before, kMirror);
    // The buttons' ids are 1006 plus the setting's value, and the button picked differs from the
    // one showing. A setting of 1 shows 1007, so 1006 is clicked and 0 expected; a setting of 0
    // shows 1006, so 1007 is clicked and 1 expected.
    const int duplexButton = duplexBefore == 1 ? 1006 : 1007;
    // Starts as false, so the check after the sheet also fails when the step that sets it did not
    // run.
    bool mirrorShown = false;
    script({
        [&](HWND s) {
            EXPECT_TRUE(checked(s, 1006 + duplexBefore)) << "the printer's duplex shows";
            clickControl(s, duplexButton);
            EXPECT_TRUE(checked(s, duplexButton));
            savePicture(s, "controls_choice_model_main.png");
            // Turned at the end of this step, so that the next one finds the page with index 2
            // showing.
            SendMessageW(s, PSM_SETCURSEL, 2, 0);
        },
        [&](HWND s) {
            mirrorShown = checked(s, 3003) == (mirrorBefore > 0);
            clickControl(s, 3003);
            savePicture(s, "controls_choice_model_advanced.png");
        },
    });
    const std::vector<BYTE> out = preferences();
    expectScriptRan();
    EXPECT_TRUE(mirrorShown) << "the check box showed the printer's setting";
    EXPECT_EQ(wordAt(out, kDuplex), duplexButton - 1006);
    // One click flips the setting: 0 before has to become greater than 0, and 1 before has to
    // become 0 or less. Only the sign is compared, not the exact number.
    EXPECT_EQ(wordAt(out, kMirror) > 0, !(mirrorBefore > 0));
}

TEST_F(ModelSheets, AUnitCheckBoxOfThePrinterPropertiesChangesPrinterData) {
    // The raw bytes of the printer's stored data; comparing them as a whole shows a change without
    // knowing where the unit is kept.
    const std::vector<BYTE> before = printerData(printer);
    bool wasChecked = false;
    script({
        [&](HWND s) {
            wasChecked = checked(s, 5007);
            clickControl(s, 5007);
            EXPECT_NE(checked(s, 5007), wasChecked);
            savePicture(s, "controls_choice_model_configuration.png");
        },
    });
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    expectScriptRan();
    EXPECT_NE(printerData(printer), before) << "OK stored the unit";
    // Starts as the old state, so the last check fails if the second sheet's step does not run.
    bool nowChecked = wasChecked;
    script({[&](HWND s) { nowChecked = checked(s, 5007); }});
    PrinterProperties(nullptr, printer);
    EXPECT_NE(nowChecked, wasChecked) << "the next sheet shows the stored unit";
}

// The printer properties have an Apply button, as the spooler's own sheet
// has: it comes on with a change, stores the printer data as OK would and
// leaves the sheet open; the next change is Apply's again.
TEST_F(ModelSheets, ApplyOnThePrinterPropertiesStoresAndLeavesTheSheetOpen) {
    const std::vector<BYTE> before = printerData(printer);
    // Each flag starts as the opposite of what is expected below, so a step that is skipped cannot
    // pass for a success.
    bool applyShown = false, applyBeforeChange = true, applyAfterChange = false, openAfterApply = false;
    bool applyAfterApply = true;
    std::vector<BYTE> applied;
    script({
        [&](HWND s) {
            HWND apply = GetDlgItem(s, IDC_PROPSHEET_APPLYNOW);
            applyShown = apply != nullptr && IsWindowVisible(apply);
            applyBeforeChange = apply != nullptr && IsWindowEnabled(apply);
            clickControl(s, 5007);
            applyAfterChange = apply != nullptr && IsWindowEnabled(apply);
            if (apply != nullptr) SendMessageW(apply, BM_CLICK, 0, 0);
            // Lets the messages the click gave rise to be handled before the next step looks at
            // the result.
            pump();
        },
        [&](HWND s) {
            openAfterApply = IsWindow(s) && IsWindowVisible(s);
            // Read while the sheet is still open, so a change seen here comes from Apply and not
            // from the OK that ends the sheet.
            applied = printerData(printer);
            applyAfterApply = IsWindowEnabled(GetDlgItem(s, IDC_PROPSHEET_APPLYNOW)) != FALSE;
            savePicture(s, "controls_choice_model_configuration_applied.png");
        },
    });
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    expectScriptRan();
    EXPECT_TRUE(applyShown) << "the sheet has an Apply button";
    EXPECT_FALSE(applyBeforeChange) << "nothing to apply yet";
    EXPECT_TRUE(applyAfterChange) << "a change turns Apply on";
    EXPECT_TRUE(openAfterApply) << "Apply leaves the sheet open";
    EXPECT_NE(applied, before) << "Apply stored the unit";
    EXPECT_FALSE(applyAfterApply) << "applied: nothing left to apply";
    EXPECT_EQ(printerData(printer), applied) << "OK without a further change keeps what Apply stored";
}

// Automatic configuration without the status monitor installed: the click
// is answered, in the box that says the configuration was not updated, and
// the units stay as they were.
TEST_F(ModelSheets, AutomaticConfigurationWithoutTheMonitorSaysNothingWasUpdated) {
    const std::vector<BYTE> before = printerData(printer);
    // Clears the record of earlier boxes; the check below expects exactly one.
    dx::resetMessageBoxes();
    std::u16string caption;
    script({
        [&](HWND s) { clickControl(s, 5021); },
        [&](HWND box) {
            WCHAR text[64] = {};
            GetWindowTextW(box, text, 64);
            caption = text;
            savePicture(box, "propsheets_automatic_configuration_no_monitor.png");
            // Answers the box as its OK button would, so that the click's handler can go on and
            // the sheet can close.
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        },
    });
    EXPECT_TRUE(PrinterProperties(nullptr, printer));
    expectScriptRan();
    // The expected text and caption come from the installed language module's string table, so the
    // test compares with what the package ships and holds no wording of its own. LoadStringW
    // copies both into the buffers, which is why the module can be freed before the comparison.
    HMODULE language = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL");
    ASSERT_NE(language, nullptr);
    WCHAR wanted[512] = {}, title[64] = {};
    LoadStringW(language, 7408, wanted, 512);
    LoadStringW(language, 7379, title, 64);
    FreeLibrary(language);
    const std::vector<dx::MessageBoxRecord> boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "one box, never silence";
    EXPECT_EQ(boxes[0].text, std::u16string(wanted));
    EXPECT_EQ(boxes[0].caption, std::u16string(title));
    EXPECT_EQ(caption, std::u16string(title));
    EXPECT_EQ(printerData(printer), before) << "nothing configured, nothing stored";
}

// A push button's click counter is watched by a dialog trigger: the click
// opens the button's dialog over the sheet.
TEST_F(ModelSheets, ACountedButtonClickOpensItsDialog) {
    HWND opened = nullptr;
    HWND sheetWindow = nullptr;
    script({
        [&](HWND s) {
            sheetWindow = s;
            SendMessageW(s, PSM_SETCURSEL, 1, 0);
        },
        [&](HWND s) { clickControl(s, 2007); },
        [&](HWND s) {
            opened = s;
            savePicture(s, "controls_text_items_model_dialog.png");
            // Posted, not sent: the call returns at once, and the dialog is cancelled later, when
            // the message is taken from the queue.
            PostMessageW(s, WM_COMMAND, IDCANCEL, 0);
        },
    });
    preferences();
    expectScriptRan();
    EXPECT_NE(opened, nullptr);
    // Without this check a step that was handed the sheet again would count as an opened dialog.
    EXPECT_NE(opened, sheetWindow) << "the button's dialog, not the sheet";
}

}  // namespace

// Save on the Main page opens the settings-name dialog; the name typed there
// and OK store a user settings set that the set combo box then offers.
TEST_F(ModelSheets, SaveOnTheMainPageStoresANamedSet) {
    HWND sheetWindow = nullptr;
    HWND named = nullptr;
    LRESULT setsBefore = -1, setsAfter = -1;
    script({
        [&](HWND s) {
            sheetWindow = s;
            // Taken before Save is pressed; the count after it has to be one higher.
            setsBefore = SendMessageW(GetDlgItem(currentPage(s), 1014), CB_GETCOUNT, 0, 0);
            clickControl(s, 1015);
        },
        [&](HWND d) {
            named = d;
            ASSERT_NE(GetDlgItem(d, 1502), nullptr) << "the settings-name dialog";
            savePicture(d, "propsheets_user_settings_name_dialog.png");
            // Keyboard input goes to the window with the focus, so the name's edit box has to have
            // it before SendInput.
            SetFocus(GetDlgItem(d, 1502));
            std::vector<INPUT> keys;
            // The virtual key codes of letters are their capitals, and no Shift is held, so the
            // five keys type "quiet". Each gives a press and a release, ten INPUT records in all.
            for (WORD key : {WORD{'Q'}, WORD{'U'}, WORD{'I'}, WORD{'E'}, WORD{'T'}}) {
                INPUT down{}, up{};
                down.type = up.type = INPUT_KEYBOARD;
                down.ki.wVk = up.ki.wVk = key;
                up.ki.dwFlags = KEYEVENTF_KEYUP;
                keys.push_back(down);
                keys.push_back(up);
            }
            SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
            // The keys reach the edit box only when their messages are handled, and the OK button
            // checked below depends on the typed text.
            pump();
            savePicture(d, "propsheets_user_settings_name_typed.png");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK))) << "a typed name can be saved";
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        },
        [&](HWND s) {
            setsAfter = SendMessageW(GetDlgItem(currentPage(s), 1014), CB_GETCOUNT, 0, 0);
            savePicture(s, "propsheets_user_settings_saved.png");
        },
    });
    // The job secrets of the sheet's settings must not reach the stored set.
    std::vector<BYTE> in(static_cast<size_t>(size));
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(in.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    // The values are narrow strings, copied with their terminating zero: sizeof kPin is 6 for five
    // digits.
    std::memcpy(in.data() + ds::codeOffset(ds::devmodeCode("szPinNumber")), kPin, sizeof kPin);
    std::memcpy(in.data() + ds::codeOffset(ds::devmodeCode("szAccountNumber")), kAccount, sizeof kAccount);
    std::vector<BYTE> out(static_cast<size_t>(size));
    // The sheet starts from the buffer with the secrets in it, so the set saved by the script is
    // made while they are present.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    expectScriptRan();
    EXPECT_NE(named, nullptr);
    EXPECT_NE(named, sheetWindow) << "the name dialog, not the sheet";
    EXPECT_EQ(setsAfter, setsBefore + 1) << "the saved set is offered";

    const std::u16string key = u"Software\\NORVA\\" + name + u"\\PrinterUI";
    HKEY user = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &user), ERROR_SUCCESS);
    DWORD type = 0, bytes = 0;
    // With no data buffer the call gives just the type and the size; the second call below fetches
    // the bytes.
    EXPECT_EQ(RegQueryValueExW(user, u"UserSettings_quiet", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
    std::vector<BYTE> stored(bytes);
    RegQueryValueExW(user, u"UserSettings_quiet", nullptr, &type, stored.data(), &bytes);
    RegCloseKey(user);
    EXPECT_EQ(type, DWORD{REG_MULTI_SZ});
    // An empty list of this type is a lone UTF-16 zero, 2 bytes, so anything stored makes it
    // longer.
    EXPECT_GT(bytes, 2u) << "the set's settings are stored";
    const std::string text(stored.begin(), stored.end());
    for (const char* secret : {kPin, kAccount}) {
        std::string wide;
        // Puts a zero byte after each digit, the way UTF-16LE stores it, so the search finds a
        // secret in either width: "73" becomes 37 00 33 00 in hexadecimal.
        for (const char* c = secret; *c; ++c) wide += std::string{*c, '\0'};
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        EXPECT_EQ(text.find(wide), std::string::npos) << secret;
    }

    LRESULT offered = -1;
    // A start index of -1 searches the whole list. The result is an index from 0 up, or -1 when
    // the name is not there, which is also the value offered starts with.
    script({[&](HWND s) { offered = SendMessageW(GetDlgItem(currentPage(s), 1014), CB_FINDSTRINGEXACT,
                                                  static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"quiet")); }});
    preferences();
    EXPECT_GE(offered, 0) << "the next sheet offers the stored set";
}

// Cancel in the name dialog stores nothing, and the Save press is answered:
// a later change on the page opens no dialog.
TEST_F(ModelSheets, ACancelledNameStoresNothingAndOpensNoMoreDialogs) {
    HWND sheetWindow = nullptr;
    int dialogs = 0;
    bool clickedOn = false;
    script({
        [&](HWND s) {
            sheetWindow = s;
            clickControl(s, 1015);
        },
        [&](HWND d) {
            if (d != sheetWindow) ++dialogs;
            // Gives Cancel a name to drop; the registry is searched for that name at the end.
            SetDlgItemTextW(d, 1502, u"dropped");
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDCANCEL)));
        },
        [&](HWND s) {
            clickedOn = s == sheetWindow;
            // Changes a setting on the page, which would bring the name dialog up again if the
            // earlier press of Save were still pending.
            if (clickedOn) clickControl(s, 1019);
        },
        [&](HWND s) {
            // Normally the sheet itself, and then there is nothing to do. A second dialog is
            // counted and cancelled, so the test fails on the count instead of waiting for an
            // answer.
            if (s != sheetWindow) {
                ++dialogs;
                SendMessageW(s, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        },
    });
    preferences();
    expectScriptRan();
    EXPECT_TRUE(clickedOn) << "the sheet came back after Cancel";
    EXPECT_EQ(dialogs, 1) << "one name dialog, for the one Save press";
    const std::u16string key = u"Software\\NORVA\\" + name + u"\\PrinterUI";
    HKEY user = nullptr;
    // A missing key is as good as a missing value, as it shows that nothing was stored for this
    // printer.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &user) == ERROR_SUCCESS) {
        EXPECT_NE(RegQueryValueExW(user, u"UserSettings_dropped", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        RegCloseKey(user);
    }
}
