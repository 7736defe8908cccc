// DXGDIDRV.DLL: a printer graphics driver that records every call GDI makes
// into the test program and answers with a small, fixed device.
#include "gdi_driver_text.h"

#include "dx/handles.h"
#include "dx/module.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/engraster.h"
#include "win/winddi.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Recorder = void (*)(const char* line);

// Looks the sink up in the running program at each call, so the module needs no link to the test
// program. Where the symbol is absent the line is dropped and the driver works on. The sink gets a
// pointer into line, valid only during the call.
void record(const std::string& line) {
    if (auto sink = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxgdiTestRecord"))) sink(line.c_str());
}

// The test program chooses the drawing calls the surface hooks and those
// the driver refuses (answers FALSE to).
constexpr FLONG kDefaultHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;

FLONG surfaceHooks() {
    using Hooks = FLONG (*)();
    // Asked each time a surface is enabled, so a test must set its choice before the engine
    // enables the surface. Later changes do not touch a surface that already exists.
    auto hooks = reinterpret_cast<Hooks>(dlsym(RTLD_DEFAULT, "dxgdiTestHooks"));
    return hooks ? hooks() : kDefaultHooks;
}

// Béziers, both fill modes and more, unless the test says otherwise.
FLONG graphicsCaps() {
    using Caps = FLONG (*)();
    // Read while a PDEV is being enabled, so a new answer reaches only the devices enabled after
    // it.
    auto caps = reinterpret_cast<Caps>(dlsym(RTLD_DEFAULT, "dxgdiTestGraphicsCaps"));
    return caps ? caps() : 0x211f;
}

// The index is one of the INDEX_Drv values that g_functions also uses. Without the test program's
// symbol nothing is refused.
bool refuses(ULONG index) {
    using Refuses = BOOL (*)(ULONG);
    auto refusal = reinterpret_cast<Refuses>(dlsym(RTLD_DEFAULT, "dxgdiTestRefuses"));
    return refusal && refusal(index);
}

constexpr DWORD kPdevMagic = 0x56454450;  // "PDEV"

// The state of one device, made by enablePdev and freed by disablePdev. The engine holds it as an
// opaque DHPDEV and passes it back. It fills up in steps: hdev arrives with completePdev, surface
// with enableSurface.
struct TestPdev {
    // Lets pdevOf tell a live device from some other pointer; disablePdev clears it before the
    // memory goes.
    DWORD magic = kPdevMagic;
    int id = 0;
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
    // The spooler handle passed to enablePdev. sendPage writes through it, and this driver never
    // closes it.
    HANDLE printer = nullptr;
    SIZEL size{};
};

// Grows by one with each enablePdev and is not reset here, so the ids in the log follow the order
// in which devices were enabled.
int g_nextPdev = 1;

// Every use of a DHPDEV as a TestPdev goes through this check. Callers get null for a null handle
// or a wrong magic and must allow for it.
TestPdev* pdevOf(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<TestPdev*>(dhpdev);
    return pdev && pdev->magic == kPdevMagic ? pdev : nullptr;
}

std::string idOf(DHPDEV dhpdev) {
    TestPdev* pdev = pdevOf(dhpdev);
    return pdev ? "pdev" + std::to_string(pdev->id) : "bad";
}

// Names the device a surface belongs to and marks it "/foreign" unless both its surface handle and
// its HDEV are the ones the device recorded. The device's own surface prints as "pdev1"; another
// surface carrying the same DHPDEV prints as "pdev1/foreign".
std::string idOf(SURFOBJ* so) {
    if (!so) return "noso";
    TestPdev* pdev = pdevOf(so->dhpdev);
    bool own = pdev && so->hsurf == pdev->surface && so->hdev == pdev->hdev;
    return idOf(so->dhpdev) + (own ? "" : "/foreign");
}

std::string text(LPCWSTR s) { return s ? dx::utf16ToUtf8(dx::wideView(s)) : "null"; }

// Prints without prefix or leading zeros, so 0x00060504 becomes "60504". Tests that search for a
// value must use this form. Eight digits and the terminator fit the buffer.
std::string hex(DWORD v) {
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%x", v);
    return buffer;
}

// Creates the device and describes it to the engine in GDIINFO and DEVINFO. The HDEV passed here
// is only logged as present or absent; the one that is kept comes with completePdev.
DHPDEV enablePdev(DEVMODEW* pdm, LPWSTR logAddress, ULONG, HSURF*, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* di,
                  HDEV hdev, LPWSTR deviceName, HANDLE printer) {
    auto* pdev = new TestPdev;
    pdev->id = g_nextPdev++;
    pdev->printer = printer;
    // The orientation counts only if dmFields marks it as set. Without a DEVMODE the page is
    // portrait.
    bool landscape = pdm && (pdm->dmFields & 0x1u) && pdm->dmOrientation == 2;
    // A4 at 300 dots per inch: 210 mm / 25.4 * 300 is about 2480, and 297 mm gives about 3508.
    pdev->size = landscape ? SIZEL{3508, 2480} : SIZEL{2480, 3508};
    // Needs the id assigned above. The printer handle is logged as its slot number, not as a
    // pointer.
    record("EnablePDEV " + idOf(reinterpret_cast<DHPDEV>(pdev)) + " dm=" + (pdm ? hex(pdm->dmFields) : "null") +
           " size=" + (pdm ? std::to_string(pdm->dmSize) + "+" + std::to_string(pdm->dmDriverExtra) : "-") +
           " log=" + text(logAddress) + " device=" + text(deviceName) + " printer=" + hex(dx::handleToSlot(printer)) +
           " caps=" + std::to_string(cjCaps) + " info=" + std::to_string(cjDevInfo) + " hdev=" + (hdev ? "yes" : "no"));
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    // Sizes in micrometres, 210 mm by 297 mm in portrait, stored negated to set them apart from
    // millimetres. They must swap with the orientation just as the pixel size does.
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
    // The diagonal of the two aspect values: the root of 300 * 300 + 300 * 300 is 424.26, cut to
    // 424.
    gi.ulAspectXY = 424;
    gi.ptlPhysOffset = POINTL{50, 60};
    // The whole sheet is the printable area plus the offset on both sides: 50 twice across and 60
    // twice down, so portrait gives 2580 by 3628.
    gi.szlPhysSize = SIZEL{pdev->size.cx + 100, pdev->size.cy + 120};
    // Copies no more than the caller's buffer holds. A caller with a shorter structure gets its
    // leading part, and one with a longer structure keeps its extra bytes unchanged.
    std::memcpy(caps, &gi, cjCaps < sizeof(gi) ? cjCaps : sizeof(gi));
    DEVINFO info{};
    info.flGraphicsCaps = graphicsCaps();
    info.cFonts = 3;
    info.iDitherFormat = BMF_24BPP;
    // Created for this device and handed to the engine as its default palette. It has to live as
    // long as the device, so disablePdev deletes it.
    pdev->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    info.hpalDefault = pdev->palette;
    std::memcpy(di, &info, cjDevInfo < sizeof(info) ? cjDevInfo : sizeof(info));
    return reinterpret_cast<DHPDEV>(pdev);
}

// Stores the engine's handle for the device. It must run before enableSurface, which associates
// the new surface with this handle, and idOf compares surfaces against it.
void completePdev(DHPDEV dhpdev, HDEV hdev) {
    if (TestPdev* pdev = pdevOf(dhpdev)) pdev->hdev = hdev;
    record("CompletePDEV " + idOf(dhpdev));
}

// Carries nothing over from the old device; the line only shows which two devices the engine
// paired.
BOOL resetPdev(DHPDEV oldPdev, DHPDEV newPdev) {
    record("ResetPDEV " + idOf(oldPdev) + " " + idOf(newPdev));
    return TRUE;
}

void disablePdev(DHPDEV dhpdev) {
    // Logged first, because idOf reads the id out of the memory that is freed below.
    record("DisablePDEV " + idOf(dhpdev));
    if (TestPdev* pdev = pdevOf(dhpdev)) {
        EngDeletePalette(pdev->palette);
        pdev->magic = 0;
        delete pdev;
    }
}

// Creates the device's surface and ties it to the HDEV with the hooks the test chose. A DHPDEV
// that pdevOf rejects yields no surface and no log line.
HSURF enableSurface(DHPDEV dhpdev) {
    TestPdev* pdev = pdevOf(dhpdev);
    if (!pdev) return nullptr;
    // A device-managed surface: the engine keeps no pixels for it, and drawing reaches the driver
    // as calls. The device itself serves as the surface's driver handle.
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), pdev->size, BMF_24BPP);
    // The association tells the engine which drawing calls to send here. If it fails, the log says
    // "unassociated" and the surface is returned all the same.
    BOOL associated = EngAssociateSurface(pdev->surface, pdev->hdev, surfaceHooks());
    record("EnableSurface " + idOf(dhpdev) + (associated ? "" : " unassociated"));
    return pdev->surface;
}

