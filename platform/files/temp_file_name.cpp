// GetTempFileName: <path>\<up to 3 prefix characters><hex number>.tmp,
// created when the caller leaves the number to the system.
#include "host_file.h"

#include "win/handleapi.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

using namespace dx::files;

namespace {

// Builds the name without touching the disk. A separator is added only when the path has none at
// its end, and an empty path gets none, which leaves a relative name. Path "C:\T", prefix "abcd"
// and number 0x1A2B3 give "C:\T\abcA2B3.tmp": three prefix characters and the low 16 bits of the
// number.
std::u16string nameFor(std::u16string_view path, std::u16string_view prefix, UINT unique) {
    std::u16string name(path);
    if (!name.empty() && name.back() != u'\\' && name.back() != u'/') name += u'\\';
    name += prefix.substr(0, 3);
    // The 16-bit mask keeps the text to four digits, so it fits with its null.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", unique & 0xffffu);
    for (const char* p = hex; *p; ++p) name += static_cast<char16_t>(*p);
    name += u".tmp";
    return name;
}

// Where the search for a free number starts: varies between processes and calls.
UINT startingNumber() {
    // Seeded once per process. The atomic increment gives concurrent callers different starting
    // points.
    static std::atomic<UINT> counter{static_cast<UINT>(::getpid() * 2654435761u ^ static_cast<UINT>(std::time(nullptr)))};
    UINT n = counter.fetch_add(1) & 0xffffu;
    // Zero is skipped because callers read it as failure.
    return n ? n : 1;
}

// A nonzero number only composes a name: no file is created or looked for, and the number comes
// back whole although the name holds just its low 16 bits.
UINT tempFileName(std::u16string_view path, std::u16string_view prefix, UINT unique, std::u16string& out) {
    if (unique) {
        out = nameFor(path, prefix, unique);
        return unique;
    }
    UINT number = startingNumber();
    for (UINT tries = 0; tries < 0xffffu; ++tries) {
        out = nameFor(path, prefix, number);
        // Checked before creation, so a name too long for MAX_PATH units with its null leaves no
        // file behind.
        if (out.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // CREATE_NEW tests and creates in one step, so two callers racing for a number can't both
        // win it.
        HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        DWORD error = GetLastError();
        // Only a taken name moves the search on; another failure ends it with CreateFileW's last
        // error still set.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return 0;
        // Steps through 1 to 0xffff and never reaches 0: 0xfffe becomes 0xffff, and 0xffff becomes
        // 1.
        number = (number % 0xffffu) + 1;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

}  // namespace

DX_API UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) noexcept {
    try {
        if (!lpPathName || !lpTempFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string name;
        UINT answer = tempFileName(dx::wideView(lpPathName), dx::wideView(lpPrefixString), uUnique, name);
        if (!answer) return 0;
        // For a number the caller chose, this is the first length check.
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::copy(name.begin(), name.end(), lpTempFileName);
        lpTempFileName[name.size()] = 0;
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) noexcept {
    try {
        if (!lpPathName || !lpTempFileName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string name;
        UINT answer = tempFileName(dx::ansiToWide(lpPathName), lpPrefixString ? dx::ansiToWide(lpPrefixString) : u"", uUnique, name);
        if (!answer) return 0;
        // The limit is applied to the converted bytes, since one UTF-16 unit can need several in
        // an ANSI code page.
        std::string ansi = dx::wideToAnsi(name);
        if (ansi.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        std::copy(ansi.begin(), ansi.end(), lpTempFileName);
        lpTempFileName[ansi.size()] = 0;
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
