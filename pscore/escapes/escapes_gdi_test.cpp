// Escapes as applications and the package's modules send them: through the
// platform's GDI to the package's DORVAXK.DLL and DORVAXP.DLL, into a job
// file that Ghostscript renders and psselect splits.
#include <dorvax/package_printers.h>

#include "escapes/gdi_job_test_support.h"

#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/winddi.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pscore::escapes {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using dxtest::haveTool;
using dxtest::runCommand;

// From the PostScript header line to the end of the job, without the PJL around it.
std::string postScriptOf(const std::string& job) {
    const std::size_t start = job.find("%!PS-Adobe");
    if (start == std::string::npos) return {};
    const std::size_t end = job.find("\x1B%-12345X", start);
    return job.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A grey page image: one byte a pixel, rows from the top.
struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Ghostscript's pages of the PostScript at dpi, as grey images.
std::vector<Page> render(const std::string& postScript, const fs::path& scratch, int dpi, std::string* messages) {
    const fs::path in = scratch / "render.ps", out = scratch / "render.pgm";
    std::ofstream(in, std::ios::binary) << postScript;
    fs::remove(out);
    int status = 0;
    std::string text = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                               " -sOutputFile='" + out.string() + "' '" + in.string() + "'",
                           status);
    if (messages) *messages = text;
    std::vector<Page> pages;
    const std::string data = readFile(out);
    std::size_t at = 0;
    // "P5", then width, height and maximum, each after white space or a "#" comment line.
    auto number = [&](int& value) {
        while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
            if (data[at] == '#') at = data.find('\n', at);
            if (at == std::string::npos) return false;
            ++at;
        }
        std::size_t used = 0;
        try {
            value = std::stoi(data.substr(at, 12), &used);
        } catch (...) {
            return false;
        }
        at += used;
        return true;
    };
    while (at + 2 <= data.size() && data.compare(at, 2, "P5") == 0) {
        Page page;
        int maximum = 0;
        at += 2;
        if (!number(page.width) || !number(page.height) || !number(maximum)) break;
        ++at;
        const std::size_t size = static_cast<std::size_t>(page.width) * page.height;
        if (at + size > data.size()) break;
        page.pixels.assign(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + size));
        at += size;
        pages.push_back(std::move(page));
    }
    return pages;
}

// Dark pixels of a region, in pixels of the image.
int darkIn(const Page& page, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, page.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, page.width); ++x) n += page.at(x, y) < 128;
    return n;
}
int darkTotal(const Page& page) { return darkIn(page, 0, 0, page.width, page.height); }

class EscapesThroughGdi : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        output_ = root_.path() / "c/output";
        fs::create_directories(output_);
        bool changed = false;
        std::string error;
        ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
        printer_ = dorvax::packagePrinters().front().name;
    }

    HDC createDc() {
        HDC dc = CreateDCW(nullptr, printer_.c_str(), nullptr, nullptr);
        EXPECT_NE(dc, nullptr) << GetLastError();
        return dc;
    }

    // One private setting of the DC, changed through the settings escapes.
    static void setSetting(HDC dc, const ds::PlacedField& field, LONG value) {
        testing::setPrivateSetting(dc, field, value);
    }

    void startDoc(HDC dc, const char16_t* file) { testing::startDocInto(dc, file, u"Escapes"); }

    std::string finish(HDC dc, const char* file) {
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        return readFile(output_ / file);
    }

    dxtest::MachineRoot root_;
    fs::path output_;
    std::u16string printer_;
};

// {u16 n, n bytes}: the input of the pass-through escapes.
std::vector<char> counted(const std::string& data) {
    std::vector<char> in(2 + data.size());
    const WORD n = static_cast<WORD>(data.size());
    std::memcpy(in.data(), &n, 2);
    std::memcpy(in.data() + 2, data.data(), data.size());
    return in;
}

int passThrough(HDC dc, int escape, const std::string& data) {
    std::vector<char> in = counted(data);
    return ExtEscape(dc, escape, static_cast<int>(in.size()), in.data(), 0, nullptr);
}

