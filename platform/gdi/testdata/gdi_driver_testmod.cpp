// DXGDIDRV.DLL: a printer graphics driver that records every call GDI makes
// into the test program and answers with a small, fixed device.
#include "dx/handles.h"
#include "dx/module.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/winddi.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Recorder = void (*)(const char* line);

void record(const std::string& line) {
    if (auto sink = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxgdiTestRecord"))) sink(line.c_str());
}

constexpr DWORD kPdevMagic = 0x56454450;  // "PDEV"

struct TestPdev {
    DWORD magic = kPdevMagic;
    int id = 0;
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
    HANDLE printer = nullptr;
    SIZEL size{};
};

int g_nextPdev = 1;

TestPdev* pdevOf(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<TestPdev*>(dhpdev);
    return pdev && pdev->magic == kPdevMagic ? pdev : nullptr;
}

std::string idOf(DHPDEV dhpdev) {
    TestPdev* pdev = pdevOf(dhpdev);
    return pdev ? "pdev" + std::to_string(pdev->id) : "bad";
}

std::string idOf(SURFOBJ* so) {
    if (!so) return "noso";
    TestPdev* pdev = pdevOf(so->dhpdev);
    bool own = pdev && so->hsurf == pdev->surface && so->hdev == pdev->hdev;
    return idOf(so->dhpdev) + (own ? "" : "/foreign");
}

std::string text(LPCWSTR s) { return s ? dx::utf16ToUtf8(dx::wideView(s)) : "null"; }

std::string hex(DWORD v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%x", v);
    return buffer;
}

DHPDEV enablePdev(DEVMODEW* pdm, LPWSTR logAddress, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* di,
                  HDEV hdev, LPWSTR deviceName, HANDLE printer) {
    auto* pdev = new TestPdev;
    pdev->id = g_nextPdev++;
    pdev->printer = printer;
    bool landscape = pdm && (pdm->dmFields & 0x1u) && pdm->dmOrientation == 2;
    pdev->size = landscape ? SIZEL{3508, 2480} : SIZEL{2480, 3508};
    record("EnablePDEV " + idOf(reinterpret_cast<DHPDEV>(pdev)) + " dm=" + (pdm ? hex(pdm->dmFields) : "null") +
           " size=" + (pdm ? std::to_string(pdm->dmSize) + "+" + std::to_string(pdm->dmDriverExtra) : "-") +
           " log=" + text(logAddress) + " device=" + text(deviceName) + " printer=" + hex(dx::handleToSlot(printer)) +
           " caps=" + std::to_string(cjCaps) + " info=" + std::to_string(cjDevInfo) + " hdev=" + (hdev ? "yes" : "no"));
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    gi.ulHorzSize = static_cast<ULONG>(-(landscape ? 297000 : 210000));
    gi.ulVertSize = static_cast<ULONG>(-(landscape ? 210000 : 297000));
    gi.ulHorzRes = static_cast<ULONG>(pdev->size.cx);
    gi.ulVertRes = static_cast<ULONG>(pdev->size.cy);
    gi.cBitsPixel = 24;
    gi.cPlanes = 1;
    gi.ulNumColors = 8;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
    gi.flTextCaps = 0x19f7;
    gi.ulAspectX = gi.ulAspectY = 300;
    gi.ulAspectXY = 424;
    gi.ptlPhysOffset = POINTL{50, 60};
    gi.szlPhysSize = SIZEL{pdev->size.cx + 100, pdev->size.cy + 120};
    std::memcpy(caps, &gi, cjCaps < sizeof(gi) ? cjCaps : sizeof(gi));
    DEVINFO info{};
    info.flGraphicsCaps = 0x211f;
    info.cFonts = 3;
    info.iDitherFormat = BMF_24BPP;
    pdev->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    info.hpalDefault = pdev->palette;
    std::memcpy(di, &info, cjDevInfo < sizeof(info) ? cjDevInfo : sizeof(info));
    return reinterpret_cast<DHPDEV>(pdev);
}

void completePdev(DHPDEV dhpdev, HDEV hdev) {
    if (TestPdev* pdev = pdevOf(dhpdev)) pdev->hdev = hdev;
    record("CompletePDEV " + idOf(dhpdev));
}

BOOL resetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
    record("ResetPDEV " + idOf(oldPdev) + " " + idOf(newPdev));
    return TRUE;
}

void disablePdev(DHPDEV dhpdev) {
    record("DisablePDEV " + idOf(dhpdev));
    if (TestPdev* pdev = pdevOf(dhpdev)) {
        EngDeletePalette(pdev->palette);
        pdev->magic = 0;
        delete pdev;
    }
}

