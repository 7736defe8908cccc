// The page preview: a sheet of paper with a large "F" on it that shows the
// orientation, mirroring, negative printing, edge-to-edge printing, scale
// and rotation the settings give. Item type 23 feeds it from the settings.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kPagePreviewSuffix[] = u"_Page";

// lParam of PGM_SETSETTINGS: six little-endian signed words (24 bytes).
struct PagePreviewSettings {
    LONG landscape;
    LONG mirror;
    LONG negative;
    LONG edgeToEdge;
    LONG scale;     // percent
    LONG rotation;  // 0-3 quarter turns; any other value draws no letter
};
static_assert(sizeof(PagePreviewSettings) == 24);

// wParam nonzero: repaint at once. 0, or 1 (and no change) for a null lParam.
inline constexpr UINT PGM_SETSETTINGS = WM_USER;

// Window long 0 of a page preview (LocalAlloc, zeroed).
struct PagePreviewData {
    DWORD style;  // creation style: 0x4 raised frame, 0x8 sunken frame
    LONG landscape;
    LONG mirror;
    LONG negative;
    LONG edgeToEdge;
    LONG scale;
    LONG rotation;
};

inline constexpr DWORD kPreviewRaised = 0x4;
inline constexpr DWORD kPreviewSunken = 0x8;

// The class's window procedure.
LRESULT pagePreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The letter's outline in its box: ten vertices, as the paint draws them.
// false (nothing written) for a rotation outside 0-3.
bool pagePreviewOutline(RECT box, BOOL landscape, BOOL mirrored, LONG rotation, LONG scale, POINT* vertices) noexcept;

// The paper of a client area of width x height, centred.
RECT pagePreviewPaper(int width, int height, BOOL landscape) noexcept;

}  // namespace uic
