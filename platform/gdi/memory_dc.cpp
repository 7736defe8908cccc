// Memory DCs: CreateCompatibleDC and DeleteDC of one.
#include "memory_dc.h"

#include "bitmap_object.h"
#include "rectangles.h"
#include "win/bitmaps.h"
#include "win/errors.h"

namespace dx::gdi {

MemoryDc::~MemoryDc() {
    if (auto* bitmap = state.bitmap.as<BitmapObject>(); bitmap && bitmap->selectedIn == this) bitmap->selectedIn = nullptr;
}

RECTL MemoryDc::surfaceBounds() {
    const auto* bitmap = state.bitmap.as<BitmapObject>();
    if (!bitmap || !bitmap->so) return RECTL{0, 0, 0, 0};
    return dx::gdi::surfaceBounds(*bitmap->so);
}

DrawingTarget MemoryDc::drawingTarget() {
    auto* bitmap = state.bitmap.as<BitmapObject>();
    if (!bitmap || !bitmap->so) return {};
    return DrawingTarget{bitmap->so, 0, 0, nullptr, bitmap->palette};
}

std::shared_ptr<MemoryDc> memoryDcGet(HDC hdc) { return std::dynamic_pointer_cast<MemoryDc>(handleLookup(hdc)); }

bool memoryDcDelete(HDC hdc) {
    auto dc = memoryDcGet(hdc);
    if (!dc) return false;
    std::lock_guard guard(dc->lock);
    if (auto* bitmap = dc->state.bitmap.as<BitmapObject>(); bitmap && bitmap->selectedIn == dc.get()) bitmap->selectedIn = nullptr;
    dc->state.bitmap = Selection(stockBitmap());
    dx::handleRemove(hdc);
    return true;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HDC CreateCompatibleDC(HDC hdc) noexcept {
    try {
        SIZE perInch{96, 96};  // a screen's
        if (hdc) {
            auto like = dcGet(hdc);
            if (!like) return nullptr;
            perInch = like->logPixels();
        }
        auto dc = std::make_shared<MemoryDc>(perInch);
        dc->state.bitmap = Selection(stockBitmap());
        HANDLE handle = handleInsert(dc);
        if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return static_cast<HDC>(handle);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
