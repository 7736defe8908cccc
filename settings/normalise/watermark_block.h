// The watermark module's block in a SettingsBuffer.
#pragma once

#include "settings/host_object.h"
#include <watermark/watermark_module.h>

namespace ds {

using wm::kWatermarkModuleId;

// The block of the add-on module with the watermark id inside the buffer's
// DEVMODE part, or null when the HostObject has no such module or its block
// would not lie inside the DEVMODE part.
BYTE* piFindWatermarkBlock(const HostObject& host, BYTE* buffer) noexcept;

}  // namespace ds
