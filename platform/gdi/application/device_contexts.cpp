// Printer DCs: CreateDCW, CreateICW, ResetDCW and DeleteDC, with the
// interface DLL's events around each and the driver calls in GDI's order;
// the driver "DISPLAY" makes a display DC instead.
#include "display_dc.h"
#include "memory_dc.h"
#include "printer_dc.h"

#include "dx/text.h"
#include "win/errors.h"

namespace dx::gdi {

PrinterDc::~PrinterDc() {
    if (interfaceModule) FreeLibrary(interfaceModule);
}

DrawingTarget PrinterDc::drawingTarget() {
    Surface* surface = pdev.so ? surfaceFromObject(pdev.so) : nullptr;
    if (!surface || !driver) return {};
    return DrawingTarget{pdev.so, surface->hooks, pdev.devInfo.flGraphicsCaps, driver.get(), pdev.devInfo.hpalDefault};
}

std::shared_ptr<PrinterDc> printerDcGet(HDC hdc) {
    auto dc = std::dynamic_pointer_cast<PrinterDc>(handleLookup(hdc));
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

namespace {

// The interface DLL stays loaded while the DC lives; a DLL that does not
// load or has no events only means no events.
void loadInterface(PrinterDc& dc) {
    if (dc.files.interfacePath.empty()) return;
    DWORD error = GetLastError();
    dc.interfaceModule = LoadLibraryW(dc.files.interfacePath.c_str());
    if (dc.interfaceModule) {
        dc.documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(GetProcAddress(dc.interfaceModule, "DrvDocumentEvent"));
    }
    SetLastError(error);
}

// The DEVMODE an event handed back in place of the caller's, else the caller's.
const DEVMODEW* chosenDevmode(const DEVMODEW* given, DEVMODEW* replacement) { return replacement ? replacement : given; }

// Everything after the printer is open: events, driver, PDEV, surface.
HDC createOnPrinter(std::shared_ptr<PrinterDc> dc, const DEVMODEW* initData) {
    if (!dc->printer->driverFiles(dc->files)) return nullptr;
    loadInterface(*dc);

    DOCEVENT_CREATEDCPRE pre{nullptr, dc->device.data(), const_cast<DEVMODEW*>(initData), dc->informationOnly ? TRUE : FALSE};
    DEVMODEW* replacement = nullptr;
    if (sendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(replacement), &replacement) ==
        DOCUMENTEVENT_FAILURE) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    const DEVMODEW* devmode = chosenDevmode(initData, replacement);

    // From here a failure is reported to the DLL as a creation without a DC.
    auto fail = [&]() -> HDC {
        DWORD error = GetLastError();
        DEVMODEW* used = const_cast<DEVMODEW*>(devmode);
        sendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPOST, sizeof(used), &used, 0, nullptr);
        SetLastError(error);
        return nullptr;
    };
    if (!copyDevmode(devmode, dc->devmode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return fail();
    }
    dc->driver = driverAcquire(dc->files.driverPath);
    if (!dc->driver) return fail();
    if (!pdevEnable(*dc, dc->devmode, dc->pdev)) return fail();
    if (dc->informationOnly) {
        SURFOBJ& so = dc->informationSurface.so;
        so.dhpdev = dc->pdev.dhpdev;
        so.hdev = dc->pdev.hdev;
        so.iType = STYPE_DEVICE;
    } else if (!surfaceEnable(*dc, dc->pdev)) {
        DWORD error = GetLastError();
        pdevDisable(*dc, dc->pdev);
        SetLastError(error);
        return fail();
    }
    HDC hdc = static_cast<HDC>(handleInsert(dc));
    if (!hdc) {
        surfaceDisable(*dc, dc->pdev);
        pdevDisable(*dc, dc->pdev);
        return fail();
    }
    dc->self = hdc;
    DEVMODEW* used = const_cast<DEVMODEW*>(devmode);
    sendDocumentEvent(*dc, DOCUMENTEVENT_CREATEDCPOST, sizeof(used), &used, 0, nullptr);
    return hdc;
}

// Undoes a DC's driver state; the DC must not be in a document.
void releaseDriver(PrinterDc& dc) {
    surfaceDisable(dc, dc.pdev);
    pdevDisable(dc, dc.pdev);
    driverRelease(dc.driver);
    dc.driver.reset();
}

HDC createPrinterDc(LPCWSTR device, LPCWSTR output, const DEVMODEW* initData, bool informationOnly) {
    if (!device || !*device) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto dc = std::make_shared<PrinterDc>();
        dc->informationOnly = informationOnly;
        dc->device = std::u16string(wideView(device));
        dc->output = std::u16string(wideView(output));
        dc->printer = openPrinter(dc->device);
        if (!dc->printer) return nullptr;
        HDC hdc = createOnPrinter(dc, initData);
        if (!hdc && dc->driver) {
            driverRelease(dc->driver);
            dc->driver.reset();
        }
        return hdc;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// A new PDEV takes the old one's place; false leaves the old one in use
// unless the new surface failed after the old was gone.
bool resetPdev(PrinterDc& dc, const std::vector<BYTE>& devmode) {
    DevicePdev fresh;
    if (!pdevEnable(dc, devmode, fresh)) return false;
    auto resetPdevFn = dc.function<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    if (resetPdevFn && !resetPdevFn(dc.pdev.dhpdev, fresh.dhpdev)) {
        DWORD error = GetLastError();
        pdevDisable(dc, fresh);
        SetLastError(error ? error : ERROR_INVALID_PARAMETER);
        return false;
    }
    surfaceDisable(dc, dc.pdev);
    pdevDisable(dc, dc.pdev);
    dc.pdev = fresh;
    if (dc.informationOnly) {
        dc.informationSurface.so.dhpdev = dc.pdev.dhpdev;
        dc.informationSurface.so.hdev = dc.pdev.hdev;
        return true;
    }
    if (!surfaceEnable(dc, dc.pdev)) {
        // Nothing is left to draw on: the DC fails every later call.
        DWORD error = GetLastError();
        pdevDisable(dc, dc.pdev);
        SetLastError(error);
        return false;
    }
    // A clip is cut to the surface it is drawn on: on the new surface it
    // is another clip, which a driver must not find again by its iUniq.
    dc.state.clip.uniq = nextClipUniq();
    for (DcState& saved : dc.saved) saved.clip.uniq = nextClipUniq();
    if (dc.job != JobState::None) {
        // The document goes on in the new PDEV: a start without name or job.
        dc.function<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(dc.pdev.so, nullptr, 0);
    }
    return true;
}

}  // namespace
}  // namespace dx::gdi

using namespace dx::gdi;

HDC CreateDCW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* lpInitData) noexcept {
    if (namesDisplay(lpszDriver)) return displayDcCreate();
    return createPrinterDc(lpszDevice, lpszOutput, lpInitData, false);
}

