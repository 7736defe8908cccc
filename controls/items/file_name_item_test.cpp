// The file-name item on a real sheet page: the Browse button runs the
// system's file dialog configured from the item's texts (driven through the
// modal idle hook), typed names store on EN_UPDATE, and the hook a host
// gives its own dialogs follows the chosen file type.
#include "items/builtin_types.h"
#include "items/item_test_support.h"

#include "controls/legacy_look.h"
#include "controls/module_frame.h"
#include "controls/sheet_overrides.h"

#include <dx/help.h>
#include <dxtest/root.h>
#include <win/commdlg.h>
#include <win/dlgs.h>
#include <win/help.h>
#include <win/strings.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>

#include <algorithm>
#include <string>
#include <vector>

namespace uic {
namespace {

// The Browse button's id directly follows the edit's; the last test of the page relies on this
// when it checks that the item owns kBrowse but not kBrowse + 1.
constexpr LONG kFile = 800, kBrowse = 801;
const LONG kFileCode = test::codeAt(0);
constexpr LONG kLimitText = 9800, kDialogText = 9801, kExtensionText = 9802, kFilterText = 9803;
const EntryPair kEntries[] = {{kLimitText, nullptr}, {kDialogText, nullptr}, {kExtensionText, nullptr},
                              {kFilterText, nullptr}};

// What the sheet is told when the dialog's Help button is pressed.
struct HelpSeen {
    bool asked = false;
    // This is a shallow copy, so its string pointers are good just while the dialog runs. The
    // strings beside it are therefore copied out when the message arrives, and tests compare those
    // instead of following the pointers later.
    OPENFILENAMEW ofn{};
    std::u16string filter;  // its pairs, NULs as '|'
    std::u16string defExt;
    std::u16string title;
};
HelpSeen helpSeen;
WNDPROC sheetProc = nullptr;

// Subclass procedure put on the sheet by openWith. It records the help message and then passes
// every message on to the sheet's own procedure, so the sheet still reacts to Help and the tests
// can check both what it was told and what it did.
LRESULT CALLBACK watchingSheet(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == RegisterWindowMessageW(u"commdlg_help") && lp) {
        helpSeen.asked = true;
        helpSeen.ofn = *reinterpret_cast<const OPENFILENAMEW*>(lp);
        helpSeen.filter.clear();
        // A filter ends at two NULs in a row, so the walk stops there and turns each single NUL
        // before it into a bar. "A\0*.a\0\0" becomes "A|*.a", with no bar at the end.
        for (LPCWSTR c = helpSeen.ofn.lpstrFilter; c && (c[0] || c[1]); ++c) helpSeen.filter += c[0] ? c[0] : u'|';
        // A null extension becomes "(none)", so it can be told from an empty one.
        helpSeen.defExt = helpSeen.ofn.lpstrDefExt ? helpSeen.ofn.lpstrDefExt : u"(none)";
        helpSeen.title = helpSeen.ofn.lpstrTitle ? helpSeen.ofn.lpstrTitle : u"";
    }
    return CallWindowProcW(sheetProc, w, m, wp, lp);
}

std::u16string textOf(HWND w) {
    WCHAR t[300] = {};
    GetWindowTextW(w, t, 300);
    return t;
}

class FileName : public test::ItemSheetTest {
protected:
    // The entries are attached before a test opens the page. helpSeen is global and outlives the
    // fixture, so it is cleared here or a test could pass on the previous one's dialog.
    void SetUp() override {
        test::ItemSheetTest::SetUp();
        items = {test::itemOf(10, kFile, kFileCode, 11)};
        items[0].entries = kEntries;
        items[0].entryCount = 4;
        helpSeen = {};
    }
    // The idle hook may hold a pointer to this fixture, and the sheet still points to
    // watchingSheet, so both are undone before the base class tears down. sheetProc is null when
    // no test step subclassed the sheet.
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        if (sheet && sheetProc) SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sheetProc));
        sheetProc = nullptr;
        test::ItemSheetTest::TearDown();
    }
    // Opens the page first, because the overrides are set on its window, and subclasses the sheet
    // last. The dialog text has three comma-separated parts: 1 for Save or 0 for Open, the help
    // context, and the title. "0,4711,Choose the output file" gives an Open dialog with context
    // 4711.
    void openWith(const char16_t* dialogText) {
        open(420);
        uiSetTextOverride(page, kLimitText, u"20;the rest unread");
        uiSetTextOverride(page, kDialogText, dialogText);
        uiSetTextOverride(page, kExtensionText, u"eps|");
        uiSetTextOverride(page, kFilterText, u"PostScript files (*.eps)|*.eps|All files (*.*)|*.*|");
        sheetProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchingSheet)));
    }
    // The setting is a NUL-terminated UTF-16 string laid over the LONG settings starting at
    // kFileCode, hence the cast.
    std::u16string setting() { return reinterpret_cast<const char16_t*>(currentText(d, kFileCode)); }
    // The dialog this opens is modal and is closed from the idle hook, so a hook must be set
    // before the click; without one nothing would answer the dialog.
    void clickBrowse() {
        const RECT r = rectOf(kBrowse);
        click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // On the dialog: its title, its types, Help, then the name and OK (or
    // Cancel for an empty name).
    void answerDialog(std::u16string name) {
        // The name is captured by value because the hook runs after answerDialog has returned. A
        // window without the file type list cmb1 is not the file dialog and is left alone.
        dx::setModalIdleHook([this, name](HWND dialog) {
            if (!GetDlgItem(dialog, cmb1)) return false;
            seenTitle = textOf(dialog);
            seenSave = textOf(GetDlgItem(dialog, IDOK));
            seenTypes = static_cast<LONG>(SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0));
            seenHelpButton = GetDlgItem(dialog, pshHelp) != nullptr;
            // Read while the dialog is still up, since the context goes back to 0 once it has
            // closed.
            seenHelpId = browseHelpContext();
            dx::saveWindowPng(dialog, (test::pictureDir() / (seenSave == u"&Save" ? "controls_filename_save_dialog.png" : "controls_filename_open_dialog.png")).string());
            // Help is pressed before OK or Cancel, while the dialog and the structure behind the
            // message still exist.
            if (seenHelpButton) SendMessageW(GetDlgItem(dialog, pshHelp), BM_CLICK, 0, 0);
            if (name.empty()) {
                SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            } else {
                SetDlgItemTextW(dialog, edt1, name.c_str());
                SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            }
            return true;
        });
    }

    dxtest::MachineRoot root;
    std::u16string seenTitle, seenSave;
    LONG seenTypes = 0;
    bool seenHelpButton = false;
    // Starts at a value no test expects, so an expected 0 proves that the hook really ran.
    DWORD seenHelpId = 99;
};

