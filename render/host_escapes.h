// The private escapes the rendering host answers itself, and the body of
// DrvEscape that dispatches them.
#pragma once

#include <pscore/pdev_prefix.h>
#include <win/types.h>
#include <win/winddi.h>

namespace rk {

enum HostEscape : ULONG {
    kEscKeepMacro = 15030,  // HOSTESC_KEEPMACRO
    kEscQuery = 15206,      // HOSTESC_QUERY: {u16 kind, block}
    kEscQueryEx = 15212,    // HOSTESC_QUERYEX: the kind in bytes 4-5
};

}  // namespace rk

// 1 for the font escapes the device answers: 8, 256, 513 and 514.
extern "C" ULONG hostFontEscSupport(const DWORD* escape) noexcept;
// DrvEscape after the PDEV check: the host escapes here, any other to slot 18.
extern "C" ULONG hostEscape(pscore::PdlPdevPrefix* pdev, SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in,
                            ULONG outSize, PVOID out) noexcept;
// Escapes 15206 and 15212: a page-selection or substitution query; 1 when answered.
extern "C" ULONG hostEscapeQuery(ULONG inSize, ULONG outSize, PVOID out, pscore::PdlPdevPrefix* pdev,
                                 const ds::HostObject* host, ULONG escape, const void* in) noexcept;
