// The model layer's items over a tests' HostObject with the watermark
// module's block, the real language library and a fresh machine root: the
// user settings sets on the registry, the combo box as a user drives it,
// the warning table, the watermark watcher, the settings-name dialog, the
// model banner and the overlay list sync, on fixture pages with real
// controls and scripted message boxes.
#include "items/model_items.h"
#include "job_identity/job_identity.h"
#include "testing/item_event.h"
#include "user_settings/user_settings_slots.h"

#include <dx/debug_text.h>
#include <dx/messagebox.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/memory_canvas.h>
#include <dxtest/root.h>
#include <settings/interlock_checks.h>
#include <settings/setting_codes.h>
#include <settings/stored_checks.h>
#include <settings/watermark_block.h>
#include <settingstest/devmode_test_support.h>
#include <win/errors.h>
#include <win/gdi_blits.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <span>
#include <random>
#include <vector>

namespace ps {
namespace {

namespace fs = std::filesystem;
using uic::ItemEvent;

// SetUp loads the language library from this path once installPackageFiles has put it under the
// machine root. Expected texts are read from it by string id instead of being spelled out in the
// tests.
constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// Saved pictures go beside the folder the variable names: "/b/bin" gives
// "/b/test-output/model_items". Without the variable the system's temporary folder takes its
// place. Creating a folder that already exists is no error, so each caller may ask again.
fs::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = (bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "test-output") /
                   "model_items";
    fs::create_directories(dir);
    return dir;
}

// A picture control that keeps the WM_USER+3 words it is sent.
struct Picture {
    // Keyed by window and static, because a window procedure has no object to keep its state in.
    // SetUp empties it, so one test's words do not count in the next.
    static inline std::map<HWND, std::vector<WPARAM>> marks;
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        if (m == WM_USER + 3) marks[w].push_back(wp);
        return DefWindowProcW(w, m, wp, lp);
    }
    // SetUp calls this for each test, but a window class name can be registered only once in a
    // process. The function-local static runs the registration on the first call and skips it
    // afterwards.
    static void registerClass() {
        static const bool done = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = &Picture::proc;
            c.lpszClassName = u"ModelItemsPicture";
            return RegisterClassW(&c) != 0;
        }();
        (void)done;
    }
};

// Delivers what is already queued and returns as soon as the queue is empty, so a test cannot hang
// here. TranslateMessage turns key presses into the WM_CHAR messages an edit box needs; those are
// posted and picked up by the same loop.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Two sets of settings run through these tests: `settings` is the sheet's own copy, which the
// items read and write, and host.view() shows the model's defaults they are compared with. Events
// reach the model layer through raise, on controls that child places on `page`, a child of the
// popup `sheet`.
class ModelItems : public ::testing::Test {
protected:
    // The package files must be in place before the library can load, and the host needs the
    // library's handle before an event asks for a text. If the load fails, the assertion ends
    // SetUp with no windows made, which TearDown allows for.
    void SetUp() override {
        root.installPackageFiles();
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        // A fresh copy for each test: writes to it leave the host's defaults as they are, so the
        // two can be compared.
        settings = host.copy();
        dx::resetMessageBoxes();
        Picture::registerClass();
        Picture::marks.clear();
        sheet = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        // The parent is given here because child falls back to `page`, which is still null at this
        // point.
        page = child(u"STATIC", 999, 0, 0, 0, 400, 300, sheet);
    }
    // Destroying the sheet takes its child windows and the dialogs it owns with it, so tests need
    // not destroy each control. The windows go before the library whose resources they may have
    // come from, and the last reset keeps leftover scripted answers out of the next test.
    void TearDown() override {
        if (sheet) DestroyWindow(sheet);
        if (language) FreeLibrary(language);
        dx::resetMessageBoxes();
    }

    // For a child window the menu argument carries the control id. The ids matter: the hook items
    // find their target with GetDlgItem at their own id plus one, so a hook and its control must
    // get consecutive ids under the same parent.
    HWND child(const char16_t* cls, LONG id, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent ? parent : page,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // The 200 is the height with the list dropped down, as combo boxes count it; the closed box is
    // lower.
    HWND combo(LONG id) { return child(u"COMBOBOX", id, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 160, 200); }

    // Made anew on each call, so it still fits after a test has assigned a new copy to `settings`.
    ds::SettingsView view() { return host.viewOf(settings); }
    ItemEvent event(LONG id, LONG code, LONG value = 0, HWND control = nullptr) {
        return ps::test::itemEvent(id, code, value, control, settings.data());
    }
    // Two outcomes matter. The return value says whether an item took the event, and e.result says
    // what came of it, with -1 for changed settings. This form leaves the event with the caller,
    // so that both can be checked.
    LONG raise(ItemEvent& e) { return piModelItemEvent(ItemCall{page, &e, &host.host(), settings.data()}); }
    // For tests that need only the answer: the event is a local, and its result word is lost on
    // return.
    LONG raise(LONG id, LONG code, LONG value = 0, HWND control = nullptr) {
        ItemEvent e = event(id, code, value, control);
        return raise(e);
    }
    std::u16string text(UINT id, int max = 511) { return languageString(language, id, max); }
    // CB_GETLBTEXT is not told the size of the buffer, so an entry must stay below 128 characters.
    // For an index out of the list nothing is copied and the text comes back empty.
    std::u16string entry(HWND box, LONG i) {
        WCHAR t[128] = {};
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
        return t;
    }
    LONG count(HWND box) { return static_cast<LONG>(SendMessageW(box, CB_GETCOUNT, 0, 0)); }
    LONG selection(HWND box) { return static_cast<LONG>(SendMessageW(box, CB_GETCURSEL, 0, 0)); }
    // The user picks an entry: inside the control, past any subclass.
    void pick(HWND box, LONG i) {
        // The class's own procedure is called directly, because a CB_SETCURSEL sent to the window
        // would pass the model's subclass, which holds the selection on the set in use.
        // CB_SETCURSEL raises no notification either, so a test raises the change event itself
        // after a pick.
        WNDCLASSW c{};
        ASSERT_TRUE(GetClassInfoW(nullptr, u"COMBOBOX", &c));
        CallWindowProcW(c.lpfnWndProc, box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    void setName(const char16_t* name) { writeNarrowText(view(), kSettingNameCode, kSettingNameFieldBytes, name, 20); }
    // The default of 164 bytes is the field size used for the user and job names; the PIN and
    // account number are read and written with 12.
    std::u16string narrow(DWORD code, DWORD bytes = 164) { return narrowText(view(), code, bytes, 255); }
    void setNarrow(DWORD code, const char16_t* value, DWORD bytes = 164) {
        writeNarrowText(view(), code, bytes, value, 255);
    }
    BYTE* block() { return watermarkWords(host.host(), settings.data()); }
    // A value that cannot be read gives an empty vector, which is how the tests ask whether a set
    // was saved or deleted. Otherwise the buffer is cut to the bytes the read reported, so a
    // parser gets the real length.
    std::vector<BYTE> stored(const std::u16string& setName) {
        std::vector<BYTE> v(8192);
        DWORD bytes = static_cast<DWORD>(v.size()), type = 0;
        const std::u16string name = u"UserSettings_" + setName;
        if (!piReadUserUiValue(view(), name.c_str(), v.data(), &bytes, &type)) return {};
        v.resize(bytes);
        return v;
    }
    // Writes the value as given, past the code that saves sets, so a test can store one that a
    // save would not write. No terminator is added: the caller's string must hold the zeros
    // itself.
    void store(const std::u16string& setName, const std::u16string& value, DWORD type = REG_MULTI_SZ) {
        const std::u16string name = u"UserSettings_" + setName;
        ASSERT_TRUE(piWriteUserUiValue(view(), name.c_str(), reinterpret_cast<const BYTE*>(value.data()),
                                       static_cast<DWORD>(value.size() * 2), type));
    }
    // Every setting of the 53 slots and the block's words set to `base + slot`.
    // Slot values told apart by base: base + i where the DEVMODE checks keep
    // it (a set's numbers must pass them), else a smaller value of the
    // field's range, else the default; the watermark words base + i.
    void setSlots(LONG base) {
        // A slot is backed by a settings code or by a word of the watermark block. One with
        // neither is left out here and counts as 0 in slotValues.
        for (int i = 0; i < kSetSlots; ++i) {
            if (kSlots[i].code) view().write32(kSlots[i].code, base + i);
            else if (kSlots[i].word >= 0) setBlockWord(block(), kSlots[i].word, base + i);
        }
        const ds::SettingsView d = host.view();
        // A value lowered in one pass may matter to the check of another field, so the slots are
        // gone through again with the others as they then stand.
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < kSetSlots; ++i) {
                const DWORD code = kSlots[i].code;
                if (code == 0) continue;
                // The value in place is checked before the next candidate is written, so a passing
                // one stays. With base 100, slot 7 starts at 107; if that fails, 107 is written
                // again, then 3 (107 % 4), then 1 (107 % 2), and last the model's default.
                for (LONG v : {base + i, (base + i) % 4, (base + i) % 2, d.read32(code)}) {
                    if (ds::storedFieldsPass(host.host(), settings.data(), std::span<const DWORD>(&code, 1))) break;
                    view().write32(code, v);
                }
            }
        // What really stayed is read back, since a slot may hold a smaller value than base + i.
        // Tests must compare with slotValues, not with the base.
        for (int i = 0; i < kSetSlots; ++i)
            slotValues[i] = kSlots[i].code ? view().read32(kSlots[i].code)
                            : kSlots[i].word >= 0 ? blockWord(block(), kSlots[i].word) : 0;
    }
    void expectSlots(LONG) {
        for (int i = 0; i < kSetSlots; ++i) {
            SCOPED_TRACE(i);
            if (kSlots[i].code) {
                EXPECT_EQ(view().read32(kSlots[i].code), slotValues[i]);
            } else if (kSlots[i].word >= 0) {
                EXPECT_EQ(blockWord(block(), kSlots[i].word), slotValues[i]);
            }
        }
    }

    // Members are built in this order and destroyed in the reverse one, so the machine root exists
    // before the host and outlives it.
    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    HMODULE language = nullptr;
    std::vector<BYTE> settings;
    LONG slotValues[kSetSlots] = {};
    HWND sheet = nullptr, page = nullptr;
};

// --- The sets on the registry ----------------------------------------------

TEST_F(ModelItems, ASetRoundTripsWithoutItsAccountNumberAndPin) {
    // Values from 100 up, where the checks allow them, can be told from those of the later
    // setSlots(0), so a slot that was not restored shows.
    setSlots(100);
    setNarrow(ds::devmodeCode("szUserName"), u"Ana");
    setNarrow(ds::devmodeCode("szJobName"), u"Quarterly report");
    setNarrow(ds::devmodeCode("szPinNumber"), u"1234", 12);
    setNarrow(ds::devmodeCode("szAccountNumber"), u"777", 12);
    view().writeWide(ds::devmodeCode("szMacro"), u"C:\\OVL\\form.ovl");
    setName(u"Office");
    const HWND box = combo(1014);
    // Position -1 is what the name dialog starts from as well, before a clash with a stored name
    // is found: the set is saved as a new one.
    ASSERT_EQ(piSaveUserSettingsSet(host.host(), settings.data(), box, -1), 1);

    // The bytes live only inside the lambda, so the parsed set has to own its texts.
    const ParsedSet set = [&] {
        const std::vector<BYTE> v = stored(u"Office");
        return parseUserSettingsValue(v.data(), static_cast<DWORD>(v.size()));
    }();
    // Slots 18 and 35 are stored as these fixed numbers whatever the settings hold, which is why
    // the comparison after the round trip skips both.
    EXPECT_EQ(set.slots[18], u"0");
    EXPECT_EQ(set.slots[35], u"1");
    // The settings hold 777 and 1234 at this point, yet the two slots are written empty: neither
    // number may reach the registry.
    EXPECT_EQ(set.slots[kAccountSlot], u"");
    EXPECT_EQ(set.slots[kPinSlot], u"");
    EXPECT_EQ(set.userName, u"Ana");
    EXPECT_EQ(set.jobName, u"Quarterly report");
    EXPECT_EQ(set.macro, u"C:\\OVL\\form.ovl");

    // The next setSlots call overwrites slotValues, so the saved numbers are put aside first.
    const std::vector<LONG> kept(std::begin(slotValues), std::end(slotValues));
    setSlots(0);
    setNarrow(ds::devmodeCode("szUserName"), u"");
    setNarrow(ds::devmodeCode("szJobName"), u"");
    view().write32(ds::devmodeCode("iUserSettingsHook"), 0);
    ASSERT_EQ(piFillUserSettingsCombo(host.host(), settings.data(), box), 1);
    // Exactly the built-in entry and the one stored set, whatever the box held after the save:
    // filling must not add to an old list.
    ASSERT_EQ(count(box), 2);
    EXPECT_EQ(entry(box, 0), text(kBuiltInEntryString));
    EXPECT_EQ(entry(box, 1), u"Office");
    pick(box, 1);
    ASSERT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
    for (int i = 0; i < kSetSlots; ++i) {
        if (i == 18 || i == 35) continue;
        SCOPED_TRACE(i);
        if (kSlots[i].code) {
            EXPECT_EQ(view().read32(kSlots[i].code), kept[static_cast<std::size_t>(i)]);
        } else {
            EXPECT_EQ(blockWord(block(), kSlots[i].word), kept[static_cast<std::size_t>(i)]);
        }
    }
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName")), u"Ana");
    EXPECT_EQ(narrow(ds::devmodeCode("szJobName")), u"Quarterly report");
    // The names were emptied by the test above, these two were not. They must come out empty all
    // the same, instead of staying from the settings in use before.
    EXPECT_EQ(narrow(ds::devmodeCode("szPinNumber"), 12), u"");
    EXPECT_EQ(narrow(ds::devmodeCode("szAccountNumber"), 12), u"");
    EXPECT_EQ(view().wideText(ds::devmodeCode("szMacro")), u"C:\\OVL\\form.ovl");
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 1);
    EXPECT_EQ(view().read32(ds::devmodeCode("lpmcb")), 0);
    // "UseAlwaysThisID" follows the set's iUseIDAlways (slot 28).
    WCHAR id[8] = {};
    // Going in, this is the size of the buffer in bytes; coming out, the bytes read. The array
    // starts as zeros, so a short text is terminated.
    DWORD bytes = sizeof id, type = 0;
    ASSERT_TRUE(piReadUserUiValue(view(), u"UseAlwaysThisID", reinterpret_cast<BYTE*>(id), &bytes, &type));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::u16string(id), dx::utf8ToUtf16(std::to_string(kept[28])));
}

