// The Windows version this machine reports.
#include "win/sysinfo.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/strings.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The version being reported, with all that the queries need. The last two members have defaults
// so that known() can leave them out.
struct Version {
    DWORD major, minor, build;
    std::u16string servicePack;
    WORD servicePackMajor;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    bool queryFails = false;
};

// The last service packs of each release.
Version known(DWORD major, DWORD minor) {
    // The tail of the aggregate is omitted, so each of these rows reports the NT platform and a
    // query that works.
    if (major == 5 && minor == 0) return {5, 0, 2195, u"Service Pack 4", 4};
    if (major == 5 && minor == 1) return {5, 1, 2600, u"Service Pack 3", 3};
    if (major == 5 && minor == 2) return {5, 2, 3790, u"Service Pack 2", 2};
    return {major, minor, 0, u"", 0};  // a release we know nothing more of
}

// DORVAX_WINVER: "major.minor"; anything else leaves the default, 5.1.
Version fromEnvironment() {
    const char* text = std::getenv("DORVAX_WINVER");
    unsigned major = 0, minor = 0;
    // Both numbers must be read, so "5" falls through to the default. Text after the second number
    // is not looked at: "5.2.3790" selects 5.2.
    if (text && std::sscanf(text, "%u.%u", &major, &minor) == 2) return known(major, minor);
    return known(5, 1);
}

// Guards the object behind current(). Hold it for as long as the returned reference is in use.
std::mutex lock;
// Creates the version from the environment on first use. The object is never deleted, so a call
// made while the program is shutting down still finds it.
Version& current() {
    static Version* v = new Version(fromEnvironment());
    return *v;
}

// Copies the version under the lock, so a query works with fields that belong together even if
// another thread changes the version meanwhile. The queries must not be called with the lock held,
// as it is not recursive.
Version snapshot() {
    std::lock_guard guard(lock);
    return current();
}

// The size the caller put in the structure tells which of the two layouts it passed; any other
// value sets the last error. The sizes are parameters because the wide and narrow structures
// differ.
bool sizeAccepted(DWORD size, size_t plain, size_t extended) {
    if (size == plain || size == extended) return true;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

}  // namespace

namespace dx {

void setWindowsVersion(DWORD major, DWORD minor, DWORD build, std::u16string_view servicePack, DWORD platformId) {
    std::lock_guard guard(lock);
    // The text is cut to 127 units so that a zero still fits after it in the 128-unit field
    // GetVersionExW fills. The query failure switch is carried over: changing the version does not
    // clear it.
    Version v{major, minor, build, std::u16string(servicePack.substr(0, 127)), 0, platformId, current().queryFails};
    // The service pack number is read out of its text: "Service Pack 3" gives 3, and in "Service
    // Pack 10" the 1 becomes 1 * 10 + 0. Text without digits leaves 0.
    for (WCHAR c : v.servicePack)
        if (c >= u'0' && c <= u'9') v.servicePackMajor = static_cast<WORD>(v.servicePackMajor * 10 + (c - u'0'));
    current() = v;
}

void setVersionQueryFails(bool fails) {
    std::lock_guard guard(lock);
    current().queryFails = fails;
}

void resetWindowsVersion() {
    std::lock_guard guard(lock);
    // Reads the environment again, and also turns off the query failure switch, because the new
    // object starts with it false.
    current() = fromEnvironment();
}

}  // namespace dx

DX_API DWORD GetVersion() noexcept {
    Version v = snapshot();
    // The high bit tells the 95 line from NT.
    const DWORD line = v.platformId == VER_PLATFORM_WIN32_NT ? 0 : 0x80000000u;
    // Major goes in the lowest byte, minor in the next, and the build from bit 16. The 0x7fff mask
    // keeps the build out of the platform bit. 5.1 build 2600 (0xa28) gives 0x0a280105. The query
    // failure switch has no effect here.
    return (v.major & 0xff) | ((v.minor & 0xff) << 8) | ((v.build & 0x7fff) << 16) | line;
}

// The caller must set dwOSVersionInfoSize beforehand. The checks all come before the first write,
// so a failed call leaves the structure as it was.
DX_API BOOL GetVersionExW(LPOSVERSIONINFOW info) noexcept {
    if (!info) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    if (!sizeAccepted(size, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW))) return FALSE;
    Version v = snapshot();
    if (v.queryFails) return SetLastError(ERROR_CALL_NOT_IMPLEMENTED), FALSE;
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platformId;
    // Clearing the whole field first supplies the terminator, since the copy below brings only the
    // characters.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::memcpy(info->szCSDVersion, v.servicePack.data(), v.servicePack.size() * sizeof(WCHAR));
    // The extended layout begins with the same fields, so the extra ones are written only when the
    // size says the caller has room for them.
    if (size == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        ex->wServicePackMajor = v.servicePackMajor;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

DX_API BOOL GetVersionExA(LPOSVERSIONINFOA info) noexcept {
    if (!info) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
    DWORD size = info->dwOSVersionInfoSize;
    if (!sizeAccepted(size, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA))) return FALSE;
    // Asks the wide version for the extended layout whichever one the caller passed, so there is
    // one source for the values. If that call fails, its last error stands.
    OSVERSIONINFOEXW wide{};
    wide.dwOSVersionInfoSize = sizeof wide;
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&wide))) return FALSE;
    info->dwMajorVersion = wide.dwMajorVersion;
    info->dwMinorVersion = wide.dwMinorVersion;
    info->dwBuildNumber = wide.dwBuildNumber;
    info->dwPlatformId = wide.dwPlatformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // The last byte is held back from the conversion and stays zero from the memset, so the field
    // ends in a zero even if the text fills it.
    WideCharToMultiByte(CP_ACP, 0, wide.szCSDVersion, -1, info->szCSDVersion, sizeof info->szCSDVersion - 1, nullptr, nullptr);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = wide.wServicePackMajor;
        ex->wServicePackMinor = wide.wServicePackMinor;
        ex->wSuiteMask = wide.wSuiteMask;
        ex->wProductType = wide.wProductType;
        ex->wReserved = 0;
    }
    return TRUE;
}
