// A printer DC: the printer, its graphics driver with the PDEV and surface
// enabled on it, the interface DLL's document events and the job state.
#pragma once

#include "dc_state.h"
#include "engine/engine_objects.h"
#include "engine/graphics_driver.h"
#include "engine/rectangles.h"
#include "printer_link.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dx::gdi {

// One PDEV of the driver with what it reported and the surface it made.
struct DevicePdev {
    DHPDEV dhpdev = nullptr;
    HDEV hdev = nullptr;
    HSURF surface = nullptr;
    SURFOBJ* so = nullptr;  // the surface, locked while the PDEV lives
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
};

enum class JobState { None, Document, Page };

struct FontFace;

class PrinterDc final : public DeviceContext {
public:
    ~PrinterDc() override;

    SIZE logPixels() const override {
        return SIZE{static_cast<LONG>(pdev.gdiInfo.ulLogPixelsX), static_cast<LONG>(pdev.gdiInfo.ulLogPixelsY)};
    }

    DrawingTarget drawingTarget() override;
    RECTL surfaceBounds() override { return dx::gdi::surfaceBounds(*surface()); }

    HDC self = nullptr;
    bool informationOnly = false;
    std::u16string device;
    std::u16string output;
    std::unique_ptr<PrinterLink> printer;
    PrinterDriverFiles files;
    std::shared_ptr<GraphicsDriver> driver;
    HMODULE interfaceModule = nullptr;
    PFN_DrvDocumentEvent documentEvent = nullptr;
    std::vector<BYTE> devmode;  // the DEVMODE the PDEV was enabled with; empty for none
    DevicePdev pdev;
    Surface informationSurface;  // an information context's SURFOBJ: no bits, no handle
    JobState job = JobState::None;
    DWORD jobId = 0;
    ABORTPROC abortProc = nullptr;
    // The driver's device fonts, asked for once a font is first matched.
    std::shared_ptr<const std::vector<std::shared_ptr<const FontFace>>> deviceFonts;

    // The SURFOBJ the driver's document and escape calls get.
    SURFOBJ* surface() { return pdev.so ? pdev.so : &informationSurface.so; }

    template <class F>
    F function(ULONG index) const {
        return driver ? driver->function<F>(index) : nullptr;
    }
};

// The printer DC behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<PrinterDc> printerDcGet(HDC hdc);

// The interface DLL's answer to an event; DOCUMENTEVENT_UNSUPPORTED when it
// has no DrvDocumentEvent.
int sendDocumentEvent(PrinterDc& dc, int event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);

// Enables a PDEV (and, for a DC, its surface) with a DEVMODE copy; false
// with the last error, nothing left enabled.
bool pdevEnable(PrinterDc& dc, const std::vector<BYTE>& devmode, DevicePdev& out);
bool surfaceEnable(PrinterDc& dc, DevicePdev& pdev);
void surfaceDisable(PrinterDc& dc, DevicePdev& pdev);
void pdevDisable(PrinterDc& dc, DevicePdev& pdev);

// Ends a document with the abort flag: event, driver, job.
void abortDocument(PrinterDc& dc);

// A copy of a caller's DEVMODE (its public and private part), or empty for
// none; false for one whose sizes cannot be a DEVMODE.
bool copyDevmode(const DEVMODEW* dm, std::vector<BYTE>& out);

}  // namespace dx::gdi
