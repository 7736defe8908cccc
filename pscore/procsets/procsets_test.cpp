/*
 * Checks the packed procsets against their sources, then runs them in Ghostscript and compares
 * what they print. The layout, format and id tests need no interpreter. The others join packedText
 * pieces into a job, often through prologFor, hand it to ghostscript and skip when that answers
 * nothing. The contract tests take their names from contract.md, and the last test runs the
 * shipped template programs and replaces the marks they write by resource texts. Within a job the
 * order matters: main procset, utilities, opened dictionaries, then the resource under test.
 */
#include "procsets/procset_resource.h"
#include "templates/shipped_programs.h"
#include "templates/test_template_host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace pscore {
namespace {

// A file that cannot be opened reads as an empty string rather than an error, so callers notice it
// through a failed comparison or, with contractRows, through too few rows. Binary mode keeps the
// packed bytes and the line ends as they are.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::string source(const char* name) { return readFile(std::string(PROCSET_DIR) + "/ps/" + name + ".ps"); }
std::string packedText(const char* name);

constexpr const char* kProcsets[] = {"zel_ps_97", "zel_eps_97", "zel_winnt_utils", "zel_winnt_utils_eps",
                                     "err_handler", "pagedevice_query", "font_reencode", "winnt_hatch_patterns", "halftone_format",
                                     "forms_format", "watermark_pattern", "spot_00", "spot_01", "spot_02",
                                     "spot_03", "spot_04", "spot_05", "spot_06", "spot_07", "spot_08", "spot_09",
                                     "spot_10", "spot_11", "spot_12", "spot_13", "zel_winnt_bw_images",
                                     "zel_winnt_pattern", "type0_format"};

// Compares whole files byte for byte, so a source edited without packing it again fails under its
// name. A pair missing from disk fails as well: the empty source still packs to three bytes, the
// zero length word and the NUL, while the absent bin file reads as none.
TEST(ProcsetResources, PackedFilesMatchTheirSources) {
    for (const char* name : kProcsets) {
        auto packed = packProcset(source(name));
        ASSERT_TRUE(packed) << name;
        std::string bin = readFile(std::string(PROCSET_DIR) + "/bin/" + name + ".bin");
        EXPECT_EQ(std::string(packed->begin(), packed->end()), bin) << name << ": run procset_pack again";
    }
}

TEST(ProcsetResources, LayoutIsLengthTextNul) {
    auto packed = packProcset("a\nb\r\n");
    ASSERT_TRUE(packed);
    // The explicit size 9 keeps the zero bytes: two for the length, low byte first, six of text
    // and one NUL. The literal is split after \x00 because the a that follows is a hex digit and
    // would join the escape.
    EXPECT_EQ(std::string(packed->begin(), packed->end()), std::string("\x06\x00" "a\r\nb\r\n\x00", 9));
    auto text = procsetText(*packed);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "a\r\nb\r\n");
    std::vector<BYTE> bad = *packed;
    bad[0] = 7;
    EXPECT_FALSE(procsetText(bad));
    EXPECT_FALSE(packProcset(std::string(70000, 'x')));
}

TEST(ProcsetResources, LanguageLibraryTextsHaveTheirSizes) {
    struct Case {
        const char* name;
        std::size_t size;
        long lines;
    } cases[] = {{"err_handler", 5335, 67}, {"pagedevice_query", 983, 14}};
    for (const Case& c : cases) {
        auto packed = packProcset(source(c.name));
        ASSERT_TRUE(packed);
        // The size counts the length word and the NUL as well, so 983 bytes hold 980 of text. The
        // line count below looks at that text alone.
        EXPECT_EQ(packed->size(), c.size) << c.name;
        std::string text(packed->begin() + 2, packed->end() - 1);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines) << c.name;
        EXPECT_TRUE(text.ends_with("\r\n"));
    }
}

// Each rejected case fails formatProcset in its own way: a third %d finds no value left, a single
// %d leaves -7 over, %s meets a number, and a lone % at the end has no conversion letter. %% takes
// no value, so in the last case 5 and -7 still go to the two %d.
TEST(ProcsetResources, FormatsTakeExactlyTheirValues) {
    const LONG two[] = {5, -7};
    struct Case {
        const char* format;
        std::span<const LONG> values;
        std::optional<std::string> out;
    } cases[] = {{"a %d b %d%%", two, "a 5 b -7%"},
                 {"%d", std::span<const LONG>(two, 1), "5"},
                 {"%d %d %d", two, std::nullopt},
                 {"%d", two, std::nullopt},
                 {"%s %d", two, std::nullopt},
                 {"%d %d %", two, std::nullopt},
                 {"(%% x) %d %d", two, "(% x) 5 -7"}};
    for (const Case& c : cases) EXPECT_EQ(formatProcset(c.format, c.values), c.out) << c.format;
    // The shipped formats take the values their fragments give.
    const LONG screen[] = {850, 450, 850, 450};
    // Success means the file holds exactly four %d and no other value conversion. The filled text
    // is not looked at here. A missing file fails too, since an empty text leaves all four values
    // over.
    EXPECT_TRUE(formatProcset(packedText("halftone_format"), screen));
    const LONG form[] = {16000, 3, 0, 0, 500, 700};
    EXPECT_TRUE(formatProcset(packedText("forms_format"), form));
}

