// Hook points: a provider behind the host object's driver query may look at
// a drawing call's arguments, replace them, skip the core call or override
// its result. Which points a PDEV offers is asked once, at its enable.
#pragma once

#include <pscore/pdev_prefix.h>

#include <settings/host_object.h>
#include <win/types.h>

namespace rk {

// The driver query slot (ds::DriverQueryFn) asked as (host, PDEV, 0, kind or hook id, block, 0).
using DriverQueryFn = ds::DriverQueryFn;

inline constexpr int kMaxHookArguments = 13;

// Flags of a HookCallBlock.
enum HookFlag : DWORD {
    kHookBefore = 0x1,
    kHookHasResult = 0x2,
    kHookResult = 0x4,
    kHookSkipCore = 0x8,
    kHookTakeArguments = 0x10,
};
inline constexpr DWORD kHookInitialFlags = kHookBefore | kHookResult;

// The flags, then the hook's DDI arguments in DDI order, one pointer-sized slot each.
struct HookCallBlock {
    DWORD flags;
    ULONG_PTR arguments[kMaxHookArguments];
};

// Index of a hook id (7-22, 26-35) in the wanted-hook flags, or -1.
int hookPointIndex(DWORD id) noexcept;
bool hookWanted(const pscore::PdlPdevPrefix* pdev, DWORD id) noexcept;

}  // namespace rk

// Asks the driver query for every hook point and records the answers in the PDEV.
extern "C" void hostCacheHookFlags(pscore::PdlPdevPrefix* pdev) noexcept;
// 1 when the driver query answers the block of hook point `id` with exactly 1.
extern "C" BOOL hostHookQuery(pscore::PdlPdevPrefix* pdev, DWORD id, rk::HookCallBlock* block) noexcept;