void disableSurface(DHPDEV dhpdev) {
    record("DisableSurface " + idOf(dhpdev));
    if (TestPdev* pdev = pdevOf(dhpdev)) {
        EngDeleteSurface(pdev->surface);
        // The device outlives its surface. With the handle cleared, a later surface can take its
        // place and the deleted one no longer counts as the device's own.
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
    // The size comes from the surface, not from the TestPdev, so the log shows what the engine
    // carried over: 2480x3508 for a portrait page.
    record("StartPage " + idOf(so) + " " + std::to_string(so->sizlBitmap.cx) + "x" + std::to_string(so->sizlBitmap.cy));
    return TRUE;
}

// Each page leaves one line in the job.
BOOL sendPage(SURFOBJ* so) {
    record("SendPage " + idOf(so));
    TestPdev* pdev = pdevOf(so->dhpdev);
    char line[] = "page\n";
    DWORD written = 0;
    // Five bytes, without the terminating null. The result is not looked at, so a failed write
    // does not fail the page.
    if (pdev) EngWritePrinter(pdev->printer, line, 5, &written);  // the tests' own printer has no job to write to
    return TRUE;
}

// QUERYESCSUPPORT knows 4096; 4096 copies its input to its output.
ULONG escape(SURFOBJ* so, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    record("Escape " + idOf(so) + " " + std::to_string(iEsc) + " in=" + std::to_string(cjIn) + " out=" + std::to_string(cjOut));
    if (iEsc == QUERYESCSUPPORT) {
        DWORD asked = 0;
        // An input too short for a number leaves asked at 0, which is answered as not supported.
        if (cjIn >= 4) std::memcpy(&asked, pvIn, 4);
        return asked == 4096 ? 1 : 0;
    }
    if (iEsc == 4096) {
        // The shorter of the two buffers limits the copy. The return value is 7 however many bytes
        // were copied, even none.
        ULONG n = cjIn < cjOut ? cjIn : cjOut;
        if (n) std::memcpy(pvOut, pvIn, n);
        return 7;
    }
    return 0;
}

// Records the clip it was given, enumerated.
ULONG drawEscape(SURFOBJ* so, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID) {
    std::string line = "DrawEscape " + idOf(so) + " " + std::to_string(iEsc) + " in=" + std::to_string(cjIn);
    // A support query is answered before the clip is touched, since it draws nothing.
    if (iEsc == QUERYESCSUPPORT) {
        record(line);
        return 0;
    }
    ULONG count = CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    // The layout CLIPOBJ_bEnum fills: a count, then the rectangles. One call is made, so at most
    // four rectangles reach the log, while n is what CLIPOBJ_cEnumStart returned.
    struct {
        ULONG c;
        RECTL r[4];
    } rects{};
    CLIPOBJ_bEnum(pco, sizeof(rects), &rects.c);
    line += " clip=" + std::to_string(pco->iDComplexity) + " n=" + std::to_string(count);
    // Only the right and bottom edges are logged, so a clip of 0,0-100,50 prints as 100x50.
    for (ULONG i = 0; i < rects.c; ++i) line += " " + std::to_string(rects.r[i].right) + "x" + std::to_string(rects.r[i].bottom);
    line += prcl ? " rect=" + std::to_string(prcl->right) + "x" + std::to_string(prcl->bottom) : "";
    record(line);
    return 5;
}

// ---- Drawing: every object the engine hands over, enumerated ----------------

std::string number(double v) {
    // Six significant digits without trailing zeros: 2480.0 prints as 2480 and 1.5 as 1.5.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.6g", v);
    return buffer;
}

std::string point(POINTFIX p) { return number(p.x / 16.0) + "," + number(p.y / 16.0); }

std::string rect(const RECTL& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// Each record: its PD_ flags as letters (Begin, End, Close, Bézier), then its points.
std::string pathText(PATHOBJ* ppo) {
    std::string out = "path[curves=" + std::to_string(ppo->cCurves) + (ppo->fl & PO_BEZIERS ? " beziers" : "") + "]";
    // Starts again at the first record, so the text does not depend on earlier reads of the same
    // path.
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd{};
    BOOL more = TRUE;
    while (more) {
        // The call that returns FALSE may still deliver the last record, so the points are printed
        // before the loop tests more. An empty path delivers no points and ends at the check
        // below.
        more = PATHOBJ_bEnum(ppo, &pd);
        if (!pd.count) break;
        out += " ";
        if (pd.flags & PD_BEGINSUBPATH) out += "B";
        if (pd.flags & PD_BEZIERS) out += "Z";
        if (pd.flags & PD_CLOSEFIGURE) out += "C";
        if (pd.flags & PD_ENDSUBPATH) out += "E";
        // A single record holding a whole closed figure of straight lines prints as "BCE", its
        // points and a semicolon.
        for (ULONG i = 0; i < pd.count; ++i) out += " " + point(pd.pptfx[i]);
        out += ";";
    }
    return out;
}

std::string clipText(CLIPOBJ* pco) {
    if (!pco) return "clip=none";
    // iUniq is reduced to "set" or "0", so that log lines do not hang on the number the engine
    // happened to give.
    std::string out = "clip=" + std::to_string(pco->iDComplexity) + " uniq=" + (pco->iUniq ? "set" : "0");
    // A trivial clip cuts nothing off, so there are no bounds or rectangles to report.
    if (pco->iDComplexity == DC_TRIVIAL) return out;
    out += " bounds=" + rect(pco->rclBounds);
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    struct {
        ULONG c;
        RECTL r[8];
    } rects{};
    ULONG count = 0;
    BOOL more = TRUE;
    while (more) {
        more = CLIPOBJ_bEnum(pco, sizeof(rects), &rects.c);
        // Each call overwrites the buffer of eight, so the counts are added up. Batches of 8, 8
        // and 4 give rects=20. The last batch comes with a FALSE return and is counted too.
        count += rects.c;
    }
    return out + " rects=" + std::to_string(count);
}

// The realisation this driver makes: the hatch index and the two colours
// of its translation.
struct TestRbrush {
    ULONG hatch;
    ULONG zero;
    ULONG one;
    // These and the format stay 0 for a brush that came without a pattern.
    LONG width, height;
    ULONG format;
};

std::string brushText(BRUSHOBJ* pbo) {
    if (!pbo) return "brush=none";
    // Any other value is a solid colour the driver can use directly, with no realisation.
    // 0xffffffff marks a brush that needs one.
    if (pbo->iSolidColor != 0xffffffffu) return "brush=" + hex(pbo->iSolidColor);
    // If the brush has no realisation yet, the engine calls realizeBrush from inside this call.
    // Its RealizeBrush line is therefore logged before the drawing line that is being built here.
    auto* rb = static_cast<TestRbrush*>(BRUSHOBJ_pvGetRbrush(pbo));
    // Null when realizeBrush returned FALSE, for example because the test refuses it.
    if (!rb) return "brush=unrealized";
    return "brush=hatch" + std::to_string(rb->hatch) + "(" + hex(rb->zero) + "," + hex(rb->one) + ")";
}

std::string xformText(XFORMOBJ* pxo) {
    XFORML m{};
    ULONG kind = XFORMOBJ_iGetXform(pxo, &m);
    if (kind == DDI_ERROR_XFORM) return "xform=bad";
    return "xform=" + std::to_string(kind) + "[" + number(m.eM11) + " " + number(m.eM12) + " " + number(m.eM21) + " " +
           number(m.eM22) + " " + number(m.eDx) + " " + number(m.eDy) + "]";
}

std::string lineText(LINEATTRS* la) {
    if (!la) return "line=none";
    // Width and style entries are unions: floating point for geometric lines, whole numbers for
    // cosmetic ones. Reading the wrong member would print the bits of one as the other.
    bool geometric = la->fl & LA_GEOMETRIC;
    std::string out = "line=" + hex(la->fl) + " join=" + std::to_string(la->iJoin) + " cap=" + std::to_string(la->iEndCap) +
                      " width=" + (geometric ? number(la->elWidth.e) : std::to_string(la->elWidth.l)) +
                      " miter=" + number(la->eMiterLimit) + " style=";
    for (ULONG i = 0; i < la->cstyle; ++i) {
        out += (i ? "," : "") + (geometric ? number(la->pstyle[i].e) : std::to_string(la->pstyle[i].l));
    }
    return out;
}

std::string originText(POINTL* p) { return p ? "org=" + std::to_string(p->x) + "," + std::to_string(p->y) : "org=none"; }

// The call's line, and FALSE when the test refuses it.
BOOL answer(ULONG index, const std::string& line) {
    // Asked once per call, after the caller has built the whole line. A refused call is logged
    // too, so a test can see the attempt and then what the engine does instead.
    bool refused = refuses(index);
    record(line + (refused ? " refused" : ""));
    return refused ? FALSE : TRUE;
}

BOOL strokePath(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* org, LINEATTRS* la, MIX mix) {
    return answer(INDEX_DrvStrokePath, "StrokePath " + idOf(so) + " " + pathText(ppo) + " " + clipText(pco) + " " + xformText(pxo) +
                                           " " + brushText(pbo) + " " + originText(org) + " " + lineText(la) + " mix=" + hex(mix));
}

BOOL fillPath(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix, FLONG options) {
    return answer(INDEX_DrvFillPath, "FillPath " + idOf(so) + " " + pathText(ppo) + " " + clipText(pco) + " " + brushText(pbo) + " " +
                                         originText(org) + " mix=" + hex(mix) + " fill=" + std::to_string(options));
}

// Both brushes print in the same form, so the prefixes "stroke:" and "fill:" are what tests search
// for to tell them apart. The single origin serves both.
BOOL strokeAndFillPath(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* stroke, LINEATTRS* la, BRUSHOBJ* fill,
                       POINTL* org, MIX mix, FLONG options) {
    return answer(INDEX_DrvStrokeAndFillPath, "StrokeAndFillPath " + idOf(so) + " " + pathText(ppo) + " " + clipText(pco) + " " +
                                                  xformText(pxo) + " stroke:" + brushText(stroke) + " " + lineText(la) +
                                                  " fill:" + brushText(fill) + " " + originText(org) + " mix=" + hex(mix) +
                                                  " fill=" + std::to_string(options));
}

BOOL paint(SURFOBJ* so, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix) {
    return answer(INDEX_DrvPaint, "Paint " + idOf(so) + " " + clipText(pco) + " " + brushText(pbo) + " " + originText(org) +
                                      " mix=" + hex(mix));
}

// A surface a blit reads: the device, or an engine bitmap's format, size
// and row order.
std::string surfaceText(const char* name, SURFOBJ* so) {
    std::string out = std::string(name) + "=";
    if (!so) return out + "none";
    // Anything that is not an engine bitmap is named by its device. A top-down one-bit bitmap of 8
    // by 8 prints as "bmf1:8x8td".
    if (so->iType != STYPE_BITMAP) return out + idOf(so);
    return out + "bmf" + std::to_string(so->iBitmapFormat) + ":" + std::to_string(so->sizlBitmap.cx) + "x" +
           std::to_string(so->sizlBitmap.cy) + (so->fjBitmap & BMF_TOPDOWN ? "td" : "bu");
}

// The translation's kind and palettes, its first table entries, or what
// it makes of 0xff.
std::string xlateText(XLATEOBJ* pxlo) {
    if (!pxlo) return "xlate=none";
    std::string out = "xlate=" + hex(pxlo->flXlate) + " types=" + std::to_string(pxlo->iSrcType) + ">" + std::to_string(pxlo->iDstType);
    if (pxlo->flXlate & XO_TABLE) {
        out += " table=" + std::to_string(pxlo->cEntries) + ":";
        // At most four entries are shown, to keep the lines short; the full count stands before
        // the colon.
        for (ULONG i = 0; i < pxlo->cEntries && i < 4; ++i) out += (i ? "," : "") + hex(pxlo->pulXlate[i]);
    } else {
        out += " ff=" + hex(XLATEOBJ_iXlate(pxlo, 0xff));
    }
    // Both palettes are asked with no buffer and a count of zero, so only the returned numbers are
    // printed.
    return out + " pal=" + std::to_string(XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, 0, nullptr)) + "," +
           std::to_string(XLATEOBJ_cGetPalette(pxlo, XO_DESTPALETTE, 0, nullptr));
}

std::string pointText(const char* name, POINTL* p) {
    return std::string(name) + "=" + (p ? std::to_string(p->x) + "," + std::to_string(p->y) : "none");
}

// The source and mask origins are printed only along with their surfaces, as they mean nothing
// without them. The rectangle is required and read without a check.
BOOL bitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prcl, POINTL* srcOrg, POINTL* maskOrg,
            BRUSHOBJ* pbo, POINTL* org, ROP4 rop4) {
    return answer(INDEX_DrvBitBlt, "BitBlt " + idOf(trg) + " " + surfaceText("src", src) + " " + surfaceText("mask", mask) + " " +
                                       clipText(pco) + " " + xlateText(pxlo) + " rect=" + rect(*prcl) + " " +
                                       (src ? pointText("from", srcOrg) + " " : "") + (mask ? pointText("maskat", maskOrg) + " " : "") +
                                       brushText(pbo) + " " + originText(org) + " rop4=" + hex(rop4));
}

