/*
 * Builds the benchmark's document as plain data, in hundredths of an inch, for a renderer to draw.
 * What a page holds follows from its number alone: the remainder by kKinds picks vectors, hatches,
 * images, gradients or text, and the number also shifts positions and rotates colours and faces.
 * The pictures come from a seeded generator, so runs can be compared. The grey conversion reads
 * g_weights, which must be set before greyPictures is first called, since that result is kept.
 */
#include "bench/document_scenes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace dorvax::bench {

// Parts of 256 for each channel, as greyLevel drops the low eight bits of the sum.
GreyWeights g_weights;

namespace {

// UTF-8 of text in the Basic Multilingual Plane, as cairo takes it.
std::string utf8Of(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the or. U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29
            // = 0xA9.
            out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

BYTE greyLevel(BYTE r, BYTE g, BYTE b) {
    // With weights of 77, 150 and 29, say, (200, 40, 40) sums to 22560, which shifts down to 88.
    // The cap matters for weights that add up to more than 256, where the cast would wrap a bright
    // colour round to a dark one.
    return static_cast<BYTE>(std::min(255u, (r * g_weights.red + g * g_weights.green + b * g_weights.blue) >> 8));
}

COLORREF grey(COLORREF c) {
    const BYTE level = greyLevel(red(c), green(c), blue(c));
    return RGB(level, level, level);
}

Picture::Picture(int seed) : pixels(static_cast<size_t>(kImageSide) * kImageSide * 3) {
    // Unsigned arithmetic wraps by definition, so the same seed gives the same noise on each run.
    unsigned noise = static_cast<unsigned>(seed) * 2654435761u;
    for (int y = 0; y < kImageSide; ++y) {
        for (int x = 0; x < kImageSide; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 7);
            // Three bytes a pixel without padding between rows, blue first, as greyPictures reads
            // them.
            BYTE* p = &pixels[(static_cast<size_t>(y) * kImageSide + x) * 3];
            // The wave stays within 28 to 228 and the noise adds at most 7, so the value fits a
            // byte.
            p[0] = static_cast<BYTE>(128 + 100 * std::sin((x + seed * 9) / 37.0) + n);
            p[1] = static_cast<BYTE>(128 + 100 * std::cos((y + seed * 5) / 29.0) + n);
            // A diagonal ramp; the cast keeps it modulo 256 if it runs past a byte.
            p[2] = static_cast<BYTE>((x + y + seed * 13) / 2 + n);
        }
    }
}

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = [] {
        std::vector<Picture> p;
        for (int i = 0; i < 4; ++i) p.emplace_back(i);
        return p;
    }();
    return all;
}

// Made once, on the first call, with the weights of that moment; changing g_weights later does not
// alter it. The order matches pictures(), so one index serves both.
const std::vector<std::vector<uint32_t>>& greyPictures() {
    static const std::vector<std::vector<uint32_t>> all = [] {
        std::vector<std::vector<uint32_t>> out;
        for (const Picture& picture : pictures()) {
            std::vector<uint32_t>& pixels = out.emplace_back(static_cast<size_t>(kImageSide) * kImageSide);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const BYTE* p = &picture.pixels[i * 3];
                // The multiplication copies the level into the three low bytes, 0x58 becoming
                // 0x585858, and leaves the top byte zero.
                pixels[i] = 0x010101u * greyLevel(p[2], p[1], p[0]);
            }
        }
        return out;
    }();
    return all;
}

namespace {

COLORREF hue(int i) {
    static constexpr COLORREF kHues[] = {RGB(200, 40, 40), RGB(40, 120, 200), RGB(40, 160, 80),
                                         RGB(230, 180, 30), RGB(120, 60, 160), RGB(20, 20, 20)};
    return kHues[i % 6];
}

// Each step turns by 144 degrees, two fifths of a circle, so the five points are joined as a star
// that crosses itself. The first point is the top one: for a radius of 70 it lies at (cx, cy -
// 70).
std::vector<POINT> star(int cx, int cy, int r) {
    std::vector<POINT> p;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        p.push_back({cx + static_cast<LONG>(r * std::cos(a)), cy + static_cast<LONG>(r * std::sin(a))});
    }
    return p;
}

