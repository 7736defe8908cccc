// The instruction page and the header job: the picture's fit and name as
// tables, the DC's mapping put back, the picture drawn on an installed
// printer's page and rendered by Ghostscript inside its fitted rectangle,
// and item 17's one-page "Header" job.
#include "instruction_page.h"
#include "testing/installed_printer_test.h"
#include "items/item_handlers.h"

#include <settings/sheet_commands.h>
#include <dx/paths.h>
#include <win/files.h>
#include <win/gdi_drawing.h>

#include <filesystem>

namespace ps {
namespace {

namespace fs = std::filesystem;

// Checks the picture's placement and name as plain functions first, then the whole query and the
// header job on an installed printer. The Instruction tests get their settings from settingsWith,
// which also opens the DC they draw on, so it has to run before the DC is used. They pass those
// bytes to piRenderQuery and look at its answer, the output value, the mapping or the rendered
// page. The HeaderJob tests raise item events and read what reached the port.
TEST(InstructionFit, NinetyPercentAtThreeToFourOrFourToThreeCentred) {
    struct Case {
        int w, h;
        bool portrait;
        RECT r;
    };
    // Each pair of sizes straddles a branch limit by one step of the rounded ratio: 4804 * 1000 /
    // 6400 is 750.6, which becomes 751. The picture stays 4320 wide, so only the left edge moves,
    // to (4804 - 4320) / 2 = 242.
    const Case cases[] = {
        {4800, 6400, true, {240, 320, 240 + 4320, 320 + 5760}},    // r = 750: the width branch
        {4804, 6400, true, {242, 320, 242 + 4320, 320 + 5760}},    // r = 751: the height branch
        {6400, 4800, false, {320, 240, 320 + 5760, 240 + 4320}},   // r = 1333: the width branch
        {6404, 4800, false, {322, 240, 322 + 5760, 240 + 4320}},   // r = 1334: the height branch
        {4800, 0, true, {0, 0, 0, 0}},                              // nothing to draw on
        {0, 6400, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const RECT r = instructionPictureRect(c.w, c.h, c.portrait);
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, c.r.bottom);
    }
}

TEST(InstructionFit, ThePictureByOrientationOutputAndBindingEdge) {
    for (bool portrait : {true, false})
        for (bool faceUp : {false, true})
            for (LONG duplex = 0; duplex <= 3; ++duplex) {
                const WCHAR* name = instructionPictureName(portrait, faceUp, duplex);
                // 0 and 3 are the neighbours just outside the table's two binding edges, where an
                // unchecked index would leave the array.
                if (duplex == 0 || duplex == 3) {
                    EXPECT_EQ(name, nullptr);
                    continue;
                }
                std::u16string expected = portrait ? u"P" : u"L";
                expected += faceUp ? u"FaceUp" : u"FaceDn";
                expected += duplex == 1 ? u"LE" : u"SE";
                ASSERT_NE(name, nullptr);
                EXPECT_EQ(std::u16string(name), expected);
            }
    // One name written out in full, so that the check does not rest only on the pieces joined
    // above.
    EXPECT_EQ(std::u16string(instructionPictureName(false, true, 2)), u"LFaceUpSE");
}

class Instruction : public test::InstalledPrinter {
protected:
    // The edits go in through openDc's callback, and the returned bytes are what piRenderQuery
    // later reads. Orientation defaults to 1, portrait.
    std::vector<BYTE> settingsWith(LONG instruction, LONG duplex, WORD orientation = 1) {
        openDc([&](const ds::SettingsView& s) {
            s.write32(ds::devmodeCode("fInstructionPage"), instruction);
            s.write32(ds::devmodeCode("iDuplex"), duplex);
            s.write16(ds::devmodeCode("dmOrientation"), orientation);
        });
        return jobSettings();
    }
};

TEST_F(Instruction, OnlyKindOneWithTheSettingDrawsAndTheMappingComesBack) {
    std::vector<BYTE> blob = settingsWith(1, 1);
    ASSERT_FALSE(blob.empty());
    SetMapMode(dc, MM_ANISOTROPIC);
    // The origins and extents all differ from one another, so a value restored to the wrong place
    // or axis shows up in the comparison.
    SetWindowOrgEx(dc, 7, 9, nullptr);
    SetWindowExtEx(dc, 300, 200, nullptr);
    SetViewportOrgEx(dc, 11, 13, nullptr);
    SetViewportExtEx(dc, 150, 100, nullptr);
    auto mapping = [&] {
        POINT wo, vo;
        SIZE we, ve;
        GetWindowOrgEx(dc, &wo);
        GetViewportOrgEx(dc, &vo);
        GetWindowExtEx(dc, &we);
        GetViewportExtEx(dc, &ve);
        return std::vector<LONG>{GetMapMode(dc), wo.x, wo.y, vo.x, vo.y, we.cx, we.cy, ve.cx, ve.cy};
    };
    const std::vector<LONG> before = mapping();
    // 7 is neither 0 nor the 1 of success, so an output value that was written by mistake can be
    // told from one left alone.
    DWORD out = 7;
    // Everything but the kind is valid here, so the refusal comes from the kind check alone.
    EXPECT_EQ(piRenderQuery(&host.host(), nullptr, blob.data(), dc, 21, &out), 0);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(piRenderQuery(&host.host(), nullptr, blob.data(), dc, 1, &out), 1);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(mapping(), before);
    // Without the setting, or with no picture for the binding edge: nothing.
    for (auto [instruction, duplex] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 3}}) {
        // The pair 0, 1 stops at the setting in piRenderQuery. The other two pass it and stop
        // later, when instructionPictureName returns null for edges 0 and 3.
        std::vector<BYTE> other = settingsWith(instruction, duplex);
        out = 7;
        EXPECT_EQ(piRenderQuery(&host.host(), nullptr, other.data(), dc, 1, &out), 0);
        EXPECT_EQ(out, 7u);
    }
    // A language library without the pictures draws nothing either.
    ds::HostObject bare = host.host();
    bare.hLangModule = nullptr;
    out = 7;
    // The first settings still ask for a picture and have a valid edge, so this call gets as far
    // as the resource lookup. With a null module FindResourceW searches the running program's own
    // file.
    EXPECT_EQ(piRenderQuery(&bare, nullptr, blob.data(), dc, 1, &out), 0);
    EXPECT_EQ(out, 7u);
}

