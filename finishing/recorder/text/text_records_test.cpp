// Text records, their fonts and the TrueType files they embed, read back
// through the journal library. Fonts come from the graphics engine; the
// engine's font file can be taken away to see a font without one.
#include "drawing/drawing_test_support.h"
#include "text/font_records.h"
#include "job/object_caches.h"
#include "job/recorder_entries.h"
#include "text/recorder_escapes.h"

#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <finishing/private_heap.h>
#include <settings/host_object.h>
#include <win/errors.h>

#include <cstring>
#include <map>

namespace {

// Draws short strings through jfTextOut, reads the journal back as records and checks advances,
// flags, colours, fonts and embedded files against worked values. A switch makes the engine's font
// file lookup come back empty, and a scripted host callback answers the substitution queries; both
// are globals that the fixture clears after a test. Text, font and file records are joined by
// their journal offsets. Font records are cached across calls, so tests that need a fresh one free
// the caches first.
bool noFontFiles = false;

}  // namespace

// The __real_ and __wrap_ names belong to the linker's --wrap option: with it, calls to the
// engine's function land in the wrapper, which passes them on through the __real_ name. Without
// the option in the link step the __real_ symbol is not resolved.
extern "C" PVOID __real_FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size) noexcept;
extern "C" PVOID __wrap_FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size) noexcept {
    if (!noFontFiles) return __real_FONTOBJ_pvTrueTypeFontFile(font, size);
    if (size != nullptr) *size = 0;
    return nullptr;
}

namespace {

using namespace jf_test;
using journal::Font;
using journal::Text;
using journal::TrueTypeFile;

BRUSHOBJ solid(ULONG colour) { return BRUSHOBJ{colour, nullptr, 0}; }

std::u16string familyOf(FONTOBJ* font) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    return std::u16string(jf::metricsName(*ifi, ifi->dpwszFamilyName));
}

// A device-font list entry for the face of an engine font.
Bytes deviceFontEntry(FONTOBJ* font, BYTE extraFlags = 0) {
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    // The entry starts zeroed, so a family cut to 31 characters (bytes 0 to 61) still ends in a
    // terminator at byte 62.
    Bytes entry(jf::kDeviceFontEntryBytes, 0);
    const std::u16string family = familyOf(font);
    std::memcpy(entry.data(), family.data(), std::min<std::size_t>(family.size(), 31) * 2);
    // The weight goes in low byte first: 700 is 0x02BC, so byte 64 gets 0xBC and byte 65 gets
    // 0x02.
    entry[64] = static_cast<BYTE>(ifi->usWinWeight);
    entry[65] = static_cast<BYTE>(ifi->usWinWeight >> 8);
    entry[66] = ifi->jWinCharSet;
    entry[67] = ifi->jWinPitchAndFamily;
    // The low two bits of flInfo are kept as they are, and the value 4 tells of
    // FM_INFO_ARB_XFORMS. extraFlags is ORed in, so it can only add bits to the face's own.
    entry[68] = static_cast<BYTE>((ifi->flInfo & 3) | ((ifi->flInfo & FM_INFO_ARB_XFORMS) ? 4 : 0) | extraFlags);
    return entry;
}

// The rendering host's substitution answers, scripted.
struct SubstitutionHost {
    // What the kind 11 call returns; 0 plays a failed query, whatever the count says.
    LONG countAnswer = 1;
    DWORD count = 0;
    // The length the host claims for its list, kept apart from the characters so that a test can
    // claim more than the capacity it was given.
    BYTE listCount = 0;
    std::vector<WORD> characters;
    int countQueries = 0, listQueries = 0;
    // Capacity and face name as found in the last kind 12 block, for checking what the recorder
    // asked.
    BYTE capacitySeen = 0;
    std::u16string faceSeen;
};
// Points at an object local to a test, so it must be set before the first query and must not be
// used after that test.
SubstitutionHost* scripted = nullptr;

