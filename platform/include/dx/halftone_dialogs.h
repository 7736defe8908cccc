// What HTUI.DLL's two halftone dialogs were asked, and how they answer.
// No dialog shows here: each call is recorded and answered as a dialog its
// user dismissed, cancelled (0, nothing written) unless a test scripted the
// next answer. A scripted answer above 0 writes what it carries into the
// caller's record, as a user's confirmed edit would; the colour dialog
// writes only with update permission, the device dialog only into the
// description it was given to adjust.
#pragma once

#include "win/htui.h"

#include <optional>
#include <string>
#include <vector>

namespace dx {

enum class HalftoneDialog { ColorAdjustment, DeviceColorAdjustment };

struct HalftoneDialogRecord {
    HalftoneDialog dialog = HalftoneDialog::ColorAdjustment;
    std::u16string title;  // the caller title or the device name
    // The colour dialog: what it was handed.
    bool defaultPicture = false;
    std::u16string pictureTitle;
    bool colorAdjustmentGiven = false;
    COLORADJUSTMENT colorAdjustment{};  // as given
    BOOL showMonochromeOnly = FALSE;
    BOOL updatePermission = FALSE;
    // The device dialog: its DEVHTADJDATA and the two descriptions as given.
    bool adjustmentGiven = false;
    DWORD deviceFlags = 0;
    DWORD deviceXDpi = 0;
    DWORD deviceYDpi = 0;
    bool defaultInfoGiven = false;
    DEVHTINFO defaultInfo{};
    bool adjustInfoGiven = false;
    DEVHTINFO adjustInfo{};
    LONG answer = 0;
    bool wrote = false;  // the caller's record was written
};

struct HalftoneDialogAnswer {
    LONG answer = 0;
    std::optional<COLORADJUSTMENT> colorAdjustment;  // the colour dialog's edit
    std::optional<DEVHTINFO> devHtInfo;              // the device dialog's edit
};

// Answers for the next dialogs, in order (appended to those not yet used).
void scriptHalftoneDialogAnswers(const std::vector<HalftoneDialogAnswer>& answers);
// Forgets the scripted answers and the dialogs asked for.
void resetHalftoneDialogs();
// The dialogs asked for since the last reset, oldest first.
std::vector<HalftoneDialogRecord> shownHalftoneDialogs();

// HTUI.DLL's two calls, which the module exports.
LONG halftoneColorAdjustment(LPWSTR callerTitle, HANDLE defaultDib, LPWSTR defaultDibTitle,
                             COLORADJUSTMENT* colorAdjustment, BOOL showMonochromeOnly,
                             BOOL updatePermission) noexcept;
LONG halftoneDeviceColorAdjustment(LPWSTR deviceName, DEVHTADJDATA* adjustment) noexcept;

}  // namespace dx