// The first pixel of a one-bit to 32-bit bitmap at (x, y), its bytes low first.
std::string pixelText(SURFOBJ* so, LONG x, LONG y) {
    // A position outside the bitmap, or a surface without engine pixels, gives "-" and no memory
    // is read.
    if (!so || so->iType != STYPE_BITMAP || x < 0 || y < 0 || x >= so->sizlBitmap.cx || y >= so->sizlBitmap.cy) return "-";
    // lDelta is negative for bottom-up bitmaps, where pvScan0 is still the top row. The signed
    // cast keeps the step backwards intact.
    const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta;
    // Indexed by the BMF_ format number, from one bit at 1 to 32 bits at 6. Later formats are
    // compressed and get 0 bits, which the next step turns into "0".
    static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
    int bits = so->iBitmapFormat <= BMF_32BPP ? kBits[so->iBitmapFormat] : 0;
    // Pixels within a byte run from the high bits down. At four bits, x = 3 starts at bit 12: byte
    // 1, shifted by 8 - 4 - 4 = 0, which is the low half of that byte.
    if (bits < 8) return hex((row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1));
    DWORD v = 0;
    // Copies one to four bytes over a zeroed value, so a 24-bit pixel leaves the top byte 0.
    std::memcpy(&v, row + static_cast<size_t>(x) * (bits / 8), static_cast<size_t>(bits / 8));
    return hex(v);
}

