// Text printed through the installed package: the sample's text page drawn
// by the platform's engine into a 600-dpi DIB section and printed, the two
// agreeing but on the glyphs' edges; the same page on a printer with a font
// database of Ghostscript's resident fonts, whose device-font text prints
// in place; pages taken alone by psselect rendering as in the whole job;
// and a face an application downloads.
#include "job_checks.h"
#include "sample_document.h"
#include "printer_devmode.h"
#include "sample_pages.h"

#include <dorvax/package_printers.h>
#include <dxtest/command.h>
#include <dxtest/engine_fonts.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr int kDpi = 600;
// Pixels around an edge of the engine's glyphs where the two may differ:
// Ghostscript fills the downloaded outlines by its own rule.
constexpr int kEdgeRadius = 2;
constexpr int kLevelTolerance = 12;

bool haveTools() {
    return dxtest::haveTool("gs") && dxtest::haveTool("psselect");
}

class TextThroughThePackage : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        fs::create_directories(root.path() / "c/output");
        fs::create_directories(root.path() / "c/fonts");
        bool changed = false;
        std::string error;
        ASSERT_TRUE(installPrinters(changed, error)) << error;
    }
    // The printer's "FontDataBase" names the fixture database of three
    // fonts named as Ghostscript's resident ones, written by the generator's
    // test program (its records are the generator's own).
    void giveDatabase() {
        const char* bin = std::getenv("DORVAX_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const fs::path file = root.path() / "c/fonts/resident.db";
        int status = 0;
        const std::string said = runCommand("'" + std::string(bin) + "/pscore_resident_font_database' '" + file.string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &administer));
        std::u16string path = u"C:\\fonts\\resident.db";
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FontDataBase"), REG_SZ,
                                  reinterpret_cast<LPBYTE>(path.data()), static_cast<DWORD>((path.size() + 1) * 2)),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(printer);
    }
    // A DC of the printer with these private settings.
    HDC printerDc(const std::vector<PrivateSetting>& sets = {}) {
        std::vector<BYTE> devmode = printerDevmode(kPrinter, sets);
        EXPECT_FALSE(devmode.empty());
        if (devmode.empty()) return nullptr;
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, asDevmode(devmode));
        EXPECT_NE(dc, nullptr) << GetLastError();
        return dc;
    }
    // Pages of a document into C:\OUTPUT\file, each drawn by draw(dc, page);
    // the job's PostScript.
    std::string print(HDC dc, const char16_t* file, int pages, const std::function<void(HDC, int)>& draw) {
        return printPages(dc, root.path(), file, pages, draw);
    }
    std::vector<GreyPage> pagesOf(const std::string& postScript, int count, int dpi) {
        std::vector<GreyPage> pages;
        for (int page = 1; page <= count; ++page) {
            std::string messages;
            pages.push_back(renderGreyPage(postScript, page, root.path(), dpi, &messages));
            EXPECT_GT(pages.back().width, 0) << "page " << page << ": " << messages;
        }
        return pages;
    }
    // Each page taken alone by psselect renders as it does in the job.
    void expectPagesAlone(const std::string& postScript, int count) {
        const std::vector<GreyPage> whole = pagesOf(postScript, count, 50);
        const fs::path job = root.path() / "whole.ps", one = root.path() / "one.ps";
        std::ofstream(job, std::ios::binary) << postScript;
        for (int page = 1; page <= count; ++page) {
            SCOPED_TRACE(page);
            int status = 0;
            const std::string said =
                runCommand("psselect -q -p" + std::to_string(page) + " '" + job.string() + "' '" + one.string() + "'", status);
            ASSERT_EQ(status, 0) << said;
            std::string messages;
            const GreyPage alone = renderGreyPage(readFile(one), 1, root.path(), 50, &messages);
            ASSERT_GT(alone.width, 0) << messages;
            EXPECT_TRUE(alone.pixels == whole[page - 1].pixels);
        }
    }

    dxtest::MachineRoot root;
};

HFONT fontOf(const char16_t* face, int pixels) {
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       reinterpret_cast<LPCWSTR>(face));
}