TEST_F(EscapesThroughGdi, PostScriptPassedBeforeAnyPageIsTheWholeJob) {
    const std::string application =
        "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n0 setgray 72 72 144 144 rectfill\nshowpage\n%%EOF\n";
    HDC dc = createDc();
    startDoc(dc, u"own.prn");
    const std::string framed = "\x04\x04\x1B%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n\x04" + application;
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, framed), static_cast<int>(framed.size())) << GetLastError();
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, "%%Trailer\n"), 10);
    EXPECT_GT(EndPage(dc), 0);
    const std::string job = finish(dc, "own.prn");
    EXPECT_EQ(job, application + "%%Trailer\n") << "no driver header, no PJL, no Ctrl-D";
}


// Device pixels of the page to pixels of its rendering at dpi.
struct Rendered {
    int offsetX, offsetY, resolution, dpi;
    int x(int device) const { return (device + offsetX) * dpi / resolution; }
    int y(int device) const { return (device + offsetY) * dpi / resolution; }
};

Rendered renderedOf(HDC dc, int dpi) {
    return {GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY), GetDeviceCaps(dc, LOGPIXELSX), dpi};
}

// Dark pixels of a device rectangle, one rendered pixel inside its edges.
int darkInside(const Page& page, const Rendered& r, int left, int top, int right, int bottom) {
    return darkIn(page, r.x(left) + 1, r.y(top) + 1, r.x(right) - 1, r.y(bottom) - 1);
}
int areaInside(const Rendered& r, int left, int top, int right, int bottom) {
    return (r.x(right) - r.x(left) - 2) * (r.y(bottom) - r.y(top) - 2);
}

TEST_F(EscapesThroughGdi, PassThroughInsideAPageKeepsTheHeaderAndIsADocumentOfItsOwn) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);  // the page text uncompressed
    startDoc(dc, u"mid.prn");
    ASSERT_GT(StartPage(dc), 0);
    const std::string data = "0 setgray 600 600 600 300 rectfill\n";
    EXPECT_EQ(passThrough(dc, PASSTHROUGH, data), static_cast<int>(data.size()));
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "mid.prn"));
    EXPECT_NE(ps.find("%%Creator:"), std::string::npos) << "the driver's header";
    EXPECT_NE(ps.find("%%BeginDocument: Postscript_Data\n" + data + "%%EndDocument\n"), std::string::npos) << ps;
    std::string messages;
    std::vector<Page> pages = render(ps, root_.path(), 30, &messages);
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_EQ(darkInside(pages[0], r, 600, 600, 1200, 900), areaInside(r, 600, 600, 1200, 900));
    EXPECT_LE(darkTotal(pages[0]), (r.x(1200) - r.x(600) + 2) * (r.y(900) - r.y(600) + 2));
}

// An application that owns the job (its PostScript passed before any page)
// and then draws through GDI: the drawing brings the procset it calls and
// lands where GDI put it, on the application's page (of whatever size
// Ghostscript gives a job that sets none), whose own drawing and state it
// leaves as they were.
TEST_F(EscapesThroughGdi, GdiDrawingAfterApplicationPostScriptPrintsWhereGdiPutsIt) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"own-gdi.prn");
    const std::string header = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n/appbox {72 72 72 72 rectfill} def\n";
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, header), static_cast<int>(header.size()));
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HGDIOBJ old = SelectObject(dc, black);
    EXPECT_TRUE(Rectangle(dc, 600, 600, 1200, 1200));
    SelectObject(dc, old);
    // The application's own names and state are still there after the drawing.
    const std::string own = "0 setgray appbox\nshowpage\n";
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, own), static_cast<int>(own.size()));
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "own-gdi.prn"));
    EXPECT_EQ(ps.rfind(header, 0), 0u) << "the application's job, no driver header";
    std::string messages;
    std::vector<Page> pages = render(ps, root_.path(), 30, &messages);
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_EQ(darkInside(pages[0], r, 600, 600, 1200, 1200), areaInside(r, 600, 600, 1200, 1200));
    // The application's box: one inch square, an inch from the page's bottom left.
    const Page& page = pages[0];
    EXPECT_EQ(darkIn(page, 30 + 2, page.height - 60 + 2, 60 - 2, page.height - 30 - 2), 26 * 26);
}

