// The generator's function table: 62 slots whose indices are the interface
// between the generator, the rendering host and the recorder. A null slot is
// a function the generator does not implement. Each slot is cast to its own
// type before the call.
#pragma once

#include "buffer/host_object.h"
#include "pdl_slots.h"
#include "win/types.h"
#include "win/winddi.h"

#include <array>

namespace pscore {

using PdlFuncTableSlots = std::array<PFN, kPdlSlotCount>;
static_assert(sizeof(PdlFuncTableSlots) == kPdlSlotCount * sizeof(PFN));

// Slots 10, 16 and 17: the glyph mode, start-banding and next-band answers.
using PdlReturnOneFn = ULONG (*)(void*, void*) noexcept;
// Slot 29.
using PdlEvalRuleFn = LONG (*)(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                               LONG callerValue) noexcept;
// Slot 49: (host, settings, 80-byte JobFinishingConfig, out font-download flag).
using PdlCheckFinishingConfigFn = LONG (*)(ds::HostObject* host, BYTE* settings, BYTE* config, INT* fontDownload) noexcept;
// Slot 50.
using PdlDisableDriverFn = void (*)() noexcept;

}  // namespace pscore

// The module's exports (GetFuncTable, ModuleInfo) and table entries.
// Keeps module as the fallback resource module; the first call of a load
// also creates the glyph-set semaphore and the private heap.
extern "C" const PFN* GetFuncTable(HANDLE module) noexcept;
extern "C" ULONG pdlReturnOne(void*, void*) noexcept;
extern "C" LONG pdlEvalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept;
extern "C" LONG pdlCheckFinishingConfig(ds::HostObject* host, BYTE* settings, BYTE* config, INT* fontDownload) noexcept;
extern "C" void pdlDisableDriver() noexcept;