TEST_F(FileName, BrowseRunsTheSaveDialogFromTheItemsTexts) {
    openWith(u"1,0,Title");
    update(0);
    picture("controls_filename_empty");
    answerDialog(u"C:\\report.eps");
    clickBrowse();
    EXPECT_EQ(seenTitle, u"Title");
    EXPECT_EQ(seenSave, u"&Save");
    EXPECT_EQ(seenTypes, 2);
    EXPECT_TRUE(seenHelpButton);
    EXPECT_EQ(seenHelpId, 0u);
    ASSERT_TRUE(helpSeen.asked);
    // 0x816 is overwrite prompt (0x2), hide read-only (0x4), show help (0x10) and path must exist
    // (0x800). OFN_EXTENSIONDIFFERENT is masked out because the dialog itself sets it on return,
    // depending on the name chosen.
    EXPECT_EQ(helpSeen.ofn.Flags & ~OFN_EXTENSIONDIFFERENT, 0x816u);
    // The limit text starts with 20, and one more character is needed for the terminating NUL.
    EXPECT_EQ(helpSeen.ofn.nMaxFile, 21u);
    EXPECT_EQ(helpSeen.ofn.nFilterIndex, 1u);
    EXPECT_EQ(helpSeen.ofn.hwndOwner, sheet);
    EXPECT_EQ(helpSeen.filter, u"PostScript files (*.eps)|*.eps|All files (*.*)|*.*");
    EXPECT_EQ(helpSeen.defExt, u"eps");
    EXPECT_EQ(helpSeen.title, u"Title");
    EXPECT_TRUE(dx::helpRecords().empty()) << "help id 0: no help";
    EXPECT_EQ(setting(), u"C:\\report.eps");
    EXPECT_EQ(textOf(control(kFile)), u"C:\\report.eps");
    DWORD from = 0, to = 0;
    // The name has 13 characters, so the selection 2 to 13 runs from the backslash after the drive
    // to the end.
    SendMessageW(control(kFile), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 2u);
    EXPECT_EQ(to, 13u);
    picture("controls_filename_chosen");

    // Cancelled, nothing changes.
    answerDialog(u"");
    clickBrowse();
    EXPECT_EQ(setting(), u"C:\\report.eps");
    EXPECT_EQ(textOf(control(kFile)), u"C:\\report.eps");
    EXPECT_EQ(engine->sheet().working()[0], 0) << "the host's copy changes on OK only";
    pressOk();
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(engine->sheet().working().data())), u"C:\\report.eps");
}

