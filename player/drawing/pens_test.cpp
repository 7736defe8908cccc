// Pen records and the pens selected for drawing, on the recording GDI.
#include "drawing/brushes_pens.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "testing/object_fixture.h"

#include <bit>
#include <cstdio>

namespace player_test {
namespace {

using namespace journal;
using namespace player;

// Each test builds a journal, starts the player on it and refers to a pen by the offset that
// define returned. Results are checked through the return codes, the stored definitions and the
// log of GDI calls.
class Pens : public ObjectTest {
protected:
    // The calls of selecting and deselecting the only pen of a journal.
    Log selectOnly(const Record& pen) {
        // The pen is never played first, so jpSelectPen has to load its definition from the
        // journal by itself.
        ObjectJournal journal;
        const DWORD at = journal.define(pen);
        journal.endPage();
        start(journal.finish());
        EXPECT_EQ(jpSelectPen(*ctx, at), 0);
        EXPECT_EQ(jpPenDeselect(*ctx, at), 0);
        // Taken before shutdown so that calls made while closing down stay out of the compared
        // log. Shutting down lets one test call this helper for several journals.
        Log calls = takeCalls();
        shutdown();
        return calls;
    }
};

// Covers no bits, each single bit, and pairs where a later row of the order table must override an
// earlier one.
TEST_F(Pens, ACosmeticPensEndCapAndJoinAreTestedInOrderTheLastSetBitWinning) {
    struct Case {
        BYTE flags;
        DWORD style;  // end cap and join
    };
    // Round end cap and round join are both zero, so a row naming only one of the two still
    // expects round for the other.
    const Case cases[] = {
        {0x00, PS_ENDCAP_ROUND | PS_JOIN_ROUND},
        {0x01, PS_ENDCAP_FLAT},
        {0x02, PS_ENDCAP_ROUND},
        {0x04, PS_ENDCAP_SQUARE},
        {0x05, PS_ENDCAP_SQUARE},          // bits 0 and 2
        {0x03, PS_ENDCAP_ROUND},           // bit 1 after bit 0
        {0x10, PS_ENDCAP_ROUND | PS_JOIN_MITER},
        {0x20, PS_JOIN_ROUND},
        {0x08, PS_JOIN_BEVEL},
        {0x18, PS_JOIN_BEVEL},             // bits 3 and 4
        {0x30, PS_JOIN_ROUND},             // bit 5 after bit 4
        {0x11, PS_ENDCAP_FLAT | PS_JOIN_MITER},
    };
    for (const Case& c : cases) {
        char style[16];
        // Builds the expected text from the constants: flags 0x18 give PS_DOT | PS_JOIN_BEVEL |
        // PS_GEOMETRIC, which is 0x11002.
        std::snprintf(style, sizeof style, "0x%lx", static_cast<unsigned long>(PS_DOT | c.style | PS_GEOMETRIC));
        // The colour is given with its top byte set to show that only the low 24 bits reach the
        // brush.
        EXPECT_EQ(selectOnly(cosmeticPen(PS_DOT, c.flags, 5, 0xFF123456)),
                  (Log{"ExtCreatePen style=" + std::string(style) + " width=5 brush=0 colour=0x123456 styles=0 -> obj1",
                       "SelectObject obj1", "SelectObject stock"}))
            << int(c.flags);
    }
}

// Both kinds of record end in the plain CreatePen call. The flags, widths and colours given here
// are not zero, so the zeros in the log show that they are ignored.
TEST_F(Pens, ANullPenIsCreatedAsOne) {
    EXPECT_EQ(selectOnly(cosmeticPen(PS_NULL, 0x15, 9, 0xFF)),
              (Log{"CreatePen 5 0 0x000000 -> obj1", "SelectObject obj1", "SelectObject stock"}));
    EXPECT_EQ(selectOnly(lineAttrs(solidBrushReference(0xFF), PS_NULL, 4)),
              (Log{"CreatePen 5 0 0x000000 -> obj1", "SelectObject obj1", "SelectObject stock"}));
}

TEST_F(Pens, LineAttributesTakeTheirBrushAndWidthOneForASolidCosmeticPen) {
    struct Case {
        const char* name;
        LineAttrs pen;
        const char* created;
    };
    // The first two rows differ only in PS_DASH, which is enough to keep width 25 instead of 1. In
    // the third, 0x10000 | 0x1000 | 7 gives 0x11007, the 7 being added because style entries are
    // present.
    const Case cases[] = {
        {"count 0, attributes 0", lineAttrs(solidBrushReference(0xFF), 0, 25),
         "ExtCreatePen style=0x0 width=1 brush=0 colour=0x0000ff styles=0 -> obj1"},
        {"a dashed cosmetic pen keeps its width", lineAttrs(solidBrushReference(0xFF), PS_DASH, 25),
         "ExtCreatePen style=0x1 width=25 brush=0 colour=0x0000ff styles=0 -> obj1"},
        {"a user style", lineAttrs(solidBrushReference(0x10), PS_GEOMETRIC | PS_JOIN_BEVEL, 8, {6, 2, 1, 2}),
         "ExtCreatePen style=0x11007 width=8 brush=0 colour=0x000010 styles=4:6,2,1,2 -> obj1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectOnly(c.pen), (Log{c.created, "SelectObject obj1", "SelectObject stock"})) << c.name;
}

// The transform calls belong to making the pen, so they must precede ExtCreatePen and be absent
// when the pen is reused.
TEST_F(Pens, ATransformIsSetBeforeThePenIsMadeAndNotAgainFromTheCache) {
    ObjectJournal journal;
    LineAttrs pen = lineAttrs(solidBrushReference(0), PS_GEOMETRIC, 3);
    pen.head.hasTransform = 1;
    pen.transform = {2.0f, 0.5f, -0.5f, 2.0f, 10.0f, 20.0f};
    const DWORD at = journal.define(pen);
    journal.endPage();
    start(journal.finish());
    // The second round finds the pen realised and adds nothing but its SelectObject pair to the
    // log.
    for (int use = 0; use < 2; ++use) {
        EXPECT_EQ(jpSelectPen(*ctx, at), 0);
        EXPECT_EQ(jpPenDeselect(*ctx, at), 0);
    }
    EXPECT_EQ(takeCalls(), (Log{"SetGraphicsMode 2", "SetWorldTransform 2 0.5 -0.5 2 10 20",
                                "ExtCreatePen style=0x10000 width=3 brush=0 colour=0x000000 styles=0 -> obj1",
                                "SelectObject obj1", "SelectObject stock", "SelectObject obj1", "SelectObject stock"}));
}

TEST_F(Pens, AMiterLimitOnlyWithAMiterJoin) {
    ObjectJournal journal;
    LineAttrs mitred = lineAttrs(solidBrushReference(0), PS_GEOMETRIC | PS_JOIN_MITER, 3);
    // The head stores the limit as a DWORD, so the float goes in by its bits, the reverse of what
    // jpPenMiterLimit does.
    mitred.head.miterLimit = std::bit_cast<DWORD>(4.5f);
    // The copy keeps the limit of 4.5, so the join alone makes the answer false.
    LineAttrs bevelled = mitred;
    bevelled.head.penStyle = PS_GEOMETRIC | PS_JOIN_BEVEL;
    const DWORD first = journal.define(mitred);
    const DWORD second = journal.define(bevelled);
    // Flag 0x10 asks for a miter join, but the definition's attributes hold just PS_SOLID, so no
    // miter limit is reported.
    const DWORD cosmetic = journal.define(cosmeticPen(PS_SOLID, 0x10, 3, 0));
    journal.endPage();
    start(journal.finish());
    // jpPenMiterLimit does not load definitions, so the pens are played first.
    for (DWORD pen : {first, second, cosmetic}) ASSERT_EQ(playAt(pen), 0);
    FLOAT limit = 0;
    EXPECT_TRUE(jpPenMiterLimit(*ctx, first, limit));
    EXPECT_EQ(limit, 4.5f);
    // Cleared so that the last check can show that none of the three refused calls wrote to it.
    limit = 0;
    EXPECT_FALSE(jpPenMiterLimit(*ctx, second, limit));
    EXPECT_FALSE(jpPenMiterLimit(*ctx, cosmetic, limit));
    EXPECT_FALSE(jpPenMiterLimit(*ctx, 12345, limit));
    EXPECT_EQ(limit, 0.0f);
}

// Sixteen is the largest count accepted; seventeen must fail before a definition is made.
TEST_F(Pens, SixteenStyleEntriesAreTakenSeventeenAreError1) {
    for (DWORD count : {16u, 17u}) {
        ObjectJournal journal;
        const DWORD pen = journal.define(lineAttrs(solidBrushReference(0), PS_GEOMETRIC, 2, std::vector<LONG>(count, 3)));
        // A following record marks where reading must stop: after the head and 16 * 4 = 64 bytes
        // of entries.
        const DWORD next = journal.add(ReservedRecord{kRecordReserved12, 0});
        journal.endPage();
        start(journal.finish());
        EXPECT_EQ(playAt(pen), count == 16 ? 0 : 1) << count;
        if (count == 16) {
            EXPECT_EQ(position(), next);
            const auto* def = jpObjectFindAs<PenDef>(*ctx, kObjectPen, pen);
            ASSERT_NE(def, nullptr);
            EXPECT_EQ(def->styles, std::vector<DWORD>(16, 3));
        } else {
            EXPECT_EQ(jpObjectFind(*ctx, kObjectPen, pen), nullptr);
        }
        shutdown();
    }
}

// The entries and transform are read before the pen is defined, so either cut must leave no object
// behind.
TEST_F(Pens, StyleEntriesOrATransformPastTheJournalsEndAreError1) {
    // The journal is cut inside the record: after one of its two entries,
    // then after its entries but before its transform.
    for (std::uint64_t kept : {4u, 8u}) {
        // The body after the head needs 2 * 4 + 24 = 32 bytes, so keeping 4 or 8 is too short in
        // both rounds.
        ObjectJournal journal;
        LineAttrs attrs = lineAttrs(solidBrushReference(0), PS_GEOMETRIC, 2, {1, 2});
        attrs.head.hasTransform = 1;
        const DWORD pen = journal.define(attrs);
        journal.endPage();
        start(journal.finish());
        // Moves the journal's end to the given number of bytes past the fixed head, which itself
        // can still be read.
        ctx->journalBytes = pen + 1 + fixedSize<LineAttrsHead>() + kept;
        EXPECT_EQ(playAt(pen), 1) << kept;
        EXPECT_EQ(jpObjectFind(*ctx, kObjectPen, pen), nullptr) << kept;
        shutdown();
    }
}

// Playing a record twice must move past it again and leave the first definition as it is.
TEST_F(Pens, ASecondRecordWithTheSameOffsetReadsItsBodyAndChangesNothing) {
    ObjectJournal journal;
    LineAttrs attrs = lineAttrs(solidBrushReference(0), PS_GEOMETRIC, 2, {5, 5});
    attrs.head.hasTransform = 1;
    const DWORD line = journal.define(attrs);
    const DWORD cosmetic = journal.define(cosmeticPen(PS_SOLID, 0, 1, 0x10));
    const DWORD next = journal.add(ReservedRecord{kRecordReserved12, 0});
    journal.endPage();
    start(journal.finish());
    for (DWORD pen : {line, cosmetic}) ASSERT_EQ(playAt(pen), 0);
    auto* def = jpObjectFindAs<PenDef>(*ctx, kObjectPen, line);
    // The widths 77 and 78 appear in neither record, so a second play that rewrote a definition
    // would be noticed.
    def->width = 77;
    jpObjectFindAs<PenDef>(*ctx, kObjectPen, cosmetic)->width = 78;
    for (DWORD pen : {line, cosmetic}) ASSERT_EQ(playAt(pen), 0);
    // The cosmetic pen is played last, so reading must now stand at the record after it.
    EXPECT_EQ(position(), next);
    // The same address shows that the definition was not replaced by a new one.
    EXPECT_EQ(jpObjectFindAs<PenDef>(*ctx, kObjectPen, line), def);
    EXPECT_EQ(def->width, 77);
    EXPECT_EQ(jpObjectFindAs<PenDef>(*ctx, kObjectPen, cosmetic)->width, 78);
}

TEST_F(Pens, APenOfAPatternBrushTakesItsPattern) {
    ObjectJournal journal;
    const DWORD pattern = journal.define(patternBrush(journal, 1));
    const DWORD pen = journal.define(lineAttrs(pattern, PS_GEOMETRIC, 2));
    journal.endPage();
    start(journal.finish());
    EXPECT_EQ(jpSelectPen(*ctx, pen), 0);
    EXPECT_EQ(jpPenDeselect(*ctx, pen), 0);
    const Log calls = takeCalls();
    // Stops the test here if nothing was logged, since the next line reads the first entry.
    ASSERT_FALSE(calls.empty());
    // Only the start of the call is compared; the zero colour is DIB_RGB_COLORS.
    EXPECT_TRUE(calls[0].starts_with("ExtCreatePen style=0x10000 width=2 brush=6 colour=0x000000")) << calls[0];  // BS_DIBPATTERNPT
}

// With no usable pattern the pen is refused before any GDI call, so the log stays empty.
TEST_F(Pens, APenOfAPatternBrushThatCannotBeReadIsError1) {
    ObjectJournal journal;
    Brush brush = patternBrush(journal, 1);
    brush.pattern.header.sizeIndex = 7;  // the size table holds one entry
    const DWORD pattern = journal.define(brush);
    const DWORD pen = journal.define(lineAttrs(pattern, PS_GEOMETRIC, 2));
    journal.endPage();
    start(journal.finish());
    EXPECT_EQ(jpSelectPen(*ctx, pen), 1);
    EXPECT_EQ(takeCalls(), Log{});
}

// Five pens fit in the cache, so the sixth pushes out the first, which has gone unused longest.
TEST_F(Pens, ASixthPenEvictsTheLeastRecentlyUsedOne) {
    ObjectJournal journal;
    std::vector<DWORD> pens;
    for (SHORT width = 1; width <= 6; ++width) pens.push_back(journal.define(cosmeticPen(PS_SOLID, 0, width, 0)));
    journal.endPage();
    start(journal.finish());
    for (DWORD pen : pens) {
        ASSERT_EQ(jpSelectPen(*ctx, pen), 0);
        ASSERT_EQ(jpPenDeselect(*ctx, pen), 0);
        // Empties the log after the fifth pen, leaving just the sixth one's calls to compare. Pens
        // made before this point are then logged as old ones.
        if (pen == pens[4]) takeCalls();
    }
    // The evicted pen is deleted after the new one is created and before it is selected.
    EXPECT_EQ(takeCalls(), (Log{"ExtCreatePen style=0x10000 width=6 brush=0 colour=0x000000 styles=0 -> obj1",
                                "DeleteObject old1", "SelectObject obj1", "SelectObject stock"}));
    // Eviction drops the GDI pen but keeps its definition.
    EXPECT_NE(jpObjectFind(*ctx, kObjectPen, pens[0]), nullptr);
}

}  // namespace
}  // namespace player_test
