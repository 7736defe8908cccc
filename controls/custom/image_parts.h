// What the image control's message, zone, painting and mouse code share.
#pragma once

#include "controls/image_control.h"

#include <win/user_windows.h>

namespace uic {

inline ImageControlData* imageData(HWND window) noexcept {
    return reinterpret_cast<ImageControlData*>(GetWindowLongPtrW(window, 0));
}

// Invalidates without erasing unless repainting is suspended.
void imageRepaint(HWND window, const ImageControlData* c) noexcept;

// A zone string of an image item's list, read from the host's string table.
struct ZoneFields {
    LONG value = 0, list = 0, x = 0, y = 0;
    DWORD bitmap = 0;
    LONG frames = 0;
};
bool parseZoneString(LPCWSTR text, ZoneFields* out) noexcept;

// WM_NOTIFY to the parent (wParam 0), place holding x, y, cx and cy; its answer.
LRESULT imageNotify(HWND window, UINT code, INT value, INT list, RECT place, HDC dc) noexcept;

// Messages 1024-1035.
LRESULT imageZoneMessage(HWND window, ImageControlData* c, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// A zone's bitmap, DIB and palette; the background's objects.
void freeZoneObjects(ImageZone& zone) noexcept;
void freeBackground(ImageControlData* c) noexcept;
// Every zone removed; the array back to its first capacity (false when it
// cannot be had: the control is left without zones and capacity 0).
bool resetZones(ImageControlData* c) noexcept;

// The layout of a packed DIB: header form, size, colour count and where the
// bits start. false unless all of it lies inside `bytes`.
struct DibLayout {
    DWORD headerSize;  // 40 or 12
    LONG width;
    LONG height;  // absolute
    WORD bitCount;
    DWORD colours;  // palette entries, 0 without a palette
    SIZE_T tableOffset;
    DWORD tableEntrySize;  // 4 or 3
    SIZE_T bitsOffset;
};
bool readDibLayout(const BYTE* dib, SIZE_T bytes, DibLayout* layout) noexcept;

// Where the background lies in the client area (offX, offY), 0 without one.
POINT imageOffset(HWND window, const ImageControlData* c) noexcept;

// WM_PAINT in either mode.
void paintImage(HWND window, ImageControlData* c) noexcept;
// The focus rectangle drawn (XOR) on a DC over the client area.
void drawImageFocus(HWND window, HDC dc) noexcept;

// Index of the zone under a client point, -1 for none; cycling finds the
// next zone of a selected one's list under the point.
INT imageHitTest(HWND window, const ImageControlData* c, POINT client, bool cycling) noexcept;
// Mouse, capture and cursor messages; false when the message is not one.
bool imageMouseMessage(HWND window, ImageControlData* c, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT* result) noexcept;

}  // namespace uic
