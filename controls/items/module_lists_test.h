// What the module list and About box tests share: a machine root with four
// listed fixture modules in the four folders a module may lie in, the
// host's list of them (slots 13-17), the printer name and About title
// (slots 68 and 70), and Ctrl and Shift held by injected input.
#pragma once

#include "custom/custom_test.h"
#include "items/module_lists.h"

#include <controlstest/real_sheet.h>
#include <dxtest/root.h>

#include <win/sysinfo.h>
#include <win/user_controls.h>

#include <filesystem>

namespace uic::test {

// Sets a scripted host behind a real sheet and real module files under a test root, so that lists
// can be filled and read back as text. SetUp needs the base class's sheet first, then copies the
// files, fills the static table and points the service slots at the functions that read it. The
// table and the copied files are separate on purpose: one listed name has no file. TearDown lets
// go of the keys and resets the Windows version while the base fixture is still up.
inline constexpr LONG kModulesPage = 400;

// One row of the host's list. The name is a borrowed pointer, so it must outlive the table; SetUp
// uses literals.
struct Listed {
    LPCWSTR file;
    DWORD stringId;
    LONG noLoad;
};

// Index = position + 100, so the slots' index mapping is exercised.
struct ListedModules {
    // Static because the slots hold plain function pointers with no fixture to reach. The rows
    // stay until the next SetUp assigns new ones.
    static inline std::vector<Listed> modules;
    // With five rows, index 102 gives row 2, while 99 (row -1) and 105 (row 5) give null. The
    // pointer holds until the table is assigned again.
    static const Listed* at(LONG index) {
        const LONG i = index - 100;
        return i >= 0 && i < static_cast<LONG>(modules.size()) ? &modules[static_cast<size_t>(i)] : nullptr;
    }
    static LONG count(const ds::HostObject*) noexcept { return static_cast<LONG>(modules.size()); }
    // Does no range check: position 5 of five rows becomes 105, which at() then turns down.
    static LONG index(const ds::HostObject*, LONG position) noexcept { return position + 100; }
    static DWORD stringId(const ds::HostObject*, LONG index) noexcept { return at(index) ? at(index)->stringId : 0; }
    static LPCWSTR file(const ds::HostObject*, LONG index) noexcept { return at(index) ? at(index)->file : nullptr; }
    static LONG noLoad(const ds::HostObject*, LONG index) noexcept { return at(index) ? at(index)->noLoad : 0; }
    static LPCWSTR printer(void*) noexcept { return u"NORVA Office 4500"; }
    static LPCWSTR title(void*) noexcept { return u"About the NORVA Office 4500 driver"; }
};

class ModuleListTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        const auto driver = root.path() / "c/windows/system32/spool/drivers/w32x86";
        place("listeda.dll", driver / "3");
        place("listedb.dll", driver / "2");
        place("listedc.dll", driver);
        place("listedd.dll", root.path() / "c/windows/system32");
        // The names are upper case and the files below the root lower case, so finding them
        // depends on a lookup that ignores case. No file is placed for the last row.
        ListedModules::modules = {{u"LISTEDA.DLL", 0xFFFFFFFF, 0},
                                  {u"LISTEDB.DLL", 6002, 0},
                                  {u"LISTEDC.DLL", 0xFFFFFFFF, 1},
                                  {u"LISTEDD.DLL", 6004, 0},
                                  {u"MISSING.DLL", 6002, 0}};
        using ds::ServicesSlot;
        auto& table = sheet->sheet().services();
        // Takes a function of whatever signature and stores its bare address, so a wrong signature
        // for a slot is not caught when compiling.
        auto put = [&](ServicesSlot s, auto fn) { table.slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn); };
        put(ServicesSlot::piGetModuleCount, &ListedModules::count);
        put(ServicesSlot::piGetModuleListIndex, &ListedModules::index);
        put(ServicesSlot::piGetModuleStringId, &ListedModules::stringId);
        put(ServicesSlot::piGetModuleFileName, &ListedModules::file);
        put(ServicesSlot::piIsListedModuleKind, &ListedModules::noLoad);
        put(ServicesSlot::piGetPrinterName, &ListedModules::printer);
        put(ServicesSlot::piGetSheetCaption2, &ListedModules::title);
        dx::setWindowsVersion(5, 1, 2600, u"Service Pack 3");
    }
    void TearDown() override {
        releaseKeys();
        dx::resetWindowsVersion();
        ControlTest::TearDown();
    }
    // The built file has the upper-case name and the copy the given one: "listeda.dll" is copied
    // from LISTEDA.DLL. A missing build throws and so fails SetUp.
    void place(const char* name, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::string built = name;
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values.
        for (char& c : built) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / built, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Flags 0 press both keys and KEYEVENTF_KEYUP releases them. The pump lets the input arrive
    // before the caller goes on.
    static void keys(DWORD flags) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = VK_CONTROL;
        in[1].ki.wVk = VK_SHIFT;
        in[0].ki.dwFlags = in[1].ki.dwFlags = flags;
        SendInput(2, in, sizeof(INPUT));
        pump();
    }
    static void holdKeys() { keys(0); }
    static void releaseKeys() { keys(KEYEVENTF_KEYUP); }
    // An error count of -1 skips the loop and gives an empty result. Each line must fit 512
    // characters with its terminator, for the messages take no buffer length.
    static std::vector<std::u16string> lines(HWND control, bool combo = false) {
        std::vector<std::u16string> out;
        const INT n = static_cast<INT>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
        for (INT i = 0; i < n; ++i) {
            WCHAR text[512] = {};
            SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    // The version lines of the fixture list with this separator.
    static std::vector<std::u16string> versionLines(const std::u16string& separator) {
        // One line for each row in table order. The fourth ends in the bare separator, and the
        // last, for the file never placed, has no name or separator.
        return {u"Listed module A" + separator + u"2.1.0.7", u"Listed module B" + separator + u"3.0 beta 2 (debug)",
                u"Listed module C" + separator + u"(not installed)", u"Listed module D" + separator,
                u"(not installed)"};
    }
    static std::vector<std::u16string> identificationLines() {
        return {u"Listed module A", u"Module: LISTA", u"Built for the tests", u"Version: 2.1.0.7",
                u"Listed module D", u"Module: LISTD"};
    }
    ItemDescription typed(LONG typeId, LONG controlId) {
        ItemDescription i = item(controlId);
        i.typeId = typeId;
        return i;
    }

    // Built before SetUp runs and destroyed after TearDown, so its path is valid throughout both.
    dxtest::MachineRoot root;
};

}  // namespace uic::test
