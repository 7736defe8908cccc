// Font records, their realisation turned with the page, and the embedded
// TrueType files installed for the player's process only.
#include "text/fonts.h"
#include "frame/player_frame.h"
#include "testing/text_fixture.h"
#include "drawing/turning.h"

#include <dx/paths.h>
#include <win/bitmaps.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace player_test;
using journal::Font;

// The length field counts the flag byte as well as the font, hence the + 1: a 300-byte file is
// recorded as 301. readTrueTypeRecord reads that many bytes, tests bit 0 of the first and drops
// it, so what remains is exactly the file. The caller passes the offset at which the record will
// be added, usually j.next().
journal::TrueTypeFile trueTypeRecord(DWORD ownOffset, const Bytes& file, BYTE flag = 1) {
    journal::TrueTypeFile r;
    r.head.ownOffset = ownOffset;
    r.head.bytesPlusOne = static_cast<DWORD>(file.size() + 1);
    r.head.trueType = flag;
    r.file = file;
    return r;
}

// The face GDI gives a request for a face name, on a DC of its own.
std::u16string realisedFace(std::u16string_view face) {
    LOGFONTW lf{};
    lf.lfHeight = -50;
    // The structure was zeroed above, so a name shorter than LF_FACESIZE ends up terminated. The
    // copy has no limit of its own: the caller must keep the name under 32 characters.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    WCHAR name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    // The DC's first font goes back in before the delete, because GDI does not free a font while
    // it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return name;
}

// The full name the outline metrics of a face report.
std::u16string outlineFullName(std::u16string_view face, LONG weight = FW_NORMAL) {
    // The weight chooses the member of the family. With FW_BOLD the name comes from the bold face,
    // so the result can differ from the regular one for the same face name.
    LOGFONTW lf{};
    lf.lfHeight = -50;
    lf.lfWeight = weight;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    // Asked with no buffer, GDI returns the size it needs. That size covers the strings placed
    // behind the structure, so sizeof the structure would be too small.
    std::vector<BYTE> buffer(GetOutlineTextMetricsW(dc, 0, nullptr));
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    GetOutlineTextMetricsW(dc, static_cast<UINT>(buffer.size()), otm);
    // otmpFullName holds a byte offset from the start of the metrics, not an address, so it is
    // added to the byte buffer before the cast to characters.
    std::u16string name(reinterpret_cast<const char16_t*>(buffer.data() + otm->otmpFullName));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return name;
}

// Each byte becomes one UTF-16 unit, which is right for ASCII paths such as the player's temporary
// folder names.
std::filesystem::path hostOf(const std::string& path) {
    return *dx::hostPath(std::u16string(path.begin(), path.end()));
}

class FontTest : public TextTest {};

// The diagonal and shallow rows pin the rounding: (5, 5) is -450, plus a half -449.5, cut to -449,
// so 3151 and not 3150; (1000, 1) is about -0.57, which becomes 0. Straight down must still be
// exactly 2700, where that rounding would give 2701, and the zero vector shares that answer.
TEST(VectorAngle, TenthsOfADegreeWithYDownwards) {
    struct Row {
        LONG x, y;
        int angle;
    } rows[] = {
        {1, 0, 0},       {0, -1, 900},    {-1, 0, 1800},   {0, 1, 2700},   {0, 0, 2700},
        // Below the x axis the angle is negative before 3600 is added: its
        // half is added towards zero.
        {5, -5, 450},    {-5, -5, 1350},  {-5, 5, 2251},   {5, 5, 3151},   {1000, -1, 1},
        {1000, 1, 0},    {100, 1, 3595},  {-100, -1, 1794}, {866, -500, 300},
    };
    for (const Row& r : rows) EXPECT_EQ(player::jpVectorAngle(r.x, r.y), r.angle) << r.x << "," << r.y;
}

