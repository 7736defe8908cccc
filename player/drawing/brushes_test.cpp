// Brush records and the brushes selected for drawing, on the recording GDI.
#include "drawing/brushes_pens.h"
#include "reader/journal_reader.h"
#include "reader/object_tables.h"
#include "testing/dib_reference.h"
#include "testing/drawing_fixture.h"
#include "testing/object_fixture.h"
#include "drawing/turning.h"

#include <journaltest/journal_test_data.h>
#include <win/gdi_blits.h>

#include <win/bitmaps.h>
#include <win/memory.h>

#include <algorithm>
#include <cstring>

namespace player_test {
namespace {

using namespace journal;
using namespace player;

// The fixture adds nothing of its own to ObjectTest. The tests build a journal, open it with
// start, play or select by record offset, and compare what takeCalls returns with the GDI calls
// expected. A selected brush is deselected before its journal is shut down, as drawing code must
// do.
class Brushes : public ObjectTest {};

// The low 24 bits of the reference are the colour: 0x8012ABCD & 0xFFFFFF gives 0x12ABCD.
// jpBrushFind makes the definition under the whole reference as its key, which is why the lookup
// below uses c.reference unchanged.
TEST_F(Brushes, AColourReferenceIsASolidBrushThatNeedsNoRecord) {
    struct Case {
        DWORD reference;
        const char* created;
    };
    const Case cases[] = {
        {0x80FF0000, "CreateSolidBrush 0xff0000 -> obj1"},
        {0x80000000, "CreateSolidBrush 0x000000 -> obj1"},
        {0x8012ABCD, "CreateSolidBrush 0x12abcd -> obj1"},
    };
    for (const Case& c : cases) {
        start(onePageJournal());
        // The position is kept to show that selecting a solid colour reads nothing from the
        // journal, since jpBrushFind answers from the reference alone.
        const std::int64_t at = position();
        EXPECT_EQ(jpSelectBrush(*ctx, c.reference), 0);
        EXPECT_EQ(position(), at);
        EXPECT_EQ(jpBrushDeselect(*ctx, c.reference), 0);
        // A solid brush is neither a hatch nor a monochrome pattern, so no SetTextColor or
        // SetBkColor may stand between the creation and the selection.
        EXPECT_EQ(takeCalls(), (Log{c.created, "SelectObject obj1", "SelectObject stock"})) << c.created;
        const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, c.reference);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->kind, kBrushDefSolid);
        // Deselecting forgets the DC's former object but leaves the definition in the table. A
        // previous still set here would make the next deselection put back an object that is out
        // of date.
        EXPECT_EQ(def->previous, nullptr);
        shutdown();
    }
}

// The second selection finds def->realised set, so it only touches the cache entry and selects
// again. The DC then hands back the brush itself as its former object, and this must not replace
// the stock brush remembered from the first selection.
TEST_F(Brushes, ABrushSelectedTwiceIsPutBackToWhatTheDcHeldFirst) {
    start(onePageJournal());
    const DWORD red = solidBrushReference(0xFF);
    EXPECT_EQ(jpSelectBrush(*ctx, red), 0);
    EXPECT_EQ(jpSelectBrush(*ctx, red), 0);
    EXPECT_EQ(jpBrushDeselect(*ctx, red), 0);
    EXPECT_EQ(jpBrushDeselect(*ctx, red), 0);
    // Two deselections give a single "SelectObject stock": once the remembered object is back in
    // the DC, the other call has nothing to restore and still answers 0.
    EXPECT_EQ(takeCalls(), (Log{"CreateSolidBrush 0x0000ff -> obj1", "SelectObject obj1", "SelectObject obj1",
                                "SelectObject stock"}));
    shutdown();
    EXPECT_EQ(liveObjects(), 0u);
}