void textAt(HDC dc, const char16_t* face, int pixels, int x, int y, const std::u16string& text) {
    HFONT font = fontOf(face, pixels);
    HGDIOBJ old = SelectObject(dc, font);
    TextOutW(dc, x, y, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
    SelectObject(dc, old);
    DeleteObject(font);
}

// Pixels within kEdgeRadius of a change of the engine's drawing.
std::vector<unsigned char> nearEdges(const std::vector<unsigned char>& grey, int width, int height) {
    std::vector<unsigned char> edge(grey.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char lo = 255, hi = 0;
            for (int dy = -kEdgeRadius; dy <= kEdgeRadius; ++dy) {
                for (int dx = -kEdgeRadius; dx <= kEdgeRadius; ++dx) {
                    const unsigned char v =
                        grey[static_cast<size_t>(std::clamp(y + dy, 0, height - 1)) * width + std::clamp(x + dx, 0, width - 1)];
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
            edge[static_cast<size_t>(y) * width + x] = hi - lo > kLevelTolerance;
        }
    }
    return edge;
}

// A word GDI placed at (x, y) from its top left on the physical page, with
// the font's ascent, the word's advance and its em in device pixels.
struct WordBox {
    int x, y, ascent, advance, em;
};

// Rendered at 100 dpi (scratch files in scratch), six device pixels a pixel, the word's ink lies
// between its capitals' height above GDI's baseline and its descenders
// below, along its advances, and nothing of it outside.
void expectWordInItsBox(const std::string& postScript, const fs::path& scratch, const WordBox& word) {
    std::string messages;
    const GreyPage page = renderGreyPage(postScript, 1, scratch, 100, &messages);
    ASSERT_GT(page.width, 0) << messages;
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    const int baseline = word.y + word.ascent;
    const int left = word.x / 6 - 1, right = (word.x + word.advance) / 6 + 1;
    const int top = (baseline - word.em * 7 / 10) / 6, bottom = (baseline + word.em / 4) / 6 + 1;
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, page.height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, page.width); ++x) n += page.at(x, y) < 128;
        }
        return n;
    };
    const int inside = darkIn(left, top, right, bottom);
    constexpr int kRing = 15;
    const int around = darkIn(left - kRing, top - kRing, right + kRing, bottom + kRing) - inside;
    EXPECT_GT(inside, 400) << "the word is printed";
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = std::max(top - kRing, 0); y < std::min(bottom + kRing, page.height); ++y) {
        for (int x = std::max(left - kRing, 0); x < std::min(right + kRing, page.width); ++x) {
            if (page.at(x, y) >= 128) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    EXPECT_EQ(around, 0) << "nothing of it outside its box " << left << "," << top << "-" << right << "," << bottom << " ink "
                         << x0 << "," << y0 << "-" << x1 << "," << y1;
}

TEST_F(TextThroughThePackage, TheTextPageInADibSectionAndPrintedDifferOnlyOnEdges) {
    HDC printer = printerDc();
    ASSERT_NE(printer, nullptr);
    const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    const int offsetX = GetDeviceCaps(printer, PHYSICALOFFSETX), offsetY = GetDeviceCaps(printer, PHYSICALOFFSETY);
    ASSERT_EQ(GetDeviceCaps(printer, LOGPIXELSX), kDpi);

    HDC memory = CreateCompatibleDC(printer);
    ASSERT_NE(memory, nullptr);
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ old = SelectObject(memory, section);
    ASSERT_TRUE(PatBlt(memory, 0, 0, width, height, WHITENESS));
    drawTextPage(memory);
    const std::vector<unsigned char> drawn = dibGreys(static_cast<const unsigned char*>(bits), width, height);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);

    const std::string postScript = print(printer, u"text.prn", 1, [](HDC dc, int) { drawTextPage(dc); });
    ASSERT_FALSE(postScript.empty());
    std::string messages;
    const GreyPage page = renderGreyPage(postScript, 1, root.path(), kDpi, &messages);
    if (page.width == 0 && !dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
    ASSERT_GT(page.width, 0) << messages;

    const std::vector<unsigned char> edges = nearEdges(drawn, width, height);
    long inked = 0, differing = 0, offEdge = 0;
    std::string where;
    for (int y = 0; y < height && y + offsetY < page.height; ++y) {
        for (int x = 0; x < width && x + offsetX < page.width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int printed = page.at(x + offsetX, y + offsetY);
            inked += drawn[i] < 128;
            if (std::abs(printed - drawn[i]) <= kLevelTolerance) continue;
            ++differing;
            if (edges[i]) continue;
            if (++offEdge <= 8) {
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(printed) + " for " +
                         std::to_string(drawn[i]) + ")";
            }
        }
    }
    EXPECT_GT(inked, 300000) << "the text is drawn";
    // The engine draws hinted outlines, Ghostscript the downloaded ones as
    // they are: here and there a stem lands a pixel further off (about 0.35%
    // of the ink on this page; a line missing or misplaced is far more).
    EXPECT_LE(offEdge, inked / 200) << differing << " pixels differ, " << offEdge << " of them off the edges, of " << inked
                                    << " inked:" << where;
}

TEST_F(TextThroughThePackage, DeviceFontTextOfTheFixtureDatabasePrintsInPlace) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psselect is not installed";
    giveDatabase();
    // Plain text, so that the job's text can be read.
    HDC dc = printerDc({{ds::devmodeField("fLZW").offset, 0}});
    ASSERT_NE(dc, nullptr);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    SIZE extent{};
    TEXTMETRICW metrics{};
    const std::u16string text = u"Hamburg";
    // Above the page's first line, right of its middle.
    const int wordX = 3300, wordY = 180;
    const std::string postScript = print(dc, u"fixture.prn", 1, [&](HDC page, int) {
        drawTextPage(page);
        HFONT courier = fontOf(u"Courier", 200);
        HGDIOBJ old = SelectObject(page, courier);
        SetTextAlign(page, TA_TOP | TA_LEFT);
        GetTextExtentPoint32W(page, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &extent);
        GetTextMetricsW(page, &metrics);
        TextOutW(page, wordX, wordY, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
        SelectObject(page, old);
        DeleteObject(courier);
    });
    EXPECT_NE(postScript.find("%%IncludeFont: Courier\n"), std::string::npos);
    EXPECT_NE(postScript.find("/Courier MF\n"), std::string::npos);
    if (std::getenv("TEXT_E2E_DUMP")) std::ofstream("/tmp/fixture.ps") << postScript;
    EXPECT_NE(postScript.find("%%BeginFont: "), std::string::npos) << "TrueType faces are downloaded";
    EXPECT_EQ(extent.cx, 7 * 120) << "Courier's 600 units a glyph at 200 pixels";
    EXPECT_EQ(extent.cy, metrics.tmHeight) << metrics.tmAscent << " " << metrics.tmDescent;
    expectWordInItsBox(postScript, root.path(), WordBox{wordX + offsetX, wordY + offsetY, metrics.tmAscent, extent.cx, 200});
}

TEST_F(TextThroughThePackage, ReencodedDeviceTextPagesRenderAloneAsInTheJob) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psselect is not installed";
    giveDatabase();
    HDC dc = printerDc({{ds::devmodeField("fDSC").offset, 2}, {ds::devmodeField("fLZW").offset, 0}});
    ASSERT_NE(dc, nullptr);
    const std::string postScript = print(dc, u"reencoded.prn", 3, [](HDC page, int n) {
        textAt(page, u"Courier", 150, 600, 600 * n, u"Caf\u00e9 \u00dcber " + std::u16string(1, u'0' + n));
    });
    EXPECT_EQ(std::count(postScript.begin(), postScript.end(), '\n') > 0, true);
    size_t reencodings = 0;
    for (size_t at = postScript.find(" reencode\n"); at != std::string::npos; at = postScript.find(" reencode\n", at + 1)) ++reencodings;
    EXPECT_EQ(reencodings, 3u) << "each page reencodes the font again";
    expectPagesAlone(postScript, 3);
}