TEST_F(ModelItems, AHandWrittenAccountNumberAndPinAreNeverRestored) {
    std::u16string first;
    // With base 5, slot 4, which holds iCopies, gets 5 + 4 = 9. Finding 9 at the end proves that
    // the set as a whole was taken while its two secret numbers were not.
    setSlots(5);
    for (int i = 0; i < kSetSlots; ++i) first += dx::utf8ToUtf16(std::to_string(slotValues[i])) + u",";
    // The string already holds the numbers from base 5, so the settings can be moved away from
    // them before the set is applied.
    setSlots(0);
    // The two numbers after the 53 slots land in the places of the PIN and the account number. The
    // first full stop ends the slots, and the names follow it.
    first += u"12345,99999.Ana.Job.";
    store(u"Hand", first + u'\0' + u"Ana" + u'\0' + u"Job" + u'\0' + u'\0' + u'\0');
    const HWND box = combo(1014);
    piFillUserSettingsCombo(host.host(), settings.data(), box);
    pick(box, 1);
    ASSERT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
    EXPECT_EQ(narrow(ds::devmodeCode("szPinNumber"), 12), u"");
    EXPECT_EQ(narrow(ds::devmodeCode("szAccountNumber"), 12), u"");
    EXPECT_EQ(view().read32(ds::devmodeCode("iCopies")), 9);
}

// "UseAlwaysThisID" is per-user registry data: only "1" means always; any
// other text is 0, never a value iUseIDAlways does not take.
TEST_F(ModelItems, TheStoredUseAlwaysValueIsZeroOrOne) {
    // "9x" would read as 9 if leading digits were enough, and the last row shows that the type
    // counts too: a "1" stored as binary data is no "1".
    const struct {
        std::u16string text;
        DWORD type;
        LONG read;
    } cases[] = {{u"1", REG_SZ, 1}, {u"0", REG_SZ, 0}, {u"7", REG_SZ, 0}, {u"9x", REG_SZ, 0}, {u"1", REG_BINARY, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.text));
        // One character more than the text, so that the terminating zero is stored with it.
        ASSERT_TRUE(piWriteUserUiValue(view(), u"UseAlwaysThisID", reinterpret_cast<const BYTE*>(c.text.c_str()),
                                       static_cast<DWORD>((c.text.size() + 1) * 2), c.type));
        EXPECT_EQ(readUseAlwaysThisId(view()), c.read);
    }
}

// The companion's texts: an address of digits, dots and colons and a
// computer name of letters, digits and hyphens, each cut to its field.
TEST_F(ModelItems, TheClientAddressTakesOnlyAddressAndNameTexts) {
    // The second row shows the cut: "1234:5678::9:10:11" keeps its first 15 characters,
    // "1234:5678::9:10", and the name also ends after 15. The refused rows hold a semicolon and a
    // space, a line break, and an empty address. One bad text is enough to refuse the pair.
    const struct {
        std::u16string ip, pc;
        bool taken;
        std::u16string address, name;
    } cases[] = {
        {u"192.168.0.10", u"OFFICE-PC", true, u"192.168.0.10", u"OFFICE-PC"},
        {u"1234:5678::9:10:11", u"abcdefghijklmnopqrs", true, u"1234:5678::9:10", u"abcdefghijklmno"},
        {u"10.0.0.1; rm", u"PC", false, u"", u""},
        {u"10.0.0.1", u"PC\r\nPJL", false, u"", u""},
        {u"", u"PC", false, u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.ip));
        std::u16string address, name;
        EXPECT_EQ(takeClientAddress(c.ip, c.pc, address, name), c.taken);
        // The two outputs are compared only for a pair that was taken; for a refused one the test
        // asks nothing of them.
        if (c.taken) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(name, c.name);
        }
    }
}

TEST_F(ModelItems, ThePerUserKeyIsTheModelsOwn) {
    // The text "1" in UTF-16 with its terminator: four bytes.
    const BYTE one[] = {'1', 0, 0, 0};
    ASSERT_TRUE(piWriteUserUiValue(view(), u"UseAlwaysThisID", one, 4, REG_SZ));
    // The path is put together here and opened with the registry's own call, so the test does not
    // lean on the helpers to find what they wrote.
    const std::u16string path = u"Software\\NORVA\\" + view().wideText(ds::devmodeCode("szDeviceName")) + u"\\PrinterUI";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // A device name that would leave the model's key opens nothing.
    for (const char16_t* name : {u"..\\..\\Other", u""}) {
        // The device name is one part of the key's path, so a name with separators and parent
        // steps, or no name at all, would lead to some other key.
        view().writeWide(ds::devmodeCode("szDeviceName"), name);
        EXPECT_FALSE(piWriteUserUiValue(view(), u"UseAlwaysThisID", one, 4, REG_SZ));
        WCHAR n[70] = {};
        DWORD type = 0;
        // Listing reports the key as missing, so a caller sees a user without values and not the
        // values of another key.
        EXPECT_EQ(piEnumUserUiValues(view(), n, 70, &type, 0), ERROR_FILE_NOT_FOUND);
    }
    // The status monitor's per-user part under the user's hive: writable.
    HKEY app = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Norva\\Lumvisor\\3.0\\Application\\UsersEnable", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &app, nullptr),
              ERROR_SUCCESS);
    // The value is written under no name, as the key's default value, and the second round
    // replaces the first. Each text is one character and its zero, hence the 4 bytes.
    for (const auto& [value, writable] : {std::pair{u"0", false}, {u"1", true}}) {
        RegSetValueExW(app, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), 4);
        if (writable) {
            EXPECT_EQ(piSettingsRootWritable(), 1);
        } else {
            // Then HKEY_LOCAL_MACHINE "SOFTWARE" decides, as it opens for writing.
            HKEY software = nullptr;
            // Whether this key opens for writing depends on the account the test runs under, so
            // the expected answer is found by trying it here.
            const bool opens = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_WRITE, &software) == ERROR_SUCCESS;
            if (software) RegCloseKey(software);
            EXPECT_EQ(piSettingsRootWritable(), opens ? 1 : 0);
        }
    }
    RegCloseKey(app);
}

