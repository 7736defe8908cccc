// The font engine: the font table, matching, metrics, enumeration and
// glyph outlines, with fontTools reading the same files as the oracle.
#include "font_object.h"
#include "fonts/font_table.h"

#include "dx/paths.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "win/bitmaps.h"
#include "win/errors.h"
#include "win/gdi_text.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

// Tests the font engine both through GDI calls on a memory DC and through its inner objects:
// realisations, the font table and the stored catalogue. The fixture gives each test a machine
// root and a DC; select() puts a new font in the DC and realises it, and the metric, extent and
// face name calls after it read that selection, so their order matters. Expected metrics and
// outlines come from a Python script run on the same font files, parsed and scaled to the
// requested size. A second fixture adds a folder for fonts the process adds to its own table and
// removes again.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace dx::gdi;

// Both folders end in a slash because bare file names are appended to them. The files are read
// from the machine itself, outside the test's root.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";

// Runs the fontTools oracle and answers what it printed.
std::string oracle(const std::string& arguments) {
    // The line is split by a shell, so a caller quotes a name that holds a space, as in 'Dorvax
    // Added'. Paths are passed without quotes and must hold no spaces.
    std::string command = std::string(DXGDI_PYTHON) + " " + DXGDI_FONT_ORACLE + " " + arguments;
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    // No failure is recorded here for a pipe that could not be made. The empty answer shows up
    // later: readOracle then finds no glyphs and the caller's count check fails.
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), p)) > 0) out.append(buffer, n);
    // The output is read to its end first, so the script is not cut off while writing. pclose then
    // waits for it and gives its exit status; a script that failed fails the test, though what it
    // printed is still returned.
    EXPECT_EQ(::pclose(p), 0) << command;
    return out;
}

// The root is a member, so it exists before SetUp makes the DC and outlives TearDown. The font in
// the DC belongs to the fixture: a test that selects handles of its own must put the stock font
// back before it deletes them, or TearDown would delete one a second time.
class FontTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests use dc without
    // checking it.
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        // Selecting the stock font takes the test's last font out of the DC, and only then is it
        // deleted. If no test font was selected, the stock font itself comes back here and is left
        // alone.
        HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        if (old && old != GetStockObject(SYSTEM_FONT)) DeleteObject(old);
        DeleteDC(dc);
    }

    // Selects a new font (the previous one deleted) and answers its realisation.
    std::shared_ptr<FontRealization> select(const LOGFONTW& lf) {
        // The new font goes in before the old one is deleted, so the DC is at no point left with a
        // deleted font. A realisation from an earlier call stays usable as long as the test holds
        // its shared pointer.
        HFONT font = CreateFontIndirectW(&lf);
        EXPECT_NE(font, nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        if (old != GetStockObject(SYSTEM_FONT)) DeleteObject(old);
        // The DC object's lock is held while its font is realised. It is released on return, so
        // the caller can make GDI calls on the DC at once. The result may be null, which callers
        // check before they use it.
        auto object = dcGet(dc);
        std::lock_guard guard(object->lock);
        return realizeSelectedFont(*object);
    }

    // Asks for the size first and then for the structure with its strings behind it. otmpFaceName
    // is an offset from the start of the buffer, not an address, so it is added to the buffer's
    // own start. The answer is the full name of the face in the file, style included, such as
    // "Carlito Bold Italic".
    std::u16string faceFullName() {
        UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
        std::vector<BYTE> buffer(size);
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        EXPECT_EQ(GetOutlineTextMetricsW(dc, size, otm), size);
        return std::u16string(reinterpret_cast<const char16_t*>(buffer.data() + otm->otmpFaceName));
    }

    // The machine's C: drive lies under its folder "c", so C:\private\added.ttf is
    // path()/c/private/added.ttf. The stored font catalogue is in the root itself.
    dxtest::MachineRoot root;
    HDC dc = nullptr;
};

// A negative height asks for the em's height and a positive one for the whole cell's, so the
// default of -40 is an em of 40 units. Fields without a parameter, such as width and escapement,
// stay zero.
LOGFONTW logFont(const char16_t* face, LONG height = -40, LONG weight = FW_NORMAL, bool italic = false, BYTE charset = ANSI_CHARSET,
                 BYTE pitchAndFamily = 0, BYTE precision = OUT_DEFAULT_PRECIS) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfOutPrecision = precision;
    // The terminator is not copied; it comes from the zeroed structure. A face name must therefore
    // be shorter than LF_FACESIZE.
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

// The package's eighteen files first, their families from them alone;
// then the machine's other TrueType faces, as fontconfig lists them.
TEST_F(FontTest, SystemTableHoldsThePackageFilesThenTheMachinesFaces) {
    EXPECT_EQ(systemFontFiles().size(), 18u);
    FaceList faces = *fontTableFaces(false);
    ASSERT_GT(faces.size(), 18u);
    const std::set<std::u16string> own{u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"Liberation Sans",
                                       u"Liberation Serif", u"Liberation Mono"};
    std::set<std::u16string> first, later;
    // Position alone tells the two groups apart: with one face to a file, indexes 0 to 17 are the
    // package's and 18 onwards the machine's.
    for (size_t i = 0; i < faces.size(); ++i) (i < 18 ? first : later).insert(faces[i]->family);
    EXPECT_EQ(first, own);
    // A machine may have its own copies of these families installed. They must not show up a
    // second time behind the package's.
    for (const auto& family : own) EXPECT_FALSE(later.contains(family)) << dx::utf16ToUtf8(family);
    for (const char16_t* family : {u"Carlito", u"FreeSans", u"FreeSerif", u"FreeMono", u"Gentium Plus"}) {
        EXPECT_TRUE(later.contains(family)) << dx::utf16ToUtf8(family) << " (Debian's fonts-crosextra-carlito, "
                                            << "fonts-freefont-ttf, fonts-sil-gentiumplus)";
    }
}

