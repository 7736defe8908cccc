// The writers of Item<n>: write, delete, copy and the removal that moves the
// later watermarks down. Each write is checked; the after-write hook runs
// only when the file took the change.
#include "params/module_state.h"
#include "store/record_text.h"
#include "store/store_access.h"
#include "store/watermark_store.h"

#include <dx/ini_lock.h>
#include <win/errors.h>
#include <win/user.h>

namespace wm {

BOOL wmWriteItem(UINT n, WatermarkEditorRecord& editor, const ds::HostObject* host, BYTE* settings) noexcept {
    if (host == nullptr) return FALSE;
    WCHAR value[kValueChars];
    wmFormatRecord(wmRecordOfEditor(editor), value);
    WCHAR key[16];
    itemKey(n, key);
    if (!writeValue(sectionOf(host), key, value, editor.szIniName)) return FALSE;
    // Cleared only after the write succeeded; after a failure the editor still counts as changed.
    editor.fDirty = 0;
    wmAfterIniWrite(host, settings, editor.szIniName);
    return TRUE;
}

UINT wmAddItem(WatermarkEditorRecord& editor, const ds::HostObject* host, BYTE* settings, UINT lastKey) noexcept {
    if (host == nullptr) return 0;
    // Held from the search to the end of the write, so that two callers using this lock cannot
    // both find the same number free.
    const dx::IniFileLock lock(editor.szIniName);
    if (!lock.held()) return 0;
    // The count is only where the search begins: with a count of 3 and Item4 in use, the new
    // watermark becomes Item5.
    UINT n = static_cast<UINT>(wmCountItems(host, editor.szIniName)) + 1;
    for (;; ++n) {
        WCHAR key[16];
        itemKey(n, key);
        WCHAR value[kValueChars];
        readValue(sectionOf(host), key, editor.szIniName, value);
        if (value[0] == 0) break;
    }
    if (n > lastKey) {
        // The caller's limit is reported like a full disk, through the last error; 0 is never a
        // valid number here.
        SetLastError(ERROR_DISK_FULL);
        return 0;
    }
    return wmWriteItem(n, editor, host, settings) ? n : 0;
}

BOOL wmDeleteItem(UINT n, const ds::HostObject* host, const WCHAR* iniName, WatermarkEditorRecord* editor,
                  BYTE* settings) noexcept {
    BOOL ok = FALSE;
    if (host != nullptr) {
        WCHAR key[16];
        itemKey(n, key);
        ok = writeValue(sectionOf(host), key, nullptr, iniName);
        if (ok) wmAfterIniWrite(host, settings, iniName);
    }
    // The flag is cleared whether or not the entry could be deleted.
    if (editor != nullptr) editor->fDirty = 0;
    return ok;
}

BOOL wmCopyItem(UINT from, UINT to, const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept {
    if (host == nullptr) return FALSE;
    WCHAR key[16];
    itemKey(from, key);
    WCHAR value[kValueChars];
    // The stored text is carried over as it is, without being parsed and formatted again.
    readValue(sectionOf(host), key, iniName, value);
    itemKey(to, key);
    if (!writeValue(sectionOf(host), key, value, iniName)) return FALSE;
    wmAfterIniWrite(host, settings, iniName);
    return TRUE;
}

// Asks the user, deletes the entry and closes the gap. 0 covers a number out of range and a "No"
// as well as a failed write, so it does not by itself mean an error.
LONG wmRemoveItem(UINT n, const ds::HostObject* host, HWND owner, BYTE* settings) noexcept {
    WCHAR name[kIniNameChars + 1];
    sheetIniName(host, name, kIniNameChars + 1);
    const LONG count = wmCountItems(host, name);
    WCHAR text[kTextChars + 1];
    wmReadItemText(n, host, text, name);
    // Numbers run from 1 to the count.
    if (count == 0 || n == 0 || n > static_cast<UINT>(count)) return 0;
    WCHAR caption[kValueChars];
    loadText(wmSheetLanguage(host), kRemoveCaptionString, caption, kValueChars);
    if (MessageBoxW(owner, text, caption, MB_YESNO) != IDYES) return 0;
    if (!wmDeleteItem(n, host, name, nullptr, settings)) return 0;
    // Removing 2 of 4: Item2 is already gone, Item3 moves to 2 and is deleted, then Item4 moves to
    // 3 and is deleted. Going upwards, each target has been emptied before it is written; going
    // down, Item4 would overwrite Item3. The first failure stops the loop, and the moves made up
    // to then remain.
    for (UINT i = n; i < static_cast<UINT>(count); ++i) {
        if (!wmCopyItem(i + 1, i, host, settings, name) || !wmDeleteItem(i + 1, host, name, nullptr, settings))
            return 0;
    }
    return 1;
}

}  // namespace wm
