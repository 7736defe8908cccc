// The rule programs of the model description, shared by the records and lists.
#pragma once

#include "settings/model.h"

namespace ds::rules {

extern const RuleProgram kNever;             // {1, 0, -1, -10}: always 0
extern const RuleProgram kAlways;            // {1, -10}: where the model data states a constant 1
extern const RuleProgram kHasBypassUnit;     // fBypassUnit == 1
extern const RuleProgram kHasDrawerUnit;     // iDrawerUnit != 0
extern const RuleProgram kHasThreeDrawers;   // iDrawerUnit == 2 (trays 3 and 4)
extern const RuleProgram kHasLargeCapacity;  // iDrawerUnit == 3
extern const RuleProgram kHasDuplexUnit;     // iDuplexUnit != 0
extern const RuleProgram kHasSaddleUnit;     // fSaddleUnit == 1
extern const RuleProgram kStapleAnswer;      // (iFinisherUnit != 2 and fSaddleUnit != 1) + 1
extern const RuleProgram kWatermarkActive;   // draw on plain jobs, logical pages or sheets

}  // namespace ds::rules
