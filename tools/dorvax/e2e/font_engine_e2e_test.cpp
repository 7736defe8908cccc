// The platform's font engine as the package's jobs show it: logical fonts
// of equal requests are one font at the printer, glyph bitmaps are made
// only for fonts sent as bitmaps, and the machine's own faces (and the
// stand-in for a face it lacks) print as the engine draws them.
#include "job_checks.h"
#include "package_root.h"
#include "printer_devmode.h"

#include <dx/text.h>
#include <dxtest/command.h>
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";

HFONT fontOf(const char16_t* face, int pixels, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, pitchAndFamily, reinterpret_cast<LPCWSTR>(face));
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The pages of a job: from its first page to its trailer.
std::string pagesOf(const std::string& postScript) {
    const size_t from = postScript.find("%%Page: "), to = postScript.rfind("%%Trailer");
    return from == std::string::npos || to == std::string::npos || to < from ? std::string() : postScript.substr(from, to - from);
}

// The fonts a job downloads: the names its "%%BeginFont:" comments give,
// a sub-font's ("..._000") as its parent's.
std::set<std::string> downloadedFonts(const std::string& postScript) {
    std::set<std::string> names;
    const std::string comment = "%%BeginFont: ";
    for (size_t at = postScript.find(comment); at != std::string::npos; at = postScript.find(comment, at + 1)) {
        const size_t from = at + comment.size();
        std::string name = postScript.substr(from, postScript.find('\n', from) - from);
        if (name.size() > 4 && name[name.size() - 4] == '_' && std::all_of(name.end() - 3, name.end(), ::isdigit)) name.resize(name.size() - 4);
        names.insert(name);
    }
    return names;
}

class FontEngineThroughThePackage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(installPackagePrinters(root));
    }
    // A DC of the printer with these private settings, in a document's first page.
    HDC startJob(const char16_t* file, const std::vector<PrivateSetting>& sets = {}) {
        devmode = printerDevmode(kPrinter, sets);
        EXPECT_FALSE(devmode.empty());
        if (devmode.empty()) return nullptr;
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, asDevmode(devmode));
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return nullptr;
        fileName = file;
        path = std::u16string(u"C:\\OUTPUT\\") + file;
        DOCINFOW doc{sizeof(DOCINFOW), u"Fonts", path.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        EXPECT_GT(StartPage(dc), 0);
        return dc;
    }
    // Ends the page and the job; its PostScript.
    std::string endJob(HDC dc) {
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        return postScriptPart(readFile(root.path() / "c/output" / fileName));
    }

    dxtest::MachineRoot root;
    std::vector<BYTE> devmode;
    std::u16string fileName, path;
};

// Plain text, so that the job's fonts can be read.
const std::vector<PrivateSetting> kPlain = {{ds::devmodeField("fLZW").offset, 0}};

// Forty lines of 8-point text (sent as a Type 3 font of bitmaps), each in
// an HFONT of its own made from the same LOGFONT, print as one HFONT does:
// one font downloaded once, never flushed.
TEST_F(FontEngineThroughThePackage, EqualFontsOfManyHandlesAreOneFontAtThePrinter) {
    auto job = [&](const char16_t* file, bool fontPerLine) {
        HDC dc = startJob(file, kPlain);
        if (!dc) return std::string();
        HFONT shared = fontOf(u"DejaVu Sans", 67);
        for (int line = 0; line < 40; ++line) {
            HFONT font = fontPerLine ? fontOf(u"DejaVu Sans", 67) : shared;
            HGDIOBJ old = SelectObject(dc, font);
            TextOutW(dc, 300, 300 + 100 * line, u"The quick brown fox jumps over the lazy dog", 43);
            SelectObject(dc, old);
            if (fontPerLine) DeleteObject(font);
        }
        DeleteObject(shared);
        return endJob(dc);
    };
    const std::string many = job(u"many.prn", true), one = job(u"one.prn", false);
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one.find("/FontType 3"), std::string::npos) << "8 points go as bitmaps";
    const std::set<std::string> fonts = downloadedFonts(one);
    ASSERT_EQ(fonts.size(), 1u) << "one font, sent once";
    EXPECT_EQ(fonts.begin()->rfind("DejaVu_Sans", 0), 0u) << *fonts.begin();
    EXPECT_EQ(occurrences(pagesOf(many), "flushfonts\n"), 0u);
    EXPECT_EQ(pagesOf(many), pagesOf(one)) << "the same page, whatever the handles";
}