// The vector is exactly as long as the text, with no spare zero that could hide a read past the
// end. An empty text skips memcpy, since an empty vector may give a null pointer.
std::vector<BYTE> bytesOf(const std::u16string& s) {
    std::vector<BYTE> b(s.size() * 2);
    if (!b.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

TEST(UserSettingsValue, SlotsAreCutTo9CharactersAnd60Slots) {
    struct Case {
        std::u16string value;
        int slots;
        std::u16string first, last, user;
    };
    // One slot more than a set can have: 61 times "7,", of which 60 are to be counted.
    std::u16string many;
    for (int i = 0; i < 61; ++i) many += u"7,";
    // Texts with zeros inside need their length given, or the string would end at the first zero:
    // 19 characters for the first row, 14 for the fourth. "1234567890" comes back as its first
    // nine characters, and in "1,,3" the empty middle slot is counted, so there are three.
    const Case cases[] = {
        {std::u16string(u"1234567890,2.\0Ana\0\0", 19), 2, u"123456789", u"2", u"Ana"},
        {many + u".", 60, u"7", u"7", u""},
        {u"1,,3", 3, u"1", u"3", u""},                                     // no ".": to the end
        {std::u16string(u"4,5.\0Ana Lopez", 14), 2, u"4", u"5", u"Ana Lopez"},  // no terminator: to the end
        {u"", 0, u"", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value.begin(), c.value.end()));
        const std::vector<BYTE> b = bytesOf(c.value);
        const ParsedSet set = parseUserSettingsValue(b.data(), static_cast<DWORD>(b.size()));
        EXPECT_EQ(set.slotCount, c.slots);
        // With no slots there is no first or last one: the index slotCount - 1 would be -1.
        if (c.slots > 0) {
            EXPECT_EQ(set.slots[0], c.first);
            EXPECT_EQ(set.slots[c.slots - 1], c.last);
        }
        EXPECT_EQ(set.userName, c.user);
    }
    // An odd byte count reads no half character.
    const std::vector<BYTE> odd = {'1', 0, ',', 0, '2'};
    // Five bytes hold two whole characters, "1,". That is one slot: the half character is dropped,
    // and the trailing comma opens no second slot.
    EXPECT_EQ(parseUserSettingsValue(odd.data(), 5).slotCount, 1);
    // A number is read from its sign and leading digits up to the first other character; a text
    // without leading digits is 0.
    EXPECT_EQ(slotNumber(u"-21474836"), -21474836);
    EXPECT_EQ(slotNumber(u"12ab"), 12);
    EXPECT_EQ(slotNumber(u"x"), 0);
}

TEST_F(ModelItems, ALongSetIsWrittenAtItsRealLengthAndReadWhole) {
    for (int i = 0; i < kSetSlots; ++i) {
        // Written as text, this number is two characters longer than the nine a slot keeps when it
        // is parsed. The same set therefore tests the length of the written value and the cut on
        // reading, where "-21474836" is left.
        if (kSlots[i].code) view().write32(kSlots[i].code, -2147483647);  // 11 characters
    }
    // 3 + 252 + 4 = 259 characters, which with the terminator is MAX_PATH, the longest path this
    // field is tried with.
    const std::u16string macro = u"C:\\" + std::u16string(252, u'm') + u".ovl";
    ASSERT_EQ(macro.size(), 259u);
    view().writeWide(ds::devmodeCode("szMacro"), macro);
    setNarrow(ds::devmodeCode("szUserName"), u"ABCDEFGHIJKLMNOP");
    setNarrow(ds::devmodeCode("szJobName"), u"123456789012345678901234567890");
    setName(u"Long");
    const HWND box = combo(1014);
    piFillUserSettingsCombo(host.host(), settings.data(), box);
    ASSERT_EQ(piSaveUserSettingsSet(host.host(), settings.data(), box, -1), 1);
    const std::vector<BYTE> v = stored(u"Long");
    EXPECT_GT(v.size(), 1158u);
    const ParsedSet set = parseUserSettingsValue(v.data(), static_cast<DWORD>(v.size()));
    EXPECT_EQ(set.macro, macro);
    EXPECT_EQ(set.jobName, u"123456789012345678901234567890");
    EXPECT_EQ(set.slots[0], u"-21474836");  // a slot keeps 9 characters
    view().writeWide(ds::devmodeCode("szMacro"), u"");
    // The sheet goes back to the built-in entry and an empty macro path, so the checks at the end
    // can tell whether anything of the set was taken.
    view().write32(ds::devmodeCode("iUserSettingsHook"), 0);
    // Its numbers are in no field's range: the set opens as the built-in
    // entry, said in one line, and none of it is taken.
    std::u16string heard;
    // The listener refers to the local `heard`, so the former one must be put back before this
    // function returns.
    const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) { heard += t; });
    // Nothing is picked first: the save left the new set selected, and the line heard names it.
    ASSERT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
    dx::setDebugTextListener(before);
    EXPECT_EQ(heard, u"DORVAXU: the user settings set 'Long' did not pass the checks; the model's defaults are used\n");
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 0);
    EXPECT_EQ(view().read32(ds::devmodeCode("iOrientation")), host.view().read32(ds::devmodeCode("iOrientation")));
    EXPECT_EQ(view().wideText(ds::devmodeCode("szMacro")), u"");
}

// A set's numbers are stored registry data: one in no field's range (a
// layout choice of 999999999) is never taken into the settings.
TEST_F(ModelItems, ASetWithANumberOfNoRangeIsNotTaken) {
    setSlots(0);
    std::u16string first;
    for (int i = 0; i < kSetSlots; ++i) {
        // One number alone is wrong and the others are values that passed the checks, so the
        // refusal can only come from this slot.
        const LONG v = kSlots[i].code == ds::devmodeCode("iJFOption") ? 999999999 : slotValues[i];
        first += dx::utf8ToUtf16(std::to_string(v)) + u",";
    }
    // Two empty slots follow the 53 numbers, in the places a save leaves empty for the account
    // number and the PIN.
    first += u",.Ana.Job.";
    store(u"Bad", first + u'\0' + u"Ana" + u'\0' + u"Job" + u'\0' + u'\0' + u'\0');
    const HWND box = combo(1014);
    piFillUserSettingsCombo(host.host(), settings.data(), box);
    pick(box, 1);
    ASSERT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
    EXPECT_EQ(view().read32(ds::devmodeCode("iJFOption")), host.view().read32(ds::devmodeCode("iJFOption")));
    // The name in the set is a good one, but a set is taken whole or not at all: one number out of
    // range keeps the names out too.
    EXPECT_EQ(narrow(ds::devmodeCode("szUserName")), u"");
}

// A set stored empty (no bytes, no strings, no slots) is no set: it opens as the built-in entry, said in one line as a damaged one is.
TEST_F(ModelItems, AnEmptySetOpensAsTheBuiltInEntrySaidInOneLine) {
    // Three ways to be empty: a value of no length, a list of strings that ends at once, and a
    // first string whose opening full stop ends the slots before there is one. Each round stores
    // under the same name and so replaces the value before it.
    const struct {
        const char* what;
        std::u16string value;
        DWORD type;
    } cases[] = {
        {"no bytes", u"", REG_MULTI_SZ},
        {"no strings", std::u16string(2, u'\0'), REG_MULTI_SZ},
        {"a string of no slots", u".Ana.Job." + std::u16string(1, u'\0') + u'\0', REG_MULTI_SZ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setSlots(0);
        store(u"Empty", c.value, c.type);
        const HWND box = combo(1014);
        piFillUserSettingsCombo(host.host(), settings.data(), box);
        pick(box, 1);
        std::u16string heard;
        const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) { heard += t; });
        // The answer is 1 although the set was refused, because the model's defaults are applied
        // in its place and the settings count as changed.
        EXPECT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
        dx::setDebugTextListener(before);
        EXPECT_EQ(heard, u"DORVAXU: the user settings set 'Empty' did not pass the checks; the model's defaults are used\n");
        EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 0);
        DestroyWindow(box);
    }
}

// Going back to entry 0 does not read a stored set: the values come from the host's defaults,
// apart from two slots that are worked out from other settings.
TEST_F(ModelItems, TheBuiltInEntryRestoresTheDefaults) {
    const ds::SettingsView d = host.view();
    // The paper output follows the finisher unit: units 0 and 3 give 0, unit 1 gives 6 and unit 2
    // gives 2.
    for (const auto& [finisher, output] : {std::pair{0, 0}, {1, 6}, {2, 2}, {3, 0}}) {
        SCOPED_TRACE(finisher);
        setSlots(40);
        view().write32(ds::printerCode("iFinisherUnit"), finisher);
        view().writeWide(ds::devmodeCode("szMacro"), u"C:\\OVL\\x.ovl");
        const HWND box = combo(1014);
        // The box is filled by hand with texts of the test's own. For the built-in entry only the
        // position 0 counts, not what the line says.
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"builtin"));
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Set"));
        view().write32(ds::devmodeCode("iUserSettingsHook"), 1);
        pick(box, 0);
        ASSERT_EQ(piApplyUserSettingsSet(host.host(), settings.data(), box), 1);
        for (int i = 0; i < kSetSlots; ++i) {
            // These two slots do not go back to their own defaults: the output depends on the
            // finisher, and iMultiPaperInd takes the default of iPaperSize. Both are checked on
            // their own below.
            if (kSlots[i].code == 0 || i == kPaperOutputSlot || i == kMultiPaperSlot) continue;
            EXPECT_EQ(view().read32(kSlots[i].code), d.read32(kSlots[i].code)) << i;
        }
        EXPECT_EQ(view().read32(ds::devmodeCode("iPaperOutput")), output);
        EXPECT_EQ(view().read32(ds::devmodeCode("iMultiPaperInd")), d.read32(ds::devmodeCode("iPaperSize")));
        // Of the block's words looked at, word 2 goes to 1 and the others to 0.
        for (int w : {0, 2, 3, 4}) EXPECT_EQ(blockWord(block(), w), w == 2 ? 1 : 0) << w;
        EXPECT_EQ(view().wideText(ds::devmodeCode("szMacro")), u"");
        // No name: the job takes the login and its document's name.
        EXPECT_EQ(narrow(ds::devmodeCode("szUserName")), u"");
        EXPECT_EQ(narrow(ds::devmodeCode("szJobName")), u"");
        // Nothing differs from the built-in entry now.
        EXPECT_EQ(piUserSettingsDiffer(host.host(), settings.data(), box), 0);
        DestroyWindow(box);
    }
}

// --- The combo box as a user drives it --------------------------------------

