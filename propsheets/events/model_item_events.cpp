// The model layer's item events: the Main and Paper pages' creation events,
// the user settings sets, the settings-name dialog, the warning items, the
// watermark watcher, the paper-source button and its hook, and the About
// dialog's model banner. The status monitor items are listed with handlers
// that claim nothing until the status monitor link is built. The paper,
// finishing and configuration items are paper_item_events.cpp's.
#include "items/model_items.h"
#include "status_monitor/status_monitor.h"
#include "user_settings/user_settings_slots.h"

#include <settings/interlock_checks.h>
#include <settings/setting_codes.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_windows.h>

#include <cstring>

namespace ps {
namespace {

using uic::IE_CREATED;
using uic::IE_DESTROY;
using uic::IE_QUERYLOAD;
using uic::IE_VALUECHANGED;

constexpr LONG kButtonClick = 0;
constexpr LONG kSelectionChange = 1;
constexpr LONG kEditChange = 768;
constexpr LONG kChanged = -1;  // the result word: settings changed, refresh the page

ds::SettingsView viewOf(const ItemCall& c) { return ds::hostView(*c.host, c.settings); }
LONG read(const ItemCall& c, DWORD code) { return viewOf(c).read32(code); }
void write(const ItemCall& c, DWORD code, LONG v) { viewOf(c).write32(code, v); }

HWND nextControl(const ItemCall& c) {
    const HWND parent = c.event->control ? GetParent(c.event->control) : nullptr;
    return parent ? GetDlgItem(parent, c.event->controlId + 1) : nullptr;
}

// A window handle setting: a 32-bit slot.
void writeWindow(const ItemCall& c, DWORD code, HWND window) {
    write(c, code, static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window))));
}
HWND readWindow(const ItemCall& c, DWORD code) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(static_cast<DWORD>(read(c, code))));
}
// The process addresses the settings layout has slots for stay beside the
// settings: their slots hold 0.
void clearAddressSlot(const ItemCall& c, DWORD code) {
    if (BYTE* at = viewOf(c).address(code, 8)) std::memset(at, 0, 8);
}

void refreshTrayMatch(const ItemCall& c, DWORD paperCode) { ds::piUpdateTrayMatch(read(c, paperCode), viewOf(c)); }

// 1000: the Main page is created. Opening the page is no change of the
// settings: an empty user or job name stays empty (the texts for an empty
// name are only shown, where a name is shown, and a job fills its own names
// at StartDoc; a stored "unknown" would stand in for the login there), and
// the Letter region is the model's, read where the warnings need it. Only
// the tray match is brought up to date, which leaves matching settings as
// they are.
LONG mainPage(const ItemCall& c) {
    if (c.event->code != IE_CREATED) return 0;
    refreshTrayMatch(c, ds::devmodeCode("iMultiPaperInd"));
    return 1;
}

// 1028: the hidden hook of the user settings combo box.
LONG userSettingsHook(const ItemCall& c) {
    const HWND combo = nextControl(c);
    if (c.event->code == IE_DESTROY) {
        unsubclassControl(combo);
        return 1;
    }
    if (c.event->code != IE_CREATED) return 0;
    if (combo == nullptr) return 1;
    subclassControl(Subclass::UserSettingsCombo, combo, *c.host, c.settings);
    writeWindow(c, ds::systemCode("hUserSettings"), combo);
    clearAddressSlot(c, ds::systemCode("lpfnUserSettings"));
    piFillUserSettingsCombo(*c.host, c.settings, combo);
    if (read(c, ds::devmodeCode("fFitToPageCheckBox")) == 0 &&
        (read(c, ds::devmodeCode("iDuplex")) != 3 || read(c, ds::devmodeCode("iPamphlet")) != 0))
        write(c, ds::devmodeCode("iMultiPaperInd"), read(c, ds::devmodeCode("iPaperSize")));
    return 1;
}

// 1029: the user settings combo box.
LONG userSettingsCombo(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    const HWND combo = e.control;
    if (e.code == IE_VALUECHANGED) {
        if (e.value != kSelectionChange) return 0;
        if (piApplyUserSettingsSet(*c.host, c.settings, combo)) {
            if (const BYTE* block = watermarkWords(*c.host, c.settings))
                write(c, ds::systemCode("iWatermarkFlag"), blockWord(block, 0));
            syncOverlayList(*c.host, c.settings, sheetStateOf(combo));
            e.result = kChanged;
        }
        return 1;
    }
    // The sets' lines are the model's own (no entries of the item): the
    // core's fill would take them away, so the load is answered here.
    if (e.code == uic::IE_LOADVALUE) return 1;
    if (e.code != IE_QUERYLOAD) return 0;
    e.result = 1;
    if (read(c, ds::devmodeCode("bUntitledFlag")) == 0 && piUserSettingsDiffer(*c.host, c.settings, combo)) {
        const std::u16string untitled = languageString(c.host->hLangModule, kUntitledString);
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(untitled.c_str()));
        if (index >= 0) {
            write(c, ds::devmodeCode("bUntitledFlag"), 1);
            write(c, ds::devmodeCode("iUserSettingsHook"), static_cast<LONG>(index));
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            e.result = kChanged;
        }
    }
    return 1;
}