// Debug text while `body` runs (DORVAX_DEBUG set).
template <class Body>
std::string debugTextOf(Body&& body) {
    ::setenv("DORVAX_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    // Standard error is captured from just before the body until just after it. gtest allows one
    // capture at a time, so a body must not call debugTextOf itself. A fatal assertion in the body
    // leaves the body alone, and the capture is still ended.
    body();
    std::string said = ::testing::internal::GetCapturedStderr();
    ::unsetenv("DORVAX_DEBUG");
    return said;
}

// Whether the faces came from the stored catalogue: their files not opened yet.
bool described(const FaceList& faces) {
    // The empty list is ruled out first, since all_of is true of no elements. One opened file
    // turns the answer to false, so ask before using a face of the list.
    return !faces.empty() && std::all_of(faces.begin(), faces.end(), [](const auto& f) { return f->file && f->file->deferred; });
}

// Everything a face is described by, its file's name and its face count.
std::string descriptionOf(const FontFace& f) {
    // One string for the whole face lets a single comparison cover each of these fields, and a
    // mismatch prints both sides. The letters c, u and p mark the charsets, Unicode ranges and
    // code page ranges, so a value that moved from one list to another shows.
    std::ostringstream out;
    out << dx::utf16ToUtf8(f.family + u"|" + f.style + u"|" + f.full + u"|" + f.unique) << " " << f.weight << f.italic << f.fixedPitch
        << " " << int(f.pitchAndFamily) << " " << f.fsSelection << " " << f.fsType << " " << f.glyphCount << f.symbol << " " << f.index
        << " " << dx::utf16ToUtf8(f.file->name);
    for (BYTE c : f.charsets) out << " c" << int(c);
    for (DWORD r : f.unicodeRanges) out << " u" << r;
    for (DWORD r : f.codePageRanges) out << " p" << r;
    for (BYTE b : f.panose) out << " " << int(b);
    out << " " << std::string(f.vendor.begin(), f.vendor.end()) << " ";
    // The metrics are spelled out byte by byte, so a field added to the structure is compared
    // without a change here. Padding, if there is any, is compared as well.
    const auto* m = reinterpret_cast<const BYTE*>(&f.metrics);
    for (size_t i = 0; i < sizeof f.metrics; ++i) out << std::hex << int(m[i]);
    return out.str();
}

// The catalogue stored in the root describes every face as loading its file
// does, in the same order; a described file opens on its first use.
// A DC's sixteen most recently used realisations keep their glyphs and the
// older ones drop theirs: one used again comes back among the recent and
// the oldest of those leaves; one another DC made glyphs for again while
// it was old drops them at the DC's next font.
TEST_F(FontTest, OnlyTheRecentRealizationsKeepTheirGlyphs) {
    // Does what select() does, but on either DC and with a handle the test keeps. It also makes a
    // glyph, so that the realisation has something to keep or to drop.
    auto realizeOn = [](HDC on, HFONT font) {
        SelectObject(on, font);
        auto object = dcGet(on);
        std::lock_guard guard(object->lock);
        auto r = realizeSelectedFont(*object);
        // Taken while the DC's lock is still held: the DC first, the realisation second. Both are
        // released when the lambda returns.
        std::lock_guard made(r->lock);
        r->glyph(36, FO_GLYPHBITS);
        return r;
    };
    auto holds = [](const std::shared_ptr<FontRealization>& r) {
        std::lock_guard guard(r->lock);
        return r->glyphsMade(FO_GLYPHBITS) > 0;
    };
    std::vector<HFONT> fonts;
    std::vector<std::shared_ptr<FontRealization>> realized;
    // Twenty fonts, four more than a DC's sixteen recent ones. Index i is the font of size 10 + i,
    // and a lower index was used longer ago.
    for (LONG size = 10; size < 30; ++size) {
        const LOGFONTW lf = logFont(u"DejaVu Sans", -size);
        fonts.push_back(CreateFontIndirectW(&lf));
        realized.push_back(realizeOn(dc, fonts.back()));
    }
    // Takes the indexes expected without glyphs and requires glyphs of all the others, so each
    // check covers the twenty realisations and not just the one that moved.
    auto expectHolding = [&](const std::set<size_t>& dropped) {
        for (size_t i = 0; i < realized.size(); ++i) EXPECT_EQ(holds(realized[i]), !dropped.contains(i)) << i;
    };
    // 20 - 16 = 4, so the four used first have dropped their glyphs.
    expectHolding({0, 1, 2, 3});
    // Font 1 comes back and gets its glyph again. The recent ones were 4 to 19, so 4, the oldest
    // of them, leaves.
    realizeOn(dc, fonts[1]);
    expectHolding({0, 2, 3, 4});
    HDC other = CreateCompatibleDC(nullptr);
    ASSERT_NE(other, nullptr);
    // The font keeps its realisation, so the second DC gets the very same object and not a copy.
    // Its new glyph makes 0 hold glyphs again, although the first DC still counts it among the old
    // ones.
    EXPECT_EQ(realizeOn(other, fonts[0]), realized[0]);
    expectHolding({2, 3, 4});
    // Font 10 is among the recent already, so none of them has to leave. The call serves to give
    // the first DC its next font, and with that 0 drops the glyph made through the other DC.
    realizeOn(dc, fonts[10]);
    expectHolding({0, 2, 3, 4});
    // Both DCs go back to the stock font before the fonts are deleted, so no deleted font stays
    // selected and TearDown finds nothing of the test's to delete.
    SelectObject(other, GetStockObject(SYSTEM_FONT));
    DeleteDC(other);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : fonts) DeleteObject(f);
}

// The first call finds no catalogue, reads the font files and stores one; the second call is
// answered from it. The two lists must match face by face, first in description and then, once a
// described file has been opened, in the file's bytes.
TEST_F(FontTest, TheStoredCatalogueDescribesTheFacesAsTheirFilesDo) {
    const FaceList read = machineFontFaces();
    ASSERT_FALSE(described(read));
    ASSERT_TRUE(fs::exists(root.path() / "fontcatalogue.bin"));
    const FaceList stored = machineFontFaces();
    ASSERT_TRUE(described(stored));
    ASSERT_EQ(stored.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(dx::utf16ToUtf8(read[i]->full));
        // Compared before ft() is called. ft() opens the file and clears its deferred flag, after
        // which the face would no longer stand for what the catalogue alone said.
        EXPECT_EQ(descriptionOf(*stored[i]), descriptionOf(*read[i]));
        FT_FaceRec_* face = stored[i]->ft();
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(stored[i]->file->deferred);
        EXPECT_EQ(stored[i]->file->data().size(), read[i]->file->data().size());
        EXPECT_EQ(std::memcmp(stored[i]->file->data().data(), read[i]->file->data().data(), read[i]->file->data().size()), 0);
    }
}