TEST_F(ModelItems, TheComboBoxListsSevenSetsAndCarriesTheUntitledEntry) {
    // All the sets stored below share one value, made from the untouched settings, so a set is
    // told from another by its name and place in the list.
    std::u16string first;
    ASSERT_TRUE(piBuildUserSettingsString(host.host(), settings.data(), first, nullptr, 0));
    const std::u16string value = userSettingsValue(host.host(), settings.data(), first);
    // Eight sets are stored, one more than the list takes: S8 stays in the registry without a line
    // in the box.
    for (int i = 1; i <= 8; ++i) store(u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i)), value);
    ASSERT_TRUE(piWriteUserUiValue(view(), u"UseAlwaysThisID", reinterpret_cast<const BYTE*>(u"0"), 4, REG_SZ));
    // The hook item needs no looks, only the id just below the combo box's: its handler looks for
    // the box at 1013 + 1.
    child(u"BUTTON", 1013, 0, 0, 0, 1, 1);
    const HWND box = combo(1014);
    const HWND save = child(u"BUTTON", 1015, 0, 10, 40, 60, 20);
    const HWND remove = child(u"BUTTON", 1016, 0, 80, 40, 60, 20);
    ASSERT_EQ(raise(1028, uic::IE_CREATED, 0, GetDlgItem(page, 1013)), 1);
    ASSERT_EQ(count(box), 8);  // the built-in entry and seven sets
    EXPECT_EQ(entry(box, 7), u"S7");
    // The setting is a 32-bit slot, so the handle is cut to 32 bits on both sides of the
    // comparison.
    EXPECT_EQ(view().read32(ds::systemCode("hUserSettings")), static_cast<LONG>(reinterpret_cast<UINT_PTR>(box)));
    EXPECT_EQ(view().read32(ds::systemCode("lpfnUserSettings")), 0);

    // The settings differ from the built-in entry: "untitled" is added.
    view().write32(ds::devmodeCode("iCopies"), 3);
    ItemEvent load = event(1029, uic::IE_QUERYLOAD, 0, box);
    ASSERT_EQ(raise(load), 1);
    // The handler first sets the result to 1 and turns it into -1 once the untitled line is in the
    // box, so this value proves the line was added during the load.
    EXPECT_EQ(load.result, -1);
    ASSERT_EQ(count(box), 9);
    EXPECT_EQ(entry(box, 8), text(kUntitledString));
    EXPECT_EQ(selection(box), 8);
    EXPECT_EQ(view().read32(ds::devmodeCode("bUntitledFlag")), 1);

    // Save with nine entries: too many sets.
    ItemEvent press = event(1030, uic::IE_VALUECHANGED, 0, save);
    // The press is taken, hence the answer 1, but only the box is shown: UserSaveButton stays 0,
    // so the dialog's trigger is not set off. The count includes the built-in and untitled
    // entries; nine are too many, while eight are accepted further down.
    ASSERT_EQ(raise(press), 1);
    ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(dx::shownMessageBoxes()[0].text, text(kTooManySetsString));
    EXPECT_EQ(dx::shownMessageBoxes()[0].caption, text(kInformationString, 20));
    EXPECT_EQ(view().read32(ds::systemCode("UserSaveButton")), 0);

    // Applying a set removes the untitled entry.
    pick(box, 1);
    // Value 1 is the selection change; the combo box item leaves a change event with another value
    // unclaimed.
    ItemEvent change = event(1029, uic::IE_VALUECHANGED, 1, box);
    ASSERT_EQ(raise(change), 1);
    EXPECT_EQ(change.result, -1);
    EXPECT_EQ(count(box), 8);
    EXPECT_EQ(view().read32(ds::devmodeCode("bUntitledFlag")), 0);
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 1);
    // The core's own selection does not move the box off the set.
    SendMessageW(box, CB_SETCURSEL, 3, 0);
    // Index 3 was asked for, but the subclass holds the box on the entry named by
    // iUserSettingsHook, which is 1 here.
    EXPECT_EQ(selection(box), 1);

    // Save with eight entries: the dialog trigger's flag.
    press = event(1030, uic::IE_VALUECHANGED, 0, save);
    ASSERT_EQ(raise(press), 1);
    EXPECT_EQ(press.result, -1);
    EXPECT_EQ(view().read32(ds::systemCode("UserSaveButton")), 1);

    // A clash: Cancel keeps both, OK replaces in place.
    const HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 50, sheet, nullptr, nullptr, nullptr);
    const HWND marker = child(u"BUTTON", 1505, 0, 0, 0, 1, 1, dialog);
    // Cancel comes first, while S2 still has its first contents. Were OK first, the second round
    // would find the 9 already stored and could not show that Cancel wrote nothing.
    for (const INT answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        dx::resetMessageBoxes();
        dx::scriptMessageBoxAnswers({answer});
        // The creation event empties the set name and notes bSettingDummy for the sheet, so the
        // name must be written after it and the marker raised after both.
        raise(1200, uic::IE_CREATED, 0, dialog);
        setName(u"S2");
        view().write32(ds::devmodeCode("iCopies"), answer == IDOK ? 9 : 7);
        // The marker flips bSettingDummy in the settings and in the sheet's copy. The two still
        // agree when the dialog ends, which is what the end event takes for OK; the message box
        // then decides about the overwrite.
        raise(1205, uic::IE_CREATED, 0, marker);
        ItemEvent end = event(1200, uic::IE_DESTROY, 1, dialog);
        ASSERT_EQ(raise(end), 1);
        ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(dx::shownMessageBoxes()[0].text, text(kOverwriteString));
        EXPECT_EQ(count(box), 8);
        EXPECT_EQ(entry(box, 2), u"S2");
        const std::vector<BYTE> v = stored(u"S2");
        const ParsedSet set = parseUserSettingsValue(v.data(), static_cast<DWORD>(v.size()));
        // Slot 4 is iCopies. After OK it is the 9 just set; after Cancel it is still the 1 of the
        // first store, although the settings say 7.
        EXPECT_EQ(set.slots[4], answer == IDOK ? u"9" : u"1");
        if (answer == IDOK) {
            EXPECT_EQ(end.result, -1);
            EXPECT_EQ(selection(box), 2);
            EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 2);
        }
    }

    // Delete: the set goes, the untitled entry is selected.
    ItemEvent del = event(1031, uic::IE_VALUECHANGED, 0, remove);
    ASSERT_EQ(raise(del), 1);
    EXPECT_EQ(del.result, -1);
    EXPECT_TRUE(stored(u"S2").empty());
    // Eight again, but not the same eight: S2's line is gone and the untitled entry is new at the
    // end. S8 is not moved up from the registry.
    EXPECT_EQ(count(box), 8);
    EXPECT_EQ(entry(box, 7), text(kUntitledString));
    EXPECT_EQ(selection(box), 7);
    EXPECT_EQ(view().read32(ds::devmodeCode("bUntitledFlag")), 1);

    // A set whose value has gone: the untitled entry goes, the set chosen is
    // the selected one, and nothing is applied.
    ASSERT_EQ(entry(box, 2), u"S3");
    ASSERT_TRUE(piDeleteUserUiValue(view(), u"UserSettings_S3"));
    // A number that would be replaced if a set were applied, so finding 4 afterwards shows that
    // nothing was.
    view().write32(ds::devmodeCode("iCopies"), 4);
    pick(box, 2);
    change = event(1029, uic::IE_VALUECHANGED, 1, box);
    raise(change);
    // The untitled line is taken away, one from eight, while the line of the vanished set S3 stays
    // in the list.
    EXPECT_EQ(count(box), 7);
    EXPECT_EQ(view().read32(ds::devmodeCode("bUntitledFlag")), 0);
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 2);
    EXPECT_EQ(view().read32(ds::devmodeCode("iCopies")), 4);

    raise(1028, uic::IE_DESTROY, 0, GetDlgItem(page, 1013));
    SendMessageW(box, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(selection(box), 3);  // the subclass is gone
}

// Two sheets open at once, each with its own settings and its own name dialog. Their dialogs
// overlap in time, so a marker kept for the whole process and not for each sheet would mix up
// which one ended with OK.
TEST_F(ModelItems, TwoSheetsAcceptOnlyTheirOwnSave) {
    std::vector<BYTE> other = host.copy();
    const HWND sheetB = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
    const HWND pageB = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 100, 50, sheetB, nullptr, nullptr, nullptr);
    struct Sheet {
        HWND page, dialog, marker, box;
        std::vector<BYTE>* settings;
    };
    // Each sheet gets a dialog it owns, a marker inside that dialog and its own combo box.
    auto make = [&](HWND owner, HWND sheetPage, std::vector<BYTE>* s) {
        Sheet x{sheetPage, nullptr, nullptr, nullptr, s};
        x.dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 50, owner, nullptr, nullptr, nullptr);
        x.marker = child(u"BUTTON", 1505, 0, 0, 0, 1, 1, x.dialog);
        x.box = child(u"COMBOBOX", 1014, CBS_DROPDOWNLIST, 0, 0, 100, 100, sheetPage);
        // The box's handle is stored directly, without raising the hook's creation event, because
        // the end of the dialog looks for the box under this setting.
        host.viewOf(*s).write32(ds::systemCode("hUserSettings"), static_cast<LONG>(reinterpret_cast<UINT_PTR>(x.box)));
        return x;
    };
    Sheet a = make(sheet, page, &settings), b = make(sheetB, pageB, &other);
    auto raiseOn = [&](Sheet& x, LONG id, LONG code, HWND control) {
        ItemEvent e{};
        e.eventId = id;
        e.control = control;
        e.code = code;
        // The comma first raises the event and then gives e.result, so the helper returns the
        // result word and drops the answer.
        return piModelItemEvent(ItemCall{x.page, &e, &host.host(), x.settings->data()}), e.result;
    };
    for (Sheet* x : {&a, &b}) {
        raiseOn(*x, 1200, uic::IE_CREATED, x->dialog);
        writeNarrowText(host.viewOf(*x->settings), kSettingNameCode, 44, x == &a ? u"FromA" : u"FromB", 20);
        raiseOn(*x, 1205, uic::IE_CREATED, x->marker);
    }
    // Sheet B's dialog ends with Cancel: its settings go back.
    host.viewOf(other).write32(ds::systemCode("bSettingDummy"), 0);
    // With bSettingDummy at 0 to begin with, both markers make it 1 in settings and sheet. A's
    // pair still agrees, so A saves. B's settings went back to 0 against a sheet copy of 1, so B
    // does not. Accepting also turns A's copy into the complement of 1, -2, so a repeated end
    // event no longer matches.
    EXPECT_EQ(raiseOn(a, 1200, uic::IE_DESTROY, a.dialog), -1);
    EXPECT_EQ(raiseOn(b, 1200, uic::IE_DESTROY, b.dialog), 0);
    EXPECT_FALSE(stored(u"FromA").empty());
    EXPECT_TRUE(stored(u"FromB").empty());
    // Accepted once: the same end event does not save again.
    EXPECT_EQ(raiseOn(a, 1200, uic::IE_DESTROY, a.dialog), 0);
    // This sheet is not the fixture's, so TearDown would leave it; its page and the dialog it owns
    // go with it.
    DestroyWindow(sheetB);
}

