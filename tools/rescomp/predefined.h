// Names a resource script may use without defining them: the standard
// version-information, window-style, dialog-id and language constants
// (their documented values).
#pragma once

#include "lexer.h"

namespace rescomp {

void definePredefinedNames(Lexer& lexer);

}  // namespace rescomp
