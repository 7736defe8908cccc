// What the legacy look's files share: the previous procedure kept in
// "TALVEX", the edge lines every painter draws with, and the subclass
// procedures by class.
#pragma once

#include "controls/legacy_look.h"

namespace uic::legacy {

// Edge masks of edgeLines.
inline constexpr UINT kLeftEdge = 1, kTopEdge = 2, kRightEdge = 4, kBottomEdge = 8, kAllEdges = 15;
inline constexpr UINT kShortBottom = 0x1000;  // the bottom line ends two pixels before the right edge

// One-pixel lines along r's edges filled with ExtTextOutW: top and left in
// colour a, right (the last column) and bottom (the last row) in colour b.
// The DC's background colour is restored.
void edgeLines(HDC dc, RECT r, COLORREF a, COLORREF b, UINT mask);

WNDPROC previousProc(HWND window);
// The message to the window's previous procedure, or DefWindowProcW.
LRESULT passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Installs `proc` with the current procedure kept in "TALVEX".
void subclass(HWND window, WNDPROC proc);
// Restores the kept procedure when `proc` is still current; true then.
bool unsubclass(HWND window, WNDPROC proc);

// The brush and colours a control's parent gives it for painting (its
// WM_CTLCOLOR answer), selected into dc; the face brush when it gives none.
HBRUSH controlBrush(HWND control, HDC dc, UINT colourMessage);

LRESULT CALLBACK frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The frame and the caption of a top-level window (window DC).
void paintFrame(HWND window);
void paintCaption(HWND window, bool active);

// The glyphs as a device bitmap from a copy of the resource's bytes with
// palette entries 10 (the frame colour) and 11 (white) replaced; null
// unless they are a 40-byte header at 4 bits per pixel whose palette and
// pixels lie within them.
HBITMAP glyphsFromResource(const BYTE* bytes, DWORD size, COLORREF frame);

// Forgets every hook entry without unhooking (legacy_hooks.cpp).
void forgetDialogHooks();

// Button painting parts.
inline constexpr UINT kEraseFirst = 0x10, kTextPart = 2, kGlyphPart = 4, kFocusPart = 8;
void paintButton(HWND button, HDC dc, UINT parts);
// The glyph cell's column for a button state (BM_GETSTATE bits).
int glyphColumn(LRESULT state, bool disabled);
int glyphRow(UINT type, LRESULT state);

}  // namespace uic::legacy
