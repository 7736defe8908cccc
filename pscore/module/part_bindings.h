// Binds the generator's parts to one another inside DORVAXP: the PDEV life
// cycle to the graphics, font, template and page-counter state, and job and
// page control to the templates, placement and output hooks.
#pragma once

namespace pscore {

void pdlBindGeneratorParts() noexcept;

}  // namespace pscore
