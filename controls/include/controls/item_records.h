// The records a host hands the UI control core in its page descriptions.
// They cross module boundaries, so this header holds nothing but the layout:
// it includes only the platform's types, and the settings core (which lists
// the triggered dialogs' items) includes it without depending on the core.
#pragma once

#include <win/types.h>

namespace ds {
struct RuleProgram;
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

struct ItemTypeRecord;  // an item type's handlers (item_types.h)

// The types of the UIFuncTable entries that callers outside the core reach
// through the services table: 15-18 (a window's sheet settings, selector 1
// the reference copy) and 41, 42 (host item types).
using GetPageSettingFn = LONG (*)(HWND window, LONG code, LONG selector) noexcept;
using SetPageSettingFn = LONG (*)(HWND window, LONG code, LONG value, LONG selector) noexcept;
using GetPageSettingTextFn = BYTE* (*)(HWND window, LONG code, LONG selector) noexcept;
using SetPageSettingDataFn = BYTE* (*)(HWND window, LONG code, const void* source, DWORD bytes,
                                       LONG selector) noexcept;
using ItemTypeRegistrationFn = INT (*)(const ItemTypeRecord* record, HINSTANCE module, LPCWSTR classPrefix) noexcept;

}  // namespace uic
