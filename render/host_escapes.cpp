/*
 * Routes a device escape: hostEscape settles which PDEV the call is for, answers the macro-state
 * and query escapes on it, and hands the rest to the generator's own escape slot, or returns 0
 * when that slot is empty. Queries go through hostEscapeQuery, which reads the kind from the input
 * and lets the render query fill the output in place.
 */
#include "host_escapes.h"

#include "pdev_registry.h"
#include "pdl_table.h"
#include "render_queries.h"

#include <journal/byte_io.h>

#include <cstring>
#include <optional>
#include <span>

namespace {

// The render query's kind: the first word of a HOSTESC_QUERY input, the
// head's of a HOSTESC_QUERYEX one; nothing when the input is shorter.
std::optional<WORD> queryKind(ULONG escape, std::span<const BYTE> in) {
    journal::ByteReader reader(in);
    WORD kind = 0;
    if (escape == rk::HOSTESC_QUERY) {
        reader(kind);
    } else {
        rk::QueryExHead head;
        journal::readFixed(reader, head);
        kind = head.kind;
    }
    if (!reader.ok()) return std::nullopt;
    return kind;
}

}  // namespace

extern "C" ULONG hostEscapeQuery(ULONG inSize, ULONG outSize, PVOID out, pscore::PdlPdevPrefix* pdev,
                                 const ds::HostObject* host, ULONG escape, const void* in) noexcept {
    // Input and output share one layout, so their sizes must agree.
    if (inSize != outSize || in == nullptr || out == nullptr || host == nullptr) return 0;
    const std::optional<WORD> kind = queryKind(escape, {static_cast<const BYTE*>(in), inSize});
    if (!kind || (*kind != rk::kQueryPageSelect && *kind != rk::kQuerySubstDetail)) return 0;
    auto* bytes = static_cast<BYTE*>(out);
    std::span<BYTE> block(bytes, outSize);
    if (escape == rk::HOSTESC_QUERY) {
        // memmove, because the two buffers may overlap. The answer block starts after the kind: a
        // 10-byte page selection leaves 8 bytes, its head.
        std::memmove(bytes, in, inSize);
        block = block.subspan(sizeof(WORD));
    }
    return rk::renderQuery(host, pdev, pdev->pDevmode, *kind, block) == 1 ? 1 : 0;
}

extern "C" ULONG hostEscape(pscore::PdlPdevPrefix* pdev, SURFOBJ* so, ULONG escape, ULONG inSize, PVOID in,
                            ULONG outSize, PVOID out) noexcept {
    // A valid PDEV becomes the current one; any other value is replaced by the current one.
    if (pscore::PdlPdevPrefix* valid = rk::validPdev(pdev)) rk::setCurrentPdev(valid);
    else pdev = rk::currentPdev();
    if (pdev == nullptr) return 0;
    // The forwarded call still needs a surface that leads to the PDEV; this one lives until
    // hostEscape returns.
    SURFOBJ standIn{};
    if (so == nullptr) {
        standIn.dhpdev = reinterpret_cast<DHPDEV>(pdev);
        so = &standIn;
    }
    switch (escape) {
    case rk::HOSTESC_KEEPMACRO: pdev->fInMacroState = 1; return 1;
    case rk::HOSTESC_QUERY:
    case rk::HOSTESC_QUERYEX: return hostEscapeQuery(inSize, outSize, out, pdev, pdev->pHostObject, escape, in);
    default: {
        auto core = rk::slotAs<PFN_DrvEscape>(pdev->pDdiTable, rk::kSlotEscape);
        return core ? core(so, escape, inSize, in, outSize, out) : 0;
    }
    }
}
