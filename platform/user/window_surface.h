// The pixels of a top-level window: a 32-bpp top-down DIB section of the
// window's size, which every DC on the window or its children draws into.
#pragma once

#include "window_state.h"

namespace dx::user {

struct Surface {
    HBITMAP bitmap = nullptr;
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();
};

// The surface of the window's top-level window, made or remade to its size; lock held.
std::shared_ptr<Surface> surfaceOf(const std::shared_ptr<Window>& window);

}  // namespace dx::user
