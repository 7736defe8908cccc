// What the store's readers and writers share: the model's section, key
// names, the file name from the HostObject's language library, the range of
// a record's fields and the profile calls with their checks.
#pragma once

#include <settings/host_object.h>
#include <watermark/watermark_module.h>

namespace wm {

inline constexpr UINT kNoneEntryString = 19040;
inline constexpr UINT kRemoveCaptionString = 19035;
inline constexpr UINT kNewRecordString = 19062;
inline constexpr UINT kDefaultFaceString = 19061;
inline constexpr UINT kFirstSeedString = 19101;

// The model's section name (its ModelTable row's name); empty without one.
const WCHAR* sectionOf(const ds::HostObject* host) noexcept;

// "Item<n>" into `key` (16 characters).
void itemKey(UINT n, WCHAR* key) noexcept;

// The INI file name from the HostObject's language library into `name`
// (the print path's), or from the sheet thread's (sheetIniName).
LONG hostIniName(const ds::HostObject* host, WCHAR* name, LONG length) noexcept;
LONG sheetIniName(const ds::HostObject* host, WCHAR* name, LONG length) noexcept;

// Half the model's largest paper side in hundredths of its unit: the reach
// of a watermark's x and y.
LONG positionReach(const ds::HostObject* host) noexcept;

// A language string into `out`; empty when absent.
void loadText(HINSTANCE instance, UINT id, WCHAR* out, int length) noexcept;

// Key `key` of `section` into `value` (kValueChars); empty when the file,
// the section or the key is missing, or when there is no file name.
void readValue(const WCHAR* section, const WCHAR* key, const WCHAR* iniName, WCHAR* value) noexcept;

// Writes (a null value deletes the key); FALSE with the last error when the
// file cannot be written, ERROR_INVALID_PARAMETER without a file name.
BOOL writeValue(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* iniName) noexcept;

// Parses a value with the HostObject's limits over the built-in record with
// the language's default face.
bool parseWithDefaults(const ds::HostObject* host, HINSTANCE language, const WCHAR* value,
                       WatermarkRecord& out) noexcept;

}  // namespace wm