// What the stored catalogue was made from changed, or its bytes are not
// whole: the machine is read again and the catalogue stored anew.
TEST_F(FontTest, TheStoredCatalogueIsReadAgainWhenWhatItWasMadeFromChanges) {
    const fs::path stored = root.path() / "fontcatalogue.bin";
    // An empty home of the test's own. The cases can make font folders and configuration in it
    // without touching the user's, and their appearance is a real change.
    const fs::path home = root.path() / "home";
    fs::create_directories(home);
    // The environment as it was, whatever the cases end in.
    struct Restore {
        // A variable that was not set is kept as nullopt, so that the destructor unsets it and
        // does not leave it set to an empty string. The values are copied, since what getenv
        // returns need not survive a later setenv.
        std::vector<std::pair<const char*, std::optional<std::string>>> saved;
        Restore() {
            for (const char* name : {"HOME", "XDG_DATA_HOME"})
                saved.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        }
        ~Restore() {
            for (const auto& [name, value] : saved) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    } restore;
    ::setenv("HOME", home.c_str(), 1);
    // Reads the whole catalogue, lets the case alter the bytes and writes them back over the old
    // file. The input is closed before the file is truncated, and the temporary output stream is
    // closed at the end of its statement, so the change is on disk when the lambda returns.
    auto rewrite = [&](auto&& change) {
        std::ifstream in(stored, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        in.close();
        change(bytes);
        std::ofstream(stored, std::ios::binary | std::ios::trunc) << bytes;
    };
    // Changes stay in place from one case to the next: the variable, the folder and the
    // configuration file are still there in the later ones. That does no harm because each round
    // starts by bringing the catalogue up to date. The flipped byte is xored with a value that is
    // not zero, so it differs whatever it was.
    const struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the environment fontconfig reads", [] { ::setenv("XDG_DATA_HOME", "/nowhere", 1); }},
        {"a font folder of the user's made", [&] { fs::create_directories(home / ".fonts"); }},
        {"a configuration file of the user's made", [&] {
             fs::create_directories(home / ".config" / "fontconfig");
             std::ofstream(home / ".config" / "fontconfig" / "fonts.conf") << "<fontconfig/>\n";
         }},
        {"a byte changed", [&] { rewrite([](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5a); }); }},
        {"cut short", [&] { rewrite([](std::string& b) { b.resize(b.size() - 7); }); }},
        {"longer", [&] { rewrite([](std::string& b) { b += '\0'; }); }},
        {"another marker", [&] { rewrite([](std::string& b) { b[0] = 'X'; }); }},
        {"not there", [&] { fs::remove(stored); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first call brings the catalogue in line with what earlier cases left behind. The
        // second must then be answered from it; if it were not, the fresh reading expected after
        // the change would prove nothing.
        machineFontFaces();
        ASSERT_TRUE(described(machineFontFaces()));
        c.change();
        const FaceList again = machineFontFaces();
        // Faces whose files are already open show that the machine was read again. More than 18 of
        // them show that the machine's own faces came along with the package's.
        EXPECT_FALSE(described(again));
        EXPECT_GT(again.size(), 18u);
        EXPECT_TRUE(described(machineFontFaces()));  // stored anew
    }
}

// A file the catalogue described opens only as it was described: one that
// changed or went since gives no face and says so, and the process prints
// nothing from it.
TEST(DescribedFontFile, OpensOnlyAsItWasDescribed) {
    // The case with the time set back leaves the size and the bytes as they were, so the time
    // alone has to keep the file from opening. The grown one has a single zero byte added at its
    // end.
    const struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool opens;
    } cases[] = {
        {"as it was", [](const fs::path&) {}, true},
        {"grown", [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << '\0'; }, false},
        {"its time set back, the size the same",
         [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1)); }, false},
        {"removed", [](const fs::path& p) { fs::remove(p); }, false},
    };
    dxtest::MachineRoot root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path copy = root.path() / "described.ttf";
        // Each case starts from a whole copy, overwriting what the case before it left.
        fs::copy_file(kDejaVu + "DejaVuSans.ttf", copy, fs::copy_options::overwrite_existing);
        // The stamp is taken before the change, as the catalogue would have taken it. Nothing is
        // opened here: the file is checked against the stamp when a face is first asked for.
        auto file = deferredFontFile(copy.string(), u"described.ttf", stampOf(copy.string()), 1);
        c.change(copy);
        // face(0) is what opens the file, so it is called inside the capture. A refusal must leave
        // a line of debug text, and a file that opens must leave none.
        std::string said = debugTextOf([&] { EXPECT_EQ(file->face(0) != nullptr, c.opens); });
        EXPECT_EQ(file->data().empty(), !c.opens);
        // No face in any case: where the file opens, DejaVuSans.ttf has one face, index 0, and
        // where it does not, there are none at all.
        EXPECT_EQ(file->face(1), nullptr);
        EXPECT_EQ(said.empty(), c.opens) << said;
    }
}