TEST(ProcsetResources, FormatsTakeStringsForTheirStringConversions) {
    // A non-null text makes a value a string, and its number then goes unused. So %d as the first
    // conversion fails on mixed, %s fails on numbers, and the span of one ends after Font so that
    // /%s alone takes everything.
    const ProcsetValue mixed[] = {{0, "Font"}, {3, nullptr}};
    const ProcsetValue numbers[] = {{1, nullptr}, {3, nullptr}};
    struct Case {
        const char* format;
        std::span<const ProcsetValue> values;
        std::optional<std::string> out;
    } cases[] = {{"/%s %d", mixed, "/Font 3"},
                 {"%d %d", mixed, std::nullopt},
                 {"/%s %d", numbers, std::nullopt},
                 {"/%s", std::span<const ProcsetValue>(mixed, 1), "/Font"},
                 {"/%s %d %s", mixed, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(formatProcset(c.format, c.values), c.out) << c.format;
    // The Type 0 format: composite name, sub-font count, composite name, sub-font 0.
    const ProcsetValue composite[] = {{0, "F"}, {2, nullptr}, {0, "F"}, {0, "F_000"}};
    EXPECT_TRUE(formatProcset(packedText("type0_format"), composite));
}

TEST(ProcsetResources, EpsOutputUsesTheEpsForms) {
    EXPECT_EQ(procsetIdFor(1, true), 2);
    EXPECT_EQ(procsetIdFor(3, true), 22);
    EXPECT_EQ(procsetIdFor(6, true), 6);
    EXPECT_EQ(procsetIdFor(1, false), 1);
}

TEST(ProcsetResources, EpsFormsDifferOnlyInTheDictionaryName) {
    auto rename = [](std::string s) {
        // Each search starts again at the beginning. That ends because ZEL_EPS_97 does not contain
        // ZEL_PS_97, so a replaced name is not found again. The 9 is the length of the old name.
        for (std::size_t at; (at = s.find("ZEL_PS_97")) != std::string::npos;) s.replace(at, 9, "ZEL_EPS_97");
        return s;
    };
    EXPECT_EQ(rename(source("zel_ps_97")), source("zel_eps_97"));
    EXPECT_EQ(rename(source("zel_winnt_utils")), source("zel_winnt_utils_eps"));
}

// Runs PostScript through Ghostscript; answers its output, or nothing without gs.
std::optional<std::string> ghostscript(const std::string& program) {
    // A file of its own: CTest runs the tests of this program side by side.
    std::string path = ::testing::TempDir() + "procsets_check_" + std::to_string(getpid()) + ".ps";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(path, std::ios::binary) << program;
    // Error output joins the printed text, so an interpreter message spoils the exact comparisons
    // in the tests, and the shell's own complaint about a missing gs can be seen below. The
    // nullpage device discards the painting.
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage - < '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 512> chunk;
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
    int status = pclose(pipe);
    std::remove(path.c_str());
    // Both conditions are needed. A PostScript error can also end gs with a failure status, and
    // its output has to reach the test to be compared; the shell's "not found" marks the case
    // where there is no gs to run.
    if (status != 0 && out.find("not found") != std::string::npos) return std::nullopt;
    return out;
}

constexpr const char* kMainNames[] = {
    "bd", "ld", "ed", "cdd", "T", "F", "#C", "fPP", "in_form", "macro_sent", "startpage", "rsej", "ejrs",
    "doForm", "RS", "SS", "addfontnm", "flushfonts", "type1def", "_cv64", "select_cspace", "lvsh", "cont",
    "_getscale", "slwmark", "set_sm", "setpagedevice", "pagemetrics", "a", "g", "r", "sg", "fsg", "tsg", "sco",
    "max", "min", "colspA", "colspABC", "colspCIE_A", "colspCIE_ABC", "r2G", "g2G", "b2G", "DecodeA"};
constexpr const char* kUtilityNames[] = {"|", "~", "?", "!", "b", "dsnap", "rp", "setAorABC", "sgco"};

std::string packedText(const char* name) {
    // Going through packProcset gives the interpreter the same CR LF text the packed resource
    // carries. The length word and the closing NUL are cut off, as procsetText would do; a source
    // too long to pack gives an empty text.
    auto packed = packProcset(source(name));
    return packed ? std::string(packed->begin() + 2, packed->end() - 1) : std::string();
}

TEST(ProcsetGhostscript, PrologRunsAndDefinesEveryName) {
    for (const char* dict : {"ZEL_PS_97", "ZEL_EPS_97"}) {
        bool eps = std::string(dict) == "ZEL_EPS_97";
        // The error handler is read while the main procset's dictionary is still open; the end
        // after it closes that dictionary, and the utilities follow. It is then opened again with
        // userdict on top, so the check's /missing lands in userdict while the procset's names are
        // found below.
        std::string prolog = "%!PS-Adobe-3.0\n" + packedText(eps ? "zel_eps_97" : "zel_ps_97") + packedText("err_handler") +
                             "end\n%%EndResource\n" + packedText(eps ? "zel_winnt_utils_eps" : "zel_winnt_utils") +
                             dict + " begin 1 select_cspace end\n" + dict + " begin\nuserdict begin\n" +
                             "/ErrHandler where {pop ErrHandler} if\n";
        std::string check = "/missing 0 def\n";
        // A missing name prints itself and sets missing to 1, so the failed comparison shows which
        // name is gone. With the names present these lines print nothing.
        for (const char* n : kMainNames) check += std::string(dict) + " /" + n + " known not {(missing " + n + ") = /missing 1 def} if\n";
        for (const char* n : kUtilityNames) check += std::string(dict) + " /" + n + " known not {(missing " + n + ") = /missing 1 def} if\n";
        check += "errordict /errhelpdict known not {(missing errhelpdict) = /missing 1 def} if\n";
        check += "0 select_cspace 3 select_cspace 1 #C startpage rsej 0.5 60 cont 70 lvsh =\n";
        check += "/Foo addfontnm flushfonts 10 10 100 50 rp newpath (checked ) print missing =\n";
        if (!eps) check += packedText("pagedevice_query");
        auto out = ghostscript(prolog + check);
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, "0.7\nchecked 0\n") << dict;
    }
}

TEST(ProcsetGhostscript, ErrorHandlerPrintsAPageInsteadOfFailingAgain) {
    std::string job = packedText("zel_ps_97") + packedText("err_handler") + "end\nZEL_PS_97 begin\nuserdict begin\n/ErrHandler where {pop ErrHandler} if\n(x) 1 add\n";
    auto out = ghostscript(job);
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_NE(out->find("/typecheck in --add--"), std::string::npos) << *out;
    // The search starts at the first report, so this looks for a second error, one raised while
    // the handler was printing. Were the first report absent, the check above would already have
    // failed.
    EXPECT_EQ(out->find("Error: /", out->find("--add--")), std::string::npos) << *out;
}

// The frame every later resource runs in: main and utility procsets, setup dictionaries.
std::string prologFor(const char* check) {
    // The end closes the dictionary the main procset leaves open. userdict is opened last, so what
    // the program under test defines with def goes there, and the procset's names are found in
    // ZEL_PS_97 beneath. The error handler is left out, so an error prints Ghostscript's own
    // message and breaks the comparison.
    return "%!PS-Adobe-3.0\n" + packedText("zel_ps_97") + "end\n%%EndResource\n" + packedText("zel_winnt_utils") +
           "ZEL_PS_97 begin 1 select_cspace end\nZEL_PS_97 begin\nuserdict begin\n" + check;
}

TEST(ProcsetGhostscript, EverySpotFunctionSetsTheScreenBothWays) {
    std::string job;
    // The values are tenths: 850 10 div is 85 for the frequency, 450 10 div is 45 for the angle.
    const LONG screen[] = {850, 450, 850, 450};
    std::string format = *formatProcset(packedText("halftone_format"), screen);
    for (int i = 0; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "spot_%02d", i);
        // The previous round's _ZelSpot is taken out of userdict first, so a spot file that
        // defines nothing cannot pass on its predecessor's function. The screen is then set twice,
        // by setscreen and by the filled format, and the round's number is printed if the current
        // halftone's frequency reads 85.
        job += "/_ZelSpot where {pop userdict /_ZelSpot undef} if\n" + packedText(name) +
               "850 10 div 450 10 div _ZelSpot setscreen\n" + format +
               "currenthalftone /Frequency get 85 eq {(" + std::to_string(i) + " ) print} if\n";
    }
    auto out = ghostscript(prologFor(job.c_str()) + "(done) print\n");
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(*out, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 done");
}

TEST(ProcsetGhostscript, HatchesAndTheWatermarkPatternPaint) {
    // Four hatches are drawn inside a clip, and an uncoloured pattern is painted with gray 0.5 as
    // its underlying colour. The test says nothing of how they look: it shows that they run
    // without an error and that the closing count finds no operand left behind.
    std::string job = packedText("winnt_hatch_patterns") + packedText("watermark_pattern") +
                      "gs 0 0 100 100 rp clip n 4 100 0 0 25 htxh 4 100 0 0 25 htxv 4 0 0 50 htxbd 4 0 100 50 htxfd gr\n"
                      "gs [/Pattern /DeviceGray] setcolorspace 0.5 mypattern setcolor 0 0 70 70 rectfill gr\n"
                      "count =\n";
    auto out = ghostscript(prologFor(job.c_str()));
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(*out, "0\n");
}

constexpr const char* kBwImageNames[] = {"bi",        "cCol",      "cGrey",     "di",        "ei",        "imsk",
                                         "impbin",    "impasc",    "impbinrle", "impascrle", "impbinjpg", "impascjpg",
                                         "impbinflt", "impascflt", "impbinlzw", "impasclzw"};

TEST(ProcsetGhostscript, ImageProcsetDefinesEveryNameInBothDictionaries) {
    for (bool eps : {false, true}) {
        const char* dict = eps ? "ZEL_EPS_97" : "ZEL_PS_97";
        std::string job = "%!PS-Adobe-3.0\n" + packedText(eps ? "zel_eps_97" : "zel_ps_97") + "end\n%%EndResource\n" +
                          packedText(eps ? "zel_winnt_utils_eps" : "zel_winnt_utils") + packedText("zel_winnt_bw_images") +
                          dict + " begin\nuserdict begin\n/missing 0 def\n";
        for (const char* n : kBwImageNames) job += std::string(dict) + " /" + n + " known not {(missing " + n + ") = /missing 1 def} if\n";
        // A two-pixel image mask and an ASCII85 RunLength image, each followed by more program.
        job += "1 select_cspace 2 1 1 2 1 0 0 F [0 1] 0 bi 0 sg\nimsk\n\x40\nei\n"
               "1 1 8 1 1 0 0 F [0 1 0 1 0 1] 3 bi cCol\ndi\n!ri6#J,~>\nei\n(checked ) print missing = count =\n";
        // The operands of bi start with width, height and bits per component. The mask is 2 by 1
        // at one bit, so its single data byte carries both pixels. If an operator read too little
        // or too much of its data, the rest would run as program text or program text would be
        // lost, and the output would differ from the missing flag and an empty stack.
        auto out = ghostscript(job);
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, "checked 0\n0\n") << dict;
    }
}