// The background colour belongs to the DC, not to the GDI brush, so another drawing may have
// changed it since. jpSelectBrush therefore sets it outside the branch that creates the brush.
TEST_F(Brushes, AHatchBrushSetsTheBackgroundColourEveryTimeItIsSelected) {
    ObjectJournal journal;
    // The top bytes, 0xFF and 0x01, are there to be masked off by readHatch: 0xFF0000FF becomes
    // 0x0000FF and 0x0100FF00 becomes 0x00FF00.
    const DWORD hatch = journal.define(hatchBrush(0xFF0000FF, 0x0100FF00, HS_VERTICAL));
    journal.endPage();
    start(journal.finish());
    ASSERT_EQ(playAt(hatch), 0);
    for (int use = 0; use < 2; ++use) {
        EXPECT_EQ(jpSelectBrush(*ctx, hatch), 0);
        EXPECT_EQ(jpBrushDeselect(*ctx, hatch), 0);
    }
    // One creation serves both uses, while SetBkColor comes twice and before SelectObject each
    // time.
    EXPECT_EQ(takeCalls(), (Log{"CreateHatchBrush 1 0x0000ff -> obj1", "SetBkColor 0x00ff00", "SelectObject obj1",
                                "SelectObject stock", "SetBkColor 0x00ff00", "SelectObject obj1",
                                "SelectObject stock"}));
    const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, hatch);
    EXPECT_EQ(def->foreground, 0x0000FFu);
    EXPECT_EQ(def->colour, 0x0000FFu);
}

// The hatch is not played first, so the first selection loads its record on demand. Later steps
// turn the style held in the definition from realisedAngle to the wanted angle, so both fields
// must change together or the style would drift from step to step.
TEST_F(Brushes, AHatchFollowsThePageRoundAndIsMadeAgainForEachAngle) {
    struct Step {
        DWORD playFlags;  // quarter turn, its 90-degree direction, half turn
        const char* created;  // empty: the brush made before is taken again
    };
    // HS_HORIZONTAL is 0 and HS_VERTICAL is 1. The choice to make the brush again compares angles,
    // not styles: going from 270 to 90 keeps style 1 but still creates a brush. The last step
    // wants (90 + 180) % 360 = 270, a quarter turn from the upright step before it, so 0 becomes
    // 1.
    const Step steps[] = {
        {0, "CreateHatchBrush 0 0x0000ff -> obj1"},
        {0x01, "CreateHatchBrush 1 0x0000ff -> obj1"},           // 270: exchanged
        {0x01, ""},                                               // the same angle: taken again
        {0x03, "CreateHatchBrush 1 0x0000ff -> obj1"},           // 90: a half turn from 270, the same style
        {0x04, "CreateHatchBrush 0 0x0000ff -> obj1"},           // half turn: the recorded style
        {0x00, "CreateHatchBrush 0 0x0000ff -> obj1"},           // upright again
        {0x07, "CreateHatchBrush 1 0x0000ff -> obj1"},           // 90 + 180
    };
    ObjectJournal journal;
    const DWORD hatch = journal.define(hatchBrush(0xFF, 0xFFFFFF, HS_HORIZONTAL));
    journal.endPage();
    start(journal.finish());
    for (const Step& s : steps) {
        ctx->playFlags = s.playFlags;
        EXPECT_EQ(jpSelectBrush(*ctx, hatch), 0) << s.playFlags;
        EXPECT_EQ(jpBrushDeselect(*ctx, hatch), 0) << s.playFlags;
        const Log calls = takeCalls();
        // Only the creation line is looked for, because the log of a step also holds the
        // background colour and the selections. No such line stands for the empty string in the
        // table.
        const auto created = std::find_if(calls.begin(), calls.end(),
                                          [](const std::string& line) { return line.starts_with("CreateHatchBrush"); });
        EXPECT_EQ(created == calls.end() ? "" : *created, s.created) << s.playFlags;
    }
    EXPECT_EQ(ctx->objects.caches[0].count, 1);  // one brush, re-made, never a second entry
}