// A copy onto the device records the first pixel it writes; a copy from
// the device (the engine reading its destination) answers white, as a
// device that keeps no pixels does.
BOOL copyBits(SURFOBJ* dest, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prcl, POINTL* from) {
    std::string line = "CopyBits " + surfaceText("dst", dest) + " " + surfaceText("src", src) + " " + clipText(pco) + " " +
                       xlateText(pxlo) + " rect=" + rect(*prcl) + " " + pointText("from", from);
    if (src && src->iType != STYPE_BITMAP) {
        // This branch does not ask refuses, so a test cannot make the reading of the device fail.
        record(line);
        return EngEraseSurface(dest, prcl, 0xffffffffu);
    }
    // The first pixel written is the corner of the clip's bounds when there is a real clip,
    // otherwise that of the rectangle.
    RECTL first = pco && pco->iDComplexity != DC_TRIVIAL ? pco->rclBounds : *prcl;
    // Moves that corner into source coordinates. For a rectangle at 10,20, clip bounds from 15,22
    // and a source origin of 0,0, the pixel read is 5,2.
    if (from) line += " first=" + pixelText(src, from->x + first.left - prcl->left, from->y + first.top - prcl->top);
    return answer(INDEX_DrvCopyBits, line);
}

std::string adjustmentText(COLORADJUSTMENT* pca) {
    if (!pca) return "ca=none";
    return "ca=" + std::to_string(pca->caSize) + "/" + std::to_string(pca->caRedGamma) + "/" + std::to_string(pca->caContrast);
}

