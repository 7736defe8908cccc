// Activation contexts: made from a manifest (a file, or a module's
// RT_MANIFEST resource), each assembly it depends on checked against the
// assemblies the machine has, and a per-thread stack of active contexts.
#include "manifest_reader.h"

#include "dx/handles.h"
#include "dx/text.h"
#include "win/activation.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/modules.h"
#include "win/resources.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace dx::modules {
namespace {

// What an activation context handle stands for. `references` counts the API's own holds, starting
// at 1 for the creator; it is separate from the shared_ptr count, which keeps the object alive
// while a call is using it.
class ActivationContext : public KernelObject {
public:
    ActivationContext() : KernelObject(HandleKind::Other) {}
    Manifest manifest;
    std::atomic<LONG> references{1};
};

// The side-by-side assemblies the platform carries: the common controls of
// version 6 (the window system's controls are those).
bool machineHas(const AssemblyIdentity& wanted) {
    if (!equalsNoCase(utf8ToUtf16(wanted.name), u"Microsoft.Windows.Common-Controls")) return false;
    auto version = assemblyVersion(wanted.version);
    return version && (*version)[0] == 6;
}

// Gives null, with the last error set, both for an unknown handle and for one of another kind of
// object.
std::shared_ptr<ActivationContext> contextOf(HANDLE handle) {
    auto context = std::dynamic_pointer_cast<ActivationContext>(handleLookup(handle));
    if (!context) SetLastError(ERROR_INVALID_HANDLE);
    return context;
}

// The manifest's bytes: the module's resource when a resource name is given
// (the module loaded as data for it), else the manifest file itself.
std::optional<std::vector<BYTE>> manifestBytes(const ACTCTXW& request) {
    bool resource = (request.dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) != 0;
    // hModule is the structure's last field, and callers may pass the shorter first form, so it is
    // read only when cbSize covers it.
    bool hasModule = (request.dwFlags & ACTCTX_FLAG_HMODULE_VALID) && request.cbSize >= sizeof(ACTCTXW) && request.hModule;
    if (resource || hasModule) {
        LPCWSTR name = resource ? request.lpResourceName : CREATEPROCESS_MANIFEST_RESOURCE_ID;
        HMODULE module = hasModule ? request.hModule : LoadLibraryExW(request.lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module) return std::nullopt;
        std::optional<std::vector<BYTE>> out;
        if (HRSRC found = FindResourceW(module, name, RT_MANIFEST)) {
            // The resource's bytes lie inside the module, so they are copied out before the module
            // is freed.
            auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
            if (bytes) out = std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
        }
        // Saved first, because FreeLibrary may change the last error. Only a module loaded here is
        // freed; the caller's own stays loaded.
        DWORD error = GetLastError();
        if (!hasModule) FreeLibrary(module);
        if (!out) SetLastError(error ? error : static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
        return out;
    }
    HANDLE file = CreateFileW(request.lpSource, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<BYTE> bytes;
    BYTE chunk[4096];
    DWORD got = 0;
    bool ok = true;
    // A read that succeeds with 0 bytes is the end of the file; a failed read leaves `ok` false.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A manifest may be up to 1 MiB, which is 256 full chunks; one byte more is refused with
        // the same error as a failed read.
        if (bytes.size() > (1u << 20)) {
            ok = false;
            break;
        }
    }
    CloseHandle(file);
    if (!ok) {
        SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
        return std::nullopt;
    }
    return bytes;
}

// Each thread's active contexts, innermost last, with the cookie of each activation.
struct Activation {
    // Null when the process default was activated; otherwise the entry owns one reference to the
    // context.
    HANDLE context;
    ULONG_PTR cookie;
};
thread_local std::vector<Activation> activations;
// Shared by all threads, so a cookie from one thread does not match an activation on another.
std::atomic<ULONG_PTR> nextCookie{0x10};

}  // namespace
}  // namespace dx::modules

using namespace dx::modules;

// Failure is INVALID_HANDLE_VALUE rather than null, since ActivateActCtx takes null as the process
// default. One dependency the machine lacks refuses the whole manifest; a manifest with no
// dependencies passes.
DX_API HANDLE CreateActCtxW(PCACTCTXW pActCtx) noexcept {
    if (!pActCtx || pActCtx->cbSize < ACTCTXW_V1_SIZE || (!pActCtx->lpSource && !(pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    try {
        auto bytes = manifestBytes(*pActCtx);
        if (!bytes) return INVALID_HANDLE_VALUE;
        auto manifest = readManifest(*bytes);
        if (!manifest || !std::all_of(manifest->dependencies.begin(), manifest->dependencies.end(), machineHas)) {
            SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
            return INVALID_HANDLE_VALUE;
        }
        auto context = std::make_shared<ActivationContext>();
        context->manifest = std::move(*manifest);
        HANDLE handle = dx::handleInsert(context);
        return handle ? handle : INVALID_HANDLE_VALUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

DX_API void AddRefActCtx(HANDLE hActCtx) noexcept {
    if (auto context = contextOf(hActCtx)) ++context->references;
}

DX_API void ReleaseActCtx(HANDLE hActCtx) noexcept {
    auto context = contextOf(hActCtx);
    // The decrement is atomic, so only one of several releasing threads sees 0 and removes the
    // handle.
    if (context && --context->references == 0) dx::handleRemove(hActCtx);
}

DX_API BOOL ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) noexcept {
    if (!lpCookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null context activates the process default: none here.
    if (hActCtx && !contextOf(hActCtx)) return FALSE;
    try {
        // The activation takes its own reference, so the creator may release the context while it
        // is active. If the push fails, the handler below gives that reference back.
        if (hActCtx) AddRefActCtx(hActCtx);
        *lpCookie = nextCookie.fetch_add(1);
        activations.push_back({hActCtx, *lpCookie});
        return TRUE;
    } catch (...) {
        if (hActCtx) ReleaseActCtx(hActCtx);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// With cookies 16, 17 and 18 active, 17 alone is refused as too early; with the force flag 17 and
// 18 both go and 16 is current again.
DX_API BOOL DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) noexcept {
    auto at = std::find_if(activations.begin(), activations.end(), [&](const Activation& a) { return a.cookie == ulCookie; });
    if (at == activations.end()) {
        SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
        return FALSE;
    }
    // Only the innermost may go, unless the caller forces those inside it out too.
    if (at + 1 != activations.end() && !(dwFlags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION)) {
        SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
        return FALSE;
    }
    // The stack is cut back before the references are dropped, so it never lists a context it no
    // longer holds.
    std::vector<Activation> gone(at, activations.end());
    activations.erase(at, activations.end());
    for (const Activation& a : gone)
        if (a.context) ReleaseActCtx(a.context);
    return TRUE;
}

// The caller gets a reference of its own and must end it with ReleaseActCtx. Null with TRUE means
// the process default, either because nothing is active or because null was activated.
DX_API BOOL GetCurrentActCtx(HANDLE* lphActCtx) noexcept {
    if (!lphActCtx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lphActCtx = activations.empty() ? nullptr : activations.back().context;
    if (*lphActCtx) AddRefActCtx(*lphActCtx);
    return TRUE;
}
