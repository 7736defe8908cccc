// Binds the generator's parts to one another inside DORVAXP: the PDEV life
// cycle to the graphics, font, template and page-counter state, and job and
// page control to the templates, placement and output hooks.
#pragma once

namespace pscore {

struct PdlPdev;

void pdlBindGeneratorParts() noexcept;

// What a captured or replayed stream cannot rely on the printer to know:
// forgets the graphics state sent, the downloaded fonts and the drawing and
// font-download bits of the job flags. Spool records call it through the
// template hooks.
void pdlSpoolStateReset(PdlPdev* pdev) noexcept;

}  // namespace pscore
