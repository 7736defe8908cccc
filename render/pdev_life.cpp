/*
 * Builds, resets and tears down PDEVs for the engine, handing the real work to a core through
 * slots of the function tables in the host object. Enabling takes a reference on the host object,
 * lets a core create the PDEV and enters it in the registry; disabling takes these steps back, and
 * the last reference gone may disable the whole driver. Reset and disable accept only handles the
 * registry knows. Reference counts change under enableLock.
 */
#include "pdev_life.h"

#include "ddi_hooks.h"
#include "driver_state.h"
#include "hook_points.h"
#include "host_objects.h"
#include <settings/macro_info.h>
#include "pdev_registry.h"
#include "pdl_table.h"

#include <journal/playback_marker.h>
#include <settings/bytes.h>
#include <settings/macro_model.h>
#include <settings/setting_codes.h>
#include <win/engmodule.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/spooler.h>

#include <cstring>

namespace rk {
namespace {

enum SettingId : INT {
    kIdMacroId = 1028,
    kIdMacroMode = 1029,
    kIdMacroQuery = 1030,
    kIdEmfEnabled = 1032,
    kIdMacro = 1034,
    kIdMacroDest = 1035,
    kIdJobFinishType = 3106,
};
constexpr DWORD kMacroChars = 260;


// One PDEV less on the host object; the last PDEV of the process disables the driver.
void releaseReference(ds::HostObject* host) {
    DriverState& s = driverState();
    std::lock_guard guard(s.enableLock);
    // Count and shutdown share one lock hold, so no DrvEnablePDEV can pick up a host object
    // between the zero count and the disable.
    if (--host->iRefCount == 0 && hostAllIdle()) DrvDisableDriver();
}

DHPDEV enableOnCore(ds::HostObject* host, LONG mode, DEVMODEW* dm, LPWSTR logAddress, ULONG patterns,
                    HSURF* patternSurfaces, ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo,
                    HDEV hdev, LPWSTR deviceName, HANDLE printer) {
    const void* table = mode < 0 ? host->pJfFuncTable : host->pPdlFuncTable;
    auto enable = slotAs<PdlEnablePdevFn>(table, kSlotEnablePDEV);
    if (enable == nullptr) return nullptr;
    DHPDEV pdev = enable(host, dm, logAddress, patterns, patternSurfaces, capsSize, caps, devInfoSize, devInfo, hdev,
                         deviceName, printer);
    // The recorder's PDEV goes back as its core filled it; the fields below are set for the
    // generator's alone.
    if (pdev == nullptr || mode < 0) return pdev;
    auto* p = reinterpret_cast<pscore::PdlPdevPrefix*>(pdev);
    p->pDdiTable = host->pPdlFuncTable;
    p->pCurrentSurface = nullptr;
    p->iPdevJfMode = mode;
    // At the host object's own system-block offset, never one the settings bring along.
    ds::hostView(*host, p->pDevmode).write32(dsGetSettingCode(kIdJobFinishType), mode);
    return pdev;
}

LONG settingOf(const ds::HostObject& host, BYTE* settings, INT id) {
    return ds::hostView(host, settings).read32(dsGetSettingCode(id));
}

}  // namespace

bool carriesPlaybackMarker(const DEVMODEW* dm) noexcept {
    // The marks lie in the public part, which every DEVMODE given here holds.
    return dm != nullptr && journal::carriesPlaybackMarker({reinterpret_cast<const BYTE*>(dm), sizeof(DEVMODEW)});
}

}  // namespace rk