// NULL_BRUSH is stock object 5. It goes through the same realise and select path as other brushes,
// but without a creation call in the log.
TEST_F(Brushes, ANullBrushIsTheStockOne) {
    ObjectJournal journal;
    const DWORD none = journal.define(nullBrush());
    journal.endPage();
    start(journal.finish());
    EXPECT_EQ(jpSelectBrush(*ctx, none), 0);
    EXPECT_EQ(jpBrushDeselect(*ctx, none), 0);
    EXPECT_EQ(takeCalls(), (Log{"SelectObject stock5", "SelectObject stock"}));
}

// A record met again must still be consumed exactly. readHatch skips its fixed part and
// readPattern reads the length and skips that many bytes, so playback goes on at the next record
// while the definition, and a brush made from it, stay as they are.
TEST_F(Brushes, ASecondRecordWithTheSameOffsetReadsItsBodyAndChangesNothing) {
    ObjectJournal journal;
    const DWORD hatch = journal.define(hatchBrush(0x11, 0x22, HS_CROSS));
    const DWORD pattern = journal.define(patternBrush(journal, 8));
    const DWORD next = journal.add(ReservedRecord{kRecordReserved14, 7});
    journal.endPage();
    start(journal.finish());
    for (DWORD record : {hatch, pattern}) ASSERT_EQ(playAt(record), 0);
    auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, hatch);
    // The record says HS_CROSS, so a second reading that wrote to the definition would bring that
    // style back and show up below.
    def->hatchStyle = HS_HORIZONTAL;  // what the second reading must leave
    auto* patternDef = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern);
    // setPattern frees the old block and stores another pointer, so an unchanged pointer shows
    // that the pattern was not replaced.
    const BYTE* block = patternDef->pattern;
    ASSERT_NE(block, nullptr);
    for (DWORD record : {hatch, pattern}) ASSERT_EQ(playAt(record), 0);
    EXPECT_EQ(position(), next);
    EXPECT_EQ(jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, hatch), def);
    EXPECT_EQ(def->hatchStyle, HS_HORIZONTAL);
    EXPECT_EQ(jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern), patternDef);
    EXPECT_EQ(patternDef->pattern, block);
}

// A monochrome pattern whose colour table draws its set pixels red and the
// others blue; the table's entries are stored 0x00RRGGBB.
struct RedOnBlue {
    // Table entries and COLORREFs hold red and blue at opposite ends: the entry 0xFF0000 is the
    // colour RGB(0xFF, 0, 0), which is 0x0000FF. Mixing the two would swap the colours, and red on
    // blue makes that visible.
    static constexpr DWORD kBlueEntry = 0x0000FF, kRedEntry = 0xFF0000;
    static constexpr COLORREF kRed = RGB(0xFF, 0, 0), kBlue = RGB(0, 0, 0xFF);
    Dib dib;
    DWORD table = 0;
    DWORD brush = 0;

    // The table is defined before the brush because the pattern names it by its journal offset,
    // known only once it has been added.
    RedOnBlue(ObjectJournal& journal, LONG width = 8, LONG height = 8) : dib(randomDib(width, height, 1, 47)) {
        table = journal.define(ColorTable{{0, 2, 0}, {kBlueEntry, kRedEntry}});
        brush = journal.define(patternBrush(journal, 1, width, height, dib.bits, table));
    }
};

// The packed DIB of a pattern: its header, colour entries and bits.
struct PackedPattern {
    BITMAPINFOHEADER header{};
    std::vector<RGBQUAD> colours;
    std::vector<BYTE> bits;
};

// The number of entries comes from the header size, not from biClrUsed, which is 0 when the
// entries are masks. With 48 header bytes it is (48 - 40) / 4 = 2, with 52 it is 3. The definition
// must hold a pattern.
PackedPattern unpacked(const BrushDef& def) {
    PackedPattern p;
    std::memcpy(&p.header, def.pattern, sizeof p.header);
    p.colours.resize((def.patternHeaderBytes - sizeof p.header) / sizeof(RGBQUAD));
    // A 24-bit pattern has no entries, and an empty vector may give a null pointer, which memcpy
    // must not be passed.
    if (!p.colours.empty())
        std::memcpy(p.colours.data(), def.pattern + sizeof p.header, p.colours.size() * sizeof(RGBQUAD));
    p.bits.assign(def.pattern + def.patternHeaderBytes, def.pattern + def.patternBytes);
    return p;
}

