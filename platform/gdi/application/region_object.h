// A region as an application holds it: a GDI object over a Region.
#pragma once

#include "engine/region.h"
#include "gdi_object.h"

namespace dx::gdi {

class RegionObject final : public GdiObject {
public:
    explicit RegionObject(Region r) : GdiObject(OBJ_REGION), region(std::move(r)) {}
    Region region;

    // SelectObject of a region is SelectClipRgn: the clip's shape as the handle.
    HGDIOBJ selectInto(DeviceContext& dc, const std::shared_ptr<GdiObject>& self) override;
};

// The region behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<RegionObject> regionGet(HRGN hrgn);

}  // namespace dx::gdi
