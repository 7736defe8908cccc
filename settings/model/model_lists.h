// The lists every ModelRecord points at (all seven records share them).
#pragma once

#include "settings/model.h"

#include <controls/item_records.h>

namespace ds::lists {

inline constexpr LONG kPaperCount = 20;
inline constexpr LONG kTrayCount = 8;
inline constexpr LONG kResolutionCount = 1;
inline constexpr LONG kNupCount = 5;
inline constexpr LONG kPersonalityCount = 1;
inline constexpr LONG kDatatypeCount = 2;

extern const PaperRow kPapers[];       // kPaperCount rows, then a closing row
extern const TrayRow kTrays[];         // kTrayCount rows, then a closing row
extern const LONG kTrayPaperCompat[];  // {bin, 0xffff, 0x4000} per tray, then {0x8000, 0x8000}
extern const ValuePair kTrayCopiesLimits[];
extern const RuleRow kCopiesList[];
extern const ResolutionRow kResolutions[];
extern const RuleRow kNupList[];
extern const PersonalityRow kPersonalities[];
extern const DatatypeRow kDatatypes[];

extern const ValuePair kResolutionValues[];
extern const ValuePair kTrueTypeValues[];
extern const ValuePair kOrientationValues[];
extern const ValuePair kDuplexValues[];
extern const ValuePair kCollateValues[];
extern const ValuePair kColourValues[];
extern const ValuePair kExtraPairs1[];
extern const ValuePair kExtraPairs2[];
extern const ValuePair kExtraPairs3[];
extern const ValuePair kExtraPairs4[];

// The paper sources by iPaperSource, automatic to the LCT, each a string
// of the language library: every source the units feed (the tray status
// dialog's list), and those the job's other choices also allow (the Paper
// page's source list and the printer picture's trays; feed_choices.cpp).
inline constexpr DWORD kSourceEntryCount = 8;
extern const uic::EntryPair kSourceEntries[kSourceEntryCount];
extern const uic::EntryPair kSourceChoices[kSourceEntryCount];
// The output trays by iPaperOutput, each offered with the units its tray
// needs while the job's other choices allow it: the Paper page's output
// tray list and the printer picture's trays.
inline constexpr DWORD kOutputTrayCount = 13;
extern const uic::EntryPair kOutputTrays[kOutputTrayCount];

extern const PageList kPageList;  // field 17
extern const DialogTriggerList kDialogTriggers;  // field 22
extern const ConditionMessageList kConditionMessages1;
extern const ConditionMessageList kConditionMessages2;
extern const ConditionMessageList kConditionMessages3;
extern const SpoolRecordMode kSpoolRecordMode;
extern const DWORD kZeroBlock[];
extern const DWORD kZeroWord[];

// Item builders of the pages' and the dialogs' item tables. An item whose
// events the interface DLL's item commands answer (the model layer stores
// the setting itself):
constexpr uic::ItemDescription withEvent(uic::ItemDescription d, LONG eventId) {
    d.eventId = eventId;
    return d;
}
// A hook: a button the template keeps hidden over the control it serves
// (a list), which only counts and raises its events. Hidden always, so that
// a refresh never shows it over that control.
inline uic::ItemDescription hook(uic::ItemDescription d) {
    d.hideCondition = uic::kAlways;
    return d;
}

}  // namespace ds::lists
