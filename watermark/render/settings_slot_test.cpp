// Slot 0 on a job's settings: the watermark the block selects, on the pages
// the first-page filter lets through, numbered by the page information or
// by the system setting; the answer is 1 whatever is drawn.
#include "module/module_entries.h"
#include "render/layout_from_record.h"
#include "render/render_entries.h"
#include "render/renderer_test_support.h"

#include <settings/setting_access.h>
#include <settings/setting_codes.h>
#include <settingstest/test_host.h>
#include <win/ini.h>
#include <win/modules.h>

#include <cstring>

namespace {

using dx::test::MemoryCanvas;
using namespace wmtest;

// Gives each test a machine root with the package's files, the language library and a host built
// on this module's function table. SetUp also writes a text as Item3 of the model's section, which
// is the item a test selects with 3.
class SettingsSlot : public ::testing::Test {
protected:
    void SetUp() override {
        // The files go in before the load below, which names the library by its full path in the
        // driver directory.
        root_.installPackageFiles();
        language_ = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL");
        ASSERT_NE(language_, nullptr);
        host_ = std::make_unique<ds::test::TestHost>(0, std::vector<const ds::ModuleFuncTable*>{GetFuncTable()});
        ds::HostObject& host = host_->host();
        // The host only gets the handle here; the fixture keeps it and frees it in TearDown.
        host.hLangModule = language_;
        host.pfnGetSettingCode = &dsGetSettingCode;
        // The model's section: its third watermark a grey text, centred.
        ASSERT_TRUE(WritePrivateProfileStringW(host.pModelRow->name, u"Item3", u"0,0,90,90,90,300,700,0,1,40,DejaVu Sans,DRAFT",
                                               u"KestoP.INI"));
    }
    // The host goes first because it holds the library's handle. GoogleTest runs TearDown even
    // after a failed assertion in SetUp, so the library may still be null here.
    void TearDown() override {
        host_.reset();
        if (language_) FreeLibrary(language_);
    }

    // The settings with the block's words 0 and 4 and the physical page.
    std::vector<BYTE> settings(LONG selected, LONG firstPageOnly, LONG physicalPage) {
        ds::HostObject& host = host_->host();
        // Works on a copy of the defaults, so the host's own stay as they are for the next case.
        std::vector<BYTE> buffer(host.pDefaults, host.pDefaults + host.iSettingsSize);
        // Writes the two words into the block of each module the host lists, at that module's own
        // offset, so no search for the watermark's entry is needed.
        for (const ds::ModuleEntry& entry : ds::hostModules(host)) {
            std::memcpy(buffer.data() + entry.iDevmodeOffset + wm::kBlockSelected, &selected, 4);
            std::memcpy(buffer.data() + entry.iDevmodeOffset + wm::kBlockFirstPageOnly, &firstPageOnly, 4);
        }
        // The page is not part of the block: it is a setting of the host, written through its
        // code.
        ds::hostView(host, buffer.data()).write32(dsGetSettingCode(3109), physicalPage);
        return buffer;
    }

