/*
 * Exercises metric matching, name substitution and the code-page test against small font lists
 * built in memory. A Face describes one font; specOf gives it common metrics, so that fonts differ
 * only in the fields a case sets, and the resulting record becomes either a device font
 * (deviceFonts) or an engine realisation (TrueTypeFont). Expected results are 1-based positions in
 * the list handed to DeviceFontsPdev, with 0 for no font. ScoringHost plays the host through
 * static members, which have to be set before the matcher is called.
 */
#include "fontqueries/font_matching.h"
#include "gstate/graphics_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dxtest/engine_fonts.h>
#include "fonts/font_names.h"
#include "fonts/fonts_test_support.h"
#include <settings/host_object.h>

namespace pscore {
namespace {

using namespace pscore::testing;

struct Face {
    std::string psName;            // device fonts only
    std::u16string face, family;   // family: a list when it holds NULs
    BYTE charset = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    USHORT weight = 400;
    LONG italicAngle = 0;
    // With 0 the face becomes a database font, which the metric matcher passes over but name
    // substitution can still reach.
    DWORD modelBit = 1;
    bool fixed = false;
};

// An empty psName takes the face name, narrowed character by character, so such a face name has to
// be plain ASCII.
RecordSpec specOf(const Face& f) {
    RecordSpec spec;
    spec.psName = f.psName.empty() ? std::string(f.face.begin(), f.face.end()) : f.psName;
    spec.face = f.face;
    spec.family = f.family;
    IFIMETRICS& ifi = spec.ifi;
    ifi.fwdUnitsPerEm = 1000;
    ifi.fwdWinAscender = 800;
    ifi.fwdWinDescender = 200;
    ifi.fwdAveCharWidth = 500;
    ifi.fwdMaxCharInc = 1000;
    ifi.jWinCharSet = f.charset;
    ifi.jWinPitchAndFamily = f.pitchAndFamily;
    ifi.usWinWeight = f.weight;
    ifi.lItalicAngle = f.italicAngle;
    // An embedded NUL marks the family as a list, and the flag says so in the metrics. Times New
    // Roman in kDevice needs the explicit length 22 (15 + 1 + 5 + 1), because a string built from
    // the bare literal would end at the first NUL.
    if (f.family.find(u'\0') != std::u16string::npos) ifi.flInfo |= FM_INFO_FAMILY_EQUIV;
    spec.flags = f.fixed ? kDeviceFontFixedPitch : 0;
    spec.modelBit = f.modelBit;
    spec.widths.assign(4, 500);
    return spec;
}

// A TrueType realisation with the IFIMETRICS of a face.
struct TrueTypeFont {
    // Declared before font and so destroyed after it, because font is made from the IFIMETRICS
    // inside this buffer.
    ByteVector record;
    std::unique_ptr<dxtest::EngineFont> font;
    explicit TrueTypeFont(const Face& face, FLONG extra = 0) : record(buildRecord(specOf(face))) {
        font = std::make_unique<dxtest::EngineFont>(pdlRecordIfi(record.data()), 1, 40);
        // The matcher is for TrueType fonts, so the type is forced here; extra adds flags such as
        // FO_DBCS_FONT. A font without a FONTOBJ is left for the test's own null check.
        if (font->fo()) font->fo()->flFontType = FO_TYPE_TRUETYPE | extra;
    }
    FONTOBJ* fo() { return font->fo(); }
};

// Keeps the order of the faces, so faces[i] is the device font with index i + 1.
std::vector<ByteVector> deviceFonts(const std::vector<Face>& faces) {
    std::vector<ByteVector> records;
    for (const Face& f : faces) records.push_back(buildRecord(specOf(f)));
    return records;
}

// Four resident fonts of the model, one double-byte font, one database font.
const std::vector<Face> kDevice = {
    {"ArialMT", u"Arial", u"Arial"},
    {"Arial-BoldMT", u"Arial Bold", u"Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 700, 0, 2},
    {"TimesNewRomanPSMT", u"Times New Roman", std::u16string(u"Times New Roman\0Times\0", 22), ANSI_CHARSET,
     VARIABLE_PITCH | FF_ROMAN, 400, 0, 3},
    {"Courier", u"Courier", u"Courier", ANSI_CHARSET, FIXED_PITCH | FF_MODERN, 400, 0, 5, true},
    {"Ryumin-Light", u"Ryumin", u"Ryumin", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_ROMAN, 400, 0, 4},
    {"Helvetica", u"Helvetica", u"Helvetica", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 400, 0, 0},
};

TEST(DeviceFontMatching, ScoresPassByPass) {
    struct Case {
        const char* what;
        Face font;
        FLONG extra;
        DWORD result;
    };
    // The weight cases all share the Arial family: 800 lies 100 from Arial Bold's 700 but 400 from
    // Arial's 400, which gives font 2, while 300 is nearer to 400 and gives font 1. The last case
    // shows that a slant of -120 does not rule out the upright font of the same family.
    const Case cases[] = {
        {"exact name after the makers' suffixes", {"", u"Arial MT", u"Swiss"}, 0, 1},
        {"the family, then the weight", {"", u"Arial Black", u"Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 800}, 0, 2},
        {"the family, then the lighter weight", {"", u"Arial Narrow", u"Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 300}, 0, 1},
        {"a family of the device font's list", {"", u"Times", u"Times", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN}, 0, 3},
        {"charset, pitch and family", {"", u"Lucida Console", u"Lucida Console", ANSI_CHARSET, FIXED_PITCH | FF_MODERN}, 0, 4},
        {"a roman face goes to the roman font", {"", u"Georgia", u"Georgia", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN}, 0, 3},
        {"only the double-byte font for a double-byte face", {"", u"MS Mincho", u"MS Mincho", SHIFTJIS_CHARSET}, FO_DBCS_FONT, 5},
        {"italic against upright", {"", u"Arial Italic", u"Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 400, -120}, 0, 1},
    };
    for (const Case& c : cases) {
        DeviceFontsPdev t(deviceFonts(kDevice), 5);
        TrueTypeFont font(c.font, c.extra);
        ASSERT_NE(font.fo(), nullptr) << c.what;
        EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, font.fo()), c.result) << c.what;
    }
}

TEST(DeviceFontMatching, DatabaseFontsAreNeverMetricMatched) {
    DeviceFontsPdev t(deviceFonts(kDevice), 5);
    // Shares its face name with font 6, so only the missing model bit keeps that font from being
    // the answer.
    TrueTypeFont helvetica({"", u"Helvetica", u"Helvetica"});
    const DWORD result = pdlMatchDeviceFont(&t.pdev, helvetica.fo());
    EXPECT_NE(result, 6u);
    EXPECT_EQ(result, 1u) << "the first swiss font scores best";
    // With the database font alone in the list there is nothing left to score, and the answer is 0
    // rather than a poor match.
    DeviceFontsPdev onlyDatabase(deviceFonts({kDevice[5]}), 0);
    TrueTypeFont again({"", u"Helvetica", u"Helvetica"});
    EXPECT_EQ(pdlMatchDeviceFont(&onlyDatabase.pdev, again.fo()), 0u);
}

TEST(DeviceFontMatching, AFullTieGoesToTheEarliest) {
    const Face a{"DupA", u"Dup", u"Dup"}, b{"DupB", u"Dup", u"Dup"};
    // Courier comes first so that the expected 2 means the earliest of the tied fonts and not
    // simply the start of the list.
    DeviceFontsPdev t(deviceFonts({kDevice[3], a, b}));
    TrueTypeFont font({"", u"Dup Sans", u"Dup"});
    EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, font.fo()), 2u);
}

// A host that scores device fonts by name (driver query kind 41) and keeps
// what it was asked.
struct ScoringHost {
    // The state is static because the query is installed as a plain function pointer and ignores
    // its host argument.
    static inline std::map<std::string, LONG> scores;
    static inline LONG answer = 1;
    static inline std::vector<std::pair<DWORD, std::string>> asked;
    static inline FONTOBJ* font = nullptr;
    // Latched to false by a bad block and not set back by query, so one check after the match
    // covers each call made during it.
    static inline bool wellFormed = true;
    static LONG query(ds::HostObject*, void*, BYTE*, LONG kind, void* block, LONG) noexcept {
        if (kind != 41) return 0;
        auto* q = static_cast<DeviceFontScoreQuery*>(block);
        asked.emplace_back(q->iDeviceFont, q->pszPsName);
        if (q->pfo != font || !q->pifiDevice || q->pifiDevice->cjThis < sizeof(IFIMETRICS)) wellFormed = false;
        // A font without an entry keeps the lScore the matcher put in the block, which is how the
        // cases express a host with no preference.
        auto found = scores.find(q->pszPsName);
        if (found != scores.end()) q->lScore = found->second;
        // The score is written even when the answer is 0, so the matcher has to go by the answer
        // and disregard the 5 stored for DupB.
        return answer;
    }
};

TEST(DeviceFontMatching, TheHostScoresWhatThePassesLeaveOnlyAfterItsProbeAnswered) {
    const Face a{"DupA", u"Dup", u"Dup"}, b{"DupB", u"Dup", u"Dup"};
    // Slanted the other way round from the font: no score of 2 in the last pass.
    const Face c1{"DupC", u"Dup", u"Dup", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 400, 1800};
    const Face d1{"DupD", u"Dup", u"Dup", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 400, 1800};
    const Face reversed{"", u"Dup", u"Dup", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, 400, -1800};
    struct Case {
        const char* what;
        std::vector<Face> device;
        Face font;
        // Written straight into fDriverQuery41 in place of the probe at EnablePDEV.
        LONG probe;
        LONG answer;
        std::map<std::string, LONG> scores;
        DWORD result;
        // The expected queries in order; an empty list means that the host must not be consulted
        // at all.
        std::vector<std::pair<DWORD, std::string>> asked;
    };
    // The fallback depends on why the host was asked. Without any host score a tie still yields
    // its earliest font, 2, but the reversed slant yields 0. There DupD's 3 is enough, being at
    // least 2, and selects font 2 although DupC was asked about first.
    const Case cases[] = {
        {"no probe: the earliest of a tie", {kDevice[3], a, b}, {"", u"Dup Sans", u"Dup"}, 0, 1, {{"DupB", 5}}, 2, {}},
        {"the host's best of a tie", {kDevice[3], a, b}, {"", u"Dup Sans", u"Dup"}, 1, 1, {{"DupA", 3}, {"DupB", 5}}, 3,
         {{2, "DupA"}, {3, "DupB"}}},
        {"equal host scores: the earliest", {kDevice[3], a, b}, {"", u"Dup Sans", u"Dup"}, 1, 1, {{"DupA", 4}, {"DupB", 4}}, 2,
         {{2, "DupA"}, {3, "DupB"}}},
        {"no host preference", {kDevice[3], a, b}, {"", u"Dup Sans", u"Dup"}, 1, 1, {}, 2, {{2, "DupA"}, {3, "DupB"}}},
        {"scores the host does not answer", {kDevice[3], a, b}, {"", u"Dup Sans", u"Dup"}, 1, 0, {{"DupB", 5}}, 2,
         {{2, "DupA"}, {3, "DupB"}}},
        {"a single winner is not asked about", {kDevice[0], kDevice[3]}, {"", u"Arial MT", u"Swiss"}, 1, 1, {{"Courier", 9}}, 1, {}},
        {"no winner, without the probe", {c1, d1}, reversed, 0, 1, {{"DupD", 3}}, 0, {}},
        {"no winner: the host chooses", {c1, d1}, reversed, 1, 1, {{"DupD", 3}}, 2, {{1, "DupC"}, {2, "DupD"}}},
        {"no winner and no host preference", {c1, d1}, reversed, 1, 1, {}, 0, {{1, "DupC"}, {2, "DupD"}}},
    };
    for (const Case& c : cases) {
        DeviceFontsPdev t(deviceFonts(c.device));
        ds::HostObject host{};
        host.pfnDriverQuery = &ScoringHost::query;
        t.pdev.prefix.pHostObject = &host;
        t.pdev.fDriverQuery41 = c.probe;
        TrueTypeFont font(c.font);
        ASSERT_NE(font.fo(), nullptr) << c.what;
        ScoringHost::scores = c.scores;
        ScoringHost::answer = c.answer;
        // query only appends, so the calls of the previous case have to be dropped before this one
        // is compared.
        ScoringHost::asked.clear();
        ScoringHost::font = font.fo();
        ScoringHost::wellFormed = true;
        EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, font.fo()), c.result) << c.what;
        EXPECT_EQ(ScoringHost::asked, c.asked) << c.what;
        EXPECT_TRUE(ScoringHost::wellFormed) << c.what;
    }
}

TEST(DeviceFontMatching, AnswersAreCachedByRealisationZeroIncluded) {
    std::vector<Face> faces = {kDevice[0]};
    DeviceFontsPdev t(deviceFonts(faces));
    TrueTypeFont dbcs({"", u"MS Mincho", u"MS Mincho", SHIFTJIS_CHARSET}, FO_DBCS_FONT);
    EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, dbcs.fo()), 0u) << "no double-byte font";
    // The font list gains a double-byte font: the realisation keeps its answer.
    put32(t.records[0], kRecordModelBitField, 4);
    EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, dbcs.fo()), 0u) << "cached";
    TrueTypeFont other({"", u"MS Mincho", u"MS Mincho", SHIFTJIS_CHARSET}, FO_DBCS_FONT);
    // Only the model bit was rewritten, to the 4 that Ryumin-Light has in kDevice. The record's
    // charset is still ANSI, yet the font now serves a double-byte face.
    EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, other.fo()), 1u) << "a new realisation";
    // Sixteen more answers push the first out.
    std::vector<std::unique_ptr<TrueTypeFont>> more;
    // The realisations stay alive in the vector, so none can reuse the address of an earlier one
    // and pass for it. Together with the answer for other, 17 newer answers follow the first.
    for (int i = 0; i < 16; ++i) {
        more.push_back(std::make_unique<TrueTypeFont>(Face{"", u"X", u"X"}, FO_DBCS_FONT));
        pdlMatchDeviceFont(&t.pdev, more.back()->fo());
    }
    // The change from 0 to 1 proves a fresh match, since the cached answer was 0.
    EXPECT_EQ(pdlMatchDeviceFont(&t.pdev, dbcs.fo()), 1u) << "asked again after the cache wrapped";
}

