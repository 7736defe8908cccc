// A watermark file that is not text any more (a torn write, a file put in
// its place) is renamed aside before the sheet seeds or writes to it: the
// profile functions would read what they could of it and a write would
// replace it, so the user's watermarks in it would be gone for good.
#include "store/ini_location.h"
#include "store/ini_text.h"
#include "store/store_access.h"
#include "store/watermark_store.h"

#include <win/files.h>
#include <win/handleapi.h>
#include <win/sysinfo.h>
#include <win/time.h>

#include <string>
#include <vector>

namespace wm {
namespace {

// As much as the platform's profile functions read of an INI file.
constexpr LONGLONG kLargestIniFile = 16LL * 1024 * 1024;

enum class FileState { absent, text, damaged };

FileState stateOf(const WCHAR* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileState::absent;
    LARGE_INTEGER size{};
    FileState state = FileState::damaged;
    if (GetFileSizeEx(file, &size) && size.QuadPart <= kLargestIniFile) {
        std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
            bytes.resize(read);
            state = isIniText(bytes.data(), bytes.size()) ? FileState::text : FileState::damaged;
        }
    }
    CloseHandle(file);
    return state;
}

// Seconds since 1970, as the machine root's other kept-aside files are named.
std::u16string timeSuffix() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr ULONGLONG kTicksTo1970 = 116444736000000000ULL;
    const ULONGLONG seconds = ticks > kTicksTo1970 ? (ticks - kTicksTo1970) / 10000000ULL : 0;
    std::u16string digits;
    for (ULONGLONG v = seconds;; v /= 10) {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        if (v < 10) break;
    }
    return u".damaged-" + digits;
}

void tell(const std::u16string& line) { OutputDebugStringW((u"DORVAXWU: " + line + u"\n").c_str()); }

}  // namespace

bool wmKeepDamagedFileAside(const ds::HostObject* host) noexcept {
    try {
        WCHAR name[kIniNameChars];
        WCHAR path[MAX_PATH];
        if (sheetIniName(host, name, kIniNameChars) <= 0 || !wmProfileFilePath(name, path, MAX_PATH)) return false;
        if (stateOf(path) != FileState::damaged) return false;
        const std::u16string damaged(path);
        const std::u16string kept = damaged + timeSuffix();
        if (MoveFileExW(path, kept.c_str(), 0))
            tell(u"the watermark file " + damaged + u" is damaged; kept as " + kept + u", the watermark list starts empty");
        else
            tell(u"the watermark file " + damaged + u" is damaged and could not be kept aside; nothing is written to it");
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace wm
