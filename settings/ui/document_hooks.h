// The property sheets' part in document events: the job identity, its
// carrying over a ResetDC, the form overlays, printing to a file and the
// render query. The property sheets bind them when they are built; an
// unbound participant is not called.
#pragma once

#include "settings/host_object.h"
#include <win/gdi.h>
#include <win/types.h>

namespace ds {

struct DocumentHooks {
    // STARTDOC: fills the job identity into the rendering side's settings;
    // -1 cancels the job.
    int (*sendJobIdentity)(HANDLE printer, HDC dc, const HostObject* host, DOCINFOW* doc) noexcept;
    // RESETDCPRE / RESETDCPOST: the replacement DEVMODE carrying the identity.
    int (*keepJobIdentityOnResetDC)(const HostObject* host, HANDLE printer, HDC dc, int event, ULONG cbIn, PVOID in,
                                    ULONG cbOut, PVOID out) noexcept;
    // CREATEDCPRE and STARTDOC of a model with form overlays.
    int (*macroDocumentEvent)(HDC dc, int event, const HostObject* host, HANDLE printer, LPCWSTR printerName,
                              ULONG cbIn, PVOID in) noexcept;
    // STARTDOC: asks for an output file when the settings say so; -1 cancels.
    int (*printToFileStartDoc)(HANDLE printer, HDC dc, const HostObject* host, DOCINFOW* doc) noexcept;
    // ENDDOCPOST, ABORTDOC, DELETEDC: frees what the file output kept.
    void (*printToFileEndDoc)(HDC dc) noexcept;
};

// The bound participants (all unbound by default; null: unbind).
const DocumentHooks& documentHooks() noexcept;
void setDocumentHooks(const DocumentHooks* hooks) noexcept;

// The HostObject's render-query slot once filled: (HostObject, 0, settings,
// DC, kind, out); non-zero when answered.
using RenderQueryFn = LONG (*)(const HostObject* host, void* reserved, BYTE* settings, HDC dc, LONG kind,
                               void* out) noexcept;
inline RenderQueryFn renderQuery(const HostObject& host) {
    return reinterpret_cast<RenderQueryFn>(host.pfnRenderQuery);
}

}  // namespace ds
