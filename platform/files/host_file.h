// What every file function shares: mapping a caller's path to the host,
// choosing between "file not found" and "path not found", and time stamps.
#pragma once

#include "win/types.h"

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace dx::files {

// The host path of a caller's Windows path; nothing (last error set) for a
// null or empty path or one that leaves the root.
std::optional<std::string> resolvePath(const WCHAR* path);
std::optional<std::string> resolvePath(const char* path);

// A caller's path as UTF-16, from the A forms; nothing for null.
std::optional<std::u16string> widePath(const char* path);

// Last error for a name that is not there: ERROR_FILE_NOT_FOUND when its
// directory exists, else ERROR_PATH_NOT_FOUND.
void setMissingError(const std::string& host);
// Last error for an errno left by an operation on host.
void setErrorFor(const std::string& host, int error);

std::string parentOf(const std::string& host);
std::string nameOf(const std::string& host);

// A name a Windows path could map to (the platform's own bookkeeping files
// carry a ':' and are never shown).
bool isVisibleName(std::string_view name);

FILETIME fileTimeOf(const struct timespec& time);
struct timespec timespecOf(const FILETIME& time);

}  // namespace dx::files
