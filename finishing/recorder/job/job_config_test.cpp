// The recording decision over the package's host object and generator: from
// the settings a job carries to the whole 80-byte configuration, byte for
// byte, and the getters' answers where the settings leave the model data.
#include "job/build_config.h"
#include "job/finishing_settings.h"
#include "job/recorder_test_support.h"

#include <settings/bytes.h>
#include <win/lmserver.h>

#include <array>
#include <cstring>

using namespace jf_test;
using journal::JobFinishingConfig;
namespace cfg = journal::cfg;

namespace {

// The expected numbers below hold for this model's shipped tables: iMultiImage 1 to 4, for
// example, give the grids 1 x 2, 2 x 2, 2 x 3 and 2 x 4. Another model may need other
// expectations.
constexpr int kModel = 2;

constexpr DWORD kJFOption = ds::devmodeCode("iJFOption");
constexpr DWORD kMultiImage = ds::devmodeCode("iMultiImage");
constexpr DWORD kPageLayout = ds::devmodeCode("iPageLayout");
constexpr DWORD kBorderType = ds::devmodeCode("iBorderType");
constexpr DWORD kPrnOrder = ds::devmodeCode("iPrnOrder");
constexpr DWORD kScalePosition = ds::devmodeCode("iScalePosition");
constexpr DWORD kScaleFactor = ds::devmodeCode("iScaleFactor");
constexpr DWORD kPageChange = ds::devmodeCode("iPageChange");
constexpr DWORD kRotationRule = ds::devmodeCode("iRotationRule");
constexpr DWORD kMultiPaperInd = ds::devmodeCode("iMultiPaperInd");
constexpr DWORD kCharSubst = ds::devmodeCode("fEnableCharSubst");
constexpr DWORD kScaleBorders = ds::devmodeCode("fScaleBorders");
constexpr DWORD kRightToLeft = ds::devmodeCode("fRightToLeft");

// The head copied for iBorderType 0 is not all zeros: its second word is 21. A missing border
// entry, by contrast, leaves all eight words 0.
constexpr WORD kNoBorderHead[8] = {0x0000, 21, 0, 0, 0, 0, 0, 0};
constexpr WORD kBorderHead[8] = {0x0101, 21, 0, 0, 2, 1, 0, 0};
// These four words are expected together with kBorderBlock; without that flag the extra area stays
// zero.
constexpr WORD kBorderExtra[4] = {20, 30, 20, 30};

// The expected configuration, field by field; every byte not named is 0.
struct Expected {
    WORD layoutMode = 1;
    WORD grid[2] = {0, 0};
    // A flag set for one layout must be named in full by the case, since the whole word is
    // compared.
    WORD flags = 0;
    WORD zoom = 100;
    const WORD* border = nullptr;  // the 8 words of the copied entry head
    const WORD* extra = nullptr;
    WORD posterOverlap = 0;
    WORD printOrder = 1;
    WORD alignment = 36;  // iScalePosition 5 of the defaults
    WORD pageChange = 0x101;
    bool defaultRule = false;  // else the shipped kind 3 rule: kind 3, zeros
};

// Starts from an empty configuration and sets only what the case names, so a stray byte written by
// the recorder shows up as a difference. A null border or extra leaves its words 0.
JobFinishingConfig bytesOf(const Expected& e) {
    JobFinishingConfig c;
    if (e.border)
        for (DWORD i = 0; i < 8; ++i) c.setWord(cfg::kBorderEntry + 2 * i, e.border[i]);
    if (e.extra)
        for (DWORD i = 0; i < 4; ++i) c.setWord(cfg::kBorderExtra + 2 * i, e.extra[i]);
    // Must agree with what defaultRotationRule writes over an empty configuration: kind 2 with
    // angles 90 and 270. Words such as kRuleA and kRuleF stay 0 here because nothing was there
    // before.
    if (e.defaultRule) {
        c.setWord(cfg::kRuleKind, 2);
        c.setWord(cfg::kRuleE, 2);
        c.setWord(cfg::kRuleFirstAngle, 90);
        c.setWord(cfg::kRuleSecondAngle, 270);
    } else {
        c.setWord(cfg::kRuleKind, 3);
    }
    // The order and the variant are 1 in all the cases, even where iPageLayout lies outside its
    // map, so Expected has no field for them.
    c.setWord(cfg::kNupOrder, 1);
    c.setWord(cfg::kLayoutMode, e.layoutMode);
    c.setWord(cfg::kGridFirst, e.grid[0]);
    c.setWord(cfg::kGridSecond, e.grid[1]);
    c.setWord(cfg::kPrintOrder, e.printOrder);
    c.setWord(cfg::kNupVariant, 1);
    c.setWord(cfg::kAlignment, e.alignment);
    c.setWord(cfg::kZoom, e.zoom);
    c.setWord(cfg::kPageChange, e.pageChange);
    c.setWord(cfg::kPosterOverlap, e.posterOverlap);
    c.setWord(cfg::kFlags, e.flags);
    return c;
}

// Comparing text instead of raw memory makes a failed case print both configurations byte by byte.
std::string hexOf(const JobFinishingConfig& c) {
    std::string out;
    // Two hex digits, the space and the terminating null fill the four bytes exactly.
    char two[4];
    for (BYTE b : c.bytes) {
        std::snprintf(two, sizeof two, "%02x ", b);
        out += two;
    }
    return out;
}

// kExtra appears in the flags of every recorded case, even where the layout mode is 1.
constexpr WORD kNup = journal::kFlagNup, kScaled = journal::kFlagScaledLayout, kExtra = journal::kFlagExtra,
               kBorders = journal::kFlagBorders, kBorderBlock = journal::kFlagBorderExtra,
               kScaleBordersFlag = journal::kFlagScaleBorders, kRtl = journal::kFlagRightToLeft;

class JobConfig : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        host_ = hostOf(kModel);
        // A fatal failure here keeps the test body from running, so the tests use host_ without a
        // null check.
        ASSERT_NE(host_, nullptr);
    }
    // The model's defaults with the settings changed.
    std::vector<BYTE> settings(const std::vector<SettingValue>& changes) {
        // Each call copies the defaults afresh, so changes made for one case, or by the recorder
        // in the buffer, don't reach the next.
        std::vector<BYTE> s(host_->pDefaults, host_->pDefaults + host_->iSettingsSize);
        for (const SettingValue& c : changes) ds::hostView(*host_, s.data()).write32(c.code, c.value);
        return s;
    }
    // Returns 1 when the job is to be recorded and 0 when not. The settings are passed as a
    // writable buffer because the decision can change them, as the poster test shows.
    LONG build(std::vector<BYTE>& s, JobFinishingConfig& c) {
        // Starting from 7 proves that the call itself stores the 0 checked below, for unrecorded
        // jobs too.
        DWORD override = 7;
        const LONG recorded = jfBuildConfig(host_, s.data(), &c, &override);
        EXPECT_EQ(override, 0u);
        return recorded;
    }
    ds::HostObject* host_ = nullptr;
};

