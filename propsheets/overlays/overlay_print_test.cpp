// A form overlay from its capture to the pages it prints on, on an installed
// printer: a job drawing a framed heading is captured into the pending
// file, the file joins the printer's list, and a three-page job choosing it
// renders in Ghostscript with the heading on every page beside that page's
// own square, also after a ResetDC to a DEVMODE without the overlay between
// pages. An overlay the printer's list does not know is never printed.
#include "testing/installed_printer_test.h"

#include <dx/paths.h>
#include <settings/macro_info.h>
#include <settings/macro_list.h>
#include <win/files.h>
#include <win/gdi_drawing.h>
#include <win/gdi_text.h>
#include <win/user.h>

#include <filesystem>

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kOverlay[] = u"C:\\PAGEOVER\\letterhead.eps";
constexpr int kDpi = 50;  // the rendering's resolution
constexpr DWORD kOverlayId = 7;

// The heading's frame and each page's square, in device pixels from the
// printable corner.
constexpr RECT kFrame{300, 300, 2400, 700};
constexpr int kPen = 36;
RECT squareOf(int page) { return RECT{600 + 900 * page, 2000, 600 + 900 * page + 480, 2480}; }

class OverlayPrint : public test::InstalledPrinter {
protected:
    void SetUp() override {
        test::InstalledPrinter::SetUp();
        CreateDirectoryW(u"C:\\PAGEOVER", nullptr);
        CreateDirectoryW(u"C:\\OUTPUT", nullptr);
    }
    // The heading job answered Yes at StartDoc: the job becomes the overlay
    // file, which the overlay page then takes into the printer's list.
    void captureHeading() {
        const std::u16string pending = kOverlay;
        ASSERT_TRUE(piWriteMacroCreateName(name.c_str(), pending.c_str(), static_cast<DWORD>(pending.size() * 2)));
        dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        dx::scriptMessageBoxAnswers({IDYES});
        DOCINFOW doc{sizeof(DOCINFOW), u"Heading", u"C:\\OUTPUT\\capture.prn", nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        ASSERT_GT(StartPage(dc), 0);
        HPEN pen = CreatePen(PS_SOLID, kPen, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        TextOutW(dc, 400, 420, u"Letterhead", 10);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        dc = nullptr;
        ASSERT_EQ(dx::shownMessageBoxes().size(), 1u);
        ASSERT_NE(GetFileAttributesW(kOverlay), INVALID_FILE_ATTRIBUTES);
        ds::MacroList list;
        piReadMacroList(printer, list);
        ASSERT_TRUE(list.add(kOverlay, u"letterhead", kOverlayId, 0));
        ASSERT_EQ(piWriteMacroList(printer, list), 1);
        ASSERT_TRUE(piDeleteMacroCreateName(name.c_str()));
    }
    // The printer's DEVMODE as the sheets hand it out: no overlay chosen.
    std::vector<BYTE> plainDevmode() {
        const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        EXPECT_GT(size, 0);
        std::vector<BYTE> dm(static_cast<std::size_t>(std::max<LONG>(size, 0)));
        if (size > 0) {
            EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(dm.data()),
                                          nullptr, DM_OUT_BUFFER),
                      IDOK);
        }
        return dm;
    }
    // Three pages with a square each, the overlay chosen as `overlay` and
    // `id`; a ResetDC to `resetTo` (when given) before the third page.
    std::vector<test::GreyPage> printThreePages(const std::u16string& overlay, LONG id, const DEVMODEW* resetTo,
                                                const char* folder) {
        openDc([&](const ds::SettingsView& s) {
            s.write32(ds::devmodeCode("iMacroMode"), 0);
            s.writeWide(ds::devmodeCode("szMacro"), overlay);
            s.write32(ds::devmodeCode("iMacroID"), id);
            s.write32(ds::devmodeCode("iMacroDest"), 0);
            s.write32(ds::devmodeCode("fMacroQuery"), 0);
        });
        const std::u16string output = u"C:\\OUTPUT\\three.prn";
        DOCINFOW doc{sizeof(DOCINFOW), u"Three pages", output.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
        Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset);
        for (int page = 0; page < 3; ++page) {
            if (page == 2 && resetTo != nullptr) {
                EXPECT_EQ(ResetDCW(dc, resetTo), dc);
                // StartDoc's keep-macro escape carries the overlay into the new settings.
                std::vector<BYTE> now = jobSettings();
                if (!now.empty()) {
                    EXPECT_EQ(blobView(now).wideText(ds::devmodeCode("szMacro")), overlay);
                    EXPECT_EQ(blobView(now).read32(ds::devmodeCode("iMacroID")), id);
                }
            }
            EXPECT_GT(StartPage(dc), 0);
            const RECT square = squareOf(page);
            FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        job = test::postScriptOf(test::readBytes(*dx::hostPath(output)));
        EXPECT_FALSE(job.empty());
        scratch = test::pictureDir(folder);
        return test::renderPages(job, scratch, kDpi);
    }
    int toPixelsX(LONG v) const { return static_cast<int>((v + offset.x) * kDpi / dpi); }
    int toPixelsY(LONG v) const { return static_cast<int>((v + offset.y) * kDpi / dpi); }
    // The share of dark pixels of a rectangle of device pixels, shrunk by a
    // pixel of the rendering on each side so edges do not count.
    double darkShare(const test::GreyPage& p, RECT r) const {
        int dark = 0, all = 0;
        for (int row = toPixelsY(r.top) + 1; row < toPixelsY(r.bottom) - 1; ++row)
            for (int col = toPixelsX(r.left) + 1; col < toPixelsX(r.right) - 1; ++col) {
                if (row < 0 || col < 0 || row >= p.height || col >= p.width) continue;
                ++all;
                if (p.at(col, row) < 128) ++dark;
            }
        return all == 0 ? 0.0 : static_cast<double>(dark) / all;
    }
    // The frame's four sides, each a band of the pen's width.
    double frameShare(const test::GreyPage& p) const {
        const int h = kPen / 2;
        const RECT sides[] = {{kFrame.left - h, kFrame.top - h, kFrame.right + h, kFrame.top + h},
                              {kFrame.left - h, kFrame.bottom - h, kFrame.right + h, kFrame.bottom + h},
                              {kFrame.left - h, kFrame.top - h, kFrame.left + h, kFrame.bottom + h},
                              {kFrame.right - h, kFrame.top - h, kFrame.right + h, kFrame.bottom + h}};
        double least = 1.0;
        for (const RECT& side : sides) least = std::min(least, darkShare(p, side));
        return least;
    }

    POINT offset{};
    int dpi = 600;
    std::string job;
    fs::path scratch;
};

TEST_F(OverlayPrint, TheHeadingIsOnEveryPageAlsoAfterAResetToADevmodeWithoutIt) {
    captureHeading();
    const std::vector<BYTE> plain = plainDevmode();
    ASSERT_FALSE(plain.empty());
    const auto* reset = reinterpret_cast<const DEVMODEW*>(plain.data());
    for (const DEVMODEW* resetTo : {static_cast<const DEVMODEW*>(nullptr), reset}) {
        SCOPED_TRACE(resetTo ? "reset before the third page" : "no reset");
        const std::vector<test::GreyPage> pages = printThreePages(kOverlay, kOverlayId, resetTo, "overlay-print");
        ASSERT_EQ(pages.size(), 3u) << test::readBytes(scratch / "gs.txt");
        EXPECT_EQ(job.find("letterhead"), std::string::npos) << "the overlay's bytes, not its name, are sent";
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(page);
            EXPECT_GT(frameShare(pages[page]), 0.9);
            for (int other = 0; other < 3; ++other) {
                const double share = darkShare(pages[page], squareOf(other));
                if (other == page) {
                    EXPECT_GT(share, 0.95);
                } else {
                    EXPECT_LT(share, 0.05);
                }
            }
        }
    }
}

TEST_F(OverlayPrint, AFileTheListDoesNotKnowPrintsNoOverlay) {
    captureHeading();
    const std::string before = test::readBytes(*dx::hostPath(u"C:\\WINDOWS\\win.ini"));
    const std::vector<test::GreyPage> pages =
        printThreePages(u"C:\\WINDOWS\\win.ini", kOverlayId, nullptr, "overlay-print-unknown");
    ASSERT_EQ(pages.size(), 3u) << test::readBytes(scratch / "gs.txt");
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_LT(frameShare(pages[page]), 0.05);
        EXPECT_GT(darkShare(pages[page], squareOf(page)), 0.95);
    }
    if (!before.empty()) {
        EXPECT_EQ(job.find(before.substr(0, std::min<std::size_t>(before.size(), 40))), std::string::npos);
    }
    EXPECT_EQ(test::readBytes(*dx::hostPath(u"C:\\WINDOWS\\win.ini")), before);
}

}  // namespace
}  // namespace ps