extern "C" DHPDEV DrvEnablePDEV(DEVMODEW* dm, LPWSTR logAddress, ULONG patterns, HSURF* patternSurfaces,
                                ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                                LPWSTR deviceName, HANDLE printer) noexcept {
    rk::DriverState& s = rk::driverState();
    ds::HostObject* host = nullptr;
    {
        std::lock_guard guard(s.enableLock);
        // The driver may have disabled itself with its last PDEV, so it is brought up again here;
        // no DRVENABLEDATA is wanted this time.
        if (!s.enabled) DrvEnableDriver(s.engineVersion, 0, nullptr);
        host = hostGetHostObject(deviceName, dm, printer);
        // Counted before the lock opens, or a concurrent release could find all hosts idle and
        // disable the driver under this call.
        if (host != nullptr) ++host->iRefCount;
    }
    if (host == nullptr) return nullptr;
    // Must precede the core's enable, which gets the same DEVMODE and should see the EMF setting
    // already cleared.
    hostCheckMacroFile(host, dm, printer);

    // -1 stands for the recorder; 0 and 2 are the generator's plain and playback modes.
    LONG mode = -1;
    // Without a recorder module the mode is 0 even for a marked DEVMODE; with one, the marker
    // gives 2 and its absence leaves -1.
    if (host->hJfModule == nullptr) mode = pscore::kJfPlain;
    else if (rk::carriesPlaybackMarker(dm)) mode = pscore::kJfPlayback;
    DHPDEV pdev = nullptr;
    try {
        pdev = rk::enableOnCore(host, mode, dm, logAddress, patterns, patternSurfaces, capsSize, caps, devInfoSize,
                                devInfo, hdev, deviceName, printer);
        if (pdev != nullptr) {
            auto* p = reinterpret_cast<pscore::PdlPdevPrefix*>(pdev);
            // The registry owns this array, so the pointer holds only until unregisterPdev.
            p->pWantedHooks = rk::registerPdev(p)->data();
            p->fInMacroState = 0;
            hostCacheHookFlags(p);
        }
    } catch (...) {
        // Only the registry allocates: the core's PDEV cannot be handed out unregistered.
        if (pdev != nullptr) rk::slotAs<PFN_DrvDisablePDEV>(host->pPdlFuncTable, rk::kSlotDisablePDEV)(pdev);
        pdev = nullptr;
    }
    if (pdev == nullptr) rk::releaseReference(host);
    return pdev;
}

extern "C" BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) noexcept {
    // Only the new PDEV is tested for cancellation; a cancelled old one may still be reset away
    // from.
    pscore::PdlPdevPrefix* next = rk::checkPdev(newPdev, true);
    if (next == nullptr) return FALSE;
    // The old PDEV's fields are read below: it must be one of ours as well.
    pscore::PdlPdevPrefix* old = rk::checkPdev(oldPdev, false);
    if (old == nullptr) return FALSE;
    rk::setCurrentPdev(next);
    const ds::HostObject* host = next->pHostObject;
    const void* table = host->pJfFuncTable ? host->pJfFuncTable : host->pPdlFuncTable;
    auto reset = rk::slotAs<PFN_DrvResetPDEV>(table, rk::kSlotResetPDEV);
    if (reset == nullptr || !reset(oldPdev, newPdev)) return FALSE;
    return hostCarryMacroState(old, next);
}

extern "C" void DrvDisablePDEV(DHPDEV dhpdev) noexcept {
    // No cancel test: a cancelled PDEV must still be freed and its reference returned.
    pscore::PdlPdevPrefix* p = rk::checkPdev(dhpdev, false);
    if (p == nullptr) return;
    rk::setCurrentPdev(p);
    // Host object and slot are fetched first, because p may not be read once the core has disabled
    // it.
    ds::HostObject* host = p->pHostObject;
    auto disable = rk::slotAs<PFN_DrvDisablePDEV>(p->pDdiTable, rk::kSlotDisablePDEV);
    // Removed before the core frees it, so no later check finds a dying PDEV, and a new one at the
    // reused address cannot lose its entry.
    rk::unregisterPdev(p);
    if (disable) disable(dhpdev);
    // Comes last, since it may disable the driver whose slot was just called.
    if (host != nullptr) rk::releaseReference(host);
}

