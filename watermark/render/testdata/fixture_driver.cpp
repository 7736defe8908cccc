// WMFIXDRV.DLL: a printer graphics driver for the renderer's tests. Its
// surface is an engine bitmap of a small page (850 x 1100 at 100 dots an
// inch), so everything drawn on its DC lands in pixels; it knows the
// watermark-mode escape and hands each one it is sent to the test program.
// A DEVMODE asking for monochrome (dmColor 1) makes it a two-colour device.
#include <dx/module.h>
#include <win/devmode.h>
#include <win/engraster.h>
#include <win/errors.h>
#include <win/winddi.h>

#include <dlfcn.h>

#include <cstring>

namespace {

constexpr ULONG kWatermarkModeEscape = 15005;
constexpr SIZEL kPageSize{850, 1100};

struct FixturePdev {
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
};

// The test program's sink of the escapes' bytes, when it has one.
void recordEscape(ULONG escape, ULONG size, const void* bytes) {
    using Sink = void (*)(ULONG, ULONG, const void*);
    if (auto sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "wmFixtureRecordEscape"))) sink(escape, size, bytes);
}

DHPDEV enablePdev(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* di, HDEV hdev,
                  LPWSTR, HANDLE) {
    auto* pdev = new FixturePdev;
    pdev->hdev = hdev;
    const bool mono = pdm && (pdm->dmFields & DM_COLOR) && pdm->dmColor == DMCOLOR_MONOCHROME;
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    gi.ulHorzSize = static_cast<ULONG>(-215900);
    gi.ulVertSize = static_cast<ULONG>(-279400);
    gi.ulHorzRes = static_cast<ULONG>(kPageSize.cx);
    gi.ulVertRes = static_cast<ULONG>(kPageSize.cy);
    gi.cBitsPixel = mono ? 1 : 32;
    gi.cPlanes = 1;
    gi.ulNumColors = mono ? 2 : 0xffffffffu;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 100;
    gi.ulAspectX = gi.ulAspectY = 100;
    gi.ulAspectXY = 141;
    gi.szlPhysSize = kPageSize;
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
    HBITMAP bitmap = EngCreateBitmap(kPageSize, 0, BMF_32BPP, BMF_TOPDOWN, nullptr);
    if (!bitmap) return nullptr;
    pdev->surface = reinterpret_cast<HSURF>(bitmap);
    if (SURFOBJ* so = EngLockSurface(pdev->surface)) {
        std::memset(so->pvBits, 0xff, static_cast<size_t>(so->cjBits));
        EngUnlockSurface(so);
    }
    EngAssociateSurface(pdev->surface, pdev->hdev, 0);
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

ULONG escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
    if (iEsc == QUERYESCSUPPORT) {
        DWORD asked = 0;
        if (cjIn >= 4) std::memcpy(&asked, pvIn, 4);
        return asked == kWatermarkModeEscape ? 1 : 0;
    }
    if (iEsc != kWatermarkModeEscape) return 0;
    recordEscape(iEsc, cjIn, pvIn);
    return 1;
}

DRVFN g_functions[] = {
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
