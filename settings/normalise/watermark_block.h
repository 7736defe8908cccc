// The watermark module's block in a SettingsBuffer (declared with the
// settings core's public headers, where the interface DLL finds it too).
#pragma once

#include "settings/watermark_block.h"
