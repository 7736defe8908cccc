/*
 * Tests the rule evaluator with small hand-written programs, then with the model's own programs
 * from the lookup functions. The fixture's eval rebuilds the blocks from its view on each call, so
 * a value written through the view is seen by the next evaluation. Programs that break a bound are
 * expected to answer 0.
 */
#include "normalise/interlock_rule.h"

#include "normalise/interlock_programs.h"
#include "settings/setting_codes.h"
#include "settingstest/test_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace ds {
namespace {

using namespace interlock;

// One program with its expected answer; the text names the case when it fails.
struct Case {
    const char* what;
    std::vector<LONG> program;
    LONG answer;
};

class InterlockRuleTest : public ::testing::Test {
protected:
    // Must stay above view, which is initialised from it; members are built in the order of their
    // declaration.
    test::TestHost host{0};
    SettingsView view = host.view();
    LONG eval(const std::vector<LONG>& p) { return evalInterlockRule(p, InterlockBlocks::of(view)); }
};

TEST_F(InterlockRuleTest, OperatorsAndBounds) {
    // The three values are non-zero because a failed reference answers 0 and could not be told
    // from a stored 0.
    view.write32(devmodeCode("iStaple"), 2);
    view.write32(printerCode("iFinisherUnit"), 1);
    view.write32(systemCode("iCase1Check"), 1);
    const LONG staple = devmodeCode("iStaple");
    const std::vector<Case> cases = {
        {"literal", {5, kEnd}, 5},
        {"answer is the bottom word", {1, 2, kEnd}, 1},
        {"equal", {3, 3, kEqual, kEnd}, 1},
        {"not equal", {3, 3, kNotEqual, kEnd}, 0},
        {"and", {1, 0, kAnd, kEnd}, 0},
        {"or", {1, 0, kOr, kEnd}, 1},
        {"not", {0, kNot, kEnd}, 1},
        {"greater pops right first", {5, 3, kGreater, kEnd}, 1},
        {"less", {5, 3, kLess, kEnd}, 0},
        {"greater equal", {3, 3, kGreaterEqual, kEnd}, 1},
        {"less equal", {4, 3, kLessEqual, kEnd}, 0},
        {"devmode reference", {staple, kEnd}, 2},
        {"printer reference", {static_cast<LONG>(printerCode("iFinisherUnit")), kEnd}, 1},
        {"system reference", {static_cast<LONG>(systemCode("iCase1Check")), kEnd}, 1},
        {"reference past its block", {0x7fff, kEnd}, 0},
        {"unknown operator", {1, -11, kEnd}, 0},
        {"word below -47", {1, -48, kEnd}, 0},
        {"underflow", {1, kEqual, kEnd}, 0},
        {"not on an empty stack", {kNot, kEnd}, 0},
        {"empty stack at the end", {kEnd}, 0},
        {"no end word", {1}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.program), c.answer) << c.what;
}

TEST_F(InterlockRuleTest, StackHoldsOneHundredWords) {
    // The end word is never pushed, so 100 values fit exactly and the bottom 7 is the answer; the
    // 101st push below finds the stack full and gives 0.
    std::vector<LONG> full(kStackDepth, 7);
    full.push_back(kEnd);
    EXPECT_EQ(eval(full), 7);
    std::vector<LONG> over(kStackDepth + 1, 7);
    over.push_back(kEnd);
    EXPECT_EQ(eval(over), 0);
}

TEST_F(InterlockRuleTest, MissingBlocksReadAsEmpty) {
    const LONG p[] = {static_cast<LONG>(devmodeCode("iStaple")), kEnd};
    // The size of 100 beside a null block must not count: the reference has to fail instead of
    // reading through the null pointer.
    EXPECT_EQ(piEvalInterlockRule(p, 2, nullptr, 100, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(piEvalInterlockRule(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

TEST_F(InterlockRuleTest, ModelPrograms) {
    // Paper source 2 (manual feed) always falls back.
    EXPECT_EQ(evalInterlockRule(paperSourceProgram(2), InterlockBlocks::of(view)), 0);
    // Tray 2 needs a drawer.
    EXPECT_EQ(evalInterlockRule(paperSourceProgram(4), InterlockBlocks::of(view)), 0);
    // Only this write lies between the two evaluations of source 4, so it alone turns the answer
    // from 0 to 1.
    view.write32(printerCode("iDrawerUnit"), 1);
    EXPECT_EQ(evalInterlockRule(paperSourceProgram(4), InterlockBlocks::of(view)), 1);
    // Envelope media on an envelope paper, sheet media not.
    view.write32(devmodeCode("iMultiPaperInd"), 15);
    EXPECT_EQ(evalInterlockRule(mediaProgram(10), InterlockBlocks::of(view)), 1);
    EXPECT_EQ(evalInterlockRule(mediaProgram(1), InterlockBlocks::of(view)), 0);
    // These three numbers lie just outside their ranges: media ends at 12, output trays at 13, and
    // -1 is below the first source.
    EXPECT_TRUE(mediaProgram(13).empty());
    EXPECT_TRUE(outputTrayProgram(14).empty());
    EXPECT_TRUE(paperSourceProgram(-1).empty());
}

}  // namespace
}  // namespace ds
