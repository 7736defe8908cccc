// The in/out blocks of the driver query kinds the paper code asks and
// answers. Header only: the generator asks through the HostObject slot and
// needs the shapes, not the settings core.
#pragma once

#include "settings/model.h"
#include <win/types.h>

namespace ds {

enum DriverQueryKind : LONG {
    kQueryUserPaperBlock = 2,   // is dmPaperSize a user paper, and its size block
    kQueryUserPaperRecord = 6,  // the paper row of a user paper index
    kQueryCustomPaperRect = 60, // offer of the custom paper's rectangle (answered by no part of the settings core)
};

// Kind 2: the settings (a DEVMODE with its private part) and where the size
// block of the current orientation goes.
struct UserPaperBlockQuery {
    BYTE* settings;
    SizeBlock* destination;
};

// Kind 6: a paper index (model papers first, then the user papers) and the
// row to fill; its portrait and landscape pointers name the caller's buffers.
struct UserPaperRecordQuery {
    BYTE* settings;
    LONG paperIndex;
    PaperRow* record;
};

// Kind 60: the custom paper's rectangle in model units, replaced by an answer of 1.
struct CustomPaperQuery {
    SizeBlock* rectangle;
    LONG orientation;  // dmOrientation
};

}  // namespace ds
