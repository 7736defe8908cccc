// The dialogs of the property sheets that open on their own (ModelRecord
// field 22): each trigger is laid out as a page description, with its items
// as item descriptions. The UI control core reads these records; the settings
// core reads their ids and option lists for the extended device settings file.
#pragma once

#include "settings/model.h"

#include <controls/item_records.h>

namespace ds {

// {control id, help context id}: what's-this help of a page's controls.
struct HelpPair {
    LONG controlId;
    LONG helpContextId;
};

// An item of a page or triggered dialog: the UI control core's record.
using ItemDescription = uic::ItemDescription;

// A dialog that opens when its condition holds: the page-description layout.
struct DialogTrigger {
    RuleOrValue condition;
    LONG templateId;      // dialog template id (low 16 bits)
    DWORD kindFlags;
    LONG helpContextId;
    LONG pageEventId;
    LONG openCounter;     // SettingCode of the open-instance counter
    const HelpPair* helpPairs;
    DWORD itemCount;
    const ItemDescription* items;
    LONG iconId;
    LONG pageNumber;
};

struct DialogTriggerList {
    DWORD triggerCount;
    const DialogTrigger* triggers;
    DWORD childSetCount;
    const void* childSets;  // null: no child item sets
};

}  // namespace ds
