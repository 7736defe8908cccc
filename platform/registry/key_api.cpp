// Opening, creating, closing and deleting keys.
#include "dx/text.h"
#include "keys.h"
#include "store.h"
#include "win/errors.h"
#include "win/registry.h"

using namespace dx::registry;

namespace {

// Finds or creates the key; the handle is made only once the write is committed.
LONG createKey(HKEY hKey, std::u16string_view subkey, const std::u16string* className, REGSAM access, KeyId& key,
               bool& created, std::uint64_t& generation) {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inWrite([&]() -> LONG {
        // The generation is read in the same transaction that finds the key, so the handle made
        // later is tied to the root its id belongs to; resolveKey refuses it once the root has
        // changed.
        generation = rootGeneration();
        // No right is asked for here, so an existing key opens even through a handle that may not
        // create. Only ERROR_FILE_NOT_FOUND goes on to create; success and other errors return at
        // once with created still false.
        LONG found = resolveKey(ref, 0, subkey, key);
        created = false;
        if (found != ERROR_FILE_NOT_FOUND) return found;
        // Only a new key needs the right to create below the handle.
        if (!(ref.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        std::vector<std::u16string_view> names;
        // createPath starts at ref.base, so the names must include the predefined key's own path:
        // "Foo" under HKEY_CLASSES_ROOT becomes SOFTWARE, Classes, Foo.
        LONG error = pathBelow(ref, subkey, names);
        if (error != ERROR_SUCCESS) return error;
        return createPath(ref.base, names, className, key, created);
    });
}

}  // namespace

DX_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) noexcept {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    // Symbolic links are not part of this registry. A volatile key is kept like
    // any other: the machine never restarts, so it never has to vanish.
    if (dwOptions & REG_OPTION_CREATE_LINK) return ERROR_NOT_SUPPORTED;
    try {
        std::u16string className(dx::wideView(lpClass));
        REGSAM access = grantedAccess(samDesired);
        KeyId key = 0;
        bool created = false;
        std::uint64_t generation = 0;
        // A null lpClass stays null, which keeps "no class given" apart from an empty class
        // string.
        LONG error = createKey(hKey, dx::wideView(lpSubKey), lpClass ? &className : nullptr, access, key, created, generation);
        if (error != ERROR_SUCCESS) return error;
        error = newKeyHandle(key, access, generation, *phkResult);
        if (error != ERROR_SUCCESS) return error;
        // The disposition is written only on full success; on any error the caller's variable is
        // left as it was.
        if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

DX_API LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) noexcept {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        // As documented: the same handle comes back.
        KeyRef ref;
        // The lookup only checks that hKey names a key. For an opened key the result is the same
        // handle, not a second one, so closing it closes hKey too.
        LONG error = keyRefOf(hKey, ref);
        *phkResult = error == ERROR_SUCCESS ? hKey : nullptr;
        return error;
    }
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult, nullptr);
}

DX_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) noexcept {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    KeyId key = 0;
    std::uint64_t generation = 0;
    // A null or empty path resolves to the handle's own key, which gives the caller a second,
    // separate handle to it.
    error = inRead([&] {
        generation = rootGeneration();
        return resolveKey(ref, 0, dx::wideView(lpSubKey), key);
    });
    if (error != ERROR_SUCCESS) return error;
    // The rights come from samDesired alone; those of the parent handle neither limit nor widen
    // them.
    return newKeyHandle(key, grantedAccess(samDesired), generation, *phkResult);
}

DX_API LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) noexcept {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    if (!lpSubKey || !*lpSubKey) {
        KeyRef ref;
        LONG error = keyRefOf(hKey, ref);
        *phkResult = error == ERROR_SUCCESS ? hKey : nullptr;
        return error;
    }
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

DX_API LSTATUS RegCloseKey(HKEY hKey) noexcept {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    // Closing a predefined key succeeds and does nothing. The generation is not checked, so
    // handles left over from an earlier machine root can still be closed.
    if (error != ERROR_SUCCESS || ref.predefined) return error;
    return dx::handleRemove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DX_API LSTATUS RegFlushKey(HKEY hKey) noexcept {
    // The handle only has to be valid; the checkpoint covers the whole store, not just this key.
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    // Every commit is already durable; flushing moves the log into the database file.
    return checkpoint();
}

DX_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) noexcept {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    std::u16string_view subkey = dx::wideView(lpSubKey);
    // Deleting the handle's own key needs DELETE on it; a subkey is opened with DELETE.
    REGSAM needed = subkey.empty() ? DELETE : 0;
    // Finding and removing share one transaction, so no other writer can change the key between
    // the two steps.
    return inWrite([&] {
        KeyId key;
        LONG error = resolveKey(ref, needed, subkey, key);
        return error == ERROR_SUCCESS ? removeKey(key) : error;
    });
}

DX_API LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) noexcept {
    KeyRef ref;
    LONG error = keyRefOf(hKey, ref);
    if (error != ERROR_SUCCESS) return error;
    return inWrite([&] {
        KeyId key;
        // Unlike RegDeleteKeyW, the handle must hold these rights even when a subkey is named.
        LONG error = resolveKey(ref, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, dx::wideView(lpSubKey), key);
        // The flag follows the pointer, not the length: null and "" both resolve to the handle's
        // own key, but only null passes false to removeTree.
        return error == ERROR_SUCCESS ? removeTree(key, lpSubKey != nullptr) : error;
    });
}
