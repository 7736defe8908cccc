// Trays, their compatibility with papers and their copies limits.
#include "model/model_lists.h"
#include "model/model_rules.h"

namespace ds::lists {

constinit const TrayRow kTrays[] = {
    // bin   name  offered when
    {7,   7127, nullptr},                    // "Selección automática": always
    {256, 7128, &rules::kHasBypassUnit},     // "Bandeja entrada manual": fBypassUnit == 1
    {258, 7129, &rules::kNever},             // "Entrada manual": never
    {1,   7130, nullptr},                    // "Bandeja 1": always
    {3,   7131, &rules::kHasDrawerUnit},     // "Bandeja 2": iDrawerUnit != 0
    {2,   7132, &rules::kHasThreeDrawers},   // "Bandeja 3": iDrawerUnit == 2
    {257, 7133, &rules::kHasThreeDrawers},   // "Bandeja 4": iDrawerUnit == 2
    {11,  7134, &rules::kHasLargeCapacity},  // "BGC": iDrawerUnit == 3
    {kListEnd, 0, nullptr},
};

static_assert(sizeof(kTrays) / sizeof(kTrays[0]) == kTrayCount + 1);

// Every tray takes every paper.
constinit const LONG kTrayPaperCompat[] = {
    7,   kAnyPaper, kCompatRowEnd,
    256, kAnyPaper, kCompatRowEnd,
    258, kAnyPaper, kCompatRowEnd,
    1,   kAnyPaper, kCompatRowEnd,
    3,   kAnyPaper, kCompatRowEnd,
    2,   kAnyPaper, kCompatRowEnd,
    257, kAnyPaper, kCompatRowEnd,
    11,  kAnyPaper, kCompatRowEnd,
    kListEnd, kListEnd,
};

constinit const ValuePair kTrayCopiesLimits[] = {
    {7, 1000}, {256, 1000}, {258, 1000}, {1, 1000},
    {3, 1000}, {2, 1000},   {257, 1000}, {11, 1000},
    {kListEnd, kListEnd},
};

constinit const RuleRow kCopiesList[] = {
    {999, nullptr},
    {kListEnd, nullptr},
};

}  // namespace ds::lists