constexpr const char* kPatternNames[] = {"GDIBWPatternDict", "PaintProc", "SetBGndFGnd", "hrf", "pbf", "pfprep", "prf"};

TEST(ProcsetGhostscript, PatternProcsetDefinesEveryNameAndPaintsBothKinds) {
    std::string job = packedText("zel_winnt_pattern") + "/missing 0 def\n";
    for (const char* n : kPatternNames) job += "ZEL_PS_97 /" + std::string(n) + " known not {(missing " + n + ") = /missing 1 def} if\n";
    // A two-colour tile over a path's clip, and an image tile over a rectangle.
    job += "gs 0 0 20 20 rp clip 0 20 20 -20 [1 0 0 false] [0 0 1 false] 2 2 false <40C0> prf gr\n"
           "<FF000000FF000000FFFFFFFF>{colspABC setcolorspace\n<</ImageType 1 /Width 2 /Height 2 /BitsPerComponent 8\n"
           "/Interpolate false /ImageMatrix _i /DataSource _s /Decode [0 1 0 1 0 1]>> image}bind\n"
           "0 0 30 30 2 2 false false pbf\n(checked ) print missing = count =\n";
    // Both tiles are 2 by 2. The two-colour one needs one byte a row, two in all; the image tile
    // has three bytes a pixel, which makes 12. The colour arrays go foreground first, as the prf
    // check in the operand table shows.
    auto out = ghostscript(prologFor(job.c_str()));
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(*out, "checked 0\n0\n");
}

