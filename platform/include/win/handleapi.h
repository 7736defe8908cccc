// Closing and duplicating kernel-object handles.
#pragma once

#include "win/types.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u

// Closes a file, event, mutex, semaphore, thread, process or file-mapping
// handle. Any other handle, or one already closed, fails with ERROR_INVALID_HANDLE.
DX_API BOOL CloseHandle(HANDLE hObject) noexcept;

// Duplicates such a handle within the current process: both process handles
// must be the current-process pseudo handle (-1) or the call fails.
DX_API BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions) noexcept;
