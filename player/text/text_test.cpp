// Text records: the DC set up for them, the string drawn in one call, in
// runs of substitute fonts, or glyph by glyph under a font's matrix.
#include "reader/file_access.h"
#include "frame/player_frame.h"
#include "imposition/side_order.h"
#include "testing/text_fixture.h"
#include "text/text_output.h"
#include "drawing/turning.h"

#include <render/private_escapes.h>
#include <win/strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using namespace player_test;

// Two characters for fonts to list as extra, with a gap between their values.
constexpr WCHAR kExtraA = 0x8140, kExtraB = 0x8145;

// A host that names a substitute for some characters.
struct Substitute {
    // The character as the record holds it, the code to draw in its place, and the face to draw it
    // in.
    WCHAR character;
    WCHAR code;
    std::u16string face;
};

// Lays an entry out by byte offsets rather than through the library's structure, so the tests also
// check the layout detailAt reads: character at 0, code at 2, face at 4. The face field is 32
// two-byte units, so the next field starts at 4 + 64 = 68, and a name given here must fit in it.
Bytes answerEntry(const Substitute& s) {
    Bytes e(player::kSubstDetailBytes);
    std::memcpy(&e[0], &s.character, 2);
    std::memcpy(&e[2], &s.code, 2);
    std::memcpy(&e[4], s.face.data(), 2 * s.face.size());
    // Weight, italic and character set of -1 leave the font's own values in place.
    const LONG keep = -1;
    for (std::size_t at : {68u, 72u, 76u}) std::memcpy(&e[at], &keep, 4);
    e[80] = VARIABLE_PITCH | FF_ROMAN;
    e[81] = 1;
    return e;
}

class TextPlayTest : public TextTest {
protected:
    // The host answers the substitution query with these entries, in this
    // order, or refuses with answer 0.
    void hostAnswers(std::vector<Substitute> entries, int answer = 1) {
        // The entries are captured by value because the player calls this long after hostAnswers
        // has returned; the counter and the query are the fixture's own.
        script.escape = [this, entries, answer](int escape, std::span<const BYTE> in, std::span<BYTE> out) {
            // Other escapes succeed without being counted.
            if (escape != rk::HOSTESC_QUERY) return 1;
            ++queries;
            query.assign(in.begin(), in.end());
            for (std::size_t k = 0; k < entries.size(); ++k) {
                const Bytes e = answerEntry(entries[k]);
                // Room in the output depends on how many extra characters the font lists, so an
                // entry that would not fit is left out. Entries are written even when the answer
                // is a refusal.
                if (player::kSubstQueryHeadBytes + (k + 1) * e.size() <= out.size())
                    std::copy(e.begin(), e.end(), out.begin() + player::kSubstQueryHeadBytes + k * e.size());
            }
            return answer;
        };
    }

    // A device font that lists extra characters is what jpDrawText needs before it tries
    // substitution. The default baseline (1, 0) is level, so runs are offset in x alone.
    journal::Font deviceFont(DWORD at, std::vector<WORD> extras, LONG baselineX = 1, LONG baselineY = 0) {
        journal::Font f = fontRecord(at, u"DejaVu Sans");
        f.head.deviceFont = 1;
        f.head.baseline[0] = baselineX;
        f.head.baseline[1] = baselineY;
        f.substitutions = std::move(extras);
        // Counted from the font's own list, as extras has been moved from by now.
        f.head.substitutionCount = static_cast<BYTE>(f.substitutions.size());
        return f;
    }

    // How often the substitution query was made, and the bytes of the last one.
    int queries = 0;
    Bytes query;
};

