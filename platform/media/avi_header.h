// The main header of an AVI clip: what the video device needs to size its
// window and bound its frames.
#pragma once

#include "win/types.h"

#include <optional>
#include <span>

namespace dx::media {

struct AviHeader {
    DWORD microSecondsPerFrame = 0;
    DWORD totalFrames = 0;
    DWORD width = 0;
    DWORD height = 0;
};

// The "avih" chunk of the "hdrl" list of a RIFF "AVI " file; nothing for
// bytes that are no AVI clip or whose chunk sizes run past the file.
std::optional<AviHeader> readAviHeader(std::span<const BYTE> file);

}  // namespace dx::media
