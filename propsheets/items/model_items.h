// The model layer's own items: the user settings sets of the Main page, the
// warning items, the message boxes they share, the three subclassed
// controls and the overlay list sync. The dispatch table in
// model_item_events.cpp routes the item events here.
#pragma once

#include "item_handlers.h"

#include <settings/host_object.h>
#include <settings/setting_access.h>
#include <win/types.h>

#include <string>

namespace ps {

// String ids of the language library.
inline constexpr UINT kBuiltInEntryString = 7035;
inline constexpr UINT kUntitledString = 7038;
inline constexpr UINT kOverwriteString = 7039;
inline constexpr UINT kTooManySetsString = 7040;
inline constexpr UINT kDefaultUserString = 7307;
inline constexpr UINT kDefaultJobString = 7308;
inline constexpr UINT kInformationString = 7379;
inline constexpr UINT kFirstModelNameString = 7425;
inline constexpr UINT kLanguageNameString = 7445;

inline constexpr int kSetSlots = 53;           // the numbers of a set's first string
inline constexpr int kSettingNameChars = 20;   // a set's name
inline constexpr int kStoredSetNames = 7;      // sets the combo box lists
inline constexpr LONG kSaveLimit = 8;          // entries beyond which Save refuses

// The language library's text, empty when it has none.
std::u16string languageString(HMODULE language, UINT id, int maxChars = 511);

// --- The per-user key "Software\NORVA\<model>\PrinterUI" -------------------

// Each answers 1 on success, 0 otherwise. The reader takes the buffer's
// capacity in *bytes and leaves there the bytes read (a null buffer asks
// only the size); *type receives the value's type. The enumerator answers
// the registry's result: ERROR_SUCCESS for a value, ERROR_NO_MORE_ITEMS
// after the last, ERROR_FILE_NOT_FOUND when the key is missing.
LONG piWriteUserUiValue(const ds::SettingsView& s, const WCHAR* name, const BYTE* data, DWORD bytes, DWORD type) noexcept;
LONG piReadUserUiValue(const ds::SettingsView& s, const WCHAR* name, BYTE* buffer, DWORD* bytes, DWORD* type) noexcept;
LONG piDeleteUserUiValue(const ds::SettingsView& s, const WCHAR* name) noexcept;
LONG piEnumUserUiValues(const ds::SettingsView& s, WCHAR* name, DWORD nameCapacity, DWORD* type, DWORD index) noexcept;
// 1 when the status monitor's per-user part lives under the user's hive or
// HKEY_LOCAL_MACHINE "SOFTWARE" opens for writing.
LONG piSettingsRootWritable() noexcept;

// --- The user settings sets ------------------------------------------------

// The first string of a set in mode 0 (the working settings) or mode 1 (the
// selected set as stored, or the built-in entry); false when it cannot be made.
bool piBuildUserSettingsString(const ds::HostObject& host, BYTE* settings, std::u16string& out, HWND combo, LONG mode) noexcept;
LONG piUserSettingsDiffer(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept;
LONG piApplyUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept;
LONG piSaveUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo, LONG position) noexcept;
LONG piConfirmSetOverwrite(const ItemCall& call, HWND combo, LONG* position) noexcept;
LONG piDeleteUserSettingsSet(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept;
LONG piFillUserSettingsCombo(const ds::HostObject& host, BYTE* settings, HWND combo) noexcept;

// A stored set read back: the first string's slots (each at most 9
// characters, at most 60 of them) and the three texts behind it.
struct ParsedSet {
    std::u16string slots[60];
    int slotCount = 0;
    std::u16string userName, jobName, macro;
};
// Parses a REG_MULTI_SZ value of `bytes` bytes; nothing past its end is read.
ParsedSet parseUserSettingsValue(const BYTE* value, DWORD bytes);
// The value of a set: its four strings and the empty string that ends them.
std::u16string userSettingsValue(const ds::HostObject& host, BYTE* settings, const std::u16string& first);

// --- Message boxes and the warning items ------------------------------------

// The system's text of an error code in an error box captioned as `owner`.
void showSystemError(HWND owner, DWORD error) noexcept;
LONG piMessageBox(HWND owner, HMODULE language, UINT id, LONG kind) noexcept;
LONG piMessageBox2(HWND owner, HMODULE language, UINT id, UINT second, LONG kind) noexcept;
LONG piItemWarningBox(uic::ItemEvent& event, HMODULE language, UINT id, UINT second, LONG kind) noexcept;
// The warning item of the event id, on its query-load event; 0 for an id
// that is no warning item.
LONG warningItem(const ItemCall& call) noexcept;

// --- Subclasses and what a sheet keeps beside its settings ------------------

// The tray status list and the two paper-source combo boxes show the status
// monitor's reports beside their entries.
enum class Subclass { UserSettingsCombo, ModelBanner, MimicButton, TrayStatusList, TraySourceCombo };
// Subclasses `control` for the sheet whose settings copy is `settings`;
// false when it is already subclassed or cannot be.
bool subclassControl(Subclass kind, HWND control, const ds::HostObject& host, BYTE* settings) noexcept;
// Gives the control its previous procedure back; under a later subclass the
// procedure stays, serving no settings and passing every message on, until
// the window is destroyed.
void unsubclassControl(HWND control) noexcept;

LRESULT CALLBACK piUserSettingsComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK piModelBannerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK piMimicButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK piTrayStatusListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
LRESULT CALLBACK piTraySourceComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

// The state of one open sheet (found from any of its windows): the paper
// source at the last paper-source button press, the process-side copy of
// bSettingDummy, the overlay list windows of the Macro page and whether
// interleave was on when the interleave dialog opened.
struct ModelSheetState {
    HWND sheet = nullptr;
    LONG savedPaperSource = 0;
    LONG settingDummy = 0;
    LONG interleaveWasOn = 0;
    // The presses of the different-paper and interleave buttons seen by the
    // first page's warning; -1 before it first looks.
    LONG feederButtonPresses = -1;
    HWND overlayList = nullptr;
    HWND overlayText = nullptr;
};
ModelSheetState& sheetStateOf(HWND window) noexcept;

// The banner text of a model index: the model's name and the page
// description language's.
std::u16string bannerText(HMODULE language, LONG printerIndex);

// Event 1029's overlay list sync: positions the overlay list at iMacroID's
// record of the printer's overlay list and shows its title.
void syncOverlayList(const ds::HostObject& host, BYTE* settings, const ModelSheetState& sheet) noexcept;
// The list position (from 1) of overlay `id` in an overlay list of `bytes`
// bytes, with its title; 0 and an empty title when no good record has it.
LONG overlayPosition(const BYTE* list, DWORD bytes, LONG id, std::u16string& title);

// The watermark module's words 0-4 in the settings, or null.
BYTE* watermarkWords(const ds::HostObject& host, BYTE* settings) noexcept;

}  // namespace ps