// The mask's origin is not part of this line; stretchBltRop does print it when there is a mask.
BOOL stretchBlt(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* htOrg,
                RECTL* prclDest, RECTL* prclSrc, POINTL* maskOrg, ULONG mode) {
    return answer(INDEX_DrvStretchBlt, "StretchBlt " + idOf(dest) + " " + surfaceText("src", src) + " " + surfaceText("mask", mask) +
                                           " " + clipText(pco) + " " + xlateText(pxlo) + " " + adjustmentText(pca) + " " +
                                           pointText("ht", htOrg) + " dest=" + rect(*prclDest) + " from=" + rect(*prclSrc) +
                                           " mode=" + std::to_string(mode));
}

BOOL stretchBltRop(SURFOBJ* dest, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* htOrg,
                   RECTL* prclDest, RECTL* prclSrc, POINTL* maskOrg, ULONG mode, BRUSHOBJ* pbo, DWORD rop4) {
    return answer(INDEX_DrvStretchBltROP, "StretchBltROP " + idOf(dest) + " " + surfaceText("src", src) + " " +
                                              surfaceText("mask", mask) + " " + clipText(pco) + " " + xlateText(pxlo) + " " +
                                              adjustmentText(pca) + " " + pointText("ht", htOrg) + " dest=" + rect(*prclDest) +
                                              " from=" + rect(*prclSrc) + (mask ? " " + pointText("maskat", maskOrg) : "") +
                                              " mode=" + std::to_string(mode) + " " + brushText(pbo) + " rop4=" + hex(rop4));
}

