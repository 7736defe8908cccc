// GetModuleHandle and GetModuleFileName.
#include "ansi.h"
#include "module_names.h"
#include "module_object.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>

using namespace dx::modules;

namespace {

// The module whose ELF object holds an address.
std::shared_ptr<ModuleObject> moduleAtAddress(const void* address) {
    Dl_info info;
    link_map* holder = nullptr;
    // The loader keeps one link_map per loaded ELF object, so comparing these pointers tells
    // whether an address and a module belong to the same object.
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder) return nullptr;
    auto holds = [&](const ModuleObject& m) {
        link_map* own = nullptr;
        return m.library && dlinfo(m.library, RTLD_DI_LINKMAP, &own) == 0 && own == holder;
    };
    // A file can be listed both as a data-file mapping and as a running module, sharing one ELF
    // object. Skipping data files makes the running one the answer.
    for (const auto& m : loadedModules())
        if (!m->dataFile && holds(*m)) return m;
    // The program is not in loadedModules(), so it needs its own check.
    auto program = programModule();
    return program && holds(*program) ? program : nullptr;
}

// The name GetModuleFileName answers: the Windows path, or for a program
// outside the machine root its host path.
std::u16string reportedName(const ModuleObject& m) {
    if (!m.windowsPath.empty()) return m.windowsPath;
    return dx::utf8ToUtf16(m.hostPath);
}

// Returns the length without the terminator when the name fits, and size itself when it was cut.
// With size 5, a name of 4 characters returns 4; one of 5 is cut to 4 plus the terminator and
// returns 5 with ERROR_INSUFFICIENT_BUFFER.
template <class Char>
DWORD copyTruncated(const std::basic_string<Char>& name, Char* buffer, DWORD size) {
    // Must come first: size - 1 would wrap around below, and callers let a null buffer through
    // when the size is zero.
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() < size) {
        std::copy(name.begin(), name.end(), buffer);
        buffer[name.size()] = 0;
        return static_cast<DWORD>(name.size());
    }
    std::copy(name.begin(), name.begin() + (size - 1), buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// A Windows process always has kernel32.dll: asked for by name before
// anything loaded it, it is loaded from the system directory and kept.
std::shared_ptr<ModuleObject> alwaysLoaded(std::u16string_view name) {
    if (!dx::equalsNoCase(name, u"kernel32.dll") && !dx::equalsNoCase(name, u"kernel32")) return nullptr;
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    auto m = kernel ? moduleFromHandle(kernel) : nullptr;
    // Pinning makes releaseModule() leave the module in place however often it is freed, so
    // handles given out by name stay valid.
    if (m) m->pinned = true;
    return m;
}

std::shared_ptr<ModuleObject> loadedByName(LPCWSTR name) {
    std::shared_ptr<ModuleObject> m = findLoadedModule(dx::wideView(name), false);
    return m ? m : alwaysLoaded(dx::wideView(name));
}

}  // namespace

DX_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName) noexcept {
    try {
        // No reference is added, so the handle is good only while something else keeps the module
        // loaded.
        std::shared_ptr<ModuleObject> m = lpModuleName ? loadedByName(lpModuleName) : programModule();
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return m->handle;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HMODULE GetModuleHandleA(LPCSTR lpModuleName) noexcept {
    try {
        auto name = wideFromAnsi(lpModuleName);
        // A name that yields no value is passed on as null, which asks for the program.
        return GetModuleHandleW(name ? name->c_str() : nullptr);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) noexcept {
    // Pinning changes the module's lifetime and the other flag promises not to, so the pair is
    // refused.
    if (!phModule || ((dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) && (dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phModule = nullptr;
    try {
        // Held from the lookup to the count, so that releaseModule() on another thread cannot
        // unload the module in between.
        std::lock_guard guard(loaderLock());
        std::shared_ptr<ModuleObject> m;
        // With this flag lpModuleName is an address and not text, so null does not stand for the
        // program here.
        if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) m = moduleAtAddress(lpModuleName);
        else m = lpModuleName ? loadedByName(lpModuleName) : programModule();
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        // A pinned module needs no count, and the program's is never consulted because
        // releaseModule() returns before reaching it.
        if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN) m->pinned = true;
        else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !m->program) ++m->references;
        *phModule = m->handle;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) noexcept {
    try {
        auto m = moduleFromHandle(hModule);
        // moduleFromHandle() has already set the last error for an unknown handle.
        if (!m) return 0;
        if (!lpFilename && nSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return copyTruncated(reportedName(*m), lpFilename, nSize);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) noexcept {
    try {
        auto m = moduleFromHandle(hModule);
        if (!m) return 0;
        if (!lpFilename && nSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Converted before it is measured, so nSize and the result count bytes of the ANSI text.
        return copyTruncated(ansiFromWide(reportedName(*m)), lpFilename, nSize);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