// Kind 11 asks for the number of substitution characters, written to the block's first four bytes;
// kind 12 asks for the list. In the kind 12 block the face name starts at 0, the capacity is byte
// 76, the claimed length goes to byte 77 and the characters follow from byte 78. Other kinds
// answer 0.
LONG scriptedQuery(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void* block) noexcept {
    auto* b = static_cast<BYTE*>(block);
    if (kind == 11) {
        ++scripted->countQueries;
        std::memcpy(b, &scripted->count, 4);
        return scripted->countAnswer;
    }
    if (kind != 12) return 0;
    ++scripted->listQueries;
    scripted->capacitySeen = b[76];
    scripted->faceSeen.assign(reinterpret_cast<const char16_t*>(b));
    b[77] = scripted->listCount;
    // The copy stops at the capacity even when the script lists more, so the caller's block isn't
    // overrun; a claimed length above the capacity is still reported.
    for (std::size_t i = 0; i < scripted->characters.size() && i < b[76]; ++i)
        std::memcpy(b + 78 + 2 * i, &scripted->characters[i], 2);
    return 1;
}

// A device font's metrics as a driver answers DrvQueryFont: family and face "Arial".
Bytes deviceMetrics() {
    const std::u16string name = u"Arial";
    // Metrics and name share one block. The name adds (5 + 1) * 2 = 12 bytes, of which the last
    // two stay zero and end it.
    Bytes bytes(sizeof(IFIMETRICS) + (name.size() + 1) * 2, 0);
    IFIMETRICS ifi{};
    ifi.cjThis = static_cast<ULONG>(bytes.size());
    // Family and face offsets lead to the one name right behind the structure. They count bytes
    // from the structure's start, and the name has to lie within cjThis to be found.
    ifi.dpwszFamilyName = sizeof(IFIMETRICS);
    ifi.dpwszFaceName = sizeof(IFIMETRICS);
    ifi.dpwszStyleName = 0;
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.jWinPitchAndFamily = 0x22;
    ifi.usWinWeight = 700;
    ifi.fsSelection = FM_SEL_BOLD;
    ifi.fwdUnitsPerEm = 1000;
    ifi.fwdWinAscender = 900;
    ifi.fwdWinDescender = 200;
    ifi.fwdAveCharWidth = 500;
    ifi.fwdMaxCharInc = 1000;
    std::memcpy(bytes.data(), &ifi, sizeof ifi);
    std::memcpy(bytes.data() + sizeof(IFIMETRICS), name.data(), name.size() * 2);
    return bytes;
}

class TextRecordTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        noFontFiles = false;
    }
    void TearDown() override {
        noFontFiles = false;
        scripted = nullptr;
        DrawingTest::TearDown();
    }

    // Draws a run of glyphs of the font at positions.
    BOOL text(FONTOBJ* font, std::vector<POINTL> positions, FLONG accel = SO_HORIZONTAL, ULONG increment = 0,
              RECTL background = {}, RECTL* opaque = nullptr, BRUSHOBJ* opaqueBrush = nullptr, RECTL* extra = nullptr) {
        // One handle does for all glyphs, since with pwszOrg set the characters are taken from the
        // string. The recorder reads one character a glyph, so a test may pass at most as many
        // positions as characters_ holds, eight by default.
        std::vector<HGLYPH> glyphs(positions.size(), 36);
        dxtest::EngineRun run(glyphs, positions);
        STROBJ* so = run.so();
        // These replace what the run set up, so that a case decides direction, increment and
        // background itself.
        so->flAccel = accel;
        so->ulCharInc = increment;
        so->rclBkGround = background;
        so->pwszOrg = characters_.data();
        BRUSHOBJ black = solid(0);
        return jfTextOut(device(), so, font, nullptr, extra, opaque, &black, opaqueBrush, nullptr, 0x0D0D);
    }
    void withHost(SubstitutionHost& answers) {
        // Only the address is kept: the caller's object must live until the last text call of the
        // test.
        scripted = &answers;
        host_.pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&scriptedQuery);
        pdev()->pHostObject = &host_;
        state_->substitutionAllowed = 1;  // as a PDEV's enabling leaves it
    }
    // The pointers go into the vector passed in, so it must be a named one that outlives them, not
    // the result of a call used in place.
    std::vector<const Text*> texts(const std::vector<Drawn>& drawn) {
        std::vector<const Text*> out;
        for (const Drawn& d : drawn)
            if (const Text* t = std::get_if<Text>(&d.record)) out.push_back(t);
        return out;
    }
    // Keyed by journal offset because a text record's head.font is the offset of its font record;
    // looking it up with at() thus also fails a test whose reference leads nowhere.
    std::map<DWORD, const Font*> fonts(const std::vector<Drawn>& drawn) {
        std::map<DWORD, const Font*> out;
        for (const Drawn& d : drawn)
            if (const Font* f = std::get_if<Font>(&d.record)) out[d.offset] = f;
        return out;
    }
    int count(const std::vector<Drawn>& drawn, BYTE type) {
        int n = 0;
        for (const Drawn& d : drawn) n += journal::recordType(d.record) == type;
        return n;
    }

    dxtest::MachineRoot root_;
    ds::HostObject host_{};
    std::u16string characters_ = u"ABCDEFGH";
};

