// The PostScript output settings the printing preferences offer for a job
// (`dorvax print --set` takes them too): each a private DEVMODE field with
// the values it takes. The generator's tables that the table-driven ones
// index (image compression and JPEG rows) hold one row for each value.
#pragma once

#include "settings/finishing_choices.h"

#include <vector>

namespace ds {

// In a fixed order; the same for every model, as the generator prints every
// model with one model record.
const std::vector<FinishingChoice>& outputChoices();

}  // namespace ds
