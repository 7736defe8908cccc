// The macro-file check at enable and the printer's macro-info key.
#include "pdev_test_support.h"

#include "host_objects.h"
#include <settings/macro_info.h>
#include "pdev_life.h"

#include <settings/setting_codes.h>
#include <win/memory.h>
#include <win/registry.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace rk_test;

namespace {

TEST(MacroInfoKey, PathLengthsAndCommas) {
    WCHAR path[128] = {};
    EXPECT_EQ(piMacroInfoKeyPath(u"\\\\server\\queue", path, 128), 0u);
    // The 14-character name gives 48 + 14 + 10 = 72 characters, plus the terminator.
    EXPECT_EQ(std::u16string(path), u"System\\CurrentControlSet\\Control\\Print\\Printers\\,,server,queue\\MacroInfo");
    const std::u16string name(10, u'p');
    // The exact boundary: ten characters need a size of 69, and 68 is refused.
    EXPECT_EQ(piMacroInfoKeyPath(name.c_str(), path, 10 + 59), 0u);
    EXPECT_EQ(piMacroInfoKeyPath(name.c_str(), path, 10 + 58), 24u);
    EXPECT_EQ(piGetMacroCreateName(nullptr), nullptr);
}

// Runs the macro-file check on a DEVMODE copied from an enabled model's defaults. A test calls
// devmodeOf first, since it sets the host_ that setting and set work through.
class MacroFile : public PdevTest {
protected:
    // This driver's full DEVMODE of the model, from its host object's defaults.
    std::vector<BYTE> devmodeOf(int model) {
        pscore::PdlPdevPrefix* p = enable(model);
        EXPECT_NE(p, nullptr);
        host_ = p->pHostObject;
        std::vector<BYTE> dm(host_->pDefaults, host_->pDefaults + host_->iPrinterBlockOffset);
        // The two sizes must add up to the whole private DEVMODE: with a block offset of 1500,
        // extra is 1280.
        const WORD size = 220, extra = static_cast<WORD>(host_->iPrinterBlockOffset - 220);
        std::memcpy(dm.data() + 68, &size, 2);
        std::memcpy(dm.data() + 70, &extra, 2);
        // The PDEV stays enabled while the test works with host_; TearDown disables it.
        keep_ = p;
        return dm;
    }
    void TearDown() override {
        if (keep_) DrvDisablePDEV(dh(keep_));
        PdevTest::TearDown();
    }
    LONG setting(std::vector<BYTE>& dm, DWORD code) { return ds::hostView(*host_, dm.data()).read32(code); }
    void set(std::vector<BYTE>& dm, DWORD code, LONG v) { ds::hostView(*host_, dm.data()).write32(code, v); }
    // Creates the key at the path the driver code itself computes, so writer and reader agree on
    // the form of the printer name.
    void storeMacroName(int model, const std::u16string& file) {
        WCHAR path[400];
        ASSERT_EQ(piMacroInfoKeyPath(printerOf(model).c_str(), path, 400), 0u);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: a name of 18 characters takes 38.
        ASSERT_EQ(RegSetValueExW(key, u"MacroCreateName", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                                 static_cast<DWORD>((file.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ds::HostObject* host_ = nullptr;
    pscore::PdlPdevPrefix* keep_ = nullptr;
};

constexpr DWORD kEmf = ds::devmodeCode("fEMFEnabled");
constexpr DWORD kMacroId = ds::devmodeCode("iMacroID");

TEST_F(MacroFile, AMacroWithoutAStoredFileTurnsEmfOff) {
    std::vector<BYTE> dm = devmodeOf(0);
    set(dm, kEmf, 1);
    set(dm, kMacroId, 3);
    // Macro 3 is selected but no file name is stored, so the check clears the EMF setting.
    hostCheckMacroFile(host_, reinterpret_cast<DEVMODEW*>(dm.data()), printers_.back());
    EXPECT_EQ(setting(dm, kEmf), 0);
    set(dm, kEmf, 1);
    set(dm, kMacroId, 0);
    set(dm, ds::devmodeCode("iMacroMode"), 0);
    // With macro id and macro mode both 0, the missing file name does not matter and EMF stays on.
    hostCheckMacroFile(host_, reinterpret_cast<DEVMODEW*>(dm.data()), printers_.back());
    EXPECT_EQ(setting(dm, kEmf), 1);
}

TEST_F(MacroFile, AStoredFileKeepsEmfOnlyWhenItMaps) {
    std::vector<BYTE> dm = devmodeOf(0);
    // A stored name is not enough when the file it names does not exist.
    storeMacroName(0, u"C:\\FORMS\\MISSING.OVL");
    set(dm, kEmf, 1);
    hostCheckMacroFile(host_, reinterpret_cast<DEVMODEW*>(dm.data()), printers_.back());
    EXPECT_EQ(setting(dm, kEmf), 0);
    // The test root's c/forms/there.ovl answers for C:\FORMS\THERE.OVL, with drive and path in
    // lower case.
    std::filesystem::create_directories(root_.path() / "c/forms");
    std::ofstream(root_.path() / "c/forms/there.ovl") << "overlay";
    storeMacroName(0, u"C:\\FORMS\\THERE.OVL");
    set(dm, kEmf, 1);
    set(dm, kMacroId, 3);
    hostCheckMacroFile(host_, reinterpret_cast<DEVMODEW*>(dm.data()), printers_.back());
    EXPECT_EQ(setting(dm, kEmf), 1);
}

TEST_F(MacroFile, OnlyThisDriversFullDevmodeIsTouched) {
    std::vector<BYTE> dm = devmodeOf(0);
    set(dm, kEmf, 1);
    set(dm, kMacroId, 3);
    // Four bytes short of the full size: 220 + (offset - 224) = offset - 4. The same settings turn
    // EMF off in a full DEVMODE, but here they must stay as they are.
    const WORD shorter = static_cast<WORD>(host_->iPrinterBlockOffset - 224);
    std::memcpy(dm.data() + 70, &shorter, 2);
    hostCheckMacroFile(host_, reinterpret_cast<DEVMODEW*>(dm.data()), printers_.back());
    EXPECT_EQ(setting(dm, kEmf), 1);
}

TEST_F(MacroFile, WithoutAPrinterHandleTheDevmodeNamesTheModel) {
    std::vector<BYTE> dm = devmodeOf(4);
    // Equality with host_ shows that the cached object is returned and no second one is built.
    EXPECT_EQ(hostGetHostObject(nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr), host_);
    set(dm, ds::devmodeCode("iPrinterIndex"), 5);  // another model's index, this model's name
    // Index 5 is in range, but the name is still model 4's, so the comparison in modelOfDevmode
    // rejects it.
    EXPECT_EQ(hostGetHostObject(nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr), nullptr);
    EXPECT_EQ(hostGetHostObject(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
