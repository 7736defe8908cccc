// Escapes printed on an installed printer of the package: a 4-up journal
// whose second page passes PostScript through, played through GDI and the
// generator, its sheet rendered by Ghostscript. The application's data
// draws in its own page's cell, at the cell's scale, and nowhere else.
#include "testing/printer_play.h"
#include "testing/text_fixture.h"

#include <dxtest/command.h>
#include <journaltest/journal_test_data.h>
#include <journal/records.h>

#include <string>

namespace player_test {
namespace {

using namespace journal;

constexpr int kDpi = 100;
constexpr char16_t kOutput[] = u"C:\\WINDOWS\\TEMP\\passthrough.prn";
// A 1200-unit square at (600, 600) of its page, in the page's device units,
// and one left of the page, which the page's clip keeps out of the cell
// beside it.
constexpr char kSquare[] =
    "newpath 600 600 moveto 1200 0 rlineto 0 1200 rlineto -1200 0 rlineto closepath fill\n"
    "newpath -1500 600 moveto 1000 0 rlineto 0 1000 rlineto -1000 0 rlineto closepath fill\n";

Bytes passThroughData(const std::string& text) {
    Bytes data(2 + text.size());
    data[0] = static_cast<BYTE>(text.size());
    data[1] = static_cast<BYTE>(text.size() >> 8);
    std::copy(text.begin(), text.end(), data.begin() + 2);
    return data;
}

using EscapePrint = PrinterPlayTest;

TEST_F(EscapePrint, PassedThroughPostScriptDrawsInItsPagesCell) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const DocumentHeader header = printerDocumentHeader(u"Pass-through", kOutput);
    DocumentSettings settings = playableSettings();
    settings.config.setWord(cfg::kGridFirst, 2);
    settings.config.setWord(cfg::kGridSecond, 2);
    journal_test::JournalBuilder builder(header);
    builder.endPage();
    builder.add(escapeRecord(PASSTHROUGH, passThroughData(kSquare)));
    builder.endPage();
    builder.endPage();
    builder.endPage();
    player::DeviceGeometry geometry;
    player::Box cell{};
    LONG windowWidth = 0;
    const auto keepLayout = [&](player::PlayerContext& ctx) {
        if (!ctx.printerDC || windowWidth != 0 || ctx.pages.sides.empty()) return;
        const player::SheetNode& side = ctx.pages.sides[0];
        geometry = side.geometry;
        const player::PageNode& second = (*side.pages)[1];
        cell = second.placement.viewportCopy;
        windowWidth = second.placement.windowExtent.cx;
    };
    ASSERT_EQ(playOnPrinter(builder.finish(settings), keepLayout), 0);
    ASSERT_GT(windowWidth, 0);

    const std::string postScript = jobPostScript(kOutput);
    ASSERT_FALSE(postScript.empty());
    std::string messages;
    const GreyPage page = renderFirstPage(postScript, kDpi, messages);
    ASSERT_GT(page.width, 0) << messages;

    // The square's ink, in pixels of the sheet.
    long count = 0, sumX = 0, sumY = 0;
    int left = page.width, right = -1;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!page.dark(x, y)) continue;
            ++count, sumX += x, sumY += y;
            left = std::min(left, x), right = std::max(right, x);
        }
    }
    ASSERT_GT(count, 0) << messages;
    // Device units of the printable area to pixels of the whole sheet.
    const double scale = double(cell.width) / windowWidth;
    const auto px = [&](double x) { return (geometry.marginLeft + x) * kDpi / geometry.resolutionX; };
    const auto py = [&](double y) { return (geometry.marginTop + y) * kDpi / geometry.resolutionY; };
    const double side = 1200 * scale * kDpi / geometry.resolutionX;
    EXPECT_NEAR(sumX / double(count), px(cell.x + 1200 * scale), 2.0);
    EXPECT_NEAR(sumY / double(count), py(cell.y + 1200 * scale), 2.0);
    EXPECT_NEAR(right - left + 1, side, 2.0) << "drawn at the cell's scale";
}

// The same 1200-unit square at (600, 600) of its page, drawn by GDI.
journal::Path gdiSquare() {
    const auto at = [](LONG x, LONG y) { return PathPoint{x * 16, y * 16}; };
    journal::Path path;
    path.head = {kPathFill, R2_COPYPEN | (R2_COPYPEN << 8), 0, 0x80000000u, 0, ALTERNATE};  // solid black
    path.path = {{kPathBeginSubpath | kPathCloseFigure,
                  {at(600, 600), at(1800, 600), at(1800, 1800), at(600, 1800), at(600, 600)}}};
    return path;
}

struct CoincidenceRow {
    const char* name;
    bool cover;  // else the first cell of a 4-up sheet
};

// A cover's window starts in the middle of its page; passed-through
// PostScript, placed by the driver's page transform, must still land on the
// square GDI draws at the same place of the page.
TEST_F(EscapePrint, PassedThroughPostScriptLandsOnTheGdiSquareOfItsPage) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const CoincidenceRow rows[] = {{"front cover", true}, {"4-up cell", false}};
    for (const CoincidenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DocumentHeader header = printerDocumentHeader(u"Pass-through", kOutput);
        DocumentSettings settings = playableSettings();
        if (row.cover) {
            settings.covers = {{1, 1, 0, 0}};  // a front cover, from the first source
        } else {
            settings.config.setWord(cfg::kGridFirst, 2);
            settings.config.setWord(cfg::kGridSecond, 2);
        }
        journal_test::JournalBuilder builder(header);
        builder.add(gdiSquare());
        builder.add(escapeRecord(PASSTHROUGH, passThroughData(kSquare)));
        builder.endPage();
        builder.endPage();
        player::DeviceGeometry geometry;
        player::Box cell{};
        LONG windowWidth = 0;
        const auto keepLayout = [&](player::PlayerContext& ctx) {
            if (!ctx.printerDC || windowWidth != 0 || ctx.pages.sides.empty()) return;
            geometry = ctx.pages.sides[0].geometry;
            const player::PageNode& first = (*ctx.pages.sides[0].pages)[0];
            cell = first.placement.viewportCopy;
            windowWidth = first.placement.windowExtent.cx;
        };
        ASSERT_EQ(playOnPrinter(builder.finish(settings), keepLayout), 0);
        ASSERT_GT(windowWidth, 0);
        const std::string postScript = jobPostScript(kOutput);
        ASSERT_FALSE(postScript.empty());
        std::string messages;
        const GreyPage page = renderFirstPage(postScript, kDpi, messages);
        ASSERT_GT(page.width, 0) << messages;

        long count = 0;
        int left = page.width, right = -1, top = page.height, bottom = -1;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                if (!page.dark(x, y)) continue;
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(count, 0) << messages;
        // Two squares at one place are one square's ink.
        const double side = 1200.0 * cell.width / windowWidth * kDpi / geometry.resolutionX;
        EXPECT_NEAR(right - left + 1, side, 3.0) << "the squares coincide across";
        EXPECT_NEAR(bottom - top + 1, side, 3.0) << "the squares coincide down";
        EXPECT_NEAR(double(count), side * side, 6.0 * side) << "one square's ink";
    }
}

}  // namespace
}  // namespace player_test
