// The process environment, over the host's. Windows names compare without
// regard to case, so a name finds the host variable that matches it that way.
#include "win/sysinfo.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/strings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

// Answers Windows environment calls straight from the host's environ block, with no cached copy,
// so a change made through setenv shows up in the next call. An entry point checks its arguments
// first, then takes one process-wide lock, and hostName scans environ for the spelling the host
// uses. Names and values are UTF-8 on the host side and UTF-16 in here, so they are converted on
// the way in and out. Failures come back as 0 or FALSE with the last error set, and exceptions
// stop at the entry points.
extern char** environ;

namespace {

constexpr DWORD kMaxValue = 32767;

// Scanning environ while setenv or unsetenv rewrites it would read stale pointers, so readers and
// writers here share this lock. The mutex is never destroyed, which keeps it usable from static
// destructors.
std::mutex& environmentLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The host name of the variable a Windows name means, when one is set.
std::optional<std::string> hostName(const std::u16string& name) {
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // An entry without '=' or with an empty name cannot be matched by a valid name, so it is
        // passed over.
        if (!equals || equals == *entry) continue;
        std::string candidate(*entry, static_cast<size_t>(equals - *entry));
        // The first match wins: with both "Path" and "PATH" set on the host, the one earlier in
        // environ is used.
        if (dx::equalsNoCase(dx::utf8ToUtf16(candidate), name)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::u16string> lookup(const std::u16string& name) {
    std::optional<std::string> host = hostName(name);
    if (!host) return std::nullopt;
    // getenv points into the environment itself, so the text must be converted while the caller
    // still holds the lock.
    const char* value = std::getenv(host->c_str());
    if (!value) return std::nullopt;
    return dx::utf8ToUtf16(value);
}

bool validName(std::u16string_view name) { return !name.empty() && name.find(u'=') == std::u16string_view::npos; }

// Copies a value out as GetEnvironmentVariable does: the length on success,
// the size needed with the terminator when the buffer is short.
template <class C>
DWORD deliver(const std::basic_string<C>& value, C* buffer, DWORD size) {
    DWORD needed = static_cast<DWORD>(value.size()) + 1;
    // For "abc" needed is 4: a size of 3 returns 4 and writes nothing, while a size of 4 copies
    // the text and returns 3.
    if (!buffer || size < needed) return needed;
    std::memcpy(buffer, value.c_str(), needed * sizeof(C));
    return needed - 1;
}


std::u16string expand(std::u16string_view source) {
    std::u16string out;
    size_t i = 0;
    while (i < source.size()) {
        size_t open = source.find(u'%', i);
        if (open == std::u16string_view::npos) break;
        size_t close = source.find(u'%', open + 1);
        if (close == std::u16string_view::npos) break;
        out.append(source.substr(i, open - i));
        std::u16string name(source.substr(open + 1, close - open - 1));
        // "%%" gives an empty name, which is never looked up and so stays in the text as it is.
        std::optional<std::u16string> value = name.empty() ? std::nullopt : lookup(name);
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            out.push_back(u'%');  // an unknown name stays; its closing '%' may open the next one
            out += name;
            // Resuming on the closing '%' lets it open another name: with X unset and Y set to
            // "v", "%X%Y%" becomes "%Xv".
            i = close;
        }
    }
    out.append(source.substr(i));
    return out;
}

}  // namespace

DX_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) noexcept {
    try {
        if (!lpName || !validName(dx::wideView(lpName))) return SetLastError(ERROR_ENVVAR_NOT_FOUND), 0;
        std::lock_guard guard(environmentLock());
        std::optional<std::u16string> value = lookup(std::u16string(dx::wideView(lpName)));
        if (!value) return SetLastError(ERROR_ENVVAR_NOT_FOUND), 0;
        return deliver(*value, lpBuffer, nSize);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
    }
}

DX_API DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) noexcept {
    try {
        if (!lpName) return SetLastError(ERROR_ENVVAR_NOT_FOUND), 0;
        std::u16string name = dx::ansiToWide(lpName);
        if (!validName(name)) return SetLastError(ERROR_ENVVAR_NOT_FOUND), 0;
        std::lock_guard guard(environmentLock());
        std::optional<std::u16string> value = lookup(name);
        if (!value) return SetLastError(ERROR_ENVVAR_NOT_FOUND), 0;
        // The size is measured after conversion, so the answer counts ANSI bytes and not UTF-16
        // units.
        return deliver(dx::wideToAnsi(*value), lpBuffer, nSize);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
    }
}

DX_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) noexcept {
    try {
        if (!lpName || !validName(dx::wideView(lpName))) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
        if (lpValue && dx::wideLength(lpValue) > kMaxValue) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
        std::u16string name(dx::wideView(lpName));
        std::lock_guard guard(environmentLock());
        // An existing variable keeps its host spelling: setting "PATH" when the host has "Path"
        // changes "Path" and does not add a second variable that differs only by case.
        std::string host = hostName(name).value_or(dx::utf16ToUtf8(name));
        // A null value removes the variable, while an empty string sets it to empty text.
        int result = lpValue ? setenv(host.c_str(), dx::utf16ToUtf8(dx::wideView(lpValue)).c_str(), 1) : unsetenv(host.c_str());
        if (result != 0) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
        return TRUE;
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    }
}

// Answers the size the expansion needs, with its terminator; writes it when it fits.
DX_API DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) noexcept {
    try {
        if (!lpSrc) return SetLastError(ERROR_INVALID_PARAMETER), 0;
        std::u16string out;
        {
            std::lock_guard guard(environmentLock());
            out = expand(dx::wideView(lpSrc));
        }
        DWORD needed = static_cast<DWORD>(out.size()) + 1;
        if (lpDst && nSize >= needed) std::memcpy(lpDst, out.c_str(), needed * sizeof(WCHAR));
        else if (lpDst && nSize > 0) lpDst[0] = 0;
        // The same size is returned whether or not the text was written, so a caller detects a
        // short buffer by comparing the result with nSize.
        return needed;
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
    }
}
