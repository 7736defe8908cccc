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
// room cuts; none for a sound page.
std::vector<std::string> layoutFaults(HWND page);

// "ID "TEXT" needs N, has M" when the chosen entry of a drop-down list is
// wider than its closed field shows; empty when it fits or none is chosen.
std::string chosenEntryCut(HWND combo);

}  // namespace dorvax::e2e
