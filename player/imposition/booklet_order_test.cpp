// The booklet order against psbook, which folds a DSC file's pages into
// signatures as a bookbinder does.
#include "imposition/imposition_test_support.h"

#include <dxtest/command.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

namespace {

using namespace player;
using namespace player_test;
namespace fs = std::filesystem;
namespace cfg = journal::cfg;

// A DSC file of n empty pages labelled by their numbers.
void writeLabelledPages(const fs::path& path, int n) {
    std::ofstream out(path);
    out << "%!PS-Adobe-3.0\n%%Pages: " << n << "\n%%EndComments\n";
    for (int i = 1; i <= n; ++i) out << "%%Page: " << i << ' ' << i << "\nshowpage\n";
    out << "%%Trailer\n%%EOF\n";
}

// psbook's page order: the labels, "_" for the blanks it adds.
std::string psbookOrder(const fs::path& in, const fs::path& out, int signature) {
    int status = 0;
    const std::string option = signature > 0 ? " -s" + std::to_string(signature) : "";
    const std::string said = dxtest::runCommand("psbook -q" + option + " '" + in.string() + "' '" + out.string() + "'", status);
    EXPECT_EQ(status, 0) << said;
    std::ifstream file(out);
    std::string line, order;
    while (std::getline(file, line)) {
        if (line.rfind("%%Page: ", 0) != 0) continue;
        std::istringstream fields(line.substr(8));
        std::string label;
        fields >> label;
        if (!order.empty()) order += ',';
        order += label == "*" ? "_" : label;
    }
    return order;
}

std::string ourOrder(int n, int signature) {
    ImpositionSettings settings;
    settings.config.setWord(cfg::kBooklet, 1);
    settings.config.setWord(cfg::kBookletSignature, static_cast<WORD>(signature));
    settings.config.setFlag(journal::kFlagFillSignatures, signature > 0);
    const TestJournal journal = testJournal(plainPages(static_cast<std::size_t>(n)), 2);
    PageTable table;
    EXPECT_TRUE(jpBuildPageTable(table, settings, journal.start, journal.directory, journal.directoryOffset,
                                 journal.pageCount));
    std::string order;
    for (const SheetNode& side : table.sides)
        for (const PageNode& page : *side.pages) {
            if (!order.empty()) order += ',';
            order += page.blank() ? "_" : std::to_string(page.logicalNumber);
        }
    return order;
}

TEST(BookletOrder, FoldsSignaturesAsPsbookDoes) {
    if (!dxtest::haveTool("psbook")) GTEST_SKIP() << "psbook is not installed";
    const fs::path dir = fs::temp_directory_path() / ("dorvax-booklet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int n : {5, 10, 17})
        for (int signature : {0, 4, 8, 16}) {
            SCOPED_TRACE("pages " + std::to_string(n) + ", signature " + std::to_string(signature));
            const fs::path in = dir / "in.ps", out = dir / "out.ps";
            writeLabelledPages(in, n);
            EXPECT_EQ(ourOrder(n, signature), psbookOrder(in, out, signature));
        }
    fs::remove_all(dir);
}

}  // namespace
