// The model layer's message boxes, the language library's strings they
// show and a failed store shown with the system's text, and its warning
// items. A warning item
// watches one warning flag of the system-settings block: a conflict the
// settings core resolved leaves its flag at 1, and the item explains it once
// as its page loads, with the first text of its chain whose interlock check
// still holds, marking its information picture while the box is up.
#include "model_items.h"

#include <settings/interlock_checks.h>
#include <settings/setting_codes.h>
#include <win/sysinfo.h>
#include <win/resources.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <iterator>
#include <string>

namespace ps {

std::u16string languageString(HMODULE language, UINT id, int maxChars) {
    std::u16string text(static_cast<std::size_t>(maxChars) + 1, u'\0');
    const INT n = language ? LoadStringW(language, id, text.data(), maxChars + 1) : 0;
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// A failed store shown with the system's text, captioned as its window.
void showSystemError(HWND owner, DWORD error) noexcept {
    WCHAR text[512] = {};
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                       static_cast<DWORD>(std::size(text)), nullptr) == 0) {
        wsprintfW(text, u"%lu", static_cast<unsigned long>(error));
    }
    WCHAR caption[256] = {};
    GetWindowTextW(owner, caption, static_cast<int>(std::size(caption)));
    MessageBoxW(owner, text, caption, MB_OK | MB_ICONERROR);
}

namespace {

constexpr int kCaptionChars = 20;
constexpr std::size_t kTextChars = 512;
constexpr UINT kPictureMark = WM_USER + 3;  // wParam 1: the box is up, 0: gone

UINT boxStyle(LONG kind) { return kind == 1 ? MB_OK | MB_ICONINFORMATION : MB_OKCANCEL | MB_ICONINFORMATION; }

// One link of a warning's chain: check 0 always holds. A check with Letter
// texts uses them for a model whose default paper is Letter.
struct WarningStep {
    LONG check;
    UINT text, second;
    UINT letterText = 0, letterSecond = 0;
};

struct WarningRow {
    LONG eventId;
    DWORD flag;
    const WarningStep* steps;
    int count;
};

constexpr WarningStep k2Sided[] = {{5, 7388, 0}, {1, 7380, 7381}, {19, 7402, 0}, {0, kInformationString, 0}};
constexpr WarningStep kPamphlet[] = {{3, 7383, 7384, 7385, 7386}, {11, 7394, 0}, {82, 7391, 0}, {33, 7410, 0},
                                     {71, 7390, 0},             {0, kInformationString, 0}};
constexpr WarningStep kFinishing[] = {{5, 7388, 0}, {8, 7391, 0}, {38, 7416, 0}, {42, 7420, 0}, {0, kInformationString, 0}};
constexpr WarningStep kNUp[] = {{10, 7393, 0}, {0, kInformationString, 0}};
constexpr WarningStep kStaple[] = {{0, 7391, 0}};
constexpr WarningStep kTransparency[] = {{7, 7390, 0}, {6, 7389, 0}, {83, 7391, 0}, {0, kInformationString, 0}};
constexpr WarningStep kFitToPage[] = {{12, 7395, 0}, {0, kInformationString, 0}};
constexpr WarningStep kPaperSelection[] = {{0, 7388, 0}};
constexpr WarningStep kOutput[] = {{5, 7388, 0}, {7, 7390, 0}, {0, kInformationString, 0}};
constexpr WarningStep kDiffFirst[] = {{0, 7411, 0}};
constexpr WarningStep kTrayStatus[] = {{0, 7409, 0}};
constexpr WarningStep kPassthrough[] = {{0, 7412, 0}};
constexpr WarningStep kEuroCharacter[] = {{0, 7413, 0}};

template <std::size_t N>
consteval WarningRow row(LONG id, std::string_view flag, const WarningStep (&steps)[N]) {
    return WarningRow{id, ds::systemCode(flag), steps, static_cast<int>(N)};
}

constexpr WarningRow kWarnings[] = {
    row(1001, "iWarning2Sided", k2Sided),
    row(1002, "iWarningPamphlet", kPamphlet),
    row(1003, "iWarningFinishing", kFinishing),
    row(1004, "iWarningNUp", kNUp),
    row(1005, "iWarningStaple", kStaple),
    row(2001, "iWarningTransparency", kTransparency),
    row(2002, "iWarningFitToPage", kFitToPage),
    row(2003, "iWarningPaperSelection", kPaperSelection),
    row(2004, "iWarningOutput", kOutput),
    row(2005, "iWarningDiffFirst", kDiffFirst),
    row(2401, "iWarningGetTrayStatus", kTrayStatus),
    row(3002, "iWarningPassthrough", kPassthrough),
    row(3003, "iWarningEuroCharacter", kEuroCharacter),
    row(5001, "WarningAutoConfiguration", kTrayStatus),
};

// The picture shows, marked, while the box is up, hidden or not as before
// once it is gone.
void markPicture(HWND picture, WPARAM on, bool& wasHidden) {
    if (picture == nullptr) return;
    if (on) {
        wasHidden = IsWindowVisible(picture) == FALSE;
        if (wasHidden) ShowWindow(picture, SW_SHOWNA);
    }
    SendMessageW(picture, kPictureMark, on, 0);
    if (!on && wasHidden) ShowWindow(picture, SW_HIDE);
    RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// A different first page and interleaved sheets are fed from a drawer or
// the bypass unit. Without either, a press of "Papel diferente" or
// "Separadores" raises the first page's warning, so that the page says why
// the dialog's boxes wait disabled before the dialog opens.
constexpr LONG kFeederWarningEvent = 2005;
void raiseFeederWarning(const ItemCall& call, const ds::SettingsView& s, DWORD flag) {
    ModelSheetState& sheet = sheetStateOf(call.event->control);
    const LONG presses = s.read32(ds::systemCode("DiffButton")) + s.read32(ds::systemCode("InterleaveButton"));
    const bool pressed = sheet.feederButtonPresses >= 0 && presses != sheet.feederButtonPresses;
    sheet.feederButtonPresses = presses;
    if (pressed && s.read32(ds::printerCode("iDrawerUnit")) == 0 && s.read32(ds::printerCode("fBypassUnit")) == 0)
        s.write32(flag, 1);
}

}  // namespace

LONG piMessageBox2(HWND owner, HMODULE language, UINT id, UINT second, LONG kind) noexcept {
    if (kind != 1 && kind != 2) return 1;
    const std::u16string caption = languageString(language, kInformationString, kCaptionChars);
    std::u16string text = languageString(language, id);
    if (second != 0) text += languageString(language, second);
    if (text.size() > kTextChars) text.resize(kTextChars);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), boxStyle(kind)) == IDCANCEL ? 0 : 1;
}