HSURF enableSurface(DHPDEV dhpdev) {
    TestPdev* pdev = pdevOf(dhpdev);
    if (!pdev) return nullptr;
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), pdev->size, BMF_24BPP);
    BOOL associated = EngAssociateSurface(pdev->surface, pdev->hdev, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT);
    record("EnableSurface " + idOf(dhpdev) + (associated ? "" : " unassociated"));
    return pdev->surface;
}

void disableSurface(DHPDEV dhpdev) {
    record("DisableSurface " + idOf(dhpdev));
    if (TestPdev* pdev = pdevOf(dhpdev)) {
        EngDeleteSurface(pdev->surface);
        pdev->surface = nullptr;
    }
}

BOOL startDoc(SURFOBJ* so, LPWSTR name, DWORD jobId) {
    record("StartDoc " + idOf(so) + " name=" + text(name) + " job=" + std::to_string(jobId));
    return TRUE;
}

BOOL endDoc(SURFOBJ* so, FLONG fl) {
    record("EndDoc " + idOf(so) + " fl=" + std::to_string(fl));
    return TRUE;
}

BOOL startPage(SURFOBJ* so) {
    record("StartPage " + idOf(so) + " " + std::to_string(so->sizlBitmap.cx) + "x" + std::to_string(so->sizlBitmap.cy));
    return TRUE;
}

// Each page leaves one line in the job.
BOOL sendPage(SURFOBJ* so) {
    record("SendPage " + idOf(so));
    TestPdev* pdev = pdevOf(so->dhpdev);
    char line[] = "page\n";
    DWORD written = 0;
    if (pdev) EngWritePrinter(pdev->printer, line, 5, &written);  // the tests' own printer has no job to write to
    return TRUE;
}

// QUERYESCSUPPORT knows 4096; 4096 copies its input to its output.
ULONG escape(SURFOBJ* so, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    record("Escape " + idOf(so) + " " + std::to_string(iEsc) + " in=" + std::to_string(cjIn) + " out=" + std::to_string(cjOut));
    if (iEsc == QUERYESCSUPPORT) {
        DWORD asked = 0;
        if (cjIn >= 4) std::memcpy(&asked, pvIn, 4);
        return asked == 4096 ? 1 : 0;
    }
    if (iEsc == 4096) {
        ULONG n = cjIn < cjOut ? cjIn : cjOut;
        if (n) std::memcpy(pvOut, pvIn, n);
        return 7;
    }
    return 0;
}

// Records the clip it was given, enumerated.
ULONG drawEscape(SURFOBJ* so, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID) {
    std::string line = "DrawEscape " + idOf(so) + " " + std::to_string(iEsc) + " in=" + std::to_string(cjIn);
    if (iEsc == QUERYESCSUPPORT) {
        record(line);
        return 0;
    }
    ULONG count = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    struct {
        ULONG c;
        RECTL r[4];
    } rects{};
    CLIPOBJ_bEnum(pco, sizeof(rects), &rects.c);
    line += " clip=" + std::to_string(pco->iDComplexity) + " n=" + std::to_string(count);
    for (ULONG i = 0; i < rects.c; ++i) line += " " + std::to_string(rects.r[i].right) + "x" + std::to_string(rects.r[i].bottom);
    line += prcl ? " rect=" + std::to_string(prcl->right) + "x" + std::to_string(prcl->bottom) : "";
    record(line);
    return 5;
}

void disableDriver() { record("DisableDriver"); }

DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(&enablePdev)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(&completePdev)},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(&resetPdev)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(&disablePdev)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(&enableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(&disableSurface)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&startDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&endDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&startPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&sendPage)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&escape)},
    {INDEX_DrvDrawEscape, reinterpret_cast<PFN>(&drawEscape)},
    {INDEX_DrvDisableDriver, reinterpret_cast<PFN>(&disableDriver)},
};

extern "C" BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) noexcept {
    record("EnableDriver " + hex(iEngineVersion) + " " + std::to_string(cj));
    if (cj < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof(g_functions) / sizeof(g_functions[0]);
    pded->pdrvfn = g_functions;
    return TRUE;
}

extern "C" void DrvDisableDriver() noexcept { disableDriver(); }

extern "C" BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) noexcept {
    record("QueryDriverInfo " + std::to_string(dwMode));
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = sizeof(DWORD);
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD one = 1;
    std::memcpy(pBuffer, &one, sizeof(one));
    return TRUE;
}

const dx::ModuleExport kExports[] = {
    {"DrvEnableDriver", 2, reinterpret_cast<void*>(&DrvEnableDriver)},
    {"DrvDisableDriver", 3, reinterpret_cast<void*>(&DrvDisableDriver)},
    {"DrvQueryDriverInfo", 4, reinterpret_cast<void*>(&DrvQueryDriverInfo)},
};

}  // namespace

DX_MODULE("DXGDIDRV.DLL", nullptr, nullptr, kExports);