HDC CreateICW(LPCWSTR lpszDriver, LPCWSTR lpszDevice, LPCWSTR lpszOutput, const DEVMODEW* lpInitData) noexcept {
    if (namesDisplay(lpszDriver)) return displayDcCreate();
    return createPrinterDc(lpszDevice, lpszOutput, lpInitData, true);
}

HDC ResetDCW(HDC hdc, const DEVMODEW* lpInitData) noexcept {
    auto dc = printerDcGet(hdc);
    if (!dc) return nullptr;
    std::lock_guard guard(dc->lock);
    if (dc->job == JobState::Page || !dc->pdev.dhpdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        DEVMODEW* given = const_cast<DEVMODEW*>(lpInitData);
        DEVMODEW* replacement = nullptr;
        if (sendDocumentEvent(*dc, DOCUMENTEVENT_RESETDCPRE, sizeof(given), &given, sizeof(replacement), &replacement) ==
            DOCUMENTEVENT_FAILURE) {
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANCELLED);
            return nullptr;
        }
        DEVMODEW* used = replacement ? replacement : given;
        std::vector<BYTE> devmode;
        bool done = copyDevmode(used, devmode);
        if (!done) SetLastError(ERROR_INVALID_PARAMETER);
        done = done && resetPdev(*dc, devmode);
        if (done) dc->devmode = std::move(devmode);
        DWORD error = GetLastError();
        sendDocumentEvent(*dc, DOCUMENTEVENT_RESETDCPOST, sizeof(used), &used, 0, nullptr);
        SetLastError(error);
        return done ? hdc : nullptr;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DeleteDC(HDC hdc) noexcept {
    if (memoryDcDelete(hdc) || displayDcDelete(hdc)) return TRUE;
    auto dc = printerDcGet(hdc);
    if (!dc) return FALSE;
    std::lock_guard guard(dc->lock);
    // A document still open is abandoned, as when the application ends.
    if (dc->job != JobState::None) abortDocument(*dc);
    sendDocumentEvent(*dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    releaseDriver(*dc);
    dc->printer.reset();
    dx::handleRemove(hdc);
    dc->self = nullptr;
    return TRUE;
}
