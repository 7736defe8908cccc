// The generator's function table as the generator builds it: 62 slots whose
// indices and types are the interface between the generator, the rendering
// host and the recorder (pscore/pdl_func_table.h). A null slot is a function
// the generator does not implement. Each slot is cast to its own type before
// the call.
#pragma once

#include "pscore/pdl_func_table.h"
#include "pscore/pdl_slots.h"
#include <settings/host_object.h>
#include <win/types.h>
#include <win/winddi.h>

#include <array>
#include <type_traits>

namespace pscore {

using PdlFuncTableSlots = std::array<PFN, kPdlSlotCount>;
static_assert(sizeof(PdlFuncTableSlots) == sizeof(PdlFuncTable));

}  // namespace pscore

// The module's exports (GetFuncTable, ModuleInfo) and table entries.
// Keeps module as the fallback resource module; the first call of a load
// also creates the glyph-set semaphore and the private heap.
extern "C" const PFN* GetFuncTable(HANDLE module) noexcept;
extern "C" ULONG pdlReturnOne(DHPDEV pdev, FONTOBJ* font) noexcept;
extern "C" BOOL pdlReturnTrue(SURFOBJ* surface, POINTL* origin) noexcept;
extern "C" LONG pdlEvalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept;
extern "C" LONG pdlCheckFinishingConfig(ds::HostObject* host, BYTE* settings, BYTE* config, INT* fontDownload) noexcept;
extern "C" void pdlDisableDriver() noexcept;

// The table's entries have the types the host casts their slots to.
static_assert(std::is_same_v<decltype(&GetFuncTable), pscore::PdlGetFuncTableFn>);
static_assert(std::is_same_v<decltype(&pdlReturnOne), pscore::PdlReturnOneFn>);
static_assert(std::is_same_v<decltype(&pdlReturnTrue), pscore::PdlReturnTrueFn>);
static_assert(std::is_same_v<decltype(&pdlEvalRule), pscore::PdlEvalRuleFn>);
static_assert(std::is_same_v<decltype(&pdlCheckFinishingConfig), pscore::PdlCheckFinishingConfigFn>);
static_assert(std::is_same_v<decltype(&pdlDisableDriver), pscore::PdlDisableDriverFn>);
