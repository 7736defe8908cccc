// What the page procedure and the triggered-dialog procedure share: the
// control messages routed to the items, help and the condition gating.
#pragma once

#include "controls/sheet_window.h"

namespace uic {

// A window's PageData when it is the sheet's (its QX_UI_PS or its sheet's).
PageData* pageDataOf(HWND window) noexcept;

// Whether the sheet asks the condition messages: with option bit 2, and
// always on a sheet without block.
bool asksConditions(HWND window) noexcept;

// WM_COMMAND, WM_HSCROLL and WM_VSCROLL of a page or dialog, after the
// commands that are the window's own.
void routeControlCommand(HWND window, PageData* d, const PageDescription* description, INT id, INT code,
                         INT value) noexcept;
// 300 Defaults, 302 About, 306 Help: true when the command was one of them.
bool sharedCommand(HWND window, PageData* d, const PageDescription* description, INT id) noexcept;

// Draw, measure and colour messages; true when the message was one of
// them, with the procedure's answer in `result`.
bool itemPaintMessage(HWND window, PageData* d, const PageDescription* description, UINT message, WPARAM wParam,
                      LPARAM lParam, INT_PTR& result) noexcept;

// WM_HELP, WM_CONTEXTMENU and (without the extended version query)
// WM_KEYDOWN of F1; true when the message was one of them, with the help
// call's answer in `answer`.
bool helpMessage(HWND window, PageData* d, const PageDescription* description, UINT message, WPARAM wParam,
                 LPARAM lParam, LONG_PTR& answer) noexcept;

// The template preparation of the window's controls and its right-to-left
// marks, as pages and dialogs are made.
void prepareControls(HWND window, PageData* d, const PageDescription* description, bool dialog) noexcept;

// The thread keyboard hook that turns F1 into WM_KEYDOWN for the active
// dialog, shared by the triggered dialogs and the About box: each holds one
// use, and the last release removes it.
void holdKeyboardHook(PageData* d) noexcept;
void releaseKeyboardHook(PageData* d) noexcept;

// The About box (template "AboutBox" of the sheet's resources), with the
// PageData as its creation parameter.
INT_PTR CALLBACK uiAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace uic
