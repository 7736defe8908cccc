// Activation contexts: the side-by-side assemblies a module's manifest asks
// for (the common controls of version 6), made from a manifest file or a
// module's manifest resource, and activated per thread around code that
// makes windows.
#pragma once

#include "win/resources.h"
#include "win/types.h"

#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001u
#define ACTCTX_FLAG_LANGID_VALID 0x00000002u
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004u
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008u
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010u
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020u
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080u

#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001u

#define CREATEPROCESS_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(1)
#define ISOLATIONAWARE_MANIFEST_RESOURCE_ID MAKEINTRESOURCEW(2)

struct ACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    WORD wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
using PACTCTXW = ACTCTXW*;
using PCACTCTXW = const ACTCTXW*;

// The structure without hModule, the size callers give that do not set it.
#define ACTCTXW_V1_SIZE offsetof(ACTCTXW, hModule)

// INVALID_HANDLE_VALUE with the last error on failure
// (ERROR_SXS_CANT_GEN_ACTCTX for a broken manifest or an assembly that is
// not on the machine).
DX_API HANDLE CreateActCtxW(PCACTCTXW pActCtx) noexcept;
DX_API void AddRefActCtx(HANDLE hActCtx) noexcept;
DX_API void ReleaseActCtx(HANDLE hActCtx) noexcept;
DX_API BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) noexcept;
DX_API BOOL DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) noexcept;
// The context active on this thread (null when none), with a reference.
DX_API BOOL GetCurrentActCtx(HANDLE* lphActCtx) noexcept;