void expectRedOnBlueEntries(const PackedPattern& p) {
    // The size is asserted before the entries are indexed. In a helper the assertion leaves only
    // the helper, so the calling test runs on after a failure.
    ASSERT_EQ(p.colours.size(), 2u);
    EXPECT_EQ(p.colours[0].rgbBlue, 0xFF);
    EXPECT_EQ(p.colours[0].rgbRed, 0);
    EXPECT_EQ(p.colours[1].rgbRed, 0xFF);
    EXPECT_EQ(p.colours[1].rgbBlue, 0);
}

TEST_F(Brushes, APatternIsReadIntoAPackedDibAndSelectedWithItsColours) {
    ObjectJournal journal;
    const RedOnBlue pattern(journal);
    const DWORD next = journal.add(ReservedRecord{kRecordReserved13, 1});
    journal.endPage();
    start(journal.finish());
    ASSERT_EQ(playAt(pattern.table), 0);
    ASSERT_EQ(playAt(pattern.brush), 0);
    EXPECT_EQ(position(), next);
    const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern.brush);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->pattern, nullptr);
    EXPECT_EQ(def->patternHeaderBytes, sizeof(BITMAPINFOHEADER) + 8);
    // An 8 x 8 pattern of 1 bit has rows padded to 4 bytes, so its bits take 32 bytes and the
    // whole block 48 + 32 = 80.
    EXPECT_EQ(def->patternBytes, def->patternHeaderBytes + pattern.dib.bits.size());
    // GlobalHandle finds the handle from the locked block's address. The size is compared with "at
    // least" because GlobalAlloc may round a request up.
    EXPECT_GE(GlobalSize(GlobalHandle(def->pattern)), def->patternBytes);
    const PackedPattern p = unpacked(*def);
    EXPECT_EQ(p.header.biSize, sizeof(BITMAPINFOHEADER));
    EXPECT_EQ(p.header.biWidth, 8);
    EXPECT_EQ(p.header.biHeight, 8);
    EXPECT_EQ(p.header.biBitCount, 1);
    EXPECT_EQ(p.header.biClrUsed, 2u);
    EXPECT_EQ(p.header.biSizeImage, pattern.dib.bits.size());
    expectRedOnBlueEntries(p);
    EXPECT_EQ(p.bits, pattern.dib.bits);
    // Entry 1 draws, entry 0 is the background: as COLORREFs.
    EXPECT_TRUE(def->monochrome);
    EXPECT_EQ(def->foreground, RedOnBlue::kRed);
    EXPECT_EQ(def->background, RedOnBlue::kBlue);

    EXPECT_EQ(jpSelectBrush(*ctx, pattern.brush), 0);
    EXPECT_EQ(jpBrushDeselect(*ctx, pattern.brush), 0);
    // Usage 0 is DIB_RGB_COLORS: the entries in the block are colours, not palette indexes. Both
    // DC colours are set before the brush is selected.
    EXPECT_EQ(takeCalls(), (Log{"CreateDIBPatternBrushPt 8x8x1 usage=0 -> obj1", "SetTextColor 0x0000ff",
                                "SetBkColor 0xff0000", "SelectObject obj1", "SelectObject stock"}));
    shutdown();
    EXPECT_EQ(liveObjects(), 0u);
}

