// DORVAXS.DLL, the spooler output hooks: the generator hands each document's
// buffers to DrvSplWritePrinter, which acts on the spool records in them and
// writes the job to the spooler, or to the spooler plug-in when one is named.
#include "module_info.h"
#include "overlay_store.h"
#include "plugin.h"
#include "spool_session.h"

#include <dx/module.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/sysinfo.h>
#include <win/user.h>

using outhooks::SpoolSession;

namespace {

// Set when the process attaches and handed to bindPlugin at each start of a document.
HINSTANCE g_instance = nullptr;

// The system's text for the error, in a box captioned "GetLastError".
void showErrorBox(DWORD error) noexcept {
    WCHAR* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through the cast pointer, so it is released with LocalFree. Inserts are ignored because no
    // arguments are passed. If no text is found the pointer stays null and the box is empty.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    MessageBoxW(nullptr, text ? text : u"", u"GetLastError", MB_ICONINFORMATION);
    if (text) LocalFree(text);
    SetLastError(error);  // the caller reports the same cause
}

// Rights are the spooler's to check: a printer the user may not administer
// does not open, and the value is left as it is.
void setPrinterDataOn(LPCWSTR printer, LPCWSTR value, const BYTE* data, DWORD size) noexcept {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults)) return;
    SetPrinterDataW(h, const_cast<LPWSTR>(value), REG_BINARY, const_cast<BYTE*>(data), size);
    ClosePrinter(h);
}

// What a session calls to reach the outside: output, the error box and printer data. The session
// code gets them as a table, so another caller can open a session with functions of its own.
constexpr outhooks::SpoolServices kServices{outhooks::pluginOutput, showErrorBox, setPrinterDataOn};

// Only null is caught here; another value is taken to be a session from DrvSplStartDoc that has
// not been closed yet.
SpoolSession* sessionOf(HANDLE h) {
    auto* s = static_cast<SpoolSession*>(h);
    if (!s) SetLastError(ERROR_INVALID_HANDLE);
    return s;
}

}  // namespace

extern "C" BOOL dorvaxsDllMain(HINSTANCE instance, DWORD reason, LPVOID) noexcept {
    // The instance must be stored before the first document starts. Thread notifications match
    // neither test and just return TRUE.
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    if (reason == DLL_PROCESS_DETACH) outhooks::releasePlugin();
    return TRUE;
}

extern "C" HANDLE DrvSplStartDoc(HANDLE hPrinter, DWORD jobId) noexcept {
    const outhooks::PluginBinding& plugin = outhooks::bindPlugin(g_instance);
    SpoolSession* s = outhooks::openSession(hPrinter, jobId, kServices, outhooks::overlayStore(hPrinter));
    if (!s) return nullptr;
    // A plug-in with a startDoc supplies the output handle, and the later page and document calls
    // pass that handle back to it. Without one, the output stays as openSession left it.
    if (plugin.startDoc) {
        outhooks::SpoolerPluginTable table = outhooks::spoolerTable();
        s->output = plugin.startDoc(hPrinter, jobId, &table);
    }
    return s;
}

extern "C" BOOL DrvSplWritePrinter(HANDLE session, LPVOID buffer, DWORD count, LPDWORD written) noexcept {
    // A null session is passed on with the last error already set; the result is then up to
    // writeSpoolBuffer.
    return outhooks::writeSpoolBuffer(sessionOf(session), static_cast<const BYTE*>(buffer), count, written);
}

extern "C" BOOL DrvSplStartPage(HANDLE session) noexcept {
    SpoolSession* s = sessionOf(session);
    if (!s) return FALSE;
    const auto call = outhooks::currentPlugin().startPage;
    // A plug-in need not have this entry: without it the page start succeeds and nothing is
    // called.
    return call ? call(s->output) : TRUE;
}

extern "C" BOOL DrvSplEndPage(HANDLE session) noexcept {
    SpoolSession* s = sessionOf(session);
    if (!s) return FALSE;
    const auto call = outhooks::currentPlugin().endPage;
    return call ? call(s->output) : TRUE;
}

extern "C" BOOL DrvSplEndDoc(HANDLE session) noexcept {
    SpoolSession* s = sessionOf(session);
    if (!s) return FALSE;
    // Marked before the plug-in is called, so the state holds even when that call fails. The
    // session stays allocated until DrvSplClose.
    s->state |= outhooks::kStateEnded;
    const auto call = outhooks::currentPlugin().endDoc;
    return call ? call(s->output) : TRUE;
}

extern "C" BOOL DrvSplAbort(HANDLE session) noexcept {
    SpoolSession* s = sessionOf(session);
    if (!s) return FALSE;
    // As at the end of a document, the mark comes first; closing is still a separate call for the
    // generator to make.
    s->state |= outhooks::kStateAborted;
    const auto call = outhooks::currentPlugin().abortDoc;
    return call ? call(s->output) : TRUE;
}

// Takes the handle without sessionOf, so a null one does not set ERROR_INVALID_HANDLE here.
extern "C" void DrvSplClose(HANDLE session) noexcept { outhooks::closeSession(static_cast<SpoolSession*>(session)); }

extern "C" const outhooks::ModuleInfoRecord* ModuleInfo() noexcept { return &outhooks::kModuleInfo; }

namespace {

// The ordinals follow the alphabetical order of the names. Callers may bind by either, so a new
// entry must not renumber these.
const dx::ModuleExport kExports[] = {
    {"DrvSplAbort", 1, reinterpret_cast<void*>(&DrvSplAbort)},
    {"DrvSplClose", 2, reinterpret_cast<void*>(&DrvSplClose)},
    {"DrvSplEndDoc", 3, reinterpret_cast<void*>(&DrvSplEndDoc)},
    {"DrvSplEndPage", 4, reinterpret_cast<void*>(&DrvSplEndPage)},
    {"DrvSplStartDoc", 5, reinterpret_cast<void*>(&DrvSplStartDoc)},
    {"DrvSplStartPage", 6, reinterpret_cast<void*>(&DrvSplStartPage)},
    {"DrvSplWritePrinter", 7, reinterpret_cast<void*>(&DrvSplWritePrinter)},
    {"ModuleInfo", 8, reinterpret_cast<void*>(&ModuleInfo)},
};

}  // namespace

DX_MODULE(DORVAXS_FILE_NAME, dorvaxsDllMain, "dorvaxsDllMain", kExports);