// --- The warning table -------------------------------------------------------

struct WarningCase {
    // The item, the setting that arms its warning, and the steps it goes through. A step is an
    // interlock check with the ids of one text, or of two that are shown joined; 0 as the second
    // id means there is none.
    LONG eventId;
    DWORD flag;
    std::vector<std::tuple<LONG, UINT, UINT>> chain;  // check (0 always), texts
};

// The order within a chain is part of the expectation: the first check that holds picks the text.
// For 1001, check 5 gives 7388; if it does not hold, check 1 gives 7380 and 7381 together, then 19
// gives 7402. The closing step with check 0 is the text for when none of them holds.
const WarningCase kWarningCases[] = {
    {1001, ds::systemCode("iWarning2Sided"), {{5, 7388, 0}, {1, 7380, 7381}, {19, 7402, 0}, {0, 7379, 0}}},
    {1002, ds::systemCode("iWarningPamphlet"), {{3, 7383, 7384}, {11, 7394, 0}, {82, 7391, 0}, {33, 7410, 0}, {71, 7390, 0}, {0, 7379, 0}}},
    {1003, ds::systemCode("iWarningFinishing"), {{5, 7388, 0}, {8, 7391, 0}, {38, 7416, 0}, {42, 7420, 0}, {0, 7379, 0}}},
    {1004, ds::systemCode("iWarningNUp"), {{10, 7393, 0}, {0, 7379, 0}}},
    {1005, ds::systemCode("iWarningStaple"), {{0, 7391, 0}}},
    {2001, ds::systemCode("iWarningTransparency"), {{7, 7390, 0}, {6, 7389, 0}, {83, 7391, 0}, {0, 7379, 0}}},
    {2002, ds::systemCode("iWarningFitToPage"), {{12, 7395, 0}, {0, 7379, 0}}},
    {2003, ds::systemCode("iWarningPaperSelection"), {{0, 7388, 0}}},
    {2004, ds::systemCode("iWarningOutput"), {{5, 7388, 0}, {7, 7390, 0}, {0, 7379, 0}}},
    {2005, ds::systemCode("iWarningDiffFirst"), {{0, 7411, 0}}},
    {2401, ds::systemCode("iWarningGetTrayStatus"), {{0, 7409, 0}}},
    {3002, ds::systemCode("iWarningPassthrough"), {{0, 7412, 0}}},
    {3003, ds::systemCode("iWarningEuroCharacter"), {{0, 7413, 0}}},
    {5001, ds::systemCode("WarningAutoConfiguration"), {{0, 7409, 0}}},
};

// Settings under which `check` is the first true one of the chain: found
// by search over the settings the checks read.
bool settingsForStep(const ds::SettingsView& s, const WarningCase& w, std::size_t step, std::mt19937& random) {
    // The number beside a code is the count of values tried, so 20 means 0 to 19.
    static const std::vector<std::pair<DWORD, LONG>> fields = {
        {ds::devmodeCode("iPaperSize"), 20},       {ds::devmodeCode("iMultiPaperInd"), 20},
        {ds::devmodeCode("fFitToPageCheckBox"), 2}, {ds::devmodeCode("iOrientation"), 2},
        {ds::devmodeCode("iDuplex"), 4},           {ds::devmodeCode("iPamphlet"), 2},
        {ds::devmodeCode("iMultiImage"), 6},       {ds::devmodeCode("iStaple"), 4},
        {ds::devmodeCode("iPunch"), 2},            {ds::devmodeCode("iBindingEdge"), 3},
        {ds::devmodeCode("iPaperSource"), 8},      {ds::devmodeCode("iMediaType"), 15},
        {ds::devmodeCode("iPaperOutput"), 7},      {ds::devmodeCode("iJFOption"), 8},
        {ds::devmodeCode("fDiffFirstPaperCheckBox"), 2}, {ds::devmodeCode("iDiffFirstPaperType"), 15},
        {ds::devmodeCode("fDiffFirstDuplex"), 2},  {ds::devmodeCode("fIleaveCheckBox"), 2},
        {ds::devmodeCode("iInterleaveType"), 15},  {ds::printerCode("iDuplexUnit"), 2},
        {ds::printerCode("iDrawerUnit"), 4},       {ds::printerCode("fBypassUnit"), 2},
        {ds::printerCode("iFinisherUnit"), 3},     {ds::printerCode("fSaddleUnit"), 2},
        {ds::printerCode("fPunchUnit"), 3},        {ds::printerCode("iSetStatusTray1"), 20},
    };
    // Every field is written anew on each attempt, so nothing is left over from the one before.
    // Two draws in three give 0 outright. The attempt that succeeds leaves its values in `s`, and
    // these are what the caller uses; false means no attempt fitted.
    for (int attempt = 0; attempt < 40000; ++attempt) {
        for (const auto& [code, range] : fields) {
            // Zero often: most conflicts need one or two settings.
            s.write32(code, random() % 3 == 0 ? static_cast<LONG>(random() % static_cast<unsigned>(range)) : 0);
        }
        // A check earlier in the chain that holds would be explained in place of the wanted one,
        // so such settings are thrown away. For step 0 there is none to look at.
        bool earlier = false;
        for (std::size_t i = 0; i < step && !earlier; ++i) {
            const LONG check = std::get<0>(w.chain[i]);
            earlier = check == 0 || ds::piCheckInterlock(check, s) != 0;
        }
        const LONG check = std::get<0>(w.chain[step]);
        if (!earlier && (check == 0 || ds::piCheckInterlock(check, s) != 0)) return true;
    }
    return false;
}

TEST_F(ModelItems, EachWarningExplainsItsFirstTrueCheckOnce) {
    // A fixed seed: the generator's sequence is set by the C++ standard, so each run tries the
    // same settings and a failure can be repeated.
    std::mt19937 random(83);
    for (const WarningCase& w : kWarningCases) {
        for (std::size_t step = 0; step < w.chain.size(); ++step) {
            for (const LONG region : {0, 1}) {
                SCOPED_TRACE(testing::Message() << w.eventId << " step " << step << " region " << region);
                const auto [check, first, second] = w.chain[step];
                // The region changes the texts of check 3 alone, so the other steps run once, with
                // region 0.
                if (region == 1 && check != 3) continue;
                settings = host.copy();
                ASSERT_TRUE(settingsForStep(view(), w, step, random)) << "no settings make the check first";
                // The Letter region is the model's default paper.
                const DWORD paperCode = ds::devmodeCode("iPaperSize");
                // The region comes from the host's defaults, which all rounds share and from which
                // `settings` is copied, so the paper is put back after the event.
                const LONG modelPaper = host.view().read32(paperCode);
                host.view().write32(paperCode, region == 1 ? 6 : 9);
                view().write32(w.flag, 1);
                const HWND item = child(u"COMBOBOX", 3300, 0, 0, 0, 1, 1);
                const HWND picture = CreateWindowExW(0, u"ModelItemsPicture", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                                     10, page, reinterpret_cast<HMENU>(3301), nullptr, nullptr);
                dx::resetMessageBoxes();
                EXPECT_EQ(raise(w.eventId, uic::IE_QUERYLOAD, 0, item), 1);
                host.view().write32(paperCode, modelPaper);
                EXPECT_EQ(view().read32(w.flag), 0);
                const std::vector<dx::MessageBoxRecord> boxes = dx::shownMessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                // In the Letter region check 3 shows 7385 and 7386 joined, in place of the pair in
                // the table.
                const UINT a = region ? 7385 : first, b = region ? 7386 : second;
                EXPECT_EQ(boxes[0].text, text(a) + (b ? text(b) : u""));
                EXPECT_EQ(boxes[0].owner, page);
                EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
                // The picture, whose id is one above the item's, is sent 1 and then 0: it is
                // switched on for the warning and off again.
                EXPECT_EQ(Picture::marks[picture], (std::vector<WPARAM>{1, 0}));
                // Flag 0: no box, answer 1.
                dx::resetMessageBoxes();
                EXPECT_EQ(raise(w.eventId, uic::IE_QUERYLOAD, 0, item), 1);
                EXPECT_TRUE(dx::shownMessageBoxes().empty());
                EXPECT_EQ(raise(w.eventId, uic::IE_CREATED, 0, item), 0);
                // Both controls go, so that in the next round ids 3300 and 3301 lead to the new
                // pair and not to the old one.
                DestroyWindow(item);
                DestroyWindow(picture);
            }
        }
    }
}

// Without a drawer and the bypass unit, a press of "Papel diferente" or
// "Separadores" has the first page's warning explain 7411 as the page loads
// it again (before the dialog opens); with either unit, or without a press,
// it says nothing. The table is every unit set of the two by each press.
TEST_F(ModelItems, AFeederButtonPressedWithoutAFeederIsExplained) {
    const HWND item = child(u"COMBOBOX", 3300, 0, 0, 0, 1, 1);
    const DWORD flag = ds::systemCode("iWarningDiffFirst");
    EXPECT_EQ(raise(2005, uic::IE_QUERYLOAD, 0, item), 1);  // the first look counts the presses
    for (const LONG drawer : {0, 1, 2, 3})
        for (const LONG bypass : {0, 1})
            for (const DWORD button : {0u, ds::systemCode("DiffButton"), ds::systemCode("InterleaveButton")}) {
                SCOPED_TRACE(testing::Message() << "drawer " << drawer << " bypass " << bypass << " button " << button);
                view().write32(ds::printerCode("iDrawerUnit"), drawer);
                view().write32(ds::printerCode("fBypassUnit"), bypass);
                // These settings count presses, and the item compares them with what it saw at its
                // last look. Adding one therefore stands for a press, and a round with button 0
                // leaves both counts alone.
                if (button != 0) view().write32(button, view().read32(button) + 1);
                dx::resetMessageBoxes();
                EXPECT_EQ(raise(2005, uic::IE_QUERYLOAD, 0, item), 1);
                // Of the 4 x 2 x 3 = 24 rounds this holds for two: no drawer, no bypass, and one
                // of the two buttons pressed.
                const bool explained = drawer == 0 && bypass == 0 && button != 0;
                const std::vector<dx::MessageBoxRecord> boxes = dx::shownMessageBoxes();
                ASSERT_EQ(boxes.size(), explained ? 1u : 0u);
                if (explained) EXPECT_EQ(boxes[0].text, text(7411));
                EXPECT_EQ(view().read32(flag), 0);
                // Loaded again without a press: nothing more is said.
                dx::resetMessageBoxes();
                EXPECT_EQ(raise(2005, uic::IE_QUERYLOAD, 0, item), 1);
                EXPECT_TRUE(dx::shownMessageBoxes().empty());
            }
    DestroyWindow(item);
}

