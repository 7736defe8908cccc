// The user's watermarks in the INI file: one section per model with keys
// Item1, Item2, ... and a section of custom colours. Nothing is cached:
// every call goes through the profile functions. Writers answer FALSE with
// the last error when the file cannot be written; the after-write hook runs
// only after a write that succeeded.
#pragma once

#include <settings/host_object.h>
#include <watermark/watermark_module.h>

namespace wm {

inline constexpr int kKeyListChars = 694;

// The characters the key list of Item1 .. Item<last> takes: each key and
// its terminator, and the list's own terminator.
constexpr int keyListChars(UINT last) {
    int chars = 1;
    for (UINT n = 1, digits = 1, next = 10; n <= last; ++n) {
        if (n == next) ++digits, next *= 10;
        chars += 4 + static_cast<int>(digits) + 1;
    }
    return chars;
}
// The last key a watermark is written to: the last whose key list the
// section's key list of kKeyListChars characters holds whole. A key past
// it would be stored but neither counted nor listed.
inline constexpr UINT kLastItemKey = 100;
static_assert(keyListChars(kLastItemKey) <= kKeyListChars && keyListChars(kLastItemKey + 1) > kKeyListChars);
inline constexpr int kMaxSeeds = 100;

// Item<n> into the editor's record, with the language default (string
// 19062) for an absent or empty value, the built-in one without it; in grey
// mode the colour becomes its grey. Clears the dirty flag.
void wmReadItem(UINT n, WatermarkEditorRecord& editor, const ds::HostObject* host, BOOL greyMode) noexcept;

// Item<n> for the print path: 1 when found and parsed, 0 (record untouched)
// when it is absent, empty or no watermark.
LONG wmReadPrintItem(UINT n, WatermarkRecord& record, const ds::HostObject* host) noexcept;

// WatermarkFuncTable slot 1: the none entry, then the text of every key.
LONG wmFillWatermarkList(HWND comboBox, const ds::HostObject* host) noexcept;

LONG wmCountItems(const ds::HostObject* host, const WCHAR* iniName) noexcept;
LONG wmReadItemText(UINT n, const ds::HostObject* host, WCHAR* text, const WCHAR* iniName) noexcept;

BOOL wmWriteItem(UINT n, WatermarkEditorRecord& editor, const ds::HostObject* host, BYTE* settings) noexcept;
// Writes the editor's record as a new watermark: under the file's lock the
// section is read again and the record goes to the next free key (the
// count of keys plus one, or the first free one above it), so watermarks
// added at once by several sheets are all kept. The key's number; 0, with
// the last error, when it would pass `lastKey` or the file was not written.
UINT wmAddItem(WatermarkEditorRecord& editor, const ds::HostObject* host, BYTE* settings, UINT lastKey) noexcept;
BOOL wmDeleteItem(UINT n, const ds::HostObject* host, const WCHAR* iniName, WatermarkEditorRecord* editor,
                  BYTE* settings) noexcept;
BOOL wmCopyItem(UINT from, UINT to, const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept;

// Asks the user (string 19035 as caption), then deletes Item<n> and moves
// the later keys down by one; 1 when removed.
LONG wmRemoveItem(UINT n, const ds::HostObject* host, HWND owner, BYTE* settings) noexcept;

// Fills a model section without Item1 from the seed strings 19101 on.
void wmSeedDefaults(const ds::HostObject* host, BYTE* settings) noexcept;

// The sheet's watermark file when it is damaged (a byte no INI text holds:
// NUL or another control character, a cut UTF-16 character, bytes that are
// not UTF-8 after its mark, or more than the profile functions read) is
// renamed aside as "<file>.damaged-<seconds since 1970>", said in one line of
// debug text. True when the file was damaged: nothing may be seeded over it.
bool wmKeepDamagedFileAside(const ds::HostObject* host) noexcept;

COLORREF wmReadCustomColour(UINT index, const WatermarkEditorRecord& editor) noexcept;
BOOL wmWriteCustomColour(COLORREF colour, UINT index, const ds::HostObject* host, BYTE* settings,
                         const WatermarkEditorRecord& editor) noexcept;

// The file hidden, as after every write.
void wmHideIniFile(const WCHAR* iniName) noexcept;
// The file listed among the printer's data files through the
// HostObject's callback: true when it is listed now or was before, or when
// the host keeps no list.
bool wmRegisterIniFile(const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept;
// After every successful write: the file hidden, and listed among the
// printer's data files.
void wmAfterIniWrite(const ds::HostObject* host, BYTE* settings, const WCHAR* iniName) noexcept;

}  // namespace wm