TEST_F(Brushes, APatternDepthAPackedDibCannotHoldIsError1) {
    struct Case {
        WORD bits;
        int code;
        DWORD headerBytes;  // the header and the colour entries built
        DWORD colours;      // biClrUsed
    };
    // The header sizes are 40 bytes plus 4 for an entry: 40 + 2 * 4 = 48, 40 + 16 * 4 = 104, 40 +
    // 256 * 4 = 1064 and 40 + 3 * 4 = 52. At 16 and 32 bits biClrUsed stays 3 here, since
    // keepPattern clears it only for BI_BITFIELDS.
    const Case cases[] = {{1, 0, 48, 2},   {2, 1, 0, 0},  {4, 0, 104, 16}, {8, 0, 1064, 256}, {12, 1, 0, 0},
                          {16, 0, 52, 3},  {24, 0, 40, 0}, {32, 0, 52, 3},  {0, 1, 0, 0},      {64, 1, 0, 0}};
    for (const Case& c : cases) {
        ObjectJournal journal;
        const DWORD pattern = journal.define(patternBrush(journal, c.bits));
        journal.endPage();
        start(journal.finish());
        EXPECT_EQ(playAt(pattern), c.code) << c.bits;
        // A rejected record defines nothing.
        const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern);
        // jpPlayBrush creates the definition before it reads the body and removes it when
        // readPattern fails, so a later selection cannot find a half-filled brush.
        EXPECT_EQ(def != nullptr, c.code == 0) << c.bits;
        if (def) {
            EXPECT_EQ(def->patternHeaderBytes, c.headerBytes) << c.bits;
            EXPECT_EQ(def->patternBytes, c.headerBytes + jpDibStride(8, c.bits) * 8) << c.bits;
            EXPECT_EQ(unpacked(*def).header.biClrUsed, c.colours) << c.bits;
            EXPECT_EQ(def->monochrome, c.bits == 1) << c.bits;
            EXPECT_EQ(jpSelectBrush(*ctx, pattern), 0) << c.bits;
            EXPECT_EQ(jpBrushDeselect(*ctx, pattern), 0) << c.bits;
        }
        shutdown();
    }
}

TEST_F(Brushes, ThreeColourMasksAreTheHeadersOnlyEntries) {
    for (WORD bits : {16, 32}) {
        ObjectJournal journal;
        const DWORD masks = journal.define(ColorTable{{0, 3, 1}, {0xF800, 0x07E0, 0x001F}});
        const DWORD pattern = journal.define(patternBrush(journal, bits, 8, 8, {}, masks));
        journal.endPage();
        start(journal.finish());
        // Only the pattern is played. The colour table it names has to be found while the bitmap
        // is being read.
        ASSERT_EQ(playAt(pattern), 0) << bits;
        const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern);
        ASSERT_NE(def, nullptr);
        const PackedPattern p = unpacked(*def);
        EXPECT_EQ(p.header.biCompression, static_cast<DWORD>(BI_BITFIELDS)) << bits;
        // No colour table follows the masks: the bits start right after them.
        EXPECT_EQ(p.header.biClrUsed, 0u) << bits;
        EXPECT_EQ(def->patternHeaderBytes, sizeof(BITMAPINFOHEADER) + 12) << bits;
        ASSERT_EQ(p.colours.size(), 3u);
        // The masks are stored as little-endian DWORDs, so 0xF800 is the bytes 00 F8 00 00.
        EXPECT_EQ(std::memcmp(p.colours.data(), "\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12), 0);
        EXPECT_EQ(p.bits, std::vector<BYTE>(jpDibStride(8, bits) * 8, 0x55)) << bits;
        shutdown();
    }
}

TEST_F(Brushes, APatternLongerThanItsBitmapGoesOnAtItsLength) {
    ObjectJournal journal;
    Brush brush = patternBrush(journal, 8);
    brush.pattern.data.insert(brush.pattern.data.end(), 5, 0xEE);  // past the coded size the table gives
    const DWORD pattern = journal.define(brush);
    const DWORD next = journal.add(ReservedRecord{kRecordReserved12, 3});
    journal.endPage();
    start(journal.finish());
    ASSERT_EQ(playAt(pattern), 0);
    // readPattern measures how much the bitmap took and skips the rest of the length, here 5
    // bytes. Without that skip the next record would be read from the 0xEE bytes.
    EXPECT_EQ(position(), next);
    EXPECT_EQ(unpacked(*jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern)).bits, std::vector<BYTE>(64, 0x55));
}

