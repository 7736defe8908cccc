// A build's resources: the property sheet library, the activation context
// of the core's manifest, and the page record array with the template
// copies behind its pages. The array and the context live until the last
// page of the build is released.
#include "construction/sheet_build.h"

#include "controls/module_frame.h"
#include "controls/tracked_handles.h"

#include <win/activation.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/process.h>

#include <new>

namespace uic {

void beginBuild(SheetBuild& b, const ds::DriverServicesTable* services, void* session) noexcept {
    b.services = services;
    b.session = session;
    b.probe.tag = kPageDataTag;
    b.probe.headerSize = sizeof(PageData);
    b.probe.session = session;
    b.probe.services = services;
}

HMODULE loadSheetLibrary() noexcept {
    const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ModuleState& m = Module();
    HMODULE library;
    if (m.versionQuery) {
        library = LoadLibraryW(kSheetLibrary);
        m.legacyLook = 0;
    } else {
        library = LoadLibraryW(kLegacySheetLibrary);
        m.legacyLook = 1;
    }
    SetErrorMode(before);
    return library;
}

HANDLE createSheetContext() noexcept {
    HMODULE kernel = GetModuleHandleW(u"KERNEL32.DLL");
    auto create = kernel ? reinterpret_cast<decltype(&CreateActCtxW)>(GetProcAddress(kernel, "CreateActCtxW")) : nullptr;
    if (create == nullptr) return nullptr;
    WCHAR file[MAX_PATH];
    const DWORD n = GetModuleFileNameW(Module().instance, file, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    ACTCTXW request{};
    request.cbSize = ACTCTXW_V1_SIZE;  // without hModule, as the resource name names the manifest
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = file;
    request.lpResourceName = MAKEINTRESOURCEW(kSheetContextResource);
    HANDLE context = create(&request);
    return context == INVALID_HANDLE_VALUE ? nullptr : context;
}

bool allocateRecords(SheetBuild& b, DWORD pages) noexcept {
    if (pages > 0x10000u) return false;
    const SIZE_T bytes = sizeof(BuildLife) + sizeof(BuiltPage) * (pages ? pages : 1);
    HGLOBAL block = Allocators().records(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* life = block ? static_cast<BuildLife*>(GlobalLock(block)) : nullptr;
    if (life == nullptr) {
        if (block) GlobalFree(block);
        return false;
    }
    TrackHandle(kTrackedGlobalMemory, block);
    life->block = block;
    life->context = b.context;
    new (&life->pages) std::atomic<LONG>(1);  // the build's own hold, dropped when it ends
    life->capacity = pages;
    b.life = life;
    return true;
}

void dropHold(BuildLife* life) noexcept {
    if (life && life->pages.fetch_sub(1) == 1) releaseBuild(life);
}

void releaseBuild(BuildLife* life) noexcept {
    if (life == nullptr) return;
    for (DWORD i = 0; i < life->capacity; ++i) FreeTemplateCopy(&life->built()[i].copy);
    if (life->context) ReleaseActCtx(life->context);
    HGLOBAL block = life->block;
    life->pages.~atomic();
    GlobalUnlock(block);
    UntrackHandle(kTrackedGlobalMemory, block, 0);
    GlobalFree(block);
}

}  // namespace uic
