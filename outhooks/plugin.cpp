/*
 * Loads one optional DLL for the process and sends printer output through it when it exports a
 * write function. The binding is shared state behind one mutex: bindPlugin fills it, currentPlugin
 * copies it and releasePlugin frees the library and clears it. Until a bind succeeds all its
 * pointers are null, and pluginOutput then uses WritePrinter.
 */
#include "plugin.h"

#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>

#include <mutex>
#include <string>

namespace outhooks {

namespace {

std::mutex g_lock;
PluginBinding g_binding{};
bool g_bound = false;

template <class F>
F lookup(HMODULE module, const char* name) {
    // An export the DLL lacks comes back null, so a bound plug-in may still have null entries;
    // test each one before calling it.
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// The plug-in's path: this module's directory joined with the name, refused
// when the two together would not fit a path.
bool pluginPath(HMODULE self, const std::u16string& name, std::u16string& path) {
    WCHAR own[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(self, own, MAX_PATH);
    // A path that does not fit is cut and reported with the buffer size, hence the test for
    // MAX_PATH itself.
    if (length == 0 || length >= MAX_PATH) return false;
    // The module's own file name is counted too, so the limit is stricter than the joined path
    // needs: with a length of 240, names up to 18 characters pass.
    if (length + name.size() >= MAX_PATH - 1) return false;
    std::u16string dir(own, length);
    const auto cut = dir.rfind(u'\\');
    dir.resize(cut == std::u16string::npos ? 0 : cut + 1);
    path = dir + name;
    return true;
}

// The caller holds g_lock. Each early return leaves g_bound false and g_binding untouched.
void bindLocked(HMODULE self) {
    WCHAR text[256] = {};
    const int n = LoadStringW(self, kPluginNameString, text, 256);
    if (n <= 0) return;
    const std::u16string name(text, static_cast<size_t>(n));
    if (name == kNoPlugin) return;
    std::u16string path;
    if (!pluginPath(self, name, path)) return;
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return;
    g_binding = {module,
                 lookup<SplStartDoc>(module, "SPLStartDoc"),
                 lookup<SplHandleCall>(module, "SPLEndDoc"),
                 lookup<SplHandleCall>(module, "SPLAbortDoc"),
                 lookup<SplHandleCall>(module, "SPLStartPage"),
                 lookup<SplHandleCall>(module, "SPLEndPage"),
                 lookup<SplWritePrinter>(module, "SPLWritePrinter"),
                 lookup<SplGetPrinter>(module, "SPLGetPrinter")};
    g_bound = true;
}

}  // namespace

const PluginBinding& bindPlugin(HMODULE self) noexcept {
    std::lock_guard lock(g_lock);
    // A binding that failed is tried again by the next document; one that
    // succeeded holds its single library reference until the process detaches.
    if (!g_bound) bindLocked(self);
    return g_binding;
}

PluginBinding currentPlugin() noexcept {
    std::lock_guard lock(g_lock);
    return g_binding;
}

void releasePlugin() noexcept {
    std::lock_guard lock(g_lock);
    if (g_binding.module) FreeLibrary(g_binding.module);
    g_binding = {};
    g_bound = false;
}

BOOL pluginOutput(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD written) noexcept {
    SplWritePrinter write = nullptr;
    {
        // The lock covers just the copy of the pointer. std::mutex is not recursive, so holding it
        // during the write would deadlock a plug-in that calls back into these functions.
        std::lock_guard lock(g_lock);
        write = g_binding.writePrinter;
    }
    return write ? write(handle, buffer, count, written) : WritePrinter(handle, buffer, count, written);
}

SpoolerPluginTable spoolerTable() noexcept {
    // Filled by position. Several functions share a signature, so swapping two of them would still
    // compile; keep the order of the struct.
    return {sizeof(SpoolerPluginTable),
            AbortPrinter, AddFormW, AddJobW, ClosePrinter, DeleteFormW, DeletePrinter, DeletePrinterDataW,
            EndDocPrinter, EndPagePrinter, EnumFormsW, EnumJobsW, EnumPrinterDataW, GetFormW, GetJobW,
            GetPrinterW, GetPrinterDataW, GetPrinterDriverW, ReadPrinter, ResetPrinterW, ScheduleJob,
            SetFormW, SetJobW, SetPrinterDataW, StartDocPrinterW, StartPagePrinter, WaitForPrinterChange,
            WritePrinter};
}

}  // namespace outhooks
