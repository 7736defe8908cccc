/*
 * Runs small constant programs, built from the template DSL, through tplRun and compares the text
 * they leave in a StringHost with an exact string, often along with the result code. A test first
 * stores the settings it needs in a SettingsImage, then builds the host, which keeps a reference
 * to that image, and then starts the run. Text adds up in the host from one run to the next, so a
 * test that runs two programs on one host has to count what the first one left.
 */
#include "templates/test_template_host.h"

#include <gtest/gtest.h>

namespace pscore {
namespace {

using namespace tpl;
using testing::SettingsImage;
using testing::StringHost;

// Constant rules, used as conditions here; the loops below use the same kRule form for their start
// and end values.
constexpr const LONG* kTrue = kRule<1>;
constexpr const LONG* kFalse = kRule<0>;

// A nested list closes with ret() to go back to its caller, while a top-level program closes with
// end().
constexpr TemplateItem kInner[] = {text<"in">(), ret()};
constexpr TemplateItem kIfPrograms[] = {
    text<"a">(), when<kTrue, kInner>(), when<kFalse, kInner>(), text<"b">(), end()};

TEST(TemplateRun, IfWithNullListGoesOnWithoutPushing) {
    SettingsImage image;
    StringHost host(image);
    EXPECT_EQ(tplRun(host, kIfPrograms, image.settings()), TemplateRunResult::Ended);
    EXPECT_EQ(host.out, "ainb");
}

// In "<4x>y" the 4 is the high digit and the x counts as 0, giving byte 0x40; the y stands after
// the ">" and passes unchanged.
constexpr TemplateItem kHex[] = {pjl<"@PJL SET RESOLUTION = 600<0D><0A>">(), pjl<"<4x>y">(), end()};

TEST(TemplateRun, HexTextExpandsPairs) {
    SettingsImage image;
    StringHost host(image);
    tplRun(host, kHex, image.settings());
    EXPECT_EQ(host.out, std::string("@PJL SET RESOLUTION = 600\r\n") + "\x40" "y");
}

constexpr TemplateItem kSelect[] = {choose<at("iDuplex"), 0, "zero", "one">(), end()};

TEST(TemplateRun, SelectWalksTheListAndStopsAtItsEnd) {
    struct Case {
        LONG v;
        const char* out;
    } cases[] = {{0, "zero"}, {1, "one"}, {2, ""}, {99, ""}, {-1, ""}};
    // A fresh image and host for each value keep one case's output out of the next. The value 2
    // lies just past the two texts, and -1 must not reach in front of them.
    for (const Case& c : cases) {
        SettingsImage image;
        image.set(at("iDuplex"), c.v);
        StringHost host(image);
        tplRun(host, kSelect, image.settings());
        EXPECT_EQ(host.out, c.out) << c.v;
    }
}

constexpr TemplateItem kEpsRecords[] = {text<"all;">(), text<"print;", kEmitNotInEps>(), text<"guard;", kEmitGuarded>(),
                                        fragment<13, kFragmentNotInEps>(), end()};

TEST(TemplateRun, EpsRunsSkipFlaggedRecordsAndKeepGuards) {
    SettingsImage image;
    // Both settings matter: the first makes this an EPS run, which drops the two flagged records,
    // and the second turns on the guard around "guard;".
    image.set(at("iOutputDestination"), 1);
    image.set(at("fDSC"), 1);
    StringHost host(image);
    tplRun(host, kEpsRecords, image.settings());
    // The guard's close brings back the EPS output's own dictionary.
    EXPECT_EQ(host.out, std::string("all;") + kDscGuardOpen + "guard;" + kDscGuardCloseEps);
    // The check above uses the same constant as the run, so it would pass even if that constant
    // named the wrong dictionary; this one looks at the text itself.
    EXPECT_EQ(std::string(kDscGuardCloseEps).find("ZEL_PS_97"), std::string::npos);
}

// A list that calls itself: the return stack must stop it.
extern const TemplateItem kRecursive[];
constexpr TemplateItem kRecursive[] = {text<"x">(), call<kRecursive>(), end()};

TEST(TemplateRun, NestingBeyondTheReturnStackStops) {
    SettingsImage image;
    StringHost host(image);
    EXPECT_EQ(tplRun(host, kRecursive, image.settings()), TemplateRunResult::ReturnOverrun);
    // The top list writes one x and each call that fits on the return stack writes another, so a
    // depth of 2 would give "xxx" before the third call is refused.
    EXPECT_EQ(host.out, std::string(kTemplateReturnDepth + 1, 'x'));
}

// Each level calls the one below it, and the Nest<0> specialization ends the chain with the only
// text.
template <int Depth>
struct Nest {
    static constexpr TemplateItem list[] = {call<Nest<Depth - 1>::list>(), ret()};
};
template <>
struct Nest<0> {
    static constexpr TemplateItem list[] = {text<"deep">(), ret()};
};
// One call enters Nest<kTemplateReturnDepth - 1> and kTemplateReturnDepth - 1 more lead down to
// Nest<0>, so the return stack is exactly full.
constexpr TemplateItem kSixteenDeep[] = {call<Nest<kTemplateReturnDepth - 1>::list>(), end()};

TEST(TemplateRun, SixteenNestedCallsStillRun) {
    SettingsImage image;
    StringHost host(image);
    EXPECT_EQ(tplRun(host, kSixteenDeep, image.settings()), TemplateRunResult::Ended);
    EXPECT_EQ(host.out, "deep");
}

// One locator starts far past its region, the other 4 bytes before it. A number that can't be read
// ends the run, whereas a string only yields no text and the run goes on.
constexpr TemplateItem kBadLocator[] = {number<Locator{kLocSystem, 0x7fff0000, 4}>(), text<"after">(), end()};
constexpr TemplateItem kBadText[] = {string<Locator{kLocPrinter, -4, 8}>(), text<"after">(), end()};

TEST(TemplateRun, LocatorsOutsideTheirRegionStop) {
    SettingsImage image;
    StringHost host(image);
    EXPECT_EQ(tplRun(host, kBadLocator, image.settings()), TemplateRunResult::BadLocator);
    EXPECT_EQ(host.out, "");
    EXPECT_EQ(tplRun(host, kBadText, image.settings()), TemplateRunResult::Ended);
    EXPECT_EQ(host.out, "after");
}

constexpr TemplateItem kUnterminated[] = {string<at("szAccountNumber")>(), end()};

TEST(TemplateRun, StringReadsStopAtTheFieldEnd) {
    SettingsImage image;
    image.setText(at("szAccountNumber"), "123456789012");  // fills the field, no NUL
    image.setText(at("szUserName"), "spill");              // the next field must not follow
    StringHost host(image);
    tplRun(host, kUnterminated, image.settings());
    EXPECT_EQ(host.out, "123456789012");
}

constexpr LoopOperand kLoopZero{at("iDuplex"), kRule<0>, 0, kRule<3>, kInner};
constexpr TemplateItem kStepZero[] = {{TplLoop, &kLoopZero}, end()};
constexpr TemplateItem kBody[] = {number<at("iDuplex")>(), text<",">(), ret()};
// Counts 3, 2, 1 with both ends included. The counter lives in the iDuplex setting itself, which
// is how the body can print it and why the old value 7 has to come back afterwards.
constexpr LoopOperand kLoopDown{at("iDuplex"), kRule<3>, -1, kRule<1>, kBody};
constexpr TemplateItem kCountDown[] = {{TplLoop, &kLoopDown}, number<at("iDuplex")>(), end()};

TEST(TemplateRun, LoopsRunTheirBodyAndRestoreTheValue) {
    SettingsImage image;
    image.set(at("iDuplex"), 7);
    StringHost host(image);
    EXPECT_EQ(tplRun(host, kCountDown, image.settings()), TemplateRunResult::Ended);
    EXPECT_EQ(host.out, "3,2,1,7");
    EXPECT_EQ(tplRun(host, kStepZero, image.settings()), TemplateRunResult::BadLoop);
}

constexpr TemplateItem kTwoWrites[] = {text<"one">(), text<"two">(), text<"three">(), end()};

TEST(TemplateRun, AFailedWriteEndsTheRun) {
    SettingsImage image;
    StringHost host(image);
    // The first text uses up the one allowed write, the second is refused, and "three" must never
    // be tried.
    host.failAfter = 1;
    EXPECT_EQ(tplRun(host, kTwoWrites, image.settings()), TemplateRunResult::WriteFailed);
    EXPECT_EQ(host.out, "one");
}

constexpr TemplateItem kFallback[] = {text<"fallback">(), ret()};
// StringHost reports no injection for any number, so the run calls kFallback and its ret() leads
// on to ";".
constexpr TemplateItem kInjection[] = {injection<17, kFallback>(), text<";">(), end()};

TEST(TemplateRun, InjectionWithoutEntriesRunsTheFallback) {
    SettingsImage image;
    StringHost host(image);
    tplRun(host, kInjection, image.settings());
    EXPECT_EQ(host.out, "fallback;");
}

}  // namespace
}  // namespace pscore
