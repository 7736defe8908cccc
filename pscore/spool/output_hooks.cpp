#include "spool/output_hooks.h"

#include <initializer_list>

#include "spool/spool_stream.h"

namespace pscore {
namespace {

// Joins directory and name into path; false when the result would not fit.
bool joinModulePath(const WCHAR* directory, const WCHAR* name, WCHAR (&path)[kMaxModulePath]) {
    DWORD n = 0;
    for (const WCHAR* part : {directory ? directory : u"", name}) {
        for (; *part; ++part) {
            if (n + 1 >= kMaxModulePath) return false;
            path[n++] = *part;
        }
    }
    path[n] = 0;
    return true;
}

template <class Fn>
bool resolve(void* library, const char* name, Fn& slot) {
    slot = reinterpret_cast<Fn>(pdlSpoolerServices().getProcAddress(library, name));
    return slot != nullptr;
}

bool resolveAll(void* library, OutputHooksBinding& h) {
    bool ok = resolve(library, "DrvSplAbort", h.pfnAbort);
    ok = resolve(library, "DrvSplClose", h.pfnClose) && ok;
    ok = resolve(library, "DrvSplEndDoc", h.pfnEndDoc) && ok;
    ok = resolve(library, "DrvSplEndPage", h.pfnEndPage) && ok;
    ok = resolve(library, "DrvSplStartDoc", h.pfnStartDoc) && ok;
    ok = resolve(library, "DrvSplStartPage", h.pfnStartPage) && ok;
    ok = resolve(library, "DrvSplWritePrinter", h.pfnWritePrinter) && ok;
    return ok;
}

void clearEntryPoints(OutputHooksBinding& h) {
    h.pfnAbort = nullptr;
    h.pfnClose = nullptr;
    h.pfnEndDoc = nullptr;
    h.pfnEndPage = nullptr;
    h.pfnStartDoc = nullptr;
    h.pfnStartPage = nullptr;
    h.pfnWritePrinter = nullptr;
}

void *loadHooks(const WCHAR* directory, const WCHAR* name) {
    const SpoolerServices& sys = pdlSpoolerServices();
    WCHAR path[kMaxModulePath];
    if (!joinModulePath(directory, name, path)) return nullptr;
    return sys.loadLibrary(path);
}

// The document goes out as a plain stream: its bytes reach WritePrinter
// without record headers.
void leaveRecordModeForDocument(PdlPdev* pdev) {
    if (!pdev->spool.fRecordMode) return;
    pdlSpoolFlush(pdev);
    pdev->spool.fRecordMode = 0;
    pdev->hooks.fDocumentLacksHooks = 1;
}

}  // namespace

BOOL pdlBindSpoolerDll(PdlPdev* pdev, DWORD jobId, const WCHAR* moduleDirectory, const WCHAR* name) noexcept {
    OutputHooksBinding& h = pdev->hooks;
    if (!h.fRequested || h.hLibrary) return TRUE;
    h.fRequested = 0;
    if (!name || name[0] == 0) {
        leaveRecordModeForDocument(pdev);
        return TRUE;
    }
    void* library = loadHooks(moduleDirectory, name);
    if (!library || !resolveAll(library, h)) {
        if (library) pdlSpoolerServices().freeLibrary(library);
        clearEntryPoints(h);
        leaveRecordModeForDocument(pdev);
        return FALSE;
    }
    h.hLibrary = library;
    h.hSession = h.pfnStartDoc(pdev->prefix.hPdevPrinter, jobId);
    h.fRequested = 1;
    return TRUE;
}

void pdlUnbindSpoolerDll(PdlPdev* pdev, BOOL aborted) noexcept {
    OutputHooksBinding& h = pdev->hooks;
    if (pdlHooksBound(pdev)) {
        if (aborted) {
            h.pfnAbort(h.hSession);
        } else {
            h.pfnEndDoc(h.hSession);
        }
        h.pfnClose(h.hSession);
        h.hSession = nullptr;
    }
    if (h.hLibrary) {
        pdlSpoolerServices().freeLibrary(h.hLibrary);
        h.hLibrary = nullptr;
    }
    clearEntryPoints(h);
    h.fRequested = 1;
    h.fDocumentLacksHooks = 0;
    pdev->spool.fRecordMode = pdev->spool.fModelRecordMode;
}

void pdlSpoolerStartPage(PdlPdev* pdev) noexcept {
    if (pdlHooksBound(pdev)) pdev->hooks.pfnStartPage(pdev->hooks.hSession);
}

void pdlSpoolerEndPage(PdlPdev* pdev) noexcept {
    if (pdlHooksBound(pdev)) pdev->hooks.pfnEndPage(pdev->hooks.hSession);
}

}  // namespace pscore
