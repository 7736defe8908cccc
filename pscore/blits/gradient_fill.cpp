// Slot 52: gradients are drawn by the engine, which hands the generator the
// shaded pixels as copies. Windows 2000's engine reads a TRIVERTEX with red
// and blue the other way round, so there the vertices go over exchanged, in
// a copy that leaves the caller's array as it was.
#include "blits/blit_parts.h"
#include "blits/blits.h"

#include <finishing/private_heap.h>
#include <win/sysinfo.h>

#include <utility>

namespace pscore {
namespace {

bool onWindows2000() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0;
}

}  // namespace

extern "C" BOOL pdlGradientFill(SURFOBJ* surface, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG count,
                                PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin,
                                ULONG mode) noexcept {
    const BlitEngine& engine = pdlBlitEngine();
    if (count == 0 || !vertices || !onWindows2000()) {
        return engine.gradientFill(surface, clip, xlate, vertices, count, mesh, meshCount, extents, ditherOrigin, mode);
    }
    // The copy's size, refused where it cannot be had.
    SIZE_T bytes = 0;
    if (__builtin_mul_overflow(static_cast<SIZE_T>(count), sizeof(TRIVERTEX), &bytes)) return FALSE;
    auto* copy = static_cast<TRIVERTEX*>(jfHeapAlloc(bytes));
    if (!copy) return FALSE;
    for (ULONG i = 0; i < count; ++i) {
        copy[i] = vertices[i];
        std::swap(copy[i].Red, copy[i].Blue);
    }
    const BOOL done = engine.gradientFill(surface, clip, xlate, copy, count, mesh, meshCount, extents, ditherOrigin, mode);
    jfHeapFree(copy);
    return done;
}

}  // namespace pscore