// Points in hundredths of an inch, as a font height.
int points(int pt) { return static_cast<int>(std::lround(pt * 100.0 / 72)); }

TextLine textLine(int face, int pt, int escapement, POINT at, COLORREF colour, std::u16string text) {
    // Converted in a statement of its own because the return moves text away, and its members are
    // initialised from left to right.
    std::string utf8 = utf8Of(text);
    return {face % kFaceCount, points(pt), escapement, at, colour, std::move(text), std::move(utf8)};
}

// Widens byte by byte, which is right for ASCII alone.
std::u16string ascii(const std::string& s) { return {s.begin(), s.end()}; }

// Printable ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic: every face
// has them all, and the text pages walk through them so that each page adds
// glyphs to the fonts the job has downloaded, past 255 of a face.
const std::u16string& repertoire() {
    // Leaves out the soft hyphen, the unassigned U+03A2 and the accented Greek between the
    // capitals and the small letters. That makes 429 characters.
    static const std::u16string all = [] {
        std::u16string r;
        for (char16_t c = 0x21; c <= 0x7e; ++c) r += c;
        for (char16_t c = 0xa1; c <= 0x17f; ++c) if (c != 0xad) r += c;
        for (char16_t c = 0x391; c <= 0x3c9; ++c) if (c != 0x3a2 && (c <= 0x3a9 || c >= 0x3b1)) r += c;
        for (char16_t c = 0x410; c <= 0x44f; ++c) r += c;
        return r;
    }();
    return all;
}

constexpr const char* kSentences[] = {
    "The quick brown fox jumps over the lazy dog", "Pack my box with five dozen liquor jugs",
    "Sphinx of black quartz, judge my vow",        "How vexingly quick daft zebras jump",
    "Jackdaws love my big sphinx of quartz",       "The five boxing wizards jump quickly",
    "Bright vixens jump; dozy fowl quack",         "Waltz, bad nymph, for quick jigs vex",
};

// A text page: the faces from 6 to 36 points, runs of the repertoire, 72
// and 100 points, and lines turned by 0, 30, 90 and 180 degrees.
void addTextPage(std::vector<TextLine>& lines, int page) {
    // Counts the full rounds of kinds before this page, so it grows by one from one text page to
    // the next.
    const int t = page / kKinds;
    int y = 90;
    int i = 0;
    for (int pt : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36}) {
        // y is a baseline, moved down by 1.3 times the height and 4 more: 12 points are 17 units,
        // so the step is 22 + 4 = 26.
        y += points(pt) * 13 / 10 + 4;
        const std::string sentence = std::string(kSentences[(t + i) % std::size(kSentences)]) + ", " + std::to_string(pt) + " pt";
        // Larger sizes get fewer characters: 36 points are 50 units, which leaves 26. At small
        // sizes the limit exceeds the sentence, and substr takes it whole.
        const size_t fits = static_cast<size_t>(1300 / points(pt));  // about 7 inches of it
        lines.push_back(textLine(t + i, pt, 0, {60, y}, hue(page + i), ascii(sentence.substr(0, fits))));
        ++i;
    }
    const std::u16string& all = repertoire();
    constexpr size_t kRun = 48;
    for (int k = 0; k < 4; ++k) {
        // Each text page starts 61 characters further on and its four runs lie 48 apart, so for t
        // = 1 they start at 61, 109, 157 and 205.
        const size_t from = (static_cast<size_t>(t) * 61 + k * kRun) % all.size();
        // The text is doubled so that a run starting near the end carries on from the beginning.
        std::u16string run = (all + all).substr(from, kRun);
        lines.push_back(textLine(t * 3 + k, 13, 0, {60, 640 + k * 26}, hue(page + k + 2), std::move(run)));
    }
    // The closing zero ends the string for the conversion below. For t = 0 the two lines read AaZg
    // and Wya.
    const char16_t big[] = {u'A', static_cast<char16_t>(u'a' + t % 26), static_cast<char16_t>(u'Z' - t % 26), 0};
    lines.push_back(textLine(t + 5, 72, 0, {60, 830}, hue(page + 3), std::u16string(big) + u"g"));
    lines.push_back(textLine(t + 9, 100, 0, {60, 1000}, hue(page + 4), std::u16string(u"Wy") + big[1]));
    struct Turn {
        int tenths;
        POINT at;
    };
    int k = 0;
    for (const Turn& turn : {Turn{0, {560, 1010}}, Turn{300, {400, 960}}, Turn{900, {790, 1030}}, Turn{1800, {740, 790}}}) {
        const std::string text = std::to_string(turn.tenths / 10) + " deg, page " + std::to_string(page + 1);
        lines.push_back(textLine(t + k, 12 + 4 * k, turn.tenths, turn.at, hue(page + k), ascii(text)));
        ++k;
    }
}

}  // namespace

