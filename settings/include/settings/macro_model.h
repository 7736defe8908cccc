// The MacroModelRecord: the form overlay support of a model (field 67).
// In-memory model data; string ids name strings of the language library.
#pragma once

#include "settings/model.h"

namespace ds {

// A setting reference of the overlay support: {block tag, offset in the block}.
inline constexpr DWORD kMacroRefDevmode = 1;
inline constexpr DWORD kMacroRefPrinter = 2;
inline constexpr DWORD kMacroRefSystem = 3;  // any other tag refers to nothing

struct MacroSettingRef {
    DWORD tag;
    DWORD offset;
};

struct MacroDestination {
    MacroSettingRef clearFlag;
    DWORD nameStringId;
};

struct MacroEntryDef {
    MacroSettingRef overlayId;
    MacroSettingRef destination;
    MacroSettingRef overlayPath;
    DWORD listEventId;
};

inline constexpr DWORD kMacroCreateOffersCancel = 0x1;
inline constexpr DWORD kMacroDeclineDeletesName = 0x2;
inline constexpr DWORD kMacroLocalDeleteYesNo = 0x4;

struct MacroModelRecord {
    DWORD idNoOverlayText;
    DWORD idOpenFilter;
    DWORD idOpenTitle;
    DWORD idDialogErrorText;
    DWORD idLoadErrorCaption;
    DWORD idCreateErrorCaption;
    DWORD idCreateTitle;
    DWORD idCreateExtension;
    DWORD idDeleteAtDestCaption;
    DWORD idDeleteLocalCaption;
    DWORD idDownloadCaption;
    DWORD idCreatePromptCaption;
    DWORD idStatusIdCaption;
    DWORD idPendingStatus;
    DWORD idCancelCreateButton;
    DWORD idIdleStatus;
    DWORD idCreateButton;
    DWORD destinationCount;
    const MacroDestination* destinations;
    DWORD entryCount;
    const MacroEntryDef* entries;
    DWORD pageEventId;
    DWORD overlayStatusEventId;
    DWORD creationStatusEventId;
    DWORD loadEventId;
    DWORD createEventId;
    DWORD deleteEventId;
    DWORD downloadEventId;
    DWORD clearDestinationEventId;
    DWORD flags;
    DWORD counterEventId1;
    DWORD counterEventId2;
};

extern const MacroModelRecord kMacroModelRecord;

}  // namespace ds
