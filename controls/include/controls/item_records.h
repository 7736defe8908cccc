// The records a host hands the UI control core in its page descriptions.
// They cross module boundaries, so this header holds nothing but the layout:
// it includes only the platform's types, and the settings core (which lists
// the triggered dialogs' items) includes it without depending on the core.
#pragma once

#include <win/prsht.h>
#include <win/types.h>

#include <cstddef>

namespace ds {
struct RuleProgram;
struct DriverServicesTable;
}

namespace uic {

// A condition word: 0, -1 or a rule program the host's interpreter answers.
// Where 0 means "never" and where "always" is told at each field.
using ConditionWord = const ds::RuleProgram*;

// An item of a page or triggered dialog, one control of its template.
struct ItemDescription {
    LONG typeId;           // item type
    LONG controlId;        // the item's control in the template
    LONG tipTextId;        // 1-65534 a string id, else no tooltip text
    LONG helpContextId;    // 0: the page's help context
    LONG eventId;          // above 0 the engine raises item events for it
    DWORD entryCount;      // entries in `entries`
    const void* entries;   // the type's entry list, or null
    const LONG* watchList;  // SettingCodes ended by -1, or null
    ConditionWord disableCondition;  // 0 none, -1 always, else a rule
    LONG disabledValue;    // -1 none
    ConditionWord hideCondition;     // 0 none, -1 always, else a rule
    LONG hiddenValue;      // -1 none
    LONG resetsToDefault;  // nonzero: Defaults resets the item's setting
    LONG settingWords;     // 32-bit words of the item's setting
    LONG settingCode;      // -1 none
};

inline constexpr LONG kNoSetting = -1;

// A condition word that always holds (-1); 0 is null.
inline const ds::RuleProgram* const kAlways = reinterpret_cast<ConditionWord>(LONG_PTR{-1});

// One entry of an item's entry list: the type's value (often a string id)
// and the condition under which it is offered (0 and -1 always).
struct EntryPair {
    LONG value;
    ConditionWord condition;
};

// A sub-list record of the types that group their entries: eleven words, of
// which the engine reads the pairs, the SettingCode, the condition (0 and -1
// always), the record's own watch list and its reset-to-default flag.
struct SubListRecord {
    DWORD pairCount;
    const EntryPair* pairs;
    LONG settingCode;
    ConditionWord condition;
    const LONG* watchList;  // SettingCodes ended by -1, or null
    LONG_PTR typeWords[5];  // the type's own
    LONG resetsToDefault;
};

// A list of an image item (type 12): its zones' strings, the setting the
// selected zone stands for and the conditions of its values.
struct ImageZoneList {
    LONG zoneCount;
    const EntryPair* zoneEntries;  // {zone string id, condition}
    LONG settingCode;              // -1: the list only displays
    ConditionWord showCondition;   // 0 and -1 always
    const LONG* watchA;            // SettingCodes ended by -1, or null
    LONG valueCount;
    const EntryPair* valueEntries;  // {text id, condition} by value
    const LONG* watchB;             // SettingCodes ended by -1, or null
    LONG_PTR unread[3];
};

// A page of the host's page list, and a triggered dialog: the same layout.
struct PageDescription {
    ConditionWord condition;  // page: 0 always shown; dialog: 0 never opens
    LONG templateId;          // dialog template id (low 16 bits)
    DWORD kindFlags;          // bits 0-3 the kind; kDialogPageKind a dialog
    LONG helpContextId;       // -1 no help
    LONG pageEventId;         // above 0 the page raises page events
    LONG openCounter;         // SettingCode of the open-instance counter
    const void* helpPairs;    // {control id, help context id} pairs
    DWORD itemCount;
    const ItemDescription* items;
    LONG iconId;
    LONG pageNumber;
    LONG_PTR unread[2];
};

// A child item set of the model: the controls of a further template with
// their items, which an owning item shows inside a page or triggered dialog
// while its selection wants them. Laid out as words 1 to 8 of a
// PageDescription, so a set's page events hand those words on.
struct ChildItemSet {
    LONG templateId;        // low 16 bits; 0: the set never gets controls
    DWORD kindFlags;        // handed on in page events
    LONG helpContextId;     // handed on in page events
    LONG pageEventId;       // above 0 the set raises IE_CREATED and IE_DESTROY
    LONG openCounter;       // handed on in page events
    const void* helpPairs;  // handed on in page events
    DWORD itemCount;
    const ItemDescription* items;
};

inline constexpr DWORD kPageKindMask = 0x0F;
inline constexpr DWORD kDialogPageKind = 5;

// The pages one uiAddPages call adds: the first two words of a page list.
struct AddedPageList {
    DWORD pageCount;
    const PageDescription* pages;
};

// The core's record of one page (words 1 and 2 filled when it is built).
struct PageRecord {
    const LONG* description;  // word 1 (the template id) of the PageDescription
    HPROPSHEETPAGE page;      // the property sheet page handle
    LONG pageId;              // page number (or running number) + 1000 model, + 2000 added
    HINSTANCE moduleInstance;    // model pages: the driver module (slot 67)
    HINSTANCE resourceInstance;  // templates, strings, icons and help (model pages: slot 66)
    LONG keepsNumber;  // nonzero: an added page keeps its number without the 2000
    void* session;     // the SheetSession
    BYTE* working;     // the host's working settings
    BYTE* defaults;    // the host's default settings
    DLGPROC addOnProc;          // an added page's page procedure (uiAddOnPageProc); 0 model pages
    DLGPROC moduleProc;         // the module's own procedure of an added page
    LPFNPSPCALLBACKW callback;  // an added page's page callback, 0 none
    const ds::DriverServicesTable* services;
};

// The PageDescription a record names (its word 0 points at word 1).
inline const PageDescription* recordDescription(const PageRecord& r) {
    return r.description ? reinterpret_cast<const PageDescription*>(reinterpret_cast<const BYTE*>(r.description) -
                                                                    offsetof(PageDescription, templateId))
                         : nullptr;
}

// ItemEvent codes.
enum ItemEventCode : LONG {
    IE_LOADVALUE = 1,
    IE_VALUECHANGED = 2,
    IE_ENABLED = 3,
    IE_DISABLED = 4,
    IE_HIDDEN = 5,
    IE_SHOWN = 6,
    IE_QUERYLOAD = 7,
    IE_APPLY = 8,
    IE_DEFAULT = 9,
    IE_DESTROY = 10,
    IE_CREATED = 11,
    IE_MEASUREITEM = 12,
    IE_DRAWITEM = 13,
    IE_GETTIPTEXT = 14,
    IE_GETENTRYTEXT = 15,
    IE_QUERYUNLOCK = 16,
};

// The record an item event hands the host (slot 56). The four layouts share
// their first six words; the result is pointer-sized, as a tip text event
// may answer a text pointer.
struct ItemEvent {
    LONG eventId;
    HWND control;
    LONG controlId;
    LONG code;
    LONG value;
    LONG_PTR result;  // 0 on entry
    BYTE* current;    // the sheet's current copy
    LONG restricted;  // -1 restricted sheet, 0 not
    const ItemDescription* item;
    const void* unused9;
    void* data;
};

// Codes 12 and 13: word 6 is the draw or measure structure.
struct DrawEvent {
    LONG eventId;
    HWND control;
    LONG controlId;
    LONG code;
    LONG value;
    LONG_PTR result;
    void* structure;
    LONG unused7;
    const ItemDescription* item;
    const void* unused9;
    void* unused10;
};

// A page or dialog's own event.
struct PageEvent {
    LONG pageEventId;
    HWND page;
    LONG templateId;
    LONG code;
    LONG value;
    LONG_PTR result;
    BYTE* current;
    LONG unused7;
    const void* unused8;
    const LONG* templateWord;  // word 1 of the page description
    void* unused10;
};

// Code 14: the data and the result sit behind the common words.
struct TipEvent {
    LONG eventId;
    HWND control;
    LONG controlId;
    LONG code;  // IE_GETTIPTEXT
    LONG unused4;
    LONG_PTR unused5;
    BYTE* current;
    LONG unused7;
    const ItemDescription* item;
    const void* unused9;
    void* unused10;
    void* data;
    LONG_PTR result;
};

// The enumeration a multiple-selection list item raises (slot 56 with a
// callback, code IE_LOADVALUE): the host calls the callback once per entry
// with this record and the entry. Word 7 is the sheet's PageData, word 9 the
// place of the next entry.
struct MultiSelectEntryRecord {
    DWORD value;
    LPCWSTR name;  // NUL-terminated; null reads as empty
};
struct EnumerationEvent {
    LONG eventId;
    HWND control;
    LONG controlId;
    LONG code;
    LONG value;
    LONG_PTR result;
    BYTE* current;
    void* pageData;
    const ItemDescription* item;
    void* position;
    void* data;  // the sheet's multiple-selection buffer
};
static_assert(offsetof(EnumerationEvent, item) == offsetof(ItemEvent, item) &&
              offsetof(EnumerationEvent, data) == offsetof(ItemEvent, data) && sizeof(EnumerationEvent) == sizeof(ItemEvent));
// Answers 1 while entries are taken.
using MultiSelectEntryFn = LONG (*)(EnumerationEvent* event, const MultiSelectEntryRecord* entry) noexcept;

struct ItemTypeRecord;  // an item type's handlers (item_types.h)

// The types of the UIFuncTable entries that callers outside the core reach
// through the services table: 15-18 (a window's sheet settings, selector 1
// the reference copy) and 41, 42 (host item types).
using GetPageSettingFn = LONG (*)(HWND window, LONG code, LONG selector) noexcept;
using SetPageSettingFn = LONG (*)(HWND window, LONG code, LONG value, LONG selector) noexcept;
using GetPageSettingTextFn = BYTE* (*)(HWND window, LONG code, LONG selector) noexcept;
using SetPageSettingDataFn = BYTE* (*)(HWND window, LONG code, const void* source, DWORD bytes,
                                       LONG selector) noexcept;
// UIFuncTable entries 9 and 10 as the host and its pass-through slot call
// them.
using AddPagesFn = LONG (*)(const ds::DriverServicesTable* services, void* session, const AddedPageList* pages,
                            LONG_PTR keepsNumber, HINSTANCE module, HINSTANCE resources, DLGPROC moduleProc,
                            LPFNPSPCALLBACKW callback, BYTE* settings, BYTE* defaults) noexcept;
using CreatePropertySheetFn = LONG (*)(const ds::DriverServicesTable* services, void* session) noexcept;
// UIFuncTable entry 12 (the legacy look at a window's WM_INITDIALOG and
// WM_DESTROY) as its pass-through slot calls it.
using AttachLegacyLookFn = LONG (*)(HWND window, UINT message, WPARAM parameter) noexcept;
using ItemTypeRegistrationFn = INT (*)(const ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept;

}  // namespace uic

namespace ds {

// The host's page list (slot 59): seven words; the last five are the sheet
// window's.
struct PageList {
    DWORD pageCount;
    const uic::PageDescription* pages;
    LONG sheetIconId;
    LONG bitmapId;
    LONG menuId;
    LONG applyCaption;
    LONG singlePage;
};

// An entry of a condition-message list (slots 61-63): shown when its
// condition holds.
struct ConditionMessage {
    uic::ConditionWord condition;  // 0 none, -1 always
    LONG captionId;
    LONG textId;
    UINT flags;  // message-box flags
};

}  // namespace ds