LONG piMessageBox(HWND owner, HMODULE language, UINT id, LONG kind) noexcept {
    return piMessageBox2(owner, language, id, 0, kind);
}

LONG piItemWarningBox(uic::ItemEvent& event, HMODULE language, UINT id, UINT second, LONG kind) noexcept {
    const HWND owner = event.control ? GetParent(event.control) : nullptr;
    const HWND picture = owner ? GetDlgItem(owner, event.controlId + 1) : nullptr;
    bool hidden = false;
    markPicture(picture, 1, hidden);
    const LONG answer = piMessageBox2(owner, language, id, second, kind);
    markPicture(picture, 0, hidden);
    return answer;
}

LONG warningItem(const ItemCall& call) noexcept {
    for (const WarningRow& w : kWarnings) {
        if (w.eventId != call.event->eventId) continue;
        if (call.event->code != uic::IE_QUERYLOAD) return 0;
        const ds::SettingsView s = ds::hostView(*call.host, call.settings);
        if (w.eventId == kFeederWarningEvent) raiseFeederWarning(call, s, w.flag);
        if (s.read32(w.flag) != 1) return 1;
        s.write32(w.flag, 0);
        // The region is the model's: read from its defaults rather than kept
        // in the settings, where opening the Main page would change them.
        const ds::SettingsView defaults = ds::hostView(*call.host, call.host->pDefaults);
        const bool letter = call.host->pDefaults != nullptr && defaults.read32(ds::devmodeCode("iPaperSize")) == 6;
        for (int i = 0; i < w.count; ++i) {
            const WarningStep& step = w.steps[i];
            if (step.check != 0 && ds::piCheckInterlock(step.check, s) == 0) continue;
            const bool useLetter = letter && step.letterText != 0;
            piItemWarningBox(*call.event, call.host->hLangModule, useLetter ? step.letterText : step.text,
                             useLetter ? step.letterSecond : step.second, 1);
            break;
        }
        return 1;
    }
    return 0;
}

}  // namespace ps
