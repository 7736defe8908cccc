/*
 * Pins the tables that describe the settings blocks to fixed sizes, offsets and names.
 * kFieldLayoutTable lists fields in order without offsets, in three sections for the DEVMODE,
 * printer and system blocks, each closed by an end row. The tests compute the section sizes from
 * it, then compare the placed fields, the fieldAt lookup and kSettingsNameTable with known
 * numbers. A field added, dropped or resized moves what follows it and shows up here.
 */
#include "buffer/default_images.h"
#include "buffer/settings_name_table.h"
#include "settings/field_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ds {
namespace {

// A row's name: 32 bytes, terminated only when shorter.
std::string rowName(const FieldLayoutRow& row) { return std::string(row.name, strnlen(row.name, sizeof row.name)); }


// Lays out one section of the FieldLayoutTable from `first` to its end row
// by natural alignment, as a reader of the model data would.
DWORD sectionEnd(std::size_t first, std::size_t* endRow) {
    DWORD at = 0;
    std::size_t i = first;
    for (; !kFieldLayoutTable[i].isEnd(); ++i) {
        const FieldLayoutRow& r = kFieldLayoutTable[i];
        // Rounds up to the type's alignment before placing the field. After the 2-byte wRotation
        // at 0x27c the position is 0x27e, and a 4-byte field goes to (0x27e + 3) / 4 * 4 = 0x280.
        at = (at + typeAlignment(r.type()) - 1) / typeAlignment(r.type()) * typeAlignment(r.type());
        at += r.size();
    }
    *endRow = i;
    // The block's size is padded to a multiple of 4.
    return (at + 3) / 4 * 4;
}

// Each section starts one row after the previous end row: DEVMODE rows 0 to 354 with end row 355,
// printer rows 356 to 398 with end row 399, system rows 400 to 627 with end row 628. That last end
// row also closes the table.
TEST(FieldLayoutTable, SectionsEndAtTheBlockSizes) {
    std::size_t end = 0;
    EXPECT_EQ(sectionEnd(0, &end), 0xb24u);
    EXPECT_EQ(end, 355u);
    EXPECT_EQ(sectionEnd(end + 1, &end), 0x534u);
    EXPECT_EQ(end, 355u + 1 + 43);
    EXPECT_EQ(sectionEnd(end + 1, &end), 0x458u);
    EXPECT_EQ(end, 355u + 1 + 43 + 1 + 228);
    EXPECT_EQ(kFieldLayoutTable.size(), end + 1);
}

// The size sits in the upper 16 bits and the type in the lower, so 64u << 16 | 19 is a 64-byte
// field of type 19. Rows written as 356 + n and 400 + n count from the start of the printer and
// system sections.
TEST(FieldLayoutTable, RowsCarrySizeTypeAndName) {
    struct Case {
        std::size_t row;
        DWORD sizeAndType;
        const char* name;
    } cases[] = {
        {0, 64u << 16 | 19, "dmDeviceName"},
        {1, 2u << 16 | 6, "dmSpecVersion"},
        {5, 4u << 16 | 9, "dmFields"},
        {34, 4u << 16 | 10, "iVersion"},
        {36, 240u << 16 | 19, "szPortName"},
        {37, 4u << 16 | 10, "iPrinterIndex"},
        {44, 4u << 16 | 10, "iOrientation"},
        {354, 4u << 16 | 10, "fStartDocPost"},
        {356 + 3, 520u << 16 | 13, "szDefaultDir"},
        {356 + 4, 132u << 16 | 16, "DevHTInfo"},
        {400 + 8, 4u << 16 | 14, "lpMacroData"},
        {400 + 9, 128u << 16 | 22, "szAppName"},
        {400 + 10, 4u << 16 | 23, "iAppVerH"},
        {400 + 26, 80u << 16 | 17, "szFontName"},
        {400 + 37, 4u << 16 | 20, "hPrinter"},
        {400 + 40, 4u << 16 | 21, "hWndTrueType"},
        {400 + 227, 4u << 16 | 10, "JunkDialog"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kFieldLayoutTable[c.row].sizeAndType, c.sizeAndType) << c.name;
        EXPECT_STREQ(kFieldLayoutTable[c.row].name, c.name);
    }
}

TEST(FieldLayoutTable, WideFieldsAreListedAsRunsOfRows) {
    // szUserName is 164 bytes: rows szUserName, szUserName1 .. szUserName40.
    std::size_t first = 0;
    while (rowName(kFieldLayoutTable[first]) != "szUserName") ++first;
    // 41 rows of 4 bytes make the 164 bytes that devmodeField reports for szUserName as one field.
    for (std::size_t k = 0; k <= 40; ++k) {
        std::string expected = k == 0 ? "szUserName" : "szUserName" + std::to_string(k);
        EXPECT_EQ(rowName(kFieldLayoutTable[first + k]), expected);
        EXPECT_EQ(kFieldLayoutTable[first + k].sizeAndType, 4u << 16 | 10);
    }
    EXPECT_STREQ(kFieldLayoutTable[first + 41].name, "szJobName");
    EXPECT_EQ(devmodeField("szUserName").size, 164u);
    EXPECT_EQ(devmodeField("szStartTime").size, 112u);
}

TEST(FieldLayout, OffsetsTheSettingCodesUse) {
    struct Case {
        PlacedField field;
        DWORD offset;
    } cases[] = {
        {devmodeField("iVersion"), 0xdc},         {devmodeField("szDeviceName"), 0xe0},
        {devmodeField("szPortName"), 0x120},      {devmodeField("iPrinterIndex"), 0x210},
        {devmodeField("iOffsetSS"), 0x228},       {devmodeField("iOrientation"), 0x22c},
        {devmodeField("wRotation"), 0x27c},       {devmodeField("iPaperDest"), 0x280},
        {devmodeField("fSendHeader"), 0x6dc},     {devmodeField("iPageSizePolicy"), 0x6ec},
        {devmodeField("iMultiPaperInd"), 0x28c},  {devmodeField("iJFWatermarkOnLogical"), 0x7c4},
        {devmodeField("fEnableCharSubst"), 0xa20}, {printerField("szDefaultDir"), 0xc},
        {printerField("iDownloadFontFmt"), 0x298}, {printerField("iDrawerUnit"), 0x4f4},
        {printerField("fSaddleUnit"), 0x500},     {systemField("iPaperUnits"), 0x14},
        {systemField("szAppName"), 0x24},         {systemField("iMDownloadNow"), 0xb4},
        {systemField("iSoftFontID"), 0xd4},       {systemField("iJobFinishType"), 0x134},
        {systemField("iCopyNumber"), 0x150},      {systemField("hPrinter"), 0x15c},
        {systemField("iFontFlags"), 0x160},
    };
    for (const Case& c : cases) EXPECT_EQ(c.field.offset, c.offset) << c.field.name;
}

// Probes both edges of a field: szPortName covers 0x120 up to 0x120 + 240 - 1 = 0x20f, and 0x210
// already belongs to the next one. Padding and the first byte past a block return null.
TEST(FieldLayout, FieldAtFindsTheFieldHoldingAByte) {
    EXPECT_STREQ(fieldAt(SettingsBlock::Devmode, 0x120)->name, "szPortName");
    EXPECT_STREQ(fieldAt(SettingsBlock::Devmode, 0x20f)->name, "szPortName");
    EXPECT_STREQ(fieldAt(SettingsBlock::Devmode, 0x210)->name, "iPrinterIndex");
    EXPECT_EQ(fieldAt(SettingsBlock::Devmode, 0x27e), nullptr);  // padding behind wRotation
    EXPECT_EQ(fieldAt(SettingsBlock::Devmode, 0xb24), nullptr);  // an add-on block
    EXPECT_STREQ(fieldAt(SettingsBlock::System, 0x457)->name, "JunkDialog");
    EXPECT_EQ(fieldAt(SettingsBlock::Printer, 0x534), nullptr);
}

// Rows 0 to 42 are printer settings, marked by 0x8000 in the type, with offsets counted from the
// printer block. Rows 43 to 353 are DEVMODE settings without that mark, row 354 adds
// iPrinterIndex, and row 355 ends the table with type 1000 and a null name.
TEST(SettingsNameTable, NamesPrinterSettingsThenPrivateSettingsThenTheIndex) {
    ASSERT_EQ(kSettingsNameTable.size(), 356u);
    EXPECT_EQ(kSettingsNameTable[0].type, 10u | 0x8000);
    EXPECT_EQ(kSettingsNameTable[0].offset, 0u);
    EXPECT_STREQ(kSettingsNameTable[0].name, "iDuplexUnit");
    EXPECT_EQ(kSettingsNameTable[4].type, 16u | 0x8000);
    EXPECT_EQ(kSettingsNameTable[4].offset, 0x214u);
    EXPECT_STREQ(kSettingsNameTable[42].name, "iSetStatusLCT");
    EXPECT_EQ(kSettingsNameTable[42].offset, 0x530u);
    EXPECT_STREQ(kSettingsNameTable[43].name, "iOrientation");
    EXPECT_EQ(kSettingsNameTable[43].type, 10u);
    EXPECT_EQ(kSettingsNameTable[43].offset, 0x22cu);
    EXPECT_STREQ(kSettingsNameTable[353].name, "fStartDocPost");
    EXPECT_EQ(kSettingsNameTable[353].offset, 0xb20u);
    EXPECT_STREQ(kSettingsNameTable[354].name, "iPrinterIndex");
    EXPECT_EQ(kSettingsNameTable[354].offset, 0x210u);
    EXPECT_EQ(kSettingsNameTable[355].type, 1000u);
    EXPECT_EQ(kSettingsNameTable[355].name, nullptr);
}

}  // namespace
}  // namespace ds
