// Job and page control bound to the generator's own parts: template events,
// page placement, page metrics, the output hooks named by the model, the
// graphics and font state. DORVAXP installs these with pdlSetJobControlServices.
#pragma once

#include "jobctl/job_services.h"

namespace pscore {

const JobControlServices& pdlGeneratorJobServices() noexcept;

}  // namespace pscore
