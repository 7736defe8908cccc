// The sample's text page: Debian's DejaVu and Liberation faces from 6 to
// 100 points, real and simulated bold and italic, turns, advances, underline,
// strike-out, an opaque background and more than 255 distinct glyphs.
#include "sample_document.h"
#include "sample_pages.h"

#include <win/gdi_text.h>

#include <string>

namespace dorvax {
namespace {

int countFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    ++*reinterpret_cast<int*>(found);
    return 0;
}

// A line of text in a face, or, where the face is not installed, its name
// saying so in DejaVu Sans: no face is silently replaced.
void faceLine(HDC dc, int x, int y, const char16_t* face, int height, int weight, bool italic, const std::u16string& text) {
    if (!faceInstalled(dc, face)) {
        withObject(dc, sampleFont(u"DejaVu Sans", height, FW_NORMAL, false), [&] {
            line(dc, x, y, (std::u16string(face) + u": not installed").c_str());
        });
        return;
    }
    withObject(dc, sampleFont(face, height, weight, italic), [&] { line(dc, x, y, text.c_str()); });
}

void drawSizes(HDC dc) {
    for (const SampleTextLine& l : kSampleSizeLines) faceLine(dc, 100, l.baseline, u"DejaVu Sans", l.height, FW_NORMAL, false, l.text);
    faceLine(dc, 520, 230, u"DejaVu Sans", 139, FW_NORMAL, false, u"Ag");  // 100 points
}

// Each face in its four styles, a face not installed named once.
void drawStyles(HDC dc) {
    int y = 300;
    for (const char16_t* face : kSampleTextFaces) {
        faceLine(dc, 100, y, face, 25, FW_NORMAL, false, face);
        if (faceInstalled(dc, face)) {
            faceLine(dc, 400, y, face, 25, FW_BOLD, false, u"Bold");
            faceLine(dc, 500, y, face, 25, FW_NORMAL, true, u"Italic");
            faceLine(dc, 610, y, face, 25, FW_BOLD, true, u"Bold Italic");
        }
        y += 40;
    }
}

void drawDecorations(HDC dc) {
    withObject(dc, CreateFontW(-25, 0, 0, 0, FW_NORMAL, FALSE, TRUE, TRUE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               reinterpret_cast<LPCWSTR>(u"Liberation Sans")),
               [&] { line(dc, 100, 560, u"underlined and struck out"); });
    SetTextColor(dc, RGB(0, 0, 160));
    withObject(dc, sampleFont(u"Liberation Sans", 25, FW_NORMAL, false, 0, true), [&] { line(dc, 100, 600, u"underlined in blue"); });
    SetTextColor(dc, RGB(0, 0, 0));
    withObject(dc, sampleFont(u"Liberation Serif", 25, FW_NORMAL, false), [&] {
        const INT spread[] = {40, 40, 40, 40, 40, 40};
        ExtTextOutW(dc, 100, 640, 0, nullptr, u"spaced", 6, spread);
    });
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 230, 150));
    withObject(dc, sampleFont(u"DejaVu Serif", 25, FW_NORMAL, false), [&] { line(dc, 400, 640, u"on an opaque background"); });
    SetBkMode(dc, TRANSPARENT);
}

// Latin, Latin-1, Greek and Cyrillic: more than 255 distinct glyphs, so a
// downloaded font needs more than one block of codes.
void drawManyGlyphs(HDC dc) {
    std::u16string all;
    for (char16_t c = 0x21; c <= 0x7e; ++c) all += c;
    for (char16_t c = 0xa1; c <= 0xff; ++c) all += c;
    for (char16_t c = 0x391; c <= 0x3c9; ++c) if (c != 0x3a2) all += c;
    for (char16_t c = 0x410; c <= 0x44f; ++c) all += c;
    constexpr size_t kPerLine = 64;
    int y = 700;
    for (size_t at = 0; at < all.size(); at += kPerLine, y += 20)
        faceLine(dc, 100, y, u"DejaVu Sans", 13, FW_NORMAL, false, all.substr(at, kPerLine));
}

// Text turned by 0, 30, 90 and 180 degrees about one point.
void drawTurns(HDC dc) {
    for (int turn : {0, 300, 900, 1800}) {
        const std::u16string text = std::u16string(u"turned ") + (turn == 0 ? u"0" : turn == 300 ? u"30" : turn == 900 ? u"90" : u"180");
        withObject(dc, sampleFont(u"DejaVu Sans", 20, FW_NORMAL, false, turn), [&] { line(dc, 620, 1000, text.c_str()); });
    }
}

}  // namespace

HFONT sampleFont(const char16_t* face, int height, int weight, bool italic, int escapement, bool underline) {
    return CreateFontW(-height, 0, escapement, escapement, weight, italic, underline, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, reinterpret_cast<LPCWSTR>(face));
}

void line(HDC dc, int x, int y, const char16_t* text) {
    TextOutW(dc, x, y, reinterpret_cast<LPCWSTR>(text), static_cast<int>(std::char_traits<char16_t>::length(text)));
}

bool faceInstalled(HDC dc, const char16_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::u16string name(face);
    name.resize(std::min<size_t>(name.size(), LF_FACESIZE - 1));
    std::copy(name.begin(), name.end(), wanted.lfFaceName);
    int found = 0;
    EnumFontFamiliesExW(dc, &wanted, countFace, reinterpret_cast<LPARAM>(&found), 0);
    return found > 0;
}

void drawTextPage(HDC dc) {
    SaveDC(dc);
    hundredthsOfAnInch(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    drawSizes(dc);
    drawStyles(dc);
    drawDecorations(dc);
    drawManyGlyphs(dc);
    drawTurns(dc);
    RestoreDC(dc, -1);
}

}  // namespace dorvax
