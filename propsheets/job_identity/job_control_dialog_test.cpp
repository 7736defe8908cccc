// The job control dialog (8600 of the real language library) over a tests'
// HostObject, an installed printer for its help file and the interface
// DLL's bitmaps: what each mode shows, what OK stores and refuses, the
// keystrokes a printer panel cannot show, the help pairs and its pictures.
#include "job_identity.h"

#include <dx/handles.h>
#include <dx/help.h>
#include <dx/messagebox.h>
#include <dx/paths.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/gdi.h>
#include <win/help.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ps {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// The output sits beside the binary directory: DORVAX_BIN_DIR=/build/bin gives
// /build/test-output/job_identity. A trailing slash would change that, since parent_path then
// takes off only the slash.
fs::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = (bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "test-output") /
                   "job_identity";
    // A directory that already exists is no error here; a real failure throws and so fails the
    // calling test.
    fs::create_directories(dir);
    return dir;
}

std::u16string module(const char16_t* name) { return std::u16string(dx::kDriverDirectory) + u"\\" + name; }

// Empties the queue without waiting, so that painting still pending is done before a picture is
// taken.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Text beyond 255 characters is cut, and a failed call gives an empty string.
std::u16string textOf(HWND w) {
    WCHAR buffer[256] = {};
    const int n = GetWindowTextW(w, buffer, 256);
    return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Each test edits `settings` through view(), hands its script to run(), and then checks the same
// bytes and the recorded message boxes or help calls. run() blocks until the dialog closes, so a
// script has to end with a press that closes it.
class JobControl : public ::testing::Test {
protected:
    void SetUp() override {
        // The two DLLs are loaded from the driver directory, so the package files have to be there
        // first.
        root.installPackageFiles();
        dx::resetMessageBoxes();
        dx::clearHelpRecords();
        // Loaded as a data file, the DLL gives its strings and dialogs, but none of its code runs.
        language = LoadLibraryExW(module(u"DORVAXL.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        driver = LoadLibraryExW(module(u"DORVAXU.DLL").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(driver, nullptr);
        // The host only borrows both module handles; TearDown frees them.
        host.host().hLangModule = language;
        host.host().hDriverModule = driver;
        settings = host.copy();
        printer = root.addPrinter(ds::kModelTable.rows[0].name, {u"DORVAXK.DLL", u"DORVAXU.DLL", u"", u"DORVAX.HLP"},
                                  u"Office printer");
        ASSERT_NE(printer, nullptr) << GetLastError();
        // The settings field has 32 bits, too few for a pointer-sized handle, so the printer's
        // slot number is stored in its place.
        view().write32(ds::systemCode("hPrinter"), static_cast<LONG>(dx::handleToSlot(printer)));
    }
    // Runs even when an assertion ended SetUp early, which is why each handle is checked before it
    // is released.
    void TearDown() override {
        dx::setAnsiCodePage(1252);
        // The hook refers to local variables of run(), so it must not outlive that call.
        dx::setModalIdleHook(nullptr);
        dx::resetMessageBoxes();
        if (printer) ClosePrinter(printer);
        if (driver) FreeLibrary(driver);
        if (language) FreeLibrary(language);
    }

    // The view is made anew on every call, because tests assign a new buffer to `settings` and a
    // kept view could point at the old one.
    ds::SettingsView view() { return host.viewOf(settings); }
    void units(LONG copier, LONG scanner) {
        view().write32(ds::printerCode("fCopierUnit"), copier);
        view().write32(ds::printerCode("fScannerUnit"), scanner);
    }
    std::string narrow(DWORD code, DWORD bytes) { return readNarrowSetting(view(), code, bytes); }
    void setNarrow(DWORD code, DWORD bytes, std::string_view value) {
        writeNarrowSetting(view(), code, bytes, value);
    }

    // The dialog in `mode`, `steps` acting on it each time it idles; the
    // dialog's answer.
    INT_PTR run(LONG mode, std::vector<std::function<void(HWND)>> steps, const DOCINFOW* doc = nullptr) {
        // Counts the steps begun; the hook and the check after the dialog share it.
        std::size_t next = 0;
        dx::setModalIdleHook([&](HWND d) {
            // A message box is left to its scripted answer.
            if (GetDlgItem(d, 8613) == nullptr || next >= steps.size()) return false;
            // `next` goes up before the step is called. If the step opens a message box and the
            // hook is entered again, the same step cannot run twice.
            steps[next++](d);
            return true;
        });
        // The dialog works directly on the bytes of `settings`, so what OK stores can be read
        // there once run() returns.
        const JobControlRecord record{&host.host(), doc, settings.data(), mode};
        const INT_PTR answer = piRunJobControlDialog(nullptr, record);
        dx::setModalIdleHook(nullptr);
        // Also catches a dialog that never opened, as `next` is then still 0. It has to be EXPECT:
        // ASSERT returns without a value, which a function with a result does not allow.
        EXPECT_EQ(next, steps.size()) << "the dialog ended before every step ran";
        return answer;
    }

    // The click is sent, not posted: when this returns, the dialog has handled it, including any
    // message box it opened. It reaches hidden buttons too.
    static void press(HWND d, int id) { SendMessageW(GetDlgItem(d, id), BM_CLICK, 0, 0); }
    // Replaces the whole text without any WM_CHAR and is not held back by the edit's length limit;
    // tests of keystrokes send WM_CHAR themselves.
    static void type(HWND d, int id, const char16_t* text) { SetDlgItemTextW(d, id, text); }
    static bool visible(HWND d, int id) { return IsWindowVisible(GetDlgItem(d, id)) != 0; }
    static bool enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != 0; }
    // Expected texts come from the loaded language library, so the tests hold no copy of its
    // wording.
    std::u16string string(UINT id) {
        WCHAR buffer[512] = {};
        const int n = LoadStringW(language, id, buffer, 512);
        return std::u16string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }

    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    // The buffer behind view(); the dialog reads and writes it in place.
    Bytes settings;
    HMODULE language = nullptr, driver = nullptr;
    HANDLE printer = nullptr;
};

// Every mode with and without the hard disk and the scanner unit: what the
// dialog shows, which controls take input and its texts.
TEST_F(JobControl, EachModeAndUnitShowsItsControls) {
    for (LONG mode : {0, 1, 2}) {
        for (LONG copier : {0, 1}) {
            for (LONG scanner : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " copier " << copier << " scanner " << scanner);
                // A fresh copy keeps what an earlier round stored with OK out of this one. It also
                // drops the printer handle, which is therefore written again.
                settings = host.copy();
                view().write32(ds::systemCode("hPrinter"), static_cast<LONG>(dx::handleToSlot(printer)));
                units(copier, scanner);
                // The hold choices are the buttons from 8602 on, in the order of the setting: 0 is
                // 8602 and 2 is 8604. Without the hard disk the dialog is expected to show 8602 in
                // spite of this 2.
                view().write32(ds::devmodeCode("iRetentionList"), 2);
                view().write32(ds::devmodeCode("iJobEndNotify"), 1);
                setNarrow(ds::devmodeCode("szPinNumber"), 12, "24680");
                dx::resetMessageBoxes();
                dx::scriptMessageBoxAnswers({IDCANCEL});  // mode 2's question: not always
                const INT_PTR answer = run(mode, {[&](HWND d) {
                    EXPECT_EQ(textOf(d), string(7293));
                    EXPECT_EQ(visible(d, 8617), copier == 0);
                    EXPECT_TRUE(visible(d, 8618));  // notify on, no monitor
                    EXPECT_EQ(visible(d, 8619), mode == 2);
                    EXPECT_EQ(visible(d, IDCANCEL), mode == 0);
                    EXPECT_EQ((GetWindowLongW(d, GWL_STYLE) & WS_SYSMENU) != 0, mode == 0);
                    EXPECT_EQ(textOf(GetDlgItem(d, 8611)), string(mode == 0 ? 7303 : 7304));
                    EXPECT_EQ(textOf(GetDlgItem(d, IDOK)), string(7310));
                    EXPECT_EQ(textOf(GetDlgItem(d, 300)), string(7294));
                    for (int id = 8601; id <= 8605; ++id) EXPECT_EQ(enabled(d, id), copier == 1) << id;
                    EXPECT_EQ(IsDlgButtonChecked(d, copier ? 8604 : 8602), BST_CHECKED);
                    EXPECT_EQ(enabled(d, 8607), copier == 1);
                    EXPECT_EQ(textOf(GetDlgItem(d, 8607)), copier ? u"24680" : u"");
                    // The job name's limit follows the scanner unit, while the user name's and the
                    // account number's stay the same in every round.
                    EXPECT_EQ(SendDlgItemMessageW(d, 8615, EM_GETLIMITTEXT, 0, 0), scanner ? 30 : 18);
                    EXPECT_EQ(SendDlgItemMessageW(d, 8613, EM_GETLIMITTEXT, 0, 0), 16);
                    EXPECT_EQ(SendDlgItemMessageW(d, 8610, EM_GETLIMITTEXT, 0, 0), 5);
                    EXPECT_EQ(IsDlgButtonChecked(d, 8608), BST_CHECKED);
                    // Where Cancel is hidden, OK is expected to take over its horizontal place.
                    if (mode != 0) {
                        RECT ok{}, cancel{};
                        GetWindowRect(GetDlgItem(d, IDOK), &ok);
                        GetWindowRect(GetDlgItem(d, IDCANCEL), &cancel);
                        EXPECT_EQ(ok.left, cancel.left);
                        EXPECT_EQ(ok.right, cancel.right);
                    }
                    // Cancel: ends mode 0 only.
                    press(d, IDCANCEL);
                    // In modes 1 and 2 the click on the hidden Cancel must leave the window alive;
                    // OK then closes it, or run() would not return.
                    if (mode != 0) {
                        EXPECT_TRUE(IsWindow(d));
                        press(d, IDOK);
                    }
                }});
                EXPECT_EQ(answer, mode == 0 ? 0 : 1);
                const auto boxes = dx::shownMessageBoxes();
                // The list was cleared at the start of the round, so this counts one run: a single
                // question in mode 2, otherwise none.
                ASSERT_EQ(boxes.size(), mode == 2 ? 1u : 0u);
                if (mode == 2) {
                    EXPECT_EQ(boxes[0].text, string(7312) + string(7313));
                }
            }
        }
    }
}

// One step presses OK three times: the first is refused for the account number, the second for the
// PIN, and the third is accepted.
TEST_F(JobControl, ShortNumbersAreRefusedAndTheDialogStaysOpen) {
    units(1, 1);
    setNarrow(ds::devmodeCode("szUserName"), 164, "saved");
    view().write32(ds::devmodeCode("iJobEndNotify"), 0);
    const INT_PTR answer = run(0, {
                                      [&](HWND d) {
                                          // Three of the five digits, so the first OK has to
                                          // refuse it.
                                          type(d, 8610, u"123");
                                          type(d, 8613, u"alice");
                                          press(d, IDOK);
                                          EXPECT_TRUE(IsWindow(d));
                                          press(d, 8603);  // hold after print: the PIN counts
                                          EXPECT_TRUE(enabled(d, 8607));
                                          // The account number is now complete, so the next
                                          // refusal can only come from the PIN.
                                          type(d, 8610, u"86420");
                                          type(d, 8607, u"735");
                                          press(d, IDOK);
                                          EXPECT_TRUE(IsWindow(d));
                                          type(d, 8607, u"73519");
                                          type(d, 8615, u"Quarterly report");
                                          press(d, 8608);
                                          press(d, IDOK);
                                      },
                                  });
    EXPECT_EQ(answer, 1);
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, string(7400));
    EXPECT_EQ(boxes[1].text, string(7401));
    for (const auto& b : boxes) {
        // The messages must not repeat the digits that were typed.
        EXPECT_EQ(b.text.find(u"86420"), std::u16string::npos);
        EXPECT_EQ(b.text.find(u"735"), std::u16string::npos);
    }
    EXPECT_EQ(narrow(ds::devmodeCode("szAccountNumber"), 12), "86420");
    EXPECT_EQ(narrow(ds::devmodeCode("szPinNumber"), 12), "73519");
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName"), 164), "alice");
    EXPECT_EQ(narrow(ds::devmodeCode("szJobName"), 164), "Quarterly report");
    // Button 8603 is stored as 1, its distance from 8602.
    EXPECT_EQ(view().read32(ds::devmodeCode("iRetentionList")), 1);
    EXPECT_EQ(view().read32(ds::devmodeCode("iJobEndNotify")), 1);
    // The dialog keeps its HostObject to itself: no address in the settings.
    const BYTE* lpmcb = view().address(ds::devmodeCode("lpmcb"), 8);
    // Stops the test here on null, as the next line reads through the pointer.
    ASSERT_NE(lpmcb, nullptr);
    EXPECT_TRUE(std::all_of(lpmcb, lpmcb + 8, [](BYTE b) { return b == 0; }));
}

