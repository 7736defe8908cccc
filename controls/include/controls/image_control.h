// The image control: a picture centred in the window with zones laid over
// it, small bitmaps at fixed places grouped into lists of which at most one
// zone each is selected. Item type 12 binds the lists to settings; in its
// DIB mode the control shows the page banners.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kImageSuffix[] = u"_Image";

// Window styles the control reads (creation style).
inline constexpr DWORD IMS_NOFOCUS = 0x2;
inline constexpr DWORD IMS_RAISED = 0x4;
inline constexpr DWORD IMS_SUNKEN = 0x8;
inline constexpr DWORD IMS_NOTIFY = 0x10;
inline constexpr DWORD IMS_DIB = 0x20;
inline constexpr DWORD IMS_TRANSPARENT = 0x40;
inline constexpr DWORD IMS_CTLCOLOR = 0x100;

// Messages.
inline constexpr UINT IMM_ADDZONES = 1024;     // wParam n (< 0: background), lParam descriptions
inline constexpr UINT IMM_INSERTZONES = 1025;  // as 1024, each zone at its place by descending value
inline constexpr UINT IMM_REMOVEZONE = 1026;   // wParam value, lParam list
inline constexpr UINT IMM_SELECTZONE = 1027;   // wParam value, lParam list
inline constexpr UINT IMM_GETSELCOUNT = 1028;
inline constexpr UINT IMM_GETSELECTION = 1029;  // wParam capacity in words, lParam buffer
inline constexpr UINT IMM_CLEARZONES = 1030;
inline constexpr UINT IMM_GETZONECOUNT = 1031;
inline constexpr UINT IMM_GETZONES = 1032;
inline constexpr UINT IMM_CLEARLIST = 1033;   // wParam list
inline constexpr UINT IMM_ENABLEZONE = 1034;  // lParam description
inline constexpr UINT IMM_HITTEST = 1035;     // lParam POINT, screen to client in place

// Notification codes (WM_NOTIFY to the parent, wParam 0).
inline constexpr UINT IMN_QUERYSELECT = 1;
inline constexpr UINT IMN_QUERYHOT = 2;
inline constexpr UINT IMN_PREDRAWZONE = 3;
inline constexpr UINT IMN_SELECTED = 4;
inline constexpr UINT IMN_GETTIPTEXT = 5;
inline constexpr UINT IMN_POSTDRAWZONE = 6;
inline constexpr UINT IMN_POSTDRAW = 7;

// The zone messages' record: ten little-endian words (40 bytes); the two
// modules and the bitmap are 32-bit handle slots.
struct ImageZoneDescription {
    LONG x;
    LONG y;
    LONG value;
    LONG list;
    DWORD hostModule;      // searched second
    DWORD resourceModule;  // searched first
    LONG threeFrames;
    DWORD bitmap;  // resource id; with both modules 0 a bitmap (or DIB memory) handle taken over
    LONG enabled;
    LONG zKey;
};
static_assert(sizeof(ImageZoneDescription) == 40);

struct ImageNotify {
    NMHDR header;
    INT value;
    INT list;
    INT x;
    INT y;
    INT cx;
    INT cy;
    HDC hdc;
};

struct ImageTipNotify {
    NMHDR header;  // code IMN_GETTIPTEXT
    INT value;     // 0xFFFF when no zone
    INT list;
    LONG_PTR result;  // above 0xFFFF a text, else a string id; 0 none
};

struct ImageZone {
    INT x;
    INT y;
    RECT frame;  // 0, 0, frame width, height
    INT value;
    INT list;
    INT threeFrames;
    INT selected;
    HBITMAP bitmap;
    HGLOBAL dib;
    HPALETTE dibPalette;
    INT enabled;
    INT zKey;
};

// Window long 0 (LocalAlloc, zeroed).
struct ImageControlData {
    DWORD style;
    DWORD state;  // kImageButtonDown, kImageRedrawOff, kImageFocused
    INT needsSort;
    HCURSOR pointCursor;
    HCURSOR pressCursor;
    INT zoneCount;
    INT zoneCapacity;
    RECT background;
    HBITMAP backgroundBitmap;
    HGLOBAL backgroundDib;
    HPALETTE palette;
    WCHAR* text;       // private heap
    ImageZone* zones;  // private heap, zoneCapacity entries
};

inline constexpr DWORD kImageButtonDown = 0x4;
inline constexpr DWORD kImageRedrawOff = 0x8;
inline constexpr DWORD kImageFocused = 0x10;
inline constexpr INT kImageZoneGrowth = 5;
inline constexpr UINT kPointCursorId = 201;
inline constexpr UINT kPressCursorId = 200;

LRESULT imageControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The palette of a packed DIB of `bytes` bytes: null unless the header
// (40 or 12 bytes), a colour table of at most 256 entries and the bits lie
// inside. The bits' offset is written when a palette is made.
HPALETTE dibPalette(const BYTE* dib, SIZE_T bytes, SIZE_T* bitsOffset) noexcept;

}  // namespace uic