TEST_F(FileName, HelpWhileTheOpenDialogRunsUsesTheItemsContext) {
    openWith(u"0,4711,Choose the output file");
    // Cleared after the page is open, so the single record expected below can come from nothing
    // but the dialog's Help button.
    dx::clearHelpRecords();
    answerDialog(u"C:\\x.ps");
    clickBrowse();
    EXPECT_EQ(seenSave, u"&Open");
    EXPECT_EQ(seenHelpId, 4711u);
    auto records = dx::helpRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].command, HELP_CONTEXT);
    EXPECT_EQ(records[0].data, 4711u);
    EXPECT_NE(records[0].file.find(u"output.hlp"), std::u16string::npos);
    EXPECT_EQ(setting(), u"C:\\x.ps") << "the flags do not ask for an existing file";
    EXPECT_EQ(browseHelpContext(), 0u);
    dx::clearHelpRecords();
    // With a zero lParam watchingSheet records nothing but still forwards the message, so this
    // tests the sheet's own handling when the context is 0.
    SendMessageW(sheet, RegisterWindowMessageW(u"commdlg_help"), 0, 0);
    EXPECT_TRUE(dx::helpRecords().empty()) << "no dialog, no context";
}

// Without the extended query an empty edit opens the dialog on "*." and the
// default extension in lower case; with the legacy look the dialog has it.
TEST_F(FileName, AnEmptyEditOpensTheOlderDialogOnItsExtensionsPattern) {
    // Module() is shared state, so it is copied here and written back at the end; otherwise the
    // changed query and look settings would reach later tests.
    const ModuleState saved = Module();
    openWith(u"0,0,Choose");
    Module().versionQuery = 0;
    Module().legacyLook = 1;
    ResetLegacyLook();
    // The first of the two extensions is the one used: "PS|EPS|" gives "*.ps".
    uiSetTextOverride(page, kExtensionText, u"PS|EPS|");
    std::u16string seenFile;
    bool seenLook = false;
    // One hook serves all three Browse clicks below, so seenFile and seenLook hold what the latest
    // dialog showed. Each dialog is cancelled, which leaves the edit as the test set it.
    dx::setModalIdleHook([&](HWND dialog) {
        if (!GetDlgItem(dialog, cmb1)) return false;
        seenFile = textOf(GetDlgItem(dialog, edt1));
        seenLook = GetPropW(dialog, kLegacyProcProperty) != nullptr;
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    clickBrowse();
    EXPECT_EQ(seenFile, u"*.ps");
    EXPECT_TRUE(seenLook) << "the file dialog gets the look through the thread's hook";
    SetWindowTextW(control(kFile), u"C:\\Jobs\\A.PS");
    clickBrowse();
    EXPECT_EQ(seenFile, u"A.PS") << "a typed name stays as it is (the dialog shows its file part)";
    Module().versionQuery = 1;
    Module().legacyLook = 0;
    SetWindowTextW(control(kFile), u"");
    clickBrowse();
    EXPECT_EQ(seenFile, u"");
    EXPECT_FALSE(seenLook);
    FreeLegacyColours();
    Module() = saved;
}

TEST_F(FileName, TypedNamesStoreOnUpdateCutToTheMaximum) {
    openWith(u"1,0,Title");
    update(0);
    SetFocus(control(kFile));
    // The keys go in without Shift, so the edit receives lower-case letters. Storing also clears
    // the edit's modified flag, as the check after next shows.
    for (WORD vk : {WORD{'O'}, WORD{'U'}, WORD{'T'}}) key(vk);
    EXPECT_EQ(setting(), u"out");
    EXPECT_EQ(SendMessageW(control(kFile), EM_GETMODIFY, 0, 0), 0);
    // A longer text than the edit takes: the setting holds m - 1 characters.
    SetWindowTextW(control(kFile), u"C:\\folder\\a-rather-long-name.eps");
    SendMessageW(control(kFile), EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(itemCommand(page, &items[0], d, kFile, EN_UPDATE, 0), 1);
    EXPECT_EQ(setting(), u"C:\\folder\\a-rather-l");
    EXPECT_EQ(itemCommand(page, &items[0], d, kFile, EN_CHANGE, 0), 0);
    // The load puts the setting back in a changed edit.
    SetWindowTextW(control(kFile), u"other");
    update(0);
    EXPECT_EQ(textOf(control(kFile)), u"C:\\folder\\a-rather-l");
    EXPECT_EQ(SendMessageW(control(kFile), EM_GETLIMITTEXT, 0, 0), 20);
    // Defaults: from the defaults copy, cleared by an empty one.
    items[0].resetsToDefault = 1;
    // The call with 1 reports a pending change without making it: the call with 0 after it still
    // returns 1. Once that one has emptied the setting, the same call returns 0 because nothing is
    // left to change.
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 1, nullptr), 1);
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, nullptr), 1);
    EXPECT_EQ(setting(), u"");
    EXPECT_EQ(itemSetDefault(page, &items[0], d, 0, nullptr), 0);
}

