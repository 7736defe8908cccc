// The hooks bound by pdlSetTemplateHooks, for this folder's code.
#pragma once

#include "pdevtemplates/pdev_templates.h"

namespace pscore {

const PdevTemplateHooks& pdlTemplateHooks() noexcept;

}  // namespace pscore