// Vertices as x,y:red.green.blue (high bytes), then the mesh's indices.
BOOL gradientFill(SURFOBJ* dest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm, RECTL* extents,
                  POINTL* dither, ULONG mode) {
    std::string line = "GradientFill " + idOf(dest) + " " + clipText(pco) + " " + xlateText(pxlo) + " mode=" + std::to_string(mode) +
                       " v=";
    for (ULONG i = 0; i < nv; ++i) {
        // Colour channels are 16 bits wide and only the high byte is shown, so 0xff00 prints as
        // ff.
        line += (i ? " " : "") + std::to_string(v[i].x) + "," + std::to_string(v[i].y) + ":" + hex(v[i].Red >> 8) + "." +
                hex(v[i].Green >> 8) + "." + hex(v[i].Blue >> 8);
    }
    line += " mesh=";
    const ULONG* indices = static_cast<const ULONG*>(mesh);
    // A triangle names three vertices and a rectangle two. The mesh is read as a flat array of
    // indices, which works because both structures hold nothing but ULONGs.
    ULONG perItem = mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    // Commas join the indices of one item and spaces part the items: two rectangles print as "0,1
    // 2,3".
    for (ULONG i = 0; i < nm * perItem; ++i) line += (i ? (i % perItem ? "," : " ") : "") + std::to_string(indices[i]);
    return answer(INDEX_DrvGradientFill, line + " extents=" + rect(*extents) + " " + pointText("dither", dither));
}

