#include "access/derived_values.h"
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"

#include <settings/driver_query_blocks.h>
#include <settings/field_layout.h>
#include <settings/output_choices.h>
#include <settings/setting_codes.h>
#include <settingstest/test_host.h>
#include <win/devmode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pscore {
namespace {

// Each test gets a fresh host and PDEV, so stored settings and values cached in the PDEV do not
// carry over to the next test.
class AccessTest : public ::testing::Test {
protected:
    AccessTest() : host_(0) {
        // The PDEV starts as the driver's allocation does: all zero bytes.
        std::memset(static_cast<void*>(&pdev_), 0, sizeof pdev_);
        // The PDEV points into host_, which is declared before pdev_ and so is built first and
        // destroyed last.
        pdev_.prefix.pHostObject = &host_.host();
        pdev_.prefix.pDevmode = host_.defaults();
    }
    // Both helpers go through the setting's code, past any remap, so stored() shows the raw value.
    void store(INT id, LONG value) { host_.view().write32(dsGetSettingCode(id), value); }
    LONG stored(INT id) { return host_.view().read32(dsGetSettingCode(id)); }
    SettingsSource source() { return liveSettings(&pdev_); }

    ds::test::TestHost host_;
    PdlPdev pdev_;
};

struct RemapCase {
    INT id;
    LONG stored;
    LONG expected;
};

// Every remap of the shared record; values outside a map read as its first entry.
constexpr RemapCase kRemapCases[] = {
    {1015, 0, 600},  {1015, 1, 600},  {1015, -1, 600},
    {1023, 0, 1},    {1023, 1, 2},    {1023, 2, 4},   {1023, 3, 6},   {1023, 4, 8},   {1023, 5, 1}, {1023, -1, 1},
    {1112, 0, 1},    {1112, 1, 2},    {1112, 2, 4},   {1112, 3, 8},   {1112, 4, 1},
    {1007, 0, 0},    {1007, 1, 3},    {1007, 2, 1},   {1007, 3, 0},   {1007, 0x7fffffff, 0},
    {1119, 0, 1},    {1119, 1, 0},    {1119, 2, 1},
    {1036, 0, 0},    {1036, 1, 2},    {1036, 2, 0},
    {1021, 0, 0},    {1021, 1, 90},   {1021, 2, 180}, {1021, 3, 270}, {1021, 4, 0},   {1021, -5, 0},
    {1111, 0, 0},    {1111, 1, 1},    {1111, 2, 2},   {1111, 3, 3},   {1111, 4, 0},
};

// Ids are compile-time names or template arguments, so the run-time ids of the table need this
// switch. A new id in kRemapCases needs a case here too.
LONG remappedById(const PdlPdev* pdev, INT id) {
    switch (id) {
    case 1015: return settings::iResolution(pdev);
    case 1023: return settings::iMultiImage(pdev);
    case 1112: return getSetting<1112>(pdev);
    case 1007: return getSetting<1007>(pdev);
    case 1119: return settings::iColourAtDriver(pdev);
    case 1036: return settings::iOutputDestination(pdev);
    case 1021: return settings::wRotation(pdev);
    case 1111: return settings::fOutputProtocol(pdev);
    }
    // No row expects this number, so an id without a case fails its check.
    return -12345;
}

// The stored value is the index into the map: 1023 stored as 3 reads as 6, while 5 and -1 lie
// outside and read as the first entry, 1.
TEST_F(AccessTest, RemapsReadStoredValuesThroughTheirMaps) {
    for (const RemapCase& c : kRemapCases) {
        store(c.id, c.stored);
        EXPECT_EQ(remappedById(&pdev_, c.id), c.expected) << c.id << " stored " << c.stored;
        EXPECT_EQ(readStoredSetting(source(), c.id), c.stored) << "the stored value itself stays";
    }
}

// With three entries, 2 gives 9, while 3, -1 and the smallest LONG all fall back to 7.
TEST(ValueRemap, BoundsAreCheckedOnEveryRead) {
    constexpr LONG map[] = {7, 8, 9};
    const ds::ValueRemap remap{1, map, 3};
    struct Case { LONG stored, expected; };
    for (Case c : {Case{0, 7}, {2, 9}, {3, 7}, {-1, 7}, {LONG(0x80000000), 7}}) EXPECT_EQ(remapValue(remap, c.stored), c.expected);
}

// The slot keeps the position of the id's row in the list, not a result.
TEST(ValueRemap, TheAnswerWhetherAnIdIsRemappedIsCachedNotTheValue) {
    constexpr LONG map[] = {10, 20};
    const ds::ValueRemap list[] = {{5, map, 2}, {-1, nullptr, 0}};
    std::atomic<LONG> slot{kRemapUnknown};
    EXPECT_EQ(remapCached(slot, list, 5, 1), 20);
    EXPECT_EQ(slot.load(), 0);
    // The slot already holds row 0, yet a stored 0 now gives 10 instead of the earlier 20: the map
    // is read anew on each call.
    EXPECT_EQ(remapCached(slot, list, 5, 0), 10);
    std::atomic<LONG> other{kRemapUnknown};
    // Id 6 has no row, so its stored 33 comes back unchanged and the slot remembers that there is
    // no remap.
    EXPECT_EQ(remapCached(other, list, 6, 33), 33);
    EXPECT_EQ(other.load(), kRemapNone);
}

struct GetterCase {
    INT id;
    LONG (*get)(const PdlPdev*) noexcept;
};

// Settings that no remap names read as stored, DEVMODE part and printer block alike.
const GetterCase kPlainGetters[] = {
    {1001, settings::iOrientation},      {1016, settings::fEdge2Edge},        {1018, settings::iScalePosition},
    {1019, settings::fMirror},           {1027, settings::fMultiSeparatorLines}, {1029, settings::iMacroMode},
    {1102, settings::fPassThrough},      {1110, settings::fCompressBitmaps},  {1121, settings::fAllColoursToBlack},
    {1124, settings::fPSLev3},           {2003, settings::iPrinterMemory},    {2052, settings::fUsePrinterFonts},
    {2060, settings::iScreenFrequency},  {2061, settings::iScreenAngle},      {2065, settings::fJobControl},
};

// The values count up from 3, so a getter that reads an earlier id of the list returns a wrong
// number.
TEST_F(AccessTest, PlainGettersReadTheStoredValueOfTheirBlock) {
    LONG value = 3;
    for (const GetterCase& c : kPlainGetters) {
        store(c.id, value);
        EXPECT_EQ(c.get(&pdev_), value) << c.id;
        ++value;
    }
    // Confirms the list does cover two blocks: 2061 and 1001 must not share one.
    EXPECT_NE(ds::codeBlock(dsGetSettingCode(2061)), ds::codeBlock(dsGetSettingCode(1001)));
}

// These setters take the host and a settings block rather than the PDEV; the values count up from
// 40 to tell the fields apart.
TEST_F(AccessTest, SystemSettersWriteIntoTheGivenCopy) {
    struct Case { INT id; void (*set)(const ds::HostObject*, BYTE*, LONG) noexcept; };
    const Case cases[] = {{3204, settings::set_fOverlayAsForm},    {3101, settings::set_iSoftFontID},
                          {3109, settings::set_iPhysicalPageNumber}, {3112, settings::set_iTotalJobPages},
                          {3114, settings::set_iCopyNumber},        {3115, settings::set_iInsertedBlankPage}};
    LONG value = 40;
    for (const Case& c : cases) {
        c.set(&host_.host(), host_.defaults(), value);
        EXPECT_EQ(stored(c.id), value) << c.id;
        ++value;
    }
    // The name goes in as narrow text and is read back as wide text.
    settings::set_szFontName(&host_.host(), host_.defaults(), "Courier");
    EXPECT_EQ(host_.view().wideText(dsGetSettingCode(3105)), u"Courier");
    settings::set_fUsePrinterFonts(&pdev_, 1);
    EXPECT_EQ(stored(2052), 1);
    EXPECT_NE(settings::iJobFinishTypeAddress(&host_.host(), host_.defaults()), nullptr);
}

// The first call stores its answer in iPostScriptEscape. Clearing the setting afterwards changes
// nothing for this PDEV, so the setting has to be right before that call.
TEST_F(AccessTest, PassThroughSwitchIsReadOnceAndKept) {
    store(1102, 1);
    EXPECT_TRUE(postScriptEscapesAllowed(&pdev_));
    store(1102, 0);
    EXPECT_TRUE(postScriptEscapesAllowed(&pdev_));
    EXPECT_EQ(pdev_.iPostScriptEscape, 1);
}

// Pins exact grids, also uneven ones such as 3 pages in 3 columns and 1 row. Counts of 0 and -1
// give a single cell.
TEST(NupGrid, TableAndRuleHoldEveryPage) {
    struct Case { LONG pages, columns, rows; };
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {3, 3, 1}, {4, 2, 2}, {5, 3, 2},  {6, 2, 3},  {7, 3, 3},
                          {8, 2, 4}, {9, 3, 3}, {10, 3, 4}, {16, 4, 4}, {25, 5, 5}, {36, 6, 6}, {49, 7, 7},
                          {64, 8, 8}, {0, 1, 1}, {-1, 1, 1}};
    for (const Case& c : cases) {
        NupGrid g = nupGrid(kPsModelRecord.pNupColumns, c.pages);
        EXPECT_EQ(g.columns, c.columns) << c.pages;
        EXPECT_EQ(g.rows, c.rows) << c.pages;
    }
    // Whatever the grid's shape, no page may be left without a cell: 10 pages get 3 x 4, which is
    // 12.
    for (LONG n = 1; n <= 200; ++n) {
        NupGrid g = nupGrid(kPsModelRecord.pNupColumns, n);
        EXPECT_GE(g.columns * g.rows, n) << n;
    }
}

