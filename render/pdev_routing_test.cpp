// PDEVs routed to the generator, checked by the registry, refused when stale
// or foreign, and the hooks' own behaviour.
#include "pdev_test_support.h"

#include "host_escapes.h"
#include "host_objects.h"
#include "pdev_life.h"
#include "pdev_registry.h"
#include "pdl_table.h"

#include <settings/bytes.h>
#include <settings/services_slots.h>
#include <settings/setting_codes.h>
#include <win/errors.h>

#include <cstring>
#include <filesystem>

using namespace rk_test;

namespace {

// The tests read with this code what enableOnCore writes under the id kIdJobFinishType.
constexpr DWORD kJobFinishType = ds::systemCode("iJobFinishType");

class PdevRouting : public PdevTest {};

// One PDEV followed from enable to disable, checking what enableOnCore and the registry leave in
// it.
TEST_F(PdevRouting, APdevOfTheGeneratorCarriesTheHostsTableAndMode) {
    pscore::PdlPdevPrefix* p = enable(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count(takeLog(), "EnablePDEV model=3 dm=null"), 1);
    ASSERT_NE(p->pHostObject, nullptr);
    EXPECT_EQ(p->pDdiTable, p->pHostObject->pPdlFuncTable);
    EXPECT_NE(p->pHostObject->hJfModule, nullptr);  // the recorder leaves a job of defaults to the generator
    EXPECT_EQ(p->iPdevJfMode, pscore::kJfPlain);
    EXPECT_EQ(p->fInMacroState, 0);
    EXPECT_EQ(p->pCurrentSurface, nullptr);
    // Plain mode is 0, and enableOnCore stores the mode in the settings too.
    EXPECT_EQ(ds::hostView(*p->pHostObject, p->pDevmode).read32(kJobFinishType), 0);
    EXPECT_EQ(p->pHostObject->iRefCount, 1);
    EXPECT_TRUE(rk::isRegisteredPdev(p));
    DrvDisablePDEV(dh(p));
    EXPECT_FALSE(rk::isRegisteredPdev(p));
}

// Two PDEVs of one model count on a single host object: 2, then 1, then 0. The driver must outlast
// the first disable and end with the second.
TEST_F(PdevRouting, TwoPrintersOfOneModelShareTheHostObject) {
    pscore::PdlPdevPrefix* a = enable(5);
    pscore::PdlPdevPrefix* b = enable(5);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->pHostObject, b->pHostObject);
    EXPECT_EQ(a->pHostObject->iRefCount, 2);
    DrvDisablePDEV(dh(a));
    EXPECT_EQ(b->pHostObject->iRefCount, 1);
    EXPECT_EQ(count(takeLog(), "DisableDriver"), 0);
    DrvDisablePDEV(dh(b));
    EXPECT_EQ(count(takeLog(), "DisableDriver"), 1);
    // After the driver's disable the list of host objects must be empty.
    EXPECT_EQ(hostFirstHostObject(), nullptr);
}

// When the generator refuses, DrvEnablePDEV must return the reference it took; a leaked one would
// show as no DisableDriver here, and as a count of 2 on the next PDEV.
TEST_F(PdevRouting, ARefusedPdevGivesItsReferenceBack) {
    rkTestGenControl.failEnable = 1;
    EXPECT_EQ(enable(1), nullptr);
    EXPECT_EQ(count(takeLog(), "DisableDriver"), 1);  // the only reference: the driver disabled itself
    rkTestGenControl.failEnable = 0;
    pscore::PdlPdevPrefix* p = enable(1);  // re-enabled for the next PDEV
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pHostObject->iRefCount, 1);
    DrvDisablePDEV(dh(p));
}

