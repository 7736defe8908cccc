// The special folders of the shell. A folder's item list holds one item:
// its kind and, for a directory, its Windows path; the desktop is the empty
// list, as the shell's root is.
#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/shell.h"
#include "win/sysinfo.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr WORD kDirectoryItem = 0x5844;   // "DX": a directory, its path follows
constexpr WORD kMyComputerItem = 0x4344;  // "DC": the drives, no directory

std::u16string userName() {
    WCHAR name[257];
    DWORD size = 257;
    if (GetUserNameW(name, &size) && size > 1) return std::u16string(name, size - 1);
    return u"User";
}

std::u16string profileFolder(std::u16string_view user) { return u"C:\\Documents and Settings\\" + std::u16string(user); }

// The directory of a special folder, as Windows XP lays out a system drive.
std::optional<std::u16string> folderPath(INT folder) {
    std::u16string profile = profileFolder(userName());
    std::u16string windows(dx::kWindowsDirectory);
    switch (folder) {
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY: return profile + u"\\Desktop";
        case CSIDL_PERSONAL: return profile + u"\\My Documents";
        case CSIDL_PROGRAMS: return profile + u"\\Start Menu\\Programs";
        case CSIDL_APPDATA: return profile + u"\\Application Data";
        case CSIDL_LOCAL_APPDATA: return profile + u"\\Local Settings\\Application Data";
        case CSIDL_COMMON_APPDATA: return profileFolder(u"All Users") + u"\\Application Data";
        case CSIDL_FONTS: return windows + u"\\Fonts";
        case CSIDL_WINDOWS: return windows;
        case CSIDL_SYSTEM: return std::u16string(dx::kSystemDirectory);
        case CSIDL_PROGRAM_FILES: return u"C:\\Program Files";
        default: return std::nullopt;
    }
}

// Makes the directory and its parents, as a user's profile has them.
void makeDirectories(const std::u16string& path) {
    for (size_t at = path.find(u'\\', 3); ; at = path.find(u'\\', at + 1)) {
        std::u16string part = path.substr(0, at);
        CreateDirectoryW(part.c_str(), nullptr);
        if (at == std::u16string::npos) break;
    }
}

void putWord(BYTE* at, WORD value) { std::memcpy(at, &value, 2); }
WORD wordAt(const BYTE* at) {
    WORD value;
    std::memcpy(&value, at, 2);
    return value;
}

// A list of one item {cb, kind, text with terminator} and the ending 0.
LPITEMIDLIST makeList(WORD kind, std::u16string_view text) {
    size_t itemSize = 4 + (text.empty() && kind != kDirectoryItem ? 0 : (text.size() + 1) * 2);
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + 2));
    if (!bytes) return nullptr;
    putWord(bytes, static_cast<WORD>(itemSize));
    putWord(bytes + 2, kind);
    if (itemSize > 4) {
        std::memcpy(bytes + 4, text.data(), text.size() * 2);
        putWord(bytes + 4 + text.size() * 2, 0);
    }
    putWord(bytes + itemSize, 0);
    return reinterpret_cast<LPITEMIDLIST>(bytes);
}

}  // namespace

DX_API HRESULT SHGetMalloc(LPMALLOC* ppMalloc) noexcept { return CoGetMalloc(1, ppMalloc); }

DX_API HRESULT SHGetSpecialFolderLocation(HWND, INT nFolder, LPITEMIDLIST* ppidl) noexcept {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    try {
        LPITEMIDLIST list = nullptr;
        if (nFolder == CSIDL_DRIVES) {
            list = makeList(kMyComputerItem, {});
        } else if (nFolder == CSIDL_DESKTOP) {
            makeDirectories(*folderPath(CSIDL_DESKTOP));
            list = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(2));
            if (list) putWord(reinterpret_cast<BYTE*>(list), 0);
        } else {
            auto path = folderPath(nFolder);
            if (!path) return E_INVALIDARG;
            makeDirectories(*path);
            list = makeList(kDirectoryItem, *path);
        }
        if (!list) return E_OUTOFMEMORY;
        *ppidl = list;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

DX_API BOOL SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) noexcept {
    if (!pidl || !pszPath) return FALSE;
    pszPath[0] = 0;
    try {
        auto* bytes = reinterpret_cast<const BYTE*>(pidl);
        WORD size = wordAt(bytes);
        std::u16string path;
        if (size == 0) {
            path = *folderPath(CSIDL_DESKTOP);
        } else {
            // Only lists this shell made are read; the text is bounded by
            // the item's own size and must end inside it.
            if (size < 4 || size > 4 + MAX_PATH * 2 || wordAt(bytes + 2) != kDirectoryItem) return FALSE;
            size_t chars = (size - 4) / 2;
            for (size_t i = 0; i < chars; ++i) {
                WORD c = wordAt(bytes + 4 + i * 2);
                if (c == 0) break;
                path.push_back(static_cast<char16_t>(c));
            }
            if (path.size() >= chars) return FALSE;
        }
        if (path.size() >= MAX_PATH) return FALSE;
        std::memcpy(pszPath, path.c_str(), (path.size() + 1) * 2);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

DX_API void ILFree(LPITEMIDLIST pidl) noexcept { CoTaskMemFree(pidl); }
