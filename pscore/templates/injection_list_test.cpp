/*
 * Checks the injection list's order, page filter, failure and capacity, and the supplied fonts'
 * order and uniqueness through the listed() helper, which collects what the trailer would show.
 * Each test builds its own object, so they share no state.
 */
#include "templates/injection_list.h"

#include <gtest/gtest.h>

#include <string>

namespace pscore {
namespace {

std::span<const BYTE> bytes(std::string_view s) { return {reinterpret_cast<const BYTE*>(s.data()), s.size()}; }

TEST(InjectionList, EmitsByPointInArrivalOrderAndPage) {
    InjectionList list;
    list.append(15, 0, bytes("a;"));
    list.append(17, 0, bytes("x;"));
    // Page 9 has no effect at point 15, which lies outside 100 to 107: the run for page 1 still
    // gets b;.
    list.append(15, 9, bytes("b;"));
    list.append(101, 2, bytes("page2;"));
    list.append(101, 0, bytes("any;"));
    // At point 101, page 2 gets both texts in arrival order, page 3 only the one added with page
    // 0.
    struct Case {
        WORD point;
        LONG page;
        bool found;
        const char* out;
    } cases[] = {{15, 1, true, "a;b;"}, {17, 1, true, "x;"}, {101, 2, true, "page2;any;"},
                 {101, 3, true, "any;"}, {16, 1, false, ""}};
    for (const Case& c : cases) {
        std::string out;
        bool failed = false;
        EXPECT_EQ(list.emit(c.point, c.page, [&](std::string_view s) { return out += s, true; }, &failed), c.found);
        EXPECT_EQ(out, c.out) << c.point << "/" << c.page;
        EXPECT_FALSE(failed);
    }
}

TEST(InjectionList, PageBoundPointSkippedStillCountsAsFound) {
    InjectionList list;
    list.append(100, 5, bytes("p5"));
    std::string out;
    EXPECT_TRUE(list.emit(100, 1, [&](std::string_view s) { return out += s, true; }, nullptr));
    EXPECT_EQ(out, "");
}

TEST(InjectionList, FailedWriteStopsAndIsReported) {
    InjectionList list;
    list.append(15, 0, bytes("a"));
    list.append(15, 0, bytes("b"));
    // The count shows that the second record is not tried after the first write fails.
    int calls = 0;
    bool failed = false;
    list.emit(15, 0, [&](std::string_view) { return ++calls, false; }, &failed);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed);
}

TEST(InjectionList, CapacityBoundsWhatIsKept) {
    InjectionList list;
    // Fills the capacity exactly, which is still accepted; after that 8 more bytes are refused
    // until clear() resets the count.
    std::string big(InjectionList::kCapacity, 'x');
    EXPECT_TRUE(list.append(15, 0, bytes(big)));
    EXPECT_FALSE(list.append(15, 0, bytes("one more")));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.append(15, 0, bytes("after clear")));
}

std::vector<std::string> listed(const SuppliedFonts& fonts) {
    std::vector<std::string> out;
    fonts.forEachNewestFirst([&](std::string_view name) { out.emplace_back(name); });
    return out;
}

TEST(SuppliedFonts, NewestFirstEachOnce) {
    SuppliedFonts fonts;
    fonts.add("Arial-Bold", "Arial-Bold");
    fonts.add("Tahoma", "Tahoma");
    fonts.add("Arial-Bold", "Arial-Bold");  // downloaded again after a flush
    // The repeat does not move Arial-Bold to the front, because add returns early for a name it
    // already knows.
    EXPECT_EQ(listed(fonts), (std::vector<std::string>{"Tahoma", "Arial-Bold"}));
    fonts.clear();
    EXPECT_TRUE(listed(fonts).empty());
}

// Each safe form once, where the newest name of it stands; a name whose safe
// form is empty is never listed but still counts as added.
TEST(SuppliedFonts, EachSafeFormOnceAtItsNewestName) {
    struct Row {
        std::vector<std::pair<std::string, std::string>> added;
        std::vector<std::string> listed;
    };
    // In the second row the late "A B" is a repeat and changes nothing, so A_B stays where the
    // name "A_B" put it, ahead of C.
    const Row rows[] = {
        {{{"A B", "A_B"}, {"A_B", "A_B"}}, {"A_B"}},
        {{{"A B", "A_B"}, {"C", "C"}, {"A_B", "A_B"}, {"A B", "A_B"}}, {"A_B", "C"}},
        {{{"A_B", "A_B"}, {"C", "C"}, {"A B", "A_B"}}, {"A_B", "C"}},
        {{{"\x01", ""}, {"D", "D"}, {"\x01", ""}}, {"D"}},
        {{{"Long name", "Long"}, {"Longer", "Long"}}, {"Long"}},
    };
    for (const Row& row : rows) {
        SuppliedFonts fonts;
        for (const auto& [name, safe] : row.added) fonts.add(name, safe);
        EXPECT_EQ(listed(fonts), row.listed) << row.added.size();
    }
}

// Thousands of names, as a long job supplies: each once, newest first,
// across the tables' growth and the name store's pieces.
TEST(SuppliedFonts, ManyNamesEachOnceNewestFirst) {
    SuppliedFonts fonts;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        // The tail of up to 59 letters varies the lengths, so names meet chunk ends at uneven
        // places.
        const std::string name = "Font_" + std::to_string(i) + std::string(static_cast<size_t>(i % 60), 'x');
        fonts.add(name, name);
        // Repeats the first name over and over; it must stay at the end of the list.
        if (i % 7 == 0) fonts.add("Font_0", "Font_0");
        expected.insert(expected.begin(), name);
    }
    EXPECT_EQ(listed(fonts), expected);
}

}  // namespace
}  // namespace pscore
