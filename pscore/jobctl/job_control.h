// Job and page control: the document and page slots of the function table
// (12-15) and the page begin that the first write of a page performs.
#pragma once

#include "pdev/pdl_pdev.h"
#include <win/winddi.h>

namespace pscore {

// Slot 12: nothing is written; the counters, title and output hooks are set up.
extern "C" BOOL pdlStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) noexcept;
// Slot 13: the page begins at once; the first page of a document sends the header.
extern "C" BOOL pdlStartPage(SURFOBJ* surface) noexcept;
// Slot 14.
extern "C" BOOL pdlSendPage(SURFOBJ* surface) noexcept;
// Slot 15; flags bit 0 (ED_ABORTDOC) aborts.
extern "C" BOOL pdlEndDoc(SURFOBJ* surface, FLONG flags) noexcept;

// The same on a record, for callers that hold the PdlPdev.
BOOL pdlStartDocument(PdlPdev* pdev, const WCHAR* documentName, DWORD jobId) noexcept;
BOOL pdlStartPageOf(PdlPdev* pdev) noexcept;
BOOL pdlSendPageOf(PdlPdev* pdev) noexcept;
BOOL pdlEndDocument(PdlPdev* pdev, FLONG flags) noexcept;

// The page begin, bound to PdlPdev::pfnBeginPage: the header at the first
// page of a document, then the page setup and page start. False when the
// page cannot begin (no output, a failed header, a refused document).
BOOL pdlBeginPage(PdlPdev* pdev) noexcept;
// The document setup outside a page begin, for data an escape passes
// before the first page: once per document, with the header guard set, so
// that no page begins inside it. Marks the setup sent.
BOOL pdlSendDocumentSetup(PdlPdev* pdev) noexcept;
// Binds pfnBeginPage; the PDEV's enable calls it.
inline void pdlBindPageBegin(PdlPdev* pdev) noexcept { pdev->pfnBeginPage = pdlBeginPage; }

}  // namespace pscore