// A refused OK followed by Cancel leaves every setting as it was.
TEST_F(JobControl, CancelAfterARefusalChangesNothing) {
    units(1, 0);
    setNarrow(ds::devmodeCode("szUserName"), 164, "saved");
    // Comparing the whole buffer finds a change to any setting, not just to the two fields typed
    // in.
    const Bytes before = settings;
    const INT_PTR answer = run(0, {[&](HWND d) {
        // The name is acceptable and only the number is short, so this shows that OK checks before
        // it stores anything.
        type(d, 8613, u"mallory");
        type(d, 8610, u"12");
        press(d, IDOK);
        press(d, IDCANCEL);
    }});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(settings, before);
}

TEST_F(JobControl, DefaultsClearTheNumbersAndTheNames) {
    units(1, 0);
    view().write32(ds::devmodeCode("iRetentionList"), 3);
    setNarrow(ds::devmodeCode("szPinNumber"), 12, "11111");
    setNarrow(ds::devmodeCode("szAccountNumber"), 12, "22222");
    const INT_PTR answer = run(0, {[&](HWND d) {
        // Ticked first, so that the defaults button has something to clear.
        press(d, 8616);
        press(d, 300);
        EXPECT_EQ(IsDlgButtonChecked(d, 8602), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 8605), BST_UNCHECKED);
        EXPECT_FALSE(enabled(d, 8607));
        EXPECT_EQ(IsDlgButtonChecked(d, 8608), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, 8616), BST_UNCHECKED);
        EXPECT_EQ(textOf(GetDlgItem(d, 8607)), u"");
        EXPECT_EQ(textOf(GetDlgItem(d, 8610)), u"");
        // The names are not left empty: they go back to the library's default texts, unlike the
        // two numbers.
        EXPECT_EQ(textOf(GetDlgItem(d, 8613)), string(7307));
        EXPECT_EQ(textOf(GetDlgItem(d, 8615)), string(7308));
        press(d, IDOK);
    }});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(view().read32(ds::devmodeCode("iRetentionList")), 0);
    EXPECT_EQ(narrow(ds::devmodeCode("szPinNumber"), 12), "");
    EXPECT_EQ(narrow(ds::devmodeCode("szAccountNumber"), 12), "");
    // With 1 here, fillJobIdentity would skip takeNames and keep the stored names unless the
    // dialog is shown.
    EXPECT_EQ(readUseAlwaysThisId(view()), 0);
}