TEST_F(TextThroughThePackage, DownloadedFontPagesRenderAloneAsInTheJob) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psselect is not installed";
    HDC dc = printerDc({{ds::devmodeField("fDSC").offset, 2}, {ds::devmodeField("fLZW").offset, 0}});
    ASSERT_NE(dc, nullptr);
    const std::string postScript = print(dc, u"downloaded.prn", 3, [](HDC page, int n) {
        // The same font on every page, its glyphs partly new on each.
        textAt(page, u"DejaVu Sans", 150, 600, 600 * n, u"Page " + std::u16string(1, u'0' + n) + u" quick brown fox");
    });
    size_t headers = 0;
    for (size_t at = postScript.find("%%BeginFont: "); at != std::string::npos; at = postScript.find("%%BeginFont: ", at + 1)) ++headers;
    EXPECT_GE(headers, 3u) << "the font is sent again on each page";
    expectPagesAlone(postScript, 3);
}

// The same pages with TrueType fonts sent as Type 42 (download format 2).
TEST_F(TextThroughThePackage, Type42FontPagesRenderAloneAsInTheJob) {
    if (!haveTools()) GTEST_SKIP() << "Ghostscript or psselect is not installed";
    HDC dc = printerDc({{ds::devmodeField("fDSC").offset, 2},
                        {ds::devmodeField("fLZW").offset, 0},
                        {ds::devmodeField("iDSDownloadFontFmt").offset, 2}});
    ASSERT_NE(dc, nullptr);
    const std::string postScript = print(dc, u"type42.prn", 3, [](HDC page, int n) {
        textAt(page, u"DejaVu Sans", 150, 600, 600 * n, u"Page " + std::u16string(1, u'0' + n) + u" quick brown fox");
    });
    EXPECT_NE(postScript.find("/FontType 42"), std::string::npos) << "the font goes as Type 42";
    // Each page shows its line, so that pages alone equal to the job's are not merely blank.
    for (const GreyPage& page : pagesOf(postScript, 3, 50)) {
        auto dark = [](char level) { return static_cast<unsigned char>(level) < 128; };
        EXPECT_GT(std::count_if(page.pixels.begin(), page.pixels.end(), dark), 100);
    }
    expectPagesAlone(postScript, 3);
}

