// TrueType font substitution: the stand-alone dialog of the language
// library and the fonts dialog's two list items, over a printer of the
// spooler, with the tests' auxiliary module as the auxiliary resource
// library (or without one), the default table, a printer opened for use
// only, and damaged stored tables.
#include "font_substitution.h"
#include "items/item_handlers.h"

#include "propsheets/item_commands.h"

#include <dx/handles.h>
#include <dx/messagebox.h>
#include <dx/paths.h>
#include <dx/spooler.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <settings/model.h>
#include <settings/resident_fonts.h>
#include <settings/setting_codes.h>
#include <settings/ui_func_table.h>
#include <settingstest/test_host.h>
#include <win/gdi_text.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The core's entry 11 row (laid out as ds::PageControlEntry).
namespace uic {
// Drives the table functions, the stand-alone dialog and the fonts dialog's list items, and
// compares list contents and printer data with what each case should leave. The table tests need
// only byte arrays. The others use a fixture that loads the language and auxiliary modules,
// installs a printer and puts its handle in zeroed settings. Its runDialog feeds the modal dialog
// one step per idle, while the derived fixture opens a modeless dialog and raises item events
// through the dispatcher, with the page's controls listed in a global that must be filled before
// OK is raised.
struct PageControl;
}

namespace ps {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The text expected at index 0 of the device list, the entry that stands for no device font.
const std::u16string kSoftFont = u"<Descargar como fuente Soft";

// With DORVAX_BIN_DIR set to /x/bin the pictures go to /x/test-output. A trailing slash would put
// the directory inside bin, since parent_path then removes only the empty last part.
fs::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "propsheets-test-output";
    fs::create_directories(dir);
    return dir;
}

std::u16string module(const char16_t* name) { return std::u16string(dx::kDriverDirectory) + u"\\" + name; }

// The controls of the page as the tests' UI control core lists them.
std::vector<ds::PageControlEntry> pageControls;
// Answers the entry count on each call and copies the entries only when given a buffer, which must
// have room for that many.
LONG listControls(HWND, uic::PageControl* out) noexcept {
    if (out) std::memcpy(out, pageControls.data(), pageControls.size() * sizeof(ds::PageControlEntry));
    return static_cast<LONG>(pageControls.size());
}

// Sends a command raised through the host's slot back into the dispatcher, so the applies that the
// OK item raises take the same path as the events the tests raise.
LONG uiCommand(HWND page, void* event, const ds::HostObject* host, BYTE* settings) noexcept {
    return piHandleItemCommand(page, event, host, settings);
}

std::vector<std::u16string> lines(HWND list) {
    std::vector<std::u16string> out;
    // A window that is no list box doesn't answer with a positive count, so the loop is skipped
    // and the result is empty.
    const auto n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT takes no buffer size, so an entry must stay below 300 units with its NUL.
        // Device font names end at 255 characters.
        WCHAR text[300] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

LRESULT indexOf(HWND list, const std::u16string& text) {
    // Starting at -1 searches from the top. The whole text must match, but case is ignored.
    return SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

// What the TrueType entry named chose: the device entry's text, "" for none.
std::u16string choiceOf(HWND trueType, HWND device, const std::u16string& face) {
    const LRESULT at = indexOf(trueType, face);
    // A text of its own, so that a missing face can't pass for a face without a choice.
    if (at == LB_ERR) return u"(not listed)";
    const LRESULT data = SendMessageW(trueType, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (data == 0) return u"";
    // The item data is an index into the device list; `at` throws when it lies outside, which
    // fails the test.
    return lines(device).at(static_cast<std::size_t>(data));
}

// A click on a list's entry, as a user makes it: the list notifies its dialog.
void click(HWND list, LRESULT index) {
    // A failed assertion leaves only this function; the calling step carries on.
    ASSERT_NE(index, LB_ERR);
    // An entry scrolled out of view has its rectangle outside the visible client area, where a
    // click would miss it. Scrolling comes first, and the rectangle is read after it.
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT r{};
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)), LB_ERR);
    // Four pixels in from the left and halfway down: an entry from 16 to 32 is clicked at 24.
    const auto at = static_cast<LPARAM>(MAKELONG(r.left + 4, (r.top + r.bottom) / 2));
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
}