HWND userSettingsComboOf(const ItemCall& c) {
    const HWND combo = readWindow(c, ds::systemCode("hUserSettings"));
    return combo && IsWindow(combo) ? combo : nullptr;
}

// 1030: Save. The page's dialog trigger opens the settings-name dialog on
// UserSaveButton.
LONG saveButton(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    if (e.code != IE_VALUECHANGED || e.value != kButtonClick) {
        write(c, ds::systemCode("UserSaveButton"), 0);
        return 0;
    }
    const HWND combo = userSettingsComboOf(c);
    if (combo && SendMessageW(combo, CB_GETCOUNT, 0, 0) > kSaveLimit) {
        piMessageBox(e.control, c.host->hLangModule, kTooManySetsString, 1);
        return 1;
    }
    write(c, ds::systemCode("UserSaveButton"), 1);
    e.result = kChanged;
    return 1;
}

// 1031: Delete.
LONG deleteButton(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    if (e.code != IE_VALUECHANGED || e.value != kButtonClick) return 0;
    const HWND combo = userSettingsComboOf(c);
    if (combo && piDeleteUserSettingsSet(*c.host, c.settings, combo)) e.result = kChanged;
    return 1;
}

// 1200: the settings-name dialog. Its OK marker toggled bSettingDummy in
// the settings and in the sheet's copy; Cancel gives the settings back, so
// the two agree only when the dialog ended with OK.
LONG nameDialog(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    ModelSheetState& sheet = sheetStateOf(e.control);
    const DWORD dummy = ds::systemCode("bSettingDummy");
    if (e.code == IE_CREATED) {
        writeNarrowText(viewOf(c), kSettingNameCode, kSettingNameFieldBytes, u"", kSettingNameChars);
        sheet.settingDummy = read(c, dummy);
        e.result = kChanged;
        return 1;
    }
    if (e.code != IE_DESTROY) return 0;
    // Saved or cancelled, the Save press is answered: a later change on the
    // page must not open the dialog again.
    write(c, ds::systemCode("UserSaveButton"), 0);
    if (read(c, dummy) != sheet.settingDummy) return 1;
    sheet.settingDummy = ~read(c, dummy);  // accepted once
    const HWND combo = userSettingsComboOf(c);
    if (combo == nullptr) return 1;
    LONG position = -1;
    if (piConfirmSetOverwrite(c, combo, &position) != 0 && piSaveUserSettingsSet(*c.host, c.settings, combo, position))
        e.result = kChanged;
    return 1;
}

// 1202: the name edit box.
LONG nameEdit(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    // The name is kept as narrow text, which the core's own text load would
    // read as UTF-16: the edit keeps what was typed, up to a name's length.
    if (e.code == IE_QUERYLOAD) {
        e.result = 1;
        return 1;
    }
    if (e.code == uic::IE_LOADVALUE) {
        if (e.control) SendMessageW(e.control, EM_LIMITTEXT, kSettingNameChars, 0);
        return 1;
    }
    if (e.code != IE_VALUECHANGED || e.value != kEditChange || e.control == nullptr) return 0;
    WCHAR text[kSettingNameChars + 1] = {};
    GetWindowTextW(e.control, text, kSettingNameChars + 1);
    writeNarrowText(viewOf(c), kSettingNameCode, kSettingNameFieldBytes, text, kSettingNameChars);
    const HWND ok = GetDlgItem(GetParent(e.control), IDOK);
    if (ok) EnableWindow(ok, text[0] != 0);
    return 1;
}

// 1203: the name dialog's OK button starts disabled: an empty name cannot be saved.
LONG nameOk(const ItemCall& c) {
    if (c.event->code != IE_CREATED) return 0;
    if (c.event->control) EnableWindow(c.event->control, FALSE);
    return 1;
}

// 1205: the OK marker.
LONG okMarker(const ItemCall& c) {
    if (c.event->code != IE_CREATED) return 0;
    const DWORD dummy = ds::systemCode("bSettingDummy");
    const LONG toggled = read(c, dummy) ? 0 : 1;
    write(c, dummy, toggled);
    sheetStateOf(c.event->control).settingDummy = toggled;
    return 1;
}

// 5204 and 6011: hooks that subclass the control behind them.
LONG hookOf(const ItemCall& c, Subclass kind, DWORD addressSlot) {
    const HWND target = nextControl(c);
    if (c.event->code == IE_DESTROY) {
        unsubclassControl(target);
        return 1;
    }
    if (c.event->code != IE_CREATED) return 0;
    subclassControl(kind, target, *c.host, c.settings);
    clearAddressSlot(c, addressSlot);
    return 1;
}
LONG bannerHook(const ItemCall& c) { return hookOf(c, Subclass::ModelBanner, ds::systemCode("lpfnModelName")); }
LONG paperSourceHook(const ItemCall& c) { return hookOf(c, Subclass::MimicButton, ds::systemCode("lpfnMimic")); }

