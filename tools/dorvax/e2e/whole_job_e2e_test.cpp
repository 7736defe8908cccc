// Jobs that are what they are said to be, end to end on a root the package
// is installed into: drawing after the last EndPage still gives a whole job;
// a page independent job of the sample printed twice renders whole, page by
// page as psselect takes it and imposed by psnup; dorvax print says each
// setting the driver changes or ignores, and the pass-through a watermark
// turns off.
#include "job_checks.h"
#include "package_root.h"
#include "printer_devmode.h"
#include "sample_document.h"

#include <dx/paths.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <string>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";

class WholeJob : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(installPackagePrinters(root));
    }
    fs::path scratch() {
        const fs::path dir = root.path() / "e2e";
        fs::create_directories(dir);
        return dir;
    }
    dxtest::MachineRoot root;
};

// Drawing calls an application may make after its last EndPage.
struct LateDrawing {
    const char* what;
    std::function<void(HDC)> draw;
};
const LateDrawing kLateDrawings[] = {
    {"a rectangle", [](HDC dc) { Rectangle(dc, 100, 100, 400, 400); }},
    {"a line", [](HDC dc) { MoveToEx(dc, 100, 100, nullptr); LineTo(dc, 900, 900); }},
    {"text", [](HDC dc) { TextOutW(dc, 200, 200, u"late", 4); }},
    {"a bitmap", [](HDC dc) { PatBlt(dc, 300, 300, 600, 200, BLACKNESS); }},
    {"pass-through", [](HDC dc) {
         const char data[] = "\x12\x00" "newpath 0 0 moveto";
         Escape(dc, PASSTHROUGH, sizeof data - 1, data, nullptr);
     }},
};

// The roads a job takes: straight to the printer, or recorded four pages a
// side into a journal that the player prints after EndDoc.
struct Road {
    const char* what;
    bool journal;
    std::size_t sides;  // the job's sides for a page and a late one
};
constexpr Road kRoads[] = {{"direct", false, 2}, {"journal", true, 1}};

// The job in C:\OUTPUT\file, once it is whole or the player's time is up.
std::string jobIn(const fs::path& root, const char* file, bool journal) {
    const fs::path path = root / "c/output" / file;
    std::string job;
    waitUntil([&] {
        job = readFile(path);
        return !journal || job.find("%%EOF") != std::string::npos;
    }, std::chrono::seconds(90));
    return job;
}

TEST_F(WholeJob, DrawingAfterTheLastEndPageLeavesTheJobWhole) {
    const std::vector<BYTE> fourUp =
        printerDevmode(kPrinter, {{ds::devmodeField("iJFOption").offset, 1}, {ds::devmodeField("iMultiImage").offset, 2}});
    ASSERT_FALSE(fourUp.empty());
    int printed = 0;
    for (const Road& road : kRoads) {
        for (const LateDrawing& late : kLateDrawings) {
            SCOPED_TRACE(std::string(road.what) + ", " + late.what);
            const std::string file = "late-" + std::to_string(++printed) + ".prn";
            HDC dc = CreateDCW(nullptr, kPrinter, nullptr, road.journal ? reinterpret_cast<const DEVMODEW*>(fourUp.data()) : nullptr);
            ASSERT_NE(dc, nullptr);
            const std::u16string path = u"C:\\OUTPUT\\" + std::u16string(file.begin(), file.end());
            DOCINFOW doc{sizeof(DOCINFOW), u"Late", path.c_str(), nullptr, 0};
            ASSERT_GT(StartDocW(dc, &doc), 0);
            ASSERT_GT(StartPage(dc), 0);
            Rectangle(dc, 10, 10, 50, 50);
            ASSERT_GT(EndPage(dc), 0);
            late.draw(dc);
            // The late drawing is held for a page of its own, which EndDoc ends.
            EXPECT_GT(EndDoc(dc), 0);
            DeleteDC(dc);
            const std::string job = jobIn(root.path(), file.c_str(), road.journal);
            const std::string postScript = postScriptPart(job);
            EXPECT_NE(postScript.find("\n%%Trailer"), std::string::npos) << job.substr(job.size() > 400 ? job.size() - 400 : 0);
            EXPECT_NE(postScript.find("\n%%Pages: " + std::to_string(road.sides)), std::string::npos);
            EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
            EXPECT_NE(job.find("%%EOF\n\x1b%-12345X@PJL EOJ"), std::string::npos) << "the PJL end follows the job";
            const Rendering rendered = ghostscript(postScript, scratch(), true);
            EXPECT_EQ(rendered.status, 0) << rendered.output;
            const Rendering handled = ghostscript(postScript, scratch(), false);
            EXPECT_EQ(handled.pageSizes.size(), road.sides) << handled.output;
        }
    }
}

// The sample printed twice with fDSC 2, so that its EPS page comes twice.
std::string pageIndependentSampleTwice() {
    std::vector<BYTE> dm = printerDevmode(kPrinter, {{ds::devmodeField("fDSC").offset, 2}});
    EXPECT_FALSE(dm.empty());
    if (dm.empty()) return {};
    const std::u16string output = u"C:\\OUTPUT\\twice.prn";
    std::string error;
    EXPECT_TRUE(printSampleDocument(kPrinter, *asDevmode(dm), output, error, kSampleTitle, 2)) << error;
    return postScriptPart(readFile(*dx::hostPath(output)));
}

// What a page-handling tool makes of the job: its output, empty when it fails.
std::string processed(const std::string& command, const std::string& postScript, const fs::path& scratch) {
    const fs::path in = scratch / "in.ps", out = scratch / "out.ps";
    std::ofstream(in, std::ios::binary) << postScript;
    int status = 0;
    const std::string said = runCommand(command + " '" + in.string() + "' '" + out.string() + "'", status);
    EXPECT_EQ(status, 0) << command << ": " << said;
    return status == 0 ? readFile(out) : std::string();
}