// Handles the messages already waiting and returns as soon as the queue is empty; it doesn't wait
// for later ones.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// The machine the dialog and list tests share: package files, both modules, a host whose callbacks
// lead to the stubs above, and one installed printer. Tests change the host or the handle in the
// settings before they open a dialog.
class FontSubstitution : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        // Boxes shown by an earlier test would otherwise be counted by the test that expects
        // exactly one.
        dx::resetMessageBoxes();
        language = LoadLibraryW(module(u"DORVAXL.DLL").c_str());
        ASSERT_NE(language, nullptr);
        auxiliary = LoadLibraryW(module(u"DXAUXFNT.DLL").c_str());
        ASSERT_NE(auxiliary, nullptr);
        host.host().hLangModule = language;
        host.host().hAuxModule = auxiliary;
        host.host().pfnGetModelField = dsGetModelField;
        host.host().pUIFuncTable = &core;
        host.host().pfnUiCommand = reinterpret_cast<ds::HostCallback>(uiCommand);
        // The stub goes in the slot for entry 11, the one that lists a page's controls.
        core.slots[11] = reinterpret_cast<void*>(listControls);
        // Zeroed settings also mean that both list windows start as not yet known.
        settings.assign(host.host().iSettingsSize, 0);
        ASSERT_TRUE(dxAddLocalPortW(u"FILE:"));
        admin = install(u"Office printer");
        ASSERT_NE(admin, nullptr);
        usePrinter(admin);
    }
    void TearDown() override {
        // A hook left behind would refer to locals of a runDialog that has ended.
        dx::setModalIdleHook(nullptr);
        // The list is global and would carry handles of destroyed windows into the next test.
        pageControls.clear();
        // SetUp may stop at a failed assertion and TearDown still runs, so each handle is checked
        // before it is released.
        if (use) ClosePrinter(use);
        if (admin) ClosePrinter(admin);
        if (auxiliary) FreeLibrary(auxiliary);
        if (language) FreeLibrary(language);
    }

    HANDLE install(std::u16string printerName) {
        return root.addPackagePrinter(ds::kModelTable.rows[0].name, printerName);
    }
    void usePrinter(HANDLE printer) {
        // The settings field is 32 bits wide, so it holds a slot for the handle; printerOf turns
        // that slot back into the handle.
        view().write32(ds::systemCode("hPrinter"), static_cast<LONG>(dx::handleToSlot(printer)));
    }
    // Opens the installed printer a second time with use access alone. The caller keeps the handle
    // in `use`, so that TearDown closes it.
    HANDLE openForUse() {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        std::u16string name = u"Office printer";
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &h, &defaults));
        return h;
    }

    ds::SettingsView view() { return ds::hostView(host.host(), settings.data()); }
    FontSubData data() { return FontSubData{&host.host(), settings.data()}; }

    // Reads through `admin` whatever handle the settings hold, so a check doesn't depend on the
    // access rights under test.
    Bytes value(const char16_t* name) {
        std::u16string v = name;
        DWORD type = 0, needed = 0;
        GetPrinterDataW(admin, v.data(), &type, nullptr, 0, &needed);
        Bytes out(needed);
        if (needed && GetPrinterDataW(admin, v.data(), &type, out.data(), needed, &needed) != ERROR_SUCCESS) return {};
        return out;
    }
    // The size is a separate argument so that a test can store one that disagrees with the table.
    void store(const Bytes& table, DWORD size) {
        std::u16string t = u"TTFontSubTable", s = u"TTFontSubTableSize";
        ASSERT_EQ(SetPrinterDataW(admin, t.data(), REG_BINARY, const_cast<BYTE*>(table.data()), static_cast<DWORD>(table.size())), 0u);
        ASSERT_EQ(SetPrinterDataW(admin, s.data(), REG_DWORD, reinterpret_cast<BYTE*>(&size), sizeof size), 0u);
    }
    // Stores the pairs with the size that fits them, the undamaged case.
    void store(const Pairs& pairs) {
        const Bytes t = fontSubTableOf(pairs);
        store(t, static_cast<DWORD>(t.size()));
    }
    DWORD storedSize() {
        const Bytes b = value(u"TTFontSubTableSize");
        DWORD size = 0;
        // A missing value or one that is not four bytes long reads as 0.
        if (b.size() == sizeof size) std::memcpy(&size, b.data(), sizeof size);
        return size;
    }

    // Dialog 201 run by its button item, `steps` acting on it when it idles.
    LONG runDialog(std::vector<std::function<void(HWND)>> steps) {
        std::size_t next = 0;
        // One step runs per idle, so the messages a step causes are handled before the next step
        // looks at the lists. The hook refers to locals of this function and must be removed
        // before it returns.
        dx::setModalIdleHook([&](HWND dialog) {
            if (next >= steps.size()) return false;
            steps[next++](dialog);
            return true;
        });
        uic::ItemEvent e{};
        e.eventId = 1002;
        e.code = uic::IE_VALUECHANGED;
        const LONG answer = piFontSubDialog(ItemCall{nullptr, &e, &host.host(), settings.data()});
        dx::setModalIdleHook(nullptr);
        // Without this check a dialog that closed early would skip the remaining steps, and the
        // expectations inside them would pass unseen.
        EXPECT_EQ(next, steps.size()) << "the dialog ended before every step ran";
        return answer;
    }

    // Declared first and therefore destroyed last, after the host and the settings.
    dxtest::MachineRoot root;
    ds::test::TestHost host{0};
    // The host keeps a pointer to this table, so it must live as long as the fixture.
    ds::UIFuncTable core{};
    Bytes settings;
    HMODULE language = nullptr, auxiliary = nullptr;
    // `admin` is the handle from the installation and serves the checks; `use` stays null except
    // in the test of use-only access.
    HANDLE admin = nullptr, use = nullptr;
};

