// Where the watermark INI file is: its bare name, which the profile
// functions place in the Windows directory, or a path in the user's
// documents folder, as the model's switch says.
#pragma once

#include <settings/host_object.h>

namespace wm {

inline constexpr UINT kIniFileNameString = 19049;

// WatermarkFuncTable slot 4: the file name every reader and writer uses;
// its length, 0 with an empty buffer when there is none.
LONG wmGetIniName(HINSTANCE language, WCHAR* buffer, LONG length, const ds::HostObject* host,
                  BYTE* settings) noexcept;

// WatermarkFuncTable slot 2: the documents-folder path of the file; its
// length, or 0 with an empty buffer when the folder or the name is missing
// or the path does not fit.
LONG wmGetIniPath(HINSTANCE language, WCHAR* buffer, LONG length) noexcept;

// The file the profile functions open for `name`: a bare name lies in the
// Windows directory, a path stands. False when it does not fit `length`.
bool wmProfileFilePath(const WCHAR* name, WCHAR* out, DWORD length) noexcept;

}  // namespace wm