TEST_F(TextRecordTest, AdvancesRunAlongTheBaselineToTheBackgroundsEdge) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    struct Case {
        const char* name;
        std::vector<POINTL> positions;
        FLONG accel;
        ULONG increment;
        RECTL background;
        std::vector<LONG> advances;
        POINTL baseline;
    };
    // The last advance is the gap to the background's edge: 140 - 125 = 15 forward, 160 - 175 =
    // -15 reversed. In the fixed pitch case the positions become 10, 30, 50, so the advances are
    // 20, 20 and 80 - 50 = 30. For the glyph past its background 5 - 10 = -5 is raised to 1.
    const Case cases[] = {
        {"horizontal", {{100, 50}, {110, 50}, {125, 50}}, SO_HORIZONTAL, 0, {90, 10, 140, 60}, {10, 15, 15}, {25, 0}},
        {"reversed", {{200, 50}, {190, 50}, {175, 50}}, SO_HORIZONTAL | SO_REVERSED, 0, {160, 10, 210, 60},
         {10, 15, -15}, {-25, 0}},
        {"vertical", {{50, 100}, {50, 112}, {50, 130}}, SO_VERTICAL, 0, {40, 90, 60, 150}, {12, 18, 20}, {0, 30}},
        {"diagonal, distances rounded up", {{0, 0}, {1, 1}, {3, 3}}, 0, 0, {0, 0, 9, 9}, {2, 3, 1}, {3, 3}},
        {"fixed pitch", {{10, 10}, {0, 0}, {0, 0}}, SO_HORIZONTAL, 20, {0, 0, 80, 30}, {20, 20, 30}, {40, 0}},
        {"one glyph", {{10, 10}}, SO_HORIZONTAL, 0, {0, 0, 30, 30}, {20}, {0, 0}},
        {"one glyph past its background", {{10, 10}}, SO_HORIZONTAL, 0, {0, 0, 5, 30}, {1}, {0, 0}},
        // With an increment each glyph lands one increment on from the last
        // along the writing direction, whatever the engine's positions say:
        // down a vertical string, up a reversed one, left along a reversed
        // horizontal one. A turned string's glyphs keep their own places
        // (30 degrees up the page: distances of 19.7 and 40.3, rounded up).
        {"vertical, fixed pitch", {{50, 100}, {0, 0}, {0, 0}}, SO_VERTICAL, 20, {40, 90, 60, 170}, {20, 20, 30}, {0, 40}},
        {"vertical reversed, fixed pitch", {{50, 200}, {0, 0}, {0, 0}}, SO_VERTICAL | SO_REVERSED, 20, {40, 130, 60, 210},
         {20, 20, -30}, {0, -40}},
        {"horizontal reversed, fixed pitch", {{200, 50}, {0, 0}, {0, 0}}, SO_HORIZONTAL | SO_REVERSED, 15,
         {150, 10, 210, 60}, {15, 15, -20}, {-30, 0}},
        {"turned, with an increment", {{0, 0}, {17, -10}, {35, -20}}, 0, 20, {0, -40, 60, 10}, {20, 21, 1}, {35, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one font, whose record is written only when the document lacks it.
        // Without dropping the caches the later cases would meet the first case's baseline vector.
        jf::freeCaches(*state_);
        const std::size_t before = drawn().size();
        ASSERT_TRUE(text(font.fo(), c.positions, c.accel, c.increment, c.background));
        const std::vector<Drawn> all = records();
        const std::vector<const Text*> t = texts(all);
        ASSERT_FALSE(t.empty());
        // The journal grows from case to case, so the newest text record is this case's.
        const Text& last = *t.back();
        EXPECT_EQ(last.head.x, c.positions[0].x);
        EXPECT_EQ(last.head.y, c.positions[0].y);
        EXPECT_EQ(last.head.count, c.positions.size());
        EXPECT_EQ(last.advances, c.advances);
        EXPECT_EQ(last.characters, characters_.substr(0, c.positions.size()));
        EXPECT_EQ((last.head.flags & journal::kTextFixedPitch) != 0, c.increment != 0);
        EXPECT_EQ(last.characterIncrement, c.increment);
        // The font record written for this call carries the baseline vector.
        const Font* f = fonts(all).at(last.head.font);
        EXPECT_EQ(f->head.baseline[0], c.baseline.x);
        EXPECT_EQ(f->head.baseline[1], c.baseline.y);
        EXPECT_GT(drawn().size(), before);
    }
    journal();
}

TEST_F(TextRecordTest, ALongStringIsEnumeratedInTheEnginesBatches) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    // Enough glyphs that the engine doesn't offer them in one array, which forces the walk through
    // STROBJ_bEnumPositionsOnly.
    constexpr LONG kGlyphs = 600;
    std::vector<POINTL> at;
    for (LONG i = 0; i < kGlyphs; ++i) at.push_back({7 * i, 100});
    dxtest::EngineRun run(std::vector<HGLYPH>(kGlyphs, 36), at);
    STROBJ* so = run.so();
    ASSERT_EQ(so->pgp, nullptr);  // more than one batch
    so->flAccel = SO_HORIZONTAL;
    // The last glyph stands at 7 * 599 = 4193 and the edge at 4200, so even the final advance is
    // 7, and a glyph lost or repeated between batches would show.
    so->rclBkGround = {0, 60, 7 * kGlyphs, 110};
    BRUSHOBJ black = solid(0);
    ASSERT_TRUE(jfTextOut(device(), so, font.fo(), nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    const std::vector<Drawn> drawn = records();
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 1u);
    std::vector<LONG> expected(kGlyphs, 7);
    EXPECT_EQ(t[0]->advances, expected);
    // The handle 36 given to the run is 0x24.
    EXPECT_EQ(t[0]->characters, std::u16string(kGlyphs, u'\x24'));  // no string: the glyph handles
}

TEST_F(TextRecordTest, ACallWithoutAFontWritesNoCharacters) {
    ASSERT_TRUE(text(nullptr, {{5, 6}, {15, 6}}));
    const std::vector<Drawn> drawn = records();
    // The text record stands alone: with no font there is no font record to refer to, and no clip
    // was passed either.
    ASSERT_EQ(drawn.size(), 1u);
    const Text& t = as<Text>(drawn[0]);
    EXPECT_EQ(t.head.font, 0u);
    EXPECT_EQ(t.head.count, 0u);
    EXPECT_TRUE(t.characters.empty());
    EXPECT_TRUE(t.advances.empty());
    EXPECT_EQ(t.head.flags, journal::kTextAdvances);
}

TEST_F(TextRecordTest, ColoursOpaqueAndExtraRectangles) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    RECTL opaque{1, 2, 300, 40};
    BRUSHOBJ grey = solid(0x808080);
    // The third, all-zero rectangle ends the list and must not turn up in the record.
    RECTL extra[3] = {{0, 30, 100, 32}, {0, 35, 100, 36}, {}};
    ASSERT_TRUE(text(font.fo(), {{10, 30}, {30, 30}}, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT, 0, {0, 0, 50, 40},
                     &opaque, &grey, extra));
    const std::vector<Drawn> drawn = records();
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 1u);
    // The increment is 0, so the fixed-pitch flag stays off.
    EXPECT_EQ(t[0]->head.flags, journal::kTextAdvances | journal::kTextExtraRects | journal::kTextOpaqueRect);
    EXPECT_EQ(t[0]->head.opaque, 0x808080u);
    EXPECT_EQ(t[0]->head.foreground, 0u);
    EXPECT_EQ(t[0]->head.accelerators, SO_HORIZONTAL | SO_FLAG_DEFAULT_PLACEMENT);
    EXPECT_EQ(t[0]->opaque, (journal::Rect{1, 2, 300, 40}));
    EXPECT_EQ(t[0]->extras, (std::vector<journal::Rect>{{0, 30, 100, 32}, {0, 35, 100, 36}}));
}

