// The generator's function table under the rendering host's names; the table
// itself is the generator's (pscore/pdl_func_table.h).
#pragma once

#include <pscore/pdl_func_table.h>

namespace rk {

using pscore::kPdlSlotCount;
using enum pscore::PdlSlot;
using pscore::PdlFuncTable;
using pscore::PdlGetFuncTableFn;
using pscore::slotAs;
using pscore::slotOf;
using pscore::tableOf;
// The generator's own slot types, declared with the slot indices.
using pscore::PdlDisableDriverFn;
using pscore::PdlEnablePdevFn;
using pscore::PdlEvalRuleFn;

}  // namespace rk