// An application that downloads the procset itself (DOWNLOADHEADER) sets up
// the drawing's context: the driver adds none of its own.
TEST_F(EscapesThroughGdi, AnApplicationThatDownloadsTheProcsetKeepsItsOwnContext) {
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"own-header.prn");
    const std::string header = "%!PS-Adobe-3.0\n%%EndComments\n";
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, header), static_cast<int>(header.size()));
    char name[16] = {};
    EXPECT_EQ(ExtEscape(dc, DOWNLOADHEADER, 0, nullptr, sizeof name, name), 1);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(Rectangle(dc, 600, 600, 1200, 1200));
    EXPECT_GT(EndPage(dc), 0);
    const std::string ps = postScriptOf(finish(dc, "own-header.prn"));
    EXPECT_EQ(ps.find("ZEL_AppSV"), std::string::npos) << ps;
}

// EPSDATA and the EPS: a 100 x 50 box whose left half is black.
std::vector<char> epsAt(std::array<POINTL, 3> corners) {
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%BoundingBox: 10 20 110 70\n"
                            "0 setgray 10 20 50 50 rectfill\nshowpage\n%%EOF\n";
    EPSDATA header{static_cast<DWORD>(sizeof(EPSDATA) + eps.size()), 1, {}};
    for (int i = 0; i < 3; ++i) header.aPoints[i] = POINTFIX{corners[i].x * 16, corners[i].y * 16};
    std::vector<char> in(sizeof header + eps.size());
    std::memcpy(in.data(), &header, sizeof header);
    std::memcpy(in.data() + sizeof header, eps.data(), eps.size());
    return in;
}

TEST_F(EscapesThroughGdi, EncapsulatedPostScriptFillsTheCornersItIsGiven) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    struct Target {
        std::array<POINTL, 3> corners;  // upper left, upper right, lower left
        RECTL black, white;             // the box's left half and right half on the page
    };
    const Target targets[] = {
        {{{{600, 600}, {1800, 600}, {600, 1200}}}, {600, 600, 1200, 1200}, {1200, 600, 1800, 1200}},
        // Turned a quarter clockwise: the box's left edge lies along the top.
        {{{{4200, 600}, {4200, 1800}, {3600, 600}}}, {3600, 600, 4200, 1200}, {3600, 1200, 4200, 1800}},
        // Mirrored: the left edge on the right.
        {{{{1800, 5400}, {600, 5400}, {1800, 6000}}}, {1200, 5400, 1800, 6000}, {600, 5400, 1200, 6000}},
    };
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"eps.prn");
    ASSERT_GT(StartPage(dc), 0);
    int query = ENCAPSULATED_POSTSCRIPT;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
    for (const Target& t : targets) {
        std::vector<char> in = epsAt(t.corners);
        EXPECT_EQ(DrawEscape(dc, ENCAPSULATED_POSTSCRIPT, static_cast<int>(in.size()), in.data()), 1);
    }
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "eps.prn"));
    std::string messages;
    std::vector<Page> pages = render(ps, root_.path(), 30, &messages);
    ASSERT_EQ(pages.size(), 1u) << messages;
    int expected = 0;
    for (const Target& t : targets) {
        const RECTL& b = t.black;
        const RECTL& w = t.white;
        EXPECT_EQ(darkInside(pages[0], r, b.left, b.top, b.right, b.bottom), areaInside(r, b.left, b.top, b.right, b.bottom));
        EXPECT_EQ(darkInside(pages[0], r, w.left, w.top, w.right, w.bottom), 0);
        expected += (r.x(b.right) - r.x(b.left) + 2) * (r.y(b.bottom) - r.y(b.top) + 2);
    }
    EXPECT_LE(darkTotal(pages[0]), expected) << "nothing outside the targets";
    EXPECT_EQ(ps.find("showpage\n%%EOF\n%%EndDocument"), ps.find("showpage\n%%EOF\n")) << "the EPS is bracketed";
}