// Each hook gets three bad handles: one already disabled, one never registered, and null.
TEST_F(PdevRouting, StaleAndForeignPdevsAreRefusedByEveryHook) {
    // A live PDEV on the same model keeps the host object referenced, so disabling the other does
    // not end the driver.
    pscore::PdlPdevPrefix* keep = enable(0);
    pscore::PdlPdevPrefix* gone = enable(0);
    ASSERT_NE(gone, nullptr);
    DrvDisablePDEV(dh(gone));
    takeLog();
    struct Foreign {
        pscore::PdlPdevPrefix prefix;
    } foreign{};
    foreign.prefix.dwMagic = pscore::kPdlPdevMagic;  // the right magic is not enough
    for (const void* bad : {static_cast<const void*>(gone), static_cast<const void*>(&foreign), static_cast<const void*>(nullptr)}) {
        SURFOBJ so = surfaceOf(bad);
        RECTL r{0, 0, 1, 1};
        // The error is zeroed before each call, so a code left by the previous hook cannot pass
        // for this one's.
        SetLastError(0);
        EXPECT_FALSE(DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCC));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_EQ(DrvEnableSurface(reinterpret_cast<DHPDEV>(const_cast<void*>(bad))), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_FALSE(DrvStartPage(&so));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_EQ(DrvEscape(&so, 4096, 0, nullptr, 0, nullptr), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        // The old PDEV is valid, so the refusal can only come from the new one.
        EXPECT_FALSE(DrvResetPDEV(dh(keep), reinterpret_cast<DHPDEV>(const_cast<void*>(bad))));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        DrvDisablePDEV(reinterpret_cast<DHPDEV>(const_cast<void*>(bad)));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // The old PDEV of a reset is checked too.
    SetLastError(0);
    EXPECT_FALSE(DrvResetPDEV(reinterpret_cast<DHPDEV>(&foreign), dh(keep)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    std::vector<std::string> log = takeLog();
    // The generator logs the raster operation in decimal, 0xCC being 204; none of the refused
    // calls may have reached it.
    EXPECT_EQ(count(log, "BitBlt 204"), 0);
    EXPECT_EQ(count(log, "DisablePDEV"), 0);
    // The disabled PDEV gave its reference back once; the refused disables must not take keep's as
    // well.
    EXPECT_EQ(keep->pHostObject->iRefCount, 1);
    DrvDisablePDEV(dh(keep));
}

// Cancelling stops drawing and new pages, but the calls that wind a job down must still reach the
// generator, or the job could not be closed.
TEST_F(PdevRouting, ACancelledPdevStillEndsTheDocumentAndGoes) {
    pscore::PdlPdevPrefix* p = enable(4);
    ASSERT_NE(p, nullptr);
    // Set straight in the prefix, where checkPdev reads it.
    p->fCancelled = 1;
    SURFOBJ so = surfaceOf(p);
    RECTL r{0, 0, 1, 1};
    SetLastError(0);
    EXPECT_FALSE(DrvBitBlt(&so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCC));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    SetLastError(0);
    EXPECT_FALSE(DrvStartPage(&so));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    // From here on no hook may apply the cancel test.
    EXPECT_TRUE(DrvEndDoc(&so, ED_ABORTDOC));
    DrvDisableSurface(dh(p));
    std::vector<std::string> log = takeLog();
    EXPECT_EQ(count(log, "BitBlt 204"), 0);
    EXPECT_EQ(count(log, "EndDoc 1"), 1);
    EXPECT_EQ(count(log, "DisableSurface"), 1);
    DrvDisablePDEV(dh(p));
    EXPECT_EQ(count(takeLog(), "DisablePDEV"), 1);
}

// The job's procsets live in the language library: without it no document
// starts, rather than one printed without them.
TEST_F(PdevRouting, WithoutTheLanguageLibraryNoDocumentStarts) {
    // Removed before enabling, since the PDEV's host object would otherwise load it.
    std::filesystem::remove(root_.driverDirectory() / "dorvaxl.dll");
    pscore::PdlPdevPrefix* p = enable(6);
    ASSERT_NE(p, nullptr);
    // Shows that the missing library alone does not keep a PDEV from being made.
    ASSERT_EQ(p->pHostObject->hLangModule, nullptr);
    SURFOBJ so = surfaceOf(p);
    takeLog();
    SetLastError(0);
    EXPECT_FALSE(DrvStartDoc(&so, nullptr, 1));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // DrvStartDoc must refuse by itself, before the generator's slot is called.
    EXPECT_EQ(count(takeLog(), "StartDoc current=so"), 0);
    DrvDisablePDEV(dh(p));
}

// The generator's log notes the surface and macro flag it sees inside a call, whereas the checks
// on p show what is left between calls.
TEST_F(PdevRouting, TheSurfaceIsCurrentOnlyDuringDocumentAndPageCalls) {
    pscore::PdlPdevPrefix* p = enable(6);
    ASSERT_NE(p, nullptr);
    SURFOBJ so = surfaceOf(p);
    EXPECT_TRUE(DrvStartDoc(&so, nullptr, 1));
    EXPECT_EQ(p->fInMacroState, 0);  // the shipped models never set it at StartDoc
    EXPECT_TRUE(DrvStartPage(&so));
    EXPECT_EQ(p->pCurrentSurface, nullptr);
    EXPECT_TRUE(DrvSendPage(&so));
    std::vector<std::string> log = takeLog();
    EXPECT_EQ(count(log, "StartDoc current=so"), 1);
    // The flag was 0 after StartDoc, so macro=1 means it was set before the generator's StartPage
    // ran.
    EXPECT_EQ(count(log, "StartPage current=so macro=1"), 1);
    DrvDisablePDEV(dh(p));
}

// Escape 15030 is answered by the host, which raises the macro flag, and the generator never sees
// it; 4096 goes through to the generator, whose answer of 7 comes back unchanged.
TEST_F(PdevRouting, HostEscapesAndFontEscapeQueries) {
    pscore::PdlPdevPrefix* p = enable(7);
    ASSERT_NE(p, nullptr);
    SURFOBJ so = surfaceOf(p);
    EXPECT_EQ(DrvEscape(&so, 15030, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(p->fInMacroState, 1);
    EXPECT_EQ(DrvEscape(&so, 4096, 0, nullptr, 0, nullptr), 7u);
    std::vector<std::string> log = takeLog();
    EXPECT_EQ(count(log, "Escape 4096"), 1);
    EXPECT_EQ(count(log, "Escape 15030"), 0);

    // Each row asks for one escape with the given input size. 513 passes with 4 bytes but not with
    // 3, too few for a DWORD.
    struct Case {
        DWORD asked;
        ULONG size;
        ULONG answer;
    } cases[] = {{513, 4, 1}, {257, 4, 0}, {8, 4, 1}, {256, 4, 1}, {514, 4, 1}, {513, 3, 0}};
    // These queries must work on a surface that has no PDEV.
    SURFOBJ invalid = surfaceOf(nullptr);
    for (const Case& c : cases) {
        DWORD asked = c.asked;
        EXPECT_EQ(DrvFontManagement(&invalid, nullptr, QUERYESCSUPPORT, c.size, &asked, 0, nullptr), c.answer) << c.asked;
    }
    EXPECT_EQ(DrvFontManagement(&invalid, nullptr, QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
    DrvDisablePDEV(dh(p));
}

// A device surface as source is answered with TRUE without a valid PDEV, as both handles are null
// here.
TEST_F(PdevRouting, CopiesFromDeviceSurfacesEraseWithoutAPdev) {
    SURFOBJ source = surfaceOf(nullptr);
    SURFOBJ dest = surfaceOf(nullptr);
    RECTL r{0, 0, 1, 1};
    EXPECT_TRUE(DrvCopyBits(&dest, &source, nullptr, nullptr, &r, nullptr));
    pscore::PdlPdevPrefix* p = enable(8);
    ASSERT_NE(p, nullptr);
    // A bitmap source goes the normal way and gets a target with a valid PDEV.
    source.iType = STYPE_BITMAP;
    SURFOBJ target = surfaceOf(p);
    EXPECT_TRUE(DrvCopyBits(&target, &source, nullptr, nullptr, &r, nullptr));
    // One entry from two copies: the first never reached the generator.
    EXPECT_EQ(count(takeLog(), "CopyBits"), 1);
    DrvDisablePDEV(dh(p));
}

// The same two PDEVs are reset twice, with the macro flag clear and then set, to show that the
// flag alone decides whether settings move.
TEST_F(PdevRouting, AResetCarriesTheMacroState) {
    pscore::PdlPdevPrefix* old = enable(9);
    pscore::PdlPdevPrefix* next = enable(9);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(next, nullptr);
    // Views onto the live settings, not copies, so the second one shows what a reset writes later.
    const ds::SettingsView from = ds::hostView(*old->pHostObject, old->pDevmode);
    const ds::SettingsView to = ds::hostView(*next->pHostObject, next->pDevmode);
    from.write32(ds::devmodeCode("iMacroID"), 42);
    from.writeWide(ds::devmodeCode("szMacro"), u"C:\\FORMS\\A.OVL");
    EXPECT_TRUE(DrvResetPDEV(dh(old), dh(next)));
    EXPECT_EQ(to.read32(ds::devmodeCode("iMacroID")), 0);  // the flag was clear: nothing carried
    old->fInMacroState = 1;
    EXPECT_TRUE(DrvResetPDEV(dh(old), dh(next)));
    EXPECT_EQ(next->fInMacroState, 1);
    EXPECT_EQ(to.read32(ds::devmodeCode("iMacroID")), 42);
    EXPECT_EQ(to.wideText(ds::devmodeCode("szMacro")), u"C:\\FORMS\\A.OVL");
    EXPECT_EQ(count(takeLog(), "ResetPDEV"), 2);
    DrvDisablePDEV(dh(old));
    DrvDisablePDEV(dh(next));
}

TEST(PlaybackMarker, OnlyTheMarkedDevmodeCounts) {
    // Keeps dmSize plus dmDriverExtra at 220 whatever extra is: with 8, dmSize becomes 212.
    auto marked = [](DWORD fields, const char* flags, const char* frequency, WORD extra) {
        DEVMODEW dm{};
        dm.dmSize = 220 - extra;
        dm.dmDriverExtra = extra;
        dm.dmFields = fields;
        // Four bytes without a terminator, laid over the display fields as raw text.
        std::memcpy(reinterpret_cast<BYTE*>(&dm) + offsetof(DEVMODEW, dmDisplayFlags), flags, 4);
        std::memcpy(reinterpret_cast<BYTE*>(&dm) + offsetof(DEVMODEW, dmDisplayFrequency), frequency, 4);
        return rk::carriesPlaybackMarker(&dm);
    };
    EXPECT_TRUE(marked(0x00400000, "ZEL ", "DSPL", 0));
    EXPECT_TRUE(marked(0x00200000, "ZEL ", "DSPL", 8));
    // Each refused row spoils one thing: the frequency text, the field bit, then the flags text.
    EXPECT_FALSE(marked(0x00400000, "ZEL ", "DSPX", 0));
    EXPECT_FALSE(marked(0x00100000, "ZEL ", "DSPL", 0));
    EXPECT_FALSE(marked(0x00400000, "ZEL_", "DSPL", 0));
    EXPECT_FALSE(rk::carriesPlaybackMarker(nullptr));
}

TEST(CopyWideN, AlwaysTerminatesAndZeroFills) {
    // Filled with x so that a character hostCopyWideN leaves unwritten would show.
    WCHAR out[4] = {u'x', u'x', u'x', u'x'};
    hostCopyWideN(out, u"abcdef", 4);
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"abc\0", 4));
    hostCopyWideN(out, u"a", 4);
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"a\0\0\0", 4));
}

}  // namespace

namespace {

using AddPagesFn = decltype(&piAddPagesHook);

// Checks a host object made through a real PDEV: its offsets, loaded modules and callback slots.
TEST_F(PdevRouting, TheRenderingHostObjectHasItsSlotsAndBaseLayout) {
    pscore::PdlPdevPrefix* p = enable(10);
    ASSERT_NE(p, nullptr);
    const ds::HostObject& h = *p->pHostObject;
    EXPECT_EQ(h.iTag, ds::kHostObjectTag);
    EXPECT_EQ(std::u16string(h.pszDriverFile), u"DORVAXK.DLL");
    EXPECT_EQ(h.iModelIndex, 10);
    // No rendering-side watermark module in the package, yet its block is
    // laid out as the interface half lays it out: one layout for both halves.
    EXPECT_EQ(h.iModuleCount, 1u);
    const ds::ModuleEntry& watermark = ds::hostModules(h)[0];
    EXPECT_EQ(watermark.hModule, nullptr);
    ASSERT_NE(watermark.pFuncTable, nullptr);
    EXPECT_EQ(watermark.pFuncTable->iModuleId, 6969u);
    EXPECT_EQ(watermark.pFuncTable->pfnDocumentEvent, nullptr);
    // The offsets leave 28 bytes (0xb40 - 0xb24) from the watermark block to the printer block,
    // 1332 from there to the system block at 0x1074, and 1112 more to the full size of 0x14cc.
    EXPECT_EQ(watermark.iDevmodeOffset, 0xb24u);
    EXPECT_EQ(h.iPrinterBlockOffset, 0xb40u);
    EXPECT_EQ(h.iSystemBlockOffset, 0x1074u);
    EXPECT_EQ(h.iSettingsSize, 0x14ccu);
    // Its default image: transparent, nothing chosen.
    EXPECT_EQ(ds::loadAt<LONG>(h.pDefaults, 0xb24), 0);
    EXPECT_EQ(ds::loadAt<LONG>(h.pDefaults, 0xb24 + 8), 1);
    EXPECT_NE(h.hPdlLib, nullptr);
    EXPECT_NE(h.hPdlModule, nullptr);
    EXPECT_NE(h.hJfModule, nullptr);
    EXPECT_NE(h.pJfFuncTable, nullptr);
    EXPECT_NE(h.pFinishingModel, nullptr);
    for (ds::HostCallback slot : {h.pfnMergeDevmode, h.pfnPublicToPrivate, h.pfnPrivateToPublic, h.pfnMapOrientation,
                                  h.pfnMapPaperSize, h.pfnMapPaperSource, h.pfnMapCopies, h.pfnMapDuplex,
                                  h.pfnModelAction, h.pfnBlitHook, h.pfnRenderQuery, h.pfnWritePrinterSettings,
                                  h.pfnReadPrinterSettings, h.pfnAddPagesHook, h.pfnClosePagesHook})
        EXPECT_NE(slot, nullptr);
    // These callbacks must stay empty in the rendering half.
    for (ds::HostCallback slot : {h.pfnReloadFromPrinter, h.pfnUiCommand, h.pfnModelQuery, h.pfnAddDataFile,
                                  h.pfnRegisterDataFile})
        EXPECT_EQ(slot, nullptr);
    EXPECT_NE(h.pfnGetModelField, nullptr);
    EXPECT_NE(h.pfnGetSettingCode, nullptr);
    EXPECT_NE(h.pfnRuleOverride, nullptr);
    EXPECT_EQ(reinterpret_cast<AddPagesFn>(h.pfnAddPagesHook)(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(hostFromPdev(p), p->pHostObject);
    DrvDisablePDEV(dh(p));
}

}  // namespace
