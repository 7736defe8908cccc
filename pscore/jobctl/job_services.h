// What job and page control calls of the generator's other parts: template
// events, sheet starts, page metrics, the output-hooks binding and the
// drawing and font state. The module binds the real functions; tests bind
// their own. Every entry is set: a table bound with one missing stops the
// process at the binding, and so does job control used before any binding.
#pragma once

#include "pdev/pdl_pdev.h"
#include "pdev/placement_state.h"

namespace pscore {

struct JobControlServices {
    // Runs the program of a job event on the live settings; false when its
    // output failed.
    BOOL (*runEvent)(PdlPdev* pdev, DWORD event) noexcept;
    // 1 when the page about to start begins a new sheet.
    LONG (*sheetStarts)(PdlPdev* pdev) noexcept;
    // Pages per sheet that the generator places itself.
    LONG (*pagesPerSheet)(PdlPdev* pdev) noexcept;
    // The page metrics, recomputed from the live settings at StartDoc.
    void (*recomputePageMetrics)(PdlPdev* pdev) noexcept;
    const PageMetrics* (*pageMetrics)(PdlPdev* pdev) noexcept;
    // Binds the model's output hooks for the job (module directory and name
    // are the module's business); false when a named module did not bind.
    BOOL (*bindOutputHooks)(PdlPdev* pdev, DWORD jobId) noexcept;
    // Writes the application's injections with that id.
    BOOL (*emitInjections)(PdlPdev* pdev, DWORD id) noexcept;
    // Drawing and font state.
    void (*clearFontDownloadState)(PdlPdev* pdev) noexcept;
    void (*resetDrawingState)(PdlPdev* pdev) noexcept;  // drawing bits and font download state
    void (*resetGraphicsState)(PdlPdev* pdev) noexcept;
    BOOL (*flushFonts)(PdlPdev* pdev) noexcept;  // "flushfonts" and unwinding open state levels
    void (*forgetDownloadedFonts)(PdlPdev* pdev) noexcept;
    void (*freeSuppliedFonts)(PdlPdev* pdev) noexcept;
    // After a sheet of a page without a save of its own: sets the device
    // the document set up again, where the sheet's setup changed it; false
    // when its output failed.
    BOOL (*returnToDocumentDevice)(PdlPdev* pdev) noexcept;
};

void pdlSetJobControlServices(const JobControlServices& services) noexcept;
const JobControlServices& pdlJobControlServices() noexcept;

}  // namespace pscore
