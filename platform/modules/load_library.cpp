// LoadLibrary, FreeLibrary and GetProcAddress.
#include "ansi.h"
#include "module_names.h"
#include "module_object.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/modules.h"

#include <dlfcn.h>

#include <cstring>

using namespace dx::modules;

DX_API HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept {
    // hFile has to be null, and an empty name is refused before any search.
    if (!lpLibFileName || !*lpLibFileName || hFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        // Held from the search for a loaded module through the load itself, so a second
        // LoadLibraryExW cannot slip in between and reach a different decision.
        std::lock_guard guard(loaderLock());
        bool dataFile = (dwFlags & LOAD_LIBRARY_AS_DATAFILE) != 0;
        std::u16string_view name = dx::wideView(lpLibFileName);
        if (isBareName(name)) {
            // A module of that name already loaded is the one answered, as Windows does.
            if (auto loaded = findLoadedModule(name, dataFile)) {
                // The program is answered directly. Any other match goes through loadModuleFile
                // again with its own recorded paths, so that this load counts as a further
                // reference and needs its own FreeLibrary.
                if (loaded->program) return loaded->handle;
                return loadModuleFile(loaded->windowsPath, loaded->hostPath, loaded->dataFile);
            }
        }
        // Reached by names with a path, and by bare names that match no loaded module.
        auto file = findModuleFile(name);
        if (!file) return nullptr;
        return loadModuleFile(file->windowsPath, file->hostPath, dataFile);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName) noexcept { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

DX_API HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept {
    try {
        auto name = wideFromAnsi(lpLibFileName);
        // A name without a conversion is passed on as null, which LoadLibraryExW answers with
        // ERROR_INVALID_PARAMETER.
        return LoadLibraryExW(name ? name->c_str() : nullptr, hFile, dwFlags);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HMODULE LoadLibraryA(LPCSTR lpLibFileName) noexcept { return LoadLibraryExA(lpLibFileName, nullptr, 0); }

DX_API BOOL FreeLibrary(HMODULE hLibModule) noexcept {
    try {
        return releaseModule(hLibModule) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) noexcept {
    try {
        auto m = moduleFromHandle(hModule);
        if (!m) return nullptr;
        // A data file offers no exports, so it falls through to ERROR_PROC_NOT_FOUND, as a null
        // name does.
        if (lpProcName && !m->dataFile) {
            if (m->descriptor) {
                // lpProcName carries either a number or a text pointer. The number must never
                // reach strcmp, which would read it as an address.
                bool byOrdinal = IS_INTRESOURCE(lpProcName);
                WORD ordinal = LOWORD(lpProcName);
                for (DWORD i = 0; i < m->descriptor->exportCount; ++i) {
                    const dx::ModuleExport& e = m->descriptor->exports[i];
                    // Names match exactly, including case and decoration. Ordinal 0 matches
                    // nothing, even an entry that stores 0. The first match in table order wins,
                    // so later duplicates are unreachable.
                    bool match = byOrdinal ? (ordinal != 0 && e.ordinal == ordinal) : (e.name && std::strcmp(e.name, lpProcName) == 0);
                    if (match) return reinterpret_cast<FARPROC>(e.address);
                }
            } else if (m->program && !IS_INTRESOURCE(lpProcName)) {
                // A program without an export table exports what it shows of itself.
                if (void* symbol = ownSymbol(m->library, lpProcName)) return reinterpret_cast<FARPROC>(symbol);
            }
        }
        // Every unsuccessful search ends here once the module handle itself was accepted.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API BOOL DisableThreadLibraryCalls(HMODULE hLibModule) noexcept {
    // No thread attach or detach calls are ever made, so there is nothing to turn off.
    auto m = moduleFromHandle(hLibModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
