// The printer's data-file list: further files its settings rely on (the
// watermark INI file), kept in its printer data as "TLVX_NumDataFiles" and
// "TLVX_DataFile0" ... Paths are unique without regard to case and are
// only ever added.
#pragma once

#include <win/types.h>

// The number of listed files; a missing count is 0. 0 on a read error, with
// the reason as the last error.
extern "C" BOOL piGetDataFileCount(HANDLE printer, DWORD* count) noexcept;

// Lists a path (at most 259 characters): 1 added; 0 with the reason as the
// last error, ERROR_ALREADY_REGISTERED for a path already listed. The path
// and the new count are written together or not at all.
extern "C" BOOL piAddDataFile(HANDLE printer, LPCWSTR path, LPVOID ignored) noexcept;

// Lists a file for the printer of a SettingsBuffer of this driver: a bare
// name is taken relative to the Windows directory. 1 when added or when an
// argument is null; 0 otherwise (also for a buffer that is not this
// driver's).
extern "C" BOOL piRegisterDataFile(BYTE* settings, LPCWSTR fileName) noexcept;