HWND trueTypeOf(HWND dialog) { return GetDlgItem(dialog, 203); }
HWND deviceOf(HWND dialog) { return GetDlgItem(dialog, 204); }
// Posted, not sent: the step returns to the modal loop before the dialog acts on the button.
void press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

TEST(FontSubTable, TheDefaultTableIsTheResidentFontList) {
    const FontSubTable table = piBuildDefaultFontSubTable();
    // The exact size, pair count and end pairs pin the resident list, so a change to that data
    // shows up here.
    EXPECT_EQ(table.size(), 9566u);
    Pairs pairs;
    forEachFontSubPair(table, [&](std::u16string_view a, std::u16string_view b) { pairs.emplace_back(a, b); });
    ASSERT_EQ(pairs.size(), 136u);
    EXPECT_EQ(pairs.front(), (std::pair<std::u16string, std::u16string>{u"Albertus MT", u"AlbertusMT"}));
    EXPECT_EQ(pairs.back(), (std::pair<std::u16string, std::u16string>{u"ITC Zapf Dingbats", u"ZapfDingbats"}));
    // Packing what the walk delivered gives the same bytes again, so neither direction loses a
    // name or a NUL.
    EXPECT_EQ(fontSubTableOf(pairs), table);
    EXPECT_EQ(table.size(), ds::kResidentFonts.bytes);
}

// The walk stops where the bytes do: no name is read past them.
TEST(FontSubTable, DamagedTablesAreWalkedAsFarAsTheBytesGo) {
    // The table has 6 + 10 + 6 + 12 + 1 = 35 units, 70 bytes. Dropping 6 bytes removes the final
    // NUL, the NUL of Times-Roman and its last letter, so the second pair is lost. Dropping 1 byte
    // leaves 34 whole units and both pairs. The first 12 bytes are Arial and its NUL alone.
    const Bytes whole = fontSubTableOf({{u"Arial", u"Helvetica"}, {u"Times", u"Times-Roman"}});
    const struct {
        const char* name;
        Bytes bytes;
        std::size_t pairs;
    } rows[] = {
        {"whole", whole, 2},
        {"no final NUL", Bytes(whole.begin(), whole.end() - 2), 2},
        {"the last name cut", Bytes(whole.begin(), whole.end() - 6), 1},
        {"an odd byte count", Bytes(whole.begin(), whole.end() - 1), 2},
        {"a face without its device name", Bytes(whole.begin(), whole.begin() + 12), 0},
        {"empty", {}, 0},
        {"one byte", {0x41}, 0},
    };
    for (const auto& row : rows) {
        std::size_t n = 0;
        forEachFontSubPair(row.bytes, [&](std::u16string_view, std::u16string_view) { ++n; });
        EXPECT_EQ(n, row.pairs) << row.name;
    }
}

// Builds a 12-byte head, the offset word and then the tail, so offset 16 points at the first byte
// of the tail.
Bytes deviceFontResource(DWORD nameAt, std::string tail) {
    Bytes r = {'S', 'Q', 'V', 'T', 1, 0, 0, 0, 0, 0, 0, 0};
    // Lowest byte first: 400 is written as 0x90, 0x01, 0, 0.
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<BYTE>(nameAt >> (8 * i)));
    r.insert(r.end(), tail.begin(), tail.end());
    return r;
}

