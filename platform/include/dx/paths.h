// Windows paths over the machine root. C:\X\Y is <root>/c/x/y: names are
// case-insensitive and stored in lower case; \SystemRoot\ is C:\WINDOWS\.
// A path that would leave the root, or names a drive that is not mapped,
// is refused.
#pragma once

#include "win/types.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dx {

// The machine root, from DORVAX_ROOT (absolute, no trailing slash). Empty when unset.
std::string machineRoot();

// Sets the machine root for this process (and its children), and tells every
// part of the platform that keeps per-root state (the registry connection, caches).
void setMachineRoot(const std::string& hostDirectory);

// Registers a function called after the machine root changes.
void onMachineRootChange(std::function<void()> listener);

// Well-known directories, as Windows paths with no trailing backslash.
inline constexpr std::u16string_view kWindowsDirectory = u"C:\\WINDOWS";
inline constexpr std::u16string_view kSystemDirectory = u"C:\\WINDOWS\\system32";
inline constexpr std::u16string_view kDriverDirectory = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3";
inline constexpr std::u16string_view kTempDirectory = u"C:\\WINDOWS\\TEMP";

// Makes a Windows path absolute and canonical (backslashes, no "." or ".."
// components, drive letter upper case), relative to the process's current
// directory. Answers nothing for a path that leaves its drive.
std::optional<std::u16string> canonicalWindowsPath(std::u16string_view path);

// The host path of a Windows path inside the machine root. Answers nothing,
// with last error ERROR_PATH_NOT_FOUND, when the path leaves the root, names
// an unmapped drive or no root is set.
std::optional<std::string> hostPath(std::u16string_view windowsPath);

// The host path of a Windows path inside the machine root when no component
// between the root and the file is a symbolic link (a link would lead a
// trusted name to a file of someone else's choosing); nothing otherwise.
std::optional<std::string> hostPathWithoutLinks(std::u16string_view windowsPath);

// The checked form of a name from outside (a dialog, printer data, the
// registry, a DEVMODE, the command line) for a file the package writes or
// deletes: canonical, inside the machine root, no symbolic link on the way,
// no component a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any
// extension), at most MAX_PATH - 1 characters and, when a directory is
// given, below that directory. Answers nothing otherwise, with last error
// ERROR_INVALID_NAME (not a file name, or a device), ERROR_FILENAME_EXCED_RANGE
// (too long), ERROR_PATH_NOT_FOUND (outside the root or on an unmapped drive)
// or ERROR_ACCESS_DENIED (through a link, or outside the directory).
// The platform's file functions then reach the file through its folders
// (dx/host_folder.h), so a folder swapped for a link after this check
// leads them nowhere.
std::optional<std::u16string> checkedFilePath(std::u16string_view path, std::u16string_view directory = {});

// True when the component (a file or folder name) is a device name.
bool isDeviceName(std::u16string_view component);

// The Windows path of a host path inside the machine root; nothing outside it.
std::optional<std::u16string> windowsPathOf(const std::string& hostPath);

// The current directory as a Windows path (C:\ until set).
std::u16string currentDirectory();
bool setCurrentDirectory(std::u16string_view path);

}  // namespace dx
