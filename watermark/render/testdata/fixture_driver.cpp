// WMFIXDRV.DLL: a printer graphics driver for the renderer's tests. Its
// surface is an engine bitmap of a small page (850 x 1100 at 100 dots an
// inch), so everything drawn on its DC lands in pixels; it knows the
// watermark-mode escape and hands each one it is sent to the test program.
// A DEVMODE asking for monochrome (dmColor 1) makes it a two-colour device;
// one asking for 600 dpi (dmPrintQuality) a 600-dpi device of a small page
// with a printable offset. It answers the settings escapes from the test
// program's blob and hands it each text it is asked to draw.
#include <dx/module.h>
#include <win/devmode.h>
#include <win/engraster.h>
#include <win/errors.h>
#include <win/winddi.h>
#include <win/winddi_text.h>

#include <dlfcn.h>

#include <cstring>

namespace {

constexpr ULONG kWatermarkModeEscape = 15005;
constexpr ULONG kGetSettings = 15000;
constexpr ULONG kGetSettingsSize = 15002;
constexpr SIZEL kPageSize{850, 1100};
constexpr SIZEL kFinePageSize{1200, 1500};
constexpr POINTL kFineOffset{30, 40};

struct FixturePdev {
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
    SIZEL page = kPageSize;
};

// The test program's sink of the escapes' bytes, when it has one.
void recordEscape(ULONG escape, ULONG size, const void* bytes) {
    using Sink = void (*)(ULONG, ULONG, const void*);
    if (auto sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "wmFixtureRecordEscape"))) sink(escape, size, bytes);
}

// The test program's settings blob, when it has one.
const BYTE* settingsBlob(ULONG& size) {
    using Source = const BYTE* (*)(ULONG*);
    size = 0;
    auto source = reinterpret_cast<Source>(dlsym(RTLD_DEFAULT, "wmFixtureSettings"));
    return source ? source(&size) : nullptr;
}

DHPDEV enablePdev(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* di, HDEV hdev,
                  LPWSTR, HANDLE) {
    auto* pdev = new FixturePdev;
    pdev->hdev = hdev;
    const bool mono = pdm && (pdm->dmFields & DM_COLOR) && pdm->dmColor == DMCOLOR_MONOCHROME;
    const bool fine = pdm && (pdm->dmFields & DM_PRINTQUALITY) && pdm->dmPrintQuality == 600;
    pdev->page = fine ? kFinePageSize : kPageSize;
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    gi.ulHorzSize = static_cast<ULONG>(-215900);
    gi.ulVertSize = static_cast<ULONG>(-279400);
    gi.ulHorzRes = static_cast<ULONG>(pdev->page.cx - (fine ? 2 * kFineOffset.x : 0));
    gi.ulVertRes = static_cast<ULONG>(pdev->page.cy - (fine ? 2 * kFineOffset.y : 0));
    gi.cBitsPixel = mono ? 1 : 32;
    gi.cPlanes = 1;
    gi.ulNumColors = mono ? 2 : 0xffffffffu;
    gi.ulLogPixelsX = gi.ulLogPixelsY = fine ? 600 : 100;
    gi.ulAspectX = gi.ulAspectY = 100;
    gi.ulAspectXY = 141;
    gi.szlPhysSize = pdev->page;
    if (fine) gi.ptlPhysOffset = kFineOffset;
    std::memcpy(caps, &gi, cjCaps < sizeof(gi) ? cjCaps : sizeof(gi));
    DEVINFO info{};
    info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    info.iDitherFormat = BMF_32BPP;
    pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    info.hpalDefault = pdev->palette;
    std::memcpy(di, &info, cjDevInfo < sizeof(info) ? cjDevInfo : sizeof(info));
    return reinterpret_cast<DHPDEV>(pdev);
}

void completePdev(DHPDEV dhpdev, HDEV hdev) { reinterpret_cast<FixturePdev*>(dhpdev)->hdev = hdev; }

void disablePdev(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<FixturePdev*>(dhpdev);
    EngDeletePalette(pdev->palette);
    delete pdev;
}

