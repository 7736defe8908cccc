// STATIC: text, icons and bitmaps. An image named in the control's title
// (an ordinal or a name) is loaded from the creating module, and the
// control takes its size. Static controls are transparent to the mouse
// unless SS_NOTIFY.
#include "controls.h"
#include "paint_tools.h"

namespace dx::user {
namespace {

// Plain handles with no destructor: replacing the image hands the old one back to the sender
// instead of freeing it, and the font stays the business of whoever sent WM_SETFONT.
struct StaticState {
    HANDLE image = nullptr;
    HFONT font = nullptr;
};

UINT typeOf(HWND hwnd) { return styleOf(hwnd) & SS_TYPEMASK; }

// Either style means that the control keeps the size it was created with; otherwise only the size
// changes, never position, z-order or activation.
void fitImage(HWND hwnd, int width, int height) {
    if (styleOf(hwnd) & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) return;
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An icon is refused unless the control is SS_ICON, a bitmap unless it is SS_BITMAP, and nothing
// changes then. Null is returned for a refusal and also when there was no image before, so the
// sender can't tell the two apart. A null image clears the control.
HANDLE setImage(HWND hwnd, StaticState& s, UINT type, HANDLE image) {
    UINT kind = typeOf(hwnd);
    if ((type == IMAGE_ICON && kind != SS_ICON) || (type == IMAGE_BITMAP && kind != SS_BITMAP) || type > IMAGE_CURSOR) return nullptr;
    HANDLE old = s.image;
    s.image = image;
    if (image && type != IMAGE_BITMAP) fitImage(hwnd, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// Runs from WM_CREATE, while the title is still at hand in the CREATESTRUCT. A failed load leaves
// the image null and the window is created all the same; it then paints only its background.
void loadNamedImage(HWND hwnd, StaticState& s, const CREATESTRUCTW& cs) {
    if (!cs.lpszName || !cs.lpszName[0]) return;
    // An ordinal title is 0xFFFF followed by the number: {0xFFFF, 101} becomes
    // MAKEINTRESOURCEW(101).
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

// WS_EX_RIGHT sets a left-aligned text against the right edge, as a
// right-to-left language lays it out; centred and right texts keep theirs.
UINT textFormat(DWORD style, DWORD exStyle) {
    // DT_LEFT is zero, so left-aligned kinds need no flag of their own.
    UINT format = DT_EXPANDTABS;
    const DWORD kind = style & SS_TYPEMASK;
    if ((exStyle & WS_EX_RIGHT) && (kind == SS_LEFT || kind == SS_LEFTNOWORDWRAP)) format |= DT_RIGHT;
    switch (kind) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    // Assigned, not added: SS_SIMPLE drops tab expansion as well.
    case SS_SIMPLE: format = DT_SINGLELINE; break;
    // Without DT_WORDBREAK long lines are clipped, but line breaks in the text still count, since
    // DT_SINGLELINE is not set either.
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // DrawText centres vertically only for a single line, so word breaking has to go: SS_LEFT with
    // SS_CENTERIMAGE gives DT_EXPANDTABS, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    return format;
}

void paintImage(HWND hwnd, const StaticState& s, const ControlPaint& paint) {
    HDC dc = paint.dc();
    RECT r = paint.client();
    // Filled before the image is checked, so a control whose image was cleared still erases the
    // old picture.
    if (paint.background()) FillRect(dc, &r, paint.background());
    if (!s.image) return;
    bool centred = (styleOf(hwnd) & SS_CENTERIMAGE) != 0;
    if (typeOf(hwnd) == SS_ICON) {
        int size = GetSystemMetrics(SM_CXICON);
        // A 32-pixel icon in a client area 100 wide starts at 34; in one 20 wide it starts at -6
        // and loses the same amount on both sides.
        int x = centred ? (r.right - size) / 2 : 0, y = centred ? (r.bottom - size) / 2 : 0;
        // Zero width and height with DI_DEFAULTSIZE draw at the system icon size, the one the
        // centring above reckons with.
        DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
        return;
    }
    auto bitmap = static_cast<HBITMAP>(s.image);
    SIZE size = bitmapSize(bitmap);
    drawBitmap(dc, bitmap, centred ? (r.right - size.cx) / 2 : 0, centred ? (r.bottom - size.cy) / 2 : 0);
}

// The rectangles and frames in the system's colours, and the etched lines.
void paintShape(HWND hwnd, HDC dc, RECT r) {
    // The rectangles fill the whole area, while frames and etched lines touch only their edges and
    // leave the rest as it was.
    switch (typeOf(hwnd)) {
    case SS_BLACKRECT: fillSysColour(dc, r, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: fillSysColour(dc, r, COLOR_BACKGROUND); break;
    case SS_WHITERECT: fillSysColour(dc, r, COLOR_WINDOW); break;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BACKGROUND)); break;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    default: break;
    }
}

// The parent does all the drawing, background included. The item may live on the stack because
// SendMessageW returns only after the parent has handled it.
void ownerDraw(HWND hwnd, const ControlPaint& paint) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = paint.enabled() ? 0 : ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = paint.dc();
    item.rcItem = paint.client();
    SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void paint(HWND hwnd, const StaticState& s) {
    ControlPaint paint(hwnd, s.font, WM_CTLCOLORSTATIC);
    if (!paint.dc()) return;
    // The kind picks one painter; kinds that are neither owner-drawn, image nor text fall through
    // to paintShape.
    UINT kind = typeOf(hwnd);
    RECT r = paint.client();
    if (kind == SS_OWNERDRAW) {
        ownerDraw(hwnd, paint);
    } else if (kind == SS_ICON || kind == SS_BITMAP) {
        paintImage(hwnd, s, paint);
    } else if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) {
        if (paint.background()) FillRect(paint.dc(), &r, paint.background());
        paint.text(windowText(hwnd), r, textFormat(styleOf(hwnd), static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE))));
    } else {
        paintShape(hwnd, paint.dc(), r);
    }
    // Drawn last, so that the content can't cover the sunken edge.
    if (styleOf(hwnd) & SS_SUNKEN) DrawEdge(paint.dc(), &r, BDR_SUNKENOUTER, BF_RECT);
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = controlState<StaticState>(hwnd);
    // Creation and destruction of the state go through controlLifetime, as does any message that
    // comes while there is no state. Every case below may therefore use s without a check.
    if (!s || message == WM_NCCREATE || message == WM_NCDESTROY) return controlLifetime<StaticState>(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: loadNamedImage(hwnd, *s, *reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    // HTTRANSPARENT sends the mouse on to the window beneath, in the same thread.
    case WM_NCHITTEST: return (styleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: return reinterpret_cast<LRESULT>(setImage(hwnd, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return typeOf(hwnd) == SS_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETIMAGE: return reinterpret_cast<LRESULT>(setImage(hwnd, *s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: {
        UINT kind = typeOf(hwnd);
        // Any type other than IMAGE_BITMAP counts as asking for the icon.
        bool matches = (wParam == IMAGE_BITMAP && kind == SS_BITMAP) || (wParam != IMAGE_BITMAP && kind == SS_ICON);
        return matches ? reinterpret_cast<LRESULT>(s->image) : 0;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // lParam is the sender's redraw flag; without it the new font shows at the next paint.
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: {
        UINT kind = typeOf(hwnd);
        if (kind == SS_ICON || kind == SS_BITMAP) return TRUE;  // the title named the image
        // Invalidating before the text is stored is fine: painting waits for WM_PAINT, and by then
        // DefWindowProcW, reached through the break, has the new text that paint() reads.
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: paint(hwnd, *s); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void registerStaticClass() { registerControlClass(u"Static", staticProc, CS_DBLCLKS | CS_PARENTDC, 32512); }

}  // namespace dx::user