// Records the pattern it was handed and keeps the hatch and its colours.
BOOL realizeBrush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* pxlo, ULONG iHatch) {
    std::string line = "RealizeBrush " + idOf(target) + " hatch=" + std::to_string(iHatch);
    TestRbrush rb{iHatch, 0, 0, 0, 0, 0};
    if (pattern) {
        rb.width = pattern->sizlBitmap.cx;
        rb.height = pattern->sizlBitmap.cy;
        rb.format = pattern->iBitmapFormat;
        line += " pattern=" + std::to_string(rb.width) + "x" + std::to_string(rb.height) + " format=" + std::to_string(rb.format);
        // Only here does one byte make up a whole row, so each row can be logged as a single hex
        // number.
        if (rb.format == BMF_1BPP && rb.width == 8) {
            line += " rows=";
            for (LONG y = 0; y < rb.height; ++y) {
                // Stepping by lDelta skips the padding and follows the row order of the pattern,
                // whichever way it is stored.
                BYTE row = static_cast<const BYTE*>(pattern->pvScan0)[y * pattern->lDelta];
                line += (y ? "." : "") + hex(row);
            }
        }
    }
    line += mask ? " mask" : "";
    // The two colours are taken only from a table with at least two entries; otherwise they stay 0
    // and the line has no xlate part.
    if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->cEntries >= 2) {
        rb.zero = pxlo->pulXlate[0];
        rb.one = pxlo->pulXlate[1];
        line += " xlate=" + hex(rb.zero) + "," + hex(rb.one);
    }
    // Checked before anything is allocated, so a refused brush stays without a realisation and
    // brushText prints "unrealized".
    if (refuses(INDEX_DrvRealizeBrush)) {
        record(line + " refused");
        return FALSE;
    }
    // The engine owns this memory and ties it to the brush; BRUSHOBJ_pvGetRbrush hands it out
    // later. That is why rb is copied into it and why this driver does not free it.
    void* memory = BRUSHOBJ_pvAllocRbrush(pbo, sizeof(rb));
    if (!memory) return FALSE;
    std::memcpy(memory, &rb, sizeof(rb));
    record(line);
    return TRUE;
}

