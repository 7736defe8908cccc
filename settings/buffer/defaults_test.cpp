/*
 * Checks the buffer that setDefaults fills: the DEVMODE, printer and system blocks, the add-on
 * blocks behind each of them, and the paper chosen from the country. A TestHost holds the laid-out
 * buffer for one model record and a list of module tables; setDefaults fills it and a SettingsView
 * reads it back by setting code. Strings and country come from fakes passed in as
 * DefaultsServices, so the results do not depend on the machine's locale. The country fake reads
 * gCountry, which the fixture resets before each of its tests.
 */
#include "buffer/default_images.h"
#include "buffer/settings_name_table.h"
#include <dx/text.h>
#include "settings/bytes.h"
#include "settings/defaults.h"
#include "settingstest/test_host.h"
#include <win/devmode.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ds {
namespace {

using test::TestHost;

// Services of a test: a country code text (or none) and a string table.
const char16_t* gCountry = u"49";
// Only two papers have a name here: 7070 serves paper 9 and 7078 serves paper 1. Other ids find
// nothing, which lets a test reach the case of a paper without a name.
const std::map<UINT, std::u16string> kStrings = {{7070, u"A4"}, {7078, u"Carta"}};

// Returns the length without the terminator, as LoadStringW does: "A4" gives 2 when max is at
// least 3. A longer text is cut to max - 1 characters so that the terminator still fits.
INT fakeLoadString(HMODULE, UINT id, LPWSTR buffer, INT max) noexcept {
    auto it = kStrings.find(id);
    if (it == kStrings.end() || max <= 0) return 0;
    const INT n = std::min<INT>(static_cast<INT>(it->second.size()), max - 1);
    std::copy_n(it->second.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// Unlike the string fake, this count includes the terminator, as GetLocaleInfoW's does: "49"
// returns 3. A null gCountry returns 0, a country that cannot be read.
INT fakeCountry(LPWSTR buffer, INT max) noexcept {
    if (gCountry == nullptr) return 0;
    const std::u16string_view text(gCountry);
    const INT n = std::min<INT>(static_cast<INT>(text.size()), max - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n + 1;
}

constexpr DefaultsServices kServices = {fakeLoadString, fakeCountry};

// Compares addresses, so it needs the pointer held in the model table; a copy made by modelRecord
// would never match.
bool usesPrinterImageTwo(const ModelRecord* r) {
    return r == &kModelRecordC || r == &kModelRecordD || r == &kModelRecordE || r == &kModelRecordF;
}

// The model's own record.
ModelRecord modelRecord(INT modelIndex) { return *kModelTable.rows[modelIndex].record; }

// The watermark module's table as the settings core sees it: a 28-byte DEVMODE block.
const BYTE kWatermarkImage[28] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
// Stores the image pointers without copying the bytes, so the arrays must outlive the table.
ModuleFuncTable moduleTable(DWORD id, DWORD devmode, DWORD printer, DWORD system, const BYTE* devmodeImage,
                            const BYTE* printerImage, const BYTE* systemImage) {
    ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iModuleId = id;
    t.iDevmodeBlockSize = devmode;
    t.iPrinterBlockSize = printer;
    t.iSystemBlockSize = system;
    t.pDevmodeImage = devmodeImage;
    t.pPrinterImage = printerImage;
    t.pSystemImage = systemImage;
    return t;
}

const ModuleFuncTable kWatermarkTable = moduleTable(6969, 28, 0, 0, kWatermarkImage, nullptr, nullptr);

class DefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { gCountry = u"49"; }
};

TEST_F(DefaultsTest, EveryModelGetsItsDefaultBuffer) {
    for (INT model = 0; model < 20; ++model) {
        SCOPED_TRACE(model);
        const ModelRecord record = modelRecord(model);
        // The null entry still counts as an add-on, hence iNumberOfAddOns 1 below, but it adds no
        // bytes: the size stays 0xb24 + 0x534 + 0x458 = 0x14b0.
        TestHost t(model, {nullptr}, 0x501, &record);  // the add-on module did not load
        ASSERT_TRUE(setDefaults(t.host(), model, kServices));
        const SettingsView v = t.view();
        const std::u16string name(kModelTable.rows[model].name);
        EXPECT_EQ(t.host().iSettingsSize, 0x14b0u);
        EXPECT_EQ(v.wideText(devmodeCode("dmDeviceName")), name);
        EXPECT_EQ(v.wideText(devmodeCode("szDeviceName")), name);
        struct Word {
            DWORD code;
            LONG value;
        };
        // dmSize and dmDriverExtra add up to the whole DEVMODE part: 220 + 0xa48 = 0xb24. Country
        // 49 selects paper 9 (A4), yet length and width keep the image's 1748 and 1162, because
        // dmFields 0xff03 has neither DM_PAPERLENGTH nor DM_PAPERWIDTH set.
        const Word words16[] = {
            {devmodeCode("dmSpecVersion"), 0x401}, {devmodeCode("dmDriverVersion"), 0x401},
            {devmodeCode("dmSize"), 220},          {devmodeCode("dmDriverExtra"), 0xa48},
            {devmodeCode("dmOrientation"), 1},     {devmodeCode("dmPaperSize"), 9},
            {devmodeCode("dmPaperLength"), 1748},  {devmodeCode("dmPaperWidth"), 1162},
            {devmodeCode("dmScale"), 100},         {devmodeCode("dmCopies"), 1},
            {devmodeCode("dmDefaultSource"), 7},   {devmodeCode("dmPrintQuality"), 600},
            {devmodeCode("dmColor"), 2},           {devmodeCode("dmDuplex"), 1},
            {devmodeCode("dmYResolution"), 600},   {devmodeCode("dmTTOption"), 1},
            {devmodeCode("dmCollate"), 0},
        };
        for (const Word& w : words16) EXPECT_EQ(v.read16(w.code), w.value) << std::hex << w.code;
        // The two offsets repeat the host's layout: the printer block starts at 0xb24 and the
        // system block at 0xb24 + 0x534 = 0x1058. iWinVersion is the 0x501 given to the host.
        const Word words32[] = {
            {devmodeCode("dmFields"), 0xff03},      {devmodeCode("dmICMMethod"), 1},
            {devmodeCode("dmDitherType"), 1},       {devmodeCode("iVersion"), 1},
            {devmodeCode("iPrinterIndex"), model},  {devmodeCode("iPublicDevmodeSize"), 0xb24},
            {devmodeCode("iNumberOfAddOns"), 1},    {devmodeCode("iOffsetPS"), 0xb24},
            {devmodeCode("iOffsetSS"), 0x1058},     {devmodeCode("iCopies"), 1},
            {devmodeCode("iColour"), 1},            {devmodeCode("iScale"), 100},
            {devmodeCode("iScalePosition"), 5},     {devmodeCode("fLZW"), 2},
            {devmodeCode("iBPP"), 3},               {devmodeCode("iDSScreenFrequency"), 1060},
            {devmodeCode("iPosterScaleFactor"), 150}, {devmodeCode("JPEGSmoothing"), 20},
            {devmodeCode("iDevModeCheck"), 111},    {devmodeCode("fStartDocPost"), 0},
            {devmodeCode("dmICMIntent"), 1},        {devmodeCode("dmMediaType"), 1},
            {devmodeCode("fSendHeader"), 1},        {devmodeCode("fErrHandler"), 1},
            {devmodeCode("fPassThrough"), 1},       {devmodeCode("fDSC"), 1},
            {devmodeCode("fCompressBitmaps"), 1},   {devmodeCode("fOutputProtocol"), 1},
            {devmodeCode("iDSScreenAngle"), 450},   {devmodeCode("iBitmapCompression"), 2},
            {devmodeCode("iJPEGCompression"), 1},   {devmodeCode("iFlateCompressionLevel"), 5},
            {devmodeCode("iScaleFactor"), 100},     {devmodeCode("iScaledPageFactor"), 100},
            {devmodeCode("iSignature"), 4},         {devmodeCode("iPosterOverlap"), 100},
            {devmodeCode("JPEGQuality"), 80},       {devmodeCode("JPEGSpeed"), 1},
            {devmodeCode("iJFWatermarkOnLogical"), 1}, {devmodeCode("iPJLCommand"), 1},
            {devmodeCode("iJobEndNotify"), 1},      {devmodeCode("iETech"), 1},
            {devmodeCode("iDSFontSource"), 1},      {printerCode("fSlowFonts"), 1},
            {printerCode("iScreenFrequency"), 1060}, {printerCode("iCtrlD"), 1},
            {printerCode("fHideJFPlayer"), 1},
            {printerCode("fSubstituteFonts"), 1},   {printerCode("iScreenAngle"), 450},
            {printerCode("iType1Threshold"), 12},   {printerCode("iGammaLevel"), 1000},
            {printerCode("iSetStatusPaperSource"), 2}, {printerCode("iSetStatusLCT"), 99},
            {printerCode("iPrinterMemory"), usesPrinterImageTwo(kModelTable.rows[model].record) ? 1 : 0},
            {printerCode("iDrawerUnit"), usesPrinterImageTwo(kModelTable.rows[model].record) ? 1 : 0},
            {printerCode("fScannerUnit"), usesPrinterImageTwo(kModelTable.rows[model].record) ? 1 : 0},
            {systemCode("iPrinterClass"), 4},       {systemCode("iWinVersion"), 0x501},
            {systemCode("iCountryCode"), 0},        {systemCode("hPrinter"), 0},
        };
        for (const Word& w : words32) EXPECT_EQ(v.read32(w.code), w.value) << std::hex << w.code;
        EXPECT_EQ(v.wideText(devmodeCode("szPortName")), u"LPT1:");
        EXPECT_EQ(v.wideText(devmodeCode("szMacro")), u"C:\\PAGEOVER");
        EXPECT_EQ(v.wideText(devmodeCode("dmFormName")), u"");
        EXPECT_EQ(v.wideText(printerCode("szDefaultDir")), u"c:\\pageover");
        EXPECT_EQ(v.wideText(devmodeCode("szUserName")), u"");
        // COLORADJUSTMENT and DEVHTINFO words.
        const BYTE* ca = v.address(devmodeCode("coloradj"), 24);
        // The first word is the structure's own size, 12 words of 2 bytes. Words 3 to 5 are the
        // red, green and blue gammas, where 10000 means no correction, and word 7 is the white
        // reference.
        const WORD expectedCa[12] = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
        for (int i = 0; i < 12; ++i) EXPECT_EQ(loadAt<WORD>(ca, 2 * i), expectedCa[i]) << i;
        const BYTE* ht = v.address(printerCode("DevHTInfo"), 132);
        // Only some of the 33 DWORDs are sampled. From offset 12 on they are decimals scaled by
        // 10000: 6380 is red's x of 0.6380, 3127 at 84 the white point's x, and 12500 at 96 a red
        // gamma of 1.25.
        EXPECT_EQ(loadAt<DWORD>(ht, 0), 2u);
        EXPECT_EQ(loadAt<DWORD>(ht, 4), 7u);
        EXPECT_EQ(loadAt<DWORD>(ht, 12), 6380u);
        EXPECT_EQ(loadAt<DWORD>(ht, 84), 3127u);
        EXPECT_EQ(loadAt<DWORD>(ht, 96), 12500u);
        EXPECT_EQ(loadAt<DWORD>(ht, 108), 585u);
        EXPECT_EQ(loadAt<DWORD>(ht, 128), 10000u);
        // Every system setting but the first two stays 0.
        const BYTE* system = v.address(0xc000, 0x458);
        // ASSERT ends the test at the first stray byte instead of reporting up to 1104 of them for
        // a model.
        for (DWORD at = 8; at < 0x458; ++at) ASSERT_EQ(system[at], 0) << at;
    }
}

// The 28 (0x1c) extra DEVMODE bytes push everything behind them: the printer block to 0xb24 + 0x1c
// = 0xb40, the system block to 0xb40 + 0x534 = 0x1074, the end to 0x1074 + 0x458 = 0x14cc. The
// module's empty printer and system blocks still get offsets, equal to the ends of the parts they
// would have extended.
TEST_F(DefaultsTest, WatermarkBlockMovesTheLaterBlocks) {
    const ModelRecord record = modelRecord(2);
    TestHost t(2, {&kWatermarkTable}, 0x500, &record);
    const ModuleEntry& m = hostModules(t.host())[0];
    EXPECT_EQ(m.iDevmodeOffset, 0xb24u);
    EXPECT_EQ(m.iPrinterOffset, 0x1074u);
    EXPECT_EQ(m.iSystemOffset, 0x14ccu);
    EXPECT_EQ(t.host().iPrinterBlockOffset, 0xb40u);
    EXPECT_EQ(t.host().iSystemBlockOffset, 0x1074u);
    EXPECT_EQ(t.host().iSettingsSize, 0x14ccu);
    ASSERT_TRUE(setDefaults(t.host(), 2, kServices));
    const SettingsView v = t.view();
    // setDefaults has to write the host's actual layout into the DEVMODE; the values for a buffer
    // without add-ons, such as 0xb24, would be wrong here.
    EXPECT_EQ(v.read32(devmodeCode("iPublicDevmodeSize")), 0xb40);
    EXPECT_EQ(v.read32(devmodeCode("iOffsetPS")), 0xb40);
    EXPECT_EQ(v.read32(devmodeCode("iOffsetSS")), 0x1074);
    EXPECT_EQ(v.read16(devmodeCode("dmDriverExtra")), 0xa64);
    EXPECT_EQ(v.read32(systemCode("iWinVersion")), 0x500);
    EXPECT_EQ(std::memcmp(t.defaults() + 0xb24, kWatermarkImage, 28), 0);
    EXPECT_EQ(v.wideText(printerCode("szDefaultDir")), u"c:\\pageover");  // the printer image at 0xb40
    EXPECT_EQ(loadAt<LONG>(t.defaults(), 0xb40 + 8), 1);                    // iPrinterMemory of image 2
}

// Each part is the model's own block followed by the modules' blocks in list order. For DEVMODE
// that is 0xb24 + 8 = 0xb2c for the second table and 0xb2c + 4 = 0xb30 for the end; the printer
// blocks add 4 + 8 and the system blocks 8 + 4, 12 bytes each.
TEST_F(DefaultsTest, AddOnBlocksOfEveryKindAreLaidOutInModuleOrder) {
    const BYTE image[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const ModuleFuncTable first = moduleTable(1, 8, 4, 8, image, image, image);
    const ModuleFuncTable second = moduleTable(2, 4, 8, 4, image, image, image);
    // Larger than the 0x8000 bytes one add-on block may have, so the layout clears this entry's
    // table pointer. The entry keeps its place in the list, and the table after it is still found
    // at index 3.
    const ModuleFuncTable tooLarge = moduleTable(3, 0x10000, 0, 0, nullptr, nullptr, nullptr);
    const ModelRecord record = modelRecord(0);
    TestHost t(0, {&first, nullptr, &tooLarge, &second}, 0x501, &record);
    std::span<const ModuleEntry> m = hostModules(t.host());
    EXPECT_EQ(m[0].iDevmodeOffset, 0xb24u);
    EXPECT_EQ(m[3].iDevmodeOffset, 0xb2cu);
    EXPECT_EQ(t.host().iPrinterBlockOffset, 0xb30u);
    EXPECT_EQ(m[0].iPrinterOffset, 0xb30u + 0x534);
    EXPECT_EQ(m[3].iPrinterOffset, 0xb30u + 0x534 + 4);
    EXPECT_EQ(t.host().iSystemBlockOffset, 0xb30u + 0x534 + 12);
    EXPECT_EQ(m[0].iSystemOffset, t.host().iSystemBlockOffset + 0x458);
    EXPECT_EQ(m[3].iSystemOffset, t.host().iSystemBlockOffset + 0x458 + 8);
    EXPECT_EQ(t.host().iSettingsSize, t.host().iSystemBlockOffset + 0x458 + 12);
    EXPECT_EQ(m[2].pFuncTable, nullptr);  // a 64 KB DEVMODE block cannot be a DEVMODE's
    ASSERT_TRUE(setDefaults(t.host(), 0, kServices));
    // This is the last byte of a 4-byte block and also the last byte of the buffer, so a copy that
    // stops short would show.
    EXPECT_EQ(t.defaults()[m[3].iSystemOffset + 3], 9);
    EXPECT_EQ(t.defaults()[t.host().iSettingsSize - 1], 9);
}

// The codes bracket where the paper changes: 1 and 2 give Letter (1) but 3 gives A4 (9); 49 is A4,
// 50 to 59 are Letter, 60 is A4; 500 and 599 are Letter, 600 is A4. No readable country also gives
// Letter.
TEST_F(DefaultsTest, CountryChoosesLetterOrA4) {
    struct Case {
        const char16_t* country;
        WORD paper;
    } cases[] = {
        {u"1", 1}, {u"49", 9}, {u"55", 1}, {nullptr, 1}, {u"2", 1}, {u"50", 1}, {u"59", 1}, {u"60", 9},
        {u"500", 1}, {u"599", 1}, {u"600", 9}, {u"44", 9}, {u"3", 9},
    };
    const ModelRecord record = modelRecord(0);
    for (const Case& c : cases) {
        gCountry = c.country;
        TestHost t(0, {nullptr}, 0x501, &record);
        ASSERT_TRUE(setDefaults(t.host(), 0, kServices));
        EXPECT_EQ(t.view().read16(devmodeCode("dmPaperSize")), c.paper) << (c.country ? dx::utf16ToUtf8(c.country) : "none");
    }
    gCountry = nullptr;
    EXPECT_EQ(isMetricCountry(kServices), FALSE) << "a country that cannot be read: Letter";
}

// Either size bit makes setDefaultPaper write both width and length, in tenths of a millimetre,
// and set both bits: DM_PAPERWIDTH alone with country 49 ends as 2100 by 2969. DM_FORMNAME alone
// loads the name and leaves the sizes at the image's 1162 by 1748. When no string is found the bit
// is cleared, so dmFields does not announce an empty name. Papers 256 and 70 change neither the
// sizes nor the bits.
TEST_F(DefaultsTest, DefaultPaperFillsSizesAndFormNameWhenAsked) {
    const ModelRecord record = modelRecord(0);
    struct Case {
        const char16_t* country;
        DWORD extraFields;
        WORD paper;  // 0: chosen by the country
        WORD width, length;
        std::u16string form;
        DWORD fieldsAfter;
    } cases[] = {
        {u"49", DM_PAPERWIDTH, 0, 2100, 2969, u"", 0xff03 | DM_PAPERWIDTH | DM_PAPERLENGTH},
        {u"1", DM_PAPERLENGTH, 0, 2159, 2794, u"", 0xff03 | DM_PAPERWIDTH | DM_PAPERLENGTH},
        {u"49", DM_FORMNAME, 0, 1162, 1748, u"A4", 0xff03 | DM_FORMNAME},
        {u"1", DM_FORMNAME | DM_PAPERWIDTH, 0, 2159, 2794, u"Carta", 0xff03 | DM_FORMNAME | DM_PAPERWIDTH | DM_PAPERLENGTH},
        {u"49", DM_FORMNAME, 8, 1162, 1748, u"", 0xff03},  // A3: no string here, the bit is cleared
        {u"49", DM_PAPERWIDTH, 256, 1162, 1748, u"", 0xff03 | DM_PAPERWIDTH},  // custom: left alone
        {u"49", DM_PAPERWIDTH, 70, 1162, 1748, u"", 0xff03 | DM_PAPERWIDTH},   // not a paper of the model
    };
    for (const Case& c : cases) {
        gCountry = c.country;
        // Works on a bare buffer without a host: the DEVMODE image is copied in and the printer
        // and system blocks stay zero.
        std::vector<BYTE> bytes(kBaseSettingsSize);
        std::memcpy(bytes.data(), kDefaultDevmodeImage.data(), kDefaultDevmodeImage.size());
        const SettingsView v(bytes.data(), kBaseBufferLayout);
        v.write32(devmodeCode("dmFields"), 0xff03 | c.extraFields);
        v.write16(devmodeCode("dmPaperSize"), c.paper);
        setDefaultPaper(v, record, nullptr, kServices);
        SCOPED_TRACE(c.extraFields);
        EXPECT_EQ(v.read16(devmodeCode("dmPaperWidth")), c.width);
        EXPECT_EQ(v.read16(devmodeCode("dmPaperLength")), c.length);
        EXPECT_EQ(v.wideText(devmodeCode("dmFormName")), c.form);
        // read32 returns a signed LONG; the cast keeps the comparison with the DWORD unsigned.
        EXPECT_EQ(static_cast<DWORD>(v.read32(devmodeCode("dmFields"))), c.fieldsAfter);
    }
}

TEST_F(DefaultsTest, RefusesWhatCannotHoldTheModel) {
    const ModelRecord record = modelRecord(0);
    TestHost t(0, {nullptr}, 0x501, &record);
    EXPECT_FALSE(setDefaults(t.host(), -1, kServices));
    EXPECT_FALSE(setDefaults(t.host(), 20, kServices));
    EXPECT_FALSE(dsSetDefaults(nullptr, 0));
    // Leaves 0x1000 - 0xb24 = 0x4dc bytes for the printer block, less than the 0x534 that the
    // record's image needs.
    t.host().iSystemBlockOffset = 0x1000;  // printer block too short for the record's
    EXPECT_FALSE(setDefaults(t.host(), 0, kServices));
    // A refused call must leave the buffer untouched, so the checks have to come before the first
    // write.
    for (DWORD at = 0; at < 0x14b0; ++at) ASSERT_EQ(t.defaults()[at], 0);
}

// Compares pointers, not contents: the seven records share one DEVMODE image and both tables, and
// differ here only in which of two printer images they use.
TEST(ModelRecords, PointAtTheDefaultImagesAndTables) {
    for (const ModelRecord* r : {&kModelRecordA, &kModelRecordB, &kModelRecordC, &kModelRecordD, &kModelRecordE,
                                 &kModelRecordF, &kModelRecordG}) {
        EXPECT_EQ(r->pDefaultDevmode, kDefaultDevmodeImage.data());
        EXPECT_EQ(r->pDefaultPrinterSettings,
                  usesPrinterImageTwo(r) ? kDefaultPrinterImage2.data() : kDefaultPrinterImage1.data());
        EXPECT_EQ(static_cast<const void*>(r->pSettingsNameTable), kSettingsNameTable.data());
        EXPECT_EQ(static_cast<const void*>(r->pFieldLayoutTable), kFieldLayoutTable.data());
        EXPECT_EQ(r->iPrivateDevmodeSize, static_cast<LONG>(kPrivateDevmodeSize));
        EXPECT_EQ(r->iSystemBlockOffset, static_cast<LONG>(kBaseSystemBlockOffset));
        EXPECT_EQ(r->iSettingsSize, static_cast<LONG>(kBaseSettingsSize));
    }
}

// Major version 4 gives 0x400 whatever the minor. For 5 and 6 only a minor of 0 or above 0 makes a
// difference, so 6.0 gives the same code as 5.0, and 5.2 the same as 5.1.
TEST(HostObject, OsVersionCode) {
    EXPECT_EQ(osVersionCode(4, 0), 0x400u);
    EXPECT_EQ(osVersionCode(4, 10), 0x400u);
    EXPECT_EQ(osVersionCode(5, 0), 0x500u);
    EXPECT_EQ(osVersionCode(5, 1), 0x501u);
    EXPECT_EQ(osVersionCode(5, 2), 0x501u);
    EXPECT_EQ(osVersionCode(6, 0), 0x500u);
    EXPECT_EQ(osVersionCode(6, 1), 0x501u);
}

}  // namespace
}  // namespace ds