TEST_F(TextRecordTest, AMonochromeDeviceGivesItsPalettesColour) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    state_->monochromePalette = 1;
    std::vector<HGLYPH> glyphs{36};
    dxtest::EngineRun run(glyphs, {{0, 0}});
    // On such a device the brush colour is a palette index, so 1 has to come out as white and not
    // as the value 1.
    BRUSHOBJ index1 = solid(1);
    ASSERT_TRUE(jfTextOut(device(), run.so(), font.fo(), nullptr, nullptr, nullptr, &index1, nullptr, nullptr, 0x0D0D));
    const std::vector<Drawn> drawn = records();
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->head.foreground, 0xFFFFFFu);
}

// ---- transforms ------------------------------------------------------------

TEST(FontTransform, PlainRotationsAndScalesKeepTheirLengthsOthersTheirMatrix) {
    // At this scale 2048 units per em give 20.48, kept as 20, and an average width of 1000 gives
    // 10.
    constexpr float k = 0.01f;
    struct Case {
        const char* name;
        XFORML m;
        LONG averageCharWidth;
        bool general;
        LONG emHeight, averageWidth, vx, vy;
    };
    // Plain cases hold device pixels: stretching doubles the width vector to 20 while the em
    // height stays 20, and among them only that case sets averageWidth. General cases keep font
    // units, so 2048 and 1000, and leave the scaling to the matrix. The last case is general
    // because 1000 * 0.0001 = 0.1 pixel would round to no width at all.
    const Case cases[] = {
        {"identity scale", {k, 0, 0, k, 0, 0}, 1000, false, 20, 0, 10, 0},
        {"turned 90 degrees", {0, -k, k, 0, 0, 0}, 1000, false, 20, 0, 0, -10},
        {"mirrored", {-k, 0, 0, k, 0, 0}, 1000, true, 2048, 0, 1000, 0},
        {"sheared", {k, 0, 2 * k, k, 0, 0}, 1000, true, 2048, 1000, 1000, 0},
        {"stretched", {2 * k, 0, 0, k, 0, 0}, 1000, false, 20, 20, 20, 0},
        {"no average width", {k, 0, 0, k, 0, 0}, 0, true, 2048, 0, 0, 0},
        {"average width under half a pixel", {0.0001f, 0, 0, 0.0001f, 0, 0}, 1000, true, 2048, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const jf::FontTransform t = jf::fontTransform(c.m, 2048, c.averageCharWidth);
        EXPECT_EQ(t.general, c.general);
        EXPECT_EQ(t.emHeight, c.emHeight);
        EXPECT_EQ(t.averageWidth, c.averageWidth);
        EXPECT_EQ(t.averageVector[0], c.vx);
        EXPECT_EQ(t.averageVector[1], c.vy);
    }
}

TEST(FontTransform, HugeMatricesAreClampedNotWrapped) {
    // The em height would be about 2e33, far beyond a LONG, and converting such a float directly
    // is undefined in C++. A positive height is what a value limited beforehand gives.
    const jf::FontTransform t = jf::fontTransform({1e30f, 0, 0, 1e30f, 0, 0}, 2048, 1000);
    EXPECT_FALSE(t.general);
    EXPECT_GT(t.emHeight, 0);
}

TEST_F(TextRecordTest, ARotatedFontIsPlainAMirroredOneCarriesItsMatrix) {
    const XFORM turned{0, -1, 1, 0, 0, 0};
    const XFORM mirrored{-1, 0, 0, 1, 0, 0};
    dxtest::EngineFont plain(dxtest::logFont(u"DejaVu Sans", -40), &turned);
    dxtest::EngineFont mirror(dxtest::logFont(u"DejaVu Sans", -40), &mirrored);
    ASSERT_NE(plain.fo(), nullptr);
    ASSERT_NE(mirror.fo(), nullptr);
    // No direction flags are passed: the glyphs climb the page, as the turned font writes.
    ASSERT_TRUE(text(plain.fo(), {{100, 100}, {100, 80}}, 0));
    ASSERT_TRUE(text(mirror.fo(), {{100, 100}, {80, 100}}, 0));
    const std::vector<Drawn> drawn = records();
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 2u);
    const Font* a = fonts(drawn).at(t[0]->head.font);
    const Font* b = fonts(drawn).at(t[1]->head.font);
    EXPECT_EQ(a->head.hasTransform, 0);
    // A rotation keeps lengths, so the em height is still the 40 pixels asked for, give or take
    // rounding.
    EXPECT_NEAR(a->head.emHeight, 40, 1);
    EXPECT_EQ(b->head.hasTransform, 1);
    // A general record keeps its height in font units, and the sign of the first matrix value
    // carries the mirroring.
    EXPECT_EQ(b->head.emHeight, FONTOBJ_pifi(mirror.fo())->fwdUnitsPerEm);
    EXPECT_LT(b->transform[0], 0.0f);
}

