// FindResource, LoadResource, LockResource, SizeofResource, FreeResource and
// EnumResourceNamesW.
#include "ansi.h"
#include "resource_lookup.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/resources.h"


using namespace dx::modules;

namespace {

constexpr WORD kNeutral = 0;

// An A-form type or name: MAKEINTRESOURCE stays a number, text becomes UTF-16.
ResourceKey ansiKey(LPCSTR typeOrName) {
    // This test must come first: a number passed as a pointer, such as 7, is not an address that
    // could be read as text.
    if (IS_INTRESOURCE(typeOrName)) return resourceKey(LOWORD(typeOrName));
    // Text that yields no conversion is looked up as an empty name rather than reported as an
    // error of its own.
    std::u16string wide = wideFromAnsi(typeOrName).value_or(std::u16string());
    return resourceKey(wide.c_str());
}

// Shared by the W and A forms once their keys are built. It expects type and name already checked
// for null and sets no error itself; a handle is made only when an entry was found.
HRSRC find(HMODULE hModule, const ResourceKey& type, const ResourceKey& name, WORD language) {
    auto m = moduleFromHandle(hModule);
    if (!m) return nullptr;
    const dx::ResourceEntry* entry = findResourceEntry(*m, type, name, language);
    return entry ? static_cast<HRSRC>(resourceHandle(m, entry)) : nullptr;
}

}  // namespace

DX_API HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) noexcept {
    // MAKEINTRESOURCE(0) is a null pointer too, so number 0 is refused here as a type or a name.
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return find(hModule, resourceKey(lpType), resourceKey(lpName), wLanguage);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DX_API HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) noexcept {
    // The argument order changes here: this function takes name before type, FindResourceExW type
    // before name.
    return FindResourceExW(hModule, lpType, lpName, kNeutral);
}

DX_API HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) noexcept {
    // This form builds its keys itself and does not pass through FindResourceExW, so it needs its
    // own null check.
    if (!lpType || !lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return find(hModule, ansiKey(lpType), ansiKey(lpName), kNeutral);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// The resource handle serves as its own loaded-data handle.
DX_API HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) noexcept {
    try {
        return entryFromHandle(hResInfo) ? static_cast<HGLOBAL>(hResInfo) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

DX_API LPVOID LockResource(HGLOBAL hResData) noexcept {
    try {
        const dx::ResourceEntry* entry = entryFromHandle(hResData);
        // The answer is the entry's own data pointer, not a copy. The cast drops const only to fit
        // the return type, so callers should treat the bytes as read-only.
        return entry ? const_cast<BYTE*>(entry->data) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

DX_API DWORD SizeofResource(HMODULE, HRSRC hResInfo) noexcept {
    try {
        const dx::ResourceEntry* entry = entryFromHandle(hResInfo);
        // The size is in bytes. Zero stands both for a handle without an entry and for an entry
        // without data.
        return entry ? entry->size : 0;
    } catch (...) {
        return 0;
    }
}

// FALSE is the success answer of this call in Windows. LoadResource allocates nothing, so there is
// nothing to release.
DX_API BOOL FreeResource(HGLOBAL) noexcept { return FALSE; }


DX_API BOOL EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc, LONG_PTR lParam) noexcept {
    if (!lpType || !lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        auto m = moduleFromHandle(hModule);
        if (!m) return FALSE;
        // A module with no resource table gets a different error from one whose table merely lacks
        // the type, which is known only after the loop.
        if (!m->resources) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return FALSE;
        }
        ResourceKey type = resourceKey(lpType);
        bool typeSeen = false;
        // Entries are sorted by type, name, language: one call per name.
        const dx::ResourceEntry* previous = nullptr;
        for (DWORD i = 0; i < m->resources->count; ++i) {
            const dx::ResourceEntry& e = m->resources->entries[i];
            if (!keyMatches(type, e.typeName, e.typeId)) continue;
            typeSeen = true;
            // Comparing with the last reported entry is enough because equal names are adjacent.
            // If name 7 exists in languages 0x407 and 0x409, the second is skipped. A text name
            // never equals a numbered one.
            if (previous && ((previous->name && e.name) ? dx::wideView(previous->name) == dx::wideView(e.name) : (!previous->name && !e.name && previous->id == e.id)))
                continue;
            previous = &e;
            // The callback gets either a text pointer or a number in pointer form and has to tell
            // them apart with IS_INTRESOURCE.
            LPWSTR name = e.name ? const_cast<LPWSTR>(e.name) : MAKEINTRESOURCEW(e.id);
            // The callback is given the module's own handle, which is a real one even if the
            // caller passed null for the program. A FALSE from it ends the enumeration, and the
            // whole call then fails.
            if (!lpEnumFunc(m->handle, lpType, name, lParam)) {
                SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
                return FALSE;
            }
        }
        if (!typeSeen) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