// The name a printer panel shows has 16 bytes; a longer one is refused
// keystroke by keystroke, with the caret where it was.
TEST_F(JobControl, ALongNameIsTakenBackWithTheCaretKept) {
    units(0, 0);
    const INT_PTR answer = run(0, {[&](HWND d) {
        HWND edit = GetDlgItem(d, 8613);
        // Exactly 16 letters, so the X sent at position 4 would make 17 bytes.
        type(d, 8613, u"abcdefghijklmnop");
        SendMessageW(edit, EM_SETSEL, 4, 4);
        SendMessageW(edit, WM_CHAR, u'X', 0);
        EXPECT_EQ(textOf(edit), u"abcdefghijklmnop");
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Setting an edit's text moves its caret to 0, so a 4 shows that the position was put
        // back.
        EXPECT_EQ(start, 4u);
        press(d, IDOK);
    }});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName"), 164), "abcdefghijklmnop");
}

// Without the scanner unit the panel shows single bytes only: a double-byte
// keystroke is refused and the caret stays; with it, it is taken.
TEST_F(JobControl, ADoubleByteKeystrokeIsRefusedWithoutTheScannerUnit) {
    // In code page 932 the two characters sent below take two bytes each; in 1252 they could not
    // be stored.
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    for (LONG scanner : {0, 1}) {
        SCOPED_TRACE(scanner);
        settings = host.copy();
        units(0, scanner);
        dx::resetMessageBoxes();
        run(0, {[&](HWND d) {
            HWND edit = GetDlgItem(d, 8615);
            type(d, 8615, u"abc");
            SendMessageW(edit, EM_SETSEL, 1, 1);
            SendMessageW(edit, WM_CHAR, 0x65e5, 0);
            DWORD start = 0;
            SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            EXPECT_EQ(textOf(edit), scanner ? u"a\u65e5bc" : u"abc");
            // With the scanner unit the caret moves past the new character, from 1 to 2; without
            // it, it stays at 1.
            EXPECT_EQ(start, 2u - (scanner ? 0u : 1u));
            HWND user = GetDlgItem(d, 8613);
            type(d, 8613, u"u");
            SendMessageW(user, EM_SETSEL, 1, 1);
            SendMessageW(user, WM_CHAR, 0x672c, 0);
            EXPECT_EQ(textOf(user), scanner ? u"u\u672c" : u"u");
            press(d, IDOK);
        }});
        // One beep is expected for the whole run without the scanner unit, although both fields
        // refuse a keystroke.
        EXPECT_EQ(dx::heardMessageBeeps().size(), scanner ? 0u : 1u);
        // The literal is split because a hex escape takes every hex digit that follows, and b and
        // c would be read as part of \xfa.
        EXPECT_EQ(readNarrowSetting(view(), ds::devmodeCode("szJobName"), 164), scanner ? "a\x93\xfa" "bc" : "abc");
    }
    dx::setAnsiCodePage(1252);
}

