// How the recorder's entries reach a PDEV's parts: its public prefix, its
// job state and the generator slots of its host object.
#pragma once

#include "job/job_state.h"

#include <pscore/pdev_prefix.h>
#include <pscore/pdl_func_table.h>
#include <settings/bytes.h>
#include <settings/host_object.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/types.h>

#include <cstddef>
#include <type_traits>

namespace jf {

inline pscore::PdlPdevPrefix* prefixOf(const void* pdev) {
    auto* p = static_cast<pscore::PdlPdevPrefix*>(const_cast<void*>(pdev));
    return p != nullptr && p->dwMagic == pscore::kPdlPdevMagic ? p : nullptr;
}

inline JfJobState* jobStateOf(const void* pdev) {
    pscore::PdlPdevPrefix* p = prefixOf(pdev);
    return p ? static_cast<JfJobState*>(p->pJfJobState) : nullptr;
}

// The PDEV's second settings copy (iSettingsSize bytes), or null.
inline BYTE* secondSettings(pscore::PdlPdevPrefix& p) {
    return p.iSecondCopyOffset != 0 ? reinterpret_cast<BYTE*>(&p) + p.iSecondCopyOffset : nullptr;
}

// The bytes a journal stores of the PDEV's live DEVMODE, dmSize +
// dmDriverExtra: 0 when that is less than a public DEVMODE, more than the
// live settings hold or more than a u16 length can tell.
inline DWORD journalDevmodeBytes(const pscore::PdlPdevPrefix& p) noexcept {
    if (p.pDevmode == nullptr || p.iSettingsSize < sizeof(DEVMODEW)) return 0;
    const DWORD bytes = DWORD{ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmSize))} +
                        ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmDriverExtra));
    return bytes >= sizeof(DEVMODEW) && bytes <= p.iSettingsSize && bytes <= 0xFFFF ? bytes : 0;
}

inline PFN generatorSlot(const ds::HostObject* host, int slot) {
    return host != nullptr ? pscore::slotOf(host->pPdlFuncTable, slot) : nullptr;
}

template <class F>
F generatorSlotAs(const ds::HostObject* host, int slot) {
    return reinterpret_cast<F>(generatorSlot(host, slot));
}

// The generator slot of the PDEV's host object with the PDEV's arguments; an
// empty slot fails as the rendering host fails one.
template <int Slot, class R, class... A>
R forwardToGenerator(DHPDEV pdev, A... a) {
    pscore::PdlPdevPrefix* p = prefixOf(pdev);
    auto f = generatorSlotAs<R (*)(DHPDEV, A...) noexcept>(p ? p->pHostObject : nullptr, Slot);
    if (f == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        if constexpr (!std::is_void_v<R>) return R{};
        else return;
    }
    return f(pdev, a...);
}

}  // namespace jf
