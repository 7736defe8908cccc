// The model's choice of image compression and its JPEG parameters.
#pragma once

#include "access/settings_by_id.h"

namespace pscore {

// The choice for an image of a key, width and height (its meaning belongs to
// the image code).
LONG imageCompressionChoice(const SettingsSource& source, LONG key, LONG width, LONG height) noexcept;

struct JpegParameters {
    LONG quality, second, third;
};
// The JPEG row iJPEGCompression selects; false when it selects none.
bool jpegParameters(const SettingsSource& source, JpegParameters& out) noexcept;

}  // namespace pscore
