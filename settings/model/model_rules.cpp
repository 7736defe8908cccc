// Rule programs of the model description. Each compares settings with
// literals only, so both halves' interpreters answer them alike.
#include "model/model_rules.h"

#include "model/model_settings.h"

namespace ds::rules {
namespace {

using namespace ds::op;
namespace s = ds::setting;

constexpr RuleWord kNeverWords[] = {1, 0, kEqual, kEnd};
constexpr RuleWord kAlwaysWords[] = {1, kEnd};
constexpr RuleWord kBypassWords[] = {s::fBypassUnit, 1, kEqual, kEnd};
constexpr RuleWord kDrawerWords[] = {s::iDrawerUnit, 0, kNotEqual, kEnd};
constexpr RuleWord kThreeDrawersWords[] = {s::iDrawerUnit, 2, kEqual, kEnd};
constexpr RuleWord kLargeCapacityWords[] = {s::iDrawerUnit, 3, kEqual, kEnd};
constexpr RuleWord kDuplexUnitWords[] = {s::iDuplexUnit, 0, kNotEqual, kEnd};
constexpr RuleWord kSaddleUnitWords[] = {s::fSaddleUnit, 1, kEqual, kEnd};

// 2 (no stapling) unless a finisher of kind 2 or a saddle unit is installed:
// then 1 (staples).
constexpr RuleWord kStapleWords[] = {
    s::iFinisherUnit, 2, kNotEqual,
    s::fSaddleUnit, 1, kNotEqual,
    kAnd, 1, kAdd, kEnd};

// iJobFinishType 0: a plain job; 1 recording: on the logical pages when asked;
// 2 playing back: on the sheets unless it was drawn on the logical pages.
constexpr RuleWord kWatermarkWords[] = {
    s::iJobFinishType, 0, kEqual,
    s::iJobFinishType, 1, kEqual, s::iJFWatermarkOnLogical, 1, kEqual, kAnd, kOr,
    s::iJobFinishType, 2, kEqual, s::iJFWatermarkOnLogical, 0, kEqual, kAnd, kOr,
    kEnd};

}  // namespace

const RuleProgram kNever = makeRule(kNeverWords);
const RuleProgram kAlways = makeRule(kAlwaysWords);
const RuleProgram kHasBypassUnit = makeRule(kBypassWords);
const RuleProgram kHasDrawerUnit = makeRule(kDrawerWords);
const RuleProgram kHasThreeDrawers = makeRule(kThreeDrawersWords);
const RuleProgram kHasLargeCapacity = makeRule(kLargeCapacityWords);
const RuleProgram kHasDuplexUnit = makeRule(kDuplexUnitWords);
const RuleProgram kHasSaddleUnit = makeRule(kSaddleUnitWords);
const RuleProgram kStapleAnswer = makeRule(kStapleWords);
const RuleProgram kWatermarkActive = makeRule(kWatermarkWords);

}  // namespace ds::rules
