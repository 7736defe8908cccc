// The object tables, on-demand loading and the realised-object caches, on
// the recording GDI and on the platform's own.
#include "drawing/brushes_pens.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "testing/object_fixture.h"

#include <dx/handles.h>
#include <win/bitmaps.h>

namespace player_test {
namespace {

using namespace journal;
using namespace player;

// Adds nothing to ObjectDef, so the table tests can define entries of one type under different
// kinds without a brush or pen behind them.
struct Plain : ObjectDef {};

// The second key is 38, and 38 mod 31 is 7, so both definitions hang on one chain and a find has
// to compare keys, not just pick the bucket.
TEST(ObjectTables, KeysThirtyOneApartShareABucketAndAreBothFound) {
    PlayerContext ctx;
    ObjectDef* first = jpObjectCreateAs<Plain>(ctx, kObjectBrush, 7);
    ObjectDef* second = jpObjectCreateAs<Plain>(ctx, kObjectBrush, 7 + 31);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(jpObjectFind(ctx, kObjectBrush, 7), first);
    EXPECT_EQ(jpObjectFind(ctx, kObjectBrush, 38), second);
    EXPECT_EQ(jpObjectFind(ctx, kObjectPen, 7), nullptr);  // another kind's table
    // Key 7 was defined first and so lies behind 38 in the chain. Taking it out must leave the
    // chain's head in place, which the finds after it check.
    jpObjectRemove(ctx, kObjectBrush, 7);
    EXPECT_EQ(jpObjectFind(ctx, kObjectBrush, 7), nullptr);
    EXPECT_EQ(jpObjectFind(ctx, kObjectBrush, 38), second);
    jpObjectRemove(ctx, kObjectBrush, 99);  // absent: nothing happens
    EXPECT_EQ(jpObjectFind(ctx, kObjectBrush, 38), second);
}

// A new definition goes to the head of its chain. Keys 1, 32 and 63 all leave 1 modulo 31, so
// bucket 1 reads 63, 32, 1, between key 0 in bucket 0 and key 2 in bucket 2.
TEST(ObjectTables, AWalkGoesBucketByBucketEachChainFromItsHead) {
    PlayerContext ctx;
    for (DWORD key : {1u, 32u, 0u, 63u, 2u}) jpObjectCreateAs<Plain>(ctx, kObjectPen, key);
    std::vector<DWORD> seen;
    // push_back returns nothing, so the comma supplies the true that keeps the walk going.
    EXPECT_TRUE(jpObjectWalk(ctx, kObjectPen, [&](ObjectDef& def) { return seen.push_back(def.key), true; }));
    EXPECT_EQ(seen, (std::vector<DWORD>{0, 63, 32, 1, 2}));
}

// The walk's answer tells whether there was a table to go through, not whether the walk reached
// its end. A caller that needs to know about an early stop has to note it in its callback.
TEST(ObjectTables, AWalkStoppedByItsCallbackStillAnswersTrue) {
    PlayerContext ctx;
    for (DWORD key : {3u, 4u, 5u}) jpObjectCreateAs<Plain>(ctx, kObjectFont, key);
    int visits = 0;
    EXPECT_TRUE(jpObjectWalk(ctx, kObjectFont, [&](ObjectDef&) { return ++visits, false; }));
    EXPECT_EQ(visits, 1);
    // No table of the kind yet, or no such kind.
    EXPECT_FALSE(jpObjectWalk(ctx, kObjectFontFile, [](ObjectDef&) { return true; }));
    EXPECT_FALSE(jpObjectWalk(ctx, static_cast<ObjectKind>(9), [](ObjectDef&) { return true; }));
}

TEST(ObjectTables, AnUnknownKindDefinesNothingAndFreeingEmptiesEveryTable) {
    PlayerContext ctx;
    // Clips are a kind of object but have no table here, so creating one answers null just as a
    // number outside the known kinds does.
    EXPECT_EQ(jpObjectCreateAs<Plain>(ctx, kObjectClip, 1), nullptr);
    EXPECT_EQ(jpObjectCreateAs<Plain>(ctx, static_cast<ObjectKind>(5), 1), nullptr);
    // Each table gets an entry first; otherwise the null finds after the freeing would prove
    // nothing.
    for (ObjectKind kind : {kObjectBrush, kObjectPen, kObjectFont, kObjectFontFile})
        ASSERT_NE(jpObjectCreateAs<Plain>(ctx, kind, 1), nullptr);
    jpObjectTablesFree(ctx);
    for (ObjectKind kind : {kObjectBrush, kObjectPen, kObjectFont, kObjectFontFile}) {
        EXPECT_EQ(jpObjectFind(ctx, kind, 1), nullptr);
        // False means that the table itself is gone. A walk over a table that still exists answers
        // true, even when it is cut short.
        EXPECT_FALSE(jpObjectWalk(ctx, kind, [](ObjectDef&) { return true; }));
    }
}

// An ObjectLoad enters its key in ctx.objects.loading for as long as it lives and converts to true
// when the load may go ahead. A refused one converts to false and sets error 1.
TEST(ObjectTables, LoadsNestTwoDeepAndNeverTheSameKeyTwice) {
    PlayerContext ctx;
    {
        ObjectLoad outer(ctx, 10);
        ObjectLoad inner(ctx, 20);
        EXPECT_TRUE(outer && inner);
        EXPECT_EQ(ctx.error(), 0);
        // Depth alone is the reason for this refusal, since key 30 is not being loaded yet.
        ObjectLoad third(ctx, 30);
        EXPECT_FALSE(third);
        EXPECT_EQ(ctx.error(), 1);
    }
    // The destructors have taken out the accepted keys, so a finished load leaves room for the
    // next one.
    EXPECT_TRUE(ctx.objects.loading.empty());
    // The error code stays set until it is cleared, so without this the check at the end would
    // pass on the error left by the third load.
    ctx.errorCode = 0;
    ObjectLoad outer(ctx, 10);
    // Only one load is open at this point, so it is the repeated key that gets refused, not the
    // depth.
    ObjectLoad again(ctx, 10);  // a cycle
    EXPECT_FALSE(again);
    EXPECT_EQ(ctx.error(), 1);
}

class ObjectLoading : public ObjectTest {};

// Objects are known by the position of their record in the journal. Selecting a brush that is not
// yet defined jumps to that position, reads the record and comes back, so the stream of page 2
// must go on as if nothing had happened.
TEST_F(ObjectLoading, ABrushOfAnEarlierPageLoadsOnDemandAndTheNextRecordIsReadAfterIt) {
    ObjectJournal journal;
    const DWORD brush = journal.define(hatchBrush(0x0000FF, 0x00FF00, HS_CROSS));
    journal.endPage();
    const DWORD pen = journal.define(cosmeticPen(PS_SOLID, 0, 3, 0x123456));
    const DWORD later = journal.add(ReservedRecord{kRecordReserved12, 0});
    journal.endPage();
    start(journal.finish());
    // Page 2 is played first: its pen record, then a brush of page 1.
    ASSERT_EQ(playAt(pen), 0);
    ASSERT_EQ(position(), later);
    // Playing page 2 alone has not defined the brush, so the select that follows has to fetch it.
    EXPECT_EQ(jpObjectFind(*ctx, kObjectBrush, brush), nullptr);
    EXPECT_EQ(jpSelectBrush(*ctx, brush), 0);
    EXPECT_EQ(position(), later);
    EXPECT_NE(jpObjectFind(*ctx, kObjectBrush, brush), nullptr);
    EXPECT_EQ(jpBrushDeselect(*ctx, brush), 0);
    // HS_CROSS is 4. A hatch also needs the background colour for the gaps between its lines, so
    // that is set before the brush is selected; the deselect puts the stock brush back.
    EXPECT_EQ(takeCalls(), (Log{"CreateHatchBrush 4 0x0000ff -> obj1", "SetBkColor 0x00ff00", "SelectObject obj1",
                                "SelectObject stock"}));
    // The stream goes on with the reserved record and then the end of the page.
    BYTE type = 0;
    // Reading the type byte by hand shows that the file position, and not only the number
    // position() reports, is back behind the pen record.
    ASSERT_TRUE(jpReadValue(*ctx, type));
    EXPECT_EQ(type, kRecordReserved12);
    EXPECT_EQ(jpRecordHandler(type)(*ctx), 0);
    ASSERT_TRUE(jpReadValue(*ctx, type));
    EXPECT_EQ(type, kRecordEndPage);
}

// The pen's record names a brush that is not defined either, so one select opens two loads, the
// brush inside the pen. That is the full depth ObjectLoad allows.
TEST_F(ObjectLoading, APenLoadsOnDemandAndItsBrushToo) {
    ObjectJournal journal;
    const DWORD brush = journal.define(hatchBrush(0x0000FF, 0, HS_BDIAGONAL));
    const DWORD pen = journal.define(lineAttrs(brush, PS_GEOMETRIC, 4));
    journal.endPage();
    start(journal.finish());
    const std::int64_t at = position();
    EXPECT_EQ(jpSelectPen(*ctx, pen), 0);
    EXPECT_EQ(position(), at);
    EXPECT_EQ(jpPenDeselect(*ctx, pen), 0);
    // The brush reaches GDI only as part of the pen: brush=2 is BS_HATCHED, hatch=3 is
    // HS_BDIAGONAL and the colour is the brush's own. Hence there is no CreateHatchBrush call.
    EXPECT_EQ(takeCalls(), (Log{"ExtCreatePen style=0x10000 width=4 brush=2 colour=0x0000ff styles=0 hatch=3 -> obj1",
                                "SelectObject obj1", "SelectObject stock"}));
    EXPECT_NE(jpObjectFind(*ctx, kObjectBrush, brush), nullptr);  // defined, not realised
    // caches[0] is the brush cache. It lists realised brushes, so one that is merely defined takes
    // no slot.
    EXPECT_EQ(ctx->objects.caches[0].count, 0);
}

// A PATCOPY fill of a 4 x 4 box at (x, 0) with the brush.
Blit fillWith(DWORD brush, LONG x) {
    Blit b;
    // The two bytes are the raster codes for foreground and background; 0xF0 is PATCOPY's code, so
    // the brush alone decides the result.
    b.head.rop4 = 0xF0F0;
    b.head.brush = brush;
    b.head.destination[0] = x;
    b.head.destination[2] = b.head.destination[3] = 4;
    return b;
}

// Playing starts with page 2, whose first fill names a pattern that stands in page 1. The solid
// fill behind it would be misread if the load left the file position in page 1.
TEST_F(ObjectLoading, InReverseOrderPageTwosPatternFromPageOneLoadsOnDemand) {
    ObjectJournal journal;
    const DWORD pattern = journal.define(patternBrush(journal, 1));
    journal.add(fillWith(pattern, 10));
    journal.endPage();
    journal.add(fillWith(pattern, 20));
    journal.add(fillWith(solidBrushReference(0x123456), 30));  // the record after the load
    journal.endPage();
    DocumentSettings settings = playableSettings();
    settings.config.setWord(cfg::kPrintOrder, 3);  // sides in reverse
    ctx = context(writeTemp(journal.finish(settings)));
    EXPECT_EQ(play(*ctx), 0);
    // Only the brush creations and the blits matter here. The text from " ->" on is cut off, so
    // the expectation does not depend on how the recorder numbers objects.
    Log made;
    for (const std::string& call : takeCalls())
        if (call.starts_with("Create") && call.find("Brush") != std::string::npos)
            made.push_back(call.substr(0, call.find(" ->")));
        else if (call.starts_with("BitBlt"))
            made.push_back(call);
    // Page 2 first: the pattern read from page 1 on demand, the next record
    // read after it; then page 1, whose record finds the brush defined.
    EXPECT_EQ(made, (Log{"CreateDIBPatternBrushPt 8x8x1 usage=0", "BitBlt 20 0 4 4 rop=0xf00021",
                         "CreateSolidBrush 0x123456", "BitBlt 30 0 4 4 rop=0xf00021", "BitBlt 10 0 4 4 rop=0xf00021"}));
}

struct BadReference {
    const char* name;
    int target;  // 0 the pen record, 1 the header, 2 past the journal's end
    // Chooses whether the target goes to jpSelectBrush or to jpSelectPen, and so which kind of
    // record is expected there.
    bool asBrush;
};

TEST_F(ObjectLoading, AReferenceToNoRecordOfTheKindIsError1AndThePositionIsKept) {
    const BadReference cases[] = {
        {"a brush reference at a pen record", 0, true},
        {"a pen reference at the document header", 1, false},
        {"a brush reference past the journal", 2, true},
    };
    for (const BadReference& c : cases) {
        ObjectJournal journal;
        const DWORD pen = journal.define(cosmeticPen(PS_SOLID, 0, 1, 0));
        journal.endPage();
        // The bytes are kept because the third case needs their size, to name a position 10 bytes
        // past the end.
        const Bytes bytes = journal.finish();
        start(bytes);
        const DWORD target = c.target == 0 ? pen : c.target == 1 ? 0 : static_cast<DWORD>(bytes.size() + 10);
        const std::int64_t at = position();
        // The kind is checked when the record is read, so a reference that leads to the wrong
        // place gives error 1 before any GDI call is made.
        EXPECT_EQ(c.asBrush ? jpSelectBrush(*ctx, target) : jpSelectPen(*ctx, target), 1) << c.name;
        EXPECT_EQ(position(), at) << c.name;
        EXPECT_EQ(takeCalls(), Log{}) << c.name;
        // Each case starts its own job, so the one before it is closed first and its error does
        // not carry over.
        shutdown();
    }
}

TEST_F(ObjectLoading, APenMadeOfItselfIsError1) {
    ObjectJournal journal;
    // The record's position is known only once it has been added, so the brush is 0 for now and is
    // patched in the finished bytes: the own offset at pen + 1, after the type byte, and the brush
    // at pen + 5.
    const DWORD pen = journal.add(lineAttrs(0, PS_GEOMETRIC, 2));
    journal.endPage();
    start(patched32(patched32(journal.finish(), pen + 1, pen), pen + 5, pen));  // own offset and brush: itself
    EXPECT_EQ(jpSelectPen(*ctx, pen), 1);
    EXPECT_EQ(takeCalls(), Log{});
}

TEST_F(ObjectLoading, AClipIsPlayedOnlyFromAClipRecord) {
    ObjectJournal journal;
    const DWORD pen = journal.define(cosmeticPen(PS_SOLID, 0, 1, 0));
    journal.endPage();
    start(journal.finish());
    const std::int64_t at = position();
    // The clip is asked for at a position that holds a pen record, so the answer is null with
    // error 1 and the file position stays put.
    EXPECT_EQ(jpLoadObject(*ctx, pen, kObjectClip), nullptr);
    EXPECT_EQ(ctx->error(), 1);
    EXPECT_EQ(position(), at);
}

class ObjectCaches : public ObjectTest {
protected:
    // Selects a solid brush and puts the stock one back.
    void use(DWORD colour) {
        // A solid brush reference carries its colour in itself, so these brushes need no record in
        // the journal.
        EXPECT_EQ(jpSelectBrush(*ctx, solidBrushReference(colour)), 0);
        EXPECT_EQ(jpBrushDeselect(*ctx, solidBrushReference(colour)), 0);
    }
    std::vector<DWORD> brushKeys() const {
        // The keys run from the most to the least recently used; only the first count entries are
        // in use.
        const ObjectCache& cache = ctx->objects.caches[0];
        return {cache.keys.begin(), cache.keys.begin() + cache.count};
    }
};

// The recorder names an object objN in the batch of calls that creates it and oldN afterwards, N
// being its number in order of creation. So old1 is the brush of colour 1.
TEST_F(ObjectCaches, ASixthBrushEvictsTheLeastRecentlyUsedWhichOnlyLosesItsGdiObject) {
    start(onePageJournal());
    for (DWORD colour = 1; colour <= 5; ++colour) use(colour);
    takeCalls();
    use(6);
    // The new brush is created before the evicted one is deleted, and is selected last.
    EXPECT_EQ(takeCalls(), (Log{"CreateSolidBrush 0x000006 -> obj1", "DeleteObject old1", "SelectObject obj1",
                                "SelectObject stock"}));
    EXPECT_EQ(brushKeys(), (std::vector<DWORD>{solidBrushReference(6), solidBrushReference(5),
                                                solidBrushReference(4), solidBrushReference(3),
                                                solidBrushReference(2)}));
    // The evicted brush keeps its definition and is made again.
    auto* first = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, solidBrushReference(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->realised, nullptr);
    // The cache is full with 6, 5, 4, 3, 2, so making colour 1 again pushes out colour 2, which is
    // old2.
    use(1);
    EXPECT_EQ(takeCalls(), (Log{"CreateSolidBrush 0x000001 -> obj1", "DeleteObject old2", "SelectObject obj1",
                                "SelectObject stock"}));
    EXPECT_EQ(liveObjects(), 5u);
}

TEST_F(ObjectCaches, ATouchRecreatesNothingAndMovesTheBrushToTheFront) {
    start(onePageJournal());
    // This leaves the order 3, 2, 1. Using 1 again moves it to the front and gives 1, 3, 2.
    use(1), use(2), use(3);
    takeCalls();
    use(1);
    EXPECT_EQ(takeCalls(), (Log{"SelectObject old1", "SelectObject stock"}));
    EXPECT_EQ(brushKeys(), (std::vector<DWORD>{solidBrushReference(1), solidBrushReference(3),
                                                solidBrushReference(2)}));
    jpCacheTouch(*ctx, kObjectBrush, 12345);  // not cached: nothing changes
    EXPECT_EQ(brushKeys()[0], solidBrushReference(1));
}

TEST_F(ObjectCaches, AKeyListedAlreadyIsOnlyTouchedWhenInsertedAgain) {
    start(onePageJournal());
    for (DWORD colour = 1; colour <= 3; ++colour) use(colour);
    // As for a brush made again after its GDI object was dropped.
    jpCacheInsert(*ctx, kObjectBrush, solidBrushReference(1));
    // The count is still three. A second entry for the same key would take a slot and make the
    // cache evict too early.
    EXPECT_EQ(brushKeys(), (std::vector<DWORD>{solidBrushReference(1), solidBrushReference(3),
                                                solidBrushReference(2)}));
    // The order is now 5, 4, 1, 3, 2, so the sixth brush has to push out colour 2. Colour 1 is the
    // oldest object but was touched since.
    for (DWORD colour = 4; colour <= 5; ++colour) use(colour);
    takeCalls();
    use(6);  // a full cache of five distinct brushes evicts the least recent
    EXPECT_EQ(takeCalls(), (Log{"CreateSolidBrush 0x000006 -> obj1", "DeleteObject old2", "SelectObject obj1",
                                "SelectObject stock"}));
}

// A solid brush keeps its definition when evicted, but a pattern brush also holds its pattern in
// memory, so eviction removes the definition too. The journal still has the record to read it from
// again.
TEST_F(ObjectCaches, AnEvictedPatternBrushIsRemovedAndReadAgainOnItsNextUse) {
    ObjectJournal journal;
    const DWORD pattern = journal.define(patternBrush(journal, 1));
    journal.endPage();
    start(journal.finish());
    // Realised first, then the least recently used.
    ASSERT_EQ(jpSelectBrush(*ctx, pattern), 0);
    ASSERT_EQ(jpBrushDeselect(*ctx, pattern), 0);
    // Four solid brushes fill the cache to five and leave the pattern at its end, next to go.
    for (DWORD colour = 1; colour <= 4; ++colour) use(colour);
    EXPECT_NE(jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern)->pattern, nullptr);
    takeCalls();
    use(5);
    EXPECT_EQ(takeCalls(), (Log{"CreateSolidBrush 0x000005 -> obj1", "DeleteObject old1", "SelectObject obj1",
                                "SelectObject stock"}));
    // Deleted whole: its GDI brush, its pattern and its definition.
    EXPECT_EQ(jpObjectFind(*ctx, kObjectBrush, pattern), nullptr);
    // These are the solid brushes 1 to 5; the pattern's GDI brush is no longer among them.
    EXPECT_EQ(liveObjects(), 5u);
    // Its next use reads it again, in its own place in the journal.
    const std::int64_t at = position();
    ASSERT_EQ(jpSelectBrush(*ctx, pattern), 0);
    EXPECT_EQ(position(), at);
    ASSERT_EQ(jpBrushDeselect(*ctx, pattern), 0);
    // The pattern was old1 and colours 1 to 4 were old2 to old5, so the reloaded pattern pushes
    // out colour 1.
    EXPECT_EQ(takeCalls(), (Log{"CreateDIBPatternBrushPt 8x8x1 usage=0 -> obj1", "DeleteObject old2",
                                "SetTextColor 0xffffff", "SetBkColor 0x000000", "SelectObject obj1",
                                "SelectObject stock"}));
    const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->kind, kBrushDefPattern);
    EXPECT_NE(def->pattern, nullptr);
    EXPECT_EQ(brushKeys().front(), pattern);
    shutdown();
    EXPECT_EQ(liveObjects(), 0u);
}