// The pattern of the brush a CreateDIBPatternBrushPt call made.
void expectPattern(const BrushDef& def, const Dib& expected) {
    // Whole rows are compared, padding bytes included, so the expected Dib must pad its rows the
    // same way. Colours are left to expectRedOnBlueEntries.
    const PackedPattern p = unpacked(def);
    EXPECT_EQ(p.header.biWidth, expected.width);
    EXPECT_EQ(p.header.biHeight, expected.height);
    EXPECT_EQ(p.bits, expected.bits);
}

TEST_F(Brushes, APatternTurnsWithItsPageAndKeepsItsColours) {
    struct Step {
        DWORD playFlags;  // quarter turn, its 90-degree direction, half turn
        int angle;
        const char* created;
    };
    // The 5 x 3 size makes a quarter turn visible as 3 x 5. The order covers both routes of
    // unrealiseForAngle: from angle 0 the held bits are turned, as in the first and last steps,
    // while from 90, 180 or 270 the definition is deleted and read again.
    const Step steps[] = {
        {0x03, 90, "CreateDIBPatternBrushPt 3x5x1 usage=0 -> obj1"},
        {0x04, 180, "CreateDIBPatternBrushPt 5x3x1 usage=0 -> obj1"},
        {0x01, 270, "CreateDIBPatternBrushPt 3x5x1 usage=0 -> obj1"},
        {0x00, 0, "CreateDIBPatternBrushPt 5x3x1 usage=0 -> obj1"},
        {0x07, 270, "CreateDIBPatternBrushPt 3x5x1 usage=0 -> obj1"},  // 90 + 180
    };
    ObjectJournal journal;
    const RedOnBlue pattern(journal, 5, 3);
    journal.endPage();
    start(journal.finish());
    for (const Step& s : steps) {
        ctx->playFlags = s.playFlags;
        EXPECT_EQ(jpSelectBrush(*ctx, pattern.brush), 0) << s.angle;
        const Log calls = takeCalls();
        const auto created = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
            return line.starts_with("CreateDIBPatternBrushPt");
        });
        EXPECT_EQ(created == calls.end() ? "" : *created, s.created) << s.angle;
        // Its colours go with it whatever the angle.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextColor 0x0000ff"), calls.end()) << s.angle;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBkColor 0xff0000"), calls.end()) << s.angle;
        // The definition is looked up afresh in each step, because a change from a turned angle
        // deletes the old one and a pointer kept from the last step would dangle.
        const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern.brush);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->realisedAngle, s.angle);
        EXPECT_EQ(def->patternHeaderBytes, sizeof(BITMAPINFOHEADER) + 8);
        expectRedOnBlueEntries(unpacked(*def));
        expectPattern(*def, s.angle ? turnedReference(pattern.dib, s.angle) : pattern.dib);
        EXPECT_EQ(jpBrushDeselect(*ctx, pattern.brush), 0);
        takeCalls();
    }
    EXPECT_EQ(ctx->objects.caches[0].count, 1);  // one brush, re-made, never a second entry
    shutdown();
    EXPECT_EQ(liveObjects(), 0u);
}

