// The private fields `dorvax print --set` takes besides the public ones: the
// job finishing fields (iJFOption, iMultiImage, ...), checked against the
// model's maps, and the PostScript output fields of the printing
// preferences (iDSDownloadFontFmt, fDSC, fLZW, iBitmapCompression, ...),
// checked against the values they offer. They are written into a private
// DEVMODE of the printer, which the driver then merges and normalises as it
// does any application's.
#pragma once

#include <win/devmode.h>

#include <string>
#include <vector>

namespace dorvax {

struct PrivateSetting {
    DWORD code;  // the field's SettingCode in the DEVMODE part
    LONG value;
};

// Whether --set takes this name as a private field.
bool isPrivateField(const std::string& name);
// The names, for the error that lists every field.
std::string privateFieldNames();

// Checks the value against the model's map; false with a one-line error.
bool checkPrivateSetting(INT modelIndex, const std::string& name, LONG value, PrivateSetting& checked,
                         std::string& error);

// The printer's own DEVMODE (public and private part) with the public
// fields the application set (publicPart's dmFields) and the private
// settings written in; empty with a one-line error when it cannot be had.
std::vector<BYTE> privateDevmode(const std::u16string& printer, const DEVMODEW& publicPart,
                                 const std::vector<PrivateSetting>& settings, std::string& error);

}  // namespace dorvax
