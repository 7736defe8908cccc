// The settings core over the real language library and module loader: paper
// names in the defaults, companion loading from the driver directory, and
// the known-model test.
#include "buffer/default_images.h"
#include <dxtest/root.h>
#include "settings/defaults.h"
#include "settings/driver_module.h"
#include "settingstest/test_host.h"
#include <win/devmode.h>
#include <win/modules.h>
#include <win/sysinfo.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace ds {
namespace {

constexpr const char16_t* kDriverDirectory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the language library is needed; names in the root are lower case.
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / "DORVAXL.DLL", root_.driverDirectory() / "dorvaxl.dll");
        lang_ = LoadLibraryW((std::u16string(kDriverDirectory) + u"DORVAXL.DLL").c_str());
        ASSERT_NE(lang_, nullptr);
    }
    void TearDown() override {
        dsSetDriverModule(nullptr);
        if (lang_ != nullptr) FreeLibrary(lang_);
    }

    dxtest::MachineRoot root_;
    HMODULE lang_ = nullptr;
};

TEST_F(LanguageLibrary, DefaultsCarryThePaperNameWhenTheImageAsksForIt) {
    // An image that asks for the form name: the defaults load it for the paper chosen.
    std::array<BYTE, kPrivateDevmodeSize> image = kDefaultDevmodeImage;
    image[devmodeField("dmFields").offset + 2] |= 0x01;  // DM_FORMNAME
    for (INT model = 0; model < 20; ++model) {
        SCOPED_TRACE(model);
        ModelRecord record = *kModelTable.rows[model].record;
        record.pDefaultDevmode = image.data();
        test::TestHost t(model, {nullptr}, 0x501, &record);
        t.host().hLangModule = lang_;
        ASSERT_TRUE(setDefaults(t.host(), model, platformDefaultsServices()));
        const SettingsView v = t.view();
        const WORD paper = v.read16(devmodeCode("dmPaperSize"));
        EXPECT_EQ(v.wideText(devmodeCode("dmFormName")), paper == 9 ? u"A4" : u"Carta");
        EXPECT_NE(v.read32(devmodeCode("dmFields")) & DM_FORMNAME, 0);
    }
}

TEST_F(LanguageLibrary, PaperNamesComeFromTheStringTable) {
    const ModelRecord& record = kModelRecordA;
    struct Case {
        WORD paper;
        std::u16string name;
    } cases[] = {{9, u"A4"}, {1, u"Carta"}, {3, u"Doble carta"}, {43, u"Postal japonesa"}, {258, u"16K"}};
    for (const Case& c : cases) {
        std::vector<BYTE> bytes(kBaseSettingsSize);
        std::memcpy(bytes.data(), kDefaultDevmodeImage.data(), kDefaultDevmodeImage.size());
        const SettingsView v(bytes.data(), kBaseBufferLayout);
        v.write32(devmodeCode("dmFields"), 0xff03 | DM_FORMNAME);
        v.write16(devmodeCode("dmPaperSize"), c.paper);
        setDefaultPaper(v, record, lang_, platformDefaultsServices());
        EXPECT_EQ(v.wideText(devmodeCode("dmFormName")), c.name);
    }
}

TEST(PlatformCountry, MetricCountriesDefaultToA4) {
    // Letter countries: the U.S. and Canada (codes 1, 2); the rest are metric.
    const struct {
        LCID locale;
        BOOL metric;
    } cases[] = {{0x409, FALSE}, {0x1009, FALSE}, {0x0c0c, FALSE}, {0x407, TRUE}, {0x809, TRUE}, {0x816, TRUE}};
    for (const auto& c : cases) {
        dx::setLocale(c.locale);
        EXPECT_EQ(dsIsMetricCountry(), c.metric) << std::hex << c.locale;
    }
    dx::resetLocale();
}

TEST_F(LanguageLibrary, CompanionsLoadFromTheDriversOwnDirectory) {
    EXPECT_EQ(dsLoadDriverModule(u"DORVAXL.DLL"), nullptr);  // no driver module known yet
    dsSetDriverModule(lang_);  // stands for the DLL that links the settings core
    HMODULE again = dsLoadDriverModule(u"DORVAXL.DLL");
    EXPECT_EQ(again, lang_);
    if (again != nullptr) FreeLibrary(again);
    EXPECT_EQ(dsLoadDriverModule(u"NOSUCH.DLL"), nullptr);
    EXPECT_EQ(dsLoadDriverModule(u""), nullptr);
    EXPECT_EQ(dsLoadDriverModule(nullptr), nullptr);
    EXPECT_EQ(dsLoadDriverModule(u"..\\3\\DORVAXL.DLL"), nullptr);
    EXPECT_EQ(dsIsKnownModel(u"NORVA VX-T810W PS"), 1);
    EXPECT_EQ(dsIsKnownModel(u"norva vx-t810w ps"), 0);
}

}  // namespace
}  // namespace ds