// A paper id the table lacks, 9999, takes the first row's sizes. Edge to edge makes the printable
// area the whole paper and sets both margins to 0.
TEST_F(AccessTest, PaperRectangleFollowsPaperOrientationAndEdgeToEdge) {
    const DWORD paperCode = ds::devmodeCode("dmPaperSize");
    // modelField gives the address of the record's field at 40; the dereference yields the table
    // pointer held there.
    const auto* papers = *modelField<const ds::PaperRow*>(&host_.host(), 40);
    struct Case { WORD paperId; LONG orientation; LONG edge; const ds::SizeBlock* expected; };
    const ds::PaperRow* letter = nullptr;
    // The table has no count and ends at the row whose id is kListEnd.
    for (const ds::PaperRow* p = papers; p->paperId != ds::kListEnd; ++p)
        if (p->paperId == 1) letter = p;
    ASSERT_NE(letter, nullptr);
    const Case cases[] = {{1, 0, 0, letter->portrait}, {1, 1, 0, letter->landscape},
                          {9999, 0, 0, papers[0].portrait}, {9999, 1, 0, papers[0].landscape},
                          {1, 0, 1, letter->portrait}, {1, 1, 1, letter->landscape}};
    for (const Case& c : cases) {
        host_.view().write16(paperCode, c.paperId);
        store(1001, c.orientation);
        store(1016, c.edge);
        PaperRectangle r{};
        ASSERT_TRUE(paperRectangle(source(), r));
        EXPECT_EQ(r.paperWidth, c.expected->paperWidth);
        EXPECT_EQ(r.paperHeight, c.expected->paperHeight);
        EXPECT_EQ(r.printableWidth, c.edge ? c.expected->paperWidth : c.expected->printableWidth);
        EXPECT_EQ(r.printableHeight, c.edge ? c.expected->paperHeight : c.expected->printableHeight);
        EXPECT_EQ(r.leftMargin, c.edge ? 0 : c.expected->leftMargin);
        EXPECT_EQ(r.topMargin, c.edge ? 0 : c.expected->topMargin);
    }
}