// What the engine made for the fonts of a page, per download format and
// size: outlines and Type 42 fonts need no glyph bitmaps, Type 3 fonts do.
TEST_F(FontEngineThroughThePackage, GlyphBitmapsAreMadeOnlyForFontsSentAsBitmaps) {
    struct Case {
        LONG format;  // iDSDownloadFontFmt
        int pixels;
        bool bitmaps, outlines;
        const char* sent;
    } cases[] = {
        {0, 167, false, true, "Type 1 (20 points)"},
        {2, 167, false, false, "Type 42"},
        {0, 67, true, false, "Type 3 (8 points)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        HDC dc = startJob(u"lazy.prn", {{ds::devmodeField("iDSDownloadFontFmt").offset, c.format}});
        ASSERT_NE(dc, nullptr);
        HFONT font = fontOf(u"DejaVu Serif", c.pixels);
        HGDIOBJ old = SelectObject(dc, font);
        ASSERT_TRUE(TextOutW(dc, 600, 600, u"Glyphs on demand", 16));
        const dxtest::GlyphDataMade made = dxtest::glyphDataMade(dc);
        SelectObject(dc, old);
        DeleteObject(font);
        EXPECT_EQ(made.fonts, 1u);
        EXPECT_EQ(made.bitmaps > 0, c.bitmaps) << made.bitmaps << " bitmaps";
        EXPECT_EQ(made.outlines > 0, c.outlines) << made.outlines << " outlines";
        const std::string postScript = endJob(dc);
        std::string messages;
        const GreyPage page = renderGreyPage(postScript, 1, root.path(), 50, &messages);
        if (page.width == 0 && !dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
        ASSERT_GT(page.width, 0) << messages;
        int darkest = 255;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) darkest = std::min(darkest, page.at(x, y));
        }
        EXPECT_LT(darkest, 128) << "the text is printed";
    }
}

// The ink's box in greys of width `width`, within the box of `from` to `to`.
RECTL inkBox(const std::vector<unsigned char>& grey, int width, RECTL within) {
    RECTL box{1 << 30, 1 << 30, -1, -1};
    for (LONG y = within.top; y < within.bottom; ++y) {
        for (LONG x = within.left; x < within.right; ++x) {
            if (grey[static_cast<size_t>(y) * width + x] >= 128) continue;
            box = RECTL{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    }
    return box;
}

// A word as the engine draws it in a 600-dpi DIB section, its top left at (kMargin, kMargin): its ink's box.
constexpr int kWordWidth = 2600, kWordHeight = 400, kMargin = 50;

RECTL drawnWord(HDC printer, const char16_t* face, BYTE pitchAndFamily, const std::u16string& word) {
    HDC memory = CreateCompatibleDC(printer);
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), kWordWidth, -kWordHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, section);
    PatBlt(memory, 0, 0, kWordWidth, kWordHeight, WHITENESS);
    HFONT font = fontOf(face, 200, pitchAndFamily);
    HGDIOBJ oldFont = SelectObject(memory, font);
    TextOutW(memory, kMargin, kMargin, reinterpret_cast<LPCWSTR>(word.c_str()), static_cast<int>(word.size()));
    const std::vector<unsigned char> grey = dibGreys(static_cast<const unsigned char*>(bits), kWordWidth, kWordHeight);
    SelectObject(memory, oldFont);
    DeleteObject(font);
    SelectObject(memory, oldBitmap);
    DeleteObject(section);
    DeleteDC(memory);
    return inkBox(grey, kWordWidth, RECTL{0, 0, kWordWidth, kWordHeight});
}

