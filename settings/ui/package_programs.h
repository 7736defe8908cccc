// Starting the package's own programs: only a program that the driver's
// DependentFileTable names, from the directory this module was loaded from,
// with every argument quoted. Nothing else is ever started.
#pragma once

#include "settings/host_object.h"
#include <win/process.h>
#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ds {

// An argument between quotation marks; none for one that holds a quotation
// mark or a control character, which no quoting carries safely.
std::optional<std::u16string> quotedArgument(std::u16string_view argument);

// The directory of this module with its trailing backslash, or empty.
std::u16string ownModuleDirectory();

// True when `directory` + `file` is a program of the package: the file name
// is one of the host's DependentFileTable entries and ends in ".EXE", and
// the directory is this module's own.
bool isPackageProgram(const HostObject& host, std::u16string_view directory, std::u16string_view file);

struct ProgramStart {
    bool wait = false;     // until the program ends
    bool asUser = true;    // through dsRunAsUser, else CreateProcessW directly
    bool hidden = false;   // STARTF_USESHOWWINDOW with SW_HIDE
    DWORD flags = NORMAL_PRIORITY_CLASS;
};

// Starts directory + file with the arguments (each quoted here) when it is a
// package program; false with the last error otherwise.
bool startPackageProgram(const HostObject& host, std::u16string_view directory, std::u16string_view file,
                         const std::vector<std::u16string>& arguments, const ProgramStart& how);

// The same with a command-line tail the caller has already made safe; the
// started process's id in *processId when one is asked for.
bool startPackageProgramLine(const HostObject& host, std::u16string_view directory, std::u16string_view file,
                             std::u16string_view tail, const ProgramStart& how, DWORD* processId = nullptr);

}  // namespace ds

// CreateProcessW for the user of this process's token; CreateProcessW itself
// when the token cannot be had or the start for the token fails.
extern "C" BOOL dsRunAsUser(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                            LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                            LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                            LPPROCESS_INFORMATION info) noexcept;