// ---- fonts and their files -----------------------------------------------

TEST_F(TextRecordTest, AFontRecordDescribesTheFace) {
    LOGFONTW lf = dxtest::logFont(u"DejaVu Sans", -40, 700, true);
    dxtest::EngineFont font(lf);
    ASSERT_NE(font.fo(), nullptr);
    ASSERT_TRUE(text(font.fo(), {{0, 0}, {20, 0}}));
    const std::vector<Drawn> drawn = records();
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 1u);
    const Font& f = *fonts(drawn).at(t[0]->head.font);
    const IFIMETRICS* ifi = FONTOBJ_pifi(font.fo());
    const FLONG type = font.fo()->flFontType;
    // The engine may fake bold on a lighter face. The expected weight is then 300 more, at most
    // 1000: 400 becomes 700, 800 becomes 1000. A real bold face keeps its own weight.
    WORD weight = ifi->usWinWeight;
    if (type & FO_SIM_BOLD) weight = static_cast<WORD>(std::min(weight + 300, 1000));
    EXPECT_EQ(f.head.ownOffset, t[0]->head.font);
    EXPECT_EQ(f.head.weight, weight);
    // Bit 0 means italic, whether the face has it or the engine slants it.
    EXPECT_EQ(f.head.style & 1, ((ifi->fsSelection & FM_SEL_ITALIC) || (type & FO_SIM_ITALIC)) ? 1 : 0);
    EXPECT_EQ(f.head.outPrecision, 4);
    EXPECT_EQ(f.head.quality, 2);
    EXPECT_EQ(f.head.deviceFont, 0);
    EXPECT_EQ(f.family, familyOf(font.fo()));
    EXPECT_EQ(f.head.charSet, ifi->jWinCharSet);
    EXPECT_EQ(f.head.pitchAndFamily, ifi->jWinPitchAndFamily);
}