// An EPS placed amid an application's PostScript runs inside the driver's
// drawing context, its bracket whole: the application's next data closes
// the context only after it.
TEST_F(EscapesThroughGdi, AnEpsAmidApplicationPostScriptPrintsInPlace) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"own-eps.prn");
    const std::string header = "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n";
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, header), static_cast<int>(header.size()));
    ASSERT_GT(StartPage(dc), 0);
    std::vector<char> in = epsAt({{{600, 600}, {1800, 600}, {600, 1200}}});
    EXPECT_EQ(DrawEscape(dc, ENCAPSULATED_POSTSCRIPT, static_cast<int>(in.size()), in.data()), 1);
    EXPECT_EQ(passThrough(dc, POSTSCRIPT_PASSTHROUGH, "showpage\n"), 9);
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "own-eps.prn"));
    std::string messages;
    std::vector<Page> pages = render(ps, root_.path(), 30, &messages);
    EXPECT_EQ(messages.find("Error"), std::string::npos) << messages;
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_EQ(darkInside(pages[0], r, 600, 600, 1200, 1200), areaInside(r, 600, 600, 1200, 1200));
    EXPECT_EQ(darkInside(pages[0], r, 1200, 600, 1800, 1200), 0);
}

// The journal player's steering on a job of pages in their own saves: a
// page taken alone by psselect renders as it does in the whole job, and a
// page after one with an origin starts from no origin.
TEST_F(EscapesThroughGdi, PagesWithAnOriginAndWatermarkModeRenderAloneAsInTheWholeJob) {
    if (!haveTool("gs") || !haveTool("psselect")) GTEST_SKIP() << "Ghostscript or psselect is not installed";
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fDSC"), 2);
    startDoc(dc, u"steer.prn");
    const LONG origin[2] = {600, 600};
    const LONG watermarkOn[3] = {1, 10, 7}, watermarkOff[3] = {0, 0, 0};
    const std::string square = "0 setgray 0 0 600 600 rectfill\n";
    auto originEscape = [&] {
        return ExtEscape(dc, PDLESC_SETPAGEORIGIN, sizeof origin, reinterpret_cast<LPCSTR>(origin), 0, nullptr);
    };
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(originEscape(), 1);
    EXPECT_EQ(originEscape(), 0) << "unchanged";
    passThrough(dc, PASSTHROUGH, square);
    EXPECT_EQ(
        ExtEscape(dc, PDLESC_WATERMARKMODE, sizeof watermarkOn, reinterpret_cast<LPCSTR>(watermarkOn), 0, nullptr), 1);
    passThrough(dc, PASSTHROUGH, "0 mypattern setcolor 0 1200 600 600 rectfill\n");
    EXPECT_EQ(
        ExtEscape(dc, PDLESC_WATERMARKMODE, sizeof watermarkOff, reinterpret_cast<LPCSTR>(watermarkOff), 0, nullptr),
        1);
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    passThrough(dc, PASSTHROUGH, square);
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(originEscape(), 1) << "the origin of page 1 ended with its page";
    passThrough(dc, PASSTHROUGH, square);
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "steer.prn"));

    std::string messages;
    std::vector<Page> whole = render(ps, root_.path(), 30, &messages);
    ASSERT_EQ(whole.size(), 3u) << messages;
    EXPECT_EQ(darkInside(whole[0], r, 600, 600, 1200, 1200), areaInside(r, 600, 600, 1200, 1200));
    EXPECT_GT(darkInside(whole[0], r, 600, 1800, 1200, 2400), 0) << "the watermark pattern paints";
    EXPECT_EQ(darkInside(whole[1], r, 0, 0, 600, 600), areaInside(r, 0, 0, 600, 600));
    EXPECT_EQ(darkInside(whole[1], r, 600, 600, 1200, 1200), 0);
    EXPECT_EQ(darkInside(whole[2], r, 600, 600, 1200, 1200), areaInside(r, 600, 600, 1200, 1200));
    const fs::path job = root_.path() / "whole.ps", one = root_.path() / "one.ps";
    std::ofstream(job, std::ios::binary) << ps;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        int status = 0;
        std::string said = runCommand("psselect -q -p" + std::to_string(page) + " '" + job.string() + "' '" + one.string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        std::vector<Page> alone = render(readFile(one), root_.path(), 30, &messages);
        ASSERT_EQ(alone.size(), 1u) << messages;
        EXPECT_TRUE(alone[0].pixels == whole[page - 1].pixels);
    }
}

