/*
 * Checks the way from a setting id to its code, from the code to an offset, and from there to the
 * bytes. The first tests compare dsGetSettingCode and the model's constants with the field layout.
 * The later ones use one layout with three blocks and go through SettingsView, covering the last
 * position that fits in each block, the first that does not, and strings without a terminator.
 * Buffers are filled with known patterns so that a stray write or an overlong read shows.
 */
#include "model/model_settings.h"
#include "settings/bytes.h"
#include "settings/setting_access.h"
#include "settings/setting_codes.h"

#include <gtest/gtest.h>

#include <vector>

namespace ds {
namespace {

// The layout with the watermark module's 28-byte DEVMODE block.
constexpr BufferLayout kWatermarkLayout{0xb40, 0x1074, 0x14cc};

// The table follows no formula: from 2005 to 2006 the code jumps from 0x400c to 0x4214, and 3113
// lies behind 3114. Ids in a gap, such as 1104, answer 0.
TEST(SettingIds, MapToTheCodesOfTheirFields) {
    struct Case {
        INT id;
        DWORD code;
    } cases[] = {
        {1001, 0x822c}, {1002, 0x8230}, {1021, 0x827c}, {1022, 0x8280}, {1037, 0x84d4},
        {1100, 0x86dc}, {1103, 0x86e8}, {1106, 0x86ec}, {1124, 0x8734},
        {2001, 0x4000}, {2003, 0x4008}, {2005, 0x400c}, {2006, 0x4214}, {2051, 0x4298}, {2065, 0x44d4},
        {3000, 0xc000}, {3004, 0xc010}, {3010, 0xc014}, {3013, 0xc020}, {3021, 0xc024}, {3022, 0xc0a4},
        {3050, 0xc0b4}, {3057, 0xc0d0}, {3101, 0xc0d4}, {3105, 0xc0e4}, {3106, 0xc134}, {3112, 0xc14c},
        {3113, 0xc15c}, {3114, 0xc150}, {3116, 0xc158}, {3200, 0xc160}, {3204, 0xc170},
        // Not assigned.
        {1104, 0}, {1105, 0}, {2004, 0}, {0, 0}, {-1, 0}, {1000, 0}, {1038, 0}, {3205, 0}, {9999, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dsGetSettingCode(c.id), c.code) << c.id;
}

// Walks the ids from 1 to 3999. An assigned code must hit the start of a field, not its middle,
// and carry a tag. The tag keeps it distinct from the 0 for unassigned and lets a rule program
// take it as a reference instead of a literal.
TEST(SettingIds, EveryAssignedIdNamesAFieldStartInItsBlock) {
    int assigned = 0;
    for (INT id = 1; id < 4000; ++id) {
        const DWORD code = dsGetSettingCode(id);
        if (code == 0) continue;
        ++assigned;
        const PlacedField* f = fieldAt(codeBlock(code), codeOffset(code));
        ASSERT_NE(f, nullptr) << id;
        EXPECT_EQ(f->offset, codeOffset(code)) << id;
        EXPECT_NE(code & kCodeTagMask, 0u) << id;
    }
    // Pins the total, so adding or removing an id in this range has to be reflected here.
    EXPECT_EQ(assigned, 123);
}

// If the two drifted apart, a rule built from these constants would read another setting than code
// that looks the field up by name.
TEST(SettingCodes, ModelDataCodesAgreeWithTheLayout) {
    namespace s = ds::setting;
    struct Case {
        RuleWord model;
        DWORD layout;
    } cases[] = {
        {s::iMultiPaperInd, devmodeCode("iMultiPaperInd")}, {s::iScalePosition, devmodeCode("iScalePosition")},
        {s::iJFOption, devmodeCode("iJFOption")},           {s::iPrnOrder, devmodeCode("iPrnOrder")},
        {s::iFaceUpTray, devmodeCode("iFaceUpTray")},       {s::iBorderType, devmodeCode("iBorderType")},
        {s::iScaleFactor, devmodeCode("iScaleFactor")},     {s::fRightToLeft, devmodeCode("fRightToLeft")},
        {s::fScaleBorders, devmodeCode("fScaleBorders")},   {s::iPageLayout, devmodeCode("iPageLayout")},
        {s::iPageChange, devmodeCode("iPageChange")},       {s::iPosterOverlap, devmodeCode("iPosterOverlap")},
        {s::iSizeUnits, devmodeCode("iSizeUnits")},         {s::iRotationRule, devmodeCode("iRotationRule")},
        {s::iJFWatermarkOnLogical, devmodeCode("iJFWatermarkOnLogical")},
        {s::fEnableCharSubst, devmodeCode("fEnableCharSubst")},
        {s::iDuplexUnit, printerCode("iDuplexUnit")},       {s::fHideJFPlayer, printerCode("fHideJFPlayer")},
        {s::iDrawerUnit, printerCode("iDrawerUnit")},       {s::fBypassUnit, printerCode("fBypassUnit")},
        {s::iFinisherUnit, printerCode("iFinisherUnit")},   {s::fSaddleUnit, printerCode("fSaddleUnit")},
        {s::iJobFinishType, systemCode("iJobFinishType")},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<DWORD>(c.model), c.layout);
}

TEST(SettingAccess, CodesAddTheirBlockBase) {
    // The limit is the end of the code's own block, not of the buffer. 0x8b3d gives 0xb3d, and
    // four bytes from there end at 0xb41, one past the DEVMODE part, so it is refused although the
    // buffer goes on.
    struct Case {
        DWORD code;
        std::optional<DWORD> offset;
    } cases[] = {
        {0x4008, 0xb48},    // printer block behind the 0xb40-byte DEVMODE part
        {0x8008, 0x8},      // inside dmDeviceName
        {0x0008, 0x8},      // tag 0 means the DEVMODE part as well
        {0xc000, 0x1074},   // system block
        {0x8b3c, 0xb3c},    // the watermark block in the DEVMODE part
        {0x8b3d, std::nullopt},  // its last word would reach into the printer block
        {0x4530, 0x1070},   // the last word of the printer block
        {0x4531, std::nullopt},
        {0xc454, 0x14c8},   // the last word of the buffer
        {0xc455, std::nullopt},
        {0xbfff, std::nullopt},  // offsets up to 16 383 reach past every block
        {0x7fff, std::nullopt},
        {0xffff, std::nullopt},
        {0x18008, 0x8},     // only the low 16 bits count
    };
    for (const Case& c : cases) EXPECT_EQ(settingOffset(kWatermarkLayout, c.code, 4), c.offset) << std::hex << c.code;
    EXPECT_EQ(settingOffset(BufferLayout{0x2000, 0x1000, 0x3000}, 0x8000, 4), std::nullopt);  // malformed layout
}

TEST(SettingAccess, ReadsAndWritesByIdAndByCode) {
    std::vector<BYTE> bytes(kWatermarkLayout.size);
    const SettingsView view(bytes.data(), kWatermarkLayout);
    for (INT id = 1; id < 4000; ++id) {
        const DWORD code = dsGetSettingCode(id);
        if (code == 0) continue;
        // All ids are written before any is read back. Each gets its own value, so if two fields
        // overlapped, the later write would spoil the earlier one.
        view.write32(code, id * 7);
    }
    for (INT id = 1; id < 4000; ++id) {
        const DWORD code = dsGetSettingCode(id);
        if (code == 0) continue;
        EXPECT_EQ(view.read32(code), id * 7) << id;
        EXPECT_EQ(loadAt<LONG>(bytes.data(), *settingOffset(kWatermarkLayout, code, 4)), id * 7) << id;
    }
}

TEST(SettingAccess, OutsideABlockReadsGiveZeroAndWritesDoNothing) {
    // 64 guard bytes of 0x5a follow the layout, so a write past its end would show in the
    // comparison with before.
    std::vector<BYTE> bytes(kWatermarkLayout.size + 64, 0x5a);
    const std::vector<BYTE> before = bytes;
    const SettingsView view(bytes.data(), kWatermarkLayout);
    // Wholly outside its block, or with its last bytes outside.
    for (DWORD code : {0x3fffu, 0x7ffcu, 0xbffcu, 0xfffcu, 0x8b3eu, 0xc456u, 0x4532u}) {
        EXPECT_EQ(view.read32(code), 0) << std::hex << code;
        view.write32(code, -1);
        EXPECT_EQ(view.address(code, 4), nullptr);
    }
    // The straddling codes are left out: up to two bytes of their block remain, and writeWide
    // could still store a terminator there.
    for (DWORD code : {0x3fffu, 0x7ffcu, 0xbffcu, 0xfffcu}) view.writeWide(code, u"overrun");
    EXPECT_EQ(bytes, before);
    const SettingsView missing(nullptr, kWatermarkLayout);
    EXPECT_EQ(missing.read32(0x8000), 0);
    missing.write32(0x8000, 1);  // ignored, no crash
    EXPECT_EQ(missing.wideLength(devmodeCode("szPortName")), 0u);
}

TEST(SettingAccess, StringsStopAtTheirFieldEvenWithoutTerminator) {
    // Each unit is 0x4141, so only a field or block limit can end the count. 8 bytes into
    // szDeviceName leaves 32 - 4 = 28 units; 0x8b24 leaves 0xb40 - 0xb24 = 28 bytes, or 14 units.
    std::vector<BYTE> bytes(kWatermarkLayout.size, 0x41);  // no 0 unit anywhere
    const SettingsView view(bytes.data(), kWatermarkLayout);
    EXPECT_EQ(view.wideLength(devmodeCode("szDeviceName")), 32u);
    EXPECT_EQ(view.wideLength(devmodeCode("szDeviceName") + 8), 28u);  // from inside the field
    EXPECT_EQ(view.wideLength(devmodeCode("szPortName")), 120u);
    EXPECT_EQ(view.wideLength(printerCode("szDefaultDir")), 260u);
    EXPECT_EQ(view.wideLength(devmodeCode("szUserName")), 82u);
    EXPECT_EQ(view.wideLength(0x8b24), 14u);  // the watermark block: to the end of the DEVMODE part
    EXPECT_EQ(view.wideLength(0xc450), 2u);   // a 4-byte field
    // The field's 120 units take 119 characters and the terminator; the rest of the 200 is cut.
    view.writeWide(devmodeCode("szPortName"), std::u16string(200, u'x'));
    EXPECT_EQ(view.wideText(devmodeCode("szPortName")), std::u16string(119, u'x'));
    EXPECT_EQ(view.read32(devmodeCode("iPrinterIndex")), 0x41414141);  // untouched behind the field
}

}  // namespace
}  // namespace ds