TEST_F(TextRecordTest, AFontIsWrittenOnceADocumentAndItsFileOnceAJob) {
    dxtest::EngineFont small(dxtest::logFont(u"DejaVu Sans", -40));
    // The same face at another size needs its own font record but shares the file record.
    dxtest::EngineFont large(dxtest::logFont(u"DejaVu Sans", -80));
    ASSERT_TRUE(text(small.fo(), {{0, 0}, {20, 0}}));
    ASSERT_TRUE(text(small.fo(), {{0, 40}, {20, 40}}));
    ASSERT_TRUE(text(large.fo(), {{0, 80}, {40, 80}}));
    const std::vector<Drawn> drawn = records();
    EXPECT_EQ(count(drawn, journal::kRecordTrueTypeFile), 1);
    EXPECT_EQ(count(drawn, journal::kRecordFont), 2);
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->head.font, t[1]->head.font);
    EXPECT_NE(t[0]->head.font, t[2]->head.font);
    // The file record comes first in the journal because the font record that follows refers to it
    // by offset.
    const TrueTypeFile& file = as<TrueTypeFile>(drawn[0]);
    EXPECT_EQ(file.head.ownOffset, drawn[0].offset);
    // Binding the returned map to a reference keeps it alive for the lookups below.
    const auto& fontsByOffset = fonts(drawn);
    EXPECT_EQ(fontsByOffset.at(t[0]->head.font)->head.trueTypeFile, drawn[0].offset);
    EXPECT_EQ(fontsByOffset.at(t[2]->head.font)->head.trueTypeFile, drawn[0].offset);
    ULONG size = 0;
    const auto* bytes = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(small.fo(), &size));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(file.file, Bytes(bytes, bytes + size));
    // The stored size is one more than the file's, so a font without a file is stored as 1.
    EXPECT_EQ(file.head.bytesPlusOne, size + 1);
    journal();
}