// The kind decides what the user is asked and what comes back: kind 2 offers a choice, so Cancel
// gives 0 and OK gives 1, while kind 1 gives 1 even for a scripted Cancel.
TEST_F(ModelItems, MessageBoxKinds) {
    dx::scriptMessageBoxAnswers({IDCANCEL, IDOK, IDCANCEL});
    EXPECT_EQ(piMessageBox(page, language, kOverwriteString, 2), 0);
    EXPECT_EQ(piMessageBox(page, language, kOverwriteString, 2), 1);
    EXPECT_EQ(piMessageBox(page, language, kTooManySetsString, 1), 1);
    EXPECT_EQ(piMessageBox(page, language, kTooManySetsString, 3), 1);
    EXPECT_EQ(piMessageBox2(page, language, 7380, 7381, 1), 1);
    const auto boxes = dx::shownMessageBoxes();
    // Five calls but four boxes: the call of kind 3 answers 1 without showing one, so the last
    // record belongs to piMessageBox2.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[3].text, text(7380) + text(7381));
}

// --- The watermark watcher ----------------------------------------------------

TEST_F(ModelItems, TheWatermarkWatcherFollowsTheBlock) {
    struct Case {
        LONG chosen, flag, nUp, duplex, fit;
        LONG pass, subst;  // 5: unchanged
    };
    // The first two rows choose a watermark, with and without a change since the last look.
    // Removing one gives pass-through back only if there is no N-up, booklet or fit to page: rows
    // four to six each set one of them, and nothing moves. In the last row all three are set, and
    // choosing still works.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 5, 5}, {0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 0, 5, 5},
        {0, 1, 0, 3, 0, 5, 5}, {0, 1, 0, 0, 1, 5, 5}, {0, 0, 0, 0, 0, 5, 5}, {2, 0, 2, 3, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << c.flag << c.nUp << c.duplex << c.fit);
        setBlockWord(block(), 0, c.chosen);
        view().write32(ds::systemCode("iWatermarkFlag"), c.flag);
        view().write32(ds::devmodeCode("iMultiImage"), c.nUp);
        view().write32(ds::devmodeCode("iDuplex"), c.duplex);
        view().write32(ds::devmodeCode("fFitToPageCheckBox"), c.fit);
        view().write32(ds::devmodeCode("fPassThrough"), 5);
        view().write32(ds::devmodeCode("fEnableCharSubst"), 5);
        EXPECT_EQ(raise(6010, uic::IE_QUERYLOAD), 1);
        EXPECT_EQ(view().read32(ds::devmodeCode("fPassThrough")), c.pass);
        EXPECT_EQ(view().read32(ds::devmodeCode("fEnableCharSubst")), c.subst);
        // The flag takes the block's word in each row, even where the other two settings stay, so
        // the next look sees no change.
        EXPECT_EQ(view().read32(ds::systemCode("iWatermarkFlag")), c.chosen);
    }
}

// The tray paper the hook (1028) and the watcher (6010) take as the
// document paper, by fit to page, booklet and the job option.
TEST_F(ModelItems, TheDocumentPaperFollowsThePaperSizeUnlessFitToPage) {
    struct Case {
        LONG eventId, code, fit, duplex, pamphlet, jf;
        bool follows;
    };
    // The hook keeps the paper for duplex 3 unless iPamphlet is set. The watcher does not look at
    // duplex but stops at job options 2 and 7; option 3 is there to show that other options do not
    // stop it.
    const Case cases[] = {
        {1028, uic::IE_CREATED, 0, 0, 0, 0, true},  {1028, uic::IE_CREATED, 1, 0, 0, 0, false},
        {1028, uic::IE_CREATED, 0, 3, 0, 0, false}, {1028, uic::IE_CREATED, 0, 3, 1, 0, true},
        {6010, uic::IE_QUERYLOAD, 0, 3, 0, 0, true}, {6010, uic::IE_QUERYLOAD, 1, 0, 0, 0, false},
        {6010, uic::IE_QUERYLOAD, 0, 0, 0, 2, false}, {6010, uic::IE_QUERYLOAD, 0, 0, 0, 7, false},
        {6010, uic::IE_QUERYLOAD, 0, 0, 0, 3, true},
    };
    child(u"BUTTON", 1013, 0, 0, 0, 1, 1);
    const HWND box = combo(1014);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eventId << " fit " << c.fit << " duplex " << c.duplex << " jf " << c.jf);
        // Two different papers to start from: 4 afterwards means the document paper followed the
        // paper size, 9 means it was left alone.
        view().write32(ds::devmodeCode("iPaperSize"), 4);
        view().write32(ds::devmodeCode("iMultiPaperInd"), 9);
        view().write32(ds::devmodeCode("fFitToPageCheckBox"), c.fit);
        view().write32(ds::devmodeCode("iDuplex"), c.duplex);
        view().write32(ds::devmodeCode("iPamphlet"), c.pamphlet);
        view().write32(ds::devmodeCode("iJFOption"), c.jf);
        EXPECT_EQ(raise(c.eventId, c.code, 0, GetDlgItem(page, 1013)), 1);
        EXPECT_EQ(view().read32(ds::devmodeCode("iMultiPaperInd")), c.follows ? 4 : 9);
        raise(1028, uic::IE_DESTROY, 0, GetDlgItem(page, 1013));
    }
    // The subclass notes the user's choice when the core reads its data.
    raise(1028, uic::IE_CREATED, 0, GetDlgItem(page, 1013));
    // Nothing is stored, so the box holds the built-in entry alone; a second line gives the user
    // something to pick.
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Other"));
    pick(box, 1);
    // The pick went past the subclass, so the setting is still the old one. Reading an item's data
    // is the moment the subclass looks at the selection and writes it down.
    SendMessageW(box, CB_GETITEMDATA, 1, 0);
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 1);
    // A subclassed box whose user data is not its sheet's settings copy only
    // calls its previous procedure.
    SetWindowLongPtrW(box, GWLP_USERDATA, 0);
    // Entry 0 is picked and its data read, as before, but now the setting stays 1: without its
    // settings copy the subclass writes nothing down.
    pick(box, 0);
    SendMessageW(box, CB_GETITEMDATA, 0, 0);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(view().read32(ds::devmodeCode("iUserSettingsHook")), 1);
    EXPECT_EQ(selection(box), 1);
    raise(1028, uic::IE_DESTROY, 0, GetDlgItem(page, 1013));
}

// A subclass of the test's own over a box, as the legacy look's: it notes
// each message reaching it and passes it on.
template <int N>
struct Layer {
    // The number in the template gives each layer statics of its own, so two layers can sit on one
    // window without sharing the previous procedure.
    static inline WNDPROC previous = nullptr;
    static inline std::vector<UINT> seen;
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        seen.push_back(m);
        return CallWindowProcW(previous, w, m, wp, lp);
    }
    // One `previous` for each layer number: a layer can be over one window at a time.
    static void over(HWND w) {
        seen.clear();
        previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
    }
};

// Unhooked while a later subclass sits over it, the box's subclass keeps
// the later one in place and still passes every message down to the box,
// its destruction too; hooked again it serves again.
TEST_F(ModelItems, UnhookedUnderALaterSubclassTheBoxStillGetsEveryMessage) {
    const HWND hook = child(u"BUTTON", 1013, 0, 0, 0, 1, 1);
    const HWND box = combo(1014);
    Layer<0>::over(box);  // under the model's subclass: what reaches the box itself
    ASSERT_EQ(raise(1028, uic::IE_CREATED, 0, hook), 1);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Other"));
    // The chain is now, from the outside in: this layer, the model's subclass, layer 0, the box's
    // own procedure.
    Layer<1>::over(box);
    const LRESULT entries = SendMessageW(box, CB_GETCOUNT, 0, 0);
    // Index 1 must exist, or the selections below would fail for want of an entry and prove
    // nothing about the subclass.
    ASSERT_GE(entries, 2);
    view().write32(ds::devmodeCode("iUserSettingsHook"), 0);

    raise(1028, uic::IE_DESTROY, 0, hook);
    // Writing back the procedure found at hooking time would have cut this layer out, so the
    // window's procedure must still be this layer's.
    EXPECT_EQ(GetWindowLongPtrW(box, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Layer<1>::proc));
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), entries);
    // The setting says entry 0. A subclass still at work would hold the box there, so reaching 1
    // shows that it only passes messages on.
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(selection(box), 1) << "an unhooked subclass moves nothing";

    ASSERT_EQ(raise(1028, uic::IE_CREATED, 0, hook), 1);
    SendMessageW(box, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(selection(box), 0) << "hooked again, the set in use holds";
    raise(1028, uic::IE_DESTROY, 0, hook);

    // What came before does not count: from here on the list holds just the messages of the
    // destruction.
    Layer<0>::seen.clear();
    DestroyWindow(box);
    const std::vector<UINT>& seen = Layer<0>::seen;
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT{WM_DESTROY}), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT{WM_NCDESTROY}), seen.end());
}

// A host made with false as its second argument has no watermark block, so watermarkWords gives
// null for it.
TEST_F(ModelItems, WithoutTheBlockTheWatcherChangesNothing) {
    ds::test::DefaultsHost bare(0, false);
    bare.host().hLangModule = language;
    std::vector<BYTE> s = bare.copy();
    bare.viewOf(s).write32(ds::systemCode("iWatermarkFlag"), 1);
    bare.viewOf(s).write32(ds::devmodeCode("fPassThrough"), 5);
    ItemEvent e = event(6010, uic::IE_QUERYLOAD);
    // The event is still taken, but the handler returns before it compares the flag. Its document
    // paper step comes ahead of that return, so iMultiPaperInd is not among the settings checked
    // here.
    EXPECT_EQ(piModelItemEvent(ItemCall{page, &e, &bare.host(), s.data()}), 1);
    EXPECT_EQ(bare.viewOf(s).read32(ds::systemCode("iWatermarkFlag")), 1);
    EXPECT_EQ(bare.viewOf(s).read32(ds::devmodeCode("fPassThrough")), 5);
    std::u16string first;
    // Some slots are words of the block, so without it no complete set can be written and the
    // build fails as a whole.
    EXPECT_FALSE(piBuildUserSettingsString(bare.host(), s.data(), first, nullptr, 0));
}