TEST_F(Brushes, APatternTurnedToAnotherAngleIsReadAgainFromTheJournal) {
    ObjectJournal journal;
    const Dib recorded = randomDib(5, 3, 32, 9);
    const DWORD pattern = journal.define(patternBrush(journal, 32, 5, 3, recorded.bits));
    journal.endPage();
    const Bytes bytes = journal.finish();
    // 32-bit rows are stored as they are, right after the bitmap header.
    const std::size_t rowsAt = pattern + 11 + 20;
    ASSERT_TRUE(std::equal(recorded.bits.begin(), recorded.bits.end(), bytes.begin() + rowsAt));
    start(bytes);
    // The lambda returns a value, so it can use EXPECT but not ASSERT, which returns without one.
    // The pointer it gives holds only until a selection at another angle deletes the definition.
    auto select = [&](DWORD playFlags) {
        ctx->playFlags = playFlags;
        EXPECT_EQ(jpSelectBrush(*ctx, pattern), 0) << playFlags;
        EXPECT_EQ(jpBrushDeselect(*ctx, pattern), 0) << playFlags;
        const auto* def = jpObjectFindAs<BrushDef>(*ctx, kObjectBrush, pattern);
        EXPECT_NE(def, nullptr);
        return def;
    };
    expectPattern(*select(0), recorded);
    // The pattern changes in the journal from here on: only a new reading sees it.
    Dib changed = recorded;
    // One inverted pixel is enough to tell the two readings apart. The size stays the same, so the
    // edited journal keeps its offsets.
    changed.setPixel(1, 0, ~recorded.pixel(1, 0));
    Bytes edited = bytes;
    std::copy(changed.bits.begin(), changed.bits.end(), edited.begin() + rowsAt);
    writeTemp(edited);
    // 0 to 90: turned from the pattern read first, without reading.
    expectPattern(*select(kPlayQuarterTurn | kPlayTurn90), turnedReference(recorded, 90));
    // 90 to 270: read again, and turned from the recorded pattern.
    expectPattern(*select(kPlayQuarterTurn), turnedReference(changed, 270));
    takeCalls();
    // The same angle again: the brush made is taken as it is.
    expectPattern(*select(kPlayQuarterTurn), turnedReference(changed, 270));
    const Log calls = takeCalls();
    // Just the selection and the deselection are logged: no creation, and no colours either, since
    // a 32-bit pattern is not monochrome.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].starts_with("SelectObject old")) << calls[0];
}

// Red-on-blue patterns filling a box of a memory DC through the system's GDI.
class PatternPixels : public DrawingTest {
protected:
    // The cached brushes are released here because this destructor runs before that of
    // DrawingTest, while the context is still there to release them through.
    ~PatternPixels() override { jpCacheReleaseAll(*ctx); }

    static constexpr DWORD kRedPixel = 0xFF0000, kBluePixel = 0x0000FF;

    // A colour table, the pattern's brush and a PATCOPY fill of the box with
    // it, played in turn. The table follows a one-byte record: a reference
    // of 0 names none.
    void fill(const Dib& pattern, LONG x, LONG y, LONG width, LONG height) {
        const EmptyRecord nop{kRecordNop39};
        const ColorTable table{{1, 2, 0}, {RedOnBlue::kBlueEntry, RedOnBlue::kRedEntry}};
        Brush brush;
        brush.head.kind = kBrushPattern;
        // The offset is worked out by hand as the sizes of the two records before the brush. It
        // must match where the brush really lands, since the blit names the brush by this number.
        brush.head.ownOffset = static_cast<DWORD>(journal_test::serialise(nop).size() + journal_test::serialise(table).size());
        brush.pattern = codedBitmap(pattern.width, pattern.height, 1, pattern.bits, 0, 1);
        Blit blit;
        blit.head.rop4 = 0xF0F0;
        blit.head.brush = brush.head.ownOffset;
        const LONG box[4] = {x, y, width, height};
        std::copy(box, box + 4, blit.head.destination);
        // The size table gets one entry, the length of the coded pattern, which patternFits
        // compares with the record's length.
        openRecords({nop, table, brush, blit}, {static_cast<DWORD>(brush.pattern.data.size())});
        ASSERT_EQ(playAll(), kPlayOk);
    }
    // Every pixel of the box shows the pattern tiled from the DC's origin.
    void expectTiled(const Dib& pattern, const RECT& box) {
        int wrong = 0;
        for (LONG y = box.top; y < box.bottom; ++y)
            for (LONG x = box.left; x < box.right; ++x) {
                // Tiles are counted from the DC's origin, not from the corner of the box: in a box
                // starting at y = 39, the first row shows pattern row 39 % 8 = 7.
                const bool set = pattern.pixel(static_cast<DWORD>(x % pattern.width), static_cast<DWORD>(y % pattern.height));
                wrong += pixel(x, y) != (set ? kRedPixel : kBluePixel);
            }
        EXPECT_EQ(wrong, 0);
        const LONG area = (box.right - box.left) * (box.bottom - box.top);
        // Every pixel outside the box must still be white, so the DC has to be white before the
        // fill.
        EXPECT_EQ(countOutside(box, 0xFFFFFF), kWidth * kHeight - area);
    }
};