TEST(ProcsetGhostscript, ReencodedFontsCarryTheLatinEncoding) {
    // Code 176 must be degree and 166 brokenbar after reencoding. The show uses the same 176,
    // written as octal 260; the doubled backslash leaves one for the PostScript string. IsChar has
    // to answer false, not fail, for an unknown glyph and for an empty dictionary that is no font.
    std::string job = packedText("font_reencode") +
                      "LATENC /_Courier /Courier reencode\n"
                      "/_Courier findfont /Encoding get dup 176 get == 166 get ==\n"
                      "/Courier findfont /A IsChar == /Courier findfont /NoSuchGlyph IsChar == 1 dict /A IsChar ==\n"
                      "/_Courier findfont 12 scalefont setfont 10 10 moveto (\\260) show count =\n";
    auto out = ghostscript(prologFor(job.c_str()));
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    EXPECT_EQ(*out, "/degree\n/brokenbar\ntrue\nfalse\nfalse\n0\n");
}

TEST(ProcsetGhostscript, OverlayFormReadsItsDataAndPaintsOnEveryDoForm) {
    const LONG values[] = {16000, 3, 0, 0, 500, 700};
    std::string format = *formatProcset(packedText("forms_format"), values);
    // The overlay: a procedure across lines, a showpage the form must swallow.
    std::string overlay = "/ovl {\n(overlay ) print\n} def ovl\nshowpage\n";
    // 20000 blanks push EndDoc far from the overlay's start, so that the form has to gather its
    // data from more than one block.
    std::string long_line(20000, ' ');
    // The data starts on the line after the format's: nothing of that line
    // is read into the form, and painting it leaves the dictionaries as they were.
    std::string job = "countdictstack /dicts exch def\n" + format + overlay + long_line +
                      "\nEndDoc\n% EOD_Marker_zel_nt_ps_1997\n/in_form true def\n"
                      "(read ) print doForm doForm count = countdictstack dicts sub =\n";
    auto out = ghostscript(prologFor(job.c_str()));
    if (!out) GTEST_SKIP() << "Ghostscript is not installed";
    // "read" comes before the first "overlay", which shows that reading the data does not run it;
    // each of the two doForm calls then prints "overlay" once. The two zeros are the operand count
    // and the change in the depth of the dictionary stack.
    EXPECT_EQ(*out, "read overlay overlay 0\n0\n");
}

// The overlay is a captured job with names of its own: its _n, _k and _data
// do not change how the form reads its blocks, what it puts in userdict does
// not reach the page it is painted on, and an overlay stopped by an error
// with dictionaries open leaves the dictionaries as they were.
TEST(ProcsetGhostscript, AnOverlaysOwnNamesAndErrorsDoNotReachTheForm) {
    const LONG values[] = {16000, 3, 0, 0, 500, 700};
    const std::string format = *formatProcset(packedText("forms_format"), values);
    const std::string filler(20000, ' ');  // the second half in a block of its own
    // printed is the whole output: "read", the overlay's words once for each of the two doForm
    // calls, the operand count, the change in dictionary depth, and whether leaked is known in
    // userdict. In the last case nosuchname stops the overlay before (b ) is printed, and its two
    // open dictionaries must be gone for the depth to come out as 0.
    const struct {
        const char* name;
        std::string overlay, printed;
    } cases[] = {
        {"its own names",
         "10 dict begin /_n 0 def /_k 9 def /_data 0 def\n(first ) print\n" + filler + "\n(second ) print\nend\n",
         "read first second first second 0\n0\nfalse\n"},
        {"its userdict", "userdict /leaked true put (put ) print\n", "read put put 0\n0\nfalse\n"},
        {"an error with dictionaries open", "(a ) print 5 dict begin 5 dict begin nosuchname (b ) print\n",
         "read a a 0\n0\nfalse\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string job = "countdictstack /dicts exch def\n" + format + c.overlay +
                                "EndDoc\n% EOD_Marker_zel_nt_ps_1997\n/in_form true def\n"
                                "(read ) print doForm doForm count = countdictstack dicts sub =\n"
                                "userdict /leaked known =\n";
        auto out = ghostscript(prologFor(job.c_str()));
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, c.printed);
    }
}