void disableDriver() { record("DisableDriver"); }

// The engine finds each function by its index. The casts hide the signatures from the compiler, so
// a function paired with the wrong index, or with parameters that differ from the DDI's, would
// show up only when called.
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
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(&realizeBrush)},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&strokePath)},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(&fillPath)},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&strokeAndFillPath)},
    {INDEX_DrvPaint, reinterpret_cast<PFN>(&paint)},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&bitBlt)},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&copyBits)},
    {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&stretchBlt)},
    {INDEX_DrvStretchBltROP, reinterpret_cast<PFN>(&stretchBltRop)},
    {INDEX_DrvGradientFill, reinterpret_cast<PFN>(&gradientFill)},
};

}  // namespace

// Opens the recorder to code outside this file. The leading :: matters: without it the name would
// find this very function, which would then call itself without end.
void dxgdidrv::record(const std::string& line) { ::record(line); }

namespace {

extern "C" BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) noexcept {
    record("EnableDriver " + hex(iEngineVersion) + " " + std::to_string(cj));
    // A structure that is too short is turned down before anything is written to it. The call has
    // been logged by then, so the attempt is still visible.
    if (cj < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    // The engine gets a pointer into this vector, so it must outlive the call. It is built on the
    // first call only and not changed afterwards, which keeps the pointer valid when the driver is
    // enabled again.
    static std::vector<DRVFN> all = [] {
        std::vector<DRVFN> v(std::begin(g_functions), std::end(g_functions));
        v.insert(v.end(), dxgdidrv::kTextFunctions, dxgdidrv::kTextFunctions + dxgdidrv::kTextFunctionCount);
        return v;
    }();
    pded->c = static_cast<ULONG>(all.size());
    pded->pdrvfn = all.data();
    return TRUE;
}

// Leaves the same "DisableDriver" line as the table entry, so the log does not tell which way the
// engine came.
extern "C" void DrvDisableDriver() noexcept { disableDriver(); }

extern "C" BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) noexcept {
    record("QueryDriverInfo " + std::to_string(dwMode));
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = sizeof(DWORD);
    // The needed size is set before this check, so a caller can pass no buffer, learn that four
    // bytes are needed and call again.
    if (!pBuffer || cbBuf < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The answer 1 says that the driver runs in user mode.
    DWORD one = 1;
    std::memcpy(pBuffer, &one, sizeof(one));
    return TRUE;
}

// Only the entry points looked up by name stand here. The document and drawing functions are
// reached through the table that DrvEnableDriver returns.
const dx::ModuleExport kExports[] = {
    {"DrvEnableDriver", 2, reinterpret_cast<void*>(&DrvEnableDriver)},
    {"DrvDisableDriver", 3, reinterpret_cast<void*>(&DrvDisableDriver)},
    {"DrvQueryDriverInfo", 4, reinterpret_cast<void*>(&DrvQueryDriverInfo)},
};

}  // namespace

DX_MODULE("DXGDIDRV.DLL", nullptr, nullptr, kExports);
