// What the end-to-end sheet tests read of a page or dialog on screen: its
// controls, and whether each lies inside it, apart from the others, with
// room for its text.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace dorvax::e2e {

std::string windowText(HWND window);
std::string className(HWND window);
// "control ID (CLASS "TEXT")", for failure messages.
std::string describe(HWND control);

DWORD styleOf(HWND window);
bool isButton(HWND window);
UINT buttonType(HWND window);
bool isGroupBox(HWND window);
bool isRadio(HWND window);

// Shown: visible and of some size (a control of no size is a holder the
// user never sees).
bool isShown(HWND control);
// A control a person works with the keyboard: an edit, a list, a button.
bool isWorkedByKeys(HWND control);

// The shown child windows of a page or dialog, in z-order.
std::vector<HWND> shownControls(HWND page);

// One line for each shown control that lies outside the page, overlaps
// another (a group box around what it holds excepted) or has a label its
// room cuts, each entry of a drop-down list its field or its dropped list
// cuts, each column of a list that does not start under its label or
// whose field reaches into the next, and a dialog's caption its bar cuts;
// none for a sound page.
std::vector<std::string> layoutFaults(HWND page);

// "control ... needs WxH, has WxH" when a control's room cuts its label;
// empty when it fits or the control shows no label.
std::string textCut(HWND control);

// The text room of a drop-down list's closed field: its client area inside
// the sunken edge, the selection band and the text margin, less the button.
LONG fieldRoom(HWND combo);
// "the caption ... needs N, its bar has M" when a window's caption bar
// cuts its title; empty when it fits or the window has no caption.
std::string captionCut(HWND window);

// "ID "TEXT" needs N, has M" when the chosen entry of a drop-down list is
// wider than its closed field shows; empty when it fits or none is chosen.
std::string chosenEntryCut(HWND combo);

}  // namespace dorvax::e2e