TEST_F(ObjectCaches, ReleasingAllRunsWhileTheDcLivesAndLeavesNoObject) {
    ObjectJournal journal;
    const DWORD pen = journal.define(cosmeticPen(PS_DASH, 0, 2, 0xFF));
    journal.endPage();
    start(journal.finish());
    for (DWORD colour = 1; colour <= 7; ++colour) use(colour);
    ASSERT_EQ(jpSelectPen(*ctx, pen), 0);
    ASSERT_EQ(jpPenDeselect(*ctx, pen), 0);
    // Of the seven brushes the cache keeps five, colours 3 to 7; the pen is the sixth object.
    EXPECT_EQ(liveObjects(), 6u);
    takeCalls();
    shutdown();
    const Log calls = takeCalls();
    // EndDoc, six deletions and DeleteDC make eight calls. The assertion also keeps the slice of
    // the middle ones within the log.
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(calls.front(), "EndDoc");
    EXPECT_EQ(calls.back(), "DeleteDC");
    // The brush cache is emptied from its front, the most recent brush first, and the pen cache
    // after it. The pen was the eighth object made.
    EXPECT_EQ(Log(calls.begin() + 1, calls.end() - 1),
              (Log{"DeleteObject old7", "DeleteObject old6", "DeleteObject old5", "DeleteObject old4",
                   "DeleteObject old3", "DeleteObject old8"}));
    EXPECT_EQ(liveObjects(), 0u);
    EXPECT_EQ(dx::handleCount(), handlesBefore);
}