TEST_F(PatternPixels, AMonochromePatternFillsRedOnBlue) {
    const Dib pattern = randomDib(8, 8, 1, 5);
    fill(pattern, 40, 24, 20, 12);
    expectTiled(pattern, {40, 24, 60, 36});
    const std::vector<std::string> colours = callsStartingWith("Set");
    EXPECT_NE(std::find(colours.begin(), colours.end(), "SetTextColor 0000ff"), colours.end()) << "entry 1, red";
    EXPECT_NE(std::find(colours.begin(), colours.end(), "SetBkColor ff0000"), colours.end()) << "entry 0, blue";
}

TEST_F(PatternPixels, OnATurnedPageThePatternTurnsWithTheBox) {
    const Dib pattern = randomDib(8, 8, 1, 6);
    struct Case {
        DWORD playFlags;
        int angle;
        RECT turned;  // {40, 24, 20, 12} turned with the pivot 99
    };
    // At 90 degrees the old y range 24 to 36 becomes the x range, and x from 40 to 60 becomes y
    // from 99 - 60 = 39 to 99 - 40 = 59. At 270 degrees x runs from 99 - 36 = 63 to 99 - 24 = 75,
    // and y takes over 40 to 60.
    const Case cases[] = {
        {kPlayQuarterTurn | kPlayTurn90, 90, {24, 39, 36, 59}},
        {kPlayQuarterTurn, 270, {63, 40, 75, 60}},
    };
    for (const Case& c : cases) {
        // The fill of the case before is wiped, as expectTiled counts white pixels outside the new
        // box.
        PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
        ctx->playFlags = c.playFlags;
        ctx->rotationPivot = 99;
        fill(pattern, 40, 24, 20, 12);
        expectTiled(turnedReference(pattern, c.angle), c.turned);
        // Both cases put their brush at the same offset, so the brush made for one angle is
        // released before the next journal is played.
        jpCacheReleaseAll(*ctx);
    }
}

TEST_F(Brushes, DamagedBrushRecordsAreError1AndDefineNothing) {
    constexpr DWORD kCodedBytes = 16;  // 2 x 2 pixels of 32 bits are stored as they are
    struct Case {
        const char* name;
        bool pattern;
        std::size_t at;  // from the record's type byte
        DWORD value;
    };
    // Kind 0 is the solid brush, which has no record form. The length 0x7FFFFFFF passes
    // patternFits, which checks only that the bitmap is inside the length, so it has to fail later
    // in the reading. A length of 20 + 15 = 35 leaves 15 bytes for 16 coded ones.
    const Case cases[] = {
        {"kind 0", false, 5, 0},
        {"kind 4", false, 5, 4},
        {"a pattern length past the journal", true, 7, 0x7FFFFFFF},
        {"a pattern length shorter than its bitmap header", true, 7, 19},
        {"a pattern length one short of its coded data", true, 7, 20 + kCodedBytes - 1},
        {"a size index past the size table", true, 11, 1},
        {"a pattern width of 0", true, 19, 0},
    };
    for (const Case& c : cases) {
        ObjectJournal journal;
        const DWORD brush = journal.define(c.pattern ? patternBrush(journal, 32, 2, 2) : hatchBrush(1, 2, HS_CROSS));
        journal.endPage();
        Bytes bytes = journal.finish();
        if (c.pattern)
            bytes = patched32(bytes, brush + c.at, c.value);
        else
            bytes.at(brush + c.at) = static_cast<BYTE>(c.value);
        // Only the low byte of the kind is patched for a hatch, while pattern fields are patched
        // as 32-bit values.
        start(bytes);
        EXPECT_EQ(playAt(brush), 1) << c.name;
        // A bad kind is refused before a definition is made; a bad pattern body has its new
        // definition removed again. Either way the table must hold nothing under this offset.
        EXPECT_EQ(jpObjectFind(*ctx, kObjectBrush, brush), nullptr) << c.name;
        shutdown();
    }
}

}  // namespace
}  // namespace player_test