TEST_F(JobControl, HelpGoesToTheDriversHelpFileWithThePairs) {
    run(0, {[&](HWND d) {
        // The message is built by hand as F1 would send it, naming the control by both its id and
        // its window.
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 8613, GetDlgItem(d, 8613), 0, {0, 0}};
        SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(d, 8608)), 0);
        press(d, IDOK);
    }});
    const auto records = dx::helpRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].command, HELP_WM_HELP);
    EXPECT_EQ(records[1].command, HELP_CONTEXTMENU);
    EXPECT_NE(records[0].file.find(u"DORVAX.HLP"), std::u16string::npos) << std::string(records[0].file.begin(), records[0].file.end());
    const auto& pairs = records[0].pairs;
    bool found = false;
    // The list alternates control id and help topic, hence the step of 2; the test looks for
    // control 8613 with topic 1118.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) found = found || (pairs[i] == 8613 && pairs[i + 1] == 1118);
    EXPECT_TRUE(found);
    EXPECT_EQ(pairs.size(), 46u);
}

// The pictures of modes 0 and 1; the masked PIN shows nothing of its digits.
TEST_F(JobControl, PicturesOfModesZeroAndOne) {
    // The hard disk and a hold choice are both needed for the PIN field to take input.
    units(1, 0);
    view().write32(ds::devmodeCode("iRetentionList"), 2);
    std::vector<Bytes> pins;
    for (LONG mode : {0, 1}) {
        run(mode, {[&](HWND d) {
            pump();
            EXPECT_TRUE(dx::saveWindowPng(d, (pictureDir() / ("job-control-mode" + std::to_string(mode) + ".png")).string()));
            // Both PINs have five digits, so the masked fields can differ only if a digit shows
            // through.
            for (const char16_t* pin : {u"73519", u"11111"}) {
                type(d, 8607, pin);
                pump();
                const std::string file = (pictureDir() / "pin.png").string();
                EXPECT_TRUE(dx::saveWindowPng(GetDlgItem(d, 8607), file));
                std::FILE* f = std::fopen(file.c_str(), "rb");
                Bytes b;
                if (f) {
                    // An int keeps a 0xFF byte apart from EOF.
                    int c;
                    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<BYTE>(c));
                    std::fclose(f);
                }
                // A file that could not be opened still adds an empty entry, so the count stays at
                // four and the check for an empty first picture reports it.
                pins.push_back(b);
            }
            // The field is emptied before OK, and the run ends only because OK accepts an empty
            // PIN, unlike a partial one.
            type(d, 8607, u"");
            press(d, IDOK);
        }});
    }
    ASSERT_EQ(pins.size(), 4u);
    EXPECT_FALSE(pins[0].empty());
    // These are the two PINs of mode 0, compared byte by byte as PNG files.
    EXPECT_EQ(pins[0], pins[1]);
}

}  // namespace
}  // namespace ps