TEST_F(ObjectCaches, CachesStartEmptyWithRoomForFive) {
    start(onePageJournal());
    for (const ObjectCache& cache : ctx->objects.caches) {
        EXPECT_EQ(cache.count, 0);
        EXPECT_EQ(cache.capacity, 5);
    }
}

// On the platform's GDI, whose DeleteObject refuses an object still selected:
// after a job of more brushes and pens than the caches hold, nothing is left.
TEST_F(ObjectCaches, OnThePlatformsGdiTheLiveObjectCountIsBackAfterTheJob) {
    ObjectJournal journal;
    std::vector<DWORD> pens;
    // Seven cosmetic pens that differ in width, and with the hatched pen below eight, three more
    // than the pen cache holds.
    for (SHORT width = 1; width <= 7; ++width) pens.push_back(journal.define(cosmeticPen(PS_SOLID, 0x11, width, 0x80)));
    const DWORD hatch = journal.define(hatchBrush(0xFF, 0xFF00, HS_DIAGCROSS));
    pens.push_back(journal.define(lineAttrs(hatch, PS_GEOMETRIC | PS_DASH, 3)));
    journal.endPage();
    start(journal.finish());
    const HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    // Taken after the DC is made, so the difference measured later counts only brushes and pens.
    const DWORD before = dx::handleCount();  // the DC and its stock objects
    const HDC printer = ctx->printerDC;
    // From here on the player works with real GDI objects on the memory DC. The recording table
    // and the printer DC are put back at the end, so that the fixture closes the job with what it
    // opened.
    ctx->gdi = &systemGdi();
    ctx->printerDC = memory;
    for (DWORD colour = 1; colour <= 7; ++colour) {
        ASSERT_EQ(jpSelectBrush(*ctx, solidBrushReference(colour)), 0);
        ASSERT_EQ(jpSelectPen(*ctx, pens[colour - 1]), 0);
        ASSERT_EQ(jpPenDeselect(*ctx, pens[colour - 1]), 0);
        ASSERT_EQ(jpBrushDeselect(*ctx, solidBrushReference(colour)), 0);
    }
    ASSERT_EQ(jpSelectBrush(*ctx, hatch), 0);
    ASSERT_EQ(jpSelectPen(*ctx, pens.back()), 0);
    ASSERT_EQ(jpPenDeselect(*ctx, pens.back()), 0);
    ASSERT_EQ(jpBrushDeselect(*ctx, hatch), 0);
    // Eight brushes and eight pens have gone through caches of five each, so ten objects are alive
    // and the evicted ones have really been deleted.
    EXPECT_EQ(dx::handleCount(), before + 10);  // five brushes, five pens
    // The deselects have put the stock objects back, so nothing cached is still selected in the DC
    // and the deletions can succeed.
    jpCacheReleaseAll(*ctx);
    EXPECT_EQ(dx::handleCount(), before);
    EXPECT_TRUE(DeleteDC(memory));
    ctx->gdi = &recordingGdi();
    ctx->printerDC = printer;
}

}  // namespace
}  // namespace player_test
