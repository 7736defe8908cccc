/*
 * Turns a printer name into the registry path of its macro key, then opens that key and reads the
 * macro name in two queries, first the size and then the text.
 */
#include "macro_info.h"

#include <win/errors.h>
#include <win/memory.h>
#include <win/registry.h>

#include <string>

namespace {

constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char16_t kMacroInfo[] = u"\\MacroInfo";
// 48 for the prefix, 10 for the suffix and 1 for the terminator.
constexpr DWORD kExtraChars = 59;  // the fixed parts with the terminator, and room to spare
// Room for a printer name of 255 characters: 255 + 59 = 314.
constexpr DWORD kKeyPathChars = 314;
constexpr DWORD kErrorOutOfMemory = 14;
constexpr DWORD kErrorBadLength = 24;

}  // namespace

extern "C" DWORD piMacroInfoKeyPath(LPCWSTR printerName, LPWSTR destination, DWORD size) noexcept {
    if (printerName == nullptr || destination == nullptr) return ERROR_INVALID_PARAMETER;
    try {
        std::u16string name(printerName);
        if (name.size() + kExtraChars > size) return kErrorBadLength;
        // A backslash would split the name into nested keys, so \\server\queue becomes
        // ,,server,queue.
        for (char16_t& c : name)
            if (c == u'\\') c = u',';
        const std::u16string path = kPrintersKey + name + kMacroInfo;
        path.copy(destination, path.size());
        // copy writes no terminator of its own.
        destination[path.size()] = 0;
        return 0;
    } catch (...) {
        return kErrorOutOfMemory;
    }
}

extern "C" LPWSTR piGetMacroCreateName(LPCWSTR printerName) noexcept {
    if (printerName == nullptr) return nullptr;
    WCHAR path[kKeyPathChars] = {};
    if (piMacroInfoKeyPath(printerName, path, kKeyPathChars) != 0) return nullptr;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
    DWORD type = 0, size = 0;
    LPWSTR name = nullptr;
    if (RegQueryValueExW(key, u"MacroCreateName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // size counts bytes; the 2 extra zeroed ones end the string even if the stored value has
        // no terminator.
        name = static_cast<LPWSTR>(GlobalAlloc(GPTR, size + 2));
        if (name != nullptr &&
            RegQueryValueExW(key, u"MacroCreateName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
                ERROR_SUCCESS) {
            GlobalFree(name);
            name = nullptr;
        }
    }
    RegCloseKey(key);
    return name;
}