// --- The dispatch ---------------------------------------------------------------

TEST_F(ModelItems, UnknownEventsAndCodesClaimNothing) {
    for (const LONG id : {0, 17, 1006, 5105, 5107, 5111, 9999}) {  // created: nothing to do
        EXPECT_EQ(raise(id, uic::IE_CREATED), 0) << id;
    }
    EXPECT_EQ(raise(4012, uic::IE_VALUECHANGED), 0);  // the overlay keeper takes its creation only
    // The status monitor's hooks and the Paper page take their creation only.
    for (const LONG id : {2000, 2415, 2501, 5110}) {
        EXPECT_EQ(raise(id, uic::IE_VALUECHANGED, 5), 0) << id;
    }
    EXPECT_EQ(raise(1000, uic::IE_DESTROY), 0);
    EXPECT_EQ(raise(1001, uic::IE_CREATED), 0);
}

TEST_F(ModelItems, OpeningTheMainPageChangesNoSettingButTheTrayMatch) {
    for (const LONG modelPaper : {6L, 9L}) {
        SCOPED_TRACE(modelPaper);
        settings = host.copy();
        const DWORD paperCode = ds::devmodeCode("iPaperSize");
        const LONG kept = host.view().read32(paperCode);
        host.view().write32(paperCode, modelPaper);
        setNarrow(ds::devmodeCode("szUserName"), u"");
        setNarrow(ds::devmodeCode("szJobName"), u"Kept");
        // The match is brought up to date beforehand, so the page's own refresh finds nothing to
        // do and the settings can be compared byte for byte.
        ds::piUpdateTrayMatch(view().read32(ds::devmodeCode("iMultiPaperInd")), view());
        const std::vector<BYTE> before = settings;
        EXPECT_EQ(raise(1000, uic::IE_CREATED), 1);
        // Put back before the checks, because the host's defaults serve both rounds.
        host.view().write32(paperCode, kept);
        EXPECT_TRUE(settings == before) << "the names stay as they are and no region is stored";
        EXPECT_EQ(narrow(ds::devmodeCode("szUserName")), u"");
    }
}

// Three controls in a row: 2030 is the hook item, 2031 the button it subclasses, found at the next
// id, and 2032 the button that answers the press.
TEST_F(ModelItems, ThePaperSourceButtonReportsAChangeSinceThePress) {
    child(u"BUTTON", 2030, 0, 0, 0, 1, 1);
    const HWND hooked = child(u"BUTTON", 2031, 0, 10, 10, 40, 20);
    const HWND button = child(u"BUTTON", 2032, 0, 60, 10, 40, 20);
    ASSERT_EQ(raise(6011, uic::IE_CREATED, 0, GetDlgItem(page, 2030)), 1);
    ASSERT_EQ(raise(6012, uic::IE_CREATED, 0, button), 1);
    for (const LONG newSource : {2, 5}) {
        view().write32(ds::devmodeCode("iPaperSource"), 2);
        // The press reaches the subclass of the hooked button, which notes the paper source of
        // that moment and sets fUpdateCheck. The source must therefore be written before the press
        // and changed after it.
        SendMessageW(hooked, WM_LBUTTONDOWN, 0, 0);
        SendMessageW(hooked, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(view().read32(ds::systemCode("fUpdateCheck")), 1);
        view().write32(ds::devmodeCode("iPaperSource"), newSource);
        // With 2 at the press, a new source of 5 gives the result -1, and 2 again gives 0: the
        // event is taken both times, but only a difference is reported.
        ItemEvent e = event(6012, uic::IE_VALUECHANGED, 0, button);
        EXPECT_EQ(raise(e), 1);
        EXPECT_EQ(e.result, newSource != 2 ? -1 : 0);
        EXPECT_EQ(view().read32(ds::systemCode("fUpdateCheck")), 0);
    }
    // The last event has set fUpdateCheck back to 0, so one press is answered once and a change
    // event without a press is left unclaimed.
    EXPECT_EQ(raise(6012, uic::IE_VALUECHANGED, 0, button), 0);  // no press
    // Messages the presses may have posted are delivered while the controls and the subclass are
    // still there.
    pump();
    raise(6011, uic::IE_DESTROY, 0, GetDlgItem(page, 2030));
}

// --- Pictures ----------------------------------------------------------------------

// The ink of a window's first line: the leftmost and rightmost dark columns.
std::pair<int, int> inkColumns(HWND window, int width, int height) {
    // The window's pixels are copied into memory, since reading them there is simpler than asking
    // the window for each one. The window must have been painted before.
    dx::test::MemoryCanvas canvas(width, height);
    HDC dc = GetDC(window);
    BitBlt(canvas.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    int left = width, right = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD c = canvas.at(x, y);
            // Dark means that the three colour parts add up to less than 300 of 765: a grey of 99
            // counts (297), one of 100 does not. Pale edge pixels of smoothed letters are left out
            // this way.
            if ((c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff) < 300) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // A window without ink gives {width, -1}, with left beyond right, so a caller must check the
    // order before using the two.
    return {left, right};
}

TEST_F(ModelItems, TheBannerShowsTheModelCentredOnTheFirstLine) {
    const HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 20, 20, 360, 80, nullptr, nullptr,
                                       nullptr, nullptr);
    // Index 2 has a name of its own, string 7427. The indexes -1 and 20 both fall back to 7425, so
    // a stray number still shows a model.
    for (const LONG index : {2, -1, 20}) {
        SCOPED_TRACE(index);
        UpdateWindow(frame);  // the frame's own paint goes first
        const HWND hook = child(u"STATIC", 5204, 0, 0, 0, 1, 1, frame);
        const HWND banner = child(u"STATIC", 5205, 0, 0, 0, 360, 80, frame);
        view().write32(ds::devmodeCode("iPrinterIndex"), index);
        ASSERT_EQ(raise(5204, uic::IE_CREATED, 0, hook), 1);
        const UINT name = index == 2 ? 7427 : 7425;
        EXPECT_EQ(bannerText(language, index), text(name, 31) + u' ' + text(7445, 31));
        // Invalidating and then updating paints the banner at once, without the message loop, so
        // the ink can be read on the next line.
        InvalidateRect(banner, nullptr, TRUE);
        UpdateWindow(banner);
        const auto [left, right] = inkColumns(banner, 360, 80);
        ASSERT_LT(left, right);
        // The control is 360 wide, so the ink's middle should be at 180. Two pixels are allowed,
        // as the ink of a text need not fill its measured width evenly.
        EXPECT_NEAR((left + right) / 2.0, 180.0, 2.0);
        const std::string file = "banner-index-" + std::to_string(index) + ".png";
        EXPECT_TRUE(dx::saveWindowPng(banner, (pictureDir() / file).string()));
        raise(5204, uic::IE_DESTROY, 0, hook);
        DestroyWindow(banner);
        DestroyWindow(hook);
    }
    DestroyWindow(frame);
}

// The ink of a window's rows: the topmost and bottommost dark rows.
std::pair<int, int> inkRows(HWND window, int width, int height) {
    dx::test::MemoryCanvas canvas(width, height);
    HDC dc = GetDC(window);
    BitBlt(canvas.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    // The start values are the wrong way round on purpose: if no dark pixel is found, top stays at
    // height and bottom at -1, which the caller's first check reports.
    int top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD c = canvas.at(x, y);
            if ((c & 0xff) + ((c >> 8) & 0xff) + ((c >> 16) & 0xff) < 300) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return {top, bottom};
}

// A banner lower than an 18-point line (the about dialog's is 10 dialog
// units) shows the model name whole, its ink clear of the top and bottom.
TEST_F(ModelItems, TheBannerShowsTheModelWholeInALowControl) {
    const HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 20, 20, 360, 80, nullptr, nullptr,
                                       nullptr, nullptr);
    UpdateWindow(frame);
    for (const int height : {15, 20, 80}) {
        SCOPED_TRACE(height);
        const HWND hook = child(u"STATIC", 5204, 0, 0, 0, 1, 1, frame);
        const HWND banner = child(u"STATIC", 5205, 0, 0, 0, 360, height, frame);
        view().write32(ds::devmodeCode("iPrinterIndex"), 2);
        ASSERT_EQ(raise(5204, uic::IE_CREATED, 0, hook), 1);
        InvalidateRect(banner, nullptr, TRUE);
        UpdateWindow(banner);
        const auto [top, bottom] = inkRows(banner, 360, height);
        ASSERT_LE(top, bottom) << "the name is drawn";
        // Row 0 and the last row must be free of ink, since a line cut off by the control would
        // reach one of them. At height 15 the name has to fit in rows 1 to 13.
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, height - 1);
        raise(5204, uic::IE_DESTROY, 0, hook);
        DestroyWindow(banner);
        DestroyWindow(hook);
    }
    DestroyWindow(frame);
}

// The settings-name dialog from the language library, its items raised as
// the engine raises them.
struct NameDialog {
    // A dialog procedure is a plain function, so the test leaves the settings and the host here.
    // Both must be set before the dialog is created, because messages arrive during its creation.
    static inline std::vector<BYTE>* settings = nullptr;
    static inline const ds::HostObject* host = nullptr;
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM w, LPARAM) noexcept {
        // The edit box tells its dialog of each change. This passes it on as event 1202, whose
        // value 768 is EN_CHANGE itself.
        if (message == WM_COMMAND && LOWORD(w) == 1502 && HIWORD(w) == EN_CHANGE) {
            ItemEvent e{};
            e.eventId = 1202;
            e.control = GetDlgItem(dialog, 1502);
            e.controlId = 1502;
            e.code = uic::IE_VALUECHANGED;
            e.value = 768;
            piModelItemEvent(ItemCall{dialog, &e, host, settings->data()});
            return TRUE;
        }
        // True for WM_INITDIALOG lets the system set the first focus; for the other messages false
        // leaves the work to the dialog's default handling.
        return message == WM_INITDIALOG;
    }
};

