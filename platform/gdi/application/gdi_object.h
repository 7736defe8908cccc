// The objects an application makes and selects into DCs (pens, brushes,
// fonts, bitmaps, regions): one base behind the handle, with the count of
// DCs that hold each one, so that a selected object outlives DeleteObject.
#pragma once

#include "dx/handles.h"
#include "win/gdi_drawing.h"

#include <atomic>
#include <memory>

namespace dx::gdi {

class DeviceContext;

class GdiObject : public KernelObject {
public:
    explicit GdiObject(DWORD objectType) : KernelObject(HandleKind::GdiObject), type(objectType) {}

    const DWORD type;           // OBJ_PEN, OBJ_BRUSH, ...
    bool stock = false;         // made once, never deleted
    HGDIOBJ handle = nullptr;   // its handle while it has one
    std::atomic<int> holders{0};  // DC states (current or saved) it is selected in

    // SelectObject: the object the DC held before in the same place, or
    // null with the last error. Pens, brushes and fonts take their slot of
    // the DC's state; other kinds say what selecting them means.
    virtual HGDIOBJ selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>& self);
};

// The GDI object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<GdiObject> gdiObjectGet(HGDIOBJ handle);
// Gives an object its handle; null with the last error when the table is full.
HGDIOBJ gdiObjectInsert(std::shared_ptr<GdiObject> object);

// The stock object of a GetStockObject index, or null.
std::shared_ptr<GdiObject> stockObject(int index);

// A DC state's hold on a selected object: copies count as holders too, as
// SaveDC keeps the objects of the saved state.
class Selection {
public:
    Selection() = default;
    explicit Selection(std::shared_ptr<GdiObject> object);
    Selection(const Selection& other) : Selection(other.object_) {}
    Selection& operator=(const Selection& other);
    ~Selection();

    HGDIOBJ handle() const { return object_ ? object_->handle : nullptr; }
    GdiObject* get() const { return object_.get(); }
    const std::shared_ptr<GdiObject>& object() const { return object_; }
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(object_.get());
    }

private:
    std::shared_ptr<GdiObject> object_;
};

}  // namespace dx::gdi