TEST_F(TextRecordTest, AFaceThePrinterHasIsNotEmbedded) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    Bytes list = deviceFontEntry(font.fo());
    const Bytes other = [&] {
        Bytes e = deviceFontEntry(font.fo());
        // Changes the low byte of the first character, which is enough for the family name to
        // differ.
        e[0] = 'X';
        return e;
    }();
    // The other face goes in front, so the match is found only if the search goes on past the
    // first entry.
    list.insert(list.begin(), other.begin(), other.end());
    // The size announced is three bytes more than two entries; they make no whole entry, so the
    // count must stay 2.
    ASSERT_EQ(jfEscape(device(), jf::JFESC_DEVICEFONTS, static_cast<ULONG>(list.size() + 3), list.data(), 0, nullptr),
              1u);
    EXPECT_EQ(state_->deviceFontCount, 2u);
    ASSERT_TRUE(text(font.fo(), {{0, 0}, {20, 0}}));
    const std::vector<Drawn> drawn = records();
    EXPECT_EQ(count(drawn, journal::kRecordTrueTypeFile), 0);
    const std::vector<const Text*> t = texts(drawn);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(fonts(drawn).at(t[0]->head.font)->head.trueTypeFile, 0u);
}

TEST_F(TextRecordTest, AnOtherwiseEqualDeviceFontWithOtherTechnologyDoesNotStandIn) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    // The added bit touches only byte 68, so name, weight, character set and pitch still match the
    // face.
    Bytes entry = deviceFontEntry(font.fo(), 0x02);
    ASSERT_EQ(jfEscape(device(), jf::JFESC_DEVICEFONTS, static_cast<ULONG>(entry.size()), entry.data(), 0, nullptr),
              1u);
    ASSERT_TRUE(text(font.fo(), {{0, 0}, {20, 0}}));
    EXPECT_EQ(count(records(), journal::kRecordTrueTypeFile), 1);
}

TEST_F(TextRecordTest, AnEmbeddingOverrideEmbedsFacesThePrinterHas) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    Bytes entry = deviceFontEntry(font.fo());
    ASSERT_EQ(jfEscape(device(), jf::JFESC_DEVICEFONTS, static_cast<ULONG>(entry.size()), entry.data(), 0, nullptr),
              1u);
    // The entry handed over still matches the face; with the override set its file must be
    // embedded all the same.
    state_->embeddingOverride = 1;
    ASSERT_TRUE(text(font.fo(), {{0, 0}, {20, 0}}));
    EXPECT_EQ(count(records(), journal::kRecordTrueTypeFile), 1);
}

TEST_F(TextRecordTest, AFontWithoutAFileGetsAnEmptyFileRecord) {
    // The lookup answers null from here on, so the file record has no bytes and a stored size of 0
    // + 1.
    noFontFiles = true;
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_TRUE(text(font.fo(), {{0, 0}, {20, 0}}));
    const std::vector<Drawn> drawn = records();
    ASSERT_EQ(count(drawn, journal::kRecordTrueTypeFile), 1);
    const TrueTypeFile& file = as<TrueTypeFile>(drawn[0]);
    EXPECT_EQ(file.head.bytesPlusOne, 1u);
    EXPECT_TRUE(file.file.empty());
}