TEST_F(TextThroughThePackage, AFaceTheApplicationDownloadsPrintsByItsName) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
    HDC dc = printerDc({{ds::devmodeField("fLZW").offset, 0}});
    ASSERT_NE(dc, nullptr);
    HFONT font = fontOf(u"DejaVu Sans", 100);
    HGDIOBJ old = SelectObject(dc, font);
    // {1, 0} and the glyph handles of codes 0-255.
    std::vector<BYTE> face(4 + 256 * sizeof(HGLYPH));
    face[0] = 1;
    // A TrueType glyph handle is its glyph index, the same in every realisation.
    dxtest::EngineFont engine(dxtest::logFont(u"DejaVu Sans", -100));
    ASSERT_NE(engine.fo(), nullptr);
    for (int c = 0; c < 256; ++c) {
        const HGLYPH g = engine.glyphOf(static_cast<char16_t>(c));
        std::memcpy(face.data() + 4 + c * sizeof(HGLYPH), &g, sizeof g);
    }
    // Outside the document the face goes into the job's setup.
    EXPECT_EQ(ExtEscape(dc, DOWNLOADFACE, static_cast<int>(face.size()), reinterpret_cast<LPCSTR>(face.data()), 0, nullptr), 1);
    SelectObject(dc, old);
    DeleteObject(font);
    const std::string postScript = print(dc, u"face.prn", 1, [](HDC page, int) {
        const std::string show = "/DejaVu_Sans findfont [300 0 0 -300 0 0] makefont setfont 600 1200 moveto (Hamburg) show\n";
        std::string data(2, '\0');
        data[0] = static_cast<char>(show.size() & 0xFF);
        data[1] = static_cast<char>(show.size() >> 8);
        data += show;
        ExtEscape(page, PASSTHROUGH, static_cast<int>(data.size()), data.data(), 0, nullptr);
    });
    EXPECT_NE(postScript.find("%%BeginFont: DejaVu_Sans\n"), std::string::npos) << postScript.substr(0, 4000);
    EXPECT_LT(postScript.find("%%BeginFont: DejaVu_Sans\n"), postScript.find("%%Page: 1")) << "in the setup";
    std::string messages;
    const GreyPage page = renderGreyPage(postScript, 1, root.path(), 60, &messages);
    ASSERT_GT(page.width, 0) << messages;
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    int dark = 0;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) dark += page.at(x, y) < 128;
    }
    EXPECT_GT(dark, 200) << "the word is shown in the downloaded face";
}

