// The watermark module's block in a SettingsBuffer.
#pragma once

#include "settings/host_object.h"

namespace ds {

inline constexpr DWORD kWatermarkModuleId = 6969;

// The block of the add-on module with the watermark id inside the buffer's
// DEVMODE part, or null when the HostObject has no such module or its block
// would not lie inside the DEVMODE part.
BYTE* piFindWatermarkBlock(const HostObject& host, BYTE* buffer) noexcept;

}  // namespace ds
