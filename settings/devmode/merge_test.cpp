#include "settings/merge.h"

#include "normalise/watermark_block.h"
#include "settingstest/devmode_test_support.h"
#include "settings/mapping.h"
#include <win/devmode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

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

// The rendering half lays the watermark block out as the interface half
// does, so the block a user chose travels through the merge.
TEST(MergeTest, TheWatermarkBlockSurvivesTheMergeOfEqualLayouts) {
    test::DefaultsHost ui(3, true), render(3, true);
    auto made = ui.copy();
    BYTE* block = piFindWatermarkBlock(ui.host(), made.data());
    ASSERT_NE(block, nullptr);
    const LONG chosen[5] = {2, 0, 1, 1, 1};
    std::memcpy(block, chosen, sizeof chosen);
    const auto devmode = devmodeOf(ui, made);
    auto dest = render.copy();
    mergeDevmode(render.host(), render.viewOf(dest), devmode.data());
    EXPECT_EQ(std::memcmp(dest.data() + 0xb24, chosen, sizeof chosen), 0);
    EXPECT_EQ(render.viewOf(dest).read32(devmodeCode("iOffsetSS")), 0x1074);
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

DEVMODEW publicDevmode(DWORD fields) {
    DEVMODEW in{};
    in.dmSpecVersion = 0x401;
    in.dmSize = sizeof in;
    in.dmFields = fields;
    return in;
}

// The merge's own size rule: a candidate replaces the best paper only when
// both its differences are smaller. 182.2 x 265 mm is within 2 mm of
// Executive (184.2 x 266.7) by the larger difference, yet B5 comes first and
// Executive is not closer on both sides, so the custom paper takes it.
TEST(MergeTest, ForeignSizesMatchOnlyWhenCloserOnBothSides) {
    test::DefaultsHost h(0);
    struct Case { WORD width, length, paper; };
    for (const Case& c : {Case{1822, 2650, 256}, {2100, 2970, 9}, {1842, 2667, 7}}) {
        auto dest = h.copy();
        const SettingsView d = h.viewOf(dest);
        DEVMODEW in = publicDevmode(DM_PAPERWIDTH | DM_PAPERLENGTH);
        in.dmPaperWidth = static_cast<SHORT>(c.width);
        in.dmPaperLength = static_cast<SHORT>(c.length);
        mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
        EXPECT_EQ(d.read16(devmodeCode("dmPaperSize")), c.paper) << c.width << " x " << c.length;
        if (c.paper == 256) {
            EXPECT_EQ(d.read16(devmodeCode("dmPaperWidth")), c.width);
            EXPECT_EQ(d.read16(devmodeCode("dmPaperLength")), c.length);
        }
    }
}

// Each public field is taken only when its value is one the model lists (or
// within its range); a paper that matches nothing adds no paper flags.
TEST(MergeTest, ForeignFieldsTakenOnlyWhenAcceptable) {
    test::DefaultsHost h(0);
    struct Case {
        const char* what;
        DWORD fields;
        void (*set)(DEVMODEW&);
        DWORD code;
        WORD merged;
    };
    const Case cases[] = {
        {"listed colour", DM_COLOR, [](DEVMODEW& in) { in.dmColor = 1; }, devmodeCode("dmColor"), 1},
        {"unlisted colour", DM_COLOR, [](DEVMODEW& in) { in.dmColor = 3; }, devmodeCode("dmColor"), 2},
        {"scale too large", DM_SCALE, [](DEVMODEW& in) { in.dmScale = 500; }, devmodeCode("dmScale"), 400},
        {"scale too small", DM_SCALE, [](DEVMODEW& in) { in.dmScale = 5; }, devmodeCode("dmScale"), 10},
        {"scale in range", DM_SCALE, [](DEVMODEW& in) { in.dmScale = 250; }, devmodeCode("dmScale"), 250},
    };
    for (const Case& c : cases) {
        auto dest = h.copy();
        const SettingsView d = h.viewOf(dest);
        d.write32(kFields, d.read32(kFields) | DM_SCALE);
        DEVMODEW in = publicDevmode(c.fields);
        c.set(in);
        mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
        EXPECT_EQ(d.read16(c.code), c.merged) << c.what;
    }

    constexpr DWORD kPaperFlags = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    for (const auto& [paper, flagsAdded] : {std::pair<SHORT, bool>{999, false}, {1, true}}) {
        auto dest = h.copy();
        const SettingsView d = h.viewOf(dest);
        DEVMODEW in = publicDevmode(DM_PAPERSIZE);
        in.dmPaperSize = paper;
        mergeDevmode(h.host(), d, reinterpret_cast<const BYTE*>(&in));
        EXPECT_EQ((static_cast<DWORD>(d.read32(kFields)) & kPaperFlags) == kPaperFlags, flagsAdded) << paper;
        EXPECT_EQ((static_cast<DWORD>(d.read32(kFields)) & kPaperFlags) == 0, !flagsAdded) << paper;
    }
}

// Validation of a taken-over private part: unlisted public values fall back,
// the colour to the defaults', the TrueType option to 6. The merge that
// follows takes the input's values only when listed, and keeps the
// destination's (colour 2, TrueType option 1) otherwise.
TEST(MergeTest, ValidationReplacesUnlistedPublicValues) {
    test::DefaultsHost h(0);
    struct Case { WORD colour, trueType, colourAfter, trueTypeAfter, trueTypeMerged; };
    for (const Case& c : {Case{3, 5, 2, 6, 1}, {0, 0, 2, 6, 1}, {1, 2, 1, 2, 2}, {2, 4, 2, 4, 4}}) {
        auto buffer = h.copy();
        const SettingsView b = h.viewOf(buffer);
        b.write16(devmodeCode("dmColor"), c.colour);
        b.write16(devmodeCode("dmTTOption"), c.trueType);
        validatePublicFields(h.host(), b);
        EXPECT_EQ(b.read16(devmodeCode("dmColor")), c.colourAfter) << c.colour;
        EXPECT_EQ(b.read16(devmodeCode("dmTTOption")), c.trueTypeAfter) << c.trueType;

        // The same values in this driver's own DEVMODE, merged whole.
        auto made = h.copy();
        h.viewOf(made).write16(devmodeCode("dmColor"), c.colour);
        h.viewOf(made).write16(devmodeCode("dmTTOption"), c.trueType);
        const auto devmode = devmodeOf(h, made);
        auto dest = h.copy();
        mergeDevmode(h.host(), h.viewOf(dest), devmode.data());
        EXPECT_EQ(h.viewOf(dest).read16(devmodeCode("dmColor")), c.colourAfter) << c.colour;
        EXPECT_EQ(h.viewOf(dest).read16(devmodeCode("dmTTOption")), c.trueTypeMerged) << c.trueType;
    }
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

// The private colour mirrors dmColor through the colour list, a value the
// list lacks taken as the defaults' colour (2). The defaults store 1 until
// the first mapping; the way back reads the colour model, never iColour.
TEST(MappingTest, PrivateColourFollowsThePublicColour) {
    test::DefaultsHost h(0);
    EXPECT_EQ(h.view().read32(devmodeCode("iColour")), 1);
    EXPECT_EQ(h.view().read16(devmodeCode("dmColor")), 2);
    struct Case { WORD dmColor; LONG colour; };
    for (const Case& c : {Case{1, 1}, {2, 2}, {0, 2}, {3, 2}}) {
        auto buffer = h.copy();
        const SettingsView b = h.viewOf(buffer);
        b.write16(devmodeCode("dmColor"), c.dmColor);
        publicToPrivate(h.host(), b);
        EXPECT_EQ(b.read32(devmodeCode("iColour")), c.colour) << c.dmColor;
        privateToPublic(h.host(), b);
        EXPECT_EQ(b.read32(devmodeCode("iColour")), c.colour) << c.dmColor;
        EXPECT_EQ(b.read16(devmodeCode("dmColor")), b.read32(devmodeCode("iColourModel")) != 0 ? 2 : 1) << c.dmColor;
    }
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
