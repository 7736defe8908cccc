// The settings copies by SettingCode: decoding, the range rule with guard
// bytes around both copies, entries 15-18 by window, and the comparison with
// the host's working copy.
#include <controlstest/sheet_fixture.h>

#include <win/user.h>

#include <gtest/gtest.h>

#include <cstring>

namespace uic {
namespace {

// Drives the setting accessors over a fixture sheet and checks both what they answer and what they
// leave untouched. The TEST cases pass the page data directly, while the SheetWindows case passes
// window handles and lets the entries find the same data through a window property. One rule
// underlies most expectations: the tag's base plus the offset plus the size of the access may not
// exceed the length of a copy, and a refused access answers 0, -1 or null. Tests build their own
// sheets, so none depends on what another wrote.
constexpr DWORD kLength = 1030;  // not a multiple of 8: padding between the copies
constexpr DWORD kPrinterBase = 200, kSystemBase = 600;

// Packs the tag above the low 14 bits, which hold the offset: code(1, 16) is 16384 + 16 = 16400.
// An offset must stay below 16384, or it would run into the tag.
LONG code(DWORD tag, DWORD offset) { return static_cast<LONG>((tag << 14) | offset); }

TEST(SheetSettings, EveryTagAndOffsetReadsAndWritesOnlyInsideTheCopies) {
    // The offsets sit around the last place where a LONG fits. Without a base, 1026 ends exactly
    // at 1030, 1027 and 1029 are still addresses but too near the end for four bytes, and 1030 is
    // outside. With base 200 or 600 only 0 and 16 stay inside.
    const DWORD offsets[] = {0, 16, kLength - 4, kLength - 3, kLength - 1, kLength};
    for (DWORD tag = 0; tag < 4; ++tag) {
        for (DWORD offset : offsets) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << " offset " << offset);
            uic::test::FixtureSheet sheet(kLength, kPrinterBase, kSystemBase);
            PageData* d = sheet.data();
            PageData header;
            // Taken before any write, so that the comparison at the end of the round shows a write
            // that strayed in front of the copies.
            std::memcpy(&header, d, sizeof header);
            const LONG c = code(tag, offset);
            const DWORD base = tag == 1 ? kPrinterBase : tag == 3 ? kSystemBase : 0;
            const DWORD at = base + offset;
            // A value needs four bytes inside the copy, an address only its first byte. At 1027
            // the text calls therefore return a pointer while the value calls answer 0.
            const bool value = at + 4 <= kLength, address = at < kLength;
            EXPECT_EQ(decodeSetting(d, c), address ? static_cast<LONG>(at) : -1);
            // The two copies get different numbers, so a call that reached the wrong one would be
            // caught by the reads below.
            EXPECT_EQ(setCurrentValue(d, c, 0x11223344), 0);
            EXPECT_EQ(setReferenceValue(d, c, 0x55667788), 0);
            EXPECT_EQ(getCurrentValue(d, c), value ? 0x11223344 : 0);
            EXPECT_EQ(getReferenceValue(d, c), value ? 0x55667788 : 0);
            EXPECT_EQ(setCurrentValue(d, c, 1), value ? 0x11223344 : 0) << "the previous value";
            EXPECT_EQ(currentText(d, c), address ? currentCopy(d) + at : nullptr);
            EXPECT_EQ(referenceText(d, c), address ? referenceCopy(d) + at : nullptr);
            const BYTE bytes[3] = {9, 8, 7};
            // Three bytes fit one step further than a LONG: 1027 + 3 is 1030, which is still
            // allowed.
            EXPECT_EQ(copyIntoCurrent(d, c, bytes, 3), at + 3 <= kLength ? currentCopy(d) + at : nullptr);
            EXPECT_EQ(copyIntoReference(d, c, bytes, 3), at + 3 <= kLength ? referenceCopy(d) + at : nullptr);
            // The sum of offset and count must not wrap: in 32 bits 16 + 0xffffffff is 15, which
            // would pass a plain check against the length.
            EXPECT_EQ(copyIntoCurrent(d, c, bytes, 0xffffffffu), nullptr) << "a byte count past the end";
            EXPECT_TRUE(sheet.guardsIntact());
            EXPECT_EQ(std::memcmp(&header, d, sizeof header), 0) << "the header before the copies";
        }
    }
    uic::test::FixtureSheet sheet(kLength);
    // -1 is what decodeSetting answers for a bad code, and as a code it is refused too, by reads
    // and writes alike.
    EXPECT_EQ(decodeSetting(sheet.data(), -1), -1);
    EXPECT_EQ(setCurrentValue(sheet.data(), -1, 5), 0);
    EXPECT_EQ(getCurrentValue(sheet.data(), -1), 0);
    EXPECT_EQ(currentText(sheet.data(), -1), nullptr);
    EXPECT_TRUE(sheet.guardsIntact());
    EXPECT_EQ(getCurrentValue(nullptr, 0), 0);
}

