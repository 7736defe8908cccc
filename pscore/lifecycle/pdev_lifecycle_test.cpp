// The PDEV life cycle on every model: enable, complete, reset, surfaces, disable.
#include "lifecycle/device_info.h"
#include "filters/filter_stage.h"
#include "output/output_core.h"
#include "lifecycle/halftone_state.h"
#include "lifecycle/lifecycle_test_support.h"
#include "lifecycle/page_metrics.h"
#include "lifecycle/pdev_services.h"
#include "access/settings_by_id.h"

#include <dxtest/engine_objects.h>
#include <win/errors.h>
#include <win/strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pscore {
namespace {

using test::EnableCall;
using test::putField;
using test::RenderHost;

// The low 14 bits of these codes are used as the byte offset of the field in a DEVMODE, which is
// why putField and the reads below mask with 0x3fff.
constexpr DWORD kFields = ds::devmodeCode("dmFields");
constexpr DWORD kOrientation = ds::devmodeCode("dmOrientation");
constexpr DWORD kPaperSize = ds::devmodeCode("dmPaperSize");
constexpr DWORD kColor = ds::devmodeCode("dmColor");
constexpr DWORD kCopies = ds::devmodeCode("dmCopies");

// The heap must exist before a record is allocated, and a test must disable its records before
// TearDown ends the heap. The services table is shared by the process, so each test binds the
// empty parts afresh.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        jfHeapInit();
        pdlSetLifecycleServices(test::noParts());
    }
    void TearDown() override { jfHeapTerm(); }
};

bool allBytes(const BYTE* p, DWORD n, BYTE value) {
    return std::all_of(p, p + n, [value](BYTE b) { return b == value; });
}

// Enables with no DEVMODE, so that the expected values follow from the model's defaults, and walks
// through layout, settings, derived values and outputs of one record. The trace names the model
// that fails.
TEST_F(Lifecycle, EveryModelBuildsItsRecordAroundTwoSettingsCopies) {
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        SCOPED_TRACE(model);
        RenderHost host(model);
        EnableCall call;
        PdlPdev* pdev = call.enable(host.host());
        ASSERT_NE(pdev, nullptr);
        const PdlPdevPrefix& p = pdev->prefix;
        EXPECT_EQ(p.dwMagic, kPdlPdevMagic);
        EXPECT_EQ(pdev->dwMagicEnd, kPdlPdevMagic);
        EXPECT_EQ(p.pHostObject, &host.host());
        EXPECT_EQ(p.hPdevPrinter, call.printer);
        // At least, not equal: the fixed part is rounded up to a multiple of 16.
        EXPECT_GE(p.iSettingsOffset, sizeof(PdlPdev));
        EXPECT_EQ(p.pDevmode, reinterpret_cast<BYTE*>(pdev) + p.iSettingsOffset);
        EXPECT_EQ(p.iSettingsSize, host.host().iSettingsSize);
        EXPECT_EQ(p.iPrinterBlockOffset, p.iSettingsOffset + host.host().iPrinterBlockOffset);
        EXPECT_EQ(p.iSecondCopyOffset, p.iSettingsOffset + p.iSettingsSize);
        EXPECT_EQ(p.pfnWriteDev, &pdlWriteDev);
        EXPECT_TRUE(allBytes(reinterpret_cast<BYTE*>(pdev) + p.iSecondCopyOffset, p.iSettingsSize, 0xFF))
            << "the first page setup finds every value changed";
        // The live copy is the model's defaults with the printer handle.
        SettingsSource live = liveSettings(pdev);
        // Checked for null before the copy below reads through the address; setting 3113 is where
        // the printer handle is stored.
        EXPECT_EQ(settingAddress(live, 3113, sizeof(HANDLE)) != nullptr, true);
        HANDLE stored = nullptr;
        std::memcpy(&stored, settingAddress(live, 3113, sizeof(HANDLE)), sizeof stored);
        EXPECT_EQ(stored, call.printer);
        // The merge of the defaults leaves the private part as it is (dmFields says what was merged).
        EXPECT_EQ(std::memcmp(p.pDevmode + sizeof(DEVMODEW), host.defaults() + sizeof(DEVMODEW),
                              host.host().iPrinterBlockOffset - sizeof(DEVMODEW)),
                  0);
        // The resolution in these defaults is 600, the figure on which the scaled resolution
        // further down rests.
        EXPECT_EQ(pdev->iResolution, 600);
        EXPECT_EQ(pdev->iIdentifyMode, -1);
        EXPECT_EQ(pdev->textColourCache, 0xFFFFFFu);
        EXPECT_EQ(pdev->hooks.fRequested, 1);
        EXPECT_EQ(pdev->fBracketingOn, 1);
        EXPECT_EQ(pdev->placement.externalLayout, 1) << "no host answers: one page per sheet";
        EXPECT_NE(pdev->pFilterTop, nullptr);
        EXPECT_EQ(pdev->pFilterTop->kind, static_cast<DWORD>(kFilterDeviceSink));
        EXPECT_NE(pdev->spool.base, nullptr);
        EXPECT_EQ(pdev->spool.fRecordMode, 1) << "the shipped rule holds and DORVAXS is named";
        EXPECT_NE(pdev->pHalftone, nullptr);
        EXPECT_EQ(pdev->iCopyCount, pdev->iCopyLimit);
        // The count starts at the limit, and a limit below 1 would leave no copy to print.
        EXPECT_GE(pdev->iCopyLimit, 1);
        // The default scale of 100 gives 100 / 100 * 256 = 256, and with it 100 * 600 / 100 = 600.
        EXPECT_EQ(pdev->iScale, 256);
        EXPECT_EQ(pdev->iScaledResolution, 600);
        EXPECT_EQ(pdev->iPercentage, 100);
        EXPECT_EQ(pdev->fPdevSwitch, 1);
        // EnableCall presets the patterns to 0x99, so a null here proves that enable wrote the
        // slot.
        for (HSURF pattern : call.patterns) EXPECT_EQ(pattern, nullptr);
        EXPECT_NE(call.devInfo.hpalDefault, nullptr);
        EXPECT_EQ(call.devInfo.hpalDefault, pdev->hPalette);

        // The handle is made up; completing stores it without using it, which is enough to see it
        // arrive.
        pdlCompletePDEV(reinterpret_cast<DHPDEV>(pdev), reinterpret_cast<HDEV>(0x4321));
        EXPECT_EQ(pdev->hEngineDevice, reinterpret_cast<HANDLE>(0x4321));
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
}

