// MessageBoxW's answers and records: what a box shown where nobody presses a
// button answers, and every box shown, for tests to read.
#include "message_box.h"
#include "dx/interface_texts.h"

#include "dx/messagebox.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/sync.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace dx {
namespace {

std::mutex boxMutex;
std::deque<INT> scripted;
std::vector<MessageBoxRecord> shown;
std::vector<UINT> beeps;
// Counts resets, so that a box that ends after one does not write into a
// record of the boxes shown since.
unsigned generation = 0;

// The answer for a box of this style; takes a scripted answer when there is one.
INT answerFor(UINT type) {
    std::vector<INT> buttons = messageBoxButtons(type);
    auto offered = [&](INT answer) { return std::find(buttons.begin(), buttons.end(), answer) != buttons.end(); };
    if (!scripted.empty()) {
        INT answer = scripted.front();
        scripted.pop_front();
        if (offered(answer)) return answer;
    }
    return dismissedMessageBoxAnswer(type);
}

}  // namespace

std::vector<INT> messageBoxButtons(UINT type) {
    std::vector<INT> buttons;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
        case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
        case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
        case MB_YESNO: buttons = {IDYES, IDNO}; break;
        case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
        case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
        default: buttons = {IDOK}; break;
    }
    if (type & MB_HELP) buttons.push_back(IDHELP);
    return buttons;
}

// A box nobody answered gives the answer that changes nothing, as its close
// box does: Cancel where offered, No to a Yes/No question (a Yes there
// would delete or replace what the question is about), else the first button.
INT dismissedMessageBoxAnswer(UINT type) {
    std::vector<INT> buttons = messageBoxButtons(type);
    auto offered = [&](INT answer) { return std::find(buttons.begin(), buttons.end(), answer) != buttons.end(); };
    if (offered(IDCANCEL)) return IDCANCEL;
    if (offered(IDNO)) return IDNO;
    return buttons.front();
}

void scriptMessageBoxAnswers(const std::vector<INT>& answers) {
    std::lock_guard lock(boxMutex);
    scripted.insert(scripted.end(), answers.begin(), answers.end());
}

void resetMessageBoxes() {
    std::lock_guard lock(boxMutex);
    scripted.clear();
    shown.clear();
    beeps.clear();
    ++generation;
}

std::vector<MessageBoxRecord> shownMessageBoxes() {
    std::lock_guard lock(boxMutex);
    return shown;
}

std::vector<UINT> heardMessageBeeps() {
    std::lock_guard lock(boxMutex);
    return beeps;
}

}  // namespace dx

namespace dx::user {

INT unattendedMessageBoxAnswer(UINT type) {
    std::lock_guard lock(boxMutex);
    return answerFor(type);
}

}  // namespace dx::user

DX_API INT MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) noexcept {
    try {
        // A box without a caption is captioned "Error", as Windows does.
        std::u16string caption = lpCaption ? std::u16string(dx::wideView(lpCaption)) : std::u16string(dx::interfaceText(u"Error"));
        std::u16string text = lpText ? std::u16string(dx::wideView(lpText)) : std::u16string();
        size_t index;
        unsigned shownIn;
        {
            // Recorded when it opens, so that boxes list in the order they were shown.
            std::lock_guard lock(dx::boxMutex);
            index = dx::shown.size();
            shownIn = dx::generation;
            dx::shown.push_back({hWnd, text, caption, uType, 0, GetCurrentThreadId()});
        }
        INT answer = dx::user::runMessageBoxDialog(hWnd, text.c_str(), caption.c_str(), uType);
        DWORD error = GetLastError();
        {
            std::lock_guard lock(dx::boxMutex);
            if (shownIn == dx::generation && index < dx::shown.size()) dx::shown[index].answer = answer;
        }
        SetLastError(error);
        return answer;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API INT MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) noexcept {
    return MessageBoxW(hWnd, lpText, lpCaption, uType);
}

DX_API BOOL MessageBeep(UINT uType) noexcept {
    try {
        std::lock_guard lock(dx::boxMutex);
        dx::beeps.push_back(uType);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
