// Sheet texts: "#<id>" window texts, the sources loadSheetText reads in
// order, the cut at the buffer, and the number parsers.
#include "controls/pool.h"
#include <controlstest/sheet_fixture.h>

#include <win/modules.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <string>

namespace uic {
namespace {

// Exercises the sheet texts against this program's own resources, through a fixture sheet whose
// PageData owns the buffers. Each test starts with a fresh private heap, which has to exist before
// the first text is loaded and must outlive the buffers taken from it. The text helper turns an
// answer into a string that can be compared, with a null pointer shown as "(null)" so that it
// differs from an empty text. The number parsers need neither heap nor sheet and are tested apart.
class SheetTexts : public ::testing::Test {
protected:
    void SetUp() override {
        InitPool();
        sheet.data()->resourceInstance = instance;
    }
    void TearDown() override {
        // The buffers lie in the private heap, so they go back before the heap is released.
        freeTextPool(sheet.data());
        ReleasePool();
    }
    std::u16string text(UINT id, int buffer = 0) {
        LPCWSTR t = loadSheetText(sheet.data(), instance, id, buffer);
        return t ? std::u16string(t) : u"(null)";
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    uic::test::FixtureSheet sheet{64};
};

TEST_F(SheetTexts, HashTextsBecomeTheirStrings) {
    // "#12x" shows that the number ends at the first non-digit, and the rest of the text is
    // dropped when string 12 replaces it.
    const struct {
        const char16_t* before;
        const char16_t* after;
    } cases[] = {{u"#0", u"#0"}, {u"#", u"#"}, {u"#7043", u"Paper Size"}, {u"abc", u"abc"}, {u"#12x", u"twelve"}};
    HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before, c.before + std::char_traits<char16_t>::length(c.before)));
        SetWindowTextW(window, c.before);
        expandHashText(window, sheet.data());
        WCHAR now[64] = {};
        GetWindowTextW(window, now, 64);
        EXPECT_EQ(std::u16string(now), c.after);
    }
    DestroyWindow(window);
}

TEST_F(SheetTexts, SheetTextsComeFromTheTableOrType256) {
    EXPECT_EQ(text(7043), u"Paper Size");
    EXPECT_EQ(text(0, 1), u"") << "id 0 is the empty text";
    EXPECT_EQ(text(65536 + 5, 2), u"Resource text") << "above 65536: type 256, named by the low 16 bits";
    EXPECT_EQ(text(65536 + 7), u"") << "no such type-256 resource";
    EXPECT_EQ(text(9000), u"") << "no table block for the id";
    EXPECT_EQ(text(7044), u"") << "a block without the id";
    EXPECT_EQ(text(7043, 3), u"(null)") << "buffers 3-6 belong to the two-part lookup";
    const std::u16string longText = text(65536 + 6);
    // 4095 units and the terminator fill one buffer exactly.
    EXPECT_EQ(longText.size(), 4095u);
    EXPECT_EQ(longText, std::u16string(4095, u'x'));
}

TEST_F(SheetTexts, BuffersAreSeparateAndThePoolIsOneBlock) {
    LPCWSTR a = loadSheetText(sheet.data(), instance, 7043, 0);
    LPCWSTR b = loadSheetText(sheet.data(), instance, 12, 1);
    EXPECT_EQ(std::u16string(a), u"Paper Size");
    EXPECT_EQ(std::u16string(b), u"twelve");
    // Buffers 0 and 1 are neighbours in the one block, so their starts lie one buffer length
    // apart.
    EXPECT_EQ(b - a, kTextBufferLength);
    EXPECT_GE(PoolBlockSizeOf(sheet.data()->textPool), sizeof(WCHAR) * kTextBufferLength * kTextPoolBuffers);
    // With no override for 7043, the text above did come from the string table.
    EXPECT_EQ(findTextOverride(sheet.data(), 7043), nullptr);
}

TEST_F(SheetTexts, StringCopiesComeFromThePrivateHeap) {
    WCHAR* copy = loadStringCopy(instance, 7043);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"Paper Size");
    EXPECT_GE(PoolBlockSizeOf(copy), sizeof(WCHAR) * kTextBufferLength);
    PoolFree(copy);
    EXPECT_EQ(loadStringCopy(instance, 9000), nullptr);
}

TEST(SheetNumbers, ParsersFollowTheirSeparatorRules) {
    const struct {
        const char16_t* text;
        WCHAR separator;
        LONG value;
        int consumed;
        bool isSigned;
    } cases[] = {
        {u"123abc", 0, 123, 3, false}, {u"12,34", u',', 12, 3, false}, {u"1a2b,9", u',', 12, 5, false},
        {u"77", u',', 77, 2, false},    {u"", 0, 0, 0, false},            {u"-45,1", u',', -45, 4, true},
        {u"-x", 0, 0, 1, true},         {u"8", 0, 8, 1, true},
    };
    // Both the value and the distance moved are checked, since callers go on reading at the new
    // position. For "-x" the minus is consumed although no digit follows, hence 0 with one unit
    // used.
    for (const auto& c : cases) {
        LPCWSTR at = c.text;
        const LONG value = c.isSigned ? parseSignedNumber(&at, c.separator) : static_cast<LONG>(parseNumber(&at, c.separator));
        EXPECT_EQ(value, c.value) << static_cast<int>(&c - cases);
        EXPECT_EQ(at - c.text, c.consumed) << static_cast<int>(&c - cases);
    }
}

}  // namespace
}  // namespace uic