TEST_F(FileName, HiddenAndDisabledStatesRaiseTheirEventsEachUpdate) {
    items[0].eventId = 12;
    items[0].hideCondition = kAlways;
    openWith(u"1,0,Title");
    // Events raised while the page opened are dropped, so the counts cover the two updates below.
    // Two of each code shows that the events are repeated on every update and not just when the
    // state changes, and that a hidden item still reports its enabled state.
    engine->host().events.clear();
    update(0);
    update(0);
    const auto codes = engine->host().codesOf(12);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), IE_HIDDEN), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), IE_ENABLED), 2);
    EXPECT_FALSE(IsWindowVisible(control(kFile)));
    EXPECT_FALSE(IsWindowVisible(control(kBrowse)));
    items[0].hideCondition = nullptr;
    items[0].disableCondition = kAlways;
    update(0);
    EXPECT_TRUE(IsWindowVisible(control(kBrowse)));
    EXPECT_FALSE(IsWindowEnabled(control(kFile)));
    EXPECT_FALSE(IsWindowEnabled(control(kBrowse)));
    picture("controls_filename_disabled");
    items[0].disableCondition = nullptr;
    update(0);
    EXPECT_TRUE(IsWindowEnabled(control(kBrowse)));
    // Locking disables both the edit and the button even though the disable condition has just
    // been removed.
    EXPECT_EQ(itemLock(page, &items[0], d), 1);
    EXPECT_FALSE(IsWindowEnabled(control(kFile)));
    EXPECT_FALSE(IsWindowEnabled(control(kBrowse)));
    EXPECT_TRUE(itemOwnsControl(&items[0], d, kBrowse));
    EXPECT_FALSE(itemOwnsControl(&items[0], d, kBrowse + 1));
}

