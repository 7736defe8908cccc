// STATIC: text, icons and bitmaps. An image named in the control's title
// (an ordinal or a name) is loaded from the creating module, and the
// control takes its size. Static controls are transparent to the mouse
// unless SS_NOTIFY.
#include "controls.h"

namespace dx::user {
namespace {

struct StaticState {
    HANDLE image = nullptr;
    HFONT font = nullptr;
};

UINT typeOf(HWND hwnd) { return styleOf(hwnd) & SS_TYPEMASK; }

void fitImage(HWND hwnd, int width, int height) {
    if (styleOf(hwnd) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HANDLE setImage(HWND hwnd, StaticState& s, UINT type, HANDLE image) {
    UINT kind = typeOf(hwnd);
    if ((type == IMAGE_ICON && kind != SS_ICON) || (type == IMAGE_BITMAP && kind != SS_BITMAP) || type > IMAGE_CURSOR) return nullptr;
    HANDLE old = s.image;
    s.image = image;
    if (image && type != IMAGE_BITMAP) fitImage(hwnd, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

void loadNamedImage(HWND hwnd, StaticState& s, const CREATESTRUCTW& cs) {
    if (!cs.lpszName || !cs.lpszName[0]) return;
    LPCWSTR name = cs.lpszName[0] == 0xFFFF ? MAKEINTRESOURCEW(cs.lpszName[1]) : cs.lpszName;
    UINT kind = typeOf(hwnd);
    if (kind == SS_ICON) {
        HICON icon = LoadIconW(cs.hInstance, name);
        if (!icon) return;
        s.image = icon;
        fitImage(hwnd, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    } else if (kind == SS_BITMAP) {
        HBITMAP bitmap = LoadBitmapW(cs.hInstance, name);
        if (!bitmap) return;
        s.image = bitmap;
    }
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<StaticState>(hwnd);
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<StaticState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: loadNamedImage(hwnd, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_NCHITTEST: return (styleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: return reinterpret_cast<LRESULT>(setImage(hwnd, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return typeOf(hwnd) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETIMAGE: return reinterpret_cast<LRESULT>(setImage(hwnd, *s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: {
        UINT kind = typeOf(hwnd);
        bool matches = (wParam == IMAGE_BITMAP && kind == SS_BITMAP) || (wParam != IMAGE_BITMAP && kind == SS_ICON);
        return matches ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        UINT kind = typeOf(hwnd);
        if (kind == SS_ICON || kind == SS_BITMAP) return TRUE;  // the title named the image
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void registerStaticClass() { registerControlClass(u"Static", staticProc, CS_DBLCLKS | CS_PARENTDC, 32512); }

}  // namespace dx::user
