// A generator module of the tests' own, installed in place of DORVAXP.DLL:
// the shipped generator's filled slots (0-30, 49, 50, 52), each recording its
// call, with PDEVs that carry the shared prefix and a live settings copy.
#include "test_generator_link.h"

#include "pdl_table.h"
#include <pscore/pdev_prefix.h>

#include <dx/module.h>
#include <settings/host_object.h>
#include <settings/rule_interpreter.h>
#include <win/modules.h>
#include <win/winddi.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The prefix is the first member, so the DHPDEV handed out, which is this object's address, also
// serves callers that read it as a PdlPdevPrefix.
struct TestPdev {
    pscore::PdlPdevPrefix prefix;
    // prefix.pDevmode points into this vector's storage, so resizing it after enablePdev would
    // leave that pointer dangling.
    std::vector<BYTE> settings;
    SIZEL size{2480, 3508};
    // Null until completePdev stores it; enableSurface passes it on.
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    HPALETTE palette = nullptr;
};

// Looked up again on each call; null in a process that does not export the symbol, so callers test
// the result before using it.
RkTestGenControl* control() {
    return static_cast<RkTestGenControl*>(dlsym(RTLD_DEFAULT, "rkTestGenControl"));
}

// Drops the line when the process exports no sink.
void record(const std::string& line) {
    using Sink = void (*)(const char*);
    if (auto sink = reinterpret_cast<Sink>(dlsym(RTLD_DEFAULT, "rkTestGenRecord"))) sink(line.c_str());
}

TestPdev* pdevOf(DHPDEV d) { return reinterpret_cast<TestPdev*>(d); }
TestPdev* pdevOf(SURFOBJ* so) { return so ? pdevOf(so->dhpdev) : nullptr; }

// Builds the PDEV around its own copy of the host's defaults, then fills the two capability
// structures. The host must not be null, since it is read even for the log line; the call is
// recorded before a refusal, so refused calls show up too.
DHPDEV enablePdev(ds::HostObject* host, DEVMODEW* dm, LPWSTR, ULONG, HSURF*, ULONG capsSize, ULONG* caps,
                  ULONG devInfoSize, DEVINFO* devInfo, HDEV, LPWSTR, HANDLE) noexcept {
    RkTestGenControl* c = control();
    record(std::string("EnablePDEV model=") + std::to_string(host->iModelIndex) + " dm=" + (dm ? "yes" : "null"));
    // Refusing before the allocation leaves nothing to release.
    if (c && c->failEnable) return nullptr;
    auto* p = new TestPdev{};
    p->prefix.dwMagic = pscore::kPdlPdevMagic;
    p->prefix.pHostObject = host;
    p->prefix.iSettingsSize = host->iSettingsSize;
    // A copy, so writes through prefix.pDevmode stay in this PDEV and do not reach the host's
    // defaults.
    p->settings.assign(host->pDefaults, host->pDefaults + host->iSettingsSize);
    p->prefix.pDevmode = p->settings.data();
    GDIINFO gi{};
    gi.ulVersion = GDI_DRIVER_VERSION;
    gi.ulTechnology = DT_RASPRINTER;
    // Negative sizes are in micrometres: 210000 is 210 mm, which agrees with 2480 pixels at 300
    // dpi (2480 / 300 * 25.4 = 209.97 mm).
    gi.ulHorzSize = static_cast<ULONG>(-210000);
    gi.ulVertSize = static_cast<ULONG>(-297000);
    gi.ulHorzRes = static_cast<ULONG>(p->size.cx);
    gi.ulVertRes = static_cast<ULONG>(p->size.cy);
    gi.cBitsPixel = 24;
    gi.cPlanes = 1;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
    gi.szlPhysSize = p->size;
    // Copies the smaller of the two sizes, so a caller with a shorter GDIINFO is not overrun; a
    // null pointer skips the copy. DEVINFO below follows the same rule.
    if (caps) std::memcpy(caps, &gi, capsSize < sizeof gi ? capsSize : sizeof gi);
    DEVINFO info{};
    info.iDitherFormat = BMF_24BPP;
    // Owned by the PDEV and deleted in disablePdev; DEVINFO only lends the handle to the caller.
    p->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    info.hpalDefault = p->palette;
    if (devInfo) std::memcpy(devInfo, &info, devInfoSize < sizeof info ? devInfoSize : sizeof info);
    return reinterpret_cast<DHPDEV>(p);
}