// Points are row vectors, so the forward map is x * m11 + y * m21. The quarter turn takes (10, 0)
// to (0, 10), and its inverse must bring it back. The singular row has determinant 1 * 4 - 2 * 2 =
// 0. In the last row 5000 divided by 1e-30 is far beyond a LONG, so the answer is (0, 0) rather
// than a cut-off number.
TEST(InverseMap, SingularOrNonFiniteMatricesGiveZero) {
    const float nan = std::nanf("");
    const float huge = 1e30f;
    struct Row {
        const char* name;
        XFORM m;
        LONG x, y, ex, ey;
    } rows[] = {
        {"identity", {1, 0, 0, 1, 0, 0}, 7, -3, 7, -3},
        {"scaled by 2", {2, 0, 0, 2, 0, 0}, 10, 4, 5, 2},
        {"quarter turn", {0, 1, -1, 0, 0, 0}, 0, 10, 10, 0},
        {"singular", {1, 2, 2, 4, 0, 0}, 5, 0, 0, 0},
        {"all zero", {0, 0, 0, 0, 0, 0}, 5, 5, 0, 0},
        {"not a number", {nan, 0, 0, 1, 0, 0}, 5, 5, 0, 0},
        {"too large for 32 bits", {1 / huge, 0, 0, 1 / huge, 0, 0}, 5000, 5000, 0, 0},
    };
    for (const Row& r : rows) {
        // jpInverseMap writes its result over its arguments, so each row's input is copied first.
        LONG x = r.x, y = r.y;
        player::jpInverseMap(r.m, x, y);
        EXPECT_EQ(x, r.ex) << r.name;
        EXPECT_EQ(y, r.ey) << r.name;
    }
}