// The resource text a string host's "<Pn>" or "<Pn values>" stands for.
std::string resourceFor(const std::string& mark) {
    // Cuts off the leading <P and the closing >: <P9 850 450 850 450> leaves the id 9 and four
    // values, <P6> the id alone.
    std::istringstream in(mark.substr(2, mark.size() - 3));
    int id = 0;
    in >> id;
    std::vector<LONG> values;
    for (LONG v; in >> v;) values.push_back(v);
    static const std::map<int, const char*> kFiles = {
        {1, "zel_ps_97"}, {2, "zel_eps_97"}, {3, "zel_winnt_utils"}, {22, "zel_winnt_utils_eps"}, {6, "err_handler"}, {7, "font_reencode"},
        {4, "zel_winnt_pattern"}, {5, "zel_winnt_bw_images"}, {8, "winnt_hatch_patterns"}, {9, "halftone_format"}, {13, "forms_format"}, {21, "watermark_pattern"}};
    std::string name;
    if (auto it = kFiles.find(id); it != kFiles.end()) name = it->second;
    // These ids are the 14 spot files: 50 gives spot_00, 57 spot_07 and 63 spot_13.
    if (id >= 50 && id <= 63) name = "spot_" + std::string(id < 60 ? "0" : "1") + std::to_string(id % 10);
    if (name.empty()) return {};
    std::string text = packedText(name.c_str());
    // A mark without values gets the text as it is. formatProcset would turn %% into % and refuse
    // a % before other characters, which would spoil or drop a procset with PostScript comments. A
    // format that refuses its values adds nothing to the job.
    return values.empty() ? text : formatProcset(text, values).value_or("");
}

// Fills in the marks of a string host's output: resources by their text,
// fragments written by other owners and model actions by nothing.
std::string resolveMarks(const std::string& out) {
    std::string job;
    for (std::size_t at = 0; at < out.size();) {
        // A mark is < followed by P, F or A and a digit. The << of a PostScript dictionary does
        // not match and is copied through its first <, with the search going on right after it, so
        // a mark that follows another < is still found.
        std::size_t open = out.find('<', at);
        bool mark = open != std::string::npos && open + 2 < out.size() && std::strchr("PFA", out[open + 1]) &&
                    std::isdigit(static_cast<unsigned char>(out[open + 2]));
        if (!mark) {
            std::size_t end = open == std::string::npos ? out.size() : open + 1;
            job.append(out, at, end - at);
            at = end;
            continue;
        }
        job.append(out, at, open - at);
        std::size_t close = out.find('>', open);
        if (out[open + 1] == 'P') job += resourceFor(out.substr(open, close - open + 1));
        at = close + 1;
    }
    return job;
}

// The contract table beside the sources: per "## Resource n" section, each
// row's names (first column) and whether its operand order is checked.
struct ContractRow {
    int resource;
    std::string name;
    bool checked;
};

std::vector<ContractRow> contractRows() {
    std::istringstream in(readFile(std::string(PROCSET_DIR) + "/ps/contract.md"));
    std::vector<ContractRow> rows;
    int resource = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## Resource ")) resource = std::stoi(line.substr(12));
        if (!line.starts_with("| `")) continue;
        std::string first = line.substr(2, line.find('|', 2) - 2);
        bool checked = line.ends_with("| yes |");
        // A cell can hold several names: one that lists both gs and gr gives two rows, which share
        // the resource number and the checked flag of their line.
        for (std::size_t open = first.find('`'); open != std::string::npos; open = first.find('`', open)) {
            std::size_t close = first.find('`', open + 1);
            rows.push_back({resource, first.substr(open + 1, close - open - 1), checked});
            open = close + 1;
        }
    }
    return rows;
}

// How each checked name takes its operands: a program run after the prolog
// and what it prints.
// The text checks' font: Courier, 10 units an em, y down as the generator writes it.
#define TEN_POINT_COURIER "[10 0 0 -10 0 0] /Courier MF "

