// Processes, threads and thread-local storage, and the shell's launch call.
#pragma once

#include "win/types.h"

#define STILL_ACTIVE 259u

#define DEBUG_PROCESS 0x00000001u
#define DEBUG_ONLY_THIS_PROCESS 0x00000002u
#define CREATE_SUSPENDED 0x00000004u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define CREATE_UNICODE_ENVIRONMENT 0x00000400u
#define CREATE_DEFAULT_ERROR_MODE 0x04000000u
#define CREATE_NO_WINDOW 0x08000000u

#define STARTF_USESHOWWINDOW 0x00000001u
#define STARTF_USESTDHANDLES 0x00000100u

#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
#define PROCESS_TERMINATE 0x0001u
#define PROCESS_QUERY_INFORMATION 0x0400u

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

static_assert(sizeof(STARTUPINFOW) == 104 && sizeof(STARTUPINFOA) == 104);
static_assert(sizeof(PROCESS_INFORMATION) == 24);

// Starts a program of the machine root (its Windows path mapped into the
// root, which no path can leave; only ELF programs start, a script is refused
// with ERROR_BAD_EXE_FORMAT). The child
// gets the machine root and its whole command line, which its
// GetCommandLineW answers unchanged. The application name, when null, is the
// first token of the command line.
DX_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) noexcept;
DX_API BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) noexcept;

// Access rights of a process's access token.
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_ALL_ACCESS 0x000f01ffu

// The machine has one user, so every process's token stands for that user:
// a token is a handle that keeps the rights it was opened with. Only this
// process (GetCurrentProcess) or a process it started can be asked.
DX_API BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) noexcept;
// Starts the program as CreateProcessW does, for the token's user; the token
// must be a token handle opened with TOKEN_ASSIGN_PRIMARY, TOKEN_DUPLICATE
// and TOKEN_QUERY (else ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED).
DX_API BOOL CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 LPSECURITY_ATTRIBUTES lpProcessAttributes, LPSECURITY_ATTRIBUTES lpThreadAttributes,
                                 BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                 LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                 LPPROCESS_INFORMATION lpProcessInformation) noexcept;

DX_API LPWSTR GetCommandLineW() noexcept;
DX_API LPSTR GetCommandLineA() noexcept;

DX_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) noexcept;
DX_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) noexcept;
DX_API __attribute__((noreturn)) void ExitProcess(UINT uExitCode) noexcept;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID lpThreadParameter);
// Thread handles are waitable and signaled when the thread ends.
DX_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) noexcept;
DX_API __attribute__((noreturn)) void ExitThread(DWORD dwExitCode) noexcept;
DX_API BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) noexcept;
DX_API DWORD ResumeThread(HANDLE hThread) noexcept;

DX_API DWORD TlsAlloc() noexcept;
DX_API LPVOID TlsGetValue(DWORD dwTlsIndex) noexcept;
DX_API BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) noexcept;
DX_API BOOL TlsFree(DWORD dwTlsIndex) noexcept;

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

// Opens only URLs of the schemes http, https and mailto (handed to the
// platform's URL record, nothing is run) and starts only programs of the
// package in the driver directory. Answers a value above 32 on success.
DX_API HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters, LPCWSTR lpDirectory,
                               INT nShowCmd) noexcept;

// Runs no program (see dx/shell.h): the line is recorded, a stand-in a test
// handed in runs in its place and the answer is 33; otherwise 2 for a
// program missing from the machine root, 5 for one that exists.
DX_API UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow) noexcept;

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004u
#define SEM_NOOPENFILEERRORBOX 0x8000u
// The process's error mode; SetErrorMode answers the mode before.
DX_API UINT SetErrorMode(UINT uMode) noexcept;
DX_API UINT GetErrorMode() noexcept;
