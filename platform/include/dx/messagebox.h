// What a message box answers when nobody presses its buttons, and what
// boxes were shown. MessageBoxW shows a real modal dialog; when its modal
// loop is left alone (no input and no idle hook acting, dx/window_system.h)
// the box takes the next scripted answer of this process, else the answer
// that changes nothing, as its close box gives it: IDCANCEL where there is a
// Cancel button, IDNO to a Yes/No question, else the first button. Nothing
// from outside the process (no environment variable) answers a box: a Yes
// nobody gave would delete, replace or create what the question is about.
// An answer that is none of the box's buttons is not given; the box answers
// its default then. A box answered by input leaves the scripted answers for
// the boxes after it.
#pragma once

#include "win/user.h"

#include <string>
#include <vector>

namespace dx {

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
    INT answer;  // the button that ended it; 0 for a box that could not be shown (a bad owner)
    DWORD thread = 0;  // the thread that showed it (its owner may be another's window)
};

// Answers for the next boxes, in order (appended to those not yet used).
void scriptMessageBoxAnswers(const std::vector<INT>& answers);
// Forgets the scripted answers, the boxes shown and the beeps heard.
void resetMessageBoxes();
// The boxes shown since the last reset, oldest first.
std::vector<MessageBoxRecord> shownMessageBoxes();
// The MessageBeep kinds asked for since the last reset, oldest first (a box
// beeps its icon's kind as it opens).
std::vector<UINT> heardMessageBeeps();

// The buttons of a box style, in their order; and the answer of a dismissed box.
std::vector<INT> messageBoxButtons(UINT type);
INT dismissedMessageBoxAnswer(UINT type);

}  // namespace dx