// A face of the machine's is found by its name, in its styles; a name the
// machine lacks is printed in the face the mapper picks, and the debug
// text says which.
TEST_F(FontTest, TheMachinesFacesAreFoundByNameAndStandInsAreNamed) {
    struct Case {
        LOGFONTW lf;
        const char16_t* face;
        const char* said;  // the debug text's line, or none
    } cases[] = {
        {logFont(u"Carlito"), u"Carlito", nullptr},
        {logFont(u"Carlito", -40, FW_BOLD, true), u"Carlito Bold Italic", nullptr},
        {logFont(u"FreeSerif", -40, FW_NORMAL, true), u"FreeSerif Italic", nullptr},
        {logFont(u"Gentium Plus"), u"Gentium Plus", nullptr},
        {logFont(u"Calibri"), u"Carlito",
         "font mapper: no face \"Calibri\"; printing in \"Carlito\" (the machine's stand-in for it)\n"},
        {logFont(u"Arial"), u"Liberation Sans",
         "font mapper: no face \"Arial\"; printing in \"Liberation Sans\" (its substitute)\n"},
        {logFont(u"No Such Face", -40, FW_NORMAL, false, ANSI_CHARSET, FF_ROMAN), u"DejaVu Serif",
         "font mapper: no face \"No Such Face\"; printing in \"DejaVu Serif\" (the nearest by pitch and family)\n"},
        {logFont(u"No Such Face", -40, FW_NORMAL, false, ANSI_CHARSET, FIXED_PITCH), u"DejaVu Sans Mono",
         "font mapper: no face \"No Such Face\"; printing in \"DejaVu Sans Mono\" (the nearest by pitch and family)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.lf.lfFaceName));
        std::shared_ptr<FontRealization> font;
        // The mapper prints while the font is realised, so select() runs inside the capture. The
        // result goes to a variable outside it because the capture returns only the text.
        const std::string said = debugTextOf([&] { font = select(c.lf); });
        ASSERT_TRUE(font);
        EXPECT_EQ(faceFullName(), c.face);
        EXPECT_EQ(said, c.said ? c.said : "");
    }
}

// A file of the root's font folder that cannot be read, or is no font, is
// left out with a line of debug text; the table holds the rest.
TEST_F(FontTest, UnreadableFaceFilesAreSkippedAndSaidSo) {
    const fs::path fonts = root.path() / "c" / "windows" / "fonts";
    fs::create_directories(fonts);
    fs::copy_file(kDejaVu + "DejaVuSans.ttf", fonts / "good.ttf");
    std::ofstream(fonts / "garbage.ttf") << "not a font at all";
    // A folder and a link that leads nowhere both carry a font's extension. They fail when the
    // file is read, before there are bytes to parse, and so get a different message from
    // garbage.ttf.
    fs::create_directories(fonts / "folder.ttf");
    fs::create_symlink(fonts / "nowhere.ttf", fonts / "dangling.ttf");
    std::string bytes;
    {
        std::ifstream in(kDejaVu + "DejaVuSerif.ttf", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first third of a real font starts like one, but much of its contents is missing. It is
    // turned down by the parser, as the garbage is.
    std::ofstream(fonts / "truncated.ttf", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    FaceList faces;
    dx::setMachineRoot(root.path().string());  // the table reads the folder again
    const std::string said = debugTextOf([&] { faces = *fontTableFaces(false); });
    size_t fromFolder = 0;
    for (const auto& f : faces) fromFolder += dx::utf16ToUtf8(f->file->name).find("\\Fonts\\") != std::string::npos;
    EXPECT_EQ(fromFolder, 1u) << said;
    for (const char* file : {"garbage.ttf", "truncated.ttf"}) {
        EXPECT_NE(said.find(std::string(file) + " is not a TrueType font file, skipped\n"), std::string::npos) << file << ": " << said;
    }
    EXPECT_NE(said.find("folder.ttf cannot be read"), std::string::npos) << said;
    EXPECT_NE(said.find("dangling.ttf cannot be read (No such file or directory), skipped\n"), std::string::npos) << said;
}

// request -> the face realised, its charset and simulations.
TEST_F(FontTest, MatchingTable) {
    // `face` is the full name of the file's face, so a simulated style does not show in it but in
    // `sims`. DejaVu Sans asked for in italic stays "DejaVu Sans" with FO_SIM_ITALIC. By weight,
    // 500 stays with the regular face, 600 takes the bold one as it is, and 900 takes the bold one
    // and adds FO_SIM_BOLD. A name outweighs the charset: Liberation Sans asked for in Shift-JIS
    // is still chosen, and reports ANSI_CHARSET.
    struct Case {
        LOGFONTW lf;
        const char16_t* face;
        BYTE charset;
        FLONG sims;
    } cases[] = {
        {logFont(u"Arial"), u"Liberation Sans", ANSI_CHARSET, 0},
        {logFont(u"arial", -40, FW_BOLD, true), u"Liberation Sans Bold Italic", ANSI_CHARSET, 0},
        {logFont(u"Helvetica", -40, FW_BOLD), u"Liberation Sans Bold", ANSI_CHARSET, 0},
        {logFont(u"Times New Roman", -40, FW_NORMAL, true), u"Liberation Serif Italic", ANSI_CHARSET, 0},
        {logFont(u"Times"), u"Liberation Serif", ANSI_CHARSET, 0},
        {logFont(u"Courier New"), u"Liberation Mono", ANSI_CHARSET, 0},
        {logFont(u"Courier", -40, FW_HEAVY), u"Liberation Mono Bold", ANSI_CHARSET, FO_SIM_BOLD},
        {logFont(u"DejaVu Sans", -40, FW_BOLD), u"DejaVu Sans Bold", ANSI_CHARSET, 0},
        {logFont(u"DejaVu Sans", -40, FW_NORMAL, true), u"DejaVu Sans", ANSI_CHARSET, FO_SIM_ITALIC},
        {logFont(u"DejaVu Serif", -40, FW_HEAVY, true), u"DejaVu Serif Bold", ANSI_CHARSET, FO_SIM_BOLD | FO_SIM_ITALIC},
        {logFont(u"DejaVu Sans Mono", -40, FW_SEMIBOLD), u"DejaVu Sans Mono Bold", ANSI_CHARSET, 0},
        {logFont(u"DejaVu Sans Mono", -40, FW_MEDIUM), u"DejaVu Sans Mono", ANSI_CHARSET, 0},
        {logFont(u"DejaVu Sans", -40, FW_LIGHT), u"DejaVu Sans", ANSI_CHARSET, 0},
        {logFont(u"Liberation Sans", -40, FW_NORMAL, false, GREEK_CHARSET), u"Liberation Sans", GREEK_CHARSET, 0},
        {logFont(u"DejaVu Serif", -40, FW_NORMAL, false, RUSSIAN_CHARSET), u"DejaVu Serif", RUSSIAN_CHARSET, 0},
        {logFont(u"Liberation Sans", -40, FW_NORMAL, false, SHIFTJIS_CHARSET), u"Liberation Sans", ANSI_CHARSET, 0},
        {logFont(u"Liberation Mono", -40, FW_NORMAL, false, DEFAULT_CHARSET), u"Liberation Mono", ANSI_CHARSET, 0},
        {logFont(u"", -40, FW_NORMAL, false, ANSI_CHARSET, FF_ROMAN), u"DejaVu Serif", ANSI_CHARSET, 0},
        {logFont(u"", -40, FW_NORMAL, false, ANSI_CHARSET, FIXED_PITCH), u"DejaVu Sans Mono", ANSI_CHARSET, 0},
        {logFont(u"No Such Face", -40, FW_NORMAL, false, ANSI_CHARSET, FF_MODERN), u"DejaVu Sans Mono", ANSI_CHARSET, 0},
        {logFont(u"No Such Face", -40, FW_BOLD, false, ANSI_CHARSET, FF_SWISS), u"DejaVu Sans Bold", ANSI_CHARSET, 0},
        {logFont(u"System"), u"DejaVu Sans", ANSI_CHARSET, 0},
        {logFont(u"Arial", -40, FW_NORMAL, false, ANSI_CHARSET, 0, OUT_TT_ONLY_PRECIS), u"Liberation Sans", ANSI_CHARSET, 0},
    };
    for (const auto& c : cases) {
        auto font = select(c.lf);
        ASSERT_TRUE(font) << dx::utf16ToUtf8(c.lf.lfFaceName);
        EXPECT_EQ(faceFullName(), c.face) << dx::utf16ToUtf8(c.lf.lfFaceName) << " " << c.lf.lfWeight;
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmCharSet, c.charset) << dx::utf16ToUtf8(c.face);
        EXPECT_EQ(font->choice.simulations, c.sims) << dx::utf16ToUtf8(c.face);
        // Both bits are in the mask but only one in the expected value, so the font must be
        // TrueType and must not be a device font.
        EXPECT_EQ(font->fo.flFontType & (FO_TYPE_TRUETYPE | FO_TYPE_DEVICE), FO_TYPE_TRUETYPE);
        // Holds for simulated italics too: the text metrics say italic although the face in the
        // file is upright.
        EXPECT_EQ(tm.tmItalic != 0, c.lf.lfItalic != 0);
    }
}

TEST_F(FontTest, TextFaceIsTheRealisedFamily) {
    select(logFont(u"Times New Roman"));
    WCHAR name[LF_FACESIZE];
    // "Liberation Serif" has 16 characters, and the terminator makes 17. Without a buffer the call
    // gives the size that is needed.
    EXPECT_EQ(GetTextFaceW(dc, 0, nullptr), 17);
    EXPECT_EQ(GetTextFaceW(dc, LF_FACESIZE, name), 17);
    EXPECT_EQ(std::u16string(name), u"Liberation Serif");
    // The count includes the terminator here as well: a buffer of 4 takes "Lib" and the zero.
    EXPECT_EQ(GetTextFaceW(dc, 4, name), 4);
    EXPECT_EQ(std::u16string(name), u"Lib");
}

// One character's glyph as the script reports it. The advance and the outline's coordinates are in
// font units and are scaled by the caller.
struct OracleGlyph {
    int id = 0;
    int advance = 0;
    std::string outline;
};

// `values` holds the font-wide numbers under the script's own names, such as "upem" and
// "winAscent". `glyphs` is keyed by character code, not by glyph index. Looking up a missing name
// with [] gives 0.
struct OracleFont {
    std::map<std::string, int> values;
    std::map<int, OracleGlyph> glyphs;
};

// Codes go out in hexadecimal and come back in decimal. A line that starts with "glyph" carries
// the code, the glyph index, the advance and then the outline; each other line is a name and one
// number.
OracleFont readOracle(const std::string& file, const std::vector<int>& codes) {
    std::string arguments = "glyphs " + file;
    for (int c : codes) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), " %x", c);
        arguments += hex;
    }
    OracleFont out;
    std::istringstream in(oracle(arguments));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key != "glyph") {
            words >> out.values[key];
            continue;
        }
        int code = 0;
        OracleGlyph g;
        words >> code >> g.id >> g.advance;
        // Takes the rest of the line, leading space included, which oracleSegments skips when it
        // reads word by word. For a glyph without an outline, nothing to draw is left.
        std::getline(words, g.outline);
        out.glyphs[code] = g;
    }
    return out;
}

