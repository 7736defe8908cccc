// The overlay support every model shares: two destinations (the computer and
// the printer's memory) and one overlay list.
#include "settings/macro_model.h"

namespace ds {
namespace {

// Offsets inside their blocks.
constexpr DWORD kIMacroID = 0x298;           // PrivateDevmode
constexpr DWORD kSzMacro = 0x2c4;            // PrivateDevmode
constexpr DWORD kIMacroDest = 0x4cc;         // PrivateDevmode
constexpr DWORD kIMDeleteFromLocal = 0xbc;   // SystemSettingsBlock
constexpr DWORD kIMDeleteFromMemory = 0xc0;  // SystemSettingsBlock

constexpr MacroDestination kDestinations[] = {
    {{kMacroRefSystem, kIMDeleteFromLocal}, 6500},   // 0: the computer
    {{kMacroRefSystem, kIMDeleteFromMemory}, 6502},  // 1: the printer's memory
};

constexpr MacroEntryDef kEntries[] = {
    {{kMacroRefDevmode, kIMacroID}, {kMacroRefDevmode, kIMacroDest}, {kMacroRefDevmode, kSzMacro}, 355},
};

}  // namespace

constinit const MacroModelRecord kMacroModelRecord = {
    .idNoOverlayText = 351,
    .idOpenFilter = 371,
    .idOpenTitle = 352,
    .idDialogErrorText = 354,
    .idLoadErrorCaption = 355,
    .idCreateErrorCaption = 361,
    .idCreateTitle = 360,
    .idCreateExtension = 370,
    .idDeleteAtDestCaption = 362,
    .idDeleteLocalCaption = 363,
    .idDownloadCaption = 372,
    .idCreatePromptCaption = 6546,
    .idStatusIdCaption = 367,
    .idPendingStatus = 359,
    .idCancelCreateButton = 358,
    .idIdleStatus = 357,
    .idCreateButton = 356,
    .destinationCount = 2,
    .destinations = kDestinations,
    .entryCount = 1,
    .entries = kEntries,
    .pageEventId = 362,
    .overlayStatusEventId = 353,
    .creationStatusEventId = 354,
    .loadEventId = 356,
    .createEventId = 357,
    .deleteEventId = 358,
    .downloadEventId = 360,
    .clearDestinationEventId = 359,
    .flags = kMacroCreateOffersCancel | kMacroDeclineDeletesName | kMacroLocalDeleteYesNo,
    .counterEventId1 = 0,
    .counterEventId2 = 0,
};

}  // namespace ds
