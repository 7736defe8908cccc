/*
 * Keeps a process-wide queue of scripted dialog answers, handed out once each in the order they
 * were added; one mutex guards every access, so a batch goes in whole.
 */
#include "dx/common_dialogs.h"

#include <deque>
#include <mutex>

namespace dx {
namespace {

std::mutex answerLock;
std::deque<CommonDialogAnswer> pending;

}  // namespace

void scriptCommonDialogAnswers(const std::vector<CommonDialogAnswer>& answers) {
    std::lock_guard guard(answerLock);
    pending.insert(pending.end(), answers.begin(), answers.end());
}

void resetCommonDialogs() {
    std::lock_guard guard(answerLock);
    pending.clear();
}

// With nothing queued, returns false and leaves the caller's answer untouched.
bool takeCommonDialogAnswer(CommonDialogAnswer& answer) {
    std::lock_guard guard(answerLock);
    if (pending.empty()) return false;
    answer = pending.front();
    pending.pop_front();
    return true;
}

}  // namespace dx