// The expected configuration counts only when recorded is 1; cases with 0 leave it empty.
struct ConfigCase {
    const char* name;
    std::vector<SettingValue> settings;
    LONG recorded;
    Expected expected;
};

TEST_F(JobConfig, FromSettingsToTheWholeConfiguration) {
    // The layout mode follows from iJFOption together with the setting it depends on. Option 4
    // gives mode 5 at 150 per cent but mode 1 at 100, where there is nothing to scale; option 0
    // gives mode 3 only when iMultiImage picks a grid. Mode 1 is still recorded when something
    // else asks for it, such as print order 3.
    const std::vector<ConfigCase> cases = {
        {"layout choice 7 alone: no layout work", {{kJFOption, 7}}, 0, {}},
        {"substitution alone: mode 1, recorded", {{kJFOption, 7}, {kCharSubst, 1}}, 1, {.flags = kExtra}},
        {"N-up without a grid: mode 1 (the main job)", {{kJFOption, 0}, {kMultiImage, 0}}, 0, {}},
        {"zoom at 100 per cent: mode 1", {{kJFOption, 4}, {kScaleFactor, 100}}, 0, {}},
        {"zoom at 150 per cent", {{kJFOption, 4}, {kScaleFactor, 150}}, 1,
         {.layoutMode = 5, .flags = kScaled | kExtra, .zoom = 150}},
        {"poster at 200 per cent", {{kJFOption, 5}, {kScaleFactor, 200}}, 1,
         {.layoutMode = 6, .flags = kScaled | kExtra, .zoom = 200, .posterOverlap = 100}},
        {"fit to page", {{kJFOption, 2}}, 1, {.layoutMode = 2, .flags = kScaled | kExtra}},
        {"N-up of six pages: grid 2 x 3", {{kJFOption, 0}, {kMultiImage, 3}}, 1,
         {.layoutMode = 3, .grid = {2, 3}, .flags = kNup | kScaled | kExtra, .border = kNoBorderHead}},
        {"N-up with border 1", {{kJFOption, 0}, {kMultiImage, 1}, {kBorderType, 1}}, 1,
         {.layoutMode = 3, .grid = {1, 2}, .flags = kNup | kScaled | kBorders | kBorderBlock | kExtra,
          .border = kBorderHead, .extra = kBorderExtra}},
        {"N-up with scaled borders", {{kJFOption, 0}, {kMultiImage, 2}, {kBorderType, 1}, {kScaleBorders, 1}}, 1,
         {.layoutMode = 3, .grid = {2, 2},
          .flags = kNup | kScaled | kBorders | kScaleBordersFlag | kBorderBlock | kExtra, .border = kBorderHead,
          .extra = kBorderExtra}},
        {"N-up right to left", {{kJFOption, 0}, {kMultiImage, 4}, {kRightToLeft, 1}}, 1,
         {.layoutMode = 3, .grid = {2, 4}, .flags = kNup | kScaled | kRtl | kExtra, .border = kNoBorderHead}},
        {"fit to paper size: border 1 is no border there", {{kJFOption, 6}, {kBorderType, 1}}, 1,
         {.layoutMode = 7, .flags = kBorderBlock | kExtra, .border = kBorderHead, .extra = kBorderExtra}},
        {"print order 3", {{kJFOption, 7}, {kPrnOrder, 1}}, 1, {.flags = kExtra, .printOrder = 3}},
        {"page change 4 maps to 0x201", {{kJFOption, 2}, {kPageChange, 4}}, 1,
         {.layoutMode = 2, .flags = kScaled | kExtra, .pageChange = 0x201}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> s = settings(c.settings);
        JobFinishingConfig config;
        EXPECT_EQ(build(s, config), c.recorded);
        // For a job left unrecorded only the layout mode is checked; the other bytes are not part
        // of the promise tested here.
        if (!c.recorded) {
            EXPECT_EQ(config.word(cfg::kLayoutMode), 1);
            continue;
        }
        EXPECT_EQ(hexOf(config), hexOf(bytesOf(c.expected)));
    }
}

TEST_F(JobConfig, APosterJobBecomesSimplex) {
    std::vector<BYTE> s = settings({{kJFOption, 5}, {kScaleFactor, 200}});
    // dmDuplex is a plain DEVMODE field, so it is written at its offset and not through a setting
    // code.
    ds::storeAt<SHORT>(s.data(), offsetof(DEVMODEW, dmDuplex), DMDUP_VERTICAL);
    JobFinishingConfig config;
    EXPECT_EQ(build(s, config), 1);
    // The change lands in the caller's own settings buffer, not only in the configuration.
    EXPECT_EQ(ds::loadAt<SHORT>(s.data(), offsetof(DEVMODEW, dmDuplex)), DMDUP_SIMPLEX);
    // Without a poster the duplex choice stays.
    s = settings({{kJFOption, 0}, {kMultiImage, 1}});
    // The duplex choice has to be stored again because settings() has replaced the whole buffer
    // with a new copy.
    ds::storeAt<SHORT>(s.data(), offsetof(DEVMODEW, dmDuplex), DMDUP_VERTICAL);
    EXPECT_EQ(build(s, config), 1);
    EXPECT_EQ(ds::loadAt<SHORT>(s.data(), offsetof(DEVMODEW, dmDuplex)), DMDUP_VERTICAL);
}

TEST_F(JobConfig, APrinterThatCannotTakeAJournalGetsTheJobUnrecorded) {
    // The same settings serve both halves of the test. The second build records them, so the first
    // refusal comes from the server's answer and not from the job.
    std::vector<BYTE> s = settings(kNupJob);
    JobFinishingConfig config;
    dxSetNetServerInfo(2, nullptr);  // the server query fails: the render query answers 1
    EXPECT_EQ(build(s, config), 0);
    SERVER_INFO_101 workstation{};
    workstation.sv101_type = SV_TYPE_WORKSTATION;
    dxSetNetServerInfo(0, &workstation);
    EXPECT_EQ(build(s, config), 1);
}

// Values no map, list or row of the model data holds take the getter's
// "absent" answer; under the sanitizers nothing is read past the data.
TEST_F(JobConfig, OutOfRangeValuesTakeTheAbsentAnswers) {
    // There is no recorded field because every case expects 1. Where the bad value would leave
    // nothing to do, kCharSubst is switched on so that the job is recorded and its bytes can be
    // compared.
    struct Case {
        const char* name;
        std::vector<SettingValue> settings;
        Expected expected;
    };
    // The fallback depends on the getter. Alignment index 9 gives 17, not the 36 of the default
    // index 5; a page change of 6 gives 0x101; border type 2 gives a zero head, unlike type 0 with
    // its 21.
    const std::vector<Case> cases = {
        {"layout choice past the map", {{kJFOption, 8}, {kCharSubst, 1}}, {.flags = kExtra}},
        {"negative layout choice", {{kJFOption, -1}, {kCharSubst, 1}}, {.flags = kExtra}},
        {"N-up past the grid rows", {{kJFOption, 0}, {kMultiImage, 5}, {kCharSubst, 1}}, {.flags = kExtra}},
        {"N-up order past its map", {{kJFOption, 0}, {kMultiImage, 1}, {kPageLayout, 6}}, {.layoutMode = 3, .grid = {1, 2}, .flags = kNup | kScaled | kExtra, .border = kNoBorderHead}},
        {"border past the entries", {{kJFOption, 0}, {kMultiImage, 1}, {kBorderType, 2}},
         {.layoutMode = 3, .grid = {1, 2}, .flags = kNup | kScaled | kExtra}},
        {"print order past its map", {{kJFOption, 7}, {kPrnOrder, 4}, {kCharSubst, 1}}, {.flags = kExtra}},
        {"alignment past its map", {{kJFOption, 7}, {kScalePosition, 9}, {kCharSubst, 1}},
         {.flags = kExtra, .alignment = 17}},
        {"page change past its map", {{kJFOption, 7}, {kPageChange, 6}, {kCharSubst, 1}}, {.flags = kExtra}},
        {"rotation rule past the entries", {{kJFOption, 7}, {kRotationRule, 1}, {kCharSubst, 1}},
         {.flags = kExtra, .defaultRule = true}},
        {"fit to paper size with a paper index past the papers", {{kJFOption, 6}, {kMultiPaperInd, 100000}},
         {.layoutMode = 7, .flags = kExtra, .border = kNoBorderHead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> s = settings(c.settings);
        JobFinishingConfig config;
        EXPECT_EQ(build(s, config), 1);
        EXPECT_EQ(hexOf(config), hexOf(bytesOf(c.expected)));
    }
}

TEST_F(JobConfig, AGridRowWithoutAFirstDimensionIsNoGrid) {
    // A full copy keeps the version and size that finishingModel checks, so the altered table is
    // still accepted and only the grid rows differ.
    ds::FinishingModelTable table = *static_cast<const ds::FinishingModelTable*>(host_->pFinishingModel);
    // iMultiImage counts from 1 here: 1 selects {2, 0}, whose zero makes it no grid, and 2 selects
    // {4, 2}, which comes out as 2 x 2.
    const ds::NupGridRow rows[] = {{2, 0}, {4, 2}};
    table.nupGrid = rows;
    table.nupGridCount = 2;
    const ds::FinishingModelTable* shipped = static_cast<const ds::FinishingModelTable*>(host_->pFinishingModel);
    // The host object now points at a local of this test, so the shipped table must be put back
    // before returning. The checks in between are EXPECTs, which carry on after a failure and
    // still reach that line.
    host_->pFinishingModel = &table;
    std::vector<BYTE> s = settings({{kJFOption, 0}, {kMultiImage, 1}});
    JobFinishingConfig config;
    EXPECT_EQ(build(s, config), 0);
    s = settings({{kJFOption, 0}, {kMultiImage, 2}});
    EXPECT_EQ(build(s, config), 1);
    EXPECT_EQ(config.word(cfg::kGridFirst), 2);
    EXPECT_EQ(config.word(cfg::kGridSecond), 2);
    host_->pFinishingModel = shipped;
}

TEST_F(JobConfig, APaperIndexOutsideTheModelsListGivesTheFirstRow) {
    const auto* table = jf::finishingModel(host_);
    ASSERT_NE(table, nullptr);
    const ds::PaperRow* papers = host_->pModelRecord->pPapers;
    ASSERT_NE(papers, nullptr);
    // Index 1 must be a real row and not the end mark, or the comparison below would prove
    // nothing.
    ASSERT_NE(papers[1].paperId, DWORD(ds::kListEnd));
    // The paper index counts from 0, so 1 means papers[1]; 100000 and -3 lie outside the list and
    // both give papers[0].
    for (LONG index : {1L, 100000L, -3L}) {
        std::vector<BYTE> s = settings({{kMultiPaperInd, index}});
        const jf::FinishingSettings view(*host_, *table, s.data());
        EXPECT_EQ(view.pagePaper(7), index == 1 ? papers[1].paperId : papers[0].paperId) << index;
    }
}

TEST(PageChange, KeptToWhatBookletAndLayoutAllow) {
    struct Case {
        WORD code;
        bool booklet;
        WORD mode;
        WORD valid;
    };
    // 0x105 stands without a booklet but falls back to 0x101 with one, while 0x801 needs both a
    // booklet and mode 1. 0x01C6 loses the bits 0xC0 and stays as 0x0106 instead of falling back.
    const Case cases[] = {
        {0x101, false, 1, 0x101}, {0x105, false, 1, 0x105}, {0x105, true, 1, 0x101}, {0x102, true, 1, 0x101},
        {0x103, false, 1, 0x101}, {0x121, false, 1, 0x121}, {0x121, true, 1, 0x101}, {0x201, true, 3, 0x201},
        {0x401, false, 1, 0x401}, {0x401, true, 1, 0x101}, {0x801, true, 1, 0x801}, {0x801, true, 3, 0x101},
        {0x801, false, 1, 0x101}, {0x1001, false, 1, 0x101}, {0x01C6, false, 1, 0x0106},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jf::validPageChange(c.code, c.booklet, c.mode), c.valid) << std::hex << c.code << " " << c.booklet;
}

TEST(RotationRule, ConvertedFieldByField) {
    struct Case {
        ds::RotationRuleEntry entry;
        std::array<BYTE, 19> bytes;
    };
    // The bytes are packed with the low byte first: 14, 1 is 14 + 256 = 270. The entry's last
    // field lands in byte 8, ahead of the word for e, which therefore starts at the odd offset 9.
    // In the second case the 7s fit no field and each takes its fallback, the two angles becoming
    // 270 and 90.
    const Case cases[] = {
        // kind 1: every field taken, each kept to its values.
        {{1, 2, 1, 1, 1, 1, 2, 1, 90, 270, 0}, {1, 0, 2, 0, 1, 0, 1, 1, 0, 1, 0, 2, 0, 1, 0, 90, 0, 14, 1}},
        {{1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, {1, 0, 1, 0, 2, 0, 0, 0, 1, 2, 0, 1, 0, 2, 0, 14, 1, 90, 0}},
        // kind 2: a, b, c, d, f, g are 0.
        {{2, 2, 1, 1, 1, 1, 2, 1, 90, 90, 0}, {2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 90, 0, 90, 0}},
        // kind 3: only the kind.
        {{3, 2, 1, 1, 1, 1, 2, 1, 90, 90, 0}, {3}},
        // another kind is kind 2.
        {{9, 2, 1, 1, 1, 1, 2, 1, 270, 270, 1}, {2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 14, 1, 14, 1}},
    };
    for (const Case& c : cases) {
        JobFinishingConfig config;
        jf::convertRotationRule(c.entry, config);
        EXPECT_EQ(0, std::memcmp(config.data() + cfg::kRotationRule, c.bytes.data(), 19)) << c.entry.kind;
    }
    // The default rule is laid over values already present: a and f keep their 1 and 2, while c
    // goes back to 0. A fresh configuration would not show that difference.
    JobFinishingConfig config;
    config.setWord(cfg::kRuleA, 1);
    config.setWord(cfg::kRuleF, 2);
    config.put<BYTE>(cfg::kRuleC, 1);
    jf::defaultRotationRule(config);
    const std::array<BYTE, 19> expected = {2, 0, 1, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 90, 0, 14, 1};
    EXPECT_EQ(0, std::memcmp(config.data() + cfg::kRotationRule, expected.data(), 19));
}

}  // namespace
