// The main header of an AVI clip: what the video device needs to size its
// window and bound its frames.
#pragma once

#include "win/types.h"

#include <optional>
#include <span>
#include <vector>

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

// The frames of the first video stream when they are uncompressed 24- or
// 32-bit DIBs: the stream's format and, in order, where each frame's bits
// lie in the file; a frame too short to hold a whole picture has size 0.
struct AviFrames {
    LONG width = 0;
    LONG height = 0;  // negative: top-down rows
    WORD bitCount = 0;
    struct Frame {
        std::size_t offset;
        std::size_t size;  // 0: no picture
    };
    std::vector<Frame> frames;
};
std::optional<AviFrames> readAviFrames(std::span<const BYTE> file);

}  // namespace dx::media
