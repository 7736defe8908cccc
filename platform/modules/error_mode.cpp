// The process's error mode. No system box is ever shown here, so the mode
// only has to be kept and answered, as callers save and restore it.
#include "win/process.h"

#include <atomic>

namespace {

std::atomic<UINT> errorMode{0};

}  // namespace

DX_API UINT SetErrorMode(UINT uMode) noexcept { return errorMode.exchange(uMode); }

DX_API UINT GetErrorMode() noexcept { return errorMode.load(); }