struct OperandCheck {
    const char* name;
    // Runs in the frame prologFor sets up. Where the operands differ, taking them in another order
    // changes what is printed: 20 30 10 5 B starts at 10 5 and goes on to 30 5, 30 35 and 10 35,
    // which makes the order width, height, x, y.
    const char* program;
    // Compared exactly, line ends included. For example, (ab) [5 1 9 2] 3 4 MSxy starts at 3 4 and
    // adds the advances 5 1 and 9 2, so x ends at 3 + 5 + 9 = 17 and y at 4 + 1 + 2 = 7.
    const char* prints;
    const char* resource = nullptr;  // the file of a resource the program needs beside the prolog
};
// A closing count prints 0 when the operands are used up and nothing is left behind. Text
// positions are rounded, and font matrix entries are first scaled by 1000 or 100000, because =
// would otherwise show inexact reals. For gs and gr the proof is a line width: 1 sl gs 2 sl gr
// must bring back 1. Each entry runs in an interpreter of its own, so their order does not matter.
const OperandCheck kOperandChecks[] = {
    {"n", "0 0 moveto n {(path) =} {} {} {} pathforall (none) =\n", "none\n"},
    {"EA", "/A 6 array 3 EA def A 0 get = A 3 get = A 4 get ==\n", ".notdef\nG3\nnull\n"},
    {"$origff", "/findfont {pop 0} def /Courier $origff /FontName get =\n", "Courier\n"},
    {"M", "n 10 20 M currentpoint exch cvi = cvi =\n", "10\n20\n"},
    {"L", "n 10 20 M 30 40 L currentpoint exch cvi = cvi =\n", "30\n40\n"},
    {"c", "n 0 0 M 1 2 3 4 5 6 c currentpoint exch cvi = cvi =\n", "5\n6\n"},
    {"cp", "n 10 20 M 30 40 L cp currentpoint exch cvi = cvi =\n", "10\n20\n"},
    // A cut stroke goes on from where it stopped.
    {"a", "n 10 20 M 30 40 L a s M currentpoint exch cvi = cvi = count =\n", "30\n40\n0\n"},
    // From the first corner along x by w, then y by h: the turn follows w's sign.
    {"B", "n 20 30 10 5 B {exch cvi = cvi =} {exch cvi = cvi =} {} {} pathforall\n", "10\n5\n30\n5\n30\n35\n10\n35\n"},
    {"CB", "gs n 20 30 10 5 CB clippath pathbbox 4 {cvi =} repeat gr\n", "35\n30\n5\n10\n"},
    {"s", "n 0 0 M 10 0 L s count =\n", "0\n"},
    {"f", "n 20 30 10 5 B f count =\n", "0\n"},
    {"e", "n 20 30 10 5 B e count =\n", "0\n"},
    {"gs", "1 sl gs 2 sl gr currentlinewidth cvi =\n", "1\n"},
    {"gr", "1 sl gs 2 sl gr currentlinewidth cvi =\n", "1\n"},
    {"sl", "3 sl currentlinewidth cvi =\n", "3\n"},
    {"j", "1 j currentlinejoin =\n", "1\n"},
    {"sd", "[2 1] 3 sd currentdash cvi = {cvi =} forall\n", "3\n2\n1\n"},
    {"CM", "CM 5 5 scale cmtx 0 get 5 mul matrix currentmatrix 0 get eq =\n", "true\n"},
    {"SM", "1 0 dtransform CM 2 3 scale SM 1 0 dtransform 3 -1 roll eq 3 1 roll eq and =\n", "true\n"},
    {"PC", "gs n 0 0 M 10 0 L 10 10 L PC clippath pathbbox 4 {cvi =} repeat gr\n", "10\n10\n0\n0\n"},
    {"PP", "1 2 3 PP =\n", "1\n"},
    {"g", "0.5 g currentgray 2 mul cvi =\n", "1\n"},
    {"r", "1 0 0 r currentrgbcolor cvi = cvi = cvi =\n", "0\n0\n1\n"},
    // A font bracket defines its font in global VM.
    {"tsg", "tsg currentglobal = fsg currentglobal = count =\n", "true\nfalse\n0\n"},
    {"fsg", "tsg fsg currentglobal = count =\n", "false\n0\n"},
    // Text: Courier at 10 units an em is 6 units a glyph; the string "ab" is 12 wide.
    {"MF", "[10 0 0 -10 0 0] /Courier MF currentfont /FontMatrix get dup 0 get 1000 mul round cvi = 3 get 1000 mul round cvi =\n", "10\n-10\n"},
    {"SF", "[2 0 0 2 0 0] /Courier findfont SF currentfont /FontMatrix get 0 get 1000 mul round cvi = count =\n", "2\n0\n"},
    {"_sbld", "3 _sbld _bw = count =\n", "3\n0\n"},
    {"VF", "/Courier-V /Courier VF /Courier-V findfont /WMode get = /_Courier /Courier VF /_Courier findfont /FontName known = count =\n", "1\ntrue\n0\n"},
    {"_T", TEN_POINT_COURIER "n 0 0 M (ab) _T a pop round cvi = count =\n", "12\n0\n"},
    {"t", TEN_POINT_COURIER "n 0 0 M (ab) t a pop round cvi = count =\n", "12\n0\n"},
    {"BT", TEN_POINT_COURIER "1 _sbld n 0 0 M (ab) BT a pop round cvi = count =\n", "12\n0\n"},
    {"BTZ", TEN_POINT_COURIER "1 _sbld n 0 0 M (ab) BTZ a pop round cvi = count =\n", "12\n0\n"},
    {"TT", TEN_POINT_COURIER "n 0 0 M (ab) TT a pop round cvi = count =\n", "12\n0\n"},
    {"BTT", TEN_POINT_COURIER "1 _sbld n 0 0 M (ab) BTT a pop round cvi = count =\n", "12\n0\n"},
    {"SBWMark", TEN_POINT_COURIER "n 0 0 M (a) SBWMark a pop round cvi = count =\n", "6\n0\n"},
    {"TO", TEN_POINT_COURIER "3 sl n 0 0 M (ab) 1 TO a pop round cvi = currentlinewidth cvi = count =\n", "12\n3\n0\n"},
    {"BTO", TEN_POINT_COURIER "1 _sbld n 0 0 M (ab) 1 BTO a pop round cvi = count =\n", "12\n0\n"},
    {"Tx", TEN_POINT_COURIER "n 0 0 M (ab) [5 9] Tx a exch round cvi = round cvi = count =\n", "14\n0\n0\n"},
    {"Txy", TEN_POINT_COURIER "n 0 0 M (ab) [5 1 9 2] Txy a exch round cvi = round cvi = count =\n", "14\n3\n0\n"},
    {"_SIF", TEN_POINT_COURIER "_SIF currentfont /FontMatrix get 2 get 100000 mul round cvi = count =\n", "375\n0\n"},
    {"_SVF", TEN_POINT_COURIER "false _SVF currentfont /FontMatrix get dup 1 get 1000 mul round cvi = 3 get 1000 mul round cvi = _RF "
                             "true _SVF currentfont /FontMatrix get 3 get 100000 mul round cvi = count =\n", "-10\n0\n-375\n0\n"},
    {"_RF", TEN_POINT_COURIER "_SIF _RF currentfont /FontMatrix get 2 get 1000 mul round cvi = _RF count =\n", "0\n0\n"},
    {"rm", "n 1 1 M 3 4 rm a exch cvi = cvi =\n", "4\n5\n"},
    {"im", "gs <</ImageType 1 /Width 1 /Height 1 /Decode [1 0] /ImageMatrix [1 0 0 1 0 0] /BitsPerComponent 1 /DataSource <80>>> im gr count =\n", "0\n"},
    {"MS", TEN_POINT_COURIER "(ab) 3 4 MS a exch round cvi = round cvi = count =\n", "15\n4\n0\n"},
    {"MSx", TEN_POINT_COURIER "(ab) [5 9] 3 4 MSx a exch round cvi = round cvi = count =\n", "17\n4\n0\n"},
    {"MSxy", TEN_POINT_COURIER "(ab) [5 1 9 2] 3 4 MSxy a exch round cvi = round cvi = count =\n", "17\n7\n0\n"},
    {"Rx", "n 1 1 M 5 Rx a exch cvi = cvi =\n", "6\n1\n"},
    {"Ry", "n 1 1 M 5 Ry a exch cvi = cvi =\n", "1\n6\n"},
    {"DoBoldSimulation", "2 _sbld 1 sl n 0 0 M 10 0 L DoBoldSimulation a exch cvi = cvi = currentlinewidth cvi =\n", "10\n0\n1\n"},
    {"WMarkO", "[1 1] 0 sd n 0 0 M 10 0 L 3 WMarkO a exch cvi = cvi = currentdash pop length = count =\n", "10\n0\n2\n0\n"},
    {"WMarkT", "n 0 0 M 10 0 L 10 10 L WMarkT a exch cvi = cvi = count =\n", "10\n10\n0\n"},
    {"DecodeA", "DecodeA {=} forall\n", "0\n1\n"},
    // The pattern fills leave their operands in the pattern dictionary.
    {"prf",
     "0 20 20 -20 [1 0 0 false] [0 0 1 false] 2 3 false <40C080> prf count = GDIBWPatternDict begin\n"
     "_pw = _ph = _sm = _bits length = _fg 0 get = _bg 0 get = end\n",
     "0\n2\n3\nfalse\n3\n1\n0\n", "zel_winnt_pattern"},
    {"pbf",
     "<FF000000FF000000FFFFFFFF>{colspABC setcolorspace\n<</ImageType 1 /Width 2 /Height 2 /BitsPerComponent 8\n"
     "/Interpolate false /ImageMatrix _i /DataSource _s /Decode [0 1 0 1 0 1]>> image}bind\n"
     "1 2 31 32 2 2 true false pbf count = GDIBWPatternDict begin _l = _t = _r = _b = _pw = _ph = _eo = _path =\n"
     "_s length = end\n",
     "0\n1\n2\n31\n32\n2\n2\ntrue\nfalse\n12\n", "zel_winnt_pattern"},
    {"pfprep", "3 4 pfprep GDIBWPatternDict begin _pw = _ph = XStep = YStep = BBox {=} forall end\n",
     "3\n4\n3\n4\n0\n0\n3\n4\n", "zel_winnt_pattern"},
    {"hrf", "n 0 0 5 5 hrf count =\n", "0\n", "zel_winnt_pattern"},
    {"GDIBWPatternDict", "GDIBWPatternDict dup /PatternType get = /PaintType get =\n", "1\n1\n", "zel_winnt_pattern"},
    // An image's operands stay in the image dictionary until its end.
    {"bi", "1 2 8 3 4 5 6 F [0 1] 7 bi count = _imd begin _sw = _sh = _bpc = _dw = _dh = _dx = _dy = _sm =\n"
     "_dec length = _ix = end\n",
     "0\n1\n2\n8\n3\n4\n5\n6\nfalse\n2\n7\n", "zel_winnt_bw_images"},
    {"cCol", "cCol currentcolorspace 0 get =\n", "DeviceRGB\n", "zel_winnt_bw_images"},
    {"cGrey", "cGrey currentcolorspace 0 get =\n", "DeviceGray\n", "zel_winnt_bw_images"},
    // One pixel of binary data after the operator, then the image's end:
    // the graphics state "di" saved comes back.
    {"di", "1 sl 1 1 8 1 1 0 0 F [0 1] 0 bi cGrey di\nA\nei currentlinewidth cvi = count =\n", "1\n0\n",
     "zel_winnt_bw_images"},
    {"imsk", "1 sl 1 1 1 1 1 0 0 F [0 1] 0 bi 0 sg imsk\nA\nei currentlinewidth cvi = count =\n", "1\n0\n",
     "zel_winnt_bw_images"},
    // ASCII85 RunLength data read to its end by "ei", whatever the image left unread.
    {"ei", "1 1 8 1 1 0 0 F [0 1] 3 bi cGrey di\n!ri6#J,~>\nei (after) = count =\n", "after\n0\n",
     "zel_winnt_bw_images"},
    {"Check42", "Check42 count =\n", "0\n", "quba_type42"},
    {"AddChar", "/X 2 dict dup begin /Encoding 4 array def /CharStrings 2 dict def end def\n"
     "/Ga 7 2 X AddChar X /Encoding get 2 get = X /CharStrings get /Ga get = count =\n", "Ga\n7\n0\n", "quba_type42"},
    {"AddGlyf", "/X 1 dict dup begin /sfnts [(xx) (abcd)] def end def 1 (ZZ) 1 X AddGlyf X /sfnts get 1 get = count =\n",
     "aZZd\n0\n", "quba_type42"},
    {"RedefineFont", "/X /Courier findfont dup length dict copy dup /FID undef def /X X dup length dict copy definefont pop\n"
     "X /Marker 1 put /X X RedefineFont /X findfont /Marker get = count =\n", "1\n0\n", "quba_type42"},
};

