// Where a printer's form-overlay store keeps the name of the overlay the next
// job creates: the value "MacroCreateName" of the printer's "MacroInfo" key
// under HKLM. The property sheets write it; the rendering host reads it when
// it enables a device, the sheets again at StartDoc, and the output hooks
// count its file among those the printer's overlay store knows.
#pragma once

#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>

// 0, 14 when out of memory, or 24 when `size` characters cannot hold the path
// (the printer name's length + 59 are needed). Backslashes of the printer
// name become commas.
extern "C" DWORD piMacroInfoKeyPath(LPCWSTR printerName, LPWSTR destination, DWORD size) noexcept;
// The printer's "MacroCreateName" value in a zeroed GlobalAlloc block the
// caller frees, NUL-terminated, or null (no key, no value, no memory, a
// value that is neither binary nor a string).
extern "C" LPWSTR piGetMacroCreateName(LPCWSTR printerName) noexcept;
// Writes `bytes` bytes of `characters` (no NUL) as the value, REG_BINARY,
// and flushes the key; 1 when written.
extern "C" BOOL piWriteMacroCreateName(LPCWSTR printerName, LPCWSTR characters, DWORD bytes) noexcept;
// Deletes the value; 1 when deleted.
extern "C" BOOL piDeleteMacroCreateName(LPCWSTR printerName) noexcept;

namespace ds {

// The models' overlay directory, used wherever the stored one is none of its own.
inline constexpr char16_t kDefaultOverlayDirectory[] = u"C:\\PAGEOVER";

// `directory`, canonical, when it is a directory of its own for overlay
// files: a full name ("X:\...") with no "." or ".." component, passed by the
// checked path helper (inside the machine root, no link, no device name),
// not a drive's root, and neither at, inside nor around a folder Windows or
// the package writes (the Windows folder with its system, spool, driver and
// TEMP folders; the folder of any port that is a file). Nothing otherwise.
std::optional<std::u16string> ownOverlayDirectory(std::u16string_view directory) noexcept;

// ownOverlayDirectory of a stored directory, else C:\PAGEOVER, said in one
// debug line naming the refused directory and where it was stored (`source`).
std::u16string overlayDirectoryOr(std::u16string_view directory, std::u16string_view source) noexcept;

// The printer's overlay directory: its printer data "MacroDefaultDir" under
// "MacroInfo" (the property sheets store the settings' own directory there
// when they close) when it is a directory of its own, else the models'
// default C:\PAGEOVER. Every overlay file the package creates, reads or
// deletes for a name from the shared store lies below it.
std::u16string overlayDirectory(HANDLE printer) noexcept;

// The checked path of an overlay file below the printer's overlay
// directory (dx::checkedFilePath); nothing, with its last error, otherwise.
std::optional<std::u16string> checkedOverlayPath(HANDLE printer, const std::u16string& path) noexcept;

}  // namespace ds