// 6010: the watermark-flag watcher. Choosing a watermark turns pass-through
// off and character substitution on; removing it turns them back.
LONG watermarkWatcher(const ItemCall& c) {
    if (c.event->code != IE_QUERYLOAD) return 0;
    if (read(c, ds::devmodeCode("fFitToPageCheckBox")) != 1 && read(c, ds::devmodeCode("iJFOption")) != 2 &&
        read(c, ds::devmodeCode("iJFOption")) != 7)
        write(c, ds::devmodeCode("iMultiPaperInd"), read(c, ds::devmodeCode("iPaperSize")));
    const BYTE* block = watermarkWords(*c.host, c.settings);
    if (block == nullptr) return 1;
    const LONG chosen = blockWord(block, 0);
    const DWORD flag = ds::systemCode("iWatermarkFlag");
    if (chosen != 0 && read(c, flag) == 0) {
        write(c, ds::devmodeCode("fPassThrough"), 0);
        write(c, ds::devmodeCode("fEnableCharSubst"), 1);
    } else if (chosen == 0 && read(c, flag) != 0 && read(c, ds::devmodeCode("iMultiImage")) == 0 &&
               read(c, ds::devmodeCode("iDuplex")) != 3 && read(c, ds::devmodeCode("fFitToPageCheckBox")) == 0) {
        write(c, ds::devmodeCode("fPassThrough"), 1);
        write(c, ds::devmodeCode("fEnableCharSubst"), 0);
    }
    write(c, flag, chosen);
    return 1;
}

// 6012: the paper-source button the hook clicks.
LONG paperSourceButton(const ItemCall& c) {
    uic::ItemEvent& e = *c.event;
    if (e.code == IE_CREATED) {
        writeWindow(c, ds::systemCode("hMimic2"), e.control);
        return 1;
    }
    const DWORD update = ds::systemCode("fUpdateCheck");
    if (e.code != IE_VALUECHANGED || read(c, update) != 1) return 0;
    write(c, update, 0);
    refreshTrayMatch(c, read(c, ds::devmodeCode("fFitToPageCheckBox")) ? ds::devmodeCode("iMultiPaperInd")
                                                                         : ds::devmodeCode("iPaperSize"));
    if (read(c, ds::devmodeCode("iPaperSource")) != sheetStateOf(e.control).savedPaperSource) e.result = kChanged;
    return 1;
}

// 4012, the Macro page's hidden button: it keeps the page's overlay list box
// and description window for event 1029. The status monitor link asks
// nothing more of it.
LONG overlayListKeeper(const ItemCall& c) {
    if (c.event->code != IE_CREATED) return 0;
    if (c.event->control) {
        ModelSheetState& sheet = sheetStateOf(c.event->control);
        const HWND parent = GetParent(c.event->control);
        sheet.overlayList = parent ? GetDlgItem(parent, c.event->controlId + 1) : nullptr;
        sheet.overlayText = parent ? GetDlgItem(parent, c.event->controlId + 2) : nullptr;
    }
    return 1;
}

struct ModelRow {
    LONG eventId;
    LONG (*handler)(const ItemCall&);
};

constexpr ModelRow kModelRows[] = {
    {1000, mainPage},          {1028, userSettingsHook}, {1029, userSettingsCombo}, {1030, saveButton},
    {1031, deleteButton},      {1200, nameDialog},       {1202, nameEdit},          {1203, nameOk},
    {1205, okMarker},          {2000, statusMonitorPaperPage}, {2415, trayStatusListHook}, {2417, statusMonitorUpdateButton},
    {2501, paperSourceComboHook}, {4012, overlayListKeeper}, {5023, statusMonitorUpdateButton}, {5105, trayDialogPaper},
    {5107, trayDialogOk}, {5110, trayDialogSourceHook}, {5111, trayDialogSource}, {5204, bannerHook},
    {6010, watermarkWatcher},  {6011, paperSourceHook},  {6012, paperSourceButton},
};

}  // namespace

LONG piModelItemEvent(const ItemCall& call) noexcept {
    if (call.event == nullptr || call.host == nullptr || call.settings == nullptr) return 0;
    LONG answer = 0;
    bool known = false;
    for (const ModelRow& row : kModelRows) {
        if (row.eventId != call.event->eventId) continue;
        known = true;
        answer = row.handler(call);
        break;
    }
    if (!known) answer = warningItem(call);
    // The HostObject stays with the sheet: the settings' slot for it holds 0
    // once the model layer has taken an event (it leaves others' alone).
    if (answer != 0) {
        if (BYTE* at = ds::hostView(*call.host, call.settings).address(ds::devmodeCode("lpmcb"), 8)) std::memset(at, 0, 8);
    }
    return answer;
}

}  // namespace ps