Page pageContent(int page) {
    Page out;
    std::vector<Scene>& s = out.scenes;
    // A shift of 0 to 39 units that differs from page to page and repeats after 40 pages; page 3
    // gets 21.
    const int d = (page * 7) % 40;
    const std::string caption = "Page " + std::to_string(page + 1) + ": " + kKindNames[page % kKinds];
    out.lines.push_back(textLine(page, 10, 0, {60, 60}, hue(page + 5), ascii(caption)));
    switch (page % kKinds) {
        case 0:  // vectors
            for (int i = 0; i < 12; ++i) {
                const int x = 100 + (i % 4) * 180 + d, y = 120 + (i / 4) * 200;
                // After the points come the colour, the second colour, the pen width and the hatch
                // style.
                s.push_back({Kind::Polygon, star(x + 70, y + 70, 70), hue(i + page), 0, 3, 0});
                s.push_back({Kind::Ellipse, {{x, y + 150}, {x + 140, y + 190}}, hue(i + page + 1), 0, 2, 0});
            }
            for (int i = 0; i < 8; ++i) {
                std::vector<POINT> zigzag;
                for (int k = 0; k < 12; ++k) zigzag.push_back({100 + k * 60, 760 + i * 35 + (k % 2) * 25 + d});
                // The pens widen from 1 to 15 units in steps of 2.
                s.push_back({Kind::Polyline, zigzag, hue(i + page), 0, 1 + 2 * i, 0});
            }
            break;
        case 1:  // hatches
            for (int i = 0; i < 12; ++i) {
                const int x = 100 + (i % 3) * 240, y = 100 + (i / 3) * 240 + d;
                s.push_back({Kind::HatchedRectangle, {{x, y}, {x + 200, y + 200}}, hue(i + page), 0, 1, i % 6});
            }
            break;
        case 2:  // images
            for (int i = 0; i < 4; ++i) {
                const int x = 100 + (i % 2) * 350 + d, y = 100 + (i / 2) * 350;
                // The colour field carries the picture's index here. Each page shows all four
                // pictures, in an order that rotates with the page number.
                s.push_back({Kind::Image, {{x, y}, {x + 300, y + 300}}, static_cast<COLORREF>((i + page) % 4), 0, 0, 0});
            }
            break;
        case 3:  // gradients
            s.push_back({Kind::HorizontalGradient, {{100, 100 + d}, {750, 300 + d}}, hue(page), hue(page + 1), 0, 0});
            s.push_back({Kind::VerticalGradient, {{100, 350}, {750, 550}}, hue(page + 2), hue(page + 3), 0, 0});
            s.push_back({Kind::Triangle, {{100, 600}, {750, 650 + d}, {300, 1000}}, hue(page + 4), hue(page + 5), 0, 0});
            break;
        default: addTextPage(out.lines, page); break;
    }
    return out;
}

std::vector<int> documentPages(int kind, int pages) {
    std::vector<int> out;
    for (int page = 0; page < pages; ++page) {
        // A kind other than the two special values is compared with the remainder itself, so it
        // must be below kKinds to select any page.
        const bool wanted = kind == kWhole || (kind == kWithoutGradients ? page % kKinds != kGradientKind : page % kKinds == kind);
        if (wanted) out.push_back(page);
    }
    return out;
}

std::string documentName(int kind) {
    // Past the two special values the kind indexes kKindNames directly and must be in its range.
    return kind == kWhole ? "whole" : kind == kWithoutGradients ? "whole-without-gradients" : kKindNames[kind];
}

}  // namespace dorvax::bench
