// The sheets' index: names are shown as text, never read as markup.
#include "sheet_index.h"

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dorvax {
namespace {

TEST(SheetIndex, NamesAreTextNotMarkup) {
    // The input holds all five characters that htmlText replaces, the ampersand between two
    // letters.
    EXPECT_EQ(htmlText("<b>\"Q&A\" 'x'</b>"), "&lt;b&gt;&quot;Q&amp;A&quot; &#39;x&#39;&lt;/b&gt;");
    const auto file = std::filesystem::temp_directory_path() / "dorvax-sheet-index-test.html";
    // The printer name carries a tag and the page title a quote, so both element content and an
    // attribute value are tried.
    ASSERT_TRUE(writeSheetIndex(file, {{"NORVA <script>", {{"a-page-1.png", "Pa\"ge", {}}}}}, false));
    std::ifstream in(file);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(html.find("<h2>NORVA &lt;script&gt;</h2>"), std::string::npos) << html;
    // A bare quote from the title would end the alt attribute early.
    EXPECT_NE(html.find("<img src=\"a-page-1.png\" alt=\"NORVA &lt;script&gt;: Pa&quot;ge\">"), std::string::npos);
    // The index writes no script element of its own, so a match could only come from the printer
    // name.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    std::filesystem::remove(file);
    // The folder does not exist, so opening the stream fails before any sheet is looked at.
    EXPECT_FALSE(writeSheetIndex("/nonexistent-folder/index.html", {}, false));
}

// Each dialog is listed under the page whose button opens it, named with
// the printer, the page and its caption.
TEST(SheetIndex, DialogsAreListedUnderTheirPage) {
    const auto file = std::filesystem::temp_directory_path() / "dorvax-sheet-index-dialogs-test.html";
    const IndexedSheet sheet{"NORVA X", {{"x-page-1.png", "Papel", {{"x-Papel-Custom.png", "Custom"}}},
                                         {"x-page-2.png", "Fin", {}}}};
    ASSERT_TRUE(writeSheetIndex(file, {sheet}, false));
    std::ifstream in(file);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    // The whole text is already in html, so the file goes before the assertions, which may leave
    // the test early.
    std::filesystem::remove(file);
    const auto page = html.find("<img src=\"x-page-1.png\" alt=\"NORVA X: Papel\">");
    const auto dialog = html.find("<img src=\"x-Papel-Custom.png\" alt=\"NORVA X: Papel: Custom\">");
    const auto next = html.find("<img src=\"x-page-2.png\"");
    // npos is the largest size value, so a missing dialog would pass the first comparison below if
    // it were not ruled out here.
    ASSERT_NE(dialog, std::string::npos) << html;
    EXPECT_LT(page, dialog);
    EXPECT_LT(dialog, next);
    EXPECT_NE(html.find("<figcaption>Custom</figcaption>"), std::string::npos);
}

}  // namespace
}  // namespace dorvax