TEST_F(TextPlayTest, SubstitutedCharacterIsDrawnInItsOwnRun) {
    hostAnswers({{kExtraA, 0x2605, u"DejaVu Serif"}});
    TextJournal j;
    const DWORD font = j.add(deviceFont(j.next(), {kExtraA}));
    // The extra character in the middle splits the string into slots 0 0 1 0 0, so three runs at
    // offsets 0, 10 + 20 = 30 and 60.
    const std::u16string text{u'A', u'B', kExtraA, u'C', u'D'};
    j.add(textRecord(font, 1000, 2000, text, {10, 20, 30, 40, 50}));
    // The second record checks that the details are kept with the font and that the DC and the
    // substitute fonts are ready for use again after the first.
    j.add(textRecord(font, 1000, 3000, text, {10, 20, 30, 40, 50}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    const Log drawn = only(takeCalls(), {"ExtTextOutW", "ExtEscape 15206"});
    // 161 bytes are a head of 79 and one entry of 82, the same buffer serving both ways.
    EXPECT_EQ(drawn, (Log{"ExtEscape 15206 in=161 out=161", "ExtTextOutW 1000 2000 options=0 text=AB dx=10,20",
                          "ExtTextOutW 1030 2000 options=0 text=\\x2605 dx=30",
                          "ExtTextOutW 1060 2000 options=0 text=CD dx=40,50",
                          "ExtTextOutW 1000 3000 options=0 text=AB dx=10,20",
                          "ExtTextOutW 1030 3000 options=0 text=\\x2605 dx=30",
                          "ExtTextOutW 1060 3000 options=0 text=CD dx=40,50"}));
    EXPECT_EQ(queries, 1);
    // The query names the font: kind, face, weight, italic, character set, count.
    ASSERT_EQ(query.size(), 161u);
    EXPECT_EQ(query[0], rk::kQuerySubstDetail);
    // The face starts at byte 2 and takes 64 bytes, which puts the weight at 66; the count is the
    // head's last byte, at 78.
    EXPECT_EQ(query[2], 'D');
    EXPECT_EQ(query[66] | query[67] << 8, 400);
    EXPECT_EQ(query[78], 1);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, RunsFollowTheEscapement) {
    hostAnswers({{kExtraA, 0x2605, u"DejaVu Serif"}});
    TextJournal j;
    // A 3-4-5 triangle, so an advance of 300 moves a run about 180 to the right and 240 up, to
    // roughly 1180 1760.
    const DWORD font = j.add(deviceFont(j.next(), {kExtraA}, 3, -4));  // escapement atan2(4, 3)
    j.add(textRecord(font, 1000, 2000, std::u16string{u'A', u'B', kExtraA, u'C'}, {100, 200, 300, 400}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    const int e = player::jpVectorAngle(3, -4);
    // Repeats the arithmetic of runDirection, with its truncation to int, so the expected
    // positions agree to the unit.
    const double u = -e / 10.0 * 3.14159265358979323846 / 180.0;
    const int cx = static_cast<int>(std::cos(u) * 8192), sy = static_cast<int>(std::sin(u) * 8192);
    const auto at = [&](int a) {
        return std::to_string(1000 + MulDiv(a, cx, 8192)) + " " + std::to_string(2000 + MulDiv(a, sy, 8192));
    };
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW"}),
              (Log{"ExtTextOutW " + at(0) + " options=0 text=AB dx=100,200",
                   "ExtTextOutW " + at(300) + " options=0 text=\\x2605 dx=300",
                   "ExtTextOutW " + at(600) + " options=0 text=C dx=400"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, CharactersWithoutAnAnswerAreDrawnAsTheyAre) {
    // Two extra characters; the host answers only for the second.
    hostAnswers({{kExtraB, 0x2606, u"DejaVu Serif"}});
    TextJournal j;
    const DWORD font = j.add(deviceFont(j.next(), {kExtraB, kExtraA}));
    // The first character is listed as extra but has no answer, so it stays in slot 0 with its
    // recorded code. The slots differ from neighbour to neighbour, giving three runs at 10, 10 + 1
    // and 10 + 1 + 2.
    j.add(textRecord(font, 10, 20, std::u16string{kExtraA, kExtraB, u'Z'}, {1, 2, 3}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW"}),
              (Log{"ExtTextOutW 10 20 options=0 text=\\x8140 dx=1", "ExtTextOutW 11 20 options=0 text=\\x2606 dx=2",
                   "ExtTextOutW 13 20 options=0 text=Z dx=3"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, RefusedDetailsDrawTheStringWholeAndAreAskedOnce) {
    // The host fills in a usable entry and still answers 0, so the entry must be ignored.
    hostAnswers({{kExtraA, 0x2605, u"DejaVu Serif"}}, 0);
    TextJournal j;
    const DWORD font = j.add(deviceFont(j.next(), {kExtraA}));
    j.add(textRecord(font, 5, 6, std::u16string{u'A', kExtraA}, {7, 8}));
    // The second string needs the details again; the flag set by the refused query is what keeps
    // the count at one.
    j.add(textRecord(font, 5, 6, std::u16string{kExtraA}, {7}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // One call per string, with the recorded character and all the advances, since substitute
    // returned false.
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW"}),
              (Log{"ExtTextOutW 5 6 options=0 text=A\\x8140 dx=7,8", "ExtTextOutW 5 6 options=0 text=\\x8140 dx=7"}));
    EXPECT_EQ(queries, 1);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, RecordSetsTheDcUpAndFillsTheOpaqueRectangleFirst) {
    TextJournal j;
    const DWORD font = j.add(fontRecord(j.next(), u"DejaVu Sans"));
    journal::Text t = textRecord(font, 300, 400, u"Hi", {20, 20});
    // Added to the flags textRecord has set, so the record carries the optional parts together. A
    // part skipped or read in the wrong order would upset those after it.
    t.head.flags |= journal::kTextOpaqueRect | journal::kTextFixedPitch | journal::kTextExtraRects;
    // Both colours have a top byte that must not reach GDI: the log shows 00FF00 and 123456.
    t.head.opaque = 0xFF00FF00;
    t.head.foreground = 0xAA123456;
    t.opaque = {290, 350, 350, 410};
    t.characterIncrement = 20;
    t.extras = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    j.add(t);
    j.add(textRecord(0, 1, 2, u"x"));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    const Log calls = only(takeCalls(), {"SetBk", "SetText", "ExtTextOutW", "CreateFontIndirectW"});
    ASSERT_GE(calls.size(), 9u);
    // The first call creates the font; the nine after it belong to the first record.
    const Log first(calls.begin() + 1, calls.begin() + 10);
    EXPECT_TRUE(calls[0].starts_with("CreateFontIndirectW")) << calls[0];
    // Background mode 2 is OPAQUE and 1 is TRANSPARENT, alignment 24 is TA_BASELINE and option 2
    // is ETO_OPAQUE. The box comes as a call without text, and the string after it no longer has
    // the option.
    EXPECT_EQ(first, (Log{"SetBkMode 2", "SetBkColor 00FF00", "SetTextColor 123456", "SetTextAlign 24",
                          "SetTextJustification 0 1", "SetTextCharacterExtra 0",
                          "ExtTextOutW 300 400 options=2 rect=290,350,350,410 text=null", "SetBkMode 1",
                          "ExtTextOutW 300 400 options=0 text=Hi dx=20,20"}));
    // Font reference 0: the DC's own font, nothing realised.
    const Log last(calls.begin() + 10, calls.end());
    EXPECT_EQ(last.back(), "ExtTextOutW 1 2 options=0 text=x");
    EXPECT_TRUE(only(last, {"CreateFontIndirectW"}).empty());
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, GlyphIndicesKeepTheirOption) {
    TextJournal j;
    // The values are glyph numbers 0x24 and 0x25; the log prints them as the characters $ and %.
    // Option 16 is ETO_GLYPH_INDEX.
    journal::Text t = textRecord(0, 1, 2, u"\x0024\x0025");
    t.head.accelerators = player::kTextGlyphIndices;
    j.add(t);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW"}), (Log{"ExtTextOutW 1 2 options=16 text=$%"}));
    player::jpShutdownPlayer(*ctx, false);
}

// The matrix turns text to run up the page and doubles it: its x axis is (0, -2). The baseline is
// given apart from it, so a test can leave it at zero.
journal::Font matrixFont(DWORD at, LONG baselineX, LONG baselineY) {
    journal::Font f = fontRecord(at, u"DejaVu Sans");
    f.head.hasTransform = 1;
    f.transform = {0, -2, 2, 0};
    f.head.baseline[0] = baselineX;
    f.head.baseline[1] = baselineY;
    return f;
}

TEST_F(TextPlayTest, MatrixFontIsDrawnGlyphByGlyph) {
    TextJournal j;
    // The baseline (0, -10) is cut to unit length, (0, -1), so neither its 10 nor the matrix's 2
    // scales the advances: the glyphs stand at 200, 200 - 5 = 195 and 195 - 6 = 189.
    const DWORD font = j.add(matrixFont(j.next(), 0, -10));
    j.add(textRecord(font, 100, 200, u"abc", {5, 6, 7}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // The advanced mode is set once and left with the identity afterwards.
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW", "SetWorldTransform", "SetGraphicsMode", "ModifyWorldTransform"}),
              (Log{"SetGraphicsMode 2", "SetWorldTransform 0 -2 2 0 100 200", "ExtTextOutW 0 0 options=0 text=a",
                   "SetWorldTransform 0 -2 2 0 100 195", "ExtTextOutW 0 0 options=0 text=b",
                   "SetWorldTransform 0 -2 2 0 100 189", "ExtTextOutW 0 0 options=0 text=c",
                   "ModifyWorldTransform null mode=1", "SetGraphicsMode 1"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, GlyphsWithoutBaselineRunAlongTheMatrix) {
    TextJournal j;
    // With a zero baseline the direction comes from the matrix, and the second glyph of the longer
    // string stands at 200 - 8 = 192.
    const DWORD font = j.add(matrixFont(j.next(), 0, 0));
    j.add(textRecord(font, 100, 200, u"a", {8}));
    j.add(textRecord(font, 100, 200, u"ab", {8, 9}));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // The matrix's x axis is (0, -2): up the page.
    EXPECT_EQ(only(takeCalls(), {"SetWorldTransform"}),
              (Log{"SetWorldTransform 0 -2 2 0 100 200", "SetWorldTransform 0 -2 2 0 100 200",
                   "SetWorldTransform 0 -2 2 0 100 192"}));
    player::jpShutdownPlayer(*ctx, false);
}

// Plays the record at an offset again, with the page turned.
int replayTurned(player::PlayerContext& ctx, DWORD at, DWORD flags, LONG pivot) {
    // Set straight on the context, and left so after the call; a later replay sets its own.
    ctx.playFlags = flags;
    ctx.rotationPivot = pivot;
    // One byte past the record's start, because jpPlayText expects the type byte to have been
    // read.
    if (player::jpSeek(ctx.journal, &ctx, at + 1, FILE_BEGIN) != 0) return -1;
    return player::jpPlayText(ctx);
}

TEST_F(TextPlayTest, TurnedPagesTurnThePosition) {
    TextJournal j;
    // About a pivot of 4959 the quarter turn gives (4959 - 200, 100), and with kPlayTurn90 added
    // (200, 4959 - 100).
    const DWORD text = j.add(textRecord(0, 100, 200, u"T"));
    // Taking this y from the pivot gives 4959 + 0x7FFFFFF0, which is past the largest 32-bit
    // signed value.
    const DWORD far = j.add(textRecord(0, 0x7FFFFFF0, -0x7FFFFFF0, u"F"));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // Drops the calls of the upright play, so the log below holds the replays alone.
    takeCalls();
    ASSERT_EQ(replayTurned(*ctx, text, player::kPlayQuarterTurn, 4959), 0);
    ASSERT_EQ(replayTurned(*ctx, text, player::kPlayQuarterTurn | player::kPlayTurn90, 4959), 0);
    // Far positions wrap in 32 bits rather than overflow.
    ASSERT_EQ(replayTurned(*ctx, far, player::kPlayQuarterTurn, 4959), 0);
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW"}),
              (Log{"ExtTextOutW 4759 100 options=0 text=T", "ExtTextOutW 200 4859 options=0 text=T",
                   "ExtTextOutW " + std::to_string(static_cast<LONG>(4959u + 0x7FFFFFF0u)) + " " +
                       std::to_string(0x7FFFFFF0) + " options=0 text=F"}));
    player::jpShutdownPlayer(*ctx, false);
}

// Underline and strike-out come as rectangles after the string: filled in
// its colour, turned with the page.
TEST_F(TextPlayTest, ExtraRectanglesAreFilledInTheTextColourAfterTheString) {
    // Blits go into the same log as the text calls, so their order against the string can be
    // checked.
    gdi.patBlt = [](HDC, int x, int y, int w, int h, DWORD rop) noexcept -> BOOL {
        char line[96];
        std::snprintf(line, sizeof line, "PatBlt %d %d %d %d 0x%08X", x, y, w, h, static_cast<unsigned>(rop));
        recordCall(line);
        return TRUE;
    };
    TextJournal j;
    journal::Text t = textRecord(0, 100, 200, u"Hi");
    t.head.flags |= journal::kTextExtraRects;
    t.head.foreground = 0xAA123456;
    // Given as edges and logged as sizes: 10 to 60 is a width of 50, and 20 to 23 a height of 3.
    t.extras = {{10, 20, 60, 23}, {10, 12, 60, 14}};
    const DWORD at = j.add(t);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW", "PatBlt"}),
              (Log{"ExtTextOutW 100 200 options=0 text=Hi", "PatBlt 10 20 50 3 0x00F00021",
                   "PatBlt 10 12 50 2 0x00F00021"}));
    // Turned about 4959 the first line's y range 20 to 23 becomes x from 4936 to 4939, so width
    // and height change places.
    ASSERT_EQ(replayTurned(*ctx, at, player::kPlayQuarterTurn, 4959), 0);
    // The log also shows the brush put out of the DC before it is deleted.
    EXPECT_EQ(only(takeCalls(), {"ExtTextOutW", "CreateSolidBrush", "SelectObject", "PatBlt", "DeleteObject"}),
              (Log{"ExtTextOutW 4759 100 options=0 text=Hi", "CreateSolidBrush 0x123456 -> obj1", "SelectObject obj1",
                   "PatBlt 4936 10 3 50 0x00F00021", "PatBlt 4945 10 2 50 0x00F00021", "SelectObject stock",
                   "DeleteObject obj1"}));
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(TextPlayTest, BadCountsAreErrorsAndDrawNothing) {
    TextJournal tooMany;
    tooMany.add(textRecord(0, 1, 2, u"ab", {1, 2}));
    Bytes many = tooMany.finish();
    // The count, just past the text record's font, x and y.
    const Bytes head{20, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
    auto at = std::search(many.begin(), many.end(), head.begin(), head.end());
    ASSERT_NE(at, many.end());
    struct Row {
        // Twice 0x80000001 would wrap to 2 in 32 bits, a size this journal could supply, so that
        // row fails unless the product is made in 64 bits.
        const char* name;
        DWORD count;
    } rows[] = {{"past the journal", 0x10000}, {"2n overflows 32 bits", 0x80000001u}, {"all ones", 0xFFFFFFFFu}};
    for (const Row& row : rows) {
        // A fresh copy for each row, so that one bad count does not carry over to the next.
        Bytes bytes = many;
        // The count lies 13 bytes in: one for the type and four each for font, x and y.
        std::memcpy(&bytes[static_cast<std::size_t>(at - many.begin()) + 13], &row.count, 4);
        int played = -1;
        auto ctx = playJournal(bytes, tooMany.first(), tooMany.end(), played);
        // jpPlayText returns as soon as the read fails, before it sets the DC up, so the error
        // comes without a text call.
        EXPECT_EQ(played, 1) << row.name;
        EXPECT_TRUE(only(takeCalls(), {"ExtTextOutW"}).empty()) << row.name;
        player::jpShutdownPlayer(*ctx, false);
    }
}

}  // namespace
