/*
 * Runs small word programs through the rule interpreter and compares the one number each leaves
 * behind. The RuleTest fixture holds two buffers with different contents, and run packs a word
 * list into a RuleProgram and evaluates it over them. The tests go from single opcodes through
 * setting references and stores to the limits: a full or empty stack, reserved words, codes
 * outside their block, an absent second buffer. The last two tests need no fixture and call the
 * entry points directly.
 */
#include "settings/bytes.h"
#include "settings/host_object.h"
#include "settings/rule_interpreter.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace ds {
namespace {

// Printer block at 0xb40, system block at 0x1074, end at 0x14cc. That leaves 0x534 and 0x458 bytes
// for the two blocks, which decides the codes that count as outside below.
constexpr BufferLayout kLayout{0xb40, 0x1074, 0x14cc};

constexpr RuleWord kPortName = static_cast<RuleWord>(devmodeCode("szPortName"));
constexpr RuleWord kDeviceName = static_cast<RuleWord>(devmodeCode("szDeviceName"));
constexpr RuleWord kPaperSize = static_cast<RuleWord>(devmodeCode("iPaperSize"));  // 0x8230
constexpr RuleWord kDuplexUnit = static_cast<RuleWord>(printerCode("iDuplexUnit"));  // 0x4000
constexpr RuleWord kJobFinishType = static_cast<RuleWord>(systemCode("iJobFinishType"));

class RuleTest : public ::testing::Test {
protected:
    // The buffers differ in paper size (9 against 5) and duplex unit (1 against 0), so an answer
    // shows which one was read. Everything else starts as 0, including the second buffer's port
    // name.
    RuleTest() : first_(kLayout.size), second_(kLayout.size) {
        a().write32(kPaperSize, 9);
        a().write32(kDuplexUnit, 1);
        a().write32(kJobFinishType, 2);
        a().writeWide(kPortName, u"LPT1:");
        b().write32(kPaperSize, 5);
        b().write32(kDuplexUnit, 0);
    }

    SettingsView a() { return SettingsView(first_.data(), kLayout); }
    SettingsView b() { return SettingsView(second_.data(), kLayout); }

    // Stores made by a program stay in the fixture's buffers for later runs in the same test.
    // Without a second buffer, its view keeps a valid layout but has null data.
    LONG run(std::vector<RuleWord> words, LONG caller = 0, bool withSecond = true) {
        const RuleProgram program{words.data(), static_cast<UINT>(words.size())};
        return evalRule(&program, a(), withSecond ? b() : SettingsView(nullptr, kLayout), caller);
    }

