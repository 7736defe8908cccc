// What the PDEV life cycle calls of the parts that own the rest of the
// record: the graphics state, the font state and job and page control. The
// module binds the real functions; a test binds its own. Every entry is
// set: a table bound with one missing stops the process at the binding, and
// so does a PDEV call made before any table was bound.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

struct PdevLifecycleServices {
    // The graphics-state shadow with its colour adjustment tables, in its
    // initial state; false when it cannot be allocated.
    BOOL (*createGraphicsState)(PdlPdev* pdev) noexcept;
    void (*freeGraphicsState)(PdlPdev* pdev) noexcept;
    // The font state: the download table of 128 entries and the
    // substitution table; false when it cannot be allocated.
    BOOL (*createFontState)(PdlPdev* pdev) noexcept;
    void (*freeFontState)(PdlPdev* pdev) noexcept;
    // Counts the device fonts and builds the font tables; -1 on an allocation failure.
    LONG (*enumDeviceFonts)(PdlPdev* pdev, DWORD deviceFontMask) noexcept;
    // fUsePrinterFonts from fDownloadingFont in a font-download document.
    void (*setFontDownloadDefaults)(PdlPdev* pdev) noexcept;
    // A reset inside a document: the downloaded fonts and their table move over.
    void (*fontStateTakeOver)(PdlPdev* oldPdev, PdlPdev* newPdev) noexcept;
    // The page counters at their enable values.
    void (*resetPageCounters)(PdlPdev* pdev) noexcept;
    // Template state: the empty snapshot stack and the mode flags (A and C
    // set); its release; at a reset inside a document, the old record's
    // flags and snapshots.
    BOOL (*templatesEnable)(PdlPdev* pdev) noexcept;
    void (*templatesDisable)(PdlPdev* pdev) noexcept;
    BOOL (*templatesReset)(PdlPdev* newPdev, const PdlPdev* oldPdev) noexcept;
    // Binds the output core's hooks, PdlPdev::pfnBeginPage and pfnWriteBracketProcs.
    void (*bindOutputHooks)(PdlPdev* pdev) noexcept;
};

void pdlSetLifecycleServices(const PdevLifecycleServices& services) noexcept;
const PdevLifecycleServices& pdlLifecycleServices() noexcept;

}  // namespace pscore