// The outline's segments as the oracle spells them, in 28.4 device units.
std::vector<std::vector<double>> oracleSegments(const std::string& outline, double scale) {
    std::vector<std::vector<double>> out;
    std::istringstream in(outline);
    std::string op;
    while (in >> op) {
        // The operation's letter is stored as a number in front of the coordinates, so a segment
        // is a plain list of doubles that can be compared with one from pathSegments.
        std::vector<double> seg{static_cast<double>(op[0])};
        int n = op == "M" || op == "L" ? 2 : op == "C" ? 6 : 0;
        for (int i = 0; i < n; ++i) {
            double v;
            in >> v;
            // Odd positions are y values. They change sign because y grows upwards in a font and
            // downwards on the device, and 16 turns units into 28.4. At a scale of 0.02, a y of
            // 700 becomes -700 * 0.02 * 16 = -224.
            seg.push_back((i % 2 ? -v : v) * scale * 16);
        }
        out.push_back(seg);
    }
    return out;
}

// The engine path's segments; the line back to a figure's start that
// closes it is left out, as the oracle's close says it.
std::vector<std::vector<double>> pathSegments(PathObject& path) {
    std::vector<std::vector<double>> out;
    POINTFIX start{};
    // Kept across records, since a figure can go on into records without PD_BEGINSUBPATH, and the
    // one that closes it still needs the point where the figure began.
    for (const auto& r : path.records) {
        size_t i = 0;
        if (r.flags & PD_BEGINSUBPATH) {
            start = r.points[0];
            out.push_back({'M', double(start.x), double(start.y)});
            i = 1;
        }
        if (r.flags & PD_BEZIERS) {
            // Three points make one curve, the current position being its implied first point. In
            // a record that begins a figure, i is 1 here because point 0 was the move; four points
            // then give one curve, from points 1, 2 and 3.
            for (; i + 2 < r.points.size(); i += 3) {
                out.push_back({'C', double(r.points[i].x), double(r.points[i].y), double(r.points[i + 1].x),
                               double(r.points[i + 1].y), double(r.points[i + 2].x), double(r.points[i + 2].y)});
            }
        } else {
            for (; i < r.points.size(); ++i) out.push_back({'L', double(r.points[i].x), double(r.points[i].y)});
        }
        if (r.flags & PD_CLOSEFIGURE) {
            auto& last = out.back();
            // Compared exactly, in 28.4 units. A line that stops even one unit short of the start
            // is a segment of its own and stays.
            if (last[0] == 'L' && last[1] == start.x && last[2] == start.y) out.pop_back();
            out.push_back({'Z'});
        }
    }
    return out;
}

