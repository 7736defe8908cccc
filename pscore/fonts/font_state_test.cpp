/*
 * Builds a PDEV with a real font state over in-memory printer data and a test host, then takes the
 * state through its life: creation, filling, forgetting, a move to a second PDEV and growth of the
 * scratch buffer. StatePdev creates the state in its constructor and frees it in its destructor,
 * so blocks a test puts into an entry must come from the private heap. The remaining tests check
 * the download setting, the bit arrays and the cache of glyph sets. The private heap has to be
 * initialised before any of these allocate.
 */
#include "fonts/font_state.h"

#include <gtest/gtest.h>

#include "access/settings_by_id.h"
#include <finishing/private_heap.h>
#include "fonts/font_bits.h"
#include "fonts/fonts_test_support.h"
#include "fonts/glyph_sets.h"
#include <settingstest/test_host.h>

namespace pscore {
namespace {

using namespace pscore::testing;

struct StatePdev {
    MemoryPrinterData data;
    ds::test::TestHost host{0};
    PdlPdev pdev{};
    StatePdev() {
        jfHeapInit();
        pdev.prefix.pHostObject = &host.host();
        pdev.prefix.pDevmode = host.defaults();
        pdev.prefix.iSettingsSize = host.host().iSettingsSize;
        pdev.prefix.hPdevPrinter = MemoryPrinterData::printer();
        EXPECT_TRUE(pdlFontStateCreate(&pdev));
    }
    ~StatePdev() { pdlFontStateFree(&pdev); }
    PdlFontState& fonts() { return *pdev.pFontState; }
    // An entry with every allocation an entry can own.
    void fill(DWORD slot, DWORD uniq) {
        DownloadedFontEntry& e = fonts().pDownloaded[slot];
        e.iUniq = uniq;
        e.cGlyphs = 300;
        e.phg = static_cast<DWORD*>(jfHeapAlloc(300 * sizeof(DWORD)));
        e.pCodeOf = static_cast<WORD*>(jfHeapAlloc(300 * sizeof(WORD)));
        e.pDone = pdlBitsCreate(300);
        // The count assumes that slots are filled upwards from 0, as the tests do.
        fonts().cDownloaded = slot + 1;
        fonts().cbFontVmUsed += 4096;
    }
};

TEST(DownloadedFonts, TheTableHas128EmptyEntriesAndTheCounterStartsAtOne) {
    StatePdev t;
    EXPECT_EQ(t.fonts().cMaxDownloaded, 128u);
    EXPECT_EQ(t.fonts().cDownloaded, 0u);
    EXPECT_EQ(t.fonts().iNameCounter, 1u);
    ASSERT_NE(t.fonts().pDownloaded, nullptr);
    for (DWORD i = 0; i < kMaxDownloadedFonts; ++i) EXPECT_EQ(t.fonts().pDownloaded[i].iUniq, 0u);
    EXPECT_NE(t.fonts().pSubstTable, nullptr) << "no stored table: the model's resident font list";
    // The count is in UTF-16 units, not bytes: 9566 bytes are 4783 units.
    EXPECT_EQ(t.fonts().cchSubstTable * sizeof(WCHAR), 9566u);
}

TEST(DownloadedFonts, ForgettingFreesEveryEntryIncludingTheLast) {
    StatePdev t;
    static int freed = 0;
    // The lambda becomes a plain function pointer and cannot capture, so the counter is static and
    // is set back for a repeated run.
    freed = 0;
    t.fonts().pfnFreeType42 = [](PdlType42State*) noexcept { ++freed; };
    for (DWORD i = 0; i < kMaxDownloadedFonts; ++i) t.fill(i, i + 1);
    // Only a pointer other than null is needed, as the function does not read it. It sits in slot
    // 127, so a loop that stopped early would leave the counter at 0.
    t.fonts().pDownloaded[127].pT42 = reinterpret_cast<PdlType42State*>(&freed);
    pdlForgetDownloadedFonts(&t.pdev);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(t.fonts().cDownloaded, 0u);
    EXPECT_EQ(t.fonts().cbFontVmUsed, 0u);
    for (DWORD i = 0; i < kMaxDownloadedFonts; ++i) {
        EXPECT_EQ(t.fonts().pDownloaded[i].iUniq, 0u);
        EXPECT_EQ(t.fonts().pDownloaded[i].phg, nullptr);
    }
}

TEST(DownloadedFonts, AResetMovesTheFontsToTheNewRecord) {
    StatePdev before, after;
    before.fill(0, 7);
    before.fonts().iNameCounter = 42;
    pdlFontStateTakeOver(&before.pdev, &after.pdev);
    EXPECT_EQ(after.fonts().cDownloaded, 1u);
    EXPECT_EQ(after.fonts().pDownloaded[0].iUniq, 7u);
    EXPECT_EQ(after.fonts().iNameCounter, 42u);
    EXPECT_EQ(before.fonts().cDownloaded, 0u);
    EXPECT_EQ(before.fonts().pDownloaded[0].phg, nullptr) << "owned by one record only";
}

TEST(ScratchBuffer, GrowsOnlyAndKeepsItsContents) {
    StatePdev t;
    ASSERT_TRUE(pdlGrowScratch(&t.pdev, 600));
    EXPECT_EQ(t.fonts().cbScratch, 600u);
    BYTE* first = t.fonts().pScratch;
    for (DWORD i = 0; i < 600; ++i) first[i] = static_cast<BYTE>(i);
    // A smaller request keeps the block; a larger one copies it over.
    ASSERT_TRUE(pdlGrowScratch(&t.pdev, 100));
    EXPECT_EQ(t.fonts().pScratch, first);
    EXPECT_EQ(t.fonts().cbScratch, 600u);
    // 1200 + 200 = 1400 exceeds the 600 held, so a new block is made, and the 600 bytes written
    // above must be found in it.
    ASSERT_TRUE(pdlGrowScratch(&t.pdev, 4 * 300 + 200));
    EXPECT_EQ(t.fonts().cbScratch, 1400u);
    for (DWORD i = 0; i < 600; ++i) ASSERT_EQ(t.fonts().pScratch[i], static_cast<BYTE>(i)) << i;
    EXPECT_FALSE(pdlGrowScratch(nullptr, 10));
}

TEST(FontDownloadDefaults, UsePrinterFontsFollowsTheDownloadKind) {
    struct Case {
        LONG downloading, before, after;
    };
    // Kind 0 leaves either setting alone; 1 turns printer fonts on, 2 turns them off.
    for (Case c : {Case{0, 1, 1}, Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 1, 0}}) {
        StatePdev t;
        t.host.view().write32(dsGetSettingCode(1033), c.downloading);
        t.host.view().write32(dsGetSettingCode(2052), c.before);
        pdlSetFontDownloadDefaults(&t.pdev);
        EXPECT_EQ(settings::fUsePrinterFonts(&t.pdev), c.after) << c.downloading;
    }
}

TEST(FontBits, CountThenBitsAndOutOfRangeIgnored) {
    jfHeapInit();
    BYTE* bits = pdlBitsCreate(10);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(pdlBitsCount(bits), 10u);
    pdlBitsSet(bits, 0);
    pdlBitsSet(bits, 9);
    pdlBitsSet(bits, 10);  // past the count
    // The bits follow a four-byte count, lowest bit first: bit 0 is 0x01 in byte 4, and bit 9 is
    // bit 9 - 8 = 1 of byte 5, thus 0x02. Had bit 10 been stored, byte 5 would be 0x06.
    EXPECT_EQ(bits[4], 0x01);
    EXPECT_EQ(bits[5], 0x02);
    BYTE* copy = pdlBitsClone(bits);
    pdlBitsClear(bits);
    EXPECT_FALSE(pdlBitsTest(bits, 9));
    EXPECT_TRUE(pdlBitsTest(copy, 9));
    EXPECT_FALSE(pdlBitsTest(copy, 10));
    EXPECT_FALSE(pdlBitsTest(nullptr, 0));
    pdlBitsSet(nullptr, 0);
    pdlBitsFree(bits);
    pdlBitsFree(copy);
    // With a count of 0, bit 0 is already out of range.
    BYTE* none = pdlBitsCreate(0);
    EXPECT_FALSE(pdlBitsTest(none, 0));
    pdlBitsFree(none);
}

TEST(GlyphSets, DisableFreesEverySet) {
    jfHeapInit();
    // A reference to the shared cache, so the pointers cleared by the release are seen here.
    PdlGlyphSetCache& cache = pdlGlyphSetCache();
    cache.pDefault = jfHeapAlloc(64);
    cache.pSets[pdlGlyphSetSlot(2)] = jfHeapAlloc(64);
    EXPECT_EQ(pdlGlyphSetSlot(3), 4);
    EXPECT_EQ(pdlGlyphSetSlot(6), -1);
    HSEMAPHORE semaphore = EngCreateSemaphore();
    pdlFreeGlyphSets(semaphore);
    EngDeleteSemaphore(semaphore);
    EXPECT_EQ(cache.pDefault, nullptr);
    for (void* set : cache.pSets) EXPECT_EQ(set, nullptr);
}

}  // namespace
}  // namespace pscore