// Follows an orientation from the public DEVMODE through the merge and the mapping into the
// private settings, then checks that the page size was computed from the merged value and not from
// the defaults.
TEST_F(Lifecycle, TheApplicationsDevmodeIsMergedAndReadBackByIdThroughTheRemaps) {
    for (INT model = 0; model < static_cast<INT>(ds::kModelCount); ++model) {
        SCOPED_TRACE(model);
        RenderHost host(model);
        std::vector<BYTE> dm = host.devmode();
        putField<SHORT>(dm, kOrientation, 2);
        putField<SHORT>(dm, kCopies, 3);
        DWORD fields = 0;
        std::memcpy(&fields, dm.data() + (kFields & 0x3fff), sizeof fields);
        // The field's bit is added to those the defaults already have, so that the merge is told
        // the orientation is meant.
        putField<DWORD>(dm, kFields, fields | DM_ORIENTATION);
        EnableCall call;
        PdlPdev* pdev = call.enable(host.host(), dm.data());
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(settings::iOrientation(pdev), 1) << "dmOrientation 2 is the private landscape";
        EXPECT_GT(pdev->prefix.pageRect.width, pdev->prefix.pageRect.height);
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));

        // Without a DEVMODE the host's defaults are merged.
        PdlPdev* plain = call.enable(host.host());
        ASSERT_NE(plain, nullptr);
        // Both sides go through the same accessor, one on the live copy and one on the host's
        // defaults, so a model whose default is landscape passes as well.
        EXPECT_EQ(settings::iOrientation(plain), settings::iOrientation(SettingsSource{&host.host(), host.defaults()}));
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(plain));
    }
}

// Finds a paper by its id in the model's own table; null means the model lacks it, which the
// caller asserts against before it uses the row.
const ds::PaperRow* paperRow(const ds::ModelRecord& record, DWORD id) {
    for (LONG i = 0; i < record.iPaperCount; ++i) {
        if (record.pPapers[i].paperId == id) return &record.pPapers[i];
    }
    return nullptr;
}

// Goes through 1/256 point, 18432 to the inch, because the driver keeps its page in that unit and
// both steps round. A length of 2400 gives 147456 and then 203200, eight inches.
LONG toMicrometres(LONG model) { return MulDiv(MulDiv(model, 18432, 300), 25400, 18432); }

