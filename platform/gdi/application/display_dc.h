// The display's DCs: what CreateDCW and CreateICW answer for the driver
// "DISPLAY". The window system is headless, so there is no screen to draw
// on: such a DC answers the screen's capabilities (96 pixels an inch, 32
// bits a pixel), measures text, builds paths and reads glyph outlines,
// while a drawing call on it has nothing to reach.
#pragma once

#include "dc_state.h"
#include "win/engraster.h"

namespace dx::gdi {

class DisplayDc final : public DeviceContext {
public:
    DisplayDc();

    SIZE logPixels() const override { return SIZE{static_cast<LONG>(gdiInfo.ulLogPixelsX), static_cast<LONG>(gdiInfo.ulLogPixelsY)}; }

    GDIINFO gdiInfo;
    DEVINFO devInfo;
};

// Whether a CreateDCW/CreateICW driver name asks for the display.
bool namesDisplay(const WCHAR* driver);
HDC displayDcCreate();
// The display DC behind a handle, or null.
std::shared_ptr<DisplayDc> displayDcGet(HDC hdc);
// DeleteDC of a display DC; false when the handle is none.
bool displayDcDelete(HDC hdc);

}  // namespace dx::gdi
