/*
 * Runs the capability queries against each model with its default settings. The tests call
 * deviceCapabilities directly with the numeric index, so they also pin the numbering of the enum,
 * and they change single settings through the view to see the answers follow. Two made-up user
 * papers are registered around each test and show up in the paper lists. The output buffer is
 * filled with a marker byte, which reveals both missing and surplus writes.
 */
#include "settings/capabilities.h"

#include "settingstest/devmode_test_support.h"
#include "devmode/value_lists.h"
#include "settings/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace ds {
namespace {

// The range reaches past both ends of the known indexes, 1 to 33, so unknown ones are covered too.
constexpr WORD kFirstIndex = 0, kLastIndex = 35;
constexpr BYTE kUnwritten = 0xcd;

// The papers get ids 300 and 301 and differ in name and width, so a swapped order would be
// noticed.
const UserPaperSource kTwoUserPapers{
    [](const HostObject&, const PrinterContext&) noexcept -> DWORD { return 2; },
    [](const HostObject&, const PrinterContext&, DWORD n, OfferedUserPaper& p) -> BOOL {
        p = OfferedUserPaper{300 + n, n == 0 ? u"Mine" : u"Yours", 1200 + static_cast<LONG>(n), 1800, 9};
        return 1;
    }};

class CapabilitiesTest : public ::testing::TestWithParam<INT> {
protected:
    // The order of these members matters: the settings are copied from the host, and the view is
    // then made over that copy.
    test::DefaultsHost host{GetParam()};
    std::vector<BYTE> settings = host.copy();
    SettingsView b = host.viewOf(settings);
    std::vector<BYTE> out = std::vector<BYTE>(0x10000, kUnwritten);