// Writes three values at the same offset 16 under different tags and reads them from the raw bytes
// at 16, 216 and 616, so the bases are checked without relying on the getters.
TEST(SheetSettings, PrinterAndSystemTagsAddTheirBases) {
    uic::test::FixtureSheet sheet(kLength, kPrinterBase, kSystemBase);
    PageData* d = sheet.data();
    setCurrentValue(d, 16, 1);
    setCurrentValue(d, code(1, 16), 2);
    setCurrentValue(d, code(3, 16), 3);
    LONG v;
    std::memcpy(&v, currentCopy(d) + 16, 4);
    EXPECT_EQ(v, 1);
    std::memcpy(&v, currentCopy(d) + kPrinterBase + 16, 4);
    EXPECT_EQ(v, 2);
    std::memcpy(&v, currentCopy(d) + kSystemBase + 16, 4);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(getCurrentValue(d, code(2, 16)), 1) << "tag 2 is the DEVMODE part as tag 0";
    // After settling, the reference copy holds the current values, which gives the revert below
    // something to go back to: the 9 written at 16 becomes 1 again.
    settleCopies(d);
    EXPECT_EQ(getReferenceValue(d, code(1, 16)), 2);
    setCurrentValue(d, 16, 9);
    revertCopies(d);
    EXPECT_EQ(getCurrentValue(d, 16), 1);
    // v still holds 3 from the last read above. The working copy is filled directly, and
    // getWorkingValue must find it there.
    std::memcpy(sheet.working().data() + 20, &v, 4);
    EXPECT_EQ(getWorkingValue(d, 20), 3);
    // 1028 + 4 is 1032, past the 1030 bytes, so the answer is 0.
    EXPECT_EQ(getWorkingValue(d, static_cast<LONG>(kLength - 2)), 0);
}

// Runs items of settingWords four-byte words against copies of 64 bytes. Only an item that fits
// completely gets an address and its default; one that sticks out is not copied in part.
TEST(SheetSettings, ItemSettingMustLieWhollyInTheCopies) {
    uic::test::FixtureSheet sheet(64);
    PageData* d = sheet.data();
    ItemDescription item{};
    item.resetsToDefault = 1;
    const struct {
        LONG code, words;
        bool placed;
    } cases[] = {{0, 1, true}, {56, 2, true}, {60, 1, true}, {60, 2, false}, {8, 0x40000000, false},
                 {-1, 1, false}, {0, 16, true}, {0, 17, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " x " << c.words);
        item.settingCode = c.code;
        item.settingWords = c.words;
        std::memset(sheet.defaults().data(), 0x42, 64);
        // Cleared in each round so that the bytes differ from the 0x42 defaults. The first copy
        // then reports a change, and the second finds the bytes equal and reports none.
        std::memset(currentCopy(d), 0, 64);
        const ItemSettingPlace at = itemSettingAddress(d, &item, nullptr);
        EXPECT_EQ(at.current != nullptr, c.placed);
        EXPECT_EQ(copyItemDefault(d, &item, nullptr), c.placed ? 1 : 0);
        EXPECT_EQ(copyItemDefault(d, &item, nullptr), 0) << "the same again: nothing differs";
        EXPECT_TRUE(sheet.guardsIntact());
    }
    item.settingCode = 0;
    item.settingWords = 1;
    item.resetsToDefault = 0;
    // With zeros against 0x42 the bytes differ, so the 0 below can come only from resetsToDefault.
    std::memset(currentCopy(d), 0, 64);
    EXPECT_EQ(copyItemDefault(d, &item, nullptr), 0) << "not reset to default";
}

// Builds a sheet window with a page and a control nested in it, plus a separate top-level window
// without page data. The property holds a plain pointer to the fixture's data, so the sheet member
// has to outlive the windows, which TearDown destroys before the members go.
class SheetWindows : public ::testing::Test {
protected:
    void SetUp() override {
        sheetWindow = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        page = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 200, 100, sheetWindow, nullptr, nullptr, nullptr);
        control = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 50, 20, page, nullptr, nullptr, nullptr);
        other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
        SetPropW(sheetWindow, reinterpret_cast<LPCWSTR>(kPageDataProperty), sheet.data());
    }
    void TearDown() override {
        RemovePropW(sheetWindow, reinterpret_cast<LPCWSTR>(kPageDataProperty));
        // Takes the page and the control with it, since they are its descendants.
        DestroyWindow(sheetWindow);
        DestroyWindow(other);
    }
    uic::test::FixtureSheet sheet{64};
    HWND sheetWindow = nullptr, page = nullptr, control = nullptr, other = nullptr;
};