BOOL resetPdev(DHPDEV, DHPDEV) noexcept {
    record("ResetPDEV");
    return TRUE;
}
void completePdev(DHPDEV d, HDEV hdev) noexcept {
    pdevOf(d)->hdev = hdev;
    record("CompletePDEV");
}
// Releases the palette and the PDEV but not the surface, so disableSurface has to come first.
void disablePdev(DHPDEV d) noexcept {
    record("DisablePDEV");
    TestPdev* p = pdevOf(d);
    EngDeletePalette(p->palette);
    p->prefix.dwMagic = 0;
    delete p;
}
// Needs the HDEV that completePdev stored, so slot 2 has to run before slot 4. The PDEV itself
// doubles as the surface's DHSURF.
HSURF enableSurface(DHPDEV d) noexcept {
    TestPdev* p = pdevOf(d);
    p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), p->size, BMF_24BPP);
    EngAssociateSurface(p->surface, p->hdev, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT);
    record("EnableSurface");
    return p->surface;
}
void disableSurface(DHPDEV d) noexcept {
    TestPdev* p = pdevOf(d);
    EngDeleteSurface(p->surface);
    p->surface = nullptr;
    record("DisableSurface");
}
// The line tells whether the prefix already named this surface when the call arrived, which shows
// if the caller set pCurrentSurface beforehand. The surface must carry a PDEV, as it is
// dereferenced.
BOOL startDoc(SURFOBJ* so, LPWSTR, DWORD) noexcept {
    record(std::string("StartDoc current=") + (pdevOf(so)->prefix.pCurrentSurface == so ? "so" : "none"));
    return TRUE;
}
BOOL startPage(SURFOBJ* so) noexcept {
    TestPdev* p = pdevOf(so);
    record(std::string("StartPage current=") + (p->prefix.pCurrentSurface == so ? "so" : "none") +
           " macro=" + std::to_string(p->prefix.fInMacroState));
    return TRUE;
}
BOOL sendPage(SURFOBJ*) noexcept {
    record("SendPage");
    return TRUE;
}
BOOL endDoc(SURFOBJ*, FLONG flags) noexcept {
    record("EndDoc " + std::to_string(flags));
    return TRUE;
}
// The fixed 7 differs from the TRUE of the other recorders, so a caller can recognise a result
// that came from here.
ULONG escape(SURFOBJ*, ULONG esc, ULONG, PVOID, ULONG, PVOID) noexcept {
    record("Escape " + std::to_string(esc));
    return 7;
}
BOOL bitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
            ROP4 rop) noexcept {
    record("BitBlt " + std::to_string(rop));
    return TRUE;
}
BOOL copyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) noexcept {
    record("CopyBits");
    return TRUE;
}
// Stands in for slots without a recorder: a call gives 1 and leaves no line.
ULONG_PTR returnOne() noexcept { return 1; }

// Does real work instead of recording: both buffers are read with the one layout taken from the
// host, so they must share it.
LONG evalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
              LONG callerValue) noexcept {
    const ds::BufferLayout layout = ds::hostBufferLayout(*host);
    return ds::evalRule(program, ds::SettingsView(first, layout), ds::SettingsView(second, layout), callerValue);
}

// Takes back the count that the first GetFuncTable of a load added; the balance returns to zero
// only with one call per load.
void disableDriver() noexcept {
    record("DisableDriver");
    if (RkTestGenControl* c = control()) {
        ++c->disableDriverCalls;
        --c->liveSemaphores;
    }
}

// Fills the plain slots first and then overwrites those with a real function, so the order
// matters. Slot 6, for instance, keeps returnOne, slot 22 ends as bitBlt, and slot 31 stays null
// from the value initialisation.
rk::PdlFuncTable makeTable() {
    rk::PdlFuncTable t{};
    for (int slot = 0; slot <= 30; ++slot) t.slots[slot] = reinterpret_cast<PFN>(&returnOne);
    t.slots[49] = reinterpret_cast<PFN>(&returnOne);
    t.slots[52] = reinterpret_cast<PFN>(&returnOne);
    t.slots[0] = reinterpret_cast<PFN>(&enablePdev);
    t.slots[1] = reinterpret_cast<PFN>(&resetPdev);
    t.slots[2] = reinterpret_cast<PFN>(&completePdev);
    t.slots[3] = reinterpret_cast<PFN>(&disablePdev);
    t.slots[4] = reinterpret_cast<PFN>(&enableSurface);
    t.slots[5] = reinterpret_cast<PFN>(&disableSurface);
    t.slots[12] = reinterpret_cast<PFN>(&startDoc);
    t.slots[13] = reinterpret_cast<PFN>(&startPage);
    t.slots[14] = reinterpret_cast<PFN>(&sendPage);
    t.slots[15] = reinterpret_cast<PFN>(&endDoc);
    t.slots[18] = reinterpret_cast<PFN>(&escape);
    t.slots[22] = reinterpret_cast<PFN>(&bitBlt);
    t.slots[24] = reinterpret_cast<PFN>(&copyBits);
    t.slots[29] = reinterpret_cast<PFN>(&evalRule);
    t.slots[50] = reinterpret_cast<PFN>(&disableDriver);
    return t;
}

const rk::PdlFuncTable kTable = makeTable();
// Makes liveSemaphores rise once per load: a second GetFuncTable adds to getFuncTableCalls alone.
bool firstCall = true;

// The returned array is the module's own static storage, so it is valid only while the module
// stays loaded.
extern "C" const PFN* GetFuncTable(HANDLE) noexcept {
    record("GetFuncTable");
    if (RkTestGenControl* c = control()) {
        ++c->getFuncTableCalls;
        if (firstCall) ++c->liveSemaphores;
    }
    firstCall = false;
    return kTable.slots;
}

BOOL entry(HINSTANCE, DWORD reason, LPVOID) {
    RkTestGenControl* c = control();
    if (reason == DLL_PROCESS_ATTACH) {
        // Set again on attach, so a repeated load counts as new even if the statics kept their
        // values.
        firstCall = true;
        if (c) ++c->attachCount;
    } else if (reason == DLL_PROCESS_DETACH && c) {
        ++c->detachCount;
    }
    return TRUE;
}

const dx::ModuleExport kExports[] = {
    {"GetFuncTable", 0, reinterpret_cast<void*>(&GetFuncTable)},
};

}  // namespace

DX_MODULE("DXKTESTGEN.DLL", entry, "testGenEntry", kExports);
