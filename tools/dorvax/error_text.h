// The words a user reads for a failed call: what failed, the system's own
// text for the error and its number, and for a damaged or busy machine root
// what to do about it.
#pragma once

#include <dx/paths.h>
#include <dx/registry.h>
#include <dx/text.h>
#include <win/errors.h>
#include <win/sysinfo.h>
#include <win/types.h>

#include <string>

namespace dorvax {

// The system's message for an error without its final period, then
// "(error N)"; "%1" in the message stands for `subject`. (Header-only: the
// sources other targets share with the program use these too.)
inline std::string systemErrorText(DWORD code, const std::string& subject = "the file") {
    WCHAR buffer[1024];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                  sizeof buffer / sizeof buffer[0], nullptr);
    std::string text = dx::utf16ToUtf8(std::u16string(buffer, length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (size_t insert = text.find("%1"); insert != std::string::npos) text.replace(insert, 2, subject);
    std::string number = "error " + std::to_string(code);
    return text.empty() ? number : text + " (" + number + ")";
}

// "<what>: <system text>", or for a damaged registry store or a machine root
// busy beyond the registry's wait, a line saying so and how to recover.
inline std::string describeError(const std::string& what, DWORD code) {
    std::string root = dx::machineRoot();
    if (code == ERROR_REGISTRY_CORRUPT)
        return what + ": the registry store " + dx::registryDatabasePath() + " of the machine root is damaged (" +
               systemErrorText(code) + "); 'dorvax install --repair --root " + root +
               "' keeps it aside and installs afresh";
    if (code == ERROR_BUSY)
        return what + ": the machine root is busy: another process has held its registry store for over 5 seconds (" +
               systemErrorText(code) + "); try again when it is done";
    return what + ": " + systemErrorText(code);
}

// describeError for GetLastError().
inline std::string describeLastError(const std::string& what) { return describeError(what, GetLastError()); }

}  // namespace dorvax
