// The halftone dialogs of HTUI.DLL without a screen: each call is recorded
// and answered from the scripted answers, else as a cancelled dialog.
#include "dx/halftone_dialogs.h"

#include <deque>
#include <mutex>

namespace dx {
namespace {

// Copies the arguments of each dialog call into a record, picks an answer, writes the answer's
// data back to the caller where that is allowed, and appends the record to a list. Tests queue
// answers beforehand and read the list afterwards. Queue and list are shared by both dialogs
// across the process, so answers go out in call order whichever dialog asks. One mutex guards both
// and is held for the whole of each call.
std::mutex lock;
std::deque<HalftoneDialogAnswer> pending;
std::vector<HalftoneDialogRecord> shown;

// The next answer; a dismissed dialog is cancelled and writes nothing.
HalftoneDialogAnswer nextAnswer() {
    // The calling dialog already holds the mutex, which is not recursive, so it must not be taken
    // again here.
    if (pending.empty()) return {};
    HalftoneDialogAnswer a = pending.front();
    pending.pop_front();
    return a;
}

// Used in place of nextAnswer() when a call lacks its data, so the scripted answer stays queued
// for the next call.
HalftoneDialogAnswer failed() {
    HalftoneDialogAnswer a;
    a.answer = -1;
    return a;
}

std::u16string text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

void scriptHalftoneDialogAnswers(const std::vector<HalftoneDialogAnswer>& answers) {
    std::lock_guard guard(lock);
    // Appends, so answers left from an earlier script are used up first.
    pending.insert(pending.end(), answers.begin(), answers.end());
}

void resetHalftoneDialogs() {
    std::lock_guard guard(lock);
    pending.clear();
    shown.clear();
}

std::vector<HalftoneDialogRecord> shownHalftoneDialogs() {
    std::lock_guard guard(lock);
    return shown;
}

LONG halftoneColorAdjustment(LPWSTR callerTitle, HANDLE defaultDib, LPWSTR defaultDibTitle,
                             COLORADJUSTMENT* colorAdjustment, BOOL showMonochromeOnly,
                             BOOL updatePermission) noexcept {
    std::lock_guard guard(lock);
    HalftoneDialogRecord r;
    r.dialog = HalftoneDialog::ColorAdjustment;
    r.title = text(callerTitle);
    r.defaultPicture = defaultDib != nullptr;
    r.pictureTitle = text(defaultDibTitle);
    r.colorAdjustmentGiven = colorAdjustment != nullptr;
    // Copied before any answer is applied, so the record keeps what the caller passed in even when
    // the edit is then written.
    if (colorAdjustment) r.colorAdjustment = *colorAdjustment;
    r.showMonochromeOnly = showMonochromeOnly;
    r.updatePermission = updatePermission;
    // Without a record there is nothing to show: the dialog fails.
    const HalftoneDialogAnswer a = colorAdjustment ? nextAnswer() : failed();
    r.answer = a.answer;
    // A scripted 1 without update permission is still returned as 1, but the caller's structure
    // stays unchanged. A null colorAdjustment cannot get here, as failed() answers -1.
    if (a.answer > 0 && a.colorAdjustment && updatePermission) {
        *colorAdjustment = *a.colorAdjustment;
        r.wrote = true;
    }
    shown.push_back(r);
    return r.answer;
}

LONG halftoneDeviceColorAdjustment(LPWSTR deviceName, DEVHTADJDATA* adjustment) noexcept {
    std::lock_guard guard(lock);
    HalftoneDialogRecord r;
    r.dialog = HalftoneDialog::DeviceColorAdjustment;
    r.title = text(deviceName);
    r.adjustmentGiven = adjustment != nullptr;
    if (adjustment) {
        r.deviceFlags = adjustment->DeviceFlags;
        r.deviceXDpi = adjustment->DeviceXDPI;
        r.deviceYDpi = adjustment->DeviceYDPI;
        r.defaultInfoGiven = adjustment->pDefHTInfo != nullptr;
        if (r.defaultInfoGiven) r.defaultInfo = *adjustment->pDefHTInfo;
        r.adjustInfoGiven = adjustment->pAdjHTInfo != nullptr;
        if (r.adjustInfoGiven) r.adjustInfo = *adjustment->pAdjHTInfo;
    }
    const HalftoneDialogAnswer a = adjustment ? nextAnswer() : failed();
    r.answer = a.answer;
    // adjustInfoGiven is set only when both adjustment and its pAdjHTInfo are non-null, so it
    // covers both dereferences. Without pAdjHTInfo the answer is still used up and returned.
    if (a.answer > 0 && a.devHtInfo && r.adjustInfoGiven) {
        *adjustment->pAdjHTInfo = *a.devHtInfo;
        r.wrote = true;
    }
    shown.push_back(r);
    return r.answer;
}

}  // namespace dx
