// The body of DrvEscape, which answers the rendering host's private escapes
// (<render/private_escapes.h>) itself and passes the others on.
#pragma once

#include <pscore/pdev_prefix.h>
#include <render/private_escapes.h>
#include <win/types.h>
#include <win/winddi.h>

// 1 for the font escapes the device answers: 8, 256, 513 and 514.
extern "C" ULONG hostFontEscSupport(const DWORD* escape) noexcept;
// DrvEscape after the PDEV check: the host escapes here, any other to slot 18.
extern "C" ULONG hostEscape(pscore::PdlPdevPrefix* pdev, SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in,
                            ULONG outSize, PVOID out) noexcept;
// HOSTESC_QUERY and HOSTESC_QUERYEX: a page-selection or substitution query; 1 when answered.
extern "C" ULONG hostEscapeQuery(ULONG inSize, ULONG outSize, PVOID out, pscore::PdlPdevPrefix* pdev,
                                 const ds::HostObject* host, ULONG escape, const void* in) noexcept;