// The name is taken only when its offset and its NUL lie in the resource.
TEST(FontSubTable, ADeviceFontNameIsReadOnlyInsideItsResource) {
    using namespace std::string_literals;
    // Helvetica with its NUL makes a resource of 16 + 10 = 26 bytes, so offset 26 is the first one
    // outside. Offset 20 skips the four x. The s suffix keeps the NUL inside the string, which a
    // plain literal would end at.
    const struct {
        const char* name;
        Bytes resource;
        std::u16string expected;
    } rows[] = {
        {"a name after the head", deviceFontResource(16, "Helvetica\0"s), u"Helvetica"},
        {"a name further on", deviceFontResource(20, "xxxxCourier\0"s), u"Courier"},
        {"the offset past the end", deviceFontResource(400, "Helvetica\0"s), u""},
        {"the offset at the end", deviceFontResource(26, "Helvetica\0"s), u""},
        {"no NUL before the end", deviceFontResource(16, "Helvetica"s), u""},
        {"an empty name", deviceFontResource(16, "\0"s), u""},
        {"a head cut short", Bytes{'S', 'Q', 'V', 'T', 1, 0}, u""},
        {"a name of 300 characters: its first 255", deviceFontResource(16, std::string(300, 'n') + "\0"s),
         std::u16string(255, u'n')},
    };
    for (const auto& row : rows) EXPECT_EQ(deviceFontNameOf(row.resource), row.expected) << row.name;
}

TEST_F(FontSubstitution, TheDialogKeepsKnownPairsAndWritesTheChoice) {
    // Only the first pair can be shown: the second names a face that is not installed, the third a
    // device font that is not listed. Both are gone from the table after OK.
    store({{u"Liberation Sans", u"Helvetica"}, {u"Not Installed Face", u"Courier"}, {u"DejaVu Sans", u"No Such Device"}});
    const LONG answer = runDialog({
        [&](HWND d) {
            pump();
            EXPECT_EQ(lines(deviceOf(d)), (std::vector<std::u16string>{kSoftFont, u"Broken", u"Courier", u"Courier-Oblique",
                                                                         u"Helvetica", u"Ryumin-Light-83pv-RKSJ-H",
                                                                         u"Times-Roman"}));
            EXPECT_EQ(choiceOf(trueTypeOf(d), deviceOf(d), u"Liberation Sans"), u"Helvetica");
            EXPECT_EQ(choiceOf(trueTypeOf(d), deviceOf(d), u"DejaVu Sans"), u"");
            EXPECT_EQ(SendMessageW(trueTypeOf(d), LB_GETCURSEL, 0, 0), 0);
            click(trueTypeOf(d), indexOf(trueTypeOf(d), u"Liberation Sans"));
        },
        [&](HWND d) {
            // The click in the step before reached the dialog, which moved the device selection to
            // that face's choice.
            EXPECT_EQ(SendMessageW(deviceOf(d), LB_GETCURSEL, 0, 0), indexOf(deviceOf(d), u"Helvetica"));
            click(trueTypeOf(d), indexOf(trueTypeOf(d), u"Liberation Serif"));
        },
        [&](HWND d) { click(deviceOf(d), indexOf(deviceOf(d), u"Courier")); },
        [&](HWND d) {
            // The device click was stored as item data of the face selected at that moment, which
            // is why the face is clicked one step earlier.
            EXPECT_EQ(choiceOf(trueTypeOf(d), deviceOf(d), u"Liberation Serif"), u"Courier");
            EXPECT_TRUE(dx::saveWindowPng(d, (outputDir() / "propsheets_font_substitution_dialog.png").string()));
            press(d, IDOK);
        },
    });
    EXPECT_EQ(answer, 1);
    // The pairs come out in the order of the TrueType list, not in the order of the clicks.
    const Bytes expected = fontSubTableOf({{u"Liberation Sans", u"Helvetica"}, {u"Liberation Serif", u"Courier"}});
    EXPECT_EQ(value(u"TTFontSubTable"), expected);
    EXPECT_EQ(storedSize(), expected.size());
}

TEST_F(FontSubstitution, NoChoiceAtAllWritesTheEmptyTable) {
    store({{u"Liberation Sans", u"Helvetica"}, {u"Liberation Serif", u"Courier"}});
    // Clicking device entry 0 sets a face's item data to 0, the same as no choice, so both stored
    // pairs are undone one after the other.
    runDialog({
        [&](HWND d) { click(trueTypeOf(d), indexOf(trueTypeOf(d), u"Liberation Sans")); },
        [&](HWND d) { click(deviceOf(d), 0); },
        [&](HWND d) { click(trueTypeOf(d), indexOf(trueTypeOf(d), u"Liberation Serif")); },
        [&](HWND d) { click(deviceOf(d), 0); },
        [&](HWND d) { press(d, IDOK); },
    });
    // The final NUL alone, one UTF-16 unit or two bytes; the size value follows it down to 2.
    EXPECT_EQ(value(u"TTFontSubTable"), (Bytes{0, 0}));
    EXPECT_EQ(storedSize(), 2u);
}