TEST_F(FontTest, MetricsAdvancesAndOutlinesAgreeWithFontTools) {
    // Besides plain letters there is the space, which has an advance but nothing to draw, and two
    // characters outside ASCII: 0xe9 is é and 0x20ac is the euro sign.
    const std::vector<int> codes = {'A', 'g', 'Q', '&', '@', 0xe9, ' ', 'W', 0x20ac};
    struct Case {
        std::string file;
        const char16_t* face;
        LONG weight;
        bool italic;
        LONG height;
    } cases[] = {
        {kDejaVu + "DejaVuSans.ttf", u"DejaVu Sans", FW_NORMAL, false, -37},
        {kDejaVu + "DejaVuSansMono-Bold.ttf", u"DejaVu Sans Mono", FW_BOLD, false, -100},
        {kLiberation + "LiberationSerif-Italic.ttf", u"Liberation Serif", FW_NORMAL, true, -53},
        {kLiberation + "LiberationSans-Regular.ttf", u"Liberation Sans", FW_NORMAL, false, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        OracleFont o = readOracle(c.file, codes);
        // The count must match before the lookups below, as [] would quietly make an empty glyph
        // for a code the script did not report.
        ASSERT_EQ(o.glyphs.size(), codes.size());
        auto font = select(logFont(c.face, c.height, c.weight, c.italic));
        ASSERT_TRUE(font);
        // Simulated bold or italic would alter the outlines, which the script reads from the file
        // as they are.
        ASSERT_EQ(font->choice.simulations, 0u);
        double upem = o.values["upem"];
        double cell = o.values["winAscent"] + o.values["winDescent"];
        // A negative height is the em itself; a positive one is the cell, windows ascent plus
        // descent, and has to be converted. With 2048 units to the em and a cell of 2400, a height
        // of 60 gives an em of 60 * 2048 / 2400 = 51.2.
        double em = c.height < 0 ? -c.height : c.height * upem / cell;
        double s = em / upem;
        // Halves go up, below zero as well: 2.5 gives 3 and -2.5 gives -2, where std::round would
        // give -3. This matters for the descent and underline values, which lie below the
        // baseline.
        auto r = [](double v) { return static_cast<LONG>(std::floor(v + 0.5)); };
        TEXTMETRICW tm{};
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmAscent, r(o.values["winAscent"] * s));
        EXPECT_EQ(tm.tmDescent, r(o.values["winDescent"] * s));
        // The height is the sum of the two rounded parts, not the rounded sum. An ascent of 10.4
        // and a descent of 3.4 make 10 + 3 = 13, though 13.8 would round to 14.
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - r(em));
        EXPECT_EQ(tm.tmAveCharWidth, r(o.values["avgCharWidth"] * s));
        EXPECT_EQ(tm.tmMaxCharWidth, r(o.values["maxAdvance"] * s));
        // The line gap less what the windows cell already adds over the hhea one. The hhea
        // descender is negative, so subtracting it adds. With a gap of 100, a windows cell of 2400
        // and hhea values of 1900 and -400, it is 100 - (2400 - 2300) = 0. A negative result
        // counts as no external leading.
        int gap = o.values["hheaLineGap"] - (o.values["winAscent"] + o.values["winDescent"] -
                                             (o.values["hheaAscender"] - o.values["hheaDescender"]));
        EXPECT_EQ(tm.tmExternalLeading, std::max<LONG>(0, r(gap * s)));
        std::vector<BYTE> otmBytes(GetOutlineTextMetricsW(dc, 0, nullptr));
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(otmBytes.data());
        ASSERT_GT(GetOutlineTextMetricsW(dc, static_cast<UINT>(otmBytes.size()), otm), 0u);
        EXPECT_EQ(otm->otmEMSquare, static_cast<UINT>(upem));
        EXPECT_EQ(otm->otmAscent, r(o.values["typoAscender"] * s));
        EXPECT_EQ(otm->otmDescent, r(o.values["typoDescender"] * s));
        EXPECT_EQ(otm->otmsUnderscorePosition, r(o.values["underlinePosition"] * s));
        EXPECT_EQ(otm->otmsStrikeoutPosition, r(o.values["strikeoutPosition"] * s));
        std::u16string text;
        long long sum16 = 0;
        for (int code : codes) {
            const OracleGlyph& g = o.glyphs[code];
            SCOPED_TRACE(code);
            EXPECT_EQ(font->glyphOf(static_cast<WCHAR>(code)), static_cast<HGLYPH>(g.id));
            INT width = 0;
            ASSERT_TRUE(GetCharWidth32W(dc, static_cast<UINT>(code), static_cast<UINT>(code), &width));
            EXPECT_EQ(width, r(g.advance * s));
            EXPECT_NEAR(font->advanceLogical(static_cast<HGLYPH>(g.id)), g.advance * s, 1.0 / 16);
            // The extent adds up advances in sixteenths and is rounded once at the end. Three
            // glyphs of 10.4 are 166 each, 498 together, and (498 + 8) >> 4 is 31; adding their
            // whole widths would give 30.
            sum16 += r(g.advance * s * 16);
            text.push_back(static_cast<char16_t>(code));
            CachedGlyph* made = font->glyph(static_cast<HGLYPH>(g.id), FO_PATHOBJ);
            ASSERT_NE(made, nullptr);
            auto want = oracleSegments(g.outline, s);
            auto got = pathSegments(*made->path);
            // Fatal, like the check on each segment's length, because the loops below index both
            // lists by the expected one's sizes.
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(got[i].size(), want[i].size()) << i;
                EXPECT_EQ(got[i][0], want[i][0]) << i;
                // The engine's points are whole 28.4 units while the expected ones keep their
                // fractions. The allowance of 1 is a sixteenth of a device unit.
                for (size_t k = 1; k < want[i].size(); ++k) EXPECT_NEAR(got[i][k], want[i][k], 1.0) << i << " " << k;
            }
        }
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &extent));
        EXPECT_EQ(extent.cx, static_cast<LONG>((sum16 + 8) >> 4));
        EXPECT_EQ(extent.cy, tm.tmHeight);
    }
}

TEST_F(FontTest, CharacterExtraAndJustificationWidenTheExtent) {
    select(logFont(u"DejaVu Sans", -32));
    const WCHAR text[] = u"a b c";
    SIZE plain{}, wider{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, 5, &plain));
    SetTextCharacterExtra(dc, 3);
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, 5, &wider));
    // The extra goes after each of the five characters, spaces and the last one included: 5 * 3 =
    // 15.
    EXPECT_EQ(wider.cx, plain.cx + 15);
    SetTextCharacterExtra(dc, 0);
    // The character extra is back at 0, so the justification is measured alone. Seven units do not
    // divide evenly over the two spaces, yet the extent must grow by exactly 7.
    ASSERT_TRUE(SetTextJustification(dc, 7, 2));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text, 5, &wider));
    EXPECT_EQ(wider.cx, plain.cx + 7);
    EXPECT_FALSE(SetTextJustification(dc, 7, -1));
}

TEST_F(FontTest, BadRequestsFail) {
    // One past 1 << 24 in size is refused, while 1 << 24 itself is still accepted.
    LOGFONTW lf = logFont(u"Arial", -(1 << 24) - 1);
    EXPECT_EQ(CreateFontIndirectW(&lf), nullptr);
    lf.lfHeight = 1 << 24;
    HFONT big = CreateFontIndirectW(&lf);
    EXPECT_NE(big, nullptr);
    DeleteObject(big);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
    SIZE size{};
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"x", -1, &size));
    // The range runs backwards, from 'b' to 'a'. `size` merely lends the call somewhere to write.
    EXPECT_FALSE(GetCharWidth32W(dc, 'b', 'a', reinterpret_cast<INT*>(&size)));
    // A singular transform gives no realisation.
    FaceList faces = *fontTableFaces(false);
    RealizationKey key;
    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and the matrix
    // has no inverse. The realisation is built directly, without a DC; the object exists, but
    // valid() says it cannot be used.
    key.toDevice = Matrix{1, 2, 2, 4, 0, 0};
    FontRealization singular(logFont(u"Arial"), FontChoice{faces.front(), ANSI_CHARSET, 0}, key, DeviceFontDriver{});
    EXPECT_FALSE(singular.valid());
}

