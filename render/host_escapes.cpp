#include "host_escapes.h"

#include "pdev_registry.h"
#include "pdl_table.h"
#include "render_queries.h"

#include <cstring>
#include <span>

extern "C" ULONG hostEscapeQuery(ULONG inSize, ULONG outSize, PVOID out, pscore::PdlPdevPrefix* pdev,
                                 const ds::HostObject* host, ULONG escape, const void* in) noexcept {
    if (inSize != outSize || in == nullptr || out == nullptr || host == nullptr) return 0;
    const std::size_t kindAt = escape == rk::kEscQuery ? 0 : 4;
    if (inSize < kindAt + sizeof(WORD)) return 0;
    WORD kind = 0;
    std::memcpy(&kind, static_cast<const BYTE*>(in) + kindAt, sizeof kind);
    if (kind != rk::kQueryPageSelect && kind != rk::kQuerySubstDetail) return 0;
    auto* bytes = static_cast<BYTE*>(out);
    std::span<BYTE> block(bytes, outSize);
    if (escape == rk::kEscQuery) {
        std::memmove(bytes, in, inSize);
        block = block.subspan(sizeof(WORD));
    }
    return rk::renderQuery(host, pdev, pdev->pDevmode, kind, block) == 1 ? 1 : 0;
}

extern "C" ULONG hostEscape(pscore::PdlPdevPrefix* pdev, SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in,
                            ULONG outSize, PVOID out) noexcept {
    if (pscore::PdlPdevPrefix* valid = rk::validPdev(pdev)) rk::setCurrentPdev(valid);
    else pdev = rk::currentPdev();
    if (pdev == nullptr) return 0;
    SURFOBJ standIn{};
    if (so == nullptr) {
        standIn.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        so = &standIn;
    }
    switch (escape) {
    case rk::kEscKeepMacro: pdev->fInMacroState = 1; return 1;
    case rk::kEscQuery:
    case rk::kEscQueryEx: return hostEscapeQuery(inSize, outSize, out, pdev, pdev->pHostObject, escape, in);
    default: {
        auto core = rk::slotAs<PFN_DrvEscape>(pdev->pDdiTable, rk::kSlotEscape);
        return core ? core(so, escape, inSize, in, outSize, out) : 0;
    }
    }
}