    // The source is registered globally, so TearDown takes it back before another test can see it.
    void SetUp() override { setUserPaperSource(&kTwoUserPapers); }
    void TearDown() override { setUserPaperSource(nullptr); }
    LONG ask(WORD index, bool withOutput) { return deviceCapabilities(host.host(), b, index, withOutput ? out.data() : nullptr); }
    // chars must be the entry width of the list asked for last, as it also sets the distance
    // between entries. A name that fills its entry has no terminator and is returned whole.
    std::u16string nameAt(DWORD entry, DWORD chars) {
        std::u16string s(chars, u'\0');
        std::memcpy(s.data(), out.data() + entry * chars * 2, chars * 2);
        return s.substr(0, s.find(u'\0'));
    }
};

// The count asked without an output equals the entries written into one.
TEST_P(CapabilitiesTest, CountEqualsEntriesWritten) {
    for (WORD index = kFirstIndex; index <= kLastIndex; ++index) {
        std::fill(out.begin(), out.end(), kUnwritten);
        const LONG count = ask(index, false);
        EXPECT_EQ(ask(index, true), count) << index;
        const DWORD entry = capabilityEntrySize(index);
        // Answers without entries, and empty or refused lists, have nothing to check in the
        // buffer.
        if (entry == 0 || count <= 0) continue;
        const std::size_t end = static_cast<std::size_t>(count) * entry;
        // The last entry must have been touched and the byte right behind it must not. Ten file
        // names of 128 bytes end at 1280, so out[1280] still holds the marker.
        EXPECT_TRUE(std::any_of(out.begin() + static_cast<long>(end - entry), out.begin() + static_cast<long>(end),
                                [](BYTE v) { return v != kUnwritten; })) << index;
        EXPECT_EQ(out[end], kUnwritten) << index;
    }
}

TEST_P(CapabilitiesTest, PapersMatchTheModelData) {
    const ModelRecord& r = *host.host().pModelRecord;
    const LONG count = ask(2, true);
    // With the default settings every paper of the model is offered, and the two user papers
    // follow.
    ASSERT_EQ(count, r.iPaperCount + 2);
    for (LONG i = 0; i < r.iPaperCount; ++i) EXPECT_EQ(loadAt<WORD>(out.data(), 2 * i), r.pPapers[i].paperId);
    EXPECT_EQ(loadAt<WORD>(out.data(), 2 * r.iPaperCount), 300);
    EXPECT_EQ(loadAt<WORD>(out.data(), 2 * r.iPaperCount + 2), 301);

    ASSERT_EQ(ask(3, true), count);
    for (LONG i = 0; i < r.iPaperCount; ++i) {
        // 256 is DMPAPER_USER, whose size comes from the settings and not from the model's row.
        const bool custom = r.pPapers[i].paperId == 256;
        EXPECT_EQ(loadAt<LONG>(out.data(), 8 * i), custom ? b.read16(devmodeCode("dmPaperWidth")) : toTenthMm(r.pPapers[i].portrait->paperWidth)) << i;
        EXPECT_EQ(loadAt<LONG>(out.data(), 8 * i + 4), custom ? b.read16(devmodeCode("dmPaperLength")) : toTenthMm(r.pPapers[i].portrait->paperHeight)) << i;
    }
    EXPECT_EQ(loadAt<LONG>(out.data(), 8 * r.iPaperCount), toTenthMm(1200));

    ASSERT_EQ(ask(16, true), count);
    EXPECT_EQ(nameAt(0, 64), u"P" + std::u16string(u"") + u"7069");
    EXPECT_EQ(nameAt(static_cast<DWORD>(r.iPaperCount), 64), u"Mine");
    EXPECT_EQ(nameAt(static_cast<DWORD>(r.iPaperCount) + 1, 64), u"Yours");
}

TEST_P(CapabilitiesTest, BinsFollowInstalledUnits) {
    // Writing the units into the settings is enough, because availability is worked out anew at
    // each query.
    b.write32(printerCode("iDrawerUnit"), 0);
    b.write32(printerCode("fBypassUnit"), 0);
    EXPECT_EQ(ask(6, true), 2);  // automatic and tray 1 without options
    EXPECT_EQ(loadAt<WORD>(out.data(), 0), 7);
    EXPECT_EQ(loadAt<WORD>(out.data(), 2), 1);
    b.write32(printerCode("iDrawerUnit"), 2);
    b.write32(printerCode("fBypassUnit"), 1);
    // Two drawers and the bypass add four trays to the two that are always there.
    EXPECT_EQ(ask(6, true), 6);
    EXPECT_EQ(ask(12, true), 6);
    EXPECT_EQ(nameAt(0, 24), u"P7127");
}

TEST_P(CapabilitiesTest, ValuesOfTheModel) {
    // The shift binds tighter than the |, so 984 is the width in the low word and 1480 the height
    // in the high word: 98.4 by 148.0 mm.
    EXPECT_EQ(ask(4, false), 984 | 1480 << 16);
    EXPECT_EQ(ask(5, false), 2970 | 4318 << 16);
    EXPECT_EQ(ask(14, true), 10);
    EXPECT_EQ(nameAt(0, 64), u"DORVAXL.DLL");
    EXPECT_EQ(nameAt(9, 64), u"DORVAXWU.DLL");
    EXPECT_EQ(ask(17, false), 90);
    EXPECT_EQ(ask(21, true), 2);
    EXPECT_EQ(nameAt(1, 64), u"EPS");
    EXPECT_EQ(ask(23, false), -1);
    EXPECT_EQ(ask(24, false), -1);
    EXPECT_EQ(ask(25, true), 1);
    EXPECT_EQ(nameAt(0, 32), u"PS");
    EXPECT_EQ(ask(33, true), 5);
    // Entries are 4 bytes wide, so offset 8 is the third one.
    EXPECT_EQ(loadAt<LONG>(out.data(), 8), 4);
    EXPECT_EQ(ask(99, false), -1);
}

// Kilobytes of the generator's memory table by iPrinterMemory; 0 outside it.
TEST_P(CapabilitiesTest, PrinterMemoryFromTheGeneratorsTable) {
    // 7 is the last index inside the table; 8 and -1 step just over its two ends.
    const struct {
        LONG index;
        LONG kb;
    } cases[] = {{0, 5120}, {1, 6144}, {7, 12288}, {8, 0}, {-1, 0}};
    for (const auto& c : cases) {
        b.write32(printerCode("iPrinterMemory"), c.index);
        EXPECT_EQ(ask(28, false), c.kb) << c.index;
    }
}

// Staple: the model's rule answers 2 (no) unless a finisher of kind 2 or a
// saddle unit is installed. Media ready: the names of the offered papers.
// Colour device: every model is monochrome (field 70 is 1), so 0.
TEST_P(CapabilitiesTest, StapleMediaReadyAndColourDevice) {
    struct Staple { LONG finisher, saddle, answer; };
    // The third number is the expected answer, after the rule's 2 has been turned into 0.
    for (const Staple& s : {Staple{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 1, 1}, {2, 1, 1}}) {
        b.write32(printerCode("iFinisherUnit"), s.finisher);
        b.write32(printerCode("fSaddleUnit"), s.saddle);
        EXPECT_EQ(ask(30, false), s.answer) << s.finisher << "," << s.saddle;
    }

    // The two user papers are taken off because the media list names only the model's own.
    const LONG offered = ask(16, false) - 2;  // the paper names less the two user papers
    ASSERT_GT(offered, 0);
    EXPECT_EQ(ask(29, true), offered);
    EXPECT_EQ(nameAt(0, 64), u"P7069");
    b.write32(devmodeCode("dmFields"), 0);
    EXPECT_EQ(ask(29, false), offered) << "not gated by dmFields";

    // The colour answer needs its flag, which the line above has just cleared.
    b.write32(devmodeCode("dmFields"), DM_COLOR);
    EXPECT_EQ(ask(32, false), 0);
}

TEST_P(CapabilitiesTest, FlagGatedAnswers) {
    b.write32(devmodeCode("dmFields"), 0);
    // Without flags these indexes refuse with -1, with or without a list behind them.
    for (WORD index : {2, 3, 6, 12, 15, 16, 18, 22, 32}) EXPECT_EQ(ask(index, false), -1) << index;
    // Duplex is the exception and answers 0.
    EXPECT_EQ(ask(7, false), 0);
}

// The parameter is the model's index, so each test above runs once per model.
INSTANTIATE_TEST_SUITE_P(AllModels, CapabilitiesTest, ::testing::Range(0, static_cast<INT>(kModelCount)));

}  // namespace
}  // namespace ds
