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
using DialogTrigger = uic::PageDescription;

struct DialogTriggerList {
    DWORD triggerCount;
    const DialogTrigger* triggers;
    DWORD childSetCount;
    const uic::ChildItemSet* childSets;  // null: no child item sets
};

}  // namespace ds