    std::vector<BYTE> first_;
    std::vector<BYTE> second_;
};

struct Case {
    const char* what;
    std::vector<RuleWord> words;
    LONG expected;
};

TEST_F(RuleTest, EachOpcode) {
    // The left operand is pushed first: 7, 2, -18 is 7 - 2. A negative number has to follow -41,
    // as a bare -6 would be the greater opcode. The add row reaches 0x6fff, with bit 14 set, which
    // shows that tag bits matter in program words and not in computed values.
    const Case cases[] = {
        {"end alone pops an empty stack", {-10}, 0},
        {"5 > 3", {5, 3, -6, -10}, 1},
        {"5 <= 3", {5, 3, -9, -10}, 0},
        {"7 - 2", {7, 2, -18, -10}, 5},
        {"equal", {4, 4, -1, -10}, 1},
        {"not equal", {4, 4, -2, -10}, 0},
        {"and", {2, 0, -3, -10}, 0},
        {"and both", {2, 3, -3, -10}, 1},
        {"or", {0, 3, -4, -10}, 1},
        {"or neither", {0, 0, -4, -10}, 0},
        {"not", {0, -5, -10}, 1},
        {"not of 7", {7, -5, -10}, 0},
        {"less", {2, 3, -7, -10}, 1},
        {"greater or equal", {3, 3, -8, -10}, 1},
        {"bitwise and", {0x0c, 0x0a, -14, -10}, 0x08},
        {"bitwise or", {0x0c, 0x0a, -15, -10}, 0x0e},
        {"bitwise xor", {0x0c, 0x0a, -16, -10}, 0x06},
        {"add", {0x3000, 0x3fff, -17, -10}, 0x6fff},
        {"multiply", {-41, -6, 7, -19, -10}, -42},
        {"divide truncates", {-41, -7, 2, -20, -10}, -3},
        {"remainder", {-41, -7, 2, -21, -10}, -1},
        {"caller value", {-31, -10}, 77},
        {"literal operand with tag bits", {-41, static_cast<RuleWord>(0xc000), -10}, static_cast<LONG>(0xc000)},
        {"feature switch", {-42, -10}, 1},
        {"literal words keep bits above 15", {0x10000, -10}, 0x10000},
        {"large negative literal", {static_cast<RuleWord>(0xffff0000), -10}, static_cast<LONG>(0xffff0000)},
        {"32-bit wrapping add", {-41, INT_MAX, 1, -17, -10}, INT_MIN},
        {"words behind the end are not run", {1, -10, 2, -10}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.words, 77), c.expected) << c.what;
}

TEST_F(RuleTest, SettingReferencesUseTheBlockBases) {
    // The availability row pushes 1 for 1 != 0 and 1 for 9 == 9, then joins them with and.
    const Case cases[] = {
        {"0x8230 reads offset 0x230 of the DEVMODE part", {0x8230, -10}, 9},
        {"tag 0 reads the DEVMODE part too", {-41, 0x0230, -10}, 0x230},  // a literal, not a reference
        {"0x4000 reads the printer block at iPrinterBlockOffset", {0x4000, -10}, 1},
        {"system block", {kJobFinishType, -10}, 2},
        {"only the low 16 bits count", {static_cast<RuleWord>(0x18230), -10}, 9},
        {"second buffer after -11", {-11, 0x8230, -10}, 5},
        {"first buffer again after -12", {-11, -12, 0x8230, -10}, 9},
        {"availability form", {kDuplexUnit, 0, -2, kPaperSize, 9, -1, -3, -10}, 1},
        {"string length", {-13, kPortName, -10}, 5},
        {"string length in the second buffer", {-11, -13, kPortName, -10}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.words), c.expected) << c.what;
}

TEST_F(RuleTest, CopyFamilyStoresIntoTheSecondBufferAndAnswersWhetherItChanged) {
    // Pushes the second buffer's old value 5, then the first's 9 twice. The store consumes one 9,
    // and comparing 5 with the other gives 1. The old value must be read before the store, or a
    // change could not be seen. On the second run both are 9, so the answer is 0.
    const std::vector<RuleWord> copy = {-11, kPaperSize, -12, kPaperSize, kPaperSize, -11, -22, kPaperSize, -12, -2, -10};
    EXPECT_EQ(run(copy), 1);
    EXPECT_EQ(b().read32(kPaperSize), 9);
    EXPECT_EQ(a().read32(kPaperSize), 9);
    EXPECT_EQ(run(copy), 0);  // now equal
}

TEST_F(RuleTest, StackBounds) {
    std::vector<RuleWord> words;
    // The 49 adds fold the top 50 entries. Had the 51st push been kept, they would give 2 + ... +
    // 51 = 1325 instead.
    for (RuleWord v = 1; v <= 51; ++v) words.push_back(v);
    for (int i = 0; i < 49; ++i) words.push_back(-17);
    words.push_back(-10);
    EXPECT_EQ(run(words), 1275);  // 1 + ... + 50: the 51st push was dropped
    EXPECT_EQ(run({-17, -10}), 0);     // pops on an empty stack yield 0
    EXPECT_EQ(run({-5, -10}), 1);
    EXPECT_EQ(run({3, -22, kPaperSize, -22, kPaperSize, -10}), 0);
    EXPECT_EQ(a().read32(kPaperSize), 0);  // the second store popped an empty stack
}

TEST_F(RuleTest, MendedOperationsYieldZeroAndStayInsideTheBuffers) {
    // Kept to show that no row, the store outside its block included, changes the first buffer.
    std::vector<BYTE> before = first_;
    // Failed divisions and refused stores still take their operands, so the words after them find
    // a balanced stack. In the long row the ors fold the pushed zeros, and a single nonzero push
    // would turn the answer into 1.
    const Case cases[] = {
        {"divide by zero", {7, 0, -20, -10}, 0},
        {"remainder by zero", {7, 0, -21, -10}, 0},
        {"INT_MIN / -1", {-41, INT_MIN, -41, -1, -20, -10}, 0},
        {"INT_MIN % -1", {-41, INT_MIN, -41, -1, -21, -10}, 0},
        {"the program goes on", {7, 0, -20, 4, -17, -10}, 4},
        {"reserved word -25 pushes 0", {-25, -10}, 0},
        {"reserved words do not pop", {7, -33, -17, -10}, 7},
        {"every reserved word", {-23, -24, -26, -27, -28, -29, -30, -32, -34, -35, -36, -37, -38, -39, -40,
                                  -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -10}, 0},
        {"a code past its block reads 0", {static_cast<RuleWord>(0x8000 | 0x3ff0), -10}, 0},
        {"a code past the system block reads 0", {static_cast<RuleWord>(0xc460), -10}, 0},
        {"missing terminator: the array's end ends it", {1, 2, -17}, 3},
        {"missing operand reads 0", {-41}, 0},
        {"string length of a code outside", {-13, static_cast<RuleWord>(0xbff0), -10}, 0},
        {"store outside is ignored", {5, -22, static_cast<RuleWord>(0xbffc), 1, -10}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.words), c.expected) << c.what;
    EXPECT_EQ(first_, before);
}

TEST_F(RuleTest, StringLengthIsBoundedByTheFieldWidth) {
    SettingsView view = a();
    std::vector<BYTE> name(64, 0x41);  // szDeviceName without its terminator
    // Copied in raw because writeWide would place a terminator. 64 bytes are 32 units, and the
    // count has to stop there instead of running into the next field.
    std::memcpy(view.address(kDeviceName, 64), name.data(), 64);
    EXPECT_EQ(run({-13, kDeviceName, -10}), 32);
}

TEST_F(RuleTest, MissingSecondBufferReadsZeroAndIgnoresStores) {
    EXPECT_EQ(run({-11, 0x8230, -10}, 0, false), 0);
    // The store to the absent buffer is dropped, not diverted: the first buffer still reads 9.
    EXPECT_EQ(run({-11, 4, -22, 0x8230, -12, 0x8230, -10}, 0, false), 9);
    EXPECT_EQ(run({-11, -13, kPortName, -10}, 0, false), 0);
}

TEST(RuleInterpreter, NullProgramAnswersOne) {
    EXPECT_EQ(evalRule(nullptr, SettingsView(), SettingsView(), 0), 1);
    EXPECT_EQ(dsEvalRule(nullptr, nullptr, nullptr, nullptr, 0), 1);
}

LONG overrideAnswers42(const HostObject*, const RuleProgram*, BYTE*, BYTE*, LONG caller) noexcept { return 42 + caller; }

TEST(RuleInterpreter, HostFormUsesTheHostLayoutAndItsOverride) {
    HostObject host{};
    host.iPrinterBlockOffset = kLayout.printerBlockOffset;
    host.iSystemBlockOffset = kLayout.systemBlockOffset;
    host.iSettingsSize = kLayout.size;
    std::vector<BYTE> buffer(kLayout.size);
    storeAt<LONG>(buffer.data(), 0xb40, 6);  // first word of the printer block
    const RuleWord words[] = {0x4000, -10};
    const RuleProgram program = makeRule(words);
    EXPECT_EQ(dsEvalRule(&host, &program, buffer.data(), nullptr, 0), 6);
    EXPECT_EQ(dsEvalRule(nullptr, &program, buffer.data(), nullptr, 0), 0);  // no layout: nothing to read
    host.pfnRuleOverride = overrideAnswers42;
    // The override takes the interpreter's place: 42 + 1, where the program itself gives 6.
    EXPECT_EQ(dsEvalRule(&host, &program, buffer.data(), nullptr, 1), 43);
}

}  // namespace
}  // namespace ds
