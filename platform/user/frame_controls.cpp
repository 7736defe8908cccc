// Frame controls in the classic look: push buttons, check boxes and radio
// buttons, and the glyphs of captions, scroll bars and menus. Each glyph has
// one fixed size and sits centred in the rectangle it is given.
#include "paint_tools.h"

#include "win/errors.h"

namespace dx::user {
namespace {

using Rows = std::span<const char* const>;

// Draws the standard frame controls straight onto a device context and keeps no state between
// calls. DrawFrameControl picks a family by type; the low byte of the state chooses the part, and
// the higher bits say whether it is pushed, checked, inactive or flat. Shapes are rows of
// characters, and each paintGlyph call pairs characters with colours; '.' is never given one.
// Caption and scroll buttons first get a face from buttonFace, then their glyph inside the edge it
// leaves. System colours are looked up at each drawing.
constexpr const char* kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
// The letters stand for the zones that radioButton colours separately. The grid is 12 by 12 and
// has to agree with the size that function passes to centred.
constexpr const char* kRadio[] = {"....ssss....", "..ssddddss..", ".sddwwwwddh.", ".sdwwwwwwlh.", "sdwwwwwwwwlh", "sdwwwwwwwwlh",
                                  "sdwwwwwwwwlh", "sdwwwwwwwwlh", ".sdwwwwwwlh.", ".sllwwwwllh.", "..hhllllhh..", "....hhhh...."};
constexpr const char* kRadioDot[] = {".##.", "####", "####", ".##."};
constexpr const char* kBullet[] = {".##.", "####", "####", ".##."};
constexpr const char* kClose[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
constexpr const char* kMinimize[] = {"######", "######"};
constexpr const char* kMaximize[] = {"#########", "#########", "#.......#", "#.......#", "#.......#",
                                     "#.......#", "#.......#", "#.......#", "#########"};
constexpr const char* kRestore[] = {"...######", "...######", "...#....#", "######..#", "######..#",
                                    "#....####", "#....#...", "#....#...", "######..."};
constexpr const char* kHelp[] = {"..####..", ".##..##.", ".....##.", "....##..", "...##...", "...##...", "........", "...##..."};
constexpr const char* kArrowUp[] = {"...#...", "..###..", ".#####.", "#######"};
constexpr const char* kArrowDown[] = {"#######", ".#####.", "..###..", "...#..."};
constexpr const char* kArrowLeft[] = {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
constexpr const char* kArrowRight[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
constexpr const char* kSizeGrip[] = {"...........h", "..........hs", ".........hss", "........hss.", ".......hss.h", "......hss.hs",
                                     ".....hss.hss", "....hss.hss.", "...hss.hss.h", "..hss.hss.hs", ".hss.hss.hss", "hss.hss.hss."};

int heightOf(Rows rows) { return static_cast<int>(rows.size()); }

POINT centred(const RECT& r, int width, int height) {
    // Odd leftovers go to the right and bottom: a 7 pixel glyph in 16 pixels starts at 4 and
    // leaves 5 after it. A glyph larger than the rectangle gets a negative offset and overhangs,
    // since nothing is clipped here.
    return POINT{r.left + (r.right - r.left - width) / 2, r.top + (r.bottom - r.top - height) / 2};
}

// A glyph in one colour, centred; moved down and right by a pixel when pushed.
void glyphIn(HDC dc, const RECT& r, Rows rows, COLORREF colour, bool pushed) {
    POINT at = centred(r, glyphWidth(rows), heightOf(rows));
    if (pushed) at.x++, at.y++;
    paintGlyph(dc, at.x, at.y, rows, {{'#', colour}});
}

// An inactive glyph is embossed: a white copy a pixel down and right under the grey one.
void stateGlyph(HDC dc, const RECT& r, Rows rows, UINT state) {
    bool pushed = (state & DFCS_PUSHED) != 0;
    if (state & DFCS_INACTIVE) {
        RECT shifted = r;
        OffsetRect(&shifted, 1, 1);
        // The light copy has to be drawn first, or it would cover the grey one. Both take the
        // pushed flag and so keep their one pixel distance.
        glyphIn(dc, shifted, rows, GetSysColor(COLOR_BTNHIGHLIGHT), pushed);
        glyphIn(dc, r, rows, GetSysColor(COLOR_GRAYTEXT), pushed);
        return;
    }
    glyphIn(dc, r, rows, GetSysColor(COLOR_BTNTEXT), pushed);
}

// Translates the DFCS look into DrawEdge flags for button faces; checkBox builds its own set,
// without BF_SOFT.
UINT edgeFlags(UINT state) {
    UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE;
    if (state & DFCS_FLAT) flags |= BF_FLAT;
    if (state & DFCS_MONO) flags |= BF_MONO;
    return flags;
}

// A raised button face, sunken while pushed or checked; the rectangle left is its inside.
RECT buttonFace(HDC dc, const RECT& r, UINT state) {
    RECT inside = r;
    // BF_ADJUST shrinks the local copy to the area within the edge. The caller's rectangle stays
    // as it was unless button or glyphButton copies the result back.
    DrawEdge(dc, &inside, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED, edgeFlags(state) | BF_ADJUST);
    return inside;
}

void checkBox(HDC dc, const RECT& r, UINT state) {
    POINT at = centred(r, 13, 13);
    RECT box{at.x, at.y, at.x + 13, at.y + 13};
    // The box is grey when it cannot be used or is held down, and also for the third state, which
    // is the three-state style together with checked.
    bool shaded = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0 || ((state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED));
    UINT flags = BF_RECT | BF_MIDDLE | (state & DFCS_FLAT ? BF_FLAT : 0) | (state & DFCS_MONO ? BF_MONO : 0);
    DrawEdge(dc, &box, EDGE_SUNKEN, flags | BF_ADJUST);
    // DrawEdge has filled the middle and moved box inside the edge, so this sets the final
    // background without touching the border.
    fillSysColour(dc, box, shaded ? COLOR_BTNFACE : COLOR_WINDOW);
    if (!(state & DFCS_CHECKED)) return;
    // Inactive is tested first, so a disabled third-state box gets the grey text colour rather
    // than the shadow colour.
    int ink = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : ((state & DFCS_BUTTON3STATE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    // Placed from at, because box has been shrunk by now. The 7 pixel mark at offset 3 leaves 3
    // pixels on each side of the 13.
    paintGlyph(dc, at.x + 3, at.y + 3, kCheck, {{'#', GetSysColor(ink)}});
}

void radioButton(HDC dc, const RECT& r, UINT part, UINT state) {
    POINT at = centred(r, 12, 12);
    // The mask is a solid black disc on white: every zone, the inner one included, gets colour 0,
    // and the checked or pushed state has no effect.
    if (part & DFCS_BUTTONRADIOMASK) {
        fillRgb(dc, r, RGB(255, 255, 255));
        paintGlyph(dc, at.x, at.y, kRadio, {{'s', 0}, {'d', 0}, {'w', 0}, {'l', 0}, {'h', 0}});
        return;
    }
    bool shaded = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    // Flat and mono share one look: both outline zones take the frame colour, and the two inner
    // shading zones take the window colour, which removes the relief.
    bool mono = (state & (DFCS_MONO | DFCS_FLAT)) != 0;
    COLORREF ring = GetSysColor(mono ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    paintGlyph(dc, at.x, at.y, kRadio,
               {{'s', ring},
                {'h', mono ? ring : GetSysColor(COLOR_BTNHIGHLIGHT)},
                {'d', GetSysColor(mono ? COLOR_WINDOW : COLOR_3DDKSHADOW)},
                {'l', GetSysColor(mono ? COLOR_WINDOW : COLOR_3DLIGHT)},
                {'w', GetSysColor(shaded ? COLOR_BTNFACE : COLOR_WINDOW)}});
    // The dot is 4 pixels wide, so offset 4 centres it in the 12 pixel circle.
    if (state & DFCS_CHECKED)
        paintGlyph(dc, at.x + 4, at.y + 4, kRadioDot, {{'#', GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)}});
}

BOOL button(HDC dc, RECT& r, UINT state) {
    UINT part = state & 0xFF;
    // Parts are tested as bits, push before radio. A plain check box has the value 0 and no bit to
    // test, so it is what remains at the end.
    if (part & DFCS_BUTTONPUSH) {
        RECT inside = buttonFace(dc, r, state);
        // Only the push button reports its inside; check boxes and radio buttons leave the
        // caller's rectangle unchanged.
        if (state & DFCS_ADJUSTRECT) r = inside;
        return TRUE;
    }
    if (part & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        radioButton(dc, r, part, state);
        return TRUE;
    }
    checkBox(dc, r, state | (part & DFCS_BUTTON3STATE));
    return TRUE;
}

// Compares whole values, since the close button's value is 0 and could not be found by a bit test.
// An unknown part gives empty rows, which glyphButton turns into a failure.
Rows captionGlyph(UINT part) {
    switch (part) {
    case DFCS_CAPTIONCLOSE: return kClose;
    case DFCS_CAPTIONMIN: return kMinimize;
    case DFCS_CAPTIONMAX: return kMaximize;
    case DFCS_CAPTIONRESTORE: return kRestore;
    case DFCS_CAPTIONHELP: return kHelp;
    default: return {};
    }
}

Rows scrollGlyph(UINT part) {
    switch (part) {
    case DFCS_SCROLLUP: return kArrowUp;
    case DFCS_SCROLLDOWN:
    // The combo box button shares the down arrow with the scroll bar.
    case DFCS_SCROLLCOMBOBOX: return kArrowDown;
    case DFCS_SCROLLLEFT: return kArrowLeft;
    case DFCS_SCROLLRIGHT: return kArrowRight;
    default: return {};
    }
}

BOOL glyphButton(HDC dc, RECT& r, Rows rows, UINT state) {
    // Checked before any drawing, so an unknown part leaves both the surface and the rectangle
    // untouched.
    if (rows.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT inside = buttonFace(dc, r, state);
    // Centred in the area within the edge, and shifted there when pushed, so the glyph moves with
    // the sunken face.
    stateGlyph(dc, inside, rows, state);
    if (state & DFCS_ADJUSTRECT) r = inside;
    return TRUE;
}

BOOL sizeGrip(HDC dc, const RECT& r) {
    int width = glyphWidth(kSizeGrip), height = heightOf(kSizeGrip);
    // Unlike the other glyphs, the grip is set into the lower right corner: with a right edge of
    // 100 and a width of 12 it starts at 88. It has no pushed or inactive form.
    paintGlyph(dc, r.right - width, r.bottom - height, kSizeGrip,
               {{'h', GetSysColor(COLOR_BTNHIGHLIGHT)}, {'s', GetSysColor(COLOR_BTNSHADOW)}});
    return TRUE;
}

BOOL menuGlyph(HDC dc, const RECT& r, UINT part, UINT state) {
    Rows rows;
    switch (part) {
    case DFCS_MENUARROW: rows = kArrowRight; break;
    // Despite the constant's name this arrow points left, as submenus of right-to-left menus need.
    case DFCS_MENUARROWRIGHT: rows = kArrowLeft; break;
    case DFCS_MENUCHECK: rows = kCheck; break;
    case DFCS_MENUBULLET: rows = kBullet; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    // Menu glyphs are drawn black on white, as masks are.
    if (!(state & DFCS_TRANSPARENT)) fillRgb(dc, r, RGB(255, 255, 255));
    // Pushed is fixed to false, so menu glyphs do not shift. With DFCS_TRANSPARENT the background
    // stays, and only the glyph's own pixels are painted.
    glyphIn(dc, r, rows, RGB(0, 0, 0), false);
    return TRUE;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

DX_API BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState) noexcept {
    if (!hdc || !lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UINT part = uState & 0xFF;
    switch (uType) {
    case DFC_BUTTON: return button(hdc, *lprc, uState);
    case DFC_CAPTION: return glyphButton(hdc, *lprc, captionGlyph(part), uState);
    case DFC_SCROLL:
        // The grips have to be picked out first: scrollGlyph does not know them, and its empty
        // result would make the call fail.
        if (part == DFCS_SCROLLSIZEGRIP || part == DFCS_SCROLLSIZEGRIPRIGHT) return sizeGrip(hdc, *lprc);
        return glyphButton(hdc, *lprc, scrollGlyph(part), uState);
    case DFC_MENU:
    case DFC_POPUPMENU: return menuGlyph(hdc, *lprc, part, uState);
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
}