// Takes the expected sizes straight from the model's paper table, so the driver's path through
// merge, mapping and conversion is checked against its source.
TEST_F(Lifecycle, GdiInfoCarriesThePaperInEachOrientationAndColour) {
    struct Case {
        SHORT paper;
        SHORT orientation;
        SHORT colour;
    };
    // Paper 1 is Letter and 9 is A4; orientation 2 is landscape and colour 2 is colour. Both
    // papers appear in both orientations, and colour is tried once each way up.
    const Case cases[] = {{1, 1, 1}, {1, 2, 1}, {9, 1, 1}, {9, 2, 1}, {9, 1, 2}, {1, 2, 2}};
    for (INT model : {0, 7, 19}) {
        RenderHost host(model);
        const ds::ModelRecord& record = *host.host().pModelRecord;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "model " << model << " paper " << c.paper << " orientation "
                                            << c.orientation << " colour " << c.colour);
            const ds::PaperRow* row = paperRow(record, static_cast<DWORD>(c.paper));
            ASSERT_NE(row, nullptr);
            // The table has a separate block for each orientation, so margins and printable area
            // are looked up, not derived by turning the portrait ones.
            const ds::SizeBlock& b = c.orientation == 2 ? *row->landscape : *row->portrait;
            std::vector<BYTE> dm = host.devmode();
            putField<SHORT>(dm, kPaperSize, c.paper);
            putField<SHORT>(dm, kOrientation, c.orientation);
            putField<SHORT>(dm, kColor, c.colour);
            DWORD fields = 0;
            std::memcpy(&fields, dm.data() + (kFields & 0x3fff), sizeof fields);
            putField<DWORD>(dm, kFields, fields | DM_ORIENTATION | DM_PAPERSIZE | DM_COLOR);
            EnableCall call;
            PdlPdev* pdev = call.enable(host.host(), dm.data());
            ASSERT_NE(pdev, nullptr);
            const GDIINFO& g = call.gdiInfo;
            const bool colour = c.colour == 2;
            EXPECT_EQ(g.ulVersion, 0x400u);
            EXPECT_EQ(g.ulTechnology, 2u);
            // The size is stored negated to mark it as micrometres: a printable width of 2400
            // units is expected as -203200.
            EXPECT_EQ(static_cast<LONG>(g.ulHorzSize), -toMicrometres(b.printableWidth));
            EXPECT_EQ(static_cast<LONG>(g.ulVertSize), -toMicrometres(b.printableHeight));
            // Twice the model value, because 600 dots to 300 units per inch is two pixels a unit;
            // the 2400 of above is 4800 pixels.
            EXPECT_EQ(g.ulHorzRes, static_cast<ULONG>(b.printableWidth * 2));
            EXPECT_EQ(g.ulVertRes, static_cast<ULONG>(b.printableHeight * 2));
            EXPECT_EQ(g.cBitsPixel, colour ? 24u : 1u);
            EXPECT_EQ(g.cPlanes, 1u);
            EXPECT_EQ(g.ulNumColors, colour ? 8u : 2u);
            EXPECT_EQ(g.flRaster, 0u);
            EXPECT_EQ(g.ulLogPixelsX, 600u);
            EXPECT_EQ(g.ulLogPixelsY, 600u);
            EXPECT_EQ(g.flTextCaps, 0x19F7u);
            EXPECT_EQ(g.ulAspectX, 600u);
            EXPECT_EQ(g.ulAspectY, 600u);
            // The diagonal of a 600 by 600 square is 848.5, cut to a whole number.
            EXPECT_EQ(g.ulAspectXY, 848u);
            EXPECT_EQ(g.xStyleStep, 1);
            EXPECT_EQ(g.yStyleStep, 1);
            EXPECT_EQ(g.denStyleStep, 24);
            EXPECT_EQ(g.ptlPhysOffset.x, b.leftMargin * 2);
            EXPECT_EQ(g.ptlPhysOffset.y, b.topMargin * 2);
            EXPECT_EQ(g.szlPhysSize.cx, b.paperWidth * 2);
            EXPECT_EQ(g.szlPhysSize.cy, b.paperHeight * 2);
            EXPECT_EQ(g.ulPrimaryOrder, 4u);
            EXPECT_EQ(g.ulHTPatternSize, 7u);
            // Format 2 needs both a colour page and a colour model of 0; in monochrome the model
            // does not matter.
            EXPECT_EQ(g.ulHTOutputFormat, colour && settings::iColourModel(pdev) == 0 ? 2u : 0u);
            EXPECT_EQ(g.flHTFlags, 2u);
            EXPECT_EQ(g.ulNumPalReg, 0u);
            EXPECT_EQ(g.ulDACRed, 0u);
            // The colour info is the printer's halftone description.
            const BYTE* ht = settings::devHTInfoAddress(pdev, 132);
            ASSERT_NE(ht, nullptr);
            // The 132 bytes asked for are a 12-byte head followed by the 120-byte COLORINFO that
            // is compared here.
            EXPECT_EQ(std::memcmp(&g.ciDevice, ht + 12, sizeof g.ciDevice), 0);
            // The saved copy is the portrait one.
            EXPECT_EQ(pdev->savedPagePoints.width, MulDiv(row->portrait->paperWidth, 18432, 300));
            // The metrics follow the page as it is turned, unlike the saved copy above, so they
            // are compared with the block of the chosen orientation.
            EXPECT_EQ(pdev->placement.metrics.paperWidth, MulDiv(b.paperWidth, 18432, 300));
            pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
        }
    }
}

