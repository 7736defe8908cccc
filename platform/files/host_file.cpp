#include "host_file.h"


#include "dx/atomic_file.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace dx::files {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ull;

}  // namespace

std::optional<std::string> resolvePath(const WCHAR* path) {
    if (!path || !*path) {
        SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return hostPath(wideView(path));
}

std::optional<std::u16string> widePath(const char* path) {
    if (!path) return std::nullopt;
    return dx::ansiToWide(path);
}

std::optional<std::string> resolvePath(const char* path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    std::u16string wide = dx::ansiToWide(path);
    return resolvePath(wide.c_str());
}

std::string parentOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string() : host.substr(0, slash);
}

std::string nameOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

void setMissingError(const std::string& host) {
    struct stat st {};
    bool parentIsDirectory = ::stat(parentOf(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    SetLastError(parentIsDirectory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

void setErrorFor(const std::string& host, int error) {
    if (error == ENOENT) setMissingError(host);
    else SetLastError(fileErrorFromErrno(error));
}

bool isVisibleName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c == ':' || c == '\\' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
            static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

FILETIME fileTimeOf(const struct timespec& time) {
    LONGLONG ticks = static_cast<LONGLONG>(time.tv_sec) * 10000000 + time.tv_nsec / 100 + static_cast<LONGLONG>(kUnixEpoch);
    if (ticks < 0) ticks = 0;
    ULONGLONG t = static_cast<ULONGLONG>(ticks);
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

struct timespec timespecOf(const FILETIME& time) {
    ULONGLONG t = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    LONGLONG since = static_cast<LONGLONG>(t) - static_cast<LONGLONG>(kUnixEpoch);
    struct timespec out {};
    out.tv_sec = since / 10000000;
    out.tv_nsec = (since % 10000000) * 100;
    if (out.tv_nsec < 0) {
        out.tv_nsec += 1000000000;
        out.tv_sec -= 1;
    }
    return out;
}

}  // namespace dx::files
