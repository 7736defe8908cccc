// Values the generator derives from its settings and the model description.
#pragma once

#include "access/nup_grid.h"
#include "access/settings_by_id.h"
#include "pdev/pdl_pdev.h"
#include <settings/model.h>

namespace pscore {

// Paper rectangle in model units: the model's size block {page width, page
// height, imageable width, imageable height, left margin, top margin}.
using PaperRectangle = ds::SizeBlock;

// The paper of a copy's dmPaperSize in its iOrientation: a model paper (the
// custom paper sized by the settings, then offered to the host's driver
// query), else a user-defined paper the host's driver query knows, else the
// model's first paper; the whole page when fEdge2Edge is set. False when no
// paper answers.
bool paperRectangle(const SettingsSource& source, PaperRectangle& out) noexcept;

// The first copies-list maximum whose rule holds (else 1), no larger than the
// cap of the tray dmDefaultSource names.
LONG copyLimit(const SettingsSource& source) noexcept;

// Pages per sheet: 1 when the generator must not place pages itself, else
// iMultiImage through the remap with -1 read as 1.
LONG pagesPerSheet(const PdlPdev* pdev, LONG externalLayout) noexcept;
NupGrid nupGridOf(const SettingsSource& source, LONG pages) noexcept;

// Printer memory in bytes: the model's table by iPrinterMemory, else the stored value.
LONG printerMemory(const SettingsSource& source) noexcept;

// Pattern or placement scales x 100 of the stored iResolution: the model's
// resolution scale row, else resolution / 3 twice.
ds::ResolutionScale resolutionScale(const SettingsSource& source, LONG resolution) noexcept;

}  // namespace pscore
