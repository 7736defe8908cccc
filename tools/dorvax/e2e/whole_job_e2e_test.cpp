// Jobs that are what they are said to be, end to end on a root the package
// is installed into: drawing after the last EndPage still gives a whole job.
#include "job_checks.h"

#include <dorvax/package_printers.h>
#include <dxtest/root.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";

class WholeJob : public ::testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        fs::create_directories(root.path() / "c/output");
        bool changed = false;
        std::string error;
        ASSERT_TRUE(installPrinters(changed, error)) << error;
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

TEST_F(WholeJob, DrawingAfterTheLastEndPageLeavesTheJobWhole) {
    for (const LateDrawing& late : kLateDrawings) {
        SCOPED_TRACE(late.what);
        HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const std::u16string path = u"C:\\OUTPUT\\late.prn";
        DOCINFOW doc{sizeof(DOCINFOW), u"Late", path.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
        Rectangle(dc, 10, 10, 50, 50);
        ASSERT_GT(EndPage(dc), 0);
        late.draw(dc);
        // The late drawing is held for a page of its own, which EndDoc ends.
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        const std::string job = readFile(root.path() / "c/output/late.prn");
        const std::string postScript = postScriptPart(job);
        EXPECT_NE(postScript.find("\n%%Trailer"), std::string::npos) << job.substr(job.size() > 400 ? job.size() - 400 : 0);
        EXPECT_NE(postScript.find("\n%%Pages: 2"), std::string::npos);
        EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
        EXPECT_NE(job.find("%%EOF\n\x1b%-12345X@PJL EOJ"), std::string::npos) << "the PJL end follows the job";
        const Rendering rendered = ghostscript(postScript, scratch(), true);
        EXPECT_EQ(rendered.status, 0) << rendered.output;
        const Rendering handled = ghostscript(postScript, scratch(), false);
        EXPECT_EQ(handled.pageSizes.size(), 2u) << handled.output;
    }
}

}  // namespace
}  // namespace dorvax::e2e
