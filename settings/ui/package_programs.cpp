#include "ui/package_programs.h"

#include "model/host_files.h"
#include "settings/dependent_files.h"
#include "settings/driver_module.h"
#include <dx/text.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/modules.h>
#include <win/sync.h>

namespace ds {
namespace {

constexpr DWORD kPrimaryTokenRights = TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY;

bool isBareFileName(std::u16string_view file) {
    return !file.empty() && file.find_first_of(u"\\/:") == std::u16string_view::npos && file != u"." && file != u"..";
}

bool endsWithNoCase(std::u16string_view text, std::u16string_view tail) {
    return text.size() >= tail.size() && dx::equalsNoCase(text.substr(text.size() - tail.size()), tail);
}

// A directory made absolute and canonical, with its trailing backslash.
std::u16string fullDirectory(std::u16string_view directory) {
    const std::u16string given(directory);
    WCHAR full[MAX_PATH];
    const DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    std::u16string out(full, length);
    if (out.back() != u'\\') out.push_back(u'\\');
    return out;
}

bool namedByTable(const HostObject& host, std::u16string_view file) {
    const DependentFileEntry* table = dsGetDependentFileTable(&host);
    const INT count = dsGetDependentFileCount(&host);
    for (INT i = 0; table != nullptr && i < count; ++i) {
        if (namesFile(table[i]) && dx::equalsNoCase(dx::wideView(table[i].fileName), file)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::u16string> quotedArgument(std::u16string_view argument) {
    for (char16_t c : argument) {
        if (c == u'"' || c < 0x20) return std::nullopt;
    }
    std::u16string out = u"\"";
    out += argument;
    // A backslash before the closing mark would quote the mark itself.
    std::size_t trailing = 0;
    while (trailing < argument.size() && argument[argument.size() - 1 - trailing] == u'\\') ++trailing;
    out.append(trailing, u'\\');
    out += u'"';
    return out;
}

std::u16string ownModuleDirectory() {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(dsGetDriverModule(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const std::u16string_view whole(path, length);
    const std::size_t slash = whole.find_last_of(u'\\');
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(whole.substr(0, slash + 1));
}

bool isPackageProgram(const HostObject& host, std::u16string_view directory, std::u16string_view file) {
    if (!isBareFileName(file) || !endsWithNoCase(file, u".EXE") || !namedByTable(host, file)) return false;
    const std::u16string own = ownModuleDirectory();
    const std::u16string given = fullDirectory(directory);
    return !own.empty() && !given.empty() && dx::equalsNoCase(own, given);
}

bool startPackageProgramLine(const HostObject& host, std::u16string_view directory, std::u16string_view file,
                             std::u16string_view tail, const ProgramStart& how, DWORD* processId) {
    if (!isPackageProgram(host, directory, file)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::u16string program = fullDirectory(directory) + std::u16string(file);
    const std::optional<std::u16string> quoted = quotedArgument(program);
    if (!quoted) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::u16string line = *quoted;
    if (!tail.empty()) line += u" " + std::u16string(tail);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (how.hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION info{};
    const BOOL started = how.asUser ? dsRunAsUser(program.c_str(), line.data(), nullptr, nullptr, FALSE, how.flags, nullptr,
                                                  nullptr, &startup, &info)
                                    : CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, how.flags, nullptr,
                                                     nullptr, &startup, &info);
    if (!started) return false;
    if (processId) *processId = info.dwProcessId;
    if (how.wait) WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool startPackageProgram(const HostObject& host, std::u16string_view directory, std::u16string_view file,
                         const std::vector<std::u16string>& arguments, const ProgramStart& how) {
    std::u16string tail;
    for (const std::u16string& argument : arguments) {
        const std::optional<std::u16string> quoted = quotedArgument(argument);
        if (!quoted) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        if (!tail.empty()) tail += u' ';
        tail += *quoted;
    }
    return startPackageProgramLine(host, directory, file, tail, how);
}

}  // namespace ds

extern "C" BOOL dsRunAsUser(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                            LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                            LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                            LPPROCESS_INFORMATION info) noexcept {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), ds::kPrimaryTokenRights, &token)) {
        const BOOL started = CreateProcessAsUserW(token, application, commandLine, processAttributes, threadAttributes,
                                                  inheritHandles, flags, environment, currentDirectory, startup, info);
        CloseHandle(token);
        if (started) return TRUE;
    }
    return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags, environment,
                          currentDirectory, startup, info);
}