TEST_F(FontTest, EnumerationListsFamiliesAndTheirFaces) {
    struct Seen {
        std::vector<std::string> lines;
    } seen;
    // A lambda without captures can serve as the callback, so the list reaches it through the
    // LPARAM. The pointers are cast to the larger structures that the two headers begin.
    auto proc = [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM p) -> int {
        auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
        auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXW*>(tm);
        // One line for a callback: full name, script, font type and units to the em. The 4 in the
        // expected lines is TRUETYPE_FONTTYPE.
        reinterpret_cast<Seen*>(p)->lines.push_back(dx::utf16ToUtf8(elf->elfFullName) + "/" + dx::utf16ToUtf8(elf->elfScript) + "/" +
                                                    std::to_string(type) + "/" + std::to_string(ntm->ntmTm.ntmSizeEM));
        return 1;
    };
    LOGFONTW lf{};
    lf.lfCharSet = ANSI_CHARSET;
    // No face name is given, so each family is listed once. The result is what the last callback
    // returned.
    EXPECT_EQ(EnumFontFamiliesExW(dc, &lf, proc, reinterpret_cast<LPARAM>(&seen), 0), 1);
    // The package's families first, then the machine's others.
    ASSERT_GT(seen.lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(seen.lines.begin(), seen.lines.begin() + 6),
              (std::vector<std::string>{"DejaVu Sans/Western/4/2048", "DejaVu Serif/Western/4/2048",
                                        "DejaVu Sans Mono/Western/4/2048", "Liberation Sans/Western/4/2048",
                                        "Liberation Serif/Western/4/2048", "Liberation Mono/Western/4/2048"}));
    for (const char* family : {"Carlito/Western/4/2048", "FreeSans/Western/4/1000", "Gentium Plus/Western/4/2048"}) {
        EXPECT_EQ(std::count(seen.lines.begin(), seen.lines.end(), family), 1) << family;
    }
    seen.lines.clear();
    // With a family's name and DEFAULT_CHARSET the listing goes the other way: each style of this
    // one family, repeated for each script it covers.
    lf = logFont(u"Liberation Sans", 0, 0, false, DEFAULT_CHARSET);
    EnumFontFamiliesExW(dc, &lf, proc, reinterpret_cast<LPARAM>(&seen), 0);
    EXPECT_GT(seen.lines.size(), 4u);  // four styles, each in several scripts
    EXPECT_EQ(std::count(seen.lines.begin(), seen.lines.end(), "Liberation Sans Bold Italic/Greek/4/2048"), 1);
    seen.lines.clear();
    EnumFontsW(dc, u"DejaVu Sans", proc, reinterpret_cast<LPARAM>(&seen));
    // EnumFontsW lists each style once, not once per script. DejaVu Sans has just these two in the
    // table, which is why MatchingTable expects a simulated italic for it.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"DejaVu Sans/Western/4/2048", "DejaVu Sans Bold/Western/4/2048"}));
    // A zero answer stops the enumeration.
    int calls = 0;
    auto stop = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 0;
    };
    // Both halves count: the zero from the callback is the function's own result, and a null name
    // would have gone on through every family had it not stopped.
    EXPECT_EQ(EnumFontsW(dc, nullptr, stop, reinterpret_cast<LPARAM>(&calls)), 0);
    EXPECT_EQ(calls, 1);
}

// ---- The process's own fonts -------------------------------------------------

class PrivateFontTest : public FontTest {
protected:
    void SetUp() override {
        // The base goes first, since it makes the DC the tests select into. The folder is
        // C:\private to the GDI calls.
        FontTest::SetUp();
        fonts = root.path() / "c" / "private";
        fs::create_directories(fonts);
    }
    // Outside C:\WINDOWS\Fonts, whose files every process lists.
    fs::path fonts;
};