// A white page the engine draws on.
HSURF enableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<FixturePdev*>(dhpdev);
    const SIZEL size{static_cast<LONG>(pdev->page.cx), static_cast<LONG>(pdev->page.cy)};
    HBITMAP bitmap = EngCreateBitmap(size, 0, BMF_32BPP, BMF_TOPDOWN, nullptr);
    if (!bitmap) return nullptr;
    pdev->surface = reinterpret_cast<HSURF>(bitmap);
    if (SURFOBJ* so = EngLockSurface(pdev->surface)) {
        std::memset(so->pvBits, 0xff, static_cast<size_t>(so->cjBits));
        EngUnlockSurface(so);
    }
    EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_TEXTOUT);
    return pdev->surface;
}

void disableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<FixturePdev*>(dhpdev);
    if (pdev->surface) EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
}

BOOL startDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL endDoc(SURFOBJ*, FLONG) { return TRUE; }
BOOL startPage(SURFOBJ*) { return TRUE; }
BOOL sendPage(SURFOBJ*) { return TRUE; }

ULONG escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    if (iEsc == QUERYESCSUPPORT) {
        DWORD asked = 0;
        if (cjIn >= 4) std::memcpy(&asked, pvIn, 4);
        return asked == kWatermarkModeEscape || asked == kGetSettings || asked == kGetSettingsSize ? 1 : 0;
    }
    ULONG size = 0;
    const BYTE* blob = settingsBlob(size);
    if (iEsc == kGetSettingsSize) return blob ? size : 0;
    if (iEsc == kGetSettings) {
        if (!blob || !pvOut) return 0;
        std::memcpy(pvOut, blob, cjOut < size ? cjOut : size);
        return 1;
    }
    if (iEsc != kWatermarkModeEscape) return 0;
    recordEscape(iEsc, cjIn, pvIn);
    return 1;
}

// Each text: its glyph count, its box and the em height and turn of its
// font on the device, to the test program; then the engine draws it.
BOOL textOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL* origin, MIX mix) {
    using Sink = void (*)(ULONG, const RECTL*, const XFORML*, ULONG);
    if (auto sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "wmFixtureRecordText"))) {
        XFORML xform{};
        XFORMOBJ* xo = pfo ? FONTOBJ_pxoGetXform(pfo) : nullptr;
        if (xo) XFORMOBJ_iGetXform(xo, &xform);
        IFIMETRICS* ifi = pfo ? FONTOBJ_pifi(pfo) : nullptr;
        sink(pstro ? pstro->cGlyphs : 0, pstro ? &pstro->rclBkGround : nullptr, &xform, ifi ? ifi->fwdUnitsPerEm : 0);
    }
    return EngTextOut(pso, pstro, pfo, pco, extra, opaque, fore, back, origin, mix);
}

DRVFN g_functions[] = {
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(&textOut)},
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(&enablePdev)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(&completePdev)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(&disablePdev)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(&enableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(&disableSurface)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&startDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&endDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&startPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&sendPage)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&escape)},
};

extern "C" BOOL DrvEnableDriver(ULONG, ULONG cj, DRVENABLEDATA* pded) noexcept {
    if (cj < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof(g_functions) / sizeof(g_functions[0]);
    pded->pdrvfn = g_functions;
    return TRUE;
}

extern "C" void DrvDisableDriver() noexcept {}

extern "C" BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) noexcept {
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = sizeof(DWORD);
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD one = 1;
    std::memcpy(pBuffer, &one, sizeof one);
    return TRUE;
}

const dx::ModuleExport kExports[] = {
    {"DrvEnableDriver", 2, reinterpret_cast<void*>(&DrvEnableDriver)},
    {"DrvDisableDriver", 3, reinterpret_cast<void*>(&DrvDisableDriver)},
    {"DrvQueryDriverInfo", 4, reinterpret_cast<void*>(&DrvQueryDriverInfo)},
};

}  // namespace

DX_MODULE("WMFIXDRV.DLL", nullptr, nullptr, kExports);
