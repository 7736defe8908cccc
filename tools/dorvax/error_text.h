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
#include <string_view>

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

// A value the user gave, as an error line echoes it: in double quotes, each
// control character, quotation mark and byte that is no sound UTF-8 written
// as an escape (no newline splits the line, no escape sequence reaches the
// terminal), and cut once 100 bytes are shown, with its whole length said, so that no
// value makes a long line. Every error line that echoes a value uses it.
inline std::string quotedValue(std::string_view value) {
    constexpr std::size_t kShown = 100;  // bytes of the line between the quotes
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    std::size_t at = 0;
    while (at < value.size()) {
        const auto byte = static_cast<unsigned char>(value[at]);
        // A UTF-8 sequence whole (no C1 control among them) goes as it is.
        const std::size_t length = byte >= 0xF0 && byte < 0xF5 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 1;
        bool whole = length > 1 && at + length <= value.size();
        for (std::size_t i = 1; whole && i < length; ++i)
            whole = (static_cast<unsigned char>(value[at + i]) & 0xC0) == 0x80;
        std::string piece;
        std::size_t taken = 1;
        if (whole && !(byte == 0xC2 && static_cast<unsigned char>(value[at + 1]) < 0xA0)) {
            piece = value.substr(at, length);
            taken = length;
        } else if (byte == '"') piece = "\\\"";
        else if (byte == '\n') piece = "\\n";
        else if (byte >= 0x20 && byte < 0x7F) piece = std::string(1, static_cast<char>(byte));
        else piece = std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        // Cut before a character or an escape, never inside one.
        if (out.size() - 1 + piece.size() > kShown) break;
        out += piece;
        at += taken;
    }
    out += "\"";
    if (at < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
    return out;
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