// For DMPAPER_USER the size is what 1003 and 1004 hold, 3000 x 4000; turning dmOrientation to 2,
// landscape, swaps it to 4000 x 3000.
TEST_F(AccessTest, UserPaperTakesItsSizeFromTheSettingsAndKeepsMargins) {
    host_.view().write16(ds::devmodeCode("dmPaperSize"), DMPAPER_USER);
    store(1001, 0);
    store(1003, 3000);
    store(1004, 4000);
    PaperRectangle r{};
    ASSERT_TRUE(paperRectangle(source(), r));
    EXPECT_EQ(r.paperWidth, 3000);
    EXPECT_EQ(r.paperHeight, 4000);
    // The printable area and its margin together must still fit on the paper.
    EXPECT_LE(r.printableWidth + r.leftMargin, 3000);
    EXPECT_LE(r.printableHeight + r.topMargin, 4000);
    host_.view().write16(ds::devmodeCode("dmOrientation"), 2);
    ASSERT_TRUE(paperRectangle(source(), r));
    EXPECT_EQ(r.paperWidth, 4000);
    EXPECT_EQ(r.paperHeight, 3000);
}

// A host whose driver query knows user paper 259 and turns every offered
// custom rectangle into 1000 x 2000.
struct PaperProvider {
    // The query is a plain function pointer that cannot carry an object, so what it saw is kept in
    // static members. They outlive a case and must be cleared by the test.
    static inline std::vector<LONG> kinds;
    static inline LONG offeredOrientation = 0;
    static LONG query(ds::HostObject*, void* context, BYTE* settings, LONG kind, void* block, LONG) noexcept {
        // Logged before any check, so refused questions show up in the list as well.
        kinds.push_back(kind);
        if (context != nullptr || settings == nullptr) return 0;
        if (kind == ds::kQueryUserPaperBlock) {
            auto* q = static_cast<ds::UserPaperBlockQuery*>(block);
            WORD id = 0;
            std::memcpy(&id, q->settings + ds::devmodeField("dmPaperSize").offset, 2);
            // Any other id is refused, which is how 9999 ends up with the first row of the model's
            // table.
            if (id != 259) return 0;
            *q->destination = ds::SizeBlock{3000, 4000, 2800, 3700, 120, 180};
            return 1;
        }
        if (kind == ds::kQueryCustomPaperRect) {
            auto* q = static_cast<ds::CustomPaperQuery*>(block);
            offeredOrientation = q->orientation;
            *q->rectangle = ds::SizeBlock{1000, 2000, 900, 1800, 50, 100};
            return 1;
        }
        return 0;
    }
};

