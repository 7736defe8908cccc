/*
 * Works out where one page goes on its sheet and, when asked, the PostScript that takes it there.
 * planPageTransform() asks withoutGrid() whether the page gets a full area or a grid cell, then
 * settles size, rotation and mirroring, and fills the record from the results. Text is appended in
 * the order the interpreter runs it: separators, flips, clip, set_sm, then the scales. Nothing is
 * kept between calls.
 */
#include "placement/page_transform_plan.h"

#include "output/ps_formatter.h"

#include <algorithm>
#include <utility>

namespace pscore {
namespace {

// Appends formatted text in the formatter's text form ("%f" takes 24.8 values).
template <class... Args>
void append(std::string& text, const char* format, Args... args) {
    char line[512];
    DWORD length = pdlFormatToBuffer(line, sizeof line, format, args...);
    text.append(line, std::min<DWORD>(length, sizeof line - 1));
}

// Scales by num / den in 64 bits and rounds to nearest; den must be positive. 768 points (196608)
// at 98304 / 150528 gives 128397, about 501.5 points.
LONG fitted(LONG value, LONG num, LONG den) {
    return static_cast<LONG>((static_cast<LONGLONG>(value) * num + den / 2) / den);
}

// 24.8 value of a 0/1 flag as the procedure receives it: 0 or 1/256.
LONG flagValue(bool on) { return on ? 1 : 0; }

void writeSeparators(std::string& text, const PageMetrics& m, const NupGrid& g) {
    append(text, "gs 0.0 setgray 0.1 sl ");
    append(text, "n\n");
    LONG stepX = static_cast<LONG>(static_cast<DWORD>(m.printableWidth) / static_cast<DWORD>(g.columns));
    LONG stepY = static_cast<LONG>(static_cast<DWORD>(m.printableHeight) / static_cast<DWORD>(g.rows));
    // Both loops include the end index, so n cells get n + 1 lines, the outer border among them.
    for (LONG i = 0; i <= g.columns; ++i)
        append(text, "%f %f M %f %f rlt\n", m.printableLeft + i * stepX, m.printableTop, 0, m.printableHeight);
    for (LONG j = 0; j <= g.rows; ++j)
        append(text, "%f %f M %f %f rlt\n", m.printableLeft, m.printableTop + j * stepY, m.printableWidth, 0);
    append(text, "cp\n");
    append(text, " s gr\n");
}

// Screening out counts of zero or less here is what makes the later divisions by columns and rows
// valid.
bool withoutGrid(const PlacementInputs& in, bool epsPassThrough) {
    return in.pages == 1 || in.grid.columns <= 0 || in.grid.rows <= 0 || epsPassThrough ||
           in.outputDestination == 2 || in.macroMode == 1;
}

}  // namespace

PageTransformPlan planPageTransform(const PlacementInputs& in, bool write) {
    PageTransformPlan plan{};
    std::string& text = plan.text;
    const PageMetrics& m = in.metrics;
    const bool epsPassThrough = in.epsEscape && !in.injectionMark;
    const bool grid = !withoutGrid(in, epsPassThrough);
    LONG rotation = in.rotation;
    bool mirror = in.mirror != 0;
    LONG num = 1, den = 1;
    LONG x, y, width, height, imageWidth, imageHeight;
    LONG column = 0, row = 0;
    bool landscape;

    if (!grid) {
        bool whole = (in.acrobatApplication && in.passThroughOn) || epsPassThrough || in.outputDestination == 2;
        x = whole ? 0 : m.printableLeft;
        y = whole ? 0 : m.printableTop;
        width = whole ? m.paperWidth : m.printableWidth;
        height = whole ? m.paperHeight : m.printableHeight;
        imageWidth = width;
        imageHeight = height;
        landscape = in.orientation != 0;
    } else {
        const NupGrid g = in.grid;
        LONG cellWidth = static_cast<LONG>(static_cast<DWORD>(m.printableWidth) / static_cast<DWORD>(g.columns));
        LONG cellHeight = static_cast<LONG>(static_cast<DWORD>(m.printableHeight) / static_cast<DWORD>(g.rows));
        // The second modulo brings a negative position into range: with 4 pages, -1 becomes 3,
        // while 5 becomes 1.
        LONG k = in.pages > 0 ? ((in.position % in.pages) + in.pages) % in.pages : 0;
        bool wide = cellWidth > cellHeight;
        // A portrait sheet fills column by column when its cells are wide; a landscape sheet does
        // so when they are not.
        bool byColumn = in.sheetOrientation == 0 ? wide : !wide;
        if (byColumn) {
            column = k / g.rows;
            row = k % g.rows;
        } else {
            column = k % g.columns;
            row = g.rows - 1 - k / g.columns;
        }
        x = m.printableLeft + column * cellWidth;
        y = m.printableTop + row * cellHeight;
        width = cellWidth;
        height = cellHeight;
        imageWidth = wide ? m.printableHeight : m.printableWidth;
        imageHeight = wide ? m.printableWidth : m.printableHeight;
        landscape = wide ? in.orientation == 0 : in.orientation != 0;
        // Images are shrunk, not enlarged: one that fits keeps num = den = 1. The checks for zero
        // keep den valid as a divisor.
        if ((imageWidth > cellWidth || imageHeight > cellHeight) && imageWidth > 0 && imageHeight > 0) {
            LONGLONG s1 = (static_cast<LONGLONG>(cellHeight) * 1000 + imageHeight / 2) / imageHeight;
            LONGLONG s2 = (static_cast<LONGLONG>(cellWidth) * 1000 + imageWidth / 2) / imageWidth;
            // The ratios rounded to thousandths only pick the tighter side; the exact num / den
            // does the scaling.
            if (s2 < s1) {
                num = cellWidth;
                den = imageWidth;
            } else {
                num = cellHeight;
                den = imageHeight;
            }
            imageWidth = fitted(imageWidth, num, den);
            imageHeight = fitted(imageHeight, num, den);
        }
        // Written ahead of the clip below, which would otherwise cut the lines off at the first
        // cell.
        if (in.separatorLines && k == 0 && write) writeSeparators(text, m, g);
        if (in.orientation != 0 && in.sheetOrientation == 0) rotation = (rotation + 180) % 360;
    }

    // The else matters: without it 90 would become 270 and go straight back.
    if (rotation == 90) rotation = 270;
    else if (rotation == 270) rotation = 90;

    // With flip and epsEscape both set the two steps cancel: mirror toggles twice, or y becomes
    // height - (height - y).
    if (in.flip && !grid) {
        if (landscape) mirror = !mirror;
        else if (write) append(text, "0 %f translate 1 -1 scale\n", height);
    }
    if (in.epsEscape && !grid) {
        if (landscape) mirror = !mirror;
        else if (write) append(text, "0 %f translate 1 -1 scale\n", height);
    }
    if (grid && write) {
        // These offsets leave out the margins that x and y include.
        append(text, "%f %f %f %f B clip n\n", width, height, column * width, row * height);
        if (in.injectionMark && in.epsEscape) {
            if (landscape) mirror = !mirror;
            else append(text, "%f %f translate 1 -1 scale\n", column * width, row * height);
        }
    }
    if (write) {
        append(text, in.macroMode == 1 ? "/_macroflag 1 def\n" : "/_macroflag 0 def\n");
        append(text, "%d %d %d %f %f %f %f %f %f %f %f set_sm\n", in.scalePosition, 100, rotation, flagValue(mirror),
               flagValue(landscape), x, y, width, height, imageWidth, imageHeight);
    }
    plan.record = {in.scalePosition, 100, x, y, width, height, imageWidth, imageHeight,
                   rotation,         mirror ? 1 : 0, landscape ? 1 : 0};
    if (grid && num != den && write) {
        // Both numbers are in the same unit, so they can go out raw with %d and the ratio still
        // holds.
        append(text, "/nup_scale %d %d div def\n", num, den);
        append(text, "nup_scale dup scale\n");
    }
    // With the EPS escape on, this scale is written only when a grid is used. At 600 dpi it makes
    // one unit 72 / 600 point.
    if (write && !(epsPassThrough || (in.injectionMark && in.epsEscape && !grid)))
        append(text, "%d %d div dup scale snpx\n", 72, in.resolution);
    return plan;
}

}  // namespace pscore