TEST(DeviceFontSubstitution, ByNameThenByTheTable) {
    DeviceFontsPdev t(deviceFonts(kDevice), 5);
    // Pairs of TrueType name and device font name, closed by an empty string. The length 39 counts
    // each NUL (6 + 10 + 13 + 9 + 1); without it the string would end after Arial.
    std::u16string table(u"Arial\0Helvetica\0Book Antiqua\0Palatino\0\0", 39);
    t.fonts.pSubstTable = table.data();
    t.fonts.cchSubstTable = static_cast<DWORD>(table.size());
    struct Case {
        const char* what;
        std::u16string face;
        BOOL codePageFailed;
        DWORD result;
        BOOL nameMatched;
    };
    // Arial is no direct name match because the device font is called ArialMT, so the table
    // decides and leads to Helvetica, font 6. Palatino is not in kDevice, so that pair gives 0.
    const Case cases[] = {
        {"the device font's own name", u"Courier", FALSE, 4, TRUE},
        {"a pair of the table, to a database font", u"Arial", FALSE, 6, FALSE},
        {"a pair whose device font is missing", u"Book Antiqua", FALSE, 0, FALSE},
        {"names compare byte for byte", u"courier", FALSE, 0, FALSE},
        {"text outside the code page", u"Courier", TRUE, 0, FALSE},
    };
    // A result becomes the text's current font name; its safe form is made again.
    PdlGraphicsState gs{};
    t.pdev.pGraphicsState = &gs;
    for (const Case& c : cases) {
        TrueTypeFont font({"", c.face, c.face});
        BOOL matched = FALSE;
        // Both names start with a marker, so that a field left alone can be told from one that was
        // emptied.
        std::strcpy(gs.cache.text.szFontName, "before");
        std::strcpy(gs.cache.text.szFontPsName, "before");
        const DWORD result = pdlSubstituteDeviceFont(&t.pdev, font.fo(), &matched, c.codePageFailed);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(matched, c.nameMatched) << c.what;
        // A found font puts its PostScript name into szFontName and empties szFontPsName; a result
        // of 0 must leave both as they were.
        const std::string expected = result == 0 ? "before" : pdlRecordPsName(pdlDeviceFont(&t.pdev, result));
        EXPECT_EQ(std::string(gs.cache.text.szFontName), expected) << c.what;
        EXPECT_EQ(std::string(gs.cache.text.szFontPsName), result == 0 ? "before" : "") << c.what;
    }
    // gs and table were declared after t and are destroyed before it, so t must not keep pointers
    // to them.
    t.pdev.pGraphicsState = nullptr;
    t.fonts.pSubstTable = nullptr;
}

