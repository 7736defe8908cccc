// Fixed system metrics and colours: the classic look on a 1024 x 768 screen
// at 96 dpi, the same on every machine so that pictures of windows are too.
#include "window_state.h"

#include "win/errors.h"
#include "win/gdi_drawing.h"

#include <mutex>
#include <vector>

namespace {

struct Metric {
    int index;
    int value;
};

constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768},    {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 19},
    {SM_CXBORDER, 1},    {SM_CYBORDER, 1},      {SM_CXDLGFRAME, 3},     {SM_CYDLGFRAME, 3},    {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},   {SM_CXICON, 32},       {SM_CYICON, 32},        {SM_CXCURSOR, 32},     {SM_CYCURSOR, 32},
    {SM_CYMENU, 19},     {SM_CXFULLSCREEN, 1024}, {SM_CYFULLSCREEN, 749}, {SM_MOUSEPRESENT, 1}, {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},  {SM_SWAPBUTTON, 0},    {SM_CXMIN, 112},        {SM_CYMIN, 27},        {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},     {SM_CXFRAME, 4},       {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},  {SM_CYMINTRACK, 27},
    {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},   {SM_CXICONSPACING, 75}, {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 3},
    {SM_CXEDGE, 2},      {SM_CYEDGE, 2},        {SM_CXSMICON, 16},      {SM_CYSMICON, 16},     {SM_CYSMCAPTION, 15},
    {SM_CXMAXTRACK, 1036}, {SM_CYMAXTRACK, 780}, {SM_CXMAXIMIZED, 1032}, {SM_CYMAXIMIZED, 776}, {SM_CMONITORS, 1},
    {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1},
};

constexpr COLORREF kColours[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};
constexpr int kColourCount = static_cast<int>(sizeof(kColours) / sizeof(kColours[0]));

// The colours in use: the classic ones until SetSysColors changes some. A
// changed colour gets a new brush; the old one stays valid, as a system
// brush a window may still hold must.
struct Colours {
    std::mutex mutex;
    COLORREF values[kColourCount];
    HBRUSH brushes[kColourCount] = {};
    std::vector<HBRUSH> retired;
    Colours() {
        for (int i = 0; i < kColourCount; ++i) values[i] = kColours[i];
    }
};

Colours& colours() {
    static Colours c;
    return c;
}

}  // namespace

DX_API int GetSystemMetrics(int nIndex) noexcept {
    for (const Metric& m : kMetrics)
        if (m.index == nIndex) return m.value;
    return 0;
}

DX_API DWORD GetSysColor(int nIndex) noexcept {
    if (nIndex < 0 || nIndex >= kColourCount) return 0;
    Colours& c = colours();
    std::lock_guard lock(c.mutex);
    return c.values[nIndex];
}

DX_API HBRUSH GetSysColorBrush(int nIndex) noexcept {
    if (nIndex < 0 || nIndex >= kColourCount) return nullptr;
    // One brush per colour for the life of the process, as the system's are.
    Colours& c = colours();
    std::lock_guard lock(c.mutex);
    if (c.brushes[nIndex] == nullptr) c.brushes[nIndex] = CreateSolidBrush(c.values[nIndex]);
    return c.brushes[nIndex];
}

// The changed colours take effect at once; then every top-level window
// hears WM_SYSCOLORCHANGE, as the system tells every application.
DX_API BOOL SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues) noexcept {
    if (cElements < 0 || (cElements > 0 && (lpaElements == nullptr || lpaRgbValues == nullptr))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        Colours& c = colours();
        {
            std::lock_guard lock(c.mutex);
            for (int i = 0; i < cElements; ++i) {
                const int index = lpaElements[i];
                if (index < 0 || index >= kColourCount || c.values[index] == lpaRgbValues[i]) continue;
                c.values[index] = lpaRgbValues[i];
                if (c.brushes[index]) c.retired.push_back(c.brushes[index]);
                c.brushes[index] = nullptr;
            }
        }
        std::vector<HWND> windows;
        {
            dx::user::Lock lock(dx::user::state().mutex);
            windows = dx::user::state().topLevel;
        }
        for (HWND window : windows)
            if (IsWindow(window)) SendMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
