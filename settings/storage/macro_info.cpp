#include "settings/macro_info.h"

#include <win/errors.h>
#include <win/memory.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/sysinfo.h>

#include <dx/paths.h>
#include <dx/text.h>

#include <algorithm>
#include <cstring>
#include <mutex>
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
constexpr std::size_t kPathChars = 259;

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
namespace {

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "X:\" followed by components none of which is dots (and spaces) alone:
// the name says where it is without leaning on a current directory or
// climbing out of a folder.
bool fullNameWithoutDots(std::u16string_view name) {
    if (name.size() < 3 || name[1] != u':' || !isSeparator(name[2])) return false;
    for (std::size_t at = 3; at < name.size();) {
        std::size_t end = at;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        const std::u16string_view part = name.substr(at, end - at);
        if (!part.empty() && part.find_first_not_of(u". ") == std::u16string_view::npos) return false;
        at = end + 1;
    }
    return true;
}

bool atOrBelow(std::u16string_view path, std::u16string_view folder) {
    if (path.size() < folder.size() || !dx::equalsNoCase(path.substr(0, folder.size()), folder)) return false;
    return path.size() == folder.size() || path[folder.size()] == u'\\';
}

// The folders of the machine's ports that are files (the package's
// printers write to C:\OUTPUT\<name>.prn); FILE:, LPT1: and the like are none.
std::vector<std::u16string> portFolders() {
    std::vector<std::u16string> folders;
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    if (needed < sizeof(PORT_INFO_1W)) return folders;
    std::vector<BYTE> buffer(needed);
    if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return folders;
    for (DWORD i = 0; i < count && (i + 1) * sizeof(PORT_INFO_1W) <= buffer.size(); ++i) {
        PORT_INFO_1W info;
        std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
        if (info.pName == nullptr) continue;
        const std::u16string_view port(info.pName);
        if (port.find_first_of(u"\\/") == std::u16string_view::npos) continue;
        const std::optional<std::u16string> file = dx::canonicalWindowsPath(port);
        if (!file || file->size() <= 3) continue;
        const std::size_t cut = file->find_last_of(u'\\');
        folders.push_back(file->substr(0, cut <= 2 ? 3 : cut));  // a file at a drive's root: the root
    }
    return folders;
}

// The folders whose files Windows and the package keep; an overlay
// directory lies in none of them and holds none of them.
std::vector<std::u16string> keptFolders() {
    std::vector<std::u16string> folders{std::u16string(dx::kWindowsDirectory), std::u16string(dx::kSystemDirectory),
                                        std::u16string(dx::kSystemDirectory) + u"\\spool",
                                        std::u16string(dx::kDriverDirectory), std::u16string(dx::kTempDirectory)};
    for (std::u16string& port : portFolders()) folders.push_back(std::move(port));
    return folders;
}

// The refused directory last told in a debug line: each is told once, not
// at every file checked against it. A plain static: the modules holding it
// are unloaded, and take it with them.
struct LastTold {
    std::mutex lock;
    std::u16string told;
};

void tellRefused(std::u16string_view directory, std::u16string_view source) {
    static LastTold last;
    std::lock_guard guard(last.lock);
    std::u16string told = std::u16string(source) + u"\n" + std::u16string(directory);
    if (told == last.told) return;
    last.told = std::move(told);
    // Cut, and its control characters shown as "?": the value stays on its line.
    std::u16string shown(directory.substr(0, kPathChars));
    std::replace_if(shown.begin(), shown.end(), [](char16_t c) { return c < 0x20 || c == 0x7f; }, u'?');
    const std::u16string line = u"DORVAX: the overlay directory '" + shown + u"' of " + std::u16string(source) +
                                u" is no directory of its own; " + kDefaultOverlayDirectory + u" is used\n";
    OutputDebugStringW(line.c_str());
}

}  // namespace

std::optional<std::u16string> ownOverlayDirectory(std::u16string_view directory) noexcept {
    try {
        if (!fullNameWithoutDots(directory)) return std::nullopt;
        const std::optional<std::u16string> checked = dx::checkedFilePath(directory);
        if (!checked) return std::nullopt;
        for (const std::u16string& kept : keptFolders()) {
            const std::optional<std::u16string> folder = dx::canonicalWindowsPath(kept);
            if (folder && (atOrBelow(*checked, *folder) || atOrBelow(*folder, *checked))) return std::nullopt;
        }
        return checked;
    } catch (...) {
        return std::nullopt;
    }
}

std::u16string overlayDirectoryOr(std::u16string_view directory, std::u16string_view source) noexcept {
    try {
        if (std::optional<std::u16string> own = ownOverlayDirectory(directory)) return std::move(*own);
        tellRefused(directory, source);
    } catch (...) {
    }
    return kDefaultOverlayDirectory;
}

std::u16string overlayDirectory(HANDLE printer) noexcept {
    try {
        DWORD type = 0, needed = 0;
        const DWORD asked = GetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", &type, nullptr, 0, &needed);
        if ((asked != ERROR_MORE_DATA && asked != ERROR_SUCCESS) || needed < 2 || needed > kMaxValueBytes)
            return kDefaultOverlayDirectory;
        std::vector<BYTE> data(needed + 2, 0);
        if (GetPrinterDataExW(printer, u"MacroInfo", u"MacroDefaultDir", &type, data.data(), needed, &needed) !=
            ERROR_SUCCESS)
            return kDefaultOverlayDirectory;
        std::u16string text(reinterpret_cast<const char16_t*>(data.data()), needed / 2);
        text.resize(std::min(text.find(u'\0'), text.size()));
        if (text.empty()) return kDefaultOverlayDirectory;
        return overlayDirectoryOr(text, u"the printer data \"MacroDefaultDir\"");
    } catch (...) {
        return kDefaultOverlayDirectory;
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
