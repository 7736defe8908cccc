// The list of stored watermarks for the editor's combo box, and the count of
// a model's keys: both walk the section's key names in file order.
#include "params/module_state.h"
#include "store/record_text.h"
#include "store/store_access.h"
#include "store/watermark_store.h"

#include <win/ini.h>
#include <win/user_controls.h>
#include <win/user_messages.h>

namespace wm {
namespace {

// The section's key names, each terminated, ended by an empty one.
void readKeys(const ds::HostObject* host, const WCHAR* iniName, WCHAR (&keys)[kKeyListChars]) {
    keys[0] = keys[1] = 0;
    const WCHAR* section = sectionOf(host);
    if (iniName == nullptr || iniName[0] == 0 || section[0] == 0) return;
    GetPrivateProfileStringW(section, nullptr, u"", keys, kKeyListChars, iniName);
}

template <class Visit>
void forEachKey(const WCHAR (&keys)[kKeyListChars], Visit visit) {
    for (const WCHAR* key = keys; key < keys + kKeyListChars && *key != 0;) {
        visit(key);
        while (key < keys + kKeyListChars && *key != 0) ++key;
        ++key;
    }
}

void addString(HWND comboBox, const WCHAR* text) {
    SendMessageW(comboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

LONG wmFillWatermarkList(HWND comboBox, const ds::HostObject* host) noexcept {
    SendMessageW(comboBox, CB_RESETCONTENT, 0, 0);
    WCHAR none[kValueChars];
    loadText(wmSheetLanguage(host), kNoneEntryString, none, kValueChars);
    addString(comboBox, none);
    WCHAR name[kIniNameChars];
    sheetIniName(host, name, kIniNameChars);
    WCHAR keys[kKeyListChars];
    readKeys(host, name, keys);
    forEachKey(keys, [&](const WCHAR* key) {
        WCHAR value[kValueChars];
        readValue(sectionOf(host), key, name, value);
        WCHAR text[kTextChars + 1];
        wmRecordText(value, text);
        addString(comboBox, text);
    });
    return 1;
}

LONG wmCountItems(const ds::HostObject* host, const WCHAR* iniName) noexcept {
    WCHAR keys[kKeyListChars];
    readKeys(host, iniName, keys);
    LONG count = 0;
    forEachKey(keys, [&](const WCHAR*) { ++count; });
    return count;
}

}  // namespace wm