TEST(DeviceFontSubstitution, NamesWithTheSameHashAreToldApart) {
    // "AC" and "@A" have the same length and the same shift-XOR hash.
    DeviceFontsPdev t(deviceFonts({{"AC", u"AC", u"AC"}, {"@A", u"Other", u"Other"}}));
    // The second font's face is Other, so only its PostScript name can lead to it, past the first
    // font with the equal hash.
    EXPECT_EQ(pdlFindDeviceFontByName(&t.pdev, "@A"), 2u);
    EXPECT_EQ(pdlFindDeviceFontByName(&t.pdev, "AC"), 1u);
    // A mere prefix of a name is no match.
    EXPECT_EQ(pdlFindDeviceFontByName(&t.pdev, "A"), 0u);
    DeviceFontsPdev none({});
    EXPECT_EQ(pdlFindDeviceFontByName(&none.pdev, "AC"), 0u);
}

TEST(CodePageTest, TheCharactersOf1252) {
    struct Case {
        std::u16string text;
        DWORD codePage;
        BOOL fits;
    };
    // Code page 0 stands for Unicode text, judged character by character. With 932 even abc fails,
    // because the code page alone settles it.
    const Case cases[] = {
        {u"Plain text", 0, TRUE},         {u"caf\u00E9", 0, TRUE},       {u"\u0080", 0, TRUE},
        {u"trade\u2122", 0, TRUE},        {u"\u0152uvre \u201Cq\u201D", 0, TRUE},
        {u"\u20AC 5", 0, FALSE},          {u"\u009F", 0, FALSE},         {u"\u0100", 0, FALSE},
        {u"\u4E2D", 0, FALSE},            {u"abc", 1252, TRUE},          {u"abc", 932, FALSE},
    };
    for (const Case& c : cases) {
        dxtest::EngineString text(c.text, c.codePage);
        EXPECT_EQ(pdlTextFitsCodePage(text.so()), c.fits) << c.codePage << " " << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
}  // namespace pscore