// Selector 1 works on the reference copy, 0 and 2 on the current one. Each round seeds 10 and 20
// afresh, so the value read and the one replaced show which copy was used, and the other copy must
// keep its own.
TEST_F(SheetWindows, EntriesFindTheSheetFromAGrandchildAndChooseTheCopy) {
    PageData* d = sheet.data();
    EXPECT_EQ(sheetPageData(control), d);
    const struct {
        LONG selector;
        bool reference;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        std::memset(referenceCopy(d), 0, 64);
        std::memset(currentCopy(d), 0, 64);
        setReferenceValue(d, 8, 10);
        setCurrentValue(d, 8, 20);
        EXPECT_EQ(uiGetPageSetting(control, 8, c.selector), c.reference ? 10 : 20);
        EXPECT_EQ(uiSetPageSetting(control, 8, 99, c.selector), c.reference ? 10 : 20);
        EXPECT_EQ(getReferenceValue(d, 8), c.reference ? 99 : 10);
        EXPECT_EQ(getCurrentValue(d, 8), c.reference ? 20 : 99);
        BYTE* copy = c.reference ? referenceCopy(d) : currentCopy(d);
        EXPECT_EQ(uiGetPageSettingText(control, 8, c.selector), copy + 8);
        const BYTE bytes[4] = {1, 2, 3, 4};
        // Four bytes at 60 end exactly at 64, at 61 they would end at 65. The comparison after
        // both calls shows that the refused one left the first bytes in place.
        EXPECT_EQ(uiSetPageSettingData(control, 60, bytes, 4, c.selector), copy + 60);
        EXPECT_EQ(uiSetPageSettingData(control, 61, bytes, 4, c.selector), nullptr);
        EXPECT_EQ(std::memcmp(copy + 60, bytes, 4), 0);
    }
    EXPECT_TRUE(sheet.guardsIntact());
    // Neither this window nor a null one leads to page data, so the entries answer 0 or null.
    EXPECT_EQ(uiGetPageSetting(other, 8, 0), 0);
    EXPECT_EQ(uiSetPageSetting(other, 8, 1, 0), 0);
    EXPECT_EQ(uiGetPageSettingText(other, 8, 0), nullptr);
    EXPECT_EQ(uiSetPageSettingData(other, 8, &d, 4, 0), nullptr);
    EXPECT_EQ(uiGetPageSetting(nullptr, 8, 0), 0);
}

// A document sheet compares the bytes from 0 up to devmodeSize, a device sheet those from there up
// to systemOffset, and with neither flag nothing is compared. With the bounds at 100 and 300, a
// change at 99 counts only for the document and one at 100 only for the device.
TEST(SheetSettings, DiffersFromWorkingComparesThePartTheSheetEdits) {
    constexpr DWORD kDevmode = 100, kSystemOffset = 300;
    const struct {
        LONG document, device;
        DWORD changedAt;
        LONG differs;
    } cases[] = {
        {1, 0, 0, 1}, {1, 0, kDevmode - 1, 1}, {1, 0, kDevmode, 0},
        {0, 1, kDevmode - 1, 0}, {0, 1, kDevmode, 1}, {0, 1, kSystemOffset - 1, 1}, {0, 1, kSystemOffset, 0},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.document << c.device << " at " << c.changedAt);
        uic::test::FixtureSheet sheet(512, kDevmode, kSystemOffset);
        sheet.session().devmodeSize = kDevmode;
        sheet.session().systemOffset = kSystemOffset;
        sheet.session().document = c.document;
        sheet.session().device = c.device;
        // Confirms that the copies start equal, so the result after the one changed byte comes
        // from that byte alone.
        EXPECT_EQ(differsFromWorking(sheet.data()), 0);
        currentCopy(sheet.data())[c.changedAt] = 1;
        EXPECT_EQ(differsFromWorking(sheet.data()), c.differs);
    }
}

TEST(SheetSettings, HostObjectIsAskedEveryTimeAndMissingTablesAnswerDefaults) {
    uic::test::FixtureSheet sheet(64);
    hostObject(sheet.data());
    hostObject(sheet.data());
    // Two calls give two asks: the host object is not kept between calls.
    EXPECT_EQ(sheet.session().hostAsks, 2);
    EXPECT_EQ(queryFeature(sheet.data(), 1, nullptr), 1) << "slot 9 without its service";
    EXPECT_EQ(queryFeatureOption(sheet.data(), 1, 5), 0);
    // Without the table the answers fall back to null, 0 or, for queryFeature, 1.
    sheet.data()->services = nullptr;
    EXPECT_EQ(hostObject(sheet.data()), nullptr);
    EXPECT_EQ(queryFeature(sheet.data(), 1, nullptr), 1);
    EXPECT_EQ(settingsSize(sheet.data()), 0u);
}

}  // namespace
}  // namespace uic