// Fills the structure with 0xAB before the call, so a byte written past the limit shows. The limit
// is the smaller of the caller's size and kGdiInfoW2kSize; the list covers nothing, a few fields,
// the exact record and a larger structure.
TEST_F(Lifecycle, GdiInfoNeverPassesItsSizeNorTheWindows2000Record) {
    RenderHost host(0);
    for (ULONG size : {0u, 16u, static_cast<ULONG>(kGdiInfoW2kSize), static_cast<ULONG>(sizeof(GDIINFO))}) {
        EnableCall call;
        std::memset(&call.gdiInfo, 0xAB, sizeof call.gdiInfo);
        PdlPdev* pdev = call.enable(host.host(), nullptr, size);
        ASSERT_NE(pdev, nullptr);
        const ULONG written = std::min<ULONG>(size, kGdiInfoW2kSize);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&call.gdiInfo);
        EXPECT_TRUE(allBytes(bytes + written, sizeof(GDIINFO) - written, 0xAB)) << size;
        // With a size of 0 the version field still holds the fill, so it can be checked only when
        // its four bytes were within the limit.
        if (written >= 4) {
            EXPECT_EQ(call.gdiInfo.ulVersion, 0x400u);
        }
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
}

// Sets the job flags by hand on an enabled record and recomputes the metrics, since the effective
// resolution is read again on each computation.
TEST_F(Lifecycle, EpsPrintingCountsAs72DotsPerInch) {
    RenderHost host(0);
    EnableCall call;
    PdlPdev* pdev = call.enable(host.host());
    ASSERT_NE(pdev, nullptr);
    const PdlPageRect at600 = pdev->prefix.pageRect;
    pdev->flags |= kJobEpsPrinting;
    ASSERT_TRUE(pdlComputePageMetrics(pdev));
    const GDIINFO g = pdlBuildGdiInfo(pdev);
    EXPECT_EQ(g.ulAspectX, 72u);
    EXPECT_EQ(g.ulHTPatternSize, 3u);
    EXPECT_EQ(g.denStyleStep, 2);
    // Halving the 600-dot width gives the model units back; the rest repeats the rounding of
    // pdlModelToPixels. For 4800 pixels that is 2400 units, then 172950 / 300 = 576.
    EXPECT_EQ(pdev->prefix.pageRect.imageableWidth, (at600.imageableWidth / 2 * 72 + 150) / 300);
    EXPECT_EQ(g.ulHorzRes, static_cast<ULONG>(pdev->prefix.pageRect.imageableWidth));
    // With the special pass-through the device resolution stands.
    pdev->fSpecialPassThrough = 1;
    ASSERT_TRUE(pdlComputePageMetrics(pdev));
    EXPECT_EQ(pdev->prefix.pageRect.imageableWidth, at600.imageableWidth);
    pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(Lifecycle, AScaleOutsideItsRangeCountsAsOneHundred) {
    RenderHost host(0);
    struct Case {
        SHORT scale;
        LONG counted;
    };
    // The values sit on both sides of the limits 10 and 400, with zero and a negative one added.
    for (Case c : {Case{0, 100}, {9, 100}, {10, 10}, {50, 50}, {200, 200}, {400, 400}, {401, 100}, {-5, 100}}) {
        std::vector<BYTE> dm = host.devmode();
        putField<SHORT>(dm, ds::devmodeCode("dmScale"), c.scale);
        DWORD fields = 0;
        std::memcpy(&fields, dm.data() + (kFields & 0x3fff), sizeof fields);
        putField<DWORD>(dm, kFields, fields | DM_SCALE);
        EnableCall call;
        PdlPdev* pdev = call.enable(host.host(), dm.data());
        ASSERT_NE(pdev, nullptr);
        // The merge may itself bound the value; whatever it keeps, the divisor is sound.
        const LONG counted = pdlDevmodeScale(pdev);
        EXPECT_TRUE(counted >= 10 && counted <= 400) << c.scale;
        // The reported size grows as the scale shrinks: at 50 percent the same sheet counts as
        // twice as wide, at 200 as half. The expression also divides by the counted scale, so a
        // zero would stop the test.
        EXPECT_EQ(static_cast<LONG>(call.gdiInfo.ulHorzSize), -(pdlToMicrometres(pdev->pagePoints.imageableWidth) * 100 / counted))
            << c.scale;
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
}

// Covers the fonts of DEVINFO and the size limit of its copy. The code pages are passed to
// pdlBuildDevInfo directly, because enable takes the machine's own and the result would vary from
// one to the next.
TEST_F(Lifecycle, DevInfoNamesTheDefaultFontsForTheCodePage) {
    RenderHost host(0);
    EnableCall call;
    PdlPdev* pdev = call.enable(host.host());
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(call.devInfo.flGraphicsCaps, 0x211Fu);
    EXPECT_EQ(call.devInfo.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
    // The count comes from the bound service, which here returns 0.
    EXPECT_EQ(call.devInfo.cFonts, 0u) << "no font state bound here";

    struct Case {
        UINT codePage;
        const char16_t* face;
        BYTE charSet;
    };
    // The four East Asian code pages each bring their own character set: 128 Japanese, 134
    // simplified Chinese, 129 Korean and 136 traditional Chinese.
    const Case cases[] = {{1252, u"Courier", 0}, {932, u"", 128}, {936, u"", 134}, {949, u"", 129}, {950, u"", 136}};
    for (const Case& c : cases) {
        const DEVINFO info = pdlBuildDevInfo(pdev, 35, c.codePage);
        EXPECT_EQ(info.cFonts, 35u);
        EXPECT_EQ(std::u16string(info.lfDefaultFont.lfFaceName), std::u16string(c.face)) << c.codePage;
        EXPECT_EQ(info.lfDefaultFont.lfCharSet, c.charSet);
        // Ten points at 600 dots, rounded: 6036 / 72 gives 83, negative because it is a character
        // height and not a cell height.
        EXPECT_EQ(info.lfDefaultFont.lfHeight, -((10 * 600 + 36) / 72));
        EXPECT_EQ(info.lfDefaultFont.lfWeight, 400);
        // The value 49 is fixed pitch with the modern family (1 + 48); the 34 below is variable
        // pitch with the swiss family (2 + 32).
        EXPECT_EQ(info.lfDefaultFont.lfPitchAndFamily, 49);
        EXPECT_EQ(std::u16string(info.lfAnsiVarFont.lfFaceName), u"Helvetica");
        EXPECT_EQ(info.lfAnsiVarFont.lfPitchAndFamily, 34);
        EXPECT_EQ(std::u16string(info.lfAnsiFixFont.lfFaceName), u"Courier");
        EXPECT_EQ(info.lfAnsiFixFont.lfPitchAndFamily, 49);
    }
    const DEVINFO none = pdlBuildDevInfo(pdev, 0, 1252);
    EXPECT_EQ(none.lfDefaultFont.lfFaceName[0], 0) << "no device fonts, no default fonts";
    DEVINFO small{};
    std::memset(&small, 0xCD, sizeof small);
    // A size of 4 reaches just the first field; the fill left in the font height shows that the
    // copy stopped there.
    pdlFillDevInfo(none, &small, 4);
    EXPECT_EQ(small.flGraphicsCaps, 0x211Fu);
    EXPECT_EQ(small.lfDefaultFont.lfHeight, static_cast<LONG>(0xCDCDCDCD));
    pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// ---- The stored printer block ----

DWORD g_storedSize = 0;
// The callback below has no context argument, so the size and the fill byte it answers with are
// kept in globals that the test sets.
BYTE g_storedByte = 0;
// Answers both calls of readStoredPrinterBlock: with no buffer it reports the size, with one it
// fills it. A stored size of 0 already fails the first call.
BOOL storedSettings(HANDLE, DWORD* size, BYTE* data, DWORD capacity) noexcept {
    *size = g_storedSize;
    if (!data) return g_storedSize != 0;
    if (capacity < g_storedSize) return FALSE;
    std::memset(data, g_storedByte, g_storedSize);
    return TRUE;
}

// Tries four bytes too few, the exact size, four bytes too many and nothing stored. The area is
// the distance between the two block offsets, the same difference the reader expects.
TEST_F(Lifecycle, AStoredPrinterBlockIsTakenOnlyAtItsExactSize) {
    RenderHost host(0);
    host.host().pfnReadPrinterSettings = reinterpret_cast<ds::HostCallback>(&storedSettings);
    const DWORD area = host.host().iSystemBlockOffset - host.host().iPrinterBlockOffset;
    g_storedByte = 0x5C;
    for (DWORD size : {area - 4, area, area + 4, 0u}) {
        g_storedSize = size;
        EnableCall call;
        PdlPdev* pdev = call.enable(host.host());
        ASSERT_NE(pdev, nullptr);
        // This offset counts from the start of the record, so the address needs no settings offset
        // added.
        const BYTE* block = reinterpret_cast<BYTE*>(pdev) + pdev->prefix.iPrinterBlockOffset;
        if (size == area) {
            // The merge maps a few public fields into this block (font options); the rest is the stored one.
            EXPECT_TRUE(allBytes(block, 0x200, 0x5C));
        } else {
            EXPECT_EQ(std::memcmp(block, host.defaults() + host.host().iPrinterBlockOffset, 0x200), 0)
                << "a block of the wrong size is ignored and the defaults stay: " << size;
        }
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
}

// ---- Reset ----

class Reset : public Lifecycle {
protected:
    // Enables two records of the same host and model, so what differs after a reset comes from
    // what a test changed. Each has its own EnableCall, as each writes its own outputs.
    void SetUp() override {
        Lifecycle::SetUp();
        oldPdev = oldCall.enable(host.host());
        newPdev = newCall.enable(host.host());
        ASSERT_NE(oldPdev, nullptr);
        ASSERT_NE(newPdev, nullptr);
    }
    // Both records are disabled before the base class ends the heap they came from.
    void TearDown() override {
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(oldPdev));
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(newPdev));
        Lifecycle::TearDown();
    }
    BOOL reset() { return pdlResetPDEV(reinterpret_cast<DHPDEV>(oldPdev), reinterpret_cast<DHPDEV>(newPdev)); }
    // Copied out by bytes, since the address lies inside a settings block and need not be aligned
    // for a LONG.
    LONG finishType(PdlPdev* pdev) {
        LONG v = 0;
        std::memcpy(&v, settings::iJobFinishTypeAddress(&host.host(), pdev->prefix.pDevmode), sizeof v);
        return v;
    }
    void setFinishType(PdlPdev* pdev, LONG v) {
        std::memcpy(settings::iJobFinishTypeAddress(&host.host(), pdev->prefix.pDevmode), &v, sizeof v);
    }
    // Puts the old record in the middle of a document. The page counters mostly differ from one
    // another, so a value carried to the wrong place is noticed.
    void startJob() {
        oldPdev->flags |= kJobInDocument | kJobDocumentSetupSent | kJobAppPostScript | (1u << 8);
        oldPdev->iPhysicalPage = 4;
        oldPdev->iJobPage = 5;
        oldPdev->iInstructionPage = 2;
        oldPdev->iTotalJobPages = 9;
        oldPdev->iTotalPhysicalPages = 8;
        oldPdev->iCopyNumber = 3;
        oldPdev->fInsertedBlankPage = 1;
        oldPdev->prefix.iPageCount = 4;
        oldPdev->iPagesEmitted = 6;
        oldPdev->iIdentifyMode = 1;
        oldPdev->flags2 = kPageOutputBegun;
        std::strcpy(oldPdev->prefix.szTitle, "Report");
        // A mark that is not 0xFF, by which the old second copy can be recognised in the new
        // record.
        oldSecond()[0] = 0x11;
    }
    BYTE* oldSecond() { return reinterpret_cast<BYTE*>(oldPdev) + oldPdev->prefix.iSecondCopyOffset; }
    BYTE* newSecond() { return reinterpret_cast<BYTE*>(newPdev) + newPdev->prefix.iSecondCopyOffset; }

    RenderHost host{0};
    EnableCall oldCall, newCall;
    PdlPdev* oldPdev = nullptr;
    PdlPdev* newPdev = nullptr;
};

// The old record lacks kJobInDocument, so there is no job to continue. Flags and counters that
// must stay behind are set along with those that move.
TEST_F(Reset, OutsideADocumentOnlyTheEpsAndPassThroughBitsAndTheAlwaysCarriedSwitchesMove) {
    oldPdev->flags = kJobEpsPrinting | kJobAppDataPassed | kJobDocumentSetupSent | kJobAppPostScript;
    oldPdev->iPhysicalPage = 7;
    oldPdev->iPagesEmitted = 3;
    oldPdev->fBracketingOn = 0;
    oldPdev->fPassThroughBracketOpen = 1;
    setFinishType(oldPdev, 2);
    FilterStage* newTop = newPdev->pFilterTop;
    ASSERT_TRUE(reset());
    // Compared as a whole: the document-setup and PostScript bits set above must not appear.
    EXPECT_EQ(newPdev->flags, kJobEpsPrinting | kJobAppDataPassed);
    EXPECT_EQ(newPdev->iPagesEmitted, 0);
    EXPECT_EQ(newPdev->pFilterTop, newTop);
    // The second copy is still all 0xFF, so the first page after the reset is set up in full.
    EXPECT_TRUE(allBytes(newSecond(), newPdev->prefix.iSettingsSize, 0xFF));
    EXPECT_EQ(finishType(newPdev), 2);
    EXPECT_EQ(newPdev->fBracketingOn, 0);
    EXPECT_EQ(newPdev->fPassThroughBracketOpen, 1);
}

// The counterpart of the test before: with a document open, the output stack, counters, title and
// second copy have to pass to the new record, or the job would start again in mid-stream.
TEST_F(Reset, InsideADocumentTheJobContinuesOnTheNewRecord) {
    startJob();
    FilterStage* oldTop = oldPdev->pFilterTop;
    FilterStage* newTop = newPdev->pFilterTop;
    oldPdev->hooks.hSession = reinterpret_cast<HANDLE>(0x77);
    ASSERT_TRUE(reset());
    EXPECT_EQ(newPdev->pFilterTop, oldTop) << "the same output stack goes on";
    // The stacks are exchanged, not shared, so each record still has one of its own to pop when
    // TearDown disables both.
    EXPECT_EQ(oldPdev->pFilterTop, newTop);
    EXPECT_EQ(newPdev->hooks.hSession, reinterpret_cast<HANDLE>(0x77)) << "the same output-hooks session";
    EXPECT_EQ(newPdev->iPagesEmitted, 6);
    EXPECT_EQ(newPdev->prefix.iPageCount, 4);
    EXPECT_EQ(newPdev->iIdentifyMode, 1);
    EXPECT_EQ(newPdev->flags2 & kPageOutputBegun, kPageOutputBegun);
    // Masked to the bits in question, kJobResetInDocument being the one that the reset itself
    // adds.
    EXPECT_EQ(newPdev->flags & (kJobResetInDocument | kJobInDocument | kJobDocumentSetupSent | kJobAppPostScript | (1u << 8)),
              kJobResetInDocument | kJobInDocument | kJobDocumentSetupSent | kJobAppPostScript | (1u << 8));
    EXPECT_STREQ(newPdev->prefix.szTitle, "Report");
    // With the old second copy carried over, the next page is compared with what the job has
    // already sent.
    EXPECT_EQ(newSecond()[0], 0x11);
    const SettingsSource live = liveSettings(newPdev);
    // The counters are also stored as settings in the live copy: 3109 must read 4, the physical
    // page from startJob, and 3112 must read 9, its total of job pages.
    const struct {
        INT id;
        LONG value;
    } counters[] = {{3109, 4}, {3111, 5}, {3107, 2}, {3112, 9}, {3110, 8}, {3114, 3}, {3115, 1}, {3108, 1}};
    for (const auto& c : counters) EXPECT_EQ(readStoredSetting(live, c.id), c.value) << c.id;
}

// Makes the two records disagree on their mode. The last error is cleared first, so the code read
// afterwards was set by the failed reset.
TEST_F(Reset, ARecordedAndAnUnrecordedRecordCannotShareADocument) {
    startJob();
    newPdev->prefix.iPdevJfMode = kJfRecorded;
    SetLastError(0);
    EXPECT_FALSE(reset());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Writes setting 1008 in both live copies, so the difference does not depend on the model's
// default. Both break flags are expected together.
TEST_F(Reset, AChangedDuplexSettingBreaksTheSheet) {
    startJob();
    writeSetting(liveSettings(oldPdev), 1008, 1);
    writeSetting(liveSettings(newPdev), 1008, 0);
    ASSERT_TRUE(reset());
    EXPECT_EQ(newPdev->flags2 & (kPageSheetBreakPending | kPageDuplexBreakPending),
              kPageSheetBreakPending | kPageDuplexBreakPending);
}

// The open form is a flag of the old record; the new one must find it as setting 3204 in its live
// copy.
TEST_F(Reset, AnOpenOverlayFormIsKeptAsAForm) {
    startJob();
    oldPdev->flags2 |= kPageOverlayFormOpen;
    ASSERT_TRUE(reset());
    EXPECT_EQ(readStoredSetting(liveSettings(newPdev), 3204), 1);
}

// ---- Surface ----

TEST_F(Lifecycle, TheSurfaceIsTheImageableAreaWithItsHalftoneBuffer) {
    struct Case {
        SHORT colour;
        LONG systemHalftoning;
        ULONG format;
    };
    // One bit per pixel is expected only when the page is monochrome and setting 2058 is on;
    // colour or the setting being off gives 24.
    const Case cases[] = {{2, 1, BMF_24BPP}, {1, 0, BMF_24BPP}, {1, 1, BMF_1BPP}};
    RenderHost host(0);
    for (const Case& c : cases) {
        std::vector<BYTE> dm = host.devmode();
        putField<SHORT>(dm, kColor, c.colour);
        DWORD fields = 0;
        std::memcpy(&fields, dm.data() + (kFields & 0x3fff), sizeof fields);
        putField<DWORD>(dm, kFields, fields | DM_COLOR);
        EnableCall call;
        PdlPdev* pdev = call.enable(host.host(), dm.data());
        ASSERT_NE(pdev, nullptr);
        // Written after the enable and before the surface, which shows that the bitmap format is
        // chosen from the live settings when the surface is made.
        writeSetting(liveSettings(pdev), 2058, c.systemHalftoning);
        dxtest::EngineDevice device;
        pdlCompletePDEV(reinterpret_cast<DHPDEV>(pdev), device.hdev());
        HSURF surface = pdlEnableSurface(reinterpret_cast<DHPDEV>(pdev));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(pdev->pHalftone->format, kHalftoneFormatBuffered);
        EXPECT_NE(pdev->pHalftone->buffer, nullptr);
        SURFOBJ* so = EngLockSurface(surface);
        ASSERT_NE(so, nullptr);
        EXPECT_EQ(so->sizlBitmap.cx, pdev->prefix.pageRect.imageableWidth);
        EXPECT_EQ(so->sizlBitmap.cy, pdev->prefix.pageRect.imageableHeight);
        EXPECT_EQ(so->iBitmapFormat, c.format) << c.colour << " " << c.systemHalftoning;
        // The surface leads back to its PDEV through this handle.
        EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(pdev));
        // The lock is given back before pdlDisableSurface deletes the surface.
        EngUnlockSurface(so);
        EXPECT_EQ(dxtest::surfaceHooks(surface), 0x204EBu);
        pdlDisableSurface(reinterpret_cast<DHPDEV>(pdev));
        // The buffer goes with the surface, while the halftone record stays until pdlDisablePDEV;
        // that is why pHalftone can still be read here.
        EXPECT_EQ(pdev->pHalftone->buffer, nullptr);
        EXPECT_EQ(EngLockSurface(surface), nullptr) << "the surface is deleted";
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    }
}

// Leaves out pdlCompletePDEV, so the engine handle is still null from the zeroed record. The
// surface call must fail and store no surface handle.
TEST_F(Lifecycle, NoSurfaceWithoutAnEngineDevice) {
    RenderHost host(0);
    EnableCall call;
    PdlPdev* pdev = call.enable(host.host());
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdlEnableSurface(reinterpret_cast<DHPDEV>(pdev)), nullptr);
    EXPECT_EQ(pdev->hSurface, nullptr);
    pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
}

// ---- Parts bound through the services ----

int g_created = 0;
// The services are plain function pointers without a context, so the calls are counted in globals.
int g_freed = 0;
BOOL createFails(PdlPdev*) noexcept {
    ++g_created;
    return FALSE;
}
BOOL createWorks(PdlPdev*) noexcept {
    ++g_created;
    return TRUE;
}
void freeCounts(PdlPdev*) noexcept { ++g_freed; }
// Gives three fonts only for a mask with every bit set; another mask returns a negative count and
// so fails the enable.
LONG threeFonts(PdlPdev*, DWORD mask) noexcept { return mask == 0xFFFFFFFF ? 3 : -2; }
LONG noFontMemory(PdlPdev*, DWORD) noexcept { return -1; }

// Lets the graphics part fail, then the font count, and finally lets both succeed on the same
// host, which shows that the failures leave nothing behind that blocks a later enable.
TEST_F(Lifecycle, AFailingPartFailsTheEnableAndEverythingIsFreed) {
    RenderHost host(0);
    PdevLifecycleServices s = test::noParts();
    s.createGraphicsState = createFails;
    s.freeGraphicsState = freeCounts;
    s.createFontState = createWorks;
    s.freeFontState = freeCounts;
    pdlSetLifecycleServices(s);
    g_created = g_freed = 0;
    EnableCall call;
    EXPECT_EQ(call.enable(host.host()), nullptr);
    // The font state is created first and works, the graphics state is tried second and fails.
    EXPECT_EQ(g_created, 2);
    // Both releases run, the one for the failed graphics state too, so a release service has to
    // cope with a part that was not made.
    EXPECT_EQ(g_freed, 2);

    s.createGraphicsState = createWorks;
    // This failure comes later, in describeDevice, when the record is otherwise built.
    s.enumDeviceFonts = noFontMemory;
    pdlSetLifecycleServices(s);
    EXPECT_EQ(call.enable(host.host()), nullptr);

    s.enumDeviceFonts = threeFonts;
    pdlSetLifecycleServices(s);
    PdlPdev* pdev = call.enable(host.host());
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(call.devInfo.cFonts, 3u) << "no host answers the font mask: every bit";
    EXPECT_EQ(std::u16string(call.devInfo.lfAnsiVarFont.lfFaceName), u"Helvetica");
    pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
    pdlSetLifecycleServices(test::noParts());
}

}  // namespace
}  // namespace pscore

namespace pscore {
namespace {

// Needs no heap and so no fixture. The statement runs in a child process, and the table bound in
// this one stays as it was.
TEST(LifecycleServicesDeathTest, ATableWithAnEntryMissingStopsTheProcessWhereItIsBound) {
    PdevLifecycleServices s = test::noParts();
    s.bindOutputHooks = nullptr;
    EXPECT_DEATH(pdlSetLifecycleServices(s), "PDEV life cycle services: bound with an entry missing");
}

}  // namespace
}  // namespace pscore
