/*
 * Turns HKEY values into store keys and back. keyRefOf reads a handle into a KeyRef outside any
 * transaction; resolveKey then checks its generation and rights inside one and walks the path from
 * the base id. newKeyHandle wraps a found id in an OpenedKey together with the generation it was
 * found under, which is what lets a later resolveKey reject it after a root change.
 */
#include "keys.h"

#include "names.h"
#include "store.h"
#include "win/errors.h"

// grantedAccess masks requests with KEY_ALL_ACCESS and adds these composites, so their make-up is
// pinned at compile time.
static_assert(KEY_READ == (READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY));
static_assert(KEY_WRITE == (READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY));
static_assert(KEY_ALL_ACCESS == (STANDARD_RIGHTS_REQUIRED | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                 KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK));

namespace dx::registry {
namespace {

constexpr std::u16string_view kClassesPath = u"SOFTWARE\\Classes";

// The low half of a predefined key; the high half is zero or, sign-extended, all ones.
bool predefinedValue(HKEY key, DWORD& value) {
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<UINT_PTR>(key));
    std::uint64_t high = bits >> 32;
    value = static_cast<DWORD>(bits);
    // Both 0x0000000080000002 and 0xffffffff80000002 pass with value 0x80000002. The mask admits
    // the sixteen values up to 0x8000000f; keyRefOf refuses those it has no case for.
    return (high == 0 || high == 0xffffffffu) && (value & 0xfffffff0u) == 0x80000000u;
}

}  // namespace

LONG keyRefOf(HKEY key, KeyRef& ref) {
    DWORD predefined;
    // Predefined keys never reach the handle table and carry no generation, so they go on working
    // across root changes.
    if (predefinedValue(key, predefined)) {
        ref.access = grantedAccess(MAXIMUM_ALLOWED);
        ref.predefined = true;
        switch (predefined) {
        case 0x80000000u:
            ref.base = kMachineKeyId;
            ref.below = kClassesPath;
            return ERROR_SUCCESS;
        case 0x80000001u:
            ref.base = kUserKeyId;
            return ERROR_SUCCESS;
        case 0x80000002u:
            ref.base = kMachineKeyId;
            return ERROR_SUCCESS;
        default:
            return ERROR_INVALID_HANDLE;
        }
    }
    // The kind check must come before the cast, since the handle table also holds other kinds of
    // object.
    auto object = handleLookup(key);
    if (!object || object->kind() != HandleKind::RegistryKey) return ERROR_INVALID_HANDLE;
    auto& opened = static_cast<const OpenedKey&>(*object);
    ref.base = opened.id;
    ref.access = opened.access;
    ref.generation = opened.generation;
    return ERROR_SUCCESS;
}

REGSAM grantedAccess(REGSAM desired) {
    constexpr REGSAM kAll = KEY_ALL_ACCESS;
    if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL)) return kAll;
    // Bits outside KEY_ALL_ACCESS are dropped here; generic rights are then added in their mapped
    // form.
    REGSAM granted = desired & kAll;
    if (desired & GENERIC_READ) granted |= KEY_READ;
    if (desired & GENERIC_WRITE) granted |= KEY_WRITE;
    if (desired & GENERIC_EXECUTE) granted |= KEY_EXECUTE;
    return granted;
}

LONG pathBelow(const KeyRef& ref, std::u16string_view subkey, std::vector<std::u16string_view>& names) {
    std::vector<std::u16string_view> below;
    // splitKeyPath clears its output, so the subkey is split into its own vector and appended.
    LONG error = splitKeyPath(ref.below, names);
    if (error == ERROR_SUCCESS) error = splitKeyPath(subkey, below);
    names.insert(names.end(), below.begin(), below.end());
    return error;
}

LONG resolveKey(const KeyRef& ref, REGSAM needed, std::u16string_view subkey, KeyId& key) {
    // Ids mean something only within one root's store, so a handle from another generation must
    // not be looked up.
    if (!ref.predefined && ref.generation != rootGeneration()) return ERROR_INVALID_HANDLE;
    if ((ref.access & needed) != needed) return ERROR_ACCESS_DENIED;
    std::vector<std::u16string_view> names;
    LONG error = pathBelow(ref, subkey, names);
    if (error != ERROR_SUCCESS) return error;
    return findPath(ref.base, names, key);
}

LONG newKeyHandle(KeyId key, REGSAM access, std::uint64_t generation, HKEY& handle) {
    try {
        HANDLE h = handleInsert(std::make_shared<OpenedKey>(key, access, generation));
        if (!h) return ERROR_NOT_ENOUGH_MEMORY;
        handle = static_cast<HKEY>(h);
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace dx::registry
