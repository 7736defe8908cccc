// The clipboard of the process: one set of data per format, handed over as
// movable global memory that the clipboard owns once set. It is not shared
// with other processes (there is no desktop to share it with).
#pragma once

#include "win/types.h"

#define CF_TEXT 1u
#define CF_UNICODETEXT 13u

DX_API BOOL OpenClipboard(HWND hWndNewOwner) noexcept;
DX_API BOOL CloseClipboard() noexcept;
DX_API BOOL EmptyClipboard() noexcept;
// The data stays the clipboard's: the caller neither frees nor changes it.
DX_API HANDLE GetClipboardData(UINT uFormat) noexcept;
// The clipboard takes the memory over; null memory (delayed rendering) is
// refused, as no owner renders on request here.
DX_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) noexcept;
DX_API BOOL IsClipboardFormatAvailable(UINT format) noexcept;
DX_API HWND GetClipboardOwner() noexcept;
