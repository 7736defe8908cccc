// dorvax print's answers to the questions a job asks at StartDoc, given as
// input to the real job control dialog and the real message boxes.
#include "print_answers.h"
#include "error_text.h"
#include "sheet_steps.h"

#include <dx/text.h>
#include <dx/window_system.h>
#include <settings/field_layout.h>
#include <settings/macro_info.h>
#include <settings/printer_settings.h>
#include <settings/setting_codes.h>
#include <win/files.h>
#include <win/memory.h>
#include <win/spooler.h>
#include <win/user.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace dorvax {
namespace {

// The job control dialog's controls.
constexpr int kRetentionFirst = 8602;  // normal; hold, confidential and proof follow
constexpr int kPinEdit = 8607;
constexpr int kNotifyBox = 8608;
constexpr int kAccountEdit = 8610;
constexpr int kUserEdit = 8613;
constexpr int kJobEdit = 8615;

struct OpenedPrinter {
    HANDLE handle = nullptr;
    ~OpenedPrinter() {
        if (handle) ClosePrinter(handle);
    }
};

// The units the printer has, as its properties store them.
struct PrinterUnits {
    bool hardDisk = false, scanner = false;
};

PrinterUnits printerUnits(const std::u16string& printer) {
    PrinterUnits units;
    std::u16string name = printer;
    OpenedPrinter opened;
    if (!OpenPrinterW(name.data(), &opened.handle, nullptr)) return units;
    DWORD size = 0;
    if (!dsReadPrinterSettings(opened.handle, &size, nullptr, 0) || size < ds::kPrinterBlockSize) return units;
    std::vector<BYTE> area(size);
    if (!dsReadPrinterSettings(opened.handle, &size, area.data(), size)) return units;
    auto flag = [&](const ds::PlacedField& f) {
        LONG value = 0;
        std::memcpy(&value, area.data() + f.offset, sizeof value);
        return value != 0;
    };
    units.hardDisk = flag(ds::printerField("fCopierUnit"));
    units.scanner = flag(ds::printerField("fScannerUnit"));
    return units;
}

bool isDirectory(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The form overlay the printer's next job is to be captured into: the
// stored creation whose file does not exist yet; empty when none.
std::u16string pendingCapture(const std::u16string& printer) {
    LPWSTR stored = piGetMacroCreateName(printer.c_str());
    std::u16string name = stored != nullptr ? std::u16string(stored) : std::u16string();
    if (stored != nullptr) GlobalFree(stored);
    if (name.empty() || GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
    // As the driver takes it: only a file below the printer's overlay
    // directory, reached through no link and no device, is a creation.
    std::u16string printerName = printer;
    OpenedPrinter opened;
    if (!OpenPrinterW(printerName.data(), &opened.handle, nullptr) || !ds::checkedOverlayPath(opened.handle, name))
        return {};
    return name;
}

std::u16string directoryOf(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

LONG storedRetention(const std::vector<BYTE>& devmode) {
    constexpr ds::PlacedField field = ds::devmodeField("iRetentionList");
    LONG value = 0;
    if (devmode.size() >= field.offset + sizeof value) std::memcpy(&value, devmode.data() + field.offset, sizeof value);
    return value >= 0 && value < 4 ? value : 0;
}

std::string retentionText(LONG retention) { return std::string("retention=") + kRetentionNames[retention]; }

// The job's retention is the one given, else the one its settings keep;
// a held or confidential job needs the PIN, which no stored setting keeps.
bool checkJobControl(const std::u16string& printer, const JobControlAnswer& answer, const std::vector<BYTE>& devmode,
                     std::string& error) {
    const PrinterUnits units = printerUnits(printer);
    const LONG retention = answer.retention >= 0 ? answer.retention : storedRetention(devmode);
    const bool kept = units.hardDisk && (retention == 1 || retention == 2);
    if (!answer.given) {
        if (kept)
            error = "the printer's settings keep the job (" + retentionText(retention) +
                    ") and its PIN is never stored: give it with --job-control pin=NNNNN";
        return !kept;
    }
    if (retention > 0 && !units.hardDisk && answer.retention > 0) {
        error = "--job-control " + retentionText(retention) + ": " + dx::utf16ToUtf8(printer) +
                " has no hard disk unit to keep the job (tick it in the printer properties)";
    } else if (kept && !answer.pinGiven) {
        error = "--job-control " + retentionText(retention) + ": a held or confidential job needs its PIN (pin=NNNNN)";
    } else if (answer.pinGiven && (retention == 0 || !units.hardDisk)) {
        // The dialog takes a PIN only for a job the printer keeps.
        error = "--job-control pin=" + quotedValue(answer.pin) + ": a PIN is for a job the printer keeps (retention=hold, "
                "confidential or proof)";
    } else if (answer.job.size() > (units.scanner ? kLongJobChars : kJobChars)) {
        error = "--job-control job=" + quotedValue(answer.job) + ": too long, at most " +
                std::to_string(units.scanner ? kLongJobChars : kJobChars) + " characters on " + dx::utf16ToUtf8(printer);
    }
    return error.empty();
}

// The box's buttons: its Yes and No, and Cancel when it has one.
bool isQuestionBox(HWND modal) { return GetDlgItem(modal, IDYES) != nullptr && GetDlgItem(modal, IDNO) != nullptr; }

// A message box that only tells: its text, and no Yes to press.
constexpr int kMessageText = 0xFFFF;
bool isNoticeBox(HWND modal) { return GetDlgItem(modal, kMessageText) != nullptr && !isQuestionBox(modal); }

bool isJobControlDialog(HWND modal) {
    return GetDlgItem(modal, kPinEdit) != nullptr && GetDlgItem(modal, kAccountEdit) != nullptr &&
           GetDlgItem(modal, kJobEdit) != nullptr;
}

INT buttonFor(HWND box, QuestionAnswer answer) {
    const bool offersCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    switch (answer) {
        case QuestionAnswer::yes: return IDYES;
        case QuestionAnswer::no: return IDNO;
        default: return offersCancel ? IDCANCEL : IDNO;
    }
}

std::u16string windowText(HWND window) {
    WCHAR text[512] = {};
    const int n = GetWindowTextW(window, text, 512);
    return std::u16string(text, static_cast<std::size_t>(std::max(n, 0)));
}

SheetStep step(const char* verb, int control, const std::string& text = {}) {
    return SheetStep{verb, std::to_string(control), text};
}

}  // namespace

struct PrintTimeAnswers::State {
    std::u16string printer;
    PrintAnswers answers;
    std::u16string pending;
    dx::ModalIdleHook before;
    std::vector<SheetStep> steps;
    std::size_t next = 0;
    int phase = 0;
    bool planned = false, confirmed = false;
    HWND answeredBox = nullptr;
    int clicks = 0;
    std::vector<std::pair<std::u16string, INT>> asked;  // each box's caption and the button pressed
    std::vector<HWND> noticed;                          // the boxes no answer serves, once each
    std::vector<std::string> notices;
    std::string error;

    // The user's input to the job control dialog, in the order a person goes
    // through it, ending with OK.
    void plan(HWND dialog) {
        const JobControlAnswer& a = answers.jobControl;
        HWND first = GetDlgItem(dialog, kRetentionFirst + std::max<LONG>(a.retention, 0));
        if (a.retention >= 0 && first != nullptr && IsWindowEnabled(first)) steps.push_back(step("click", kRetentionFirst + a.retention));
        if (a.pinGiven) steps.push_back(step("type", kPinEdit, a.pin));
        if (a.notify >= 0 && (SendDlgItemMessageW(dialog, kNotifyBox, BM_GETCHECK, 0, 0) == BST_CHECKED) != (a.notify == 1))
            steps.push_back(step("click", kNotifyBox));
        if (a.accountGiven) steps.push_back(step("type", kAccountEdit, a.account));
        if (a.userGiven) steps.push_back(step("type", kUserEdit, a.user));
        if (a.jobGiven) steps.push_back(step("type", kJobEdit, a.job));
        steps.push_back(step("click", IDOK));
        planned = true;
    }

    // Before OK: the dialog shows what was asked of it, else the job is not
    // the one asked for and OK is not pressed.
    bool showsTheAnswer(HWND dialog) {
        const LONG notify = answers.jobControl.notify;
        if (notify < 0 || (SendDlgItemMessageW(dialog, kNotifyBox, BM_GETCHECK, 0, 0) == BST_CHECKED) == (notify == 1))
            return true;
        error = std::string("its notify box stayed ") + (notify == 1 ? "clear" : "ticked") + " (notify=" +
                std::to_string(notify) + ")";
        return false;
    }

    bool jobControl(HWND dialog) {
        if (!planned) plan(dialog);
        if (next >= steps.size() || !error.empty()) return false;
        if (next + 1 == steps.size() && phase == 0 && !showsTheAnswer(dialog)) return false;
        bool again = false;
        if (!performStep(dialog, steps[next], phase, again, error)) return false;
        phase = again ? phase + 1 : 0;
        if (!again && ++next == steps.size()) confirmed = true;
        return true;
    }

    bool question(HWND box) {
        // A click not yet taken is given again, a few times at most.
        if (box == answeredBox && ++clicks > 3) return false;
        if (box != answeredBox) {
            answeredBox = box;
            clicks = 0;
            asked.emplace_back(windowText(box), buttonFor(box, answers.question));
        }
        bool again = false;
        std::string ignored;
        return performStep(box, step("click", asked.back().second), 0, again, ignored);
    }

    void notice(HWND box) {
        if (std::find(noticed.begin(), noticed.end(), box) != noticed.end()) return;
        noticed.push_back(box);
        std::string text = dx::utf16ToUtf8(windowText(box)) + ": " + dx::utf16ToUtf8(windowText(GetDlgItem(box, kMessageText)));
        std::replace(text.begin(), text.end(), '\n', ' ');
        notices.push_back(text);
    }

    bool operator()(HWND modal) {
        if (answers.jobControl.given && isJobControlDialog(modal)) return jobControl(modal);
        if (isQuestionBox(modal)) return question(modal);
        if (isNoticeBox(modal)) notice(modal);
        return before ? before(modal) : false;
    }
};

bool prepareAnswers(const std::u16string& printer, const PrintAnswers& answers, std::vector<PrivateSetting>& settings,
                    std::string& error) {
    // The driver asks with the job control dialog at StartDoc.
    if (answers.jobControl.given) settings.push_back({ds::devmodeCode("iQueryConfidential"), 1});
    const std::u16string pending = pendingCapture(printer);
    if (answers.question == QuestionAnswer::yes && !pending.empty() && !isDirectory(directoryOf(pending))) {
        error = "cannot capture the form overlay into " + dx::utf16ToUtf8(pending) + ": the overlay directory " +
                dx::utf16ToUtf8(directoryOf(pending)) + " does not exist";
        return false;
    }
    return true;
}

bool checkJobIdentity(const std::u16string& printer, const PrintAnswers& answers, const std::vector<BYTE>& devmode,
                      std::string& error) {
    return checkJobControl(printer, answers.jobControl, devmode, error);
}

PrintTimeAnswers::PrintTimeAnswers(const std::u16string& printer, const PrintAnswers& answers)
    : state_(new State{printer, answers, pendingCapture(printer), {}, {}, 0, 0, false, false, nullptr, 0, {}, {}, {}, {}}) {
    State* state = state_;
    state->before = dx::setModalIdleHook([state](HWND modal) { return (*state)(modal); });
}

PrintTimeAnswers::~PrintTimeAnswers() {
    dx::setModalIdleHook(state_->before);
    delete state_;
}

std::u16string PrintTimeAnswers::capturedInto() const {
    const std::u16string& pending = state_->pending;
    const bool yes = std::any_of(state_->asked.begin(), state_->asked.end(),
                                 [](const auto& box) { return box.second == IDYES; });
    if (pending.empty() || !yes || GetFileAttributesW(pending.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    return pending;
}

std::string PrintTimeAnswers::cancelledBy() const {
    for (const auto& [caption, button] : state_->asked) {
        if (button != IDCANCEL) continue;
        const bool dropped = !state_->pending.empty() && pendingCapture(state_->printer).empty();
        return "the job was cancelled at the question \"" + dx::utf16ToUtf8(caption) + "\"" +
               (dropped ? ", the form overlay creation dropped" : "") + " (--answer yes or --answer no answers it)";
    }
    return {};
}

std::vector<std::string> PrintTimeAnswers::unansweredBoxes() const { return state_->notices; }

std::string PrintTimeAnswers::error() const {
    if (!state_->answers.jobControl.given || state_->confirmed) return {};
    if (!state_->error.empty()) return "the job control dialog: " + state_->error;
    return "the job control dialog did not come at StartDoc";
}

}  // namespace dorvax
