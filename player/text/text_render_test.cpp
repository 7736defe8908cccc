// Text records printed on an installed printer of the package: played
// through GDI and the generator, the job rendered by Ghostscript.
#include "testing/printer_play.h"
#include "testing/text_fixture.h"

#include <dxtest/command.h>
#include <journal/records.h>

namespace player_test {
namespace {

using namespace journal;

constexpr int kDpi = 100;
constexpr char16_t kOutput[] = u"C:\\WINDOWS\\TEMP\\text.prn";

using TextPrint = PrinterPlayTest;

// A text record with an opaque box paints the box by a call of no
// characters in the record's font before its string. In a face of more than
// 255 glyphs, downloaded as sub-fonts under a composite, that call is the
// font's first download: the string after it prints.
TEST_F(TextPrint, AnOpaqueBoxInABigFontPrintsWithItsString) {
    if (!dxtest::haveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed";
    const DocumentHeader header = printerDocumentHeader(u"Text", kOutput);
    for (LONG em : {80, 300}) {  // Type 3 bitmaps, Type 1 outlines
        SCOPED_TRACE(em);
        TextJournal j(header);
        const DWORD font = j.add(fontRecord(j.next(), u"DejaVu Serif", em));
        Text text = textRecord(font, 600, 1200, u"opaque background");
        text.head.flags = kTextOpaqueRect;
        text.head.foreground = 0;
        text.head.opaque = 0x00C0C0C0;
        text.opaque = {500, 1200 - em, 600 + 10 * em, 1200 + em / 3};
        j.add(text);
        ASSERT_EQ(playOnPrinter(j.finish()), 0);
        const std::string postScript = jobPostScript(kOutput);
        ASSERT_FALSE(postScript.empty());
        std::string messages;
        const GreyPage page = renderFirstPage(postScript, kDpi, messages);
        ASSERT_GT(page.width, 0) << messages;
        // The box's grey, and the string's ink inside it.
        long box = 0, ink = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                box += page.at(x, y) > 150 && page.at(x, y) < 230;
                ink += page.at(x, y) < 64;
            }
        }
        const long boxPixels =
            long{text.opaque.right - text.opaque.left} * (text.opaque.bottom - text.opaque.top) * kDpi * kDpi / (600 * 600);
        EXPECT_GT(box, boxPixels / 2) << messages;
        EXPECT_GT(ink, boxPixels / 50) << messages;
    }
}

}  // namespace
}  // namespace player_test