extern "C" void hostCopyWideN(LPWSTR destination, LPCWSTR source, DWORD n) noexcept {
    if (destination == nullptr || n == 0) return;
    DWORD i = 0;
    // Stops at n-1 to keep room for the terminator: with n = 4, "abcdef" yields "abc" and a zero;
    // a null source yields zeros only.
    for (; source != nullptr && i + 1 < n && source[i] != 0; ++i) destination[i] = source[i];
    for (; i < n; ++i) destination[i] = 0;
}

extern "C" BOOL hostCarryMacroState(pscore::PdlPdevPrefix* oldPdev, pscore::PdlPdevPrefix* newPdev) noexcept {
    newPdev->fInMacroState = oldPdev->fInMacroState;
    if (newPdev->fInMacroState == 0) return 1;
    const ds::HostObject* host = hostFromPdev(newPdev);
    if (host == nullptr) return 1;
    // Both blocks are read with the new PDEV's host object, so the two must share one settings
    // layout.
    const ds::SettingsView from = ds::hostView(*host, oldPdev->pDevmode), to = ds::hostView(*host, newPdev->pDevmode);
    for (INT id : {rk::kIdMacroMode, rk::kIdMacroId, rk::kIdMacroQuery, rk::kIdMacroDest})
        to.write32(dsGetSettingCode(id), from.read32(dsGetSettingCode(id)));
    const DWORD code = dsGetSettingCode(rk::kIdMacro);
    auto* source = from.address(code, rk::kMacroChars * sizeof(WCHAR));
    auto* destination = to.address(code, rk::kMacroChars * sizeof(WCHAR));
    if (source != nullptr && destination != nullptr) {
        WCHAR text[rk::kMacroChars];
        std::memcpy(text, source, sizeof text);
        // The stored text might fill all 260 characters; the forced zero bounds the copy, which
        // then blanks whatever follows the terminator.
        text[rk::kMacroChars - 1] = 0;
        WCHAR copied[rk::kMacroChars];
        hostCopyWideN(copied, text, rk::kMacroChars);
        std::memcpy(destination, copied, sizeof copied);
    }
    return 1;
}

extern "C" ds::HostObject* hostFromPdev(const void* pdev) noexcept {
    if (pscore::PdlPdevPrefix* p = rk::validPdev(pdev)) {
        // A valid PDEV also becomes the current one, which later calls with an unusable pointer
        // fall back on.
        rk::setCurrentPdev(p);
        return p->pHostObject;
    }
    pscore::PdlPdevPrefix* current = rk::currentPdev();
    return current ? current->pHostObject : nullptr;
}

extern "C" void hostCheckMacroFile(ds::HostObject* host, DEVMODEW* dm, HANDLE printer) noexcept {
    if (host == nullptr || dm == nullptr || host->pModelRecord->pMacroSupport == nullptr) return;
    // With an iPrinterBlockOffset of 0xb40 the two sizes must add up to 2880; a DEVMODE of any
    // other size is left as it is.
    if (dm->dmSize != ds::kPublicDevmodeSize || DWORD(dm->dmDriverExtra) + ds::kPublicDevmodeSize != host->iPrinterBlockOffset)
        return;
    BYTE* settings = reinterpret_cast<BYTE*>(dm);
    LPWSTR stored = nullptr;
    if (BYTE* info = hostGetPrinterInfo(printer, 2)) {
        PRINTER_INFO_2W p2{};
        std::memcpy(&p2, info, sizeof p2);
        stored = piGetMacroCreateName(p2.pPrinterName);
        GlobalFree(info);
    }
    bool clear = false;
    if (stored != nullptr) {
        // Mapping is only a probe for the file; the module is released at once.
        HANDLE mapped = EngLoadModule(stored);
        if (mapped != nullptr) EngFreeModule(mapped);
        clear = mapped == nullptr;
        GlobalFree(stored);
    } else {
        clear = rk::settingOf(*host, settings, rk::kIdMacroMode) == 1 || rk::settingOf(*host, settings, rk::kIdMacroId) != 0;
    }
    if (clear) ds::hostView(*host, settings).write32(dsGetSettingCode(rk::kIdEmfEnabled), 0);
}