TEST_F(Instruction, ThePictureLandsInItsFittedRectangleOfThePrintedPage) {
    CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    std::vector<BYTE> blob = settingsWith(1, 2);
    POINT offset{}, page{};
    Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
    Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &page);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ASSERT_GT(page.x, 0);
    // Repeats the area calculation of piDrawInstructionPage. The value true must match the
    // portrait orientation that settingsWith writes by default.
    const RECT fit = instructionPictureRect(page.x - 2 * offset.x, page.y - 2 * offset.y, true);
    DOCINFOW doc{sizeof(DOCINFOW), u"Instruction", u"C:\\OUTPUT\\instruction.prn", nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    DWORD out = 0;
    // The query has to fall between StartPage and EndPage for the picture to land on this page.
    EXPECT_EQ(piRenderQuery(&host.host(), nullptr, blob.data(), dc, 1, &out), 1);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    const std::string job = test::postScriptOf(test::readBytes(*dx::hostPath(u"C:\\OUTPUT\\instruction.prn")));
    ASSERT_FALSE(job.empty());
    const fs::path scratch = test::pictureDir("instruction");
    const std::vector<test::GreyPage> pages = test::renderPages(job, scratch, 50);
    ASSERT_EQ(pages.size(), 1u) << test::readBytes(scratch / "gs.txt");
    const test::GreyPage& p = pages[0];
    // Device pixels to the rendering's pixels, from the printable corner.
    auto x = [&](LONG v) { return static_cast<int>((v + offset.x) * 50 / dpi); };
    // The rectangle counts from the printable corner but the rendering shows the whole sheet,
    // hence the added offset. At 600 dpi with offset 150, 240 becomes 390 * 50 / 600 = 32. The
    // horizontal dpi serves both axes, so the two resolutions must be equal.
    auto y = [&](LONG v) { return static_cast<int>((v + offset.y) * 50 / dpi); };
    int inside = 0, outside = 0;
    for (int row = 0; row < p.height; ++row)
        for (int col = 0; col < p.width; ++col) {
            if (p.at(col, row) > 128) continue;
            // One pixel of slack on each side absorbs the truncation in x and y.
            const bool in = col >= x(fit.left) - 1 && col <= x(fit.right) + 1 && row >= y(fit.top) - 1 &&
                            row <= y(fit.bottom) + 1;
            (in ? inside : outside)++;
        }
    // Without a minimum of dark pixels inside, a blank page would pass the check for none outside.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

// --- The header job ------------------------------------------------------------------

class HeaderJob : public test::InstalledPrinter {
protected:
    // The return value tells whether the handler took the event, and the event's result whether it
    // acted, so both are handed back. The event starts zeroed, so a result of 0 means the handler
    // left it alone.
    LONG raise(LONG code, LONG_PTR* result) {
        uic::ItemEvent e{};
        e.eventId = 17;
        e.code = code;
        e.current = settings.data();
        const LONG answer = piSendHeaderJob(ItemCall{nullptr, &e, &host.host(), settings.data()});
        *result = e.result;
        return answer;
    }
    std::string portBytes() { return test::readBytes(*dx::hostPath(port)); }
};

TEST_F(HeaderJob, CodeTwoPrintsOneFramedSheetAndOtherCodesNothing) {
    LONG_PTR result = 0;
    EXPECT_EQ(raise(uic::IE_CREATED, &result), 1);
    EXPECT_EQ(result, 0);
    // Has to be read before the next event, which prints to the same port.
    EXPECT_TRUE(portBytes().empty());
    EXPECT_EQ(raise(uic::IE_VALUECHANGED, &result), 1);
    EXPECT_EQ(result, 1);
    const std::string job = test::postScriptOf(portBytes());
    ASSERT_FALSE(job.empty());
    EXPECT_NE(job.find("Header"), std::string::npos);
    const fs::path scratch = test::pictureDir("header_job");
    EXPECT_EQ(test::renderPages(job, scratch, 30).size(), 1u) << test::readBytes(scratch / "gs.txt");
}

TEST_F(HeaderJob, APrinterThatCannotBeOpenedPrintsNothing) {
    ds::test::DefaultsHost other{0};
    std::vector<BYTE> s = other.copy();
    // The event carries no page. Where no session is found, the handler takes the printer name
    // from this field, and CreateDCW gives no DC for an unknown printer. The event still counts as
    // handled, with its result left at 0.
    other.viewOf(s).writeWide(ds::devmodeCode("dmDeviceName"), u"No such printer");
    uic::ItemEvent e{};
    e.eventId = 17;
    e.code = uic::IE_VALUECHANGED;
    EXPECT_EQ(piSendHeaderJob(ItemCall{nullptr, &e, &other.host(), s.data()}), 1);
    EXPECT_EQ(e.result, 0);
}

}  // namespace
}  // namespace ps
