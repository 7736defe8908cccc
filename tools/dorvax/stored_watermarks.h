// The watermark fields `dorvax print --set` takes (wmItem, wmTransparent,
// wmOutline, wmFirstPage): words of the watermark module's block in the
// private DEVMODE, as the printing preferences put them; and the watermarks
// stored for the printer's model, which wmItem must name.
#pragma once

#include "private_settings.h"

#include <string>
#include <utility>
#include <vector>

namespace dorvax {

// The block's fields, each with its range; wmItem is checked against the
// store later, once the machine root is chosen.
struct WatermarkChoice {
    const char* name;
    DWORD code;  // a DEVMODE SettingCode: the block lies behind the private DEVMODE
    LONG low;
    LONG high;
};
const std::vector<WatermarkChoice>& watermarkChoices();

// The SettingCode of wmItem.
DWORD watermarkItemCode();

// The texts of Item1, Item2, ... of the printer's model, in key order up to
// the first absent or empty one. A model without any is seeded first by
// the watermark module, as opening the printing preferences seeds it (the
// tool writes nothing into the file itself). False with a one-line error when the
// watermark module or the language library cannot be loaded.
bool storedWatermarks(const std::u16string& printer, INT modelIndex,
                      std::vector<std::pair<UINT, std::u16string>>& stored, std::string& error);

// For a wmItem among `settings`: empty when 0 or a stored watermark, else
// the one-line refusal listing the stored ones ("1 SECRETO, 2 ...").
std::string refuseWatermarkItem(const std::u16string& printer, INT modelIndex,
                                const std::vector<PrivateSetting>& settings);

}  // namespace dorvax
