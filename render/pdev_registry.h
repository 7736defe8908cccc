// The PDEVs this library handed out. A hook accepts only a PDEV of this set
// whose magic word is intact: nothing is probed in memory, so a stale or
// foreign pointer is refused without being read.
#pragma once

#include <pscore/pdev_prefix.h>
#include <win/types.h>

#include <array>
#include <cstddef>

namespace rk {

// Hook points 7-22 and 26-35, in that order.
inline constexpr int kHookPointCount = 26;
using WantedHooks = std::array<DWORD, kHookPointCount>;

// Adds a PDEV; answers its wanted-hook flags (stable until it is removed).
WantedHooks* registerPdev(const void* pdev);
void unregisterPdev(const void* pdev) noexcept;
bool isRegisteredPdev(const void* pdev) noexcept;
std::size_t registeredPdevCount() noexcept;
void resetPdevRegistry() noexcept;

// The registered PDEV with the right magic word, else null with
// ERROR_INVALID_PARAMETER; with cancelTest, a cancelled one is null with
// ERROR_CANCELLED.
pscore::PdlPdevPrefix* checkPdev(const void* pdev, bool cancelTest) noexcept;
// The same test without setting an error.
pscore::PdlPdevPrefix* validPdev(const void* pdev) noexcept;

// The PDEV of the latest hook call.
void setCurrentPdev(pscore::PdlPdevPrefix* pdev) noexcept;
pscore::PdlPdevPrefix* currentPdev() noexcept;

}  // namespace rk
