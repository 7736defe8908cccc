#include "devmode/merge.h"

#include "devmode/devmode_test_support.h"
#include "devmode/mapping.h"
#include "normalise/watermark_block.h"
#include "win/devmode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ds {
namespace {

constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kCopies = devmodeCode("dmCopies");
constexpr DWORD kNup = devmodeCode("iMultiImage");

// An application's DEVMODE: a copy of a buffer's DEVMODE part.
std::vector<BYTE> devmodeOf(test::DefaultsHost& h, const std::vector<BYTE>& buffer) {
    return std::vector<BYTE>(buffer.begin(), buffer.begin() + h.host().iPrinterBlockOffset);
}

TEST(MergeTest, CopiesClampedWithoutTheirFlag) {
    test::DefaultsHost h(0);
    struct Case { SHORT copies; WORD merged; bool flag; };
    const Case cases[] = {{0, 1, false}, {5000, 999, false}, {3, 3, true}, {-2, 1, false}};
    for (const Case& c : cases) {
        auto dest = h.copy();
        const SettingsView d = h.viewOf(dest);
        d.write32(kFields, d.read32(kFields) & ~DM_COPIES);
        DEVMODEW in{};
        in.dmSpecVersion = 0x401;
        in.dmSize = sizeof in;
        in.dmFields = DM_COPIES;
        in.dmCopies = c.copies;
        mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
        EXPECT_EQ(d.read16(kCopies), c.merged) << c.copies;
        EXPECT_EQ((static_cast<DWORD>(d.read32(kFields)) & DM_COPIES) != 0, c.flag) << c.copies;
    }
}

TEST(MergeTest, NupSurvivesTheCrossHalfMerge) {
    test::DefaultsHost ui(3, true), render(3, false);
    ASSERT_EQ(ui.host().iPrinterBlockOffset, 0xb40u);
    ASSERT_EQ(render.host().iPrinterBlockOffset, 0xb24u);
    auto made = ui.copy();
    ui.viewOf(made).write32(kNup, 2);
    const auto devmode = devmodeOf(ui, made);

    auto dest = render.copy();
    mergeDevmode(render.host(), render.viewOf(dest), devmode.data());
    EXPECT_EQ(render.viewOf(dest).read32(kNup), 2);
    EXPECT_EQ(render.viewOf(dest).read16(devmodeCode("dmDriverExtra")), 0xb24 - 220);

    // And back: the interface half keeps its own watermark block.
    auto back = ui.copy();
    std::memset(piFindWatermarkBlock(ui.host(), back.data()), 0x11, 4);
    const auto renderDevmode = devmodeOf(render, dest);
    mergeDevmode(ui.host(), ui.viewOf(back), renderDevmode.data());
    EXPECT_EQ(ui.viewOf(back).read32(kNup), 2);
    EXPECT_EQ(back[0xb24], 0x11);
}

TEST(MergeTest, ForgedOffsetsMergeHarmlessly) {
    test::DefaultsHost h(5);
    auto made = h.copy();
    const SettingsView m = h.viewOf(made);
    m.write32(devmodeCode("iOffsetPS"), 0x7fff0000);
    m.write32(devmodeCode("iOffsetSS"), -1);
    m.write32(devmodeCode("iPublicDevmodeSize"), 0xffff);
    m.write32(devmodeCode("iNumberOfAddOns"), 1000);
    m.write32(kNup, 1);
    const auto devmode = devmodeOf(h, made);
    auto dest = h.copy();
    const SettingsView d = h.viewOf(dest);
    mergeDevmode(h.host(), d, devmode.data());
    EXPECT_EQ(d.read32(kNup), 1);
    EXPECT_EQ(d.read32(devmodeCode("iOffsetPS")), static_cast<LONG>(h.host().iPrinterBlockOffset));
    EXPECT_EQ(d.read32(devmodeCode("iOffsetSS")), static_cast<LONG>(h.host().iSystemBlockOffset));
    EXPECT_EQ(d.read32(devmodeCode("iPublicDevmodeSize")), static_cast<LONG>(h.host().iPrinterBlockOffset));
    EXPECT_EQ(d.read32(devmodeCode("iNumberOfAddOns")), static_cast<LONG>(h.host().iModuleCount));
}

TEST(MergeTest, AnotherModelKeepsThePrivatePart) {
    test::DefaultsHost a(0), b(1);
    auto made = b.copy();
    b.viewOf(made).write32(kNup, 3);
    b.viewOf(made).write16(devmodeCode("dmOrientation"), 2);
    const auto devmode = devmodeOf(b, made);
    auto dest = a.copy();
    mergeDevmode(a.host(), a.viewOf(dest), devmode.data());
    EXPECT_EQ(a.viewOf(dest).read32(kNup), 0);
    EXPECT_EQ(a.viewOf(dest).read16(devmodeCode("dmOrientation")), 2);
    EXPECT_EQ(a.viewOf(dest).read32(devmodeCode("iPrinterIndex")), 0);
}

TEST(MergeTest, PublicOnlyAndShortDevmodes) {
    test::DefaultsHost h(0);
    DEVMODEW in{};
    in.dmSpecVersion = 0x401;
    in.dmSize = sizeof in;
    in.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_DUPLEX;
    in.dmOrientation = 2;
    in.dmPaperSize = 1;  // Letter
    in.dmDuplex = 2;
    auto dest = h.copy();
    const SettingsView d = h.viewOf(dest);
    mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
    publicToPrivate(h.host(), d);
    EXPECT_EQ(d.read32(devmodeCode("iOrientation")), 1);
    EXPECT_EQ(d.read16(devmodeCode("dmPaperSize")), 1);
    EXPECT_EQ(d.read32(devmodeCode("iPaperSize")), 6);
    // An old DEVMODE too short to carry dmDuplex: its duplex flag is not believed.
    DEVMODEW old = in;
    old.dmSize = 62 + 40;  // up to dmPrintQuality
    old.dmFields = DM_DUPLEX;
    old.dmDuplex = 3;
    auto dest2 = h.copy();
    const WORD before = h.viewOf(dest2).read16(devmodeCode("dmDuplex"));
    mergeDevmode(h.host(), h.viewOf(dest2), reinterpret_cast<const BYTE*>(&old));
    EXPECT_EQ(h.viewOf(dest2).read16(devmodeCode("dmDuplex")), before);
}

// The earlier DEVMODE version: a 100-byte public part, 120 bytes of padding,
// then this driver's private part at its usual offsets.
TEST(MergeTest, EarlierVersionTakesOverThePrivatePart) {
    test::DefaultsHost h(2);
    auto made = h.copy();
    const SettingsView m = h.viewOf(made);
    m.write32(kNup, 4);
    m.write16(devmodeCode("dmSpecVersion"), 0x30a);
    m.write16(devmodeCode("dmSize"), 100);
    m.write16(devmodeCode("dmDriverExtra"), static_cast<WORD>(h.host().iPrinterBlockOffset - 100));
    m.write32(kFields, DM_ORIENTATION | DM_FORMNAME);
    m.write16(devmodeCode("dmOrientation"), 2);
    const auto devmode = devmodeOf(h, made);
    auto dest = h.copy();
    const SettingsView d = h.viewOf(dest);
    mergeDevmode(h.host(), d, devmode.data());
    EXPECT_EQ(d.read32(kNup), 4);
    EXPECT_EQ(d.read16(devmodeCode("dmOrientation")), 2);
    EXPECT_EQ(d.read16(devmodeCode("dmSpecVersion")), h.view().read16(devmodeCode("dmSpecVersion")));
    EXPECT_EQ(d.read16(devmodeCode("dmSize")), 220);
}

TEST(MergeTest, ScaleOnlyWhenBothCarryIt) {
    test::DefaultsHost h(0);
    DEVMODEW in{};
    in.dmSpecVersion = 0x401;
    in.dmSize = sizeof in;
    in.dmFields = DM_SCALE;
    in.dmScale = 5;
    auto dest = h.copy();
    const SettingsView d = h.viewOf(dest);
    const WORD before = d.read16(devmodeCode("dmScale"));
    mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
    EXPECT_EQ(d.read16(devmodeCode("dmScale")), before);
    d.write32(kFields, d.read32(kFields) | DM_SCALE);
    mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
    EXPECT_EQ(d.read16(devmodeCode("dmScale")), 10);
}

TEST(MappingTest, TrayFallbackIsAnOfferedTray) {
    test::DefaultsHost h(0);
    auto buffer = h.copy();
    const SettingsView b = h.viewOf(buffer);
    b.write32(devmodeCode("iPaperSource"), 2);  // manual feed: never offered
    privateToPublic(h.host(), b);
    EXPECT_EQ(b.read16(devmodeCode("dmDefaultSource")), h.view().read16(devmodeCode("dmDefaultSource")));
    b.write32(devmodeCode("iPaperSource"), 99);
    privateToPublic(h.host(), b);
    EXPECT_EQ(b.read16(devmodeCode("dmDefaultSource")), 7);
    b.write32(devmodeCode("iPaperSource"), 3);  // tray 1
    privateToPublic(h.host(), b);
    EXPECT_EQ(b.read16(devmodeCode("dmDefaultSource")), 1);
}

TEST(MappingTest, EveryModelRoundTripsItsDefaults) {
    for (INT model = 0; model < static_cast<INT>(kModelCount); ++model) {
        test::DefaultsHost h(model);
        auto buffer = h.copy();
        const SettingsView b = h.viewOf(buffer);
        publicToPrivate(h.host(), b);
        privateToPublic(h.host(), b);
        const SettingsView d = h.view();
        for (DWORD code : {devmodeCode("dmPaperSize"), devmodeCode("dmOrientation"), devmodeCode("dmCopies"),
                           devmodeCode("dmDefaultSource")})
            EXPECT_EQ(b.read16(code), d.read16(code)) << model << " " << std::hex << code;
        // The public colour follows the colour model, not dmColor.
        EXPECT_EQ(b.read16(devmodeCode("dmColor")), b.read32(devmodeCode("iColourModel")) != 0 ? 2 : 1) << model;
        // A validated copy of the defaults changes none of them either.
        validatePublicFields(h.host(), b);
        EXPECT_EQ(b.read16(devmodeCode("dmPaperSize")), d.read16(devmodeCode("dmPaperSize"))) << model;
    }
}

}  // namespace
}  // namespace ds