// Each case names the questions expected as well as the size: 259 and 9999 ask for a user paper
// block, 256 for a custom rectangle, and a paper of the model asks nothing.
TEST_F(AccessTest, PaperRectangleAsksTheHostForPapersTheModelLacks) {
    host_.host().pfnDriverQuery = PaperProvider::query;
    const auto* papers = *modelField<const ds::PaperRow*>(&host_.host(), 40);
    struct Case {
        WORD paperId;
        LONG edge;
        std::vector<LONG> asked;
        PaperRectangle expected;
    };
    const ds::SizeBlock& first = *papers[0].portrait;
    const Case cases[] = {
        {259, 0, {ds::kQueryUserPaperBlock}, {3000, 4000, 2800, 3700, 120, 180}},
        {259, 1, {ds::kQueryUserPaperBlock}, {3000, 4000, 3000, 4000, 0, 0}},
        {9999, 0, {ds::kQueryUserPaperBlock},
         {first.paperWidth, first.paperHeight, first.printableWidth, first.printableHeight, first.leftMargin,
          first.topMargin}},
        {256, 0, {ds::kQueryCustomPaperRect}, {1000, 2000, 900, 1800, 50, 100}},
        {papers[0].paperId == 1 ? WORD{9} : WORD{1}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paperId);
        host_.view().write16(ds::devmodeCode("dmPaperSize"), c.paperId);
        // Landscape is set here so that the custom paper query has an orientation to report; the
        // check after the loop looks for this 2.
        host_.view().write16(ds::devmodeCode("dmOrientation"), 2);
        store(1001, 0);
        store(1016, c.edge);
        // Without this, the questions of earlier cases would still be in the list.
        PaperProvider::kinds.clear();
        PaperRectangle r{};
        ASSERT_TRUE(paperRectangle(source(), r));
        EXPECT_EQ(PaperProvider::kinds, c.asked);
        if (c.asked.empty()) continue;  // a model paper: the host is not asked
        EXPECT_EQ(r.paperWidth, c.expected.paperWidth);
        EXPECT_EQ(r.paperHeight, c.expected.paperHeight);
        EXPECT_EQ(r.printableWidth, c.expected.printableWidth);
        EXPECT_EQ(r.printableHeight, c.expected.printableHeight);
        EXPECT_EQ(r.leftMargin, c.expected.leftMargin);
        EXPECT_EQ(r.topMargin, c.expected.topMargin);
    }
    EXPECT_EQ(PaperProvider::offeredOrientation, 2);
    host_.host().pfnDriverQuery = nullptr;
}

