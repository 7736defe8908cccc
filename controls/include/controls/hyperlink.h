// The hyperlink control: a line of text centred in its window in link
// colours (normal, visited, hover), underlined as configured, that opens a
// web address when clicked or when the space key is pressed. Item type 46
// configures it from the host's item description.
#pragma once

#include <win/commctrl.h>
#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr char16_t kHyperlinkSuffix[] = u"_Hyperlink";
// The window property that holds the control's HyperlinkData.
inline constexpr char16_t kHyperlinkProperty[] = u"QX_HL_HY";
// Where a link goes until its item names a target.
inline constexpr char16_t kDefaultLinkTarget[] = u"https://www.norva.example/support/";

// Creation styles.
inline constexpr DWORD HLS_DEFAULT = 0x1;  // the default button for dialog navigation
inline constexpr DWORD HLS_NOFOCUS = 0x2;  // never shows the focus nor takes it on a click

inline constexpr UINT_PTR kHoverTimer = 100;
inline constexpr UINT kHoverInterval = 100;  // ms
inline constexpr int kLinkColorCount = 168;
inline constexpr int kNamedLinkColors = 140;

enum class LinkRole { normal, visited, hover };

struct HyperlinkData {
    DWORD style;
    WCHAR* text;    // private heap
    WCHAR* target;  // private heap
    INT normalColor;
    INT visitedColor;
    INT hoverColor;
    INT hoverEnabled;
    INT underlineMode;  // 0 never, 1 always, 2 while hovering, 3 while not hovering
    INT hovering;
    INT focused;
    INT captured;
    INT visited;
    RECT client;
    HFONT normalFont;     // the font given, not owned
    HFONT underlineFont;  // made from it, owned
    INT hoverTimer;
    HCURSOR pointCursor;
    HCURSOR pressCursor;
};

LRESULT hyperlinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The control's data, or null.
HyperlinkData* hyperlinkData(HWND window) noexcept;
// Entry `index` of the link colour table; an index outside it gives the
// role's fallback (blue, purple, red).
COLORREF linkColor(INT index, LinkRole role) noexcept;
// A private-heap copy of text replacing *slot (null text: none).
void setLinkString(WCHAR** slot, LPCWSTR text) noexcept;
// Opens the link's target when it is a web or mail address; visited and
// repainted when the shell opened it. 1 on success.
INT openHyperlink(HWND window) noexcept;
// Only these schemes reach the shell: any other target (a file, a path, a
// program name) could run something.
bool isOpenableLink(LPCWSTR target) noexcept;

}  // namespace uic
