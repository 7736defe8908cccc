// The hooks bound by pdlSetTemplateHooks, for this folder's code.
#pragma once

#include "templates/pdev_templates.h"

namespace pscore {

const PdevTemplateHooks& pdlTemplateHooks() noexcept;

}  // namespace pscore