// Faces of the machine's catalogue outside the package's own families are
// found by name and print in their own shapes, and a name the machine
// lacks prints in the face the mapper names in its debug text: the printed
// word's ink box is the one the engine draws with the face (each edge within
// three pixels at 600 dpi), where DejaVu Sans, the silent stand-in of old,
// draws another.
TEST_F(FontEngineThroughThePackage, TheMachinesFacesPrintInTheirOwnShapes) {
    struct Case {
        const char16_t* asked;
        BYTE pitchAndFamily;
        const char16_t* printed;  // GetTextFace's answer
    } cases[] = {
        {u"Carlito", FF_DONTCARE, u"Carlito"},
        {u"FreeSans", FF_DONTCARE, u"FreeSans"},
        {u"Gentium Plus", FF_DONTCARE, u"Gentium Plus"},
        {u"Calibri", FF_DONTCARE, u"Carlito"},
        {u"No Such Face", FF_ROMAN, u"DejaVu Serif"},
    };
    const std::u16string word = u"Hamburgefonstiv";
    HDC dc = startJob(u"faces.prn", kPlain);
    ASSERT_NE(dc, nullptr);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    std::vector<RECTL> drawn;
    const RECTL stale = drawnWord(dc, u"DejaVu Sans", FF_DONTCARE, word);
    ::setenv("DORVAX_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        drawn.push_back(drawnWord(dc, c.asked, c.pitchAndFamily, word));
        HFONT font = fontOf(c.asked, 200, c.pitchAndFamily);
        HGDIOBJ old = SelectObject(dc, font);
        WCHAR face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(face)), c.printed);
        TextOutW(dc, 600, 600 + 500 * static_cast<int>(i), reinterpret_cast<LPCWSTR>(word.c_str()), static_cast<int>(word.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::unsetenv("DORVAX_DEBUG");
    EXPECT_NE(said.find("font mapper: no face \"Calibri\"; printing in \"Carlito\""), std::string::npos) << said;
    EXPECT_NE(said.find("font mapper: no face \"No Such Face\"; printing in \"DejaVu Serif\""), std::string::npos) << said;
    EXPECT_EQ(said.find("no face \"Carlito\""), std::string::npos) << said;
    const std::string postScript = endJob(dc);
    for (const char* name : {"Carlito", "FreeSans", "Gentium"}) EXPECT_NE(postScript.find(name), std::string::npos) << name;

    std::string messages;
    const GreyPage page = renderGreyPage(postScript, 1, root.path(), 600, &messages);
    if (page.width == 0 && !dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
    ASSERT_GT(page.width, 0) << messages;
    const std::vector<unsigned char> printedGreys(page.pixels.begin(), page.pixels.end());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(dx::utf16ToUtf8(cases[i].asked));
        // Where the word's top left lies on the page, as (kMargin, kMargin) in the drawing.
        const LONG x0 = 600 + offsetX - kMargin, y0 = 600 + 500 * static_cast<LONG>(i) + offsetY - kMargin;
        const RECTL area{x0, y0, std::min<LONG>(x0 + kWordWidth, page.width), std::min<LONG>(y0 + kWordHeight, page.height)};
        RECTL printed = inkBox(printedGreys, page.width, area);
        printed = RECTL{printed.left - x0, printed.top - y0, printed.right - x0, printed.bottom - y0};
        const RECTL& d = drawn[i];
        EXPECT_NEAR(printed.left, d.left, 3);
        EXPECT_NEAR(printed.top, d.top, 3);
        EXPECT_NEAR(printed.right, d.right, 3);
        EXPECT_NEAR(printed.bottom, d.bottom, 3);
        if (cases[i].printed != std::u16string(u"DejaVu Serif")) {
            EXPECT_GT(std::abs((d.right - d.left) - (stale.right - stale.left)), 20) << "DejaVu Sans draws the word otherwise";
        }
    }
}

}  // namespace
}  // namespace dorvax::e2e