TEST_F(FontSubstitution, DefaultThenCancelLeavesPrinterDataAsItWas) {
    store({{u"Liberation Sans", u"Courier"}});
    const Bytes before = value(u"TTFontSubTable");
    const LONG answer = runDialog({
        [&](HWND d) { press(d, 202); },
        [&](HWND d) {
            // The default table replaced the stored choice in the lists only. Cancel then ends the
            // dialog without a write, as the comparison with `before` shows.
            EXPECT_EQ(choiceOf(trueTypeOf(d), deviceOf(d), u"Liberation Sans"), u"");
            press(d, IDCANCEL);
        },
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(value(u"TTFontSubTable"), before);
    EXPECT_EQ(storedSize(), before.size());
}

TEST_F(FontSubstitution, WithoutTheAuxiliaryLibraryOnlyTheSoftFontEntryIsListed) {
    host.host().hAuxModule = nullptr;
    runDialog({
        [&](HWND d) {
            // Without the library there are no device names to add, yet the faces are still
            // listed.
            EXPECT_EQ(lines(deviceOf(d)), std::vector<std::u16string>{kSoftFont});
            EXPECT_GT(SendMessageW(trueTypeOf(d), LB_GETCOUNT, 0, 0), 0);
            press(d, IDOK);
        },
    });
    // No face can have a choice here, so OK writes the empty table.
    EXPECT_EQ(value(u"TTFontSubTable"), (Bytes{0, 0}));
    EXPECT_EQ(storedSize(), 2u);
}

// A printer opened for use only: the table is read; the save fails with the
// system's text and changes nothing.
TEST_F(FontSubstitution, APrinterOpenedForUseOnlyIsReadButNotWritten) {
    store({{u"Liberation Sans", u"Helvetica"}});
    const Bytes before = value(u"TTFontSubTable");
    // The settings now hold the weaker handle, while `admin` stays open for the checks.
    use = openForUse();
    usePrinter(use);
    const LONG answer = runDialog({
        [&](HWND d) {
            EXPECT_EQ(choiceOf(trueTypeOf(d), deviceOf(d), u"Liberation Sans"), u"Helvetica");
            click(trueTypeOf(d), indexOf(trueTypeOf(d), u"Liberation Serif"));
        },
        [&](HWND d) { click(deviceOf(d), indexOf(deviceOf(d), u"Courier")); },
        [&](HWND d) { press(d, IDOK); },
    });
    // OK was pressed, but the failed write makes the dialog answer 0 as Cancel does.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(value(u"TTFontSubTable"), before);
    EXPECT_EQ(storedSize(), before.size());
    const auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    WCHAR denied[256] = {};
    // The expected text comes from the system itself, so the test doesn't depend on its wording or
    // language.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED, 0, denied, 256,
                   nullptr);
    EXPECT_EQ(boxes[0].text, std::u16string(denied));
    EXPECT_EQ(boxes[0].caption, u"Font Substitution");
}

// Size values that disagree with the table, odd lengths and a missing end:
// the choices go as far as the bytes both cover.
TEST_F(FontSubstitution, DamagedStoredTablesGiveTheChoicesTheBytesHold) {
    // The units are 16 + 10 + 17 + 8 + 1 = 52, so 104 bytes, and serifEnd is 102. A size of 98
    // cuts off the NUL of Courier and its last letter, so the second pair is lost. The odd count
    // of 103 still holds 51 whole units and both pairs.
    const Bytes whole = fontSubTableOf({{u"Liberation Sans", u"Helvetica"}, {u"Liberation Serif", u"Courier"}});
    const auto serifEnd = whole.size() - 2;
    const struct {
        const char* name;
        Bytes bytes;
        DWORD size;
        std::u16string sans, serif;
    } rows[] = {
        {"whole", whole, static_cast<DWORD>(whole.size()), u"Helvetica", u"Courier"},
        {"a size value longer than the table", whole, 4096, u"Helvetica", u"Courier"},
        {"a size value cutting the second pair", whole, static_cast<DWORD>(serifEnd - 4), u"Helvetica", u""},
        {"no final NUL", Bytes(whole.begin(), whole.begin() + static_cast<long>(serifEnd)), static_cast<DWORD>(serifEnd),
         u"Helvetica", u"Courier"},
        {"an odd byte count", Bytes(whole.begin(), whole.end() - 1), static_cast<DWORD>(whole.size() - 1), u"Helvetica",
         u"Courier"},
        {"a zero size value: the default table", whole, 0, u"", u""},
    };
    // Bare list boxes are enough, since the fill works on two list windows and needs no dialog.
    HWND trueType = CreateWindowExW(0, u"LISTBOX", u"", WS_POPUP | LBS_SORT, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND device = CreateWindowExW(0, u"LISTBOX", u"", WS_POPUP | LBS_SORT, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // The same two lists are filled again for each row, so entries or choices left over from the
    // row before would show as wrong results.
    for (const auto& row : rows) {
        store(row.bytes, row.size);
        piFillFontSubLists(trueType, device, data(), true);
        EXPECT_EQ(choiceOf(trueType, device, u"Liberation Sans"), row.sans) << row.name;
        EXPECT_EQ(choiceOf(trueType, device, u"Liberation Serif"), row.serif) << row.name;
    }
    pump();
    DestroyWindow(trueType);
    DestroyWindow(device);
}

// A face whose full name is a device font's is not offered for substitution.
TEST_F(FontSubstitution, AFaceNamedLikeADeviceFontIsNotListed) {
    // The test makes its own font file with fontTools and is skipped, not failed, where that is
    // absent.
    if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-fonttools is missing (scripts/deps.sh installs it)";
    const fs::path dir = root.path() / "c" / "private";
    fs::create_directories(dir);
    // Copies DejaVu Sans with name records 1, 4 and 16 all set to Courier, the name of a device
    // font in the auxiliary library.
    const std::string command =
        "/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]);"
        " [r.__setattr__(\"string\", \"Courier\") for r in f[\"name\"].names if r.nameID in (1, 4, 16)];"
        " f.save(sys.argv[2])' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf " +
        (dir / "courier.ttf").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The path is the emulated one: C:\private is the directory created above under the root's c
    // directory.
    ASSERT_EQ(AddFontResourceW(u"C:\\private\\courier.ttf"), 1);
    HWND trueType = CreateWindowExW(0, u"LISTBOX", u"", WS_POPUP | LBS_SORT, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND device = CreateWindowExW(0, u"LISTBOX", u"", WS_POPUP | LBS_SORT, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // The first fill runs without device fonts and must list the face. Only then does its absence
    // from the second fill prove that the device name excluded it, and not a failed installation.
    host.host().hAuxModule = nullptr;
    piFillFontSubLists(trueType, device, data(), true);
    EXPECT_NE(indexOf(trueType, u"Courier"), LB_ERR) << "the renamed face is installed";
    host.host().hAuxModule = auxiliary;
    piFillFontSubLists(trueType, device, data(), true);
    EXPECT_EQ(indexOf(trueType, u"Courier"), LB_ERR);
    EXPECT_NE(indexOf(device, u"Courier"), LB_ERR);
    pump();
    DestroyWindow(trueType);
    DestroyWindow(device);
    // Takes the face out again so that it doesn't stay registered after the test.
    RemoveFontResourceW(u"C:\\private\\courier.ttf");
}

// ---- The fonts dialog's list items ------------------------------------------

INT_PTR plainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? 1 : 0; }

// Texts of the form "#id" are language strings; the UI control core puts
// them in place, as this does for the picture.
void resolveTexts(HWND dialog, HMODULE language) {
    auto resolve = [language](HWND w) {
        WCHAR text[64] = {};
        GetWindowTextW(w, text, 64);
        if (text[0] != u'#') return;
        WCHAR string[256] = {};
        UINT id = 0;
        // The text #123 gives 123; the number ends at the first character that is no digit.
        for (const WCHAR* c = text + 1; *c >= u'0' && *c <= u'9'; ++c) id = id * 10 + static_cast<UINT>(*c - u'0');
        // A text whose number has no string stays as it is.
        if (LoadStringW(language, id, string, 256) > 0) SetWindowTextW(w, string);
    };
    resolve(dialog);
    // Visits the direct children only, after the dialog's own title.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) resolve(child);
}

// Adds an open fonts dialog to the base fixture. Its procedure does nothing on its own, so the
// lists change only through the events and messages a test sends.
class FontsDialogItems : public FontSubstitution {
protected:
    void SetUp() override {
        FontSubstitution::SetUp();
        // A failed assertion in the base SetUp leaves only that function, so without this check
        // the dialog would be created from a module that may not be loaded.
        if (HasFatalFailure()) return;
        dialog = CreateDialogParamW(language, MAKEINTRESOURCEW(9500), nullptr, plainDialog, 0);
        ASSERT_NE(dialog, nullptr);
        resolveTexts(dialog, language);
        trueType = GetDlgItem(dialog, 9511);
        device = GetDlgItem(dialog, 9513);
        ok = GetDlgItem(dialog, 9508);
        // Pairs each event id with its window; the event ids differ from the control ids, as 33
        // and 9511 show.
        pageControls = {{33, trueType}, {34, device}, {3115, ok}};
    }
    void TearDown() override {
        // The dialog goes before the base class frees the module its template came from.
        if (dialog) DestroyWindow(dialog);
        FontSubstitution::TearDown();
    }
    // One item event through the item-command dispatcher: {answer, result word}.
    std::pair<LONG, LONG_PTR> raise(LONG id, LONG code, LONG value = 0) {
        // Items without a control in this dialog, such as 18 and 3100, are raised with a null
        // control.
        HWND control = id == 33 ? trueType : id == 34 ? device : id == 3115 ? ok : nullptr;
        uic::ItemEvent e{};
        e.eventId = id;
        e.control = control;
        e.controlId = control ? GetWindowLongW(control, GWL_ID) : 0;
        e.code = code;
        e.value = value;
        e.current = settings.data();
        const LONG answer = piHandleItemCommand(dialog, &e, &host.host(), settings.data());
        // Delivers what the handler posted, so the effect of OK can be checked as soon as this
        // returns.
        pump();
        return {answer, e.result};
    }
    LONG mark(const char* which) {
        // Any text other than TrueType reads the mark of the device list.
        return view().read32(std::string_view(which) == "TrueType" ? ds::systemCode("hWndTrueType") : ds::systemCode("hWndDevice"));
    }
    LONG slot(HWND w) { return static_cast<LONG>(dx::handleToSlot(w)); }
    // LB_SETCURSEL sends no notification, so a test must raise IE_VALUECHANGED itself afterwards.
    // A text that is not found gives -1, which clears the selection.
    void select(HWND list, const std::u16string& text) { SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(indexOf(list, text)), 0); }

    HWND dialog = nullptr, trueType = nullptr, device = nullptr, ok = nullptr;
};

TEST_F(FontsDialogItems, TheListsLoadFollowTheUserAndSaveOnOk) {
    store({{u"Liberation Sans", u"Helvetica"}, {u"Not Installed Face", u"Courier"}});
    using R = std::pair<LONG, LONG_PTR>;
    // Each event also records the list's window, but the lists are filled only once both windows
    // are known.
    EXPECT_EQ(raise(33, uic::IE_QUERYLOAD), (R{0, 1})) << "the result word has the core load the list";
    EXPECT_EQ(mark("TrueType"), slot(trueType));
    EXPECT_EQ(lines(trueType), std::vector<std::u16string>{}) << "nothing runs while the device list is unknown";
    EXPECT_EQ(raise(34, uic::IE_QUERYLOAD), (R{0, 1}));
    EXPECT_EQ(mark("Device"), slot(device));
    EXPECT_EQ(raise(33, uic::IE_LOADVALUE), (R{1, 1}));
    EXPECT_EQ(lines(device).size(), 7u);
    EXPECT_EQ(choiceOf(trueType, device, u"Liberation Sans"), u"Helvetica");
    // After the fill the device list shows the choice of the first face, whose item data is the
    // index compared here.
    EXPECT_EQ(SendMessageW(device, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(SendMessageW(trueType, LB_GETITEMDATA, 0, 0)));
    // A name found in both lists would mean that a face named like a device font was offered.
    for (const auto& line : lines(device)) EXPECT_EQ(indexOf(trueType, line), LB_ERR) << dx::utf16ToUtf8(line);

    select(trueType, u"Liberation Sans");
    EXPECT_EQ(raise(33, uic::IE_VALUECHANGED, 1), (R{1, 1}));
    EXPECT_EQ(SendMessageW(device, LB_GETCURSEL, 0, 0), indexOf(device, u"Helvetica"));
    select(trueType, u"Liberation Serif");
    raise(33, uic::IE_VALUECHANGED, 1);
    // A face without a choice moves the device selection to entry 0.
    EXPECT_EQ(SendMessageW(device, LB_GETCURSEL, 0, 0), 0);
    select(device, u"Times-Roman");
    EXPECT_EQ(raise(34, uic::IE_VALUECHANGED, 1), (R{1, 1}));
    EXPECT_EQ(choiceOf(trueType, device, u"Liberation Serif"), u"Times-Roman");
    EXPECT_TRUE(dx::saveWindowPng(dialog, (outputDir() / "propsheets_font_substitution_fonts_dialog.png").string()));

    // The -1 is what the OK handler leaves in the event. Its own return value of 1 does not come
    // back through the dispatcher, which answers 0.
    EXPECT_EQ(raise(3115, uic::IE_VALUECHANGED, 0), (R{0, -1}));
    const Bytes expected = fontSubTableOf({{u"Liberation Sans", u"Helvetica"}, {u"Liberation Serif", u"Times-Roman"}});
    EXPECT_EQ(value(u"TTFontSubTable"), expected);
    EXPECT_EQ(storedSize(), expected.size());
}

// Counts the IDOK commands a dialog receives. The count is static because a dialog procedure is a
// plain function with no object behind it, so a test must reset it first.
struct Seen {
    static INT_PTR proc(HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && wParam == IDOK) ++count;
        return message == WM_INITDIALOG ? 1 : 0;
    }
    static inline int count = 0;
};

TEST_F(FontsDialogItems, OkPostsIdokToTheDialog) {
    // Replaces the procedure of the open dialog, so that the posted command can be observed.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&Seen::proc));
    raise(33, uic::IE_QUERYLOAD);
    raise(34, uic::IE_QUERYLOAD);
    raise(33, uic::IE_LOADVALUE);
    Seen::count = 0;
    EXPECT_EQ(raise(3115, uic::IE_VALUECHANGED, 1).second, 0) << "a value word other than 0 is no click";
    EXPECT_EQ(Seen::count, 0);
    raise(3115, uic::IE_VALUECHANGED, 0);
    EXPECT_EQ(Seen::count, 1);
}

TEST_F(FontsDialogItems, DefaultsDestroyAndForgetTheWindows) {
    store({{u"Liberation Sans", u"Helvetica"}});
    raise(33, uic::IE_QUERYLOAD);
    raise(34, uic::IE_QUERYLOAD);
    raise(33, uic::IE_LOADVALUE);
    EXPECT_EQ(choiceOf(trueType, device, u"Liberation Sans"), u"Helvetica");
    using R = std::pair<LONG, LONG_PTR>;
    // The event of either list refills both from the default table, here the device list's.
    EXPECT_EQ(raise(34, uic::IE_DEFAULT), (R{0, 1}));
    EXPECT_EQ(choiceOf(trueType, device, u"Liberation Sans"), u"") << "the default table names no listed device font";
    EXPECT_EQ(raise(33, 5), (R{0, 0})) << "codes 3-6 set nothing";
    // Only the event is raised; the window still exists and can record itself again below. Just
    // the mark that holds this window changes, the device list's stays.
    EXPECT_EQ(raise(33, uic::IE_DESTROY), (R{0, 1}));
    EXPECT_EQ(mark("TrueType"), -1);
    EXPECT_EQ(mark("Device"), slot(device));
    EXPECT_EQ(raise(34, uic::IE_LOADVALUE), (R{0, 1})) << "nothing runs while a list is destroyed";
    // The TrueType list records itself before its event is handled, so both windows are known
    // again. The device list's event before it could only record its own.
    EXPECT_EQ(raise(33, uic::IE_LOADVALUE), (R{1, 1})) << "the destroyed mark is replaced by the window asking";
    EXPECT_EQ(mark("TrueType"), slot(trueType));
    raise(34, uic::IE_DESTROY);
    EXPECT_EQ(mark("Device"), -1);
    // The dialog opened again in the same sheet: its lists record themselves.
    raise(33, uic::IE_QUERYLOAD);
    raise(34, uic::IE_QUERYLOAD);
    EXPECT_EQ(mark("TrueType"), slot(trueType));
    EXPECT_EQ(mark("Device"), slot(device));
    // Both marks go back to 0, not yet known, whatever they held; a destroy event of a single list
    // leaves -1.
    EXPECT_EQ(raise(3100, uic::IE_DESTROY).first, 0) << "the dispatcher answers 0 for item 3100";
    EXPECT_EQ(mark("TrueType"), 0);
    EXPECT_EQ(mark("Device"), 0);
}

TEST_F(FontsDialogItems, TheFillItemLoadsTheDefaultTable) {
    store({{u"Liberation Sans", u"Helvetica"}});
    using R = std::pair<LONG, LONG_PTR>;
    // The fill item answers 1 and sets the result even while the lists are unknown; it just fills
    // nothing.
    EXPECT_EQ(raise(18, uic::IE_VALUECHANGED), (R{1, 1})) << "nothing to fill yet";
    raise(33, uic::IE_QUERYLOAD);
    raise(34, uic::IE_QUERYLOAD);
    // Other events leave the result at 0 and the lists empty, although both windows are known by
    // now.
    EXPECT_EQ(raise(18, uic::IE_LOADVALUE), (R{1, 0}));
    EXPECT_EQ(lines(device), std::vector<std::u16string>{});
    EXPECT_EQ(raise(18, uic::IE_VALUECHANGED), (R{1, 1}));
    EXPECT_EQ(lines(device).size(), 7u);
    // The printer's table has Helvetica for this face, so the missing choice shows that the
    // default table was used.
    EXPECT_EQ(choiceOf(trueType, device, u"Liberation Sans"), u"");
}

}  // namespace
}  // namespace ps
