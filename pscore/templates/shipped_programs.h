// The template programs every model ships with: PJL job header, PostScript
// header and setup, device setup, page setup, page start and end, trailer.
#pragma once

#include "templates/template_program.h"

namespace pscore {

struct ShippedPrograms {
    const TemplateItem* jobHeader;    // event 0
    const TemplateItem* jobTrailer;   // event 1
    const TemplateItem* pageSetup;    // event 2
    const TemplateItem* sheetEnd;     // event 3
    const TemplateItem* event4;       // never run
    const TemplateItem* jobControl;   // event 32769
    const TemplateItem* jobStart;     // event 32770
    const TemplateItem* jobEnd;       // event 32771
    const TemplateItem* pageStart;    // event 32772
    const TemplateItem* pageEnd;      // event 32773
    const TemplateItem* subPrograms[6];
};

// The same programs serve all twenty models.
const ShippedPrograms& shippedPrograms() noexcept;

// The program of a job event, or null for an unknown event.
const TemplateItem* shippedEventProgram(DWORD event) noexcept;

// What returns the device to the document's settings after a sheet whose
// setup changed it; it writes nothing after a sheet that changed nothing.
// Its run takes the document's settings as the live ones and the sheet's as
// the second copy (pdlRunDeviceReturn).
const TemplateItem* shippedDeviceReturnProgram() noexcept;

}  // namespace pscore
