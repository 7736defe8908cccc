// Scripted answers for the common dialogs. A dialog that opens while an
// answer is pending takes it and enters it through its own controls, as a
// user would: it types the name, picks the type, the face, the size or
// the colour, then presses OK (or Cancel). Whatever the dialog then does
// (a prompt, a refusal) happens as for a user. Without an answer the
// dialog runs its modal loop, where a test drives it through the idle hook.
#pragma once

#include "win/types.h"

#include <string>
#include <vector>

namespace dx {

struct CommonDialogAnswer {
    bool cancel = false;
    std::u16string fileName;  // file dialogs: typed into the file name box
    DWORD fileType = 0;       // file dialogs: the type (1-based) picked first; 0 leaves it
    std::u16string faceName;  // font dialog: the face picked; empty leaves it
    INT pointSize = 0;        // font dialog: the size typed; 0 leaves it
    bool setColour = false;   // colour dialog: pick colour
    COLORREF colour = 0;
};

// Answers for the next dialogs, in order.
void scriptCommonDialogAnswers(const std::vector<CommonDialogAnswer>& answers);
void resetCommonDialogs();

// For the dialogs: the next answer, if one is pending.
bool takeCommonDialogAnswer(CommonDialogAnswer& answer);

}  // namespace dx
