// Loading package modules (ELF shared objects under their package file
// names, see dx/module.h), their exports and their names.
#pragma once

#include "win/types.h"

// Windows declares it returning INT_PTR; void(*)() is the one function type
// GCC lets a caller cast to any other without -Wcast-function-type.
using FARPROC = void (*)();

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001u
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004u

// A bare file name is looked for among the loaded modules, then in the
// program's directory, then in the system directory; a name without an
// extension gets ".DLL". Answers null with ERROR_MOD_NOT_FOUND when no file
// is found, ERROR_BAD_EXE_FORMAT for a file that is not a package module,
// ERROR_DLL_INIT_FAILED when the entry point refuses the attach.
DX_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName) noexcept;
DX_API HMODULE LoadLibraryA(LPCSTR lpLibFileName) noexcept;
// LOAD_LIBRARY_AS_DATAFILE: resources only; the entry point is not called and
// GetProcAddress finds nothing.
DX_API HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept;
DX_API HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) noexcept;
DX_API BOOL FreeLibrary(HMODULE hLibModule) noexcept;
DX_API void FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) noexcept;

// By name as the module's export table spells it ("_pdlWriteDev@16"
// included), or by ordinal with MAKEINTRESOURCE. ERROR_PROC_NOT_FOUND.
DX_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) noexcept;

// Null: the program itself.
DX_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName) noexcept;
DX_API HMODULE GetModuleHandleA(LPCSTR lpModuleName) noexcept;
DX_API BOOL GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) noexcept;

// The module's Windows path as it was loaded. A buffer too small receives
// nSize - 1 characters and a terminator; the answer is then nSize with
// ERROR_INSUFFICIENT_BUFFER.
DX_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) noexcept;
DX_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) noexcept;

DX_API BOOL DisableThreadLibraryCalls(HMODULE hLibModule) noexcept;