// The tests' auxiliary module installed under the auxiliary module's name
// gives the printer resident fonts of its own: text in them names the font
// and downloads nothing.
TEST_F(TextThroughThePackage, TheAuxiliaryModulesDeviceFontsPrintByName) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
    fs::copy_file(root.driverDirectory() / "dxauxfnt.dll", root.driverDirectory() / "dorvaxx.dll");
    HDC dc = printerDc({{ds::devmodeField("fLZW").offset, 0}});
    ASSERT_NE(dc, nullptr);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    SIZE extent{};
    TEXTMETRICW metrics{};
    WCHAR face[LF_FACESIZE] = {};
    const std::u16string text = u"Hamburg";
    const int wordX = 1200, wordY = 900;
    const std::string postScript = print(dc, u"auxiliary.prn", 1, [&](HDC page, int) {
        // Helvetica-Bold is the second record of the module's first resource.
        HFONT bold = fontOf(u"Helvetica-Bold", 200);
        HGDIOBJ old = SelectObject(page, bold);
        SetTextAlign(page, TA_TOP | TA_LEFT);
        GetTextExtentPoint32W(page, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &extent);
        GetTextMetricsW(page, &metrics);
        GetTextFaceW(page, LF_FACESIZE, face);
        TextOutW(page, wordX, wordY, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
        SelectObject(page, old);
        DeleteObject(bold);
    });
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(face)), u"Helvetica-Bold");
    EXPECT_NE(metrics.tmPitchAndFamily & TMPF_DEVICE, 0);
    EXPECT_NE(postScript.find("%%IncludeFont: Helvetica-Bold\n"), std::string::npos);
    EXPECT_NE(postScript.find("/Helvetica-Bold MF\n"), std::string::npos);
    EXPECT_NE(postScript.find("%%DocumentNeededFonts:\n%%+ Helvetica-Bold\n"), std::string::npos);
    EXPECT_EQ(postScript.find("%%BeginFont"), std::string::npos) << "nothing is downloaded";
    if (std::getenv("TEXT_E2E_DUMP")) std::ofstream("/tmp/auxiliary.ps") << postScript;
    expectWordInItsBox(postScript, root.path(), WordBox{wordX + offsetX, wordY + offsetY, metrics.tmAscent, extent.cx, 200});
}

// The printer's TrueType font substitution table, as the fonts dialog
// stores it: UTF-16 pairs, each name NUL-terminated, an empty name at the end.
void storeSubstitutions(const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    std::u16string units;
    for (const auto& [face, font] : pairs) {
        units.append(face).push_back(u'\0');
        units.append(font).push_back(u'\0');
    }
    units.push_back(u'\0');
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &administer));
    DWORD size = static_cast<DWORD>(units.size() * 2);
    EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"TTFontSubTable"), REG_BINARY,
                              reinterpret_cast<LPBYTE>(units.data()), size),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"TTFontSubTableSize"), REG_DWORD, reinterpret_cast<LPBYTE>(&size),
                              sizeof size),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(printer);
}

// A TrueType face the substitution table gives a device font prints in that
// font and is not downloaded; with the table emptied it is downloaded again.
TEST_F(TextThroughThePackage, ASubstitutedFacePrintsInItsDeviceFont) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "no Ghostscript";
    fs::copy_file(root.driverDirectory() / "dxauxfnt.dll", root.driverDirectory() / "dorvaxx.dll");
    const std::u16string text = u"Hamburg";
    const int wordX = 1200, wordY = 900;
    auto printWord = [&](const char16_t* file, WordBox* box) {
        HDC dc = printerDc({{ds::devmodeField("fLZW").offset, 0}});
        EXPECT_NE(dc, nullptr);
        if (dc == nullptr) return std::string();
        const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        SIZE extent{};
        TEXTMETRICW metrics{};
        std::string postScript = print(dc, file, 1, [&](HDC page, int) {
            HFONT font = fontOf(u"Liberation Sans", 200);
            HGDIOBJ old = SelectObject(page, font);
            SetTextAlign(page, TA_TOP | TA_LEFT);
            GetTextExtentPoint32W(page, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &extent);
            GetTextMetricsW(page, &metrics);
            TextOutW(page, wordX, wordY, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
            SelectObject(page, old);
            DeleteObject(font);
        });
        if (box) *box = WordBox{wordX + offsetX, wordY + offsetY, metrics.tmAscent, extent.cx, 200};
        return postScript;
    };
    storeSubstitutions({{u"Liberation Sans", u"Helvetica"}});
    WordBox box{};
    const std::string substituted = printWord(u"substituted.prn", &box);
    EXPECT_NE(substituted.find("%%IncludeFont: Helvetica\n"), std::string::npos) << "the job names the device font";
    EXPECT_NE(substituted.find("/Helvetica MF\n"), std::string::npos);
    EXPECT_EQ(substituted.find("%%BeginFont"), std::string::npos) << "nothing is downloaded";
    expectWordInItsBox(substituted, root.path(), box);
    storeSubstitutions({});
    const std::string downloaded = printWord(u"downloaded.prn", nullptr);
    EXPECT_NE(downloaded.find("%%BeginFont: "), std::string::npos) << "the face is downloaded again";
    EXPECT_EQ(downloaded.find("/Helvetica MF\n"), std::string::npos);
    EXPECT_EQ(downloaded.find("%%IncludeFont: Helvetica\n"), std::string::npos);
}

}  // namespace
}  // namespace dorvax::e2e