TEST_F(TextRecordTest, AFontWithoutMetricsFailsTheCall) {
    // This font object is not made by the engine, so no metrics stand behind it.
    FONTOBJ bare{};
    bare.iUniq = 77;
    std::vector<HGLYPH> glyphs{1};
    dxtest::EngineRun run(glyphs, {{0, 0}});
    BRUSHOBJ black = solid(0);
    EXPECT_FALSE(jfTextOut(device(), run.so(), &bare, nullptr, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    // The font is dealt with before the text record is begun, so the failed call leaves no
    // half-written record behind.
    EXPECT_TRUE(records().empty());
}

// ---- device fonts and their substitution characters -------------------------

class DeviceTextTest : public TextRecordTest {
protected:
    void SetUp() override {
        TextRecordTest::SetUp();
        // The metrics are held in a member so that their bytes outlive the font made from them,
        // which TearDown releases first.
        metrics_ = deviceMetrics();
        font_ = std::make_unique<dxtest::EngineFont>(reinterpret_cast<const IFIMETRICS*>(metrics_.data()), 1, 50);
        ASSERT_NE(font_->fo(), nullptr);
        ASSERT_TRUE(font_->fo()->flFontType & FO_TYPE_DEVICE);
    }
    void TearDown() override {
        font_.reset();
        TextRecordTest::TearDown();
    }
    const Font& fontOf(const std::vector<Drawn>& drawn, std::size_t i) {
        return *fonts(drawn).at(texts(drawn).at(i)->head.font);
    }
    Bytes metrics_;
    std::unique_ptr<dxtest::EngineFont> font_;
};

TEST_F(DeviceTextTest, SubstitutionCharactersAreBoundedByCapacityAndAnswer) {
    struct Case {
        const char* name;
        DWORD kind11;
        BYTE listCount;
        std::vector<WORD> listed;
        BYTE capacity;
        std::vector<WORD> recorded;
    };
    // The capacity passed to the host is its count, at most 255, so a count of 300 asks with 255.
    // The number recorded is the smaller of capacity and claimed length: in the second case 3 are
    // claimed, 2 fit and 2 are recorded.
    const Case cases[] = {
        {"all listed", 3, 3, {0x20AC, 0x017D, 0x017E}, 3, {0x20AC, 0x017D, 0x017E}},
        {"more answered than room", 2, 3, {0x20AC, 0x017D}, 2, {0x20AC, 0x017D}},
        {"capacity at most 255", 300, 1, {0x20AC}, 255, {0x20AC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubstitutionHost answers;
        answers.count = c.kind11;
        answers.listCount = c.listCount;
        answers.characters = c.listed;
        withHost(answers);
        jf::freeCaches(*state_);
        // A buffer left from the case before would be used again and no query made. It comes from
        // the private heap, so jfHeapFree has to release it.
        if (state_->substitutionBuffer != nullptr) jfHeapFree(state_->substitutionBuffer);
        state_->substitutionBuffer = nullptr;  // as a new job has it
        ASSERT_TRUE(text(font_->fo(), {{0, 0}, {30, 0}}));
        ASSERT_TRUE(text(font_->fo(), {{0, 60}, {30, 60}}));
        EXPECT_EQ(answers.countQueries, 1);  // one buffer a job
        EXPECT_EQ(answers.capacitySeen, c.capacity);
        EXPECT_EQ(answers.faceSeen, u"Arial");
        const std::vector<Drawn> drawn = records();
        const Font& f = fontOf(drawn, texts(drawn).size() - 1);
        EXPECT_EQ(f.head.deviceFont, 1);
        EXPECT_EQ(f.head.trueTypeFile, 0u);
        EXPECT_EQ(f.substitutions, c.recorded);
        EXPECT_EQ(f.head.substitutionCount, c.recorded.size());
    }
    EXPECT_EQ(count(records(), journal::kRecordTrueTypeFile), 0);
}

TEST_F(DeviceTextTest, AFailingCountQueryStopsTheQueriesForTheJob) {
    SubstitutionHost answers;
    answers.countAnswer = 0;
    withHost(answers);
    ASSERT_TRUE(text(font_->fo(), {{0, 0}, {30, 0}}));
    // Without this the second call would find the font already written and make no query anyway.
    // Now the record is written anew, so a single count query proves that the failure is
    // remembered.
    jf::freeCaches(*state_);
    ASSERT_TRUE(text(font_->fo(), {{0, 60}, {30, 60}}));
    EXPECT_EQ(answers.countQueries, 1);
    EXPECT_EQ(answers.listQueries, 0);
    const std::vector<Drawn> drawn = records();
    EXPECT_TRUE(fontOf(drawn, 0).substitutions.empty());
    EXPECT_TRUE(fontOf(drawn, 1).substitutions.empty());
}

TEST_F(DeviceTextTest, AGoldenSceneOfDeviceTextWithSubstitutions) {
    SubstitutionHost answers;
    answers.count = 3;
    answers.listCount = 3;
    answers.characters = {0x20AC, 0x017D, 0x017E};
    withHost(answers);
    RECTL opaque{90, 60, 400, 120};
    BRUSHOBJ white = solid(0xFFFFFF);
    // The literal is split because a hex escape takes in the hex digits that follow it, so the 5
    // would become part of the character. Joined, the string has eight characters, one for each
    // position below.
    characters_ = u"Price \x20AC" u"5";
    ASSERT_TRUE(text(font_->fo(), {{100, 100}, {125, 100}, {150, 100}, {175, 100}, {200, 100}, {225, 100}, {250, 100},
                                   {275, 100}},
                     SO_HORIZONTAL, 0, {90, 60, 310, 120}, &opaque, &white));
    // Metrics and substitution list are made up in the test, so the text's font doesn't hang on an
    // installed face.
    expectGolden("device_text.jnl", journal());
}

}  // namespace
