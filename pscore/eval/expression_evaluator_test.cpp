/*
 * Checks evalRule by running small literal programs and comparing the value left on top of the
 * stack. Each test builds its own Fixture or Fixtures of zeroed buffers and plants the values it
 * needs. Buffers keep their contents between runs of one Fixture, so a store can be checked
 * afterwards. The tests go from operators through setting references and raw access to the limits
 * of the buffers and the stack.
 */
#include "eval/expression_evaluator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

using pscore::evalRule;
using pscore::RuleLayout;

constexpr DWORD kSize = 0x100;
constexpr DWORD kPrinterBlock = 0x40;
constexpr DWORD kSystemBlock = 0x80;

// The layout points at the storage of this object's defaults vector, so a Fixture must not be
// copied, nor that vector resized.
struct Fixture {
    std::vector<BYTE> first = std::vector<BYTE>(kSize);
    std::vector<BYTE> second = std::vector<BYTE>(kSize);
    std::vector<BYTE> defaults = std::vector<BYTE>(kSize);
    RuleLayout layout{kPrinterBlock, kSystemBlock, kSize, nullptr, kSize};

    Fixture() { layout.defaults = defaults.data(); }

    // Has no bounds check: offset + 4 must stay within kSize.
    static void put(std::vector<BYTE>& b, DWORD offset, LONG v) { std::memcpy(b.data() + offset, &v, 4); }
    static LONG get(const std::vector<BYTE>& b, DWORD offset) {
        LONG v;
        std::memcpy(&v, b.data() + offset, 4);
        return v;
    }
    LONG run(std::vector<LONG> program, LONG caller = 0) { return evalRule(layout, program.data(), first.data(), second.data(), caller); }
};

// The operand pushed first is the left one: 7, 5, -18 gives 2. Division truncates towards zero, so
// -7 by 2 gives -3 with remainder -1.
TEST(ExpressionEvaluator, OperatorsAndLiterals) {
    struct Case {
        std::vector<LONG> program;
        LONG result;
    } cases[] = {
        {{3, 3, -1, -10}, 1},          {{3, 4, -2, -10}, 1},   {{1, 0, -3, -10}, 0},  {{0, 0, -4, -10}, 0},
        {{0, -5, -10}, 1},             {{5, 4, -6, -10}, 1},   {{4, 5, -7, -10}, 1},  {{4, 4, -8, -10}, 1},
        {{5, 4, -9, -10}, 0},          {{12, 10, -14, -10}, 8}, {{12, 3, -15, -10}, 15}, {{12, 10, -16, -10}, 6},
        {{7, 5, -17, -10}, 12},        {{7, 5, -18, -10}, 2},  {{7, 5, -19, -10}, 35}, {{-41, -7, 2, -20, -10}, -3},
        {{-41, -7, 2, -21, -10}, -1},  {{-41, 0x12345678, -10}, 0x12345678},
        {{-42, -10}, 0},  // the feature switch is off in the rendering half
        {{-10}, 0},       // an empty stack answers 0
        {{1, 2, 3, -10}, 3},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.run(c.program), c.result) << "program starting " << c.program[0] << " " << c.program[1];
    }
}

TEST(ExpressionEvaluator, SettingReferencesFollowTheBlockTags) {
    Fixture f;
    f.put(f.first, 0x10, 11);                   // tag 0 and 2: DEVMODE part
    f.put(f.first, kPrinterBlock + 0x10, 22);   // tag 1
    f.put(f.first, kSystemBlock + 0x10, 33);    // tag 3
    f.put(f.second, 0x10, 44);
    EXPECT_EQ(f.run({0x8010, -10}), 11);
    EXPECT_EQ(f.run({0x4010, -10}), 22);
    EXPECT_EQ(f.run({0xC010, -10}), 33);
    // Reads 44 from second, switches back, reads 11 from first, and adds them to 55.
    EXPECT_EQ(f.run({-11, 0x8010, -12, 0x8010, -17, -10}), 55);
    // Words that are opcodes only under the settings core read as settings here.
    EXPECT_EQ(f.run({-22, -10}), 0);
}

// The expected parts of 0x01020304 assume a little-endian machine: the byte at offset 8 is 4 and
// the word there is 0x0304.
TEST(ExpressionEvaluator, RawByteAccess) {
    Fixture f;
    f.put(f.first, 8, 0x01020304);
    f.put(f.second, 8, -5);
    f.defaults[3] = 0xfe;
    std::memcpy(f.first.data() + 0x20, "abc", 4);
    EXPECT_EQ(f.run({-30, 8, -10}), 0x01020304);
    EXPECT_EQ(f.run({-28, 8, -10}), 4);
    EXPECT_EQ(f.run({-29, 8, -10}), 0x0304);
    EXPECT_EQ(f.run({-26, 8, -10}), -5);
    EXPECT_EQ(f.run({-24, 8, -10}), 0xfb);
    EXPECT_EQ(f.run({-38, 3, -10}), 0xfe);
    EXPECT_EQ(f.run({-32, 0x20, -10}), 3);
    EXPECT_EQ(f.run({7, -36, 12, -30, 12, -10}), 7);
    EXPECT_EQ(f.get(f.first, 12), 7);
    EXPECT_EQ(f.run({-31, -10}, 99), 99);
}

TEST(ExpressionEvaluator, NothingOutsideTheBuffersIsTouched) {
    Fixture f;
    // The non-zero fill makes a read that wrongly landed inside the buffer differ from the
    // expected 0.
    std::memset(f.first.data(), 0xab, kSize);
    std::memset(f.second.data(), 0xcd, kSize);
    EXPECT_EQ(f.run({0xBFFF, -10}), 0);                  // a setting far past the buffer
    EXPECT_EQ(f.run({-30, kSize - 3, -10}), 0);          // a read straddling the end
    // Offset -1 becomes 0xFFFFFFFF, where adding the width of 4 would wrap to 3. The -1 pushed
    // first would be the answer if the read pushed nothing.
    EXPECT_EQ(f.run({-41, -1, -26, -1, -10}), 0);
    EXPECT_EQ(f.run({9, -36, kSize, -30, 0, -10}), static_cast<LONG>(0xabababab));  // store past the end ignored
    EXPECT_EQ(f.run({-32, kSize, -10}), 0);
    EXPECT_EQ(f.run({1, 0, -20, -10}), 0);
    EXPECT_EQ(f.run({1, 0, -21, -10}), 0);
    EXPECT_EQ(f.run({-41, INT_MIN, -41, -1, -20, -10}), 0);
    EXPECT_EQ(f.run({-41, INT_MIN, -41, -1, -21, -10}), 0);
    // Null buffers read 0 and ignore stores.
    RuleLayout layout = f.layout;
    // The store drops the 5, then both reads push 0, and their sum is 0.
    LONG program[] = {5, -36, 0, -30, 0, -11, 0x8000, -17, -10};
    EXPECT_EQ(evalRule(layout, program, nullptr, nullptr, 0), 0);
    EXPECT_EQ(evalRule(layout, nullptr, nullptr, nullptr, 0), 1);
}

TEST(ExpressionEvaluator, StackOverflowDropsAndUnderflowGivesZero) {
    Fixture f;
    std::vector<LONG> program;
    for (int i = 1; i <= 60; ++i) program.push_back(i);
    program.push_back(-10);
    EXPECT_EQ(f.run(program), 50);  // pushes past the 50th are dropped
    EXPECT_EQ(f.run({-1, -10}), 1);  // 0 == 0 from an empty stack
}

}  // namespace