TEST(ProcsetContract, EveryListedNameIsDefinedByItsResource) {
    std::vector<ContractRow> rows = contractRows();
    // Guards against a table that was not found or not understood: with no rows the loops below
    // would check nothing and pass.
    ASSERT_GT(rows.size(), 30u);
    // Resources 4 and 5 define their names in the main dictionary, after the
    // utilities.
    struct Resource {
        int id;
        const char* file;
    } resources[] = {{1, nullptr}, {4, "zel_winnt_pattern"}, {5, "zel_winnt_bw_images"}, {10, "quba_type42"}};
    const char* mains[2] = {"zel_ps_97", "zel_eps_97"};
    const char* utilities[2] = {"zel_winnt_utils", "zel_winnt_utils_eps"};
    const char* dicts[2] = {"ZEL_PS_97", "ZEL_EPS_97"};
    for (const Resource& r : resources) {
        for (int eps = 0; eps < 2; ++eps) {
            std::string check = "/missing 0 def\n";
            for (const ContractRow& row : rows) {
                if (row.resource != r.id) continue;
                check += std::string(dicts[eps]) + " /" + row.name + " known not {(missing " + row.name +
                         ") = /missing 1 def} if\n";
            }
            // Resource 1 is the main procset itself, so its names are checked without the
            // utilities loaded and cannot come from them. The other resources follow the
            // utilities.
            std::string program = packedText(mains[eps]) + "end\n";
            if (r.file) program += packedText(utilities[eps]) + packedText(r.file);
            auto out = ghostscript(program + check + "missing =\n");
            if (!out) GTEST_SKIP() << "Ghostscript is not installed";
            EXPECT_EQ(*out, "0\n") << "resource " << r.id << " in " << dicts[eps];
        }
    }
    // Every resource section of the table is covered above.
    for (const ContractRow& row : rows) {
        // The loop above passes over rows of a section that resources does not list, so without
        // this a new section of the table would go unchecked and unnoticed.
        EXPECT_TRUE(std::any_of(std::begin(resources), std::end(resources), [&](const Resource& r) { return r.id == row.resource; }))
            << row.name << ": add its resource above";
    }
}