    // Declared first and so destroyed last, after the host.
    dxtest::MachineRoot root_;
    HMODULE language_ = nullptr;
    std::unique_ptr<ds::test::TestHost> host_;
};

TEST_F(SettingsSlot, DrawsOnlyWhereThePageFilterSays) {
    // One pixel more than a page of 600 x 400 each way, which puts the centre at (300, 200), the
    // point the ink is checked against below.
    MemoryCanvas canvas(601, 401);
    // A window of the page's extent plus one, as an application's DC has it.
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    // The extents can be set only in a mode such as MM_ANISOTROPIC, hence the order. Window and
    // viewport are equal, so one unit stays one pixel.
    SetWindowExtEx(canvas.dc(), 601, 401, nullptr);
    SetViewportExtEx(canvas.dc(), 601, 401, nullptr);
    // Sixteen cases on one canvas, of which six draw: item 3 on both pages without the filter and
    // on page 1 with it, each numbered in two ways.
    for (LONG selected : {0, 3})
        for (LONG firstPageOnly : {0, 1})
            for (LONG page : {1, 2})
                for (bool fromPageInfo : {false, true}) {
                    const std::string name = "slot0_item" + std::to_string(selected) + "_first" + std::to_string(firstPageOnly) +
                                             "_page" + std::to_string(page) + (fromPageInfo ? "_info" : "_setting");
                    SCOPED_TRACE(name);
                    // When the page information is given, the setting says 7. With the filter on,
                    // page 1 is then drawn only if the number comes from the information, since 7
                    // would be filtered out.
                    std::vector<BYTE> buffer = settings(selected, firstPageOnly, fromPageInfo ? 7 : page);
                    const wm::WatermarkPageInfo info{1, 0, 0, 0, static_cast<SHORT>(page), 400};
                    // The canvas is shared, so ink of the case before would be counted in this
                    // one.
                    canvas.clear();
                    EXPECT_EQ(wm::wmDrawSettingsWatermark(&host_->host(), canvas.dc(), buffer.data(), fromPageInfo ? &info : nullptr),
                              1);
                    savePicture(canvas.bitmap(), name);
                    const bool drawn = selected == 3 && (firstPageOnly == 0 || page == 1);
                    const int ink = Ink(canvas).count();
                    if (drawn) {
                        EXPECT_GT(ink, 500);
                        // Centred on the page: the ink's box holds the centre.
                        const RECT box = canvas.ink();
                        // The ink has to reach across the centre on both axes; it need not be
                        // symmetric, as the letters differ in shape.
                        EXPECT_LT(box.left, 300);
                        EXPECT_GT(box.right, 300);
                        EXPECT_LT(box.top, 200);
                        EXPECT_GT(box.bottom, 200);
                    } else {
                        EXPECT_EQ(ink, 0);
                    }
                }
    // Nothing to draw from: no host, no settings, an absent item.
    std::vector<BYTE> missing = settings(9, 0, 1);
    // Only the answer is checked for the two null arguments; the ink is checked for the absent
    // item, after a clear.
    EXPECT_EQ(wm::wmDrawSettingsWatermark(nullptr, canvas.dc(), missing.data(), nullptr), 1);
    EXPECT_EQ(wm::wmDrawSettingsWatermark(&host_->host(), canvas.dc(), nullptr, nullptr), 1);
    canvas.clear();
    EXPECT_EQ(wm::wmDrawSettingsWatermark(&host_->host(), canvas.dc(), missing.data(), nullptr), 1);
    EXPECT_EQ(Ink(canvas).count(), 0);
}

TEST_F(SettingsSlot, TheLayoutComesFromTheRecordAndTheBlock) {
    wm::WatermarkRecord record{};
    // The byte counts include the terminator: 6 letters and a null are 14 bytes, and the 12
    // characters of the face with theirs are 26.
    std::memcpy(record.szText, u"LAYOUT", 14);
    std::memcpy(record.szFace, u"DejaVu Serif", 26);
    record.iSize = 72;
    record.iCharSet = 0;
    record.fItalic = 1;
    record.iWeight = 700;
    record.iRed = 1;
    record.iGreen = 2;
    record.iBlue = 3;
    record.iAngle = 2850;
    record.x = -150;
    record.y = 299;
    MemoryCanvas canvas(8, 8);
    std::vector<BYTE> buffer = settings(3, 0, 1);
    const struct {
        // The style is transparent plus twice outline, so both set give 3.
        LONG transparent, outline, style;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 3}};
    for (const auto& c : cases) {
        wm::WatermarkBlock block{3, 0, c.transparent, c.outline, 0, 0, 0};
        wm::WatermarkLayout layout{};
        // An arbitrary value set beforehand: the last check of the loop shows that the call leaves
        // this field alone.
        layout.iUnitsPerInch = 1234;
        wm::wmLayoutFromRecord(canvas.dc(), buffer.data(), record, layout, block, &host_->host());
        EXPECT_EQ(layout.iStyle, c.style);
        EXPECT_EQ(std::u16string(layout.szText), u"LAYOUT");
        EXPECT_EQ(std::u16string(layout.lf.lfFaceName), u"DejaVu Serif");
        EXPECT_EQ(layout.lf.lfHeight, 72);
        // 2850 tenths of a degree come out as the same direction in negative form: 2850 - 3600 =
        // -750.
        EXPECT_EQ(layout.lf.lfEscapement, -750);
        EXPECT_EQ(layout.lf.lfOrientation, -750);
        EXPECT_EQ(layout.lf.lfWeight, 700);
        EXPECT_EQ(layout.lf.lfItalic, 1);
        EXPECT_EQ(layout.lf.lfOutPrecision, 4);
        EXPECT_EQ(layout.crColour, RGB(1, 2, 3));
        // Hundredths are cut toward zero: -150 gives -1 where rounding down would give -2, and 299
        // below gives 2 where rounding to nearest would give 3.
        EXPECT_EQ(layout.x, -1);
        EXPECT_EQ(layout.y, 2);
        EXPECT_EQ(layout.iPenWidth, 1);  // 72 points at 96 dpi: under one pixel, made 1
        EXPECT_EQ(layout.iUnitsPerInch, 1234);
    }
    // 99 characters of text, 31 of face, at most.
    for (int i = 0; i < 100; ++i) record.szText[i] = u'T';
    // The source holds 100 characters before its null, one more than the layout keeps, so it is
    // the limit and not the end of the text that stops the copy.
    record.szText[100] = 0;
    for (int i = 0; i < 100; ++i) record.szFace[i] = u'F';
    record.szFace[100] = 0;
    record.iSize = 300;
    wm::WatermarkLayout layout{};
    wm::wmLayoutFromRecord(canvas.dc(), buffer.data(), record, layout, wm::WatermarkBlock{}, &host_->host());
    EXPECT_EQ(std::u16string(layout.szText).size(), 99u);
    // LOGFONTW has room for 32 characters of face name, the terminator included.
    EXPECT_EQ(std::u16string(layout.lf.lfFaceName).size(), 31u);
    // 28800 / 7200 is exactly 4, so rounding plays no part.
    EXPECT_EQ(layout.iPenWidth, 4);  // MulDiv(300, 96, 7200)
}

}  // namespace
