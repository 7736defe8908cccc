#include "fonts/subst_table.h"

#include <gtest/gtest.h>

#include "access/ps_model_data.h"
#include <finishing/private_heap.h>
#include "fonts/font_state.h"
#include "fonts/fonts_test_support.h"
#include <settings/resident_fonts.h>
#include <settingstest/test_host.h>

namespace pscore {
namespace {

using namespace pscore::testing;

ByteVector utf16(const std::u16string& units) {
    ByteVector b(units.size() * 2);
    std::memcpy(b.data(), units.data(), b.size());
    return b;
}

const std::u16string kTable{u"Arial\0Helvetica\0Times New Roman\0Times-Roman\0\0", 45};

struct Read {
    WCHAR* table = nullptr;
    DWORD units = 0;
    Read() { jfHeapInit(); }
    ~Read() {
        if (table) jfHeapFree(table);
    }
    const WCHAR* lookup(const char16_t* face) const { return pdlLookupSubst(table, units, face); }
};

TEST(SubstTable, TheSizeValueComesFirstAndBoundsTheRead) {
    MemoryPrinterData data;
    data.set(u"TTFontSubTable", REG_BINARY, utf16(kTable));
    data.setDword(u"TTFontSubTableSize", static_cast<DWORD>(kTable.size() * 2));
    Read r;
    r.table = pdlReadSubstTable(MemoryPrinterData::printer(), ds::kFontSubTableRow, &r.units);
    ASSERT_NE(r.table, nullptr);
    EXPECT_EQ(std::u16string(r.lookup(u"Times New Roman")), u"Times-Roman");
    EXPECT_EQ(std::u16string(r.lookup(u"Arial")), u"Helvetica");
    EXPECT_EQ(r.lookup(u"arial"), nullptr) << "exact comparison";
    EXPECT_EQ(r.lookup(u"Helvetica"), nullptr) << "device names are not faces";
}

TEST(SubstTable, MissingZeroOrWrongSizesGiveNoTable) {
    struct Case {
        const char* what;
        bool sizeValue;
        DWORD size;
        bool sizeIsDword;
    };
    const Case cases[] = {
        {"no size value", false, 0, true},
        {"size 0", true, 0, true},
        {"size smaller than the value", true, 10, true},
        {"size of two bytes", true, 90, false},
        {"size beyond any table", true, ds::kPrinterTableMaxBytes + 2, true},
    };
    for (const Case& c : cases) {
        MemoryPrinterData data;
        data.set(u"TTFontSubTable", REG_BINARY, utf16(kTable));
        if (c.sizeValue && c.sizeIsDword) data.setDword(u"TTFontSubTableSize", c.size);
        if (c.sizeValue && !c.sizeIsDword) data.set(u"TTFontSubTableSize", REG_BINARY, ByteVector{90, 0});
        Read r;
        r.table = pdlReadSubstTable(MemoryPrinterData::printer(), ds::kFontSubTableRow, &r.units);
        EXPECT_EQ(r.table, nullptr) << c.what;
    }
    MemoryPrinterData data;
    data.setDword(u"TTFontSubTableSize", 90);
    Read r;
    EXPECT_EQ(pdlReadSubstTable(MemoryPrinterData::printer(), ds::kFontSubTableRow, &r.units), nullptr) << "no table value";
}

TEST(SubstTable, ShortAndUnterminatedTablesEndAtTheBytesRead) {
    struct Case {
        const char* what;
        std::u16string units;
        DWORD extraBytes;
        const char16_t* face;
        const char16_t* device;
    };
    const Case cases[] = {
        {"empty table, the NUL alone", std::u16string(1, u'\0'), 0, u"Arial", nullptr},
        {"no final empty name", std::u16string(u"Arial\0Helvetica\0", 16), 0, u"Arial", u"Helvetica"},
        {"device name without its NUL", std::u16string(u"Arial\0Helvet", 12), 0, u"Arial", u"Helvet"},
        {"face without its NUL", std::u16string(u"Arial", 5), 0, u"Arial", nullptr},
        {"odd byte count", std::u16string(u"Arial\0Helvetica\0", 16), 1, u"Arial", u"Helvetica"},
    };
    for (const Case& c : cases) {
        MemoryPrinterData data;
        ByteVector bytes = utf16(c.units);
        for (DWORD i = 0; i < c.extraBytes; ++i) bytes.push_back(0x41);
        data.set(u"TTFontSubTable", REG_BINARY, bytes);
        data.setDword(u"TTFontSubTableSize", static_cast<DWORD>(bytes.size()));
        Read r;
        r.table = pdlReadSubstTable(MemoryPrinterData::printer(), ds::kFontSubTableRow, &r.units);
        ASSERT_NE(r.table, nullptr) << c.what;
        EXPECT_EQ(r.table[r.units - 1], 0) << c.what;
        const WCHAR* found = r.lookup(c.face);
        if (c.device) {
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(std::u16string(found), c.device) << c.what;
        } else {
            EXPECT_EQ(found, nullptr) << c.what;
        }
    }
}

TEST(SubstTable, OtherTablesAreReadByIndex) {
    MemoryPrinterData data;
    data.set(u"TrayFormTable", REG_BINARY, utf16(kTable));
    data.setDword(u"TrayFormSize", static_cast<DWORD>(kTable.size() * 2));
    Read r;
    r.table = pdlReadSubstTable(MemoryPrinterData::printer(), ds::kTrayFormTableRow, &r.units);
    EXPECT_NE(r.table, nullptr);
    EXPECT_EQ(pdlReadSubstTable(MemoryPrinterData::printer(), 3, &r.units), nullptr);
}

// The model's own record: the default list is the model data's resident
// font list, byte for byte (no name of it is long enough to be cut).
TEST(SubstTable, TheModelsDefaultListIsTheResidentFontList) {
    ds::test::TestHost host(0);
    PdlPdev pdev{};
    pdev.prefix.pHostObject = &host.host();
    jfHeapInit();
    DWORD units = 0;
    WCHAR* copy = pdlCopyDefaultSubstTable(&pdev, &units);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(units * sizeof(WCHAR), 9566u);
    ASSERT_EQ(units * sizeof(WCHAR), ds::kResidentFonts.bytes);
    EXPECT_EQ(std::memcmp(copy, ds::kResidentFonts.pairs, ds::kResidentFonts.bytes), 0);
    EXPECT_EQ(std::u16string(pdlLookupSubst(copy, units, u"ITC Zapf Dingbats")), u"ZapfDingbats");
    jfHeapFree(copy);
}

// A model record whose default list has a name longer than 79 characters.
const std::u16string kLongName(100, u'x');
const std::u16string kDefaultList = u"Albertus MT" + std::u16string(1, 0) + u"AlbertusMT" + std::u16string(1, 0) +
                                    kLongName + std::u16string(1, 0) + u"Long" + std::u16string(2, 0);
const ds::PsModelRecord kRecordWithList = [] {
    ds::PsModelRecord r = kPsModelRecord;
    r.pResidentFonts = kDefaultList.c_str();
    return r;
}();
const ds::PsModelRecord* const kRecordPointer = &kRecordWithList;

const void* modelFieldWithList(const ds::ModelRecord* record, INT index) noexcept {
    return index == 59 ? static_cast<const void*>(&kRecordPointer) : dsGetModelField(record, index);
}

TEST(SubstTable, WithoutPrinterDataTheModelListIsCopiedWithNamesCut) {
    MemoryPrinterData data;
    ds::test::TestHost host(0);
    host.host().pfnGetModelField = modelFieldWithList;
    PdlPdev pdev{};
    pdev.prefix.pHostObject = &host.host();
    pdev.prefix.hPdevPrinter = MemoryPrinterData::printer();
    jfHeapInit();
    ASSERT_TRUE(pdlFontStateCreate(&pdev));
    const PdlFontState& fonts = *pdev.pFontState;
    ASSERT_NE(fonts.pSubstTable, nullptr);
    EXPECT_EQ(std::u16string(pdlLookupSubst(fonts.pSubstTable, fonts.cchSubstTable, u"Albertus MT")), u"AlbertusMT");
    EXPECT_EQ(pdlLookupSubst(fonts.pSubstTable, fonts.cchSubstTable, kLongName.c_str()), nullptr);
    EXPECT_EQ(std::u16string(pdlLookupSubst(fonts.pSubstTable, fonts.cchSubstTable, kLongName.substr(0, 79).c_str())), u"Long");
    pdlFontStateFree(&pdev);

    // A stored table, even an empty one, is used instead of the list.
    data.set(u"TTFontSubTable", REG_BINARY, ByteVector{0, 0});
    data.setDword(u"TTFontSubTableSize", 2);
    ASSERT_TRUE(pdlFontStateCreate(&pdev));
    EXPECT_EQ(pdlLookupSubst(pdev.pFontState->pSubstTable, pdev.pFontState->cchSubstTable, u"Albertus MT"), nullptr);
    EXPECT_NE(pdev.pFontState->pSubstTable, nullptr);
    pdlFontStateFree(&pdev);
}

}  // namespace
}  // namespace pscore