// Stored 0, 3 and 7 select 5, 8 and 12 MB in bytes. Values outside the table, 8 and -1, come back
// as they are.
TEST_F(AccessTest, PrinterMemoryComesFromTheTableByStoredValue) {
    struct Case { LONG stored, expected; };
    for (Case c : {Case{0, 5 << 20}, {3, 8 << 20}, {7, 12 << 20}, {8, 8}, {-1, -1}}) {
        store(2003, c.stored);
        EXPECT_EQ(printerMemory(source()), c.expected) << c.stored;
    }
}

// A resolution of 600 gives 600 / 3 = 200 in both directions.
TEST_F(AccessTest, PatternScalesWithoutAResolutionRowAreAThirdOfTheResolution) {
    ds::ResolutionScale s = resolutionScale(source(), 600);
    EXPECT_EQ(s.xScale, 200);
    EXPECT_EQ(s.yScale, 200);
}

// The table at 24 pairs a paper source with its highest copy count. If no pair names the current
// source, only the lower bound of 1 is checked.
TEST_F(AccessTest, CopyLimitIsAtLeastOneAndWithinTheTrayCap) {
    LONG limit = copyLimit(source());
    EXPECT_GE(limit, 1);
    const auto* caps = *modelField<const ds::ValuePair*>(&host_.host(), 24);
    LONG bin = host_.view().read16(ds::devmodeCode("dmDefaultSource"));
    for (const ds::ValuePair* c = caps; c && c->first != ds::kListEnd; ++c)
        if (c->first == bin) {
            EXPECT_LE(limit, c->second);
        }
}

// The stored 2 reads as 4 pages through the remap; a second argument of 1 overrides that with one
// page.
TEST_F(AccessTest, PagesPerSheetIsOneWithAnExternalLayout) {
    store(1023, 2);
    EXPECT_EQ(pagesPerSheet(&pdev_, 1), 1);
    EXPECT_EQ(pagesPerSheet(&pdev_, 0), 4);
}

// What the printing preferences offer for the table-driven output settings
// is what the model record's tables hold: a row for each value, and Type 42
// for the download formats that send it.
TEST(PsModelRecord, HoldsARowForEachOutputChoice) {
    // A name that is not offered gives -1, so the row counts below would have to be 0 to match it.
    auto highest = [](const char* name) {
        for (const ds::FinishingChoice& c : ds::outputChoices())
            if (c.name == name) return c.high;
        return LONG{-1};
    };
    // Values run from 0 to the highest, so a table needs one row more than the highest value.
    EXPECT_EQ(static_cast<LONG>(kPsModelRecord.iCompressionRowCount), highest("iBitmapCompression") + 1);
    EXPECT_EQ(static_cast<LONG>(kPsModelRecord.iJpegRowCount), highest("iJPEGCompression") + 1);
    EXPECT_NE(kPsModelRecord.dwSwitches & (1u << 3), 0u) << "download formats 1 and 2 send Type 42";
    // Ties the switch checked above to the choices: a higher format offered later fails here and
    // asks for another look at the switch.
    EXPECT_EQ(highest("iDSDownloadFontFmt"), 2);
}

}  // namespace
}  // namespace pscore