// A setting whose capacity runs past the settings stores nothing.
TEST_F(FileName, ASettingNearTheEndStoresNothing) {
    // The code is placed close to the end of the settings. Both the first value and a later one
    // are checked below, so a partly stored name would show up too.
    items[0] = test::itemOf(10, kFile, test::codeAt(256 - 8), 0);
    openWith(u"1,0,Title");
    SetWindowTextW(control(kFile), u"C:\\x.eps");
    SendMessageW(control(kFile), EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(itemCommand(page, &items[0], d, kFile, EN_UPDATE, 0), 0);
    EXPECT_EQ(value(test::codeAt(256 - 8)), 0);
    EXPECT_EQ(value(test::codeAt(256 - 4)), 0);
}

// The hook of a host's dialog: the default extension follows the type.
TEST(FileDialogHook, TheDefaultExtensionFollowsTheFileType) {
    // A plain window with a combo box stands in for the dialog, so the hook can be called directly
    // with chosen messages. 1136 is the value of cmb1, the id of the file type list in the common
    // dialogs.
    HWND dialog = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND types = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 150, 100, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(1136)), nullptr, nullptr);
    for (LPCWSTR t : {u"EPS", u"EPS and PS", u"All", u"Any"}) SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    static const char16_t filter[] = u"EPS\0*.eps\0EPS and PS\0*.eps;*.ps\0All\0*.*\0Any\0*\0";
    OPENFILENAMEW ofn{};
    ofn.lpstrFilter = filter;
    ofn.lpstrDefExt = u"ps";
    // The pointer is kept because the checks after WM_DESTROY compare addresses: the caller's own
    // string must come back, not a copy with the same text.
    const LPCWSTR original = ofn.lpstrDefExt;
    EXPECT_EQ(uiFileDialogHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&ofn)), 1u);
    EXPECT_EQ(GetPropW(dialog, u"TLVXOFN"), &ofn);
    struct Pick {
        LRESULT type;
        const char16_t* extension;  // null: none
    };
    // The order matters, as each pick acts on what the last one left. "*.eps;*.ps" gives its first
    // pattern's extension, eps; "*" has none and leaves eps in place; "*.*" sets null, and after
    // that even "*.eps" no longer brings an extension back.
    const Pick picks[] = {{0, u"eps"}, {1, u"eps"}, {3, u"eps"}, {2, nullptr}, {0, nullptr}};
    for (const Pick& p : picks) {
        SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(p.type), 0);
        EXPECT_EQ(uiFileDialogHook(dialog, WM_COMMAND, MAKELONG(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types)), 0u);
        if (p.extension) {
            ASSERT_NE(ofn.lpstrDefExt, nullptr) << p.type;
            EXPECT_EQ(std::u16string(ofn.lpstrDefExt), p.extension) << p.type;
        } else {
            EXPECT_EQ(ofn.lpstrDefExt, nullptr) << p.type;
        }
    }
    EXPECT_EQ(uiFileDialogHook(dialog, WM_COMMAND, MAKELONG(1137, CBN_SELCHANGE), 0), 0u);
    EXPECT_EQ(uiFileDialogHook(dialog, WM_PAINT, 0, 0), 0u);
    // A picked extension is put back to the caller's when the dialog goes.
    ofn.lpstrDefExt = original;
    SendMessageW(types, CB_SETCURSEL, 0, 0);
    uiFileDialogHook(dialog, WM_COMMAND, MAKELONG(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    EXPECT_NE(ofn.lpstrDefExt, original);
    EXPECT_EQ(uiFileDialogHook(dialog, WM_DESTROY, 0, 0), 0u);
    EXPECT_EQ(ofn.lpstrDefExt, original);
    EXPECT_EQ(GetPropW(dialog, u"TLVXOFN"), nullptr);
    // A filter without patterns, or without the property, changes nothing.
    static const char16_t empty[] = u"\0";
    ofn.lpstrFilter = empty;
    uiFileDialogHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&ofn));
    uiFileDialogHook(dialog, WM_COMMAND, MAKELONG(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    EXPECT_EQ(ofn.lpstrDefExt, original);
    uiFileDialogHook(dialog, WM_DESTROY, 0, 0);
    // WM_DESTROY has removed the property, so the hook has no structure to work on here and must
    // cope with that.
    uiFileDialogHook(dialog, WM_COMMAND, MAKELONG(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    DestroyWindow(dialog);
}

// The hook in a real (old-style hooked) Save dialog: the type picked sets
// the extension a bare name gets; "*.*" takes it away for the rest of the
// dialog.
TEST(FileDialogHook, InARealSaveDialog) {
    dxtest::MachineRoot root;
    static const char16_t filter[] = u"PostScript\0*.ps\0EPS\0*.eps\0All files\0*.*\0";
    struct Run {
        std::vector<LRESULT> picks;
        const char16_t* saved;
    };
    // With no pick the caller's "txt" is used, although the PostScript type is preselected: the
    // hook acts on a change of type. Picks 1 then 0 end on ps. Pick 2 is "*.*", which removes the
    // extension, and a later pick of 1 does not restore it.
    const Run runs[] = {{{}, u"C:\\report.txt"}, {{1}, u"C:\\report.eps"}, {{1, 0}, u"C:\\report.ps"},
                        {{2}, u"C:\\report"},    {{2, 1}, u"C:\\report"}};
    for (const Run& run : runs) {
        WCHAR file[256] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = 256;
        ofn.lpstrDefExt = u"txt";
        // OFN_ENABLEHOOK without OFN_EXPLORER gives the old-style dialog, whose hook receives the
        // dialog's own window and messages. That is why the property is looked up on the dialog
        // itself.
        ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY;
        ofn.lpfnHook = &uiFileDialogHook;
        dx::setModalIdleHook([&](HWND dialog) {
            if (!GetDlgItem(dialog, cmb1)) return false;
            EXPECT_EQ(GetPropW(dialog, u"TLVXOFN"), &ofn);
            for (LRESULT type : run.picks) {
                // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification a user's choice
                // would cause is sent separately; without it the hook would not see the pick.
                SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
                SendMessageW(dialog, WM_COMMAND, MAKELONG(cmb1, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb1)));
            }
            SetDlgItemTextW(dialog, edt1, u"report");
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return true;
        });
        EXPECT_TRUE(GetSaveFileNameW(&ofn));
        // The hook refers to this round's ofn and run, so it is removed before they go out of
        // scope.
        dx::setModalIdleHook(nullptr);
        EXPECT_EQ(std::u16string(file), run.saved) << run.picks.size();
        // After a run that picked "*.*" the extension stays null; after the others, such as {1,
        // 0}, it is the caller's "txt" again although the file was saved as ps.
        EXPECT_EQ(std::u16string(ofn.lpstrDefExt ? ofn.lpstrDefExt : u"(none)"), std::u16string(run.saved) == u"C:\\report" ? u"(none)" : u"txt")
            << "put back, or taken away";
    }
}

}  // namespace
}  // namespace uic