TEST(ProcsetContract, CheckedNamesTakeTheirOperandsInTheTablesOrder) {
    std::set<std::string> checks;
    for (const OperandCheck& c : kOperandChecks) checks.insert(c.name);
    for (const ContractRow& row : contractRows()) {
        if (row.checked) {
            // Looks from the table to the checks; a check whose name has no row is still run
            // below.
            EXPECT_TRUE(checks.count(row.name)) << row.name << " is marked checked but has no check";
        }
    }
    for (const OperandCheck& c : kOperandChecks) {
        std::string program = c.resource ? packedText(c.resource) + c.program : std::string(c.program);
        auto out = ghostscript(prologFor(program.c_str()));
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, c.prints) << c.name << ": " << c.program;
    }
}

TEST(ProcsetGhostscript, ShippedJobRunsWithEveryProcsetItSends) {
    using pscore::testing::SettingsImage;
    using pscore::testing::StringHost;
    using tpl::at;
    for (LONG spot : {0L, 3L, 11L}) {
        SettingsImage image;
        const std::pair<Locator, LONG> values[] = {
            {at("fDSC"), 1}, {at("fSendHeader"), 1}, {at("fErrHandler"), 1}, {at("iPaperSize"), 1},
            {at("iScreenFrequency"), 850}, {at("iScreenAngle"), 450}, {at("iGammaLevel"), 1000}, {at("iCopies"), 1},
            {at("fLZW"), 0}, {at("iWaitTimeout"), 300}};
        for (const auto& [where, v] : values) image.set(where, v);
        image.set(at("iSpotFunction"), spot);
        image.setWord(ds::devmodeField("dmColor").offset, 1);
        StringHost host(image);
        const ShippedPrograms& p = shippedPrograms();
        for (int i = 0; i < 6; ++i) host.subs[i] = p.subPrograms[i];
        host.state.imageable[2] = 612 * 256;
        host.state.imageable[3] = 792 * 256;
        // The order is that of a printed job: start, header and setup, then the page. Each program
        // has to end normally before the next one runs; otherwise the test stops here, as an
        // incomplete job would prove nothing.
        for (const TemplateItem* program : {p.jobStart, p.jobHeader, p.pageSetup, p.pageStart}) {
            ASSERT_EQ(tplRun(host, program, image.settings()), TemplateRunResult::Ended);
        }
        host.out += "newpath 10 10 moveto 100 100 lineto stroke\n";
        for (const TemplateItem* program : {p.pageEnd, p.sheetEnd, p.jobTrailer, p.jobEnd}) {
            ASSERT_EQ(tplRun(host, program, image.settings()), TemplateRunResult::Ended);
        }
        std::string job = resolveMarks(host.out);
        // An ASSERT, since the same search gives the start of the substr below, which throws when
        // the text is not found.
        ASSERT_NE(job.find("%!PS-Adobe-3.0"), std::string::npos);
        EXPECT_NE(job.find("/_ZelSpot {{"), std::string::npos);
        EXPECT_NE(job.find("/Frequency 850 10 div"), std::string::npos);
        EXPECT_NE(job.find("/ErrHandler where"), std::string::npos);
        EXPECT_NE(job.find("%%EndSetup"), std::string::npos);
        // What the programs write ahead of the header line is cut off. The print added at the end
        // runs only if the interpreter gets through the job, and as the job itself must print
        // nothing, "job ran" is the whole output.
        auto out = ghostscript(job.substr(job.find("%!PS-Adobe-3.0")) + "(job ran) print\n");
        if (!out) GTEST_SKIP() << "Ghostscript is not installed";
        EXPECT_EQ(*out, "job ran") << spot << "\n" << job;
    }
}

}  // namespace
}  // namespace pscore
