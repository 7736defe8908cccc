// The TrueType font substitution table and the two lists that edit it: the
// TrueType faces of the system, each with the index of its chosen device
// font as item data (0: download the face as a soft font), and the device
// fonts of the auxiliary resource library after the soft-font entry. The
// table is printer data: UTF-16 pairs {TrueType full name, device font name},
// each name NUL-terminated, in TrueType list order, ended by an empty name.
#pragma once

#include <settings/host_object.h>
#include <settings/printer_tables.h>
#include <win/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

// The HostObject and settings a substitution dialog or list works for.
struct FontSubData {
    const ds::HostObject* host;
    BYTE* settings;
};

using FontSubTable = std::vector<BYTE>;

// Calls `pair` for each {TrueType, device} pair of the table, never reading
// past its bytes: an odd last byte is ignored, a name cut by the end (no
// NUL) or the empty name ends the walk.
void forEachFontSubPair(std::span<const BYTE> table,
                        const std::function<void(std::u16string_view, std::u16string_view)>& pair);

// The bytes of a stored table value that its size value also covers.
std::span<const BYTE> storedTableBytes(std::span<const BYTE> value, DWORD sizeValue);

// The name of a device-font list resource: 8-bit text at the offset the
// resource's fourth 32-bit word gives, at most 255 characters; empty when the
// offset or the name's NUL lies outside the resource.
std::u16string deviceFontNameOf(std::span<const BYTE> resource);

// The table of the pairs given, with the final NUL.
FontSubTable fontSubTableOf(const std::vector<std::pair<std::u16string, std::u16string>>& pairs);

// The table stored for the printer of the settings' hPrinter (that handle
// needs only use access): true with the bytes the size value and the value
// both cover; false when either is missing or unreadable.
bool piReadPrinterTable(DWORD row, const FontSubData& data, FontSubTable& table);
// Writes the table and its size value through the settings' printer:
// ERROR_SUCCESS, or the error of the write that failed, printer data then
// left as it was.
DWORD piWritePrinterTable(std::span<const BYTE> table, DWORD row, const FontSubData& data);

// The default table: the resident font list of the model data.
FontSubTable piBuildDefaultFontSubTable();

// Fills both lists and sets the choices from the printer's table
// (fromPrinter) or the default table.
void piFillFontSubLists(HWND trueTypeList, HWND deviceList, const FontSubData& data, bool fromPrinter);

// The table the two lists describe: only the TrueType entries with a device
// choice; the final NUL alone when there is none.
FontSubTable fontSubTableFromLists(HWND trueTypeList, HWND deviceList);

// Writes the lists' table; a failed write is shown over `owner` with the
// system's text. true when written.
bool piSaveFontSubTable(HWND owner, HWND trueTypeList, HWND deviceList, const FontSubData& data);

// which 1: the device list's selection becomes the selected TrueType
// entry's choice; which 0: the device list selects that entry's choice and,
// for a dialog, the dialog hears the device list's selection change.
void piSyncFontSubSelection(HWND dialog, HWND trueTypeList, HWND deviceList, int which);

// Dialog 201 of the language library.
INT_PTR piFontSubDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace ps
