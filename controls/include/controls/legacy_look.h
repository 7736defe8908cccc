// The core's own three-dimensional look for systems without the extended
// version query: caption and frame of top-level dialogs, push buttons,
// check boxes, radio buttons, group boxes, statics and the sunken borders
// of edits, list boxes and combo boxes, painted by subclass procedures that
// keep the window's previous procedure in its property "TALVEX". Dialogs the
// system makes for the core (message boxes, file dialogs) get the look
// through a per-thread CBT hook.
#pragma once

#include <win/gdi.h>
#include <win/user.h>

namespace uic {

inline constexpr char16_t kLegacyProcProperty[] = u"TALVEX";
inline constexpr UINT kGlyphBitmapId = 26567;
inline constexpr int kGlyphWidth = 14;
inline constexpr int kGlyphHeight = 13;
inline constexpr int kLegacyColourCount = 12;
inline constexpr int kLegacyBrushCount = 5;
inline constexpr int kDialogHookEntries = 16;

// topLevel 0: every direct child control by its class; 1 answers 1.
// topLevel 1: 0 when the window already has the look; otherwise the
// controls, then the window's frame and caption; 1.
INT AttachLegacyLook(HWND window, BOOL topLevel) noexcept;
// 0 without the look; otherwise the direct children are detached and the
// window's procedure restored unless it was replaced again since (1, else 0).
INT DetachLegacyLook(HWND window) noexcept;
// By class name ("edit", "button", "listbox", "static", "combobox", any
// case): 1 when the control took its legacy procedure.
INT SubclassLegacyControl(HWND control) noexcept;
// 1 when the control's legacy procedure was still in place and is undone.
INT UnsubclassLegacyControl(HWND control) noexcept;

// The twelve colours from the system, the five brushes and the glyph
// bitmap from `instance`'s bitmap 26567: 1 when made or unchanged, 0 when
// something could not be made (the previous set stays).
INT BuildLegacyColours(HINSTANCE instance) noexcept;
// Starts afresh: the set's handles are freed, the hook entries forgotten
// (their hooks are their threads').
void ResetLegacyLook() noexcept;
// Frees the brushes and the bitmap and clears the colours.
void FreeLegacyColours() noexcept;

// The calling thread's CBT hook around a system dialog (message box or file
// dialog); with all sixteen entries taken nothing is installed.
void InstallDialogHook(HINSTANCE instance) noexcept;
void RemoveDialogHook() noexcept;

// Around one run of an own sheet with the legacy look: the first starts the
// look, every run refreshes its colours, the last one to end frees them.
void BeginLegacySheet(HINSTANCE instance) noexcept;
void EndLegacySheet() noexcept;
LONG RunningLegacySheets() noexcept;

// The set in use (for painters outside this file and for tests).
COLORREF LegacyColour(int index) noexcept;
HBRUSH LegacyBrush(int index) noexcept;
HBITMAP LegacyGlyphs() noexcept;

// The two-pixel sunken border the spinner draws around itself on its
// parent (window rectangle r in the parent's client coordinates); without
// left edges when it sits by its buddy.
void DrawSpinnerBorder(HDC parentDc, RECT r, bool besideBuddy) noexcept;

}  // namespace uic
