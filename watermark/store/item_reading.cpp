// The readers of Item<n>: the editor's, with its defaults and grey mode, and
// the print path's.
#include "params/module_state.h"
#include "store/record_text.h"
#include "store/store_access.h"
#include "store/watermark_store.h"

namespace wm {
namespace {

// The weights add up to 256, so the shift keeps the result within 0 to 255: white stays 255, pure
// red becomes 73.
LONG grey(const WatermarkRecord& r) { return (74 * r.iRed + 155 * r.iGreen + 27 * r.iBlue) >> 8; }

}  // namespace

// The file name must already be in `editor`; the rest of it is filled from the entry, and there is
// always some watermark to show.
void wmReadItem(UINT n, WatermarkEditorRecord& editor, const ds::HostObject* host, BOOL greyMode) noexcept {
    const HINSTANCE language = wmSheetLanguage(host);
    WCHAR key[16];
    itemKey(n, key);
    WCHAR value[kValueChars];
    readValue(sectionOf(host), key, editor.szIniName, value);
    WCHAR face[kRecordFaceChars + 1];
    loadText(language, kDefaultFaceString, face, kRecordFaceChars + 1);
    // For an empty entry this record stands when the language has no string for a new watermark
    // either.
    WatermarkRecord record = wmBuiltInRecord(face);
    // A value that is no watermark reads as an empty one: the language's new watermark.
    if (value[0] == 0 || !parseWithDefaults(host, language, value, record)) {
        loadText(language, kNewRecordString, value, kValueChars);
        if (value[0] != 0) parseWithDefaults(host, language, value, record);
    }
    // The grey is worked out once, before any of the three is overwritten.
    if (greyMode) record.iRed = record.iGreen = record.iBlue = grey(record);
    wmRecordIntoEditor(record, editor);
    // Loading is not an edit, so the flag is cleared last, after the fields are filled.
    editor.fDirty = 0;
}

// Unlike the editor's reader it puts nothing in place of a missing or unreadable entry: 0 tells
// the caller there is no watermark to print.
LONG wmReadPrintItem(UINT n, WatermarkRecord& record, const ds::HostObject* host) noexcept {
    WCHAR name[kIniNameChars];
    hostIniName(host, name, kIniNameChars);
    WCHAR key[16];
    itemKey(n, key);
    WCHAR value[kValueChars];
    readValue(sectionOf(host), key, name, value);
    if (value[0] == 0) return 0;
    return parseWithDefaults(host, host != nullptr ? host->hLangModule : nullptr, value, record) ? 1 : 0;
}

LONG wmReadItemText(UINT n, const ds::HostObject* host, WCHAR* text, const WCHAR* iniName) noexcept {
    if (text == nullptr) return 0;
    // Emptied first, so that a caller which ignores the result, as wmRemoveItem does, still has a
    // valid string.
    text[0] = 0;
    WCHAR key[16];
    itemKey(n, key);
    WCHAR value[kValueChars];
    readValue(sectionOf(host), key, iniName, value);
    if (value[0] == 0) return 0;
    wmRecordText(value, text);
    return 1;
}

}  // namespace wm