// The path escapes around drawing calls: the rectangle is collected, not
// painted, and becomes the clip of what follows until the clip is restored.
TEST_F(EscapesThroughGdi, ACollectedPathClipsUntilTheClipIsRestored) {
    if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    enum : WORD { kClipSave = 0, kClipRestore = 1, kClipInclusive = 2 };
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"clip.prn");
    ASSERT_GT(StartPage(dc), 0);
    auto clip = [&](WORD mode) {
        const WORD in[2] = {mode, 2};
        return ExtEscape(dc, CLIP_TO_PATH, sizeof in, reinterpret_cast<LPCSTR>(in), 0, nullptr);
    };
    EXPECT_EQ(clip(kClipSave), 1);
    EXPECT_EQ(ExtEscape(dc, BEGIN_PATH, 0, nullptr, 0, nullptr), 1);
    Rectangle(dc, 600, 600, 1800, 1200);
    EXPECT_EQ(ExtEscape(dc, END_PATH, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(clip(kClipInclusive), 1);
    passThrough(dc, PASSTHROUGH, "0 setgray 0 0 5000 2400 rectfill\n");
    EXPECT_EQ(clip(kClipRestore), 1);
    passThrough(dc, PASSTHROUGH, "0 setgray 0 3000 600 600 rectfill\n");
    EXPECT_GT(EndPage(dc), 0);
    const Rendered r = renderedOf(dc, 30);
    const std::string ps = postScriptOf(finish(dc, "clip.prn"));
    // The rectangle as a bare path: one newpath, nothing stroked or filled.
    const std::size_t saved = ps.find("gs\nn\n"), clipped = ps.find("clip\n", saved);
    ASSERT_NE(clipped, std::string::npos) << ps;
    const std::string collected = ps.substr(saved + 3, clipped - saved - 3);
    for (const char* painting : {"\nn\n", "\ns\n", "\nf\n", "\ne\n", "gs\n"})
        EXPECT_EQ(collected.find(painting), std::string::npos) << painting << " in " << collected;
    std::string messages;
    std::vector<Page> pages = render(ps, root_.path(), 30, &messages);
    ASSERT_EQ(pages.size(), 1u) << messages;
    EXPECT_EQ(darkInside(pages[0], r, 600, 600, 1800, 1200), areaInside(r, 600, 600, 1800, 1200));
    EXPECT_EQ(darkInside(pages[0], r, 0, 3000, 600, 3600), areaInside(r, 0, 3000, 600, 3600)) << "the clip ended";
    EXPECT_LE(darkTotal(pages[0]), (r.x(1800) - r.x(600) + 2) * (r.y(1200) - r.y(600) + 2) +
                                       (r.x(600) - r.x(0) + 2) * (r.y(3600) - r.y(3000) + 2))
        << "nothing painted outside the collected path";
}

TEST_F(EscapesThroughGdi, ACommentGoesOutWithoutItsControlBytes) {
    HDC dc = createDc();
    setSetting(dc, ds::devmodeField("fLZW"), 0);
    startDoc(dc, u"comment.prn");
    ASSERT_GT(StartPage(dc), 0);
    const char text[] = "Note: a\x01" "b\r\n%c\x7F";
    EXPECT_EQ(ExtEscape(dc, PDLESC_COMMENT, sizeof text - 1, text, 0, nullptr), 1);
    EXPECT_GT(EndPage(dc), 0);
    const std::string job = finish(dc, "comment.prn");
    EXPECT_NE(job.find("\n%Note: ab%c\n"), std::string::npos);
}

TEST_F(EscapesThroughGdi, TheDownloadedHeaderIsNamed) {
    HDC dc = createDc();
    char name[16] = {};
    EXPECT_EQ(ExtEscape(dc, DOWNLOADHEADER, 0, nullptr, 10, name), 1);
    EXPECT_STREQ(name, "ZEL_PS_97");
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
}  // namespace pscore::escapes
