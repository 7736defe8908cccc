// The computer and user names this machine reports.
#include "win/sysinfo.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/strings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// The account entry of the effective user wins over the USER variable, and a fixed name is the
// last resort, so the answer is never left to an empty source string.
std::u16string linuxUser() {
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name) return dx::utf8ToUtf16(entry->pw_name);
    if (const char* user = std::getenv("USER"); user && *user) return dx::utf8ToUtf16(user);
    return u"User";
}

// The initializers run for each new Names, so constructing one looks the user up again.
struct Names {
    std::u16string computer = u"DORVAX-PC";
    std::u16string user = linuxUser();
};

// Held around each use of names(), including the first, which builds the instance.
std::mutex lock;
Names& names() {
    // Never deleted, so the names remain usable while other statics are being destroyed.
    static Names* instance = new Names;
    return *instance;
}

// Answers a copy, so the caller converts and delivers it without holding the lock.
std::u16string computerName() {
    std::lock_guard guard(lock);
    return names().computer;
}

std::u16string userName() {
    std::lock_guard guard(lock);
    return names().user;
}


// GetComputerName: a short buffer fails with ERROR_BUFFER_OVERFLOW and the size
// needed with the terminator; success answers the length without it.
template <class C>
BOOL deliverComputerName(const std::basic_string<C>& name, C* out, LPDWORD size) {
    // A null buffer is accepted when *size is 0, which lets a caller ask for the needed size.
    if (!size || (*size && !out)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD needed = static_cast<DWORD>(name.size()) + 1;
    // With "DORVAX-PC" needed is 10: a size of 9 fails and becomes 10, while a size of 10 succeeds
    // and becomes 9.
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(out, name.c_str(), needed * sizeof(C));
    *size = needed - 1;
    return TRUE;
}

// GetUserName: a short buffer fails with ERROR_INSUFFICIENT_BUFFER; both answers
// count the terminator.
template <class C>
BOOL deliverUserName(const std::basic_string<C>& name, C* out, LPDWORD size) {
    if (!size || (*size && !out)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD needed = static_cast<DWORD>(name.size()) + 1;
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The count includes the terminator that c_str() supplies. For "User" five units are copied
    // and *size becomes 5.
    std::memcpy(out, name.c_str(), needed * sizeof(C));
    *size = needed;
    return TRUE;
}

}  // namespace

namespace dx {

// Longer names are cut to the limit without an error.
void setComputerName(std::u16string_view name) {
    std::lock_guard guard(lock);
    names().computer = std::u16string(name.substr(0, MAX_COMPUTERNAME_LENGTH));
}

void setUserName(std::u16string_view name) {
    std::lock_guard guard(lock);
    names().user = std::u16string(name.substr(0, UNLEN));
}

// Restores the default computer name and repeats the user lookup, dropping whatever the setters
// stored.
void resetNames() {
    std::lock_guard guard(lock);
    names() = Names{};
}

}  // namespace dx

// Copying the name can throw, and an exception leaving a noexcept function would end the process,
// so it becomes an error code.
DX_API BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) noexcept {
    try {
        return deliverComputerName(computerName(), lpBuffer, nSize);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    }
}

// Conversion comes before delivery, so the sizes count bytes of the ANSI text and not UTF-16
// units.
DX_API BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) noexcept {
    try {
        return deliverComputerName(dx::wideToAnsi(computerName()), lpBuffer, nSize);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    }
}

DX_API BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) noexcept {
    try {
        return deliverUserName(userName(), lpBuffer, pcbBuffer);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    }
}

DX_API BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) noexcept {
    try {
        return deliverUserName(dx::wideToAnsi(userName()), lpBuffer, pcbBuffer);
    } catch (...) {
        return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
    }
}
