// Binding of the output hooks (DrvSpl*) per document.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

inline constexpr DWORD kMaxModulePath = 260;

// At StartDoc: loads moduleDirectory + name and starts a session. When the
// hooks cannot be bound in record mode, the document leaves record mode and
// is marked as lacking its hooks, so that the printer never receives record
// headers as job bytes. Answers false when a named module did not bind.
BOOL pdlBindSpoolerDll(PdlPdev* pdev, DWORD jobId, const WCHAR* moduleDirectory, const WCHAR* name) noexcept;
// At EndDoc: ends the session and frees the module; record mode returns to
// the model's choice for the next document.
void pdlUnbindSpoolerDll(PdlPdev* pdev, BOOL aborted) noexcept;
void pdlSpoolerStartPage(PdlPdev* pdev) noexcept;
void pdlSpoolerEndPage(PdlPdev* pdev) noexcept;

inline bool pdlHooksBound(const PdlPdev* pdev) { return pdev->hooks.fRequested && pdev->hooks.hLibrary; }

}  // namespace pscore