TEST_F(FontTest, RecordBuildsTheLogicalFont) {
    TextJournal j;
    // A record carries its own offset, so j.next() must be asked right before the record is added,
    // with nothing added in between. j.add then returns the offset under which the definition is
    // looked up.
    Font f = fontRecord(j.next(), u"DejaVu Sans", 120, 700);
    f.head.style = 0x13;  // italic, underline, strike-out
    f.head.averageWidth = 50;
    f.head.charSet = 161;
    f.head.baseline[0] = 0;
    f.head.baseline[1] = -10;  // upwards
    const DWORD at = j.add(f);
    j.add(journal::EmptyRecord{journal::kRecordDefaultFont});
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // ASSERT rather than EXPECT: it leaves the test here, before a null definition is dereferenced
    // below.
    ASSERT_NE(fontDef(*ctx, at), nullptr);
    const LOGFONTW& lf = fontDef(*ctx, at)->font;
    // The recorded height of 120 turns negative because a negative lfHeight asks GDI for the
    // character height, without the internal leading.
    EXPECT_EQ(lf.lfHeight, -120);
    EXPECT_EQ(lf.lfWidth, 50);
    // The baseline (0, -10) points straight up with y downwards, which is 900 by the convention of
    // jpVectorAngle. The orientation is checked apart from it and stays 0 here.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut, 3);
    EXPECT_EQ(lf.lfCharSet, 161);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"DejaVu Sans");
    // Record 10 defines key 0, with nothing in it.
    ASSERT_NE(fontDef(*ctx, 0), nullptr);
    EXPECT_EQ(fontDef(*ctx, 0)->font.lfFaceName[0], 0);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(FontTest, DeviceFontKeepsItsSubstitutionCharactersSorted) {
    TextJournal j;
    Font f = fontRecord(j.next(), u"Device Mincho");
    f.head.deviceFont = 1;
    // Recorded out of order on purpose: the definition must hold them ascending.
    f.substitutions = {0x8145, 0x8140, 0x8142, 0x8141};
    f.head.substitutionCount = 4;
    const DWORD at = j.add(f);
    Font plain = fontRecord(j.next(), u"DejaVu Sans");
    // An ordinary font may carry substitution characters in its record too, but its definition
    // must drop them.
    plain.substitutions = {0x8145};
    plain.head.substitutionCount = 1;
    const DWORD plainAt = j.add(plain);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    ASSERT_NE(fontDef(*ctx, at), nullptr);
    ASSERT_NE(fontDef(*ctx, plainAt), nullptr);
    EXPECT_EQ(fontDef(*ctx, at)->substitutions, (std::vector<WORD>{0x8140, 0x8141, 0x8142, 0x8145}));
    EXPECT_TRUE(fontDef(*ctx, plainAt)->substitutions.empty());
    EXPECT_GE(ctx->fonts.substitutionFonts.size(), 5u);  // the font and one slot per character
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(FontTest, SingularMatrixTakesTheOrientation) {
    TextJournal j;
    Font f = fontRecord(j.next(), u"DejaVu Sans");
    f.head.hasTransform = 1;
    // The determinant is 1 * 4 - 2 * 2 = 0, so vectors cannot be mapped back through this matrix.
    // The average vector (0, -3) gives an orientation of 900, and the escapement must follow it
    // even though the baseline (5, 0) alone would give 0. The baseline must also survive, not
    // become the (0, 0) that jpInverseMap returns.
    f.transform = {1, 2, 2, 4};
    f.head.baseline[0] = 5;
    f.head.averageVector[0] = 0;
    f.head.averageVector[1] = -3;
    const DWORD at = j.add(f);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    ASSERT_NE(fontDef(*ctx, at), nullptr);
    const player::FontDef& def = *fontDef(*ctx, at);
    EXPECT_EQ(def.font.lfOrientation, 900);
    EXPECT_EQ(def.font.lfEscapement, 900);
    EXPECT_TRUE(def.hasMatrix());
    EXPECT_EQ(def.baseline[0], 5);  // as recorded
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(FontTest, TurnedPagesRealiseTheFontTurned) {
    TextJournal j;
    const DWORD at = j.add(fontRecord(j.next(), u"DejaVu Sans"));
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    // Empties the call log, so that calls made while playing the journal are not counted with the
    // first row.
    takeCalls();
    // The half turn adds 1800 to the quarter turn: 900 + 1800 = 2700. No two neighbouring rows
    // share an angle, so each selection has to create a font; 2700 comes up twice and is created
    // twice, as a definition keeps one realised font. The space that ends each text keeps 900 from
    // matching a longer number.
    struct Row {
        DWORD flags;
        const char* escapement;
    } rows[] = {
        {0, "escapement=0 "},
        {player::kPlayQuarterTurn | player::kPlayTurn90, "escapement=900 "},
        {player::kPlayQuarterTurn | player::kPlayTurn90 | player::kPlayHalfTurn, "escapement=2700 "},
        {player::kPlayHalfTurn, "escapement=1800 "},
        {player::kPlayQuarterTurn, "escapement=2700 "},
    };
    for (const Row& row : rows) {
        ctx->playFlags = row.flags;
        player::FontDef* def = nullptr;
        ASSERT_EQ(player::jpSelectFont(*ctx, at, def), 0);
        player::jpFontDeselect(*ctx, at);
        const Log created = only(takeCalls(), {"CreateFontIndirectW"});
        ASSERT_EQ(created.size(), 1u) << row.escapement;
        EXPECT_NE(created[0].find(row.escapement), std::string::npos) << created[0];
    }
    // The same turn again: the realised font is used as it is.
    player::FontDef* def = nullptr;
    // playFlags still holds the last row's quarter turn, so the angle matches the realised font
    // and nothing but a SelectObject may be logged.
    ASSERT_EQ(player::jpSelectFont(*ctx, at, def), 0);
    EXPECT_EQ(only(takeCalls(), {"CreateFontIndirectW", "SelectObject"}), (Log{"SelectObject " + fontName(def->gdiFont())}));
    player::jpFontDeselect(*ctx, at);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(FontTest, TrueTypeRequestIsRetriedInOtherCharacterSets) {
    // Asked of GDI at run time, so the row that should match at once uses the very name the player
    // will read from the outline metrics.
    const std::u16string dejaVuFull = outlineFullName(u"DejaVu Sans");
    ASSERT_FALSE(dejaVuFull.empty());
    struct Row {
        const char* name;
        std::u16string fullName;
        BYTE precision;
        // 22 is the first try, the 20 entries of kRetryCharSets and a last creation in the
        // recorded set. The table's repeated 129 and its 0 count too, so a change to the table
        // changes this number.
        std::size_t creations;
    } rows[] = {
        {"the right full name", dejaVuFull, OUT_TT_PRECIS, 1},
        {"no full name recorded", u"", OUT_TT_PRECIS, 1},
        {"another full name: every set, then the recorded one", u"Nowhere Sans", OUT_TT_PRECIS, 22},
        {"not a TrueType request", u"Nowhere Sans", OUT_DEFAULT_PRECIS, 1},
    };
    for (const Row& row : rows) {
        TextJournal j;
        Font f = fontRecord(j.next(), u"DejaVu Sans");
        f.head.outPrecision = row.precision;
        f.uniqueName = row.fullName;
        // The count must agree with the string's length, and as a BYTE it can describe at most 255
        // characters.
        f.head.uniqueNameChars = static_cast<BYTE>(row.fullName.size());
        const DWORD at = j.add(f);
        int played = -1;
        auto ctx = playJournal(j, played);
        ASSERT_EQ(played, 0);
        takeCalls();
        player::FontDef* def = nullptr;
        ASSERT_EQ(player::jpSelectFont(*ctx, at, def), 0) << row.name;
        const Log created = only(takeCalls(), {"CreateFontIndirectW"});
        EXPECT_EQ(created.size(), row.creations) << row.name;
        // Whatever was tried in between, the font left in use must be in the recorded character
        // set, 0 here.
        EXPECT_NE(created.back().find("charset=0 "), std::string::npos) << row.name;
        player::jpShutdownPlayer(*ctx, false);
    }
}

TEST_F(FontTest, EmbeddedFileIsInstalledForThisProcessOnlyAndRemovedAtShutdown) {
    const Bytes dejaVuBold = systemFontFile("DejaVuSans-Bold.ttf");
    ASSERT_FALSE(dejaVuBold.empty());
    TextJournal j;
    // Added before the font because the font record refers to the file by the offset returned
    // here.
    const DWORD fileAt = j.add(trueTypeRecord(j.next(), dejaVuBold));
    Font f = fontRecord(j.next(), u"DejaVu Sans", 100, 700);
    f.head.trueTypeFile = fileAt;
    f.head.outPrecision = OUT_TT_PRECIS;
    f.uniqueName = outlineFullName(u"DejaVu Sans", FW_BOLD);
    f.head.uniqueNameChars = static_cast<BYTE>(f.uniqueName.size());
    const DWORD fontAt = j.add(f);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    ASSERT_NE(fontFile(*ctx, fileAt), nullptr);
    const player::InstalledFontFile& file = *fontFile(*ctx, fileAt);
    EXPECT_TRUE(file.installed);
    // The new name has as many characters as the shortest name it replaces: "DejaVu Sans" has 11,
    // so a tilde and ten letters. It is the first candidate, free as nothing else has taken it.
    EXPECT_EQ(file.face, u"~AAAAAAAAAA");
    ASSERT_NE(fontDef(*ctx, fontAt), nullptr);
    const player::FontDef& def = *fontDef(*ctx, fontAt);
    EXPECT_EQ(std::u16string(def.font.lfFaceName), u"~AAAAAAAAAA");
    // Windows wants this flag in a request for an embedded read-only font, which is how
    // CreateScalableFontResourceA registers the file when its first argument is 1.
    EXPECT_EQ(def.font.lfClipPrecision & CLIP_EMBEDDED, CLIP_EMBEDDED);
    // Worked out now, since removing the fonts clears privateFolder and the check after the
    // shutdown still needs the path.
    const std::filesystem::path folder = hostOf(ctx->fonts.privateFolder);
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // Both files must lie in the private folder: the removal deletes them and then the folder,
    // which has to be empty by then.
    EXPECT_EQ(hostOf(file.trueTypePath).parent_path(), folder);
    EXPECT_EQ(hostOf(file.resourcePath).parent_path(), folder);

    // Seen by the player, accepted at once by its full name ...
    EXPECT_EQ(realisedFace(u"~AAAAAAAAAA"), u"~AAAAAAAAAA");
    takeCalls();
    player::FontDef* selected = nullptr;
    ASSERT_EQ(player::jpSelectFont(*ctx, fontAt, selected), 0);
    // A single creation means the full name matched at the first try, with no round through the
    // other character sets.
    EXPECT_EQ(only(takeCalls(), {"CreateFontIndirectW"}).size(), 1u);
    // ... and by no other process.
    const pid_t child = fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent. Status 1 means the face was visible.
    if (child == 0) _exit(realisedFace(u"~AAAAAAAAAA") == u"~AAAAAAAAAA" ? 1 : 0);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED is tested first so that a child killed by a signal does not pass as one that saw
    // nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked child sees the journal's font";

    // The font stays selected into the DC while the player shuts down.
    HDC dc = CreateCompatibleDC(nullptr);
    // The handle is taken before the shutdown, as the definition behind selected goes away with
    // the player's tables. The font belongs to the player, so the test only selects it and never
    // deletes it.
    HGDIOBJ old = SelectObject(dc, selected->gdiFont());
    player::jpShutdownPlayer(*ctx, false);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_NE(realisedFace(u"~AAAAAAAAAA"), u"~AAAAAAAAAA");
    SelectObject(dc, old);
    DeleteDC(dc);
}

// A font file without unique names: GDI reports its full name instead.
Bytes withoutUniqueNames(Bytes font) {
    // TrueType numbers are big-endian, so the high byte comes first.
    const auto be16 = [&](std::size_t at) { return static_cast<std::size_t>(font[at] << 8 | font[at + 1]); };
    const std::size_t tables = be16(4);
    for (std::size_t i = 0; i < tables; ++i) {
        // The table directory starts at byte 12 with 16 bytes per table: tag, checksum, offset,
        // length. The second entry is thus at 28, and its table's offset at 36.
        const std::size_t entry = 12 + 16 * i;
        if (!std::equal(font.begin() + entry, font.begin() + entry + 4, "name")) continue;
        const std::size_t table = font[entry + 8] << 24 | font[entry + 9] << 16 | font[entry + 10] << 8 | font[entry + 11];
        for (std::size_t k = 0; k < be16(table + 2); ++k) {
            // Name records start 6 bytes into the table and take 12 bytes each, with the name ID 6
            // bytes into the record. ID 3 is the unique name; changing only its low byte makes it
            // 99 and leaves every length and offset as it was.
            const std::size_t id = table + 6 + 12 * k + 6;
            if (be16(id) == 3) font[id + 1] = 99;
        }
    }
    return font;
}

// The recorder keeps the name the recording process saw; the renamed file's
// full name begins with its new face name.
TEST_F(FontTest, InstalledFontIsAcceptedByItsRenamedFullName) {
    const Bytes font = withoutUniqueNames(systemFontFile("DejaVuSans-Bold.ttf"));
    TextJournal j;
    const DWORD fileAt = j.add(trueTypeRecord(j.next(), font));
    Font f = fontRecord(j.next(), u"DejaVu Sans", 100, 700);
    f.head.trueTypeFile = fileAt;
    f.head.outPrecision = OUT_TT_PRECIS;
    // Deliberately not the name GDI will now report. A plain comparison would fail and run through
    // all 22 creations; the single creation expected below shows that the renamed full name is
    // accepted.
    f.uniqueName = u"DejaVu Sans Bold";
    f.head.uniqueNameChars = static_cast<BYTE>(f.uniqueName.size());
    const DWORD fontAt = j.add(f);
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    ASSERT_NE(fontFile(*ctx, fileAt), nullptr);
    // Only the first 11 characters are replaced, so " Bold" stays behind the new face name. The
    // next check confirms that GDI reports the same name as the player worked out from the table.
    EXPECT_EQ(fontFile(*ctx, fileAt)->fullName, u"~AAAAAAAAAA Bold");
    EXPECT_EQ(outlineFullName(u"~AAAAAAAAAA", FW_BOLD), u"~AAAAAAAAAA Bold");
    takeCalls();
    player::FontDef* selected = nullptr;
    ASSERT_EQ(player::jpSelectFont(*ctx, fontAt, selected), 0);
    EXPECT_EQ(only(takeCalls(), {"CreateFontIndirectW"}).size(), 1u);
    player::jpShutdownPlayer(*ctx, false);
}

TEST_F(FontTest, RenamingAvoidsDeviceFontsAndInstalledFaces) {
    const Bytes dejaVu = systemFontFile("DejaVuSans.ttf");
    const Bytes dejaVuBold = systemFontFile("DejaVuSans-Bold.ttf");
    // The printer already has the first candidate, so the first file must move on to the one
    // ending in B. The second file finds that one taken by the first and gets C.
    textScript.deviceFaces = {u"~AAAAAAAAAA"};
    TextJournal j;
    const DWORD first = j.add(trueTypeRecord(j.next(), dejaVu));
    const DWORD second = j.add(trueTypeRecord(j.next(), dejaVuBold));
    // The third font names the first file again and must reuse its entry: two files are counted
    // for three fonts, and the first keeps its name.
    for (DWORD file : {first, second, first}) {
        Font f = fontRecord(j.next(), u"DejaVu Sans");
        f.head.trueTypeFile = file;
        j.add(f);
    }
    int played = -1;
    auto ctx = playJournal(j, played);
    ASSERT_EQ(played, 0);
    ASSERT_EQ(fontFileCount(*ctx), 2u);
    EXPECT_EQ(fontFile(*ctx, first)->face, u"~AAAAAAAAAB");
    EXPECT_EQ(fontFile(*ctx, second)->face, u"~AAAAAAAAAC");
    player::jpShutdownPlayer(*ctx, false);
}

// A font file whose 'head' table is missing: its names can be rewritten,
// but no font can be made of it.
Bytes withoutHeadTable(Bytes font) {
    const std::size_t tables = font[4] << 8 | font[5];
    // Changing one letter of the tag hides the table, while the table count and the offsets stay
    // valid, so the name table can still be found and rewritten.
    for (std::size_t i = 0; i < tables; ++i)
        if (std::equal(font.begin() + 12 + 16 * i, font.begin() + 16 + 16 * i, "head")) font[12 + 16 * i] = 'x';
    return font;
}

TEST_F(FontTest, BadTrueTypeRecordsInstallNothing) {
    const Bytes dejaVu = systemFontFile("DejaVuSans.ttf");
    struct Row {
        const char* name;
        journal::TrueTypeFile record;
        // A record without the TrueType flag marks the context as failed, so playing ends with 1.
        // A rename or a font resource that fails only makes the install return false, and the
        // journal plays on with 0.
        int error;
    } rows[] = {
        {"not TrueType data", trueTypeRecord(0, dejaVu, 0), 1},
        {"no font in it", trueTypeRecord(0, Bytes(300, 0x41)), 0},
        {"cut short", trueTypeRecord(0, Bytes(dejaVu.begin(), dejaVu.begin() + 200)), 0},
        {"renamed but no font resource", trueTypeRecord(0, withoutHeadTable(dejaVu)), 0},
    };
    for (Row& row : rows) {
        TextJournal j;
        // The rows are built with offset 0, since the real one is known only once this row's
        // journal exists.
        row.record.head.ownOffset = j.next();
        const DWORD fileAt = j.add(row.record);
        Font f = fontRecord(j.next(), u"DejaVu Sans");
        f.head.trueTypeFile = fileAt;
        const DWORD fontAt = j.add(f);
        int played = -1;
        auto ctx = playJournal(j, played);
        EXPECT_EQ(played, row.error) << row.name;
        // A failed install still leaves its entry in the table, with installed false, and the font
        // that named it still gets a definition.
        ASSERT_NE(fontFile(*ctx, fileAt), nullptr) << row.name;
        EXPECT_FALSE(fontFile(*ctx, fileAt)->installed) << row.name;
        EXPECT_NE(fontDef(*ctx, fontAt), nullptr) << row.name;
        // Copied before the shutdown clears it. It is empty when the install stopped before it
        // needed a file, as with the unflagged record, because the folder is made only after the
        // rename has succeeded.
        const std::string folder = ctx->fonts.privateFolder;
        player::jpShutdownPlayer(*ctx, false);
        if (!folder.empty()) {
            EXPECT_FALSE(std::filesystem::exists(hostOf(folder))) << row.name;
        }
    }
}

TEST_F(FontTest, TrueTypeFileRecordsInTheStreamAreSkipped) {
    TextJournal j;
    // Seventy bytes that are no font do no harm here, as no font names the record and its contents
    // are not installed. Finding the font behind it shows that the skip ended exactly at the next
    // record.
    j.add(trueTypeRecord(j.next(), Bytes(70, 7)));
    const DWORD after = j.add(fontRecord(j.next(), u"DejaVu Sans"));
    int played = -1;
    auto ctx = playJournal(j, played);
    EXPECT_EQ(played, 0);
    EXPECT_NE(fontDef(*ctx, after), nullptr);
    EXPECT_EQ(fontFileCount(*ctx), 0u);
    player::jpShutdownPlayer(*ctx, false);
}

}  // namespace