TEST_F(PrivateFontTest, AddedFontIsMatchedEnumeratedAndRemoved) {
    // A copy of the font under a family name found nowhere else, so a match by that name can come
    // from this file alone.
    oracle("rename " + kDejaVu + "DejaVuSerif.ttf " + (fonts / "added.ttf").string() + " 'Dorvax Added'");
    EXPECT_EQ(AddFontResourceW(u"C:\\private\\added.ttf"), 1);
    // The same file in other letter case and with another flag. It is counted a second time but
    // not listed twice: the enumeration below sees one face, and it takes two removals to take the
    // file out.
    EXPECT_EQ(AddFontResourceExW(u"C:\\Private\\ADDED.TTF", FR_PRIVATE, nullptr), 1);
    auto font = select(logFont(u"Dorvax Added"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face().family, u"Dorvax Added");
    // Watches the file without keeping it alive, so the end of the test can tell when the last
    // holder let go.
    std::weak_ptr<FontFile> file = font->face().file;
    int count = 0;
    auto counter = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 1;
    };
    EnumFontsW(dc, u"Dorvax Added", counter, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(RemoveFontResourceW(u"c:\\private\\added.ttf"));
    EXPECT_EQ(select(logFont(u"Dorvax Added"))->face().family, u"Dorvax Added");  // added twice
    EXPECT_TRUE(RemoveFontResourceA("C:\\private\\added.ttf"));
    EXPECT_FALSE(RemoveFontResourceW(u"c:\\private\\added.ttf"));
    // Unlisted at once; the file lives while a realisation holds it.
    EXPECT_FALSE(file.expired());
    // The name is no longer listed, so FF_ROMAN decides and gives DejaVu Serif. This also replaces
    // the last added font in the DC, leaving `font` as the holder that still keeps the file open.
    EXPECT_EQ(select(logFont(u"Dorvax Added", -40, FW_NORMAL, false, ANSI_CHARSET, FF_ROMAN))->face().family, u"DejaVu Serif");
    font.reset();
    EXPECT_TRUE(file.expired());
}

TEST_F(PrivateFontTest, CollectionGivesOneFacePerMember) {
    std::string ttc = (fonts / "pair.ttc").string();
    oracle("ttc " + ttc + " 'Dorvax Pair' " + kDejaVu + "DejaVuSans.ttf " + kLiberation + "LiberationMono-Bold.ttf");
    ASSERT_EQ(AddFontResourceW(u"C:\\private\\pair.ttc"), 2);
    auto second = select(logFont(u"Dorvax Pair 2", -20, FW_BOLD));
    ASSERT_TRUE(second);
    // The same member is counted from 0 in the face and from 1 in iFace. The fixed pitch confirms
    // that it is the Liberation Mono member and not the DejaVu Sans one.
    EXPECT_EQ(second->face().index, 1);
    EXPECT_EQ(second->fo.iFace, 2u);
    EXPECT_TRUE(second->face().fixedPitch);
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\pair.ttc"));
}

// Each file is broken in a way of its own, and the last name in the list was not written at all.
// An add must answer 0 and must leave the table at the size it had.
TEST_F(PrivateFontTest, MalformedFilesAddNothing) {
    std::ifstream in(kDejaVu + "DejaVuSans.ttf", std::ios::binary);
    std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const char* name, std::vector<char> bytes) {
        std::ofstream(fonts / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write("truncated.ttf", std::vector<char>(good.begin(), good.begin() + 4000));
    write("empty.ttf", {});
    write("noise.ttf", std::vector<char>(5000, '\x5a'));
    std::vector<char> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7f, 0, 0, 0};
    write("outside.ttc", ttc);
    std::vector<char> badTable = good;
    badTable[12 + 8] = '\x7f';  // the first table's offset far past the end
    write("badtable.ttf", badTable);
    size_t before = fontTableFaces(false)->size();
    for (const char16_t* name : {u"truncated.ttf", u"empty.ttf", u"noise.ttf", u"outside.ttc", u"badtable.ttf", u"missing.ttf"}) {
        EXPECT_EQ(AddFontResourceW((u"C:\\private\\" + std::u16string(name)).c_str()), 0) << dx::utf16ToUtf8(name);
    }
    EXPECT_EQ(AddFontResourceW(u""), 0);
    EXPECT_EQ(AddFontResourceW(nullptr), 0);
    EXPECT_EQ(fontTableFaces(false)->size(), before);
}

TEST_F(PrivateFontTest, ScalableResourceNamesTheFile) {
    oracle("rename " + kLiberation + "LiberationSans-Regular.ttf " + (fonts / "named.ttf").string() + " 'Dorvax Named'");
    ASSERT_TRUE(CreateScalableFontResourceW(0, u"C:\\private\\named.fot", u"named.ttf", u"C:\\private"));
    // Read inside a lambda so that the stream is closed again before the next call tries to write
    // to the same path.
    const std::string made = [&] {
        std::ifstream in(fonts / "named.fot", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // An existing resource is not overwritten, and the font being there does not help. The file is
    // read again below to show that the refusal came before anything was written.
    EXPECT_FALSE(CreateScalableFontResourceW(1, u"C:\\private\\named.fot", u"named.ttf", u"C:\\private"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    {
        std::ifstream in(fonts / "named.fot", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), made);  // left as it was
    }
    EXPECT_FALSE(CreateScalableFontResourceW(0, u"C:\\private\\other.fot", u"missing.ttf", u"C:\\private"));
    // The other way to name the font: a full path and no folder. The first argument, 1, makes the
    // resource hidden.
    ASSERT_TRUE(CreateScalableFontResourceA(1, "C:\\private\\hidden.fot", "C:\\private\\named.ttf", nullptr));
    EXPECT_EQ(AddFontResourceW(u"C:\\private\\named.fot"), 1);
    EXPECT_EQ(select(logFont(u"Dorvax Named"))->face().family, u"Dorvax Named");
    // Removed under the name it was added by, the resource's and not the font file's. It has to go
    // before the hidden one is added, or the enumeration below would find this visible entry.
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\named.fot"));
    // A hidden resource's faces are matched but not enumerated.
    EXPECT_EQ(AddFontResourceW(u"C:\\private\\hidden.fot"), 1);
    EXPECT_EQ(select(logFont(u"Dorvax Named"))->face().family, u"Dorvax Named");
    int count = 0;
    auto counter = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
        ++*reinterpret_cast<int*>(p);
        return 1;
    };
    EnumFontsW(dc, u"Dorvax Named", counter, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\hidden.fot"));
}

// A list handed out stays as it was when the table changes: a realisation
// matching from it meanwhile sees one table, not half of one.
TEST_F(PrivateFontTest, HandedOutListsOutliveChanges) {
    oracle("rename " + kDejaVu + "DejaVuSans.ttf " + (fonts / "kept.ttf").string() + " 'Dorvax Kept'");
    auto listsKept = [](const FaceList& faces) {
        return std::any_of(faces.begin(), faces.end(), [](const auto& f) { return f->family == u"Dorvax Kept"; });
    };
    for (const bool enumerable : {false, true}) {
        const auto before = fontTableFaces(enumerable);
        // A copy of the contents, not just the pointer: comparing *before with itself later would
        // not show a change made in place.
        const FaceList beforeCopy = *before;
        ASSERT_EQ(AddFontResourceW(u"C:\\private\\kept.ttf"), 1);
        const auto added = fontTableFaces(enumerable);
        EXPECT_EQ(*before, beforeCopy);
        EXPECT_FALSE(listsKept(*before));
        EXPECT_TRUE(listsKept(*added));
        EXPECT_EQ(added->size(), before->size() + 1);
        EXPECT_EQ(fontTableFaces(enumerable), added);  // unchanged, the same list again
        ASSERT_TRUE(RemoveFontResourceW(u"C:\\private\\kept.ttf"));
        EXPECT_TRUE(listsKept(*added));
        // After the removal the table is back to the same faces in the same order, though `added`,
        // handed out in between, still lists the font.
        EXPECT_EQ(*fontTableFaces(enumerable), beforeCopy);
    }
}

// Run by the test below in a process of its own: the font the parent added
// is not in this process's table.
TEST(PrivateFontChild, SeesNoFontOfTheParent) {
    // In an ordinary run the variable is not set and the test is skipped; the parent test sets it
    // for the child.
    const char* root = std::getenv("DXGDI_FONT_CHILD_ROOT");
    if (!root) GTEST_SKIP() << "run by PrivateFontTest.UnseenByASecondProcess";
    dx::setMachineRoot(root);
    // The file is there in the root both processes share, so its absence from the table cannot
    // come from a missing file.
    EXPECT_TRUE(fs::exists(fs::path(root) / "c" / "private" / "mine.ttf"));
    for (const auto& f : *fontTableFaces(false)) EXPECT_NE(f->family, u"Dorvax Mine");
}

TEST_F(PrivateFontTest, UnseenByASecondProcess) {
    oracle("rename " + kDejaVu + "DejaVuSans.ttf " + (fonts / "mine.ttf").string() + " 'Dorvax Mine'");
    ASSERT_EQ(AddFontResourceW(u"C:\\private\\mine.ttf"), 1);
    bool listed = false;
    // Checked in the parent first, so that the child's not seeing the font says something.
    for (const auto& f : *fontTableFaces(false)) listed = listed || f->family == u"Dorvax Mine";
    EXPECT_TRUE(listed);
    // The link leads to the running test program, which is started again with a filter that picks
    // the one child test.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PrivateFontChild.SeesNoFontOfTheParent";
    std::string env = "DXGDI_FONT_CHILD_ROOT=" + root.path().string();
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    // Added to a copy of the environment, so this process's own stays as it was. The variable has
    // to reach the child: without it the child test is skipped, and gtest exits with 0 for that
    // too.
    envs.push_back(env);
    // Holds pointers into the strings of envs, so envs must be complete before this is filled and
    // must stay alive until the spawn. The null at the end marks where the list stops.
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, 0 for success, so pid is used only after this
    // check.
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status is read only after a normal exit; a child ended by a signal fails here as
    // well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(RemoveFontResourceW(u"C:\\private\\mine.ttf"));
}

}  // namespace
