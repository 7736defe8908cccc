#include "settings/macro_info.h"

#include <win/errors.h>
#include <win/memory.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <dx/paths.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char16_t kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
constexpr char16_t kMacroInfo[] = u"\\MacroInfo";
constexpr char16_t kValue[] = u"MacroCreateName";
constexpr DWORD kExtraChars = 59;  // the fixed parts with the terminator, and room to spare
constexpr DWORD kKeyPathChars = 314;
constexpr DWORD kErrorOutOfMemory = 14;
constexpr DWORD kErrorBadLength = 24;
// A path holds at most 32767 characters; a larger value is nobody's name.
constexpr DWORD kMaxValueBytes = 2 * 32768;

bool keyPath(LPCWSTR printerName, WCHAR (&path)[kKeyPathChars]) {
    return printerName != nullptr && piMacroInfoKeyPath(printerName, path, kKeyPathChars) == 0;
}

}  // namespace

extern "C" DWORD piMacroInfoKeyPath(LPCWSTR printerName, LPWSTR destination, DWORD size) noexcept {
    if (printerName == nullptr || destination == nullptr) return ERROR_INVALID_PARAMETER;
    try {
        std::u16string name(printerName);
        if (name.size() + kExtraChars > size) return kErrorBadLength;
        for (char16_t& c : name)
            if (c == u'\\') c = u',';
        const std::u16string path = kPrintersKey + name + kMacroInfo;
        path.copy(destination, path.size());
        destination[path.size()] = 0;
        return 0;
    } catch (...) {
        return kErrorOutOfMemory;
    }
}

// The value is read into a block of whole UTF-16 units with one zero unit
// more, so an odd byte count still ends in a NUL inside the block.
extern "C" LPWSTR piGetMacroCreateName(LPCWSTR printerName) noexcept {
    WCHAR path[kKeyPathChars] = {};
    if (!keyPath(printerName, path)) return nullptr;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return nullptr;
    DWORD type = 0, size = 0;
    LPWSTR name = nullptr;
    if (RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_BINARY || type == REG_SZ) && size <= kMaxValueBytes) {
        const DWORD units = (size + 1) / 2 + 1;
        name = static_cast<LPWSTR>(GlobalAlloc(GPTR, units * 2));
        DWORD read = size;
        if (name != nullptr &&
            (RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(name), &read) != ERROR_SUCCESS ||
             read > size)) {
            GlobalFree(name);
            name = nullptr;
        }
    }
    RegCloseKey(key);
    return name;
}

extern "C" BOOL piWriteMacroCreateName(LPCWSTR printerName, LPCWSTR characters, DWORD bytes) noexcept {
    WCHAR path[kKeyPathChars] = {};
    if (!keyPath(printerName, path) || (bytes != 0 && characters == nullptr)) return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const BYTE* data = reinterpret_cast<const BYTE*>(characters);
    bool written = RegSetValueExW(key, kValue, 0, REG_BINARY, data, bytes) == ERROR_SUCCESS;
    written = RegFlushKey(key) == ERROR_SUCCESS && written;
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

extern "C" BOOL piDeleteMacroCreateName(LPCWSTR printerName) noexcept {
    WCHAR path[kKeyPathChars] = {};
    if (!keyPath(printerName, path)) return FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return FALSE;
    const bool deleted = RegDeleteValueW(key, kValue) == ERROR_SUCCESS;
    RegCloseKey(key);
    return deleted ? TRUE : FALSE;
}

namespace ds {

std::u16string overlayDirectory(HANDLE printer) noexcept {
    constexpr char16_t kDefault[] = u"C:\\PAGEOVER";
    constexpr DWORD kPathChars = 259;
    try {
        DWORD type = 0, needed = 0;
        const DWORD asked = GetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", &type, nullptr, 0, &needed);
        if ((asked != ERROR_MORE_DATA && asked != ERROR_SUCCESS) || needed < 2 || needed > kMaxValueBytes)
            return kDefault;
        std::vector<BYTE> data(needed + 2, 0);
        if (GetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", &type, data.data(), needed, &needed) !=
            ERROR_SUCCESS)
            return kDefault;
        std::u16string text(reinterpret_cast<const char16_t*>(data.data()), needed / 2);
        text.resize(std::min(text.find(u'\0'), std::size_t{kPathChars}));
        return text.empty() ? std::u16string(kDefault) : text;
    } catch (...) {
        return kDefault;
    }
}

std::optional<std::u16string> checkedOverlayPath(HANDLE printer, const std::u16string& path) noexcept {
    try {
        return dx::checkedFilePath(path, overlayDirectory(printer));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return std::nullopt;
    }
}

}  // namespace ds
