// GDI objects: handles, stock objects, selection and deletion.
#include "gdi_object.h"

#include "dc_state.h"
#include "font_object.h"
#include "logical_palette.h"
#include "logical_pen.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <array>
#include <cstring>
#include <mutex>

namespace dx::gdi {

// The cast gives null both for an unknown handle and for a handle of another kind, such as a DC,
// so either way the caller sees ERROR_INVALID_HANDLE. The returned pointer keeps the object alive
// even if its handle is removed meanwhile.
std::shared_ptr<GdiObject> gdiObjectGet(HGDIOBJ handle) {
    auto object = std::dynamic_pointer_cast<GdiObject>(handleLookup(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

HGDIOBJ gdiObjectInsert(std::shared_ptr<GdiObject> object) {
    GdiObject* raw = object.get();
    HGDIOBJ handle = handleInsert(std::move(object));
    raw->handle = handle;
    return handle;
}

Selection::Selection(std::shared_ptr<GdiObject> object) : object_(std::move(object)) {
    if (object_) ++object_->holders;
}

// The copy takes its own hold before the old one is dropped. With two selections of one object,
// the count goes 2, 3, 2, 3 and is back at 2 when the copy dies, so it never dips below the real
// number of holders.
Selection& Selection::operator=(const Selection& other) {
    if (this != &other) {
        Selection copy(other);
        if (object_) --object_->holders;
        object_ = copy.object_;
        if (object_) ++object_->holders;
    }
    return *this;
}

Selection::~Selection() {
    // The body runs before object_ itself is released, so the count is still there to be lowered.
    if (object_) --object_->holders;
}

// Picks the slot by type, with both pen types sharing one. The caller must hold the DC's lock, as
// SelectObject does, because the slot is read and then replaced. The self argument supplies the
// owning pointer that the slot keeps.
HGDIOBJ GdiObject::selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>& self) {
    Selection* slot = nullptr;
    if (type == OBJ_PEN || type == OBJ_EXTPEN) slot = &dc.state.pen;
    if (type == OBJ_BRUSH) slot = &dc.state.brush;
    if (type == OBJ_FONT) slot = &dc.state.font;
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Read before the slot is overwritten, since afterwards the old object can no longer be
    // reached from here.
    HGDIOBJ previous = slot->handle();
    *slot = Selection(self);
    return previous;
}

namespace {

// A stock font: its description, realised as any logical font is.
std::shared_ptr<GdiObject> stockFont(LONG height, BYTE pitchAndFamily, const char16_t* face) {
    // Zeroed, so the name copied below stays terminated: the loop stops at LF_FACESIZE - 1
    // characters and leaves the last one null.
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfPitchAndFamily = pitchAndFamily;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return fontCreate(lf);
}

std::shared_ptr<GdiObject> stockBrush(COLORREF color, UINT style = BS_SOLID) {
    return brushCreate(LOGBRUSH{style, color, 0});
}

std::shared_ptr<GdiObject> stockPen(COLORREF color, int style = PS_SOLID) {
    auto pen = std::make_shared<LogicalPen>(false);
    pen->style = static_cast<DWORD>(style);
    pen->width = 1;
    pen->brush = brushCreate(LOGBRUSH{BS_SOLID, color, 0});
    return pen;
}

// The GetStockObject constants index the table directly. DC_PEN is 19, the highest, which makes 20
// places.
constexpr int kStockCount = DC_PEN + 1;

std::array<std::shared_ptr<GdiObject>, kStockCount> makeStock() {
    std::array<std::shared_ptr<GdiObject>, kStockCount> stock{};
    stock[WHITE_BRUSH] = stockBrush(0xffffff);
    stock[LTGRAY_BRUSH] = stockBrush(0xc0c0c0);
    stock[GRAY_BRUSH] = stockBrush(0x808080);
    stock[DKGRAY_BRUSH] = stockBrush(0x404040);
    stock[BLACK_BRUSH] = stockBrush(0);
    stock[NULL_BRUSH] = stockBrush(0, BS_NULL);
    stock[WHITE_PEN] = stockPen(0xffffff);
    stock[BLACK_PEN] = stockPen(0);
    stock[NULL_PEN] = stockPen(0, PS_NULL);
    stock[OEM_FIXED_FONT] = stockFont(12, 0x31, u"Terminal");
    stock[ANSI_FIXED_FONT] = stockFont(12, 0x31, u"Courier");
    stock[ANSI_VAR_FONT] = stockFont(12, 0x22, u"MS Sans Serif");
    stock[SYSTEM_FONT] = stockFont(16, 0x22, u"System");
    stock[DEVICE_DEFAULT_FONT] = stockFont(16, 0x22, u"System");
    stock[SYSTEM_FIXED_FONT] = stockFont(16, 0x31, u"Fixedsys");
    stock[DEFAULT_GUI_FONT] = stockFont(-11, 0x22, u"MS Shell Dlg");
    stock[DEFAULT_PALETTE] = std::make_shared<LogicalPalette>(defaultPaletteEntries());
    // Their brushes draw in the colours of the DC they are selected into.
    auto dcBrush = brushCreate(LOGBRUSH{BS_SOLID, 0xffffff, 0});
    dcBrush->takesDcColor = true;
    stock[DC_BRUSH] = dcBrush;
    auto dcPen = std::make_shared<LogicalPen>(false);
    dcPen->brush = brushCreate(LOGBRUSH{BS_SOLID, 0, 0});
    // The pen carries no such mark itself: its colour lives in its brush, so the brush is marked.
    dcPen->brush->takesDcColor = true;
    stock[DC_PEN] = dcPen;
    for (auto& object : stock) {
        // Index 9 belongs to no stock object, so its place stays null.
        if (!object) continue;
        object->stock = true;
        // The table gets a copy of the pointer, and the array keeps its own.
        gdiObjectInsert(object);
    }
    return stock;
}

}  // namespace

std::shared_ptr<GdiObject> stockObject(int index) {
    // Built on the first call, once even if several threads arrive together. If makeStock throws,
    // the next call tries again.
    static const auto stock = makeStock();
    return index >= 0 && index < kStockCount ? stock[static_cast<size_t>(index)] : nullptr;
}

}  // namespace dx::gdi

using namespace dx::gdi;

HGDIOBJ GetStockObject(int i) noexcept {
    try {
        auto object = stockObject(i);
        return object ? object->handle : nullptr;
    } catch (...) {
        return nullptr;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return nullptr;
    auto object = gdiObjectGet(h);
    if (!object) return nullptr;
    std::lock_guard guard(dc->lock);
    try {
        return object->selectInto(*dc, object);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ ho) noexcept {
    auto object = gdiObjectGet(ho);
    if (!object) return FALSE;
    // Success without effect: the handle stays valid for everyone else who uses it.
    if (object->stock) return TRUE;
    // A DC still draws with it: the object lives on, the call fails.
    if (object->holders > 0) return FALSE;
    object->handle = nullptr;
    return dx::handleRemove(ho) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ h) noexcept {
    // Looks the handle up directly, not through gdiObjectGet, which would set the last error for a
    // DC although a DC is a good argument here.
    if (auto object = std::dynamic_pointer_cast<GdiObject>(dx::handleLookup(h))) return object->type;
    if (std::dynamic_pointer_cast<DeviceContext>(dx::handleLookup(h))) return OBJ_DC;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) noexcept {
    auto dc = dcGet(hdc);
    if (!dc) return nullptr;
    std::lock_guard guard(dc->lock);
    switch (type) {
        case OBJ_PEN:
        case OBJ_EXTPEN: return dc->state.pen.handle();
        case OBJ_BRUSH: return dc->state.brush.handle();
        case OBJ_FONT: return dc->state.font.handle();
        case OBJ_BITMAP: return dc->state.bitmap.handle();
        // The palette slot may be empty, which stands for the default palette. The other slots
        // answer null when they are empty.
        case OBJ_PAL: return dc->state.palette.get() ? dc->state.palette.handle() : stockObject(DEFAULT_PALETTE)->handle;
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}
