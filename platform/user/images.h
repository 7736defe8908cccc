// An icon or cursor behind its handle: its pixels with their transparency.
#pragma once

#include "dx/handles.h"
#include "win/user.h"

#include <memory>
#include <vector>

namespace dx::user {

struct IconObject : KernelObject {
    IconObject() : KernelObject(HandleKind::Icon) {}
    IconObject(IconObject&& other) noexcept
        : KernelObject(HandleKind::Icon), icon(other.icon), shared(other.shared), width(other.width),
          height(other.height), hotspot(other.hotspot), argb(std::move(other.argb)) {}
    IconObject& operator=(IconObject&& other) noexcept {
        icon = other.icon;
        shared = other.shared;
        width = other.width;
        height = other.height;
        hotspot = other.hotspot;
        argb = std::move(other.argb);
        return *this;
    }
    bool icon = true;
    bool shared = false;  // loaded as shared: DestroyIcon leaves it
    int width = 0;
    int height = 0;
    POINT hotspot{};
    std::vector<DWORD> argb;  // top-down rows; alpha 0 is transparent
};

// The object behind an icon or cursor handle, or null (ERROR_INVALID_HANDLE).
std::shared_ptr<IconObject> iconOf(HICON icon);

// One of the system's bitmaps (an OBM_ id), drawn afresh; null for another name.
HBITMAP systemBitmap(LPCWSTR name);

}  // namespace dx::user
