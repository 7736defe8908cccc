// The tests' own spooler plug-in (DXSPLPLG.DLL, and DXSPLMIN.DLL with only
// SPLStartDoc). It hands every document a handle of its own, writes the job
// through the spooler table it was given, and reports each call to the test
// program (outhooksPluginCall, found at run time so the module links alone).
#include "plugin.h"

#include <dx/module.h>
#include <win/modules.h>

#include <dlfcn.h>

#include <deque>
#include <mutex>

using outhooks::SpoolerPluginTable;

namespace {

using Reporter = void (*)(HMODULE plugin, const char* entry, HANDLE handle, const void* detail) noexcept;

HMODULE g_self = nullptr;

void report(const char* entry, HANDLE handle, const void* detail = nullptr) noexcept {
    if (auto r = reinterpret_cast<Reporter>(dlsym(RTLD_DEFAULT, "outhooksPluginCall"))) r(g_self, entry, handle, detail);
}

// One per document: the printer and the table copied at SPLStartDoc, which
// outlive the call that handed them over.
struct Document {
    HANDLE printer;
    SpoolerPluginTable table;
};

std::mutex g_lock;
std::deque<Document> g_documents;  // kept until the plug-in unloads

Document* documentOf(HANDLE handle) { return static_cast<Document*>(handle); }

BOOL entryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    report(reason == DLL_PROCESS_ATTACH ? "attach" : "detach", nullptr);
    return TRUE;
}

}  // namespace

extern "C" HANDLE SPLStartDoc(HANDLE printer, DWORD, SpoolerPluginTable* table) noexcept {
    Document* doc = nullptr;
    {
        std::lock_guard lock(g_lock);
        doc = &g_documents.emplace_back(Document{printer, *table});
    }
    report("SPLStartDoc", printer, table);
    return doc;
}

extern "C" BOOL SPLWritePrinter(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD written) noexcept {
    report("SPLWritePrinter", handle, &count);
    Document* doc = documentOf(handle);
    return doc->table.writePrinter(doc->printer, buffer, count, written);
}

extern "C" BOOL SPLStartPage(HANDLE handle) noexcept {
    report("SPLStartPage", handle);
    return TRUE;
}

// FALSE, so that a test sees the plug-in's answer come back.
extern "C" BOOL SPLEndPage(HANDLE handle) noexcept {
    report("SPLEndPage", handle);
    return FALSE;
}

extern "C" BOOL SPLEndDoc(HANDLE handle) noexcept {
    report("SPLEndDoc", handle);
    return TRUE;
}

extern "C" BOOL SPLAbortDoc(HANDLE handle) noexcept {
    report("SPLAbortDoc", handle);
    Document* doc = documentOf(handle);
    return doc->table.abortPrinter(doc->printer);
}

extern "C" BOOL SPLGetPrinter(HANDLE handle, DWORD, LPBYTE, DWORD, LPDWORD) noexcept {
    report("SPLGetPrinter", handle);
    return FALSE;
}

#ifdef TEST_PLUGIN_START_DOC_ONLY
// A plug-in with SPLStartDoc alone: the document's handle is the printer's,
// so the writes that then go to WritePrinter still reach the job.
extern "C" HANDLE startDocOnly(HANDLE printer, DWORD, SpoolerPluginTable* table) noexcept {
    report("SPLStartDoc", printer, table);
    return printer;
}
#endif

namespace {

#ifdef TEST_PLUGIN_START_DOC_ONLY
const dx::ModuleExport kExports[] = {
    {"SPLStartDoc", 1, reinterpret_cast<void*>(&startDocOnly)},
};
#else
const dx::ModuleExport kExports[] = {
    {"SPLStartDoc", 1, reinterpret_cast<void*>(&SPLStartDoc)},
    {"SPLEndDoc", 2, reinterpret_cast<void*>(&SPLEndDoc)},
    {"SPLAbortDoc", 3, reinterpret_cast<void*>(&SPLAbortDoc)},
    {"SPLStartPage", 4, reinterpret_cast<void*>(&SPLStartPage)},
    {"SPLEndPage", 5, reinterpret_cast<void*>(&SPLEndPage)},
    {"SPLWritePrinter", 6, reinterpret_cast<void*>(&SPLWritePrinter)},
    {"SPLGetPrinter", 7, reinterpret_cast<void*>(&SPLGetPrinter)},
};
#endif

}  // namespace

DX_MODULE(TEST_PLUGIN_FILE_NAME, entryPoint, "entryPoint", kExports);
