// Borders printed on an installed printer of the package: a 4-up journal of
// empty pages with frame and grid, played through GDI and the generator, and
// its sheet rendered by Ghostscript. The lines lie where the cell grid and
// the pages' viewports put them.
#include "testing/printer_play.h"

#include <dxtest/command.h>
#include <journaltest/journal_test_data.h>
#include <journal/records.h>

namespace player_test {
namespace {

using namespace journal;

constexpr int kDpi = 150;
constexpr char16_t kOutput[] = u"C:\\WINDOWS\\TEMP\\borders.prn";

// What the lines are placed by, kept from the imposition.
struct Layout {
    player::DeviceGeometry geometry;
    player::CellGrid cells;
    std::vector<player::Box> viewports;
};

using BorderPrint = PrinterPlayTest;

TEST_F(BorderPrint, FrameAndGridLieAtTheCellPitch) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const DocumentHeader header = printerDocumentHeader(u"Borders", kOutput);
    DocumentSettings settings = playableSettings();
    settings.config.setWord(cfg::kGridFirst, 2);
    settings.config.setWord(cfg::kGridSecond, 2);
    settings.config.setFlag(kFlagBorders, true);
    settings.config.setWord(cfg::kBorderCode, 0x0103);
    // The scaled layout keeps room for the frame's right and bottom lines
    // inside the printable area.
    settings.config.setFlag(kFlagScaledLayout, true);
    journal_test::JournalBuilder builder(header);
    for (int i = 0; i < 4; ++i) builder.endPage();
    Layout layout;
    const auto keepLayout = [&layout](player::PlayerContext& ctx) {
        if (!ctx.printerDC || !layout.viewports.empty() || ctx.pages.sides.empty()) return;
        const player::SheetNode& side = ctx.pages.sides[0];
        layout.geometry = side.geometry;
        layout.cells = side.cells;
        for (const player::PageNode& page : *side.pages) layout.viewports.push_back(page.placement.viewportCopy);
    };
    ASSERT_EQ(playOnPrinter(builder.finish(settings), keepLayout), 0);
    ASSERT_EQ(layout.viewports.size(), 4u);
    ASSERT_EQ(layout.cells.rows, 2);
    ASSERT_EQ(layout.cells.columns, 2);

    const std::string postScript = jobPostScript(kOutput);
    ASSERT_FALSE(postScript.empty());
    std::string messages;
    const GreyPage page = renderFirstPage(postScript, kDpi, messages);
    ASSERT_GT(page.width, 0) << messages;

    // Device units of the printable area to pixels of the whole sheet.
    const player::DeviceGeometry& g = layout.geometry;
    const auto px = [&](LONG x) { return static_cast<int>((g.marginLeft + x) * std::int64_t{kDpi} / g.resolutionX); };
    const auto py = [&](LONG y) { return static_cast<int>((g.marginTop + y) * std::int64_t{kDpi} / g.resolutionY); };
    const auto darkNear = [&](int x, int y, bool alongX) {
        for (int d = -1; d <= 1; ++d)
            if (alongX ? page.dark(x + d, y) : page.dark(x, y + d)) return true;
        return false;
    };
    const LONG pitchX = layout.cells.pitchX, pitchY = layout.cells.pitchY;
    // The side grid: three column lines and three row lines.
    for (int i = 0; i <= 2; ++i) {
        SCOPED_TRACE("grid line " + std::to_string(i));
        EXPECT_TRUE(darkNear(px(i * pitchX), py(pitchY / 2), true)) << "column at " << px(i * pitchX);
        EXPECT_TRUE(darkNear(px(pitchX / 2), py(i * pitchY), false)) << "row at " << py(i * pitchY);
    }
    // Each page's frame, just outside its viewport, and nothing inside it.
    for (const player::Box& v : layout.viewports) {
        SCOPED_TRACE("page at " + std::to_string(v.x) + "," + std::to_string(v.y));
        const int middleX = px(v.x + v.width / 2), middleY = py(v.y + v.height / 2);
        EXPECT_TRUE(darkNear(px(v.x), middleY, true));
        EXPECT_TRUE(darkNear(px(v.x + v.width), middleY, true));
        EXPECT_TRUE(darkNear(middleX, py(v.y), false));
        EXPECT_TRUE(darkNear(middleX, py(v.y + v.height), false));
        for (int x = px(v.x) + 3; x < px(v.x + v.width) - 3; ++x) EXPECT_FALSE(page.dark(x, middleY)) << x;
    }
}

}  // namespace
}  // namespace player_test
