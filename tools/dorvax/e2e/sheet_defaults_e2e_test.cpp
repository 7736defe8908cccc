// The Defaults button of each model page and dialog, as a user presses it
// with `dorvax sheet --do ... --ok`: settings changed and stored by one
// sheet go back to the model's defaults when the next sheet's Defaults is
// pressed and OK stores them, byte for byte in the stored DEVMODE or
// printer data.
#include "testing/printer_sheet.h"

#include <dx/paths.h>
#include <dxtest/command.h>
#include <dxtest/root.h>

#include <settings/setting_codes.h>
#include <win/devmode.h>
#include <win/spooler.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using dorvax::test::printerData;
using dorvax::test::wordAt;
using Bytes = std::vector<BYTE>;

struct Setting {
    const char* name;
    DWORD code;
};

#define SETTING(block, name) Setting{name, ds::block##Code(name)}

struct Case {
    const char* what;
    bool properties;      // the printer properties (printer data), else the preferences (DEVMODE)
    std::string changes;  // steps that change the settings below
    std::string defaults; // steps that press the page's or dialog's Defaults
    std::vector<Setting> settings;
};

const Case kCases[] = {
    {"Principal",
     false,
     "type 1003 5 choose 1018 4-Up check 1019 check 1027",
     "click 1028",
     {SETTING(devmode, "iCopies"), SETTING(devmode, "iMultiImage"), SETTING(devmode, "iBorderType"),
      SETTING(devmode, "iQueryConfidential")}},
    {"Papel",
     false,
     "page Papel click 2013 choose 2005 A5",
     "page Papel click 300",
     {SETTING(devmode, "iOrientation"), SETTING(devmode, "iPaperSize")}},
    {"Avanzado",
     false,
     "page Avanzado check 3003 check 3004 check 3017 check 3019",
     "page Avanzado click 300",
     {SETTING(devmode, "fMirrorVertical"), SETTING(devmode, "fMirrorHorizontal"), SETTING(devmode, "fNegative"),
      SETTING(devmode, "fRotate180")}},
    {"Calidad de imagen",
     false,
     "page Avanzado click 3015 click 8502 click 8509 click 1",
     "page Avanzado click 3015 click 300 click 1",
     {SETTING(devmode, "fPhotoEnhancement"), SETTING(devmode, "iETech")}},
    {"Fuentes",
     false,
     "page Avanzado click 3016 choose 9504 Contorno click 9508",
     "page Avanzado click 3016 click 300 click 9508",
     {SETTING(devmode, "iDSDownloadFontFmt")}},
    {"Papel diferente",
     false,
     "page Papel click 2023 click 5501 click 5507",
     "page Papel click 2023 click 300 click 5507",
     {SETTING(devmode, "fDiffFirstPaperCheckBox")}},
    {"Configuración",
     true,
     "check 5016 choose 5019 '128 MB RAM' click 5003",
     "click 300",
     {SETTING(printer, "fCopierUnit"), SETTING(printer, "iPrinterMemory"), SETTING(printer, "iDrawerUnit"),
      SETTING(printer, "fScannerUnit")}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class SheetDefaults : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        int status = 0;
        const std::string out = dxtest::runProgram("dorvax", "install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << out;
        dx::setMachineRoot(root.path().string());
    }
    void sheet(const std::string& steps) {
        const Case& c = GetParam();
        int status = 0;
        const std::string out = dxtest::runProgram(
            "dorvax", "--root '" + root.path().string() + "' sheet" + (c.properties ? " --properties" : "") +
                          " --do " + steps + " --ok",
            status);
        ASSERT_EQ(status, 0) << steps << "\n" << out;
    }
    // What is stored: the printer's default DEVMODE as an application gets
    // it, or the printer data's settings area.
    Bytes stored() {
        std::u16string name = u"NORVA VX-T710 PS";
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
        EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &rights));
        Bytes out;
        if (GetParam().properties) {
            out = printerData(printer);
        } else {
            const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
            out.resize(size > 0 ? static_cast<size_t>(size) : 0);
            EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                          nullptr, DM_OUT_BUFFER),
                      IDOK);
        }
        ClosePrinter(printer);
        return out;
    }
    dxtest::MachineRoot root;
};

TEST_P(SheetDefaults, DefaultsPutsBackTheModelDefaults) {
    const Case& c = GetParam();
    // A fresh printer holds the model's defaults.
    const Bytes defaults = stored();
    ASSERT_FALSE(defaults.empty());
    sheet(c.changes);
    const Bytes changed = stored();
    for (const Setting& s : c.settings)
        EXPECT_NE(wordAt(changed, s.code), wordAt(defaults, s.code))
            << s.name << ": the change was stored";
    sheet(c.defaults);
    const Bytes after = stored();
    ASSERT_EQ(after.size(), defaults.size());
    for (const Setting& s : c.settings) {
        const DWORD at = ds::codeOffset(s.code);
        EXPECT_EQ(std::memcmp(after.data() + at, defaults.data() + at, 4), 0) << s.name << ": the defaults' bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(PagesAndDialogs, SheetDefaults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