// Every page defines the procedures it uses inside its own save, so that
// each renders alone as in the whole job, the EPS page's second time too.
TEST_F(WholeJob, APageIndependentJobRendersWholeByPageAndImposed) {
    if (!dxtest::haveTool("gs") || !dxtest::haveTool("psselect") || !dxtest::haveTool("psnup"))
        GTEST_SKIP() << "Ghostscript or psutils is not installed";
    const std::string whole = pageIndependentSampleTwice();
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(dscStructureFaults(whole), std::vector<std::string>{});
    const struct {
        std::string what;
        std::string postScript;
        std::size_t pages;
    } jobs[] = {
        {"the whole job", whole, 16},
        {"psselect -p8", processed("psselect -q -p8", whole, scratch()), 1},
        {"psselect -p16", processed("psselect -q -p16", whole, scratch()), 1},
        {"psnup -2", processed("psnup -q -2 -pletter", whole, scratch()), 8},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.what);
        ASSERT_FALSE(job.postScript.empty());
        const Rendering plain = ghostscript(job.postScript, scratch(), true);
        EXPECT_EQ(plain.status, 0) << plain.output;
        EXPECT_EQ(plain.output.find("Error"), std::string::npos) << plain.output;
        const Rendering handled = ghostscript(job.postScript, scratch(), false);
        EXPECT_EQ(handled.pageSizes.size(), job.pages) << handled.output;
    }
}

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

class PrintLines : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
    }
    // What dorvax print says on standard error; with debug, the job's debug text too.
    std::string print(const std::string& sets, int& status, const std::string& output = "job.prn", bool debug = false) {
        const std::string job = (root.path() / output).string();
        return runCommand("{ " + std::string(debug ? "DORVAX_DEBUG=1 " : "") + dorvaxProgram() + " --root '" +
                              root.path().string() + "' print --output '" + job + "' " + sets + " 2>&1 >/dev/null; }",
                          status);
    }
    dxtest::MachineRoot root;
};

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Every value the driver changes or does not act on is said in one line,
// naming the field, the value asked and kept, and why.
TEST_F(PrintLines, EverySettingTheDriverChangesOrIgnoresIsSaidWithItsReason) {
    const struct {
        const char* sets;
        const char* line;  // null: no warning at all
    } cases[] = {
        {"--set iBitmapCompression=1",
         "dorvax: warning: iBitmapCompression=1 becomes 2: the driver sets it from iJPEGCompression (2 with JPEG "
         "compression, 0 without)\n"},
        {"--set iBitmapCompression=3 --set iJPEGCompression=0",
         "dorvax: warning: iBitmapCompression=3 becomes 0: the driver sets it from iJPEGCompression (2 with JPEG "
         "compression, 0 without)\n"},
        {"--set fCompressBitmaps=0",
         "dorvax: warning: fCompressBitmaps=0 has no effect: images are compressed as iJPEGCompression chooses "
         "(iJPEGCompression=0 sends them uncompressed)\n"},
        {"--set iMultiImage=2 --set iJFOption=1 --set fPassThrough=1",
         "dorvax: warning: fPassThrough=1 becomes 0: pages a side, a booklet and fit to page need the drawing calls\n"},
        {"--set iBitmapCompression=2 --set fCompressBitmaps=1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sets);
        int status = 0;
        const std::string said = print(c.sets, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(said, c.line ? c.line : "");
    }
}

// Images go out compressed with fCompressBitmaps 0 all the same: the
// warning above is what the job does.
TEST_F(PrintLines, ImagesAreCompressedWhateverFCompressBitmapsSays) {
    int status = 0;
    print("--set fLZW=0 --set fCompressBitmaps=0", status, "plain.prn");
    const std::string job = readFile(root.path() / "plain.prn");
    EXPECT_GT(countOf(job, "/DCTDecode"), 0u);
    EXPECT_GT(countOf(job, "/RunLengthDecode"), 0u);
}

// A watermark turns pass-through off: said once by dorvax print and once in
// the job's debug text, and the escape page's EPS is not in the job.
TEST_F(PrintLines, AWatermarkThatStopsPassThroughIsSaidOnce) {
    for (const char* sets : {"--set wmItem=1", "--set wmItem=1 --set fPassThrough=1"}) {
        SCOPED_TRACE(sets);
        int status = 0;
        const std::string said = print(std::string("--set fLZW=0 ") + sets, status, "marked.prn", true);
        EXPECT_EQ(countOf(said, "dorvax: warning: a watermark turns PostScript pass-through off (fPassThrough 0): an "
                                "EPS placed by DrawEscape, the sample's escape page's, does not print\n"),
                  1u)
            << said;
        EXPECT_EQ(countOf(said, "DORVAXP: a watermark turns PostScript pass-through off"), 1u) << said;
        EXPECT_EQ(countOf(said, "fPassThrough=1 becomes"), 0u) << said;
        EXPECT_EQ(countOf(readFile(root.path() / "marked.prn"), "EPSF-3.0"), 0u);
    }
    int status = 0;
    const std::string plain = print("--set fLZW=0", status, "plain.prn", true);
    EXPECT_EQ(countOf(plain, "pass-through"), 0u) << plain;
    EXPECT_EQ(countOf(readFile(root.path() / "plain.prn"), "EPSF-3.0"), 1u) << "the EPS prints without a watermark";
}

}  // namespace
}  // namespace dorvax::e2e