TEST_F(ModelItems, TheNameDialogEnablesOkOnceANameIsTyped) {
    NameDialog::settings = &settings;
    NameDialog::host = &host.host();
    const HWND dialog = CreateDialogParamW(language, MAKEINTRESOURCEW(1500), sheet, NameDialog::proc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    // The texts "#n" are the language library's strings, as the core shows them.
    auto expand = [&](HWND w) {
        // A text such as "#12" is replaced by string 12 of the library; one without the mark
        // stays. The short buffer is enough, as only the mark and the number are read from it.
        WCHAR t[16] = {};
        GetWindowTextW(w, t, 16);
        if (t[0] == u'#') SetWindowTextW(w, text(static_cast<UINT>(std::stoi(dx::utf16ToUtf8(t + 1)))).c_str());
    };
    expand(dialog);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) expand(c);
    const HWND ok = GetDlgItem(dialog, IDOK);
    ItemEvent created = event(1203, uic::IE_CREATED, 0, ok);
    ASSERT_EQ(piModelItemEvent(ItemCall{dialog, &created, &host.host(), settings.data()}), 1);
    EXPECT_FALSE(IsWindowEnabled(ok));
    pump();
    EXPECT_TRUE(dx::saveWindowPng(dialog, (pictureDir() / "name-dialog-empty.png").string()));

    // Simulated keys go to the window that has the focus, so the edit box must have it before they
    // are sent.
    SetFocus(GetDlgItem(dialog, 1502));
    std::vector<INPUT> keys;
    // 24 letters, four more than a name holds. The virtual key of a letter is its capital's code,
    // and without Shift it types the small letter, so A to X arrive as a to x.
    for (int i = 0; i < 24; ++i) {
        INPUT down{}, up{};
        down.type = up.type = INPUT_KEYBOARD;
        down.ki.wVk = up.ki.wVk = static_cast<WORD>('A' + i % 26);
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(down);
        keys.push_back(up);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    // The loop turns the keys into characters, the edit box reports each change, and the dialog
    // procedure raises the event that stores the name and enables OK.
    pump();
    EXPECT_TRUE(IsWindowEnabled(ok));
    // The first 20 letters, a to t. The item's load event, which would limit the edit box, is not
    // raised here, so this relies on the change handler reading no more than a name's length.
    EXPECT_EQ(narrowText(view(), kSettingNameCode, kSettingNameFieldBytes, 40), u"abcdefghijklmnopqrst");
    EXPECT_TRUE(dx::saveWindowPng(dialog, (pictureDir() / "name-dialog-typed.png").string()));
    // Emptied again, the name cannot be confirmed again.
    keys.clear();
    // As many backspaces as letters were sent, enough to empty the box whatever it kept.
    for (int i = 0; i < 24; ++i) {
        INPUT down{}, up{};
        down.type = up.type = INPUT_KEYBOARD;
        down.ki.wVk = up.ki.wVk = VK_BACK;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(down);
        keys.push_back(up);
    }
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    pump();
    EXPECT_FALSE(IsWindowEnabled(ok));
    DestroyWindow(dialog);
}

// --- The overlay list sync -----------------------------------------------------------

std::vector<BYTE> record(DWORD id, const std::u16string& path, const std::u16string& title) {
    // Both lengths are in bytes and include the terminating zero. After a head of 20 bytes come
    // the path and then the title: "C:\a.ovl" takes 18 and "Letterhead" 22, so that record is 60
    // long and its title starts at 38.
    const DWORD pathBytes = static_cast<DWORD>((path.size() + 1) * 2), titleBytes = static_cast<DWORD>((title.size() + 1) * 2);
    const DWORD size = 20 + pathBytes + titleBytes;
    std::vector<BYTE> r(size, 0);
    const DWORD head[5] = {size, id, 0, 20, 20 + pathBytes};
    // The vector was made of zeros, so copying the texts without their terminators is enough.
    std::memcpy(r.data(), head, sizeof head);
    std::memcpy(r.data() + 20, path.data(), path.size() * 2);
    std::memcpy(r.data() + 20 + pathBytes, title.data(), title.size() * 2);
    return r;
}

// Records are found by the size each one states, so a wrong size or offset could lead a reader
// outside the value. Each damaged case must give position 0 and an empty title.
TEST(OverlayList, PositionAndTitleOfGoodRecordsOnly) {
    std::vector<BYTE> list;
    for (const auto& r : {record(4, u"C:\\a.ovl", u"Letterhead"), record(9, u"C:\\b.ovl", u"Invoice")})
        list.insert(list.end(), r.begin(), r.end());
    // A head of zeros closes the list: a record of size 0 cannot be stepped over, so reading stops
    // there.
    list.resize(list.size() + 20, 0);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        LONG id, position;
        std::u16string title;
    };
    // Changes one number in the first record's head: at 0 its size, at 12 the offset of the path,
    // at 16 that of the title.
    auto patched = [&](std::size_t at, DWORD v) {
        std::vector<BYTE> b = list;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    std::vector<BYTE> unterminated = record(9, u"C:\\b.ovl", u"Invoice");
    // The last two bytes are the title's terminator. The size is rewritten below to match the
    // shorter record, so the missing zero is the only thing wrong with it.
    unterminated.resize(unterminated.size() - 2);
    std::memcpy(unterminated.data(), std::vector<DWORD>{static_cast<DWORD>(unterminated.size())}.data(), 4);
    // Positions count from 1, and 0 means not found. In the rows with a bad size, id 9 is asked
    // for: it lies in the second record, which cannot be reached past a first one of unknown
    // length. The path offset 0xfffffff0 would wrap round if a length were added to it in 32 bits.
    const Case cases[] = {
        {"second", list, 9, 2, u"Invoice"},
        {"first", list, 4, 1, u"Letterhead"},
        {"none", list, 5, 0, u""},
        {"size 0", patched(0, 0), 9, 0, u""},
        {"beyond the value", patched(0, 5000), 9, 0, u""},
        {"too small", patched(0, 12), 9, 0, u""},
        {"title offset beyond", patched(16, 400), 4, 0, u""},
        {"path offset beyond", patched(12, 0xfffffff0), 4, 0, u""},
        {"no terminator", unterminated, 9, 0, u""},
        {"empty", {}, 9, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old text in the output shows whether it is emptied when nothing is found.
        std::u16string title = u"stale";
        // A copy of exactly the value's bytes: the sanitizer sees any read past it.
        std::vector<BYTE> exact(c.bytes);
        EXPECT_EQ(overlayPosition(exact.data(), static_cast<DWORD>(exact.size()), c.id, title), c.position);
        EXPECT_EQ(title, c.title);
    }
}

// Event 1029 after a set is applied: the Macro page's overlay list (kept by
// item 4012) goes to the set's overlay in the printer's own list.
TEST_F(ModelItems, ApplyingASetBringsTheOverlayListInLine) {
    // The overlay list is part of a printer's stored data, so a real printer is needed, and
    // AddPrinterW wants its port and driver to exist already.
    ASSERT_TRUE(dxAddLocalPortW(u"FILE:"));
    std::u16string driverName(ds::kModelTable.rows[0].name), driver(u"DORVAXK.DLL"), config(u"DORVAXU.DLL"), data;
    DRIVER_INFO_3W d{3, driverName.data(), nullptr, driver.data(), data.data(), config.data(),
                     nullptr, nullptr, nullptr, nullptr};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)));
    std::u16string name = u"Office printer", port = u"FILE:", processor = u"WinPrint", datatype = u"RAW";
    PRINTER_INFO_2W p{};
    p.pPrinterName = name.data();
    p.pDriverName = driverName.data();
    p.pPortName = port.data();
    p.pPrintProcessor = processor.data();
    p.pDatatype = datatype.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    ASSERT_NE(printer, nullptr);
    // The sync reads the list through this handle, so the printer must stay open until the last
    // set has been applied.
    view().write32(ds::systemCode("hPrinter"), static_cast<LONG>(reinterpret_cast<UINT_PTR>(printer)));

    const HWND macroPage = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 300, 200, sheet, nullptr, nullptr, nullptr);
    // The keeper finds the list box and the description at its own id plus 1 and plus 2, hence
    // 4012, 4013 and 4014 on one page.
    const HWND keeper = child(u"BUTTON", 4012, 0, 0, 0, 1, 1, macroPage);
    const HWND list = child(u"LISTBOX", 4013, 0, 0, 0, 100, 100, macroPage);
    const HWND description = child(u"EDIT", 4014, ES_MULTILINE, 0, 110, 100, 40, macroPage);
    for (const char16_t* line : {u"none", u"Letterhead", u"Invoice"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    // This must come before a set is applied: it stores the two windows in the state of the sheet,
    // where event 1029, raised on another page of the same sheet, looks for them.
    EXPECT_EQ(raise(4012, uic::IE_CREATED, 0, keeper), 1);

    const HWND box = combo(1014);
    // Stores a set that carries the given overlay and then applies it through the combo box's
    // change event, as a user's choice would.
    auto applyWithOverlay = [&](LONG overlay) {
        setSlots(0);
        view().write32(ds::devmodeCode("iMacroID"), overlay);
        std::u16string first;
        ASSERT_TRUE(piBuildUserSettingsString(host.host(), settings.data(), first, nullptr, 0));
        store(u"Form", userSettingsValue(host.host(), settings.data(), first));
        // The settings drop the overlay again, so that it can only come back from the stored set.
        view().write32(ds::devmodeCode("iMacroID"), 0);
        view().write32(ds::devmodeCode("iUserSettingsHook"), 0);
        piFillUserSettingsCombo(host.host(), settings.data(), box);
        pick(box, 1);
        ItemEvent change = event(1029, uic::IE_VALUECHANGED, 1, box);
        EXPECT_EQ(raise(change), 1);
        EXPECT_EQ(change.result, -1);
    };
    // Without the list: the first line, the text left alone.
    SetWindowTextW(description, u"kept");
    // The printer has no stored list yet, which differs from a list that lacks the overlay: here
    // the description keeps its text, while further down an unlisted overlay empties it.
    applyWithOverlay(9);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    WCHAR t[64] = {};
    GetWindowTextW(description, t, 64);
    EXPECT_EQ(std::u16string(t), u"kept");

    std::vector<BYTE> records;
    for (const auto& r : {record(4, u"C:\\a.ovl", u"Letterhead"), record(9, u"C:\\b.ovl", u"Invoice")})
        records.insert(records.end(), r.begin(), r.end());
    records.resize(records.size() + 20, 0);
    // The call returns an error code and not a truth value, so success is 0.
    ASSERT_EQ(SetPrinterDataExW(printer, u"MacroInfo", u"MacroData", REG_BINARY, records.data(),
                                static_cast<DWORD>(records.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
    for (const auto& [overlay, line, title] : {std::tuple{9, 2, u"Invoice\r\n"}, {4, 1, u"Letterhead\r\n"}, {5, 0, u""}}) {
        SCOPED_TRACE(overlay);
        applyWithOverlay(overlay);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), line);
        GetWindowTextW(description, t, 64);
        EXPECT_EQ(std::u16string(t), title);
    }
    ClosePrinter(printer);
}

}  // namespace
}  // namespace ps
