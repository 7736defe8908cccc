// The paper, finishing and configuration item events: the dispatch by
// event id, what every row shares (its settings, its defaults, its
// questions) and the confirmation a paper change asks for.
#include "items/model_items.h"
#include "paper_items.h"
#include "status_monitor/status_monitor.h"
#include "user_settings/user_settings_slots.h"

#include <settings/interlock_checks.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <cstring>

namespace ps {
namespace {

constexpr DWORD kDuplex = ds::devmodeCode("iDuplex");
constexpr DWORD kStaple = ds::devmodeCode("iStaple");
constexpr DWORD kPunch = ds::devmodeCode("iPunch");
constexpr DWORD kPaperSource = ds::devmodeCode("iPaperSource");
constexpr DWORD kPaperOutput = ds::devmodeCode("iPaperOutput");
constexpr DWORD kJFOption = ds::devmodeCode("iJFOption");
constexpr DWORD kMediaType = ds::devmodeCode("iMediaType");
constexpr DWORD kPaperSize = ds::devmodeCode("iPaperSize");
constexpr DWORD kMultiPaper = ds::devmodeCode("iMultiPaperInd");

constexpr LONG kBoxOkCancel = 2;
constexpr LONG kBoxOk = 1;

// Widens the narrow text one char at a time, which is enough because a decimal number holds only
// ASCII digits and perhaps a minus sign.
std::u16string digits(LONG value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

// The seven settings a refused paper change gives back.
struct KeptPaperSettings {
    // Position in this list is the only link between a code and its saved value, so the
    // constructor and restore must walk it in the same order. A new code also means changing the
    // size of values and both loop limits.
    static constexpr DWORD kCodes[] = {kDuplex, kStaple, kPunch, kPaperSource, kPaperOutput, kJFOption, kMediaType};
    LONG values[7];

    explicit KeptPaperSettings(const ds::SettingsView& s) {
        for (int i = 0; i < 7; ++i) values[i] = s.read32(kCodes[i]);
    }
    void restore(const ds::SettingsView& s) const {
        for (int i = 0; i < 7; ++i) s.write32(kCodes[i], values[i]);
    }
};

void oneSidedJob(const ds::SettingsView& s) {
    // The old duplex value has to be tested before the next line clears it. In the other order the
    // comparison with 3 could not succeed and kJFOption would keep its value.
    if (s.read32(kDuplex) == 3) s.write32(kJFOption, 0);
    s.write32(kDuplex, 0);
    s.write32(ds::devmodeCode("fDiffFirstDuplex"), 0);
}

// One question of the confirmation: its check, its text and what OK does.
struct PaperQuestion {
    // Passed to piCheckInterlock; a result other than 0 means the question must be asked.
    LONG check;
    UINT (*text)(const ds::SettingsView&);
    void (*accept)(const ds::SettingsView&);
};

UINT fixed7382(const ds::SettingsView&) { return kNotDuplexPaperString; }
// The one question whose wording depends on the settings, which is why every text entry is a
// function taking the view rather than a plain string id.
UINT bookletText(const ds::SettingsView& s) {
    return s.read32(ds::devmodeCode("iPamphlet")) == 0 ? kNoTiledBookletString : kNoTwoInOneString;
}
UINT fixed7392(const ds::SettingsView&) { return kNoFinishingPaperString; }
UINT fixed7398(const ds::SettingsView&) { return kSourceRefusesPaperString; }
UINT fixed7404(const ds::SettingsView&) { return kMediaRefusesPaperString; }
UINT fixed7399(const ds::SettingsView&) { return kOutputRefusesPaperString; }

void noFinishing(const ds::SettingsView& s) {
    s.write32(kStaple, 0);
    s.write32(kPunch, 0);
    ds::piSetDefaultOutputTray(s);
}
void automaticSource(const ds::SettingsView& s) { s.write32(kPaperSource, 0); }
void automaticMedia(const ds::SettingsView& s) {
    s.write32(kMediaType, 0);
    s.write32(ds::devmodeCode("iInterleaveType"), 0);
    s.write32(ds::devmodeCode("iDiffFirstPaperType"), 0);
}

// Asked from top to bottom. Each check runs on settings that the rows accepted before it may have
// changed, so moving a row can change which later questions appear.
constexpr PaperQuestion kPaperQuestions[] = {
    {2, fixed7382, oneSidedJob},           {4, bookletText, oneSidedJob},
    {9, fixed7392, noFinishing},           {15, fixed7398, automaticSource},
    {21, fixed7404, automaticMedia},       {16, fixed7399, ds::piSetDefaultOutputTray},
};

using Row = LONG (*)(const PaperEvent&);

struct PaperRow {
    // Both ends are inclusive, and the first matching row wins. The ranges do not overlap: 2031
    // goes to paperPageItem, 2112 to paperDialogItem, and an id between them, such as 2050,
    // matches no row and is answered with 0.
    LONG first, last;  // event ids
    Row handler;
};

constexpr PaperRow kPaperRows[] = {
    {1014, 1032, mainPageItem},
    {2013, 2031, paperPageItem},
    {2112, 2502, paperDialogItem},
    {3021, 3033, unitItem},
    {5012, 5026, unitItem},
};

LONG trayDialogItem(const ItemCall& call) {
    switch (call.event->eventId) {
    case 5103: return trayDialogSourceChoice(call);
    case 5106: return trayDialogDefaults(call);
    default: return 0;
    }
}

}  // namespace

// Gives the sheet that holds two pages of size p side by side, so A5 pages go on A4. A size
// without an entry comes back unchanged, so callers cannot tell from the result alone that no
// larger sheet was found.
LONG tiledBookletSheet(LONG p) noexcept {
    using namespace paper;
    switch (p) {
    case kA4: return kA3;
    case kA5: return kA4;
    case kB5: return kB4;
    case kLetter: return kLedger;
    case kInvoice: return kLetter;
    case k16K: return k8K;
    default: return p;
    }
}

std::u16string customSizeText(LONG width, LONG height, LONG units) {
    // One missing dimension replaces both, so the text never mixes a given width with a minimum
    // height.
    if (width == 0 || height == 0) {
        width = kMinimumCustomWidth;
        height = kMinimumCustomHeight;
    }
    if (units == 1) {
        // Sizes are in 300ths of an inch and become hundredths here, rounded by MulDiv. A width of
        // 2550 gives 850 and prints as 8.50.
        const LONG w = MulDiv(width, 100, 300), h = MulDiv(height, 100, 300);
        // The two decimals are written as separate digits to keep a leading zero: 805 prints as
        // 8.05, where digits(w % 100) would give 8.5.
        return digits(w / 100) + u"." + digits(w / 10 % 10) + digits(w % 10) + u" x " + digits(h / 100) + u"." +
               digits(h / 10 % 10) + digits(h % 10) + u" in";
    }
    // Here the unit is a tenth of a millimetre, so one decimal is enough: 2550 becomes 2159 and
    // prints as 215.9.
    const LONG w = MulDiv(width, 254, 300), h = MulDiv(height, 254, 300);
    return digits(w / 10) + u"." + digits(w % 10) + u" x " + digits(h / 10) + u"." + digits(h % 10) + u" mm";
}

// Returns 1 when no check objects or every question is accepted, and 0 at the first refusal. The
// paper size is not among the kept settings, so restore does not put it back.
LONG piConfirmPaperChange(LONG, HWND page, const ds::HostObject& host, BYTE* settings) noexcept {
    const ds::SettingsView s = ds::hostView(host, settings);
    // Must be taken before the loop, because accept functions write to the same settings.
    const KeptPaperSettings kept(s);
    const HWND owner = page ? GetParent(page) : nullptr;
    for (const PaperQuestion& q : kPaperQuestions) {
        if (ds::piCheckInterlock(q.check, s) == 0) continue;
        if (piMessageBox(owner, host.hLangModule, q.text(s), kBoxOkCancel) == 0) {
            // Also takes back what earlier answers did to the kept settings. If the duplex
            // question was accepted and the paper source question is then refused, the old duplex
            // value returns.
            kept.restore(s);
            return 0;
        }
        q.accept(s);
    }
    return 1;
}

// --- PaperEvent ---------------------------------------------------------------

PaperEvent::PaperEvent(const ItemCall& call) noexcept
    : call_(call), view_(ds::hostView(*call.host, call.settings)),
      defaults_(ds::hostView(*call.host, call.host->pDefaults)) {}

HWND PaperEvent::page() const {
    // The control may already be destroyed when the event is handled, so its handle is tested
    // before its parent is asked for.
    const HWND control = call_.event->control;
    return control && IsWindow(control) ? GetParent(control) : nullptr;
}

HWND PaperEvent::owner() const {
    const HWND p = page();
    return p ? GetParent(p) : nullptr;
}

// Yields the item data of the selected entry, not its index. On false, out is left untouched.
bool PaperEvent::selection(LONG* out) const {
    const HWND box = call_.event->control;
    if (box == nullptr || !IsWindow(box)) return false;
    const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected.
    if (index < 0) return false;
    const LRESULT data = SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // Item data of -1 looks the same as CB_ERR, so list entries cannot use -1 as their value.
    if (data == CB_ERR) return false;
    *out = static_cast<LONG>(data);
    return true;
}

// Turns a radio group into a zero-based value. The buttons need consecutive ids starting at the
// event's controlId: with controlId 1200 and three buttons, 1202 gives 2 and 1203 is rejected. On
// false, out is left untouched.
bool PaperEvent::radioValue(LONG buttons, LONG* out) const {
    const uic::ItemEvent& e = *call_.event;
    if (e.control == nullptr || !IsWindow(e.control)) return false;
    LONG clicked = -1;
    if (e.data != nullptr) {
        // When the event carries data, it must point to at least a LONG holding the id of the
        // clicked button; the check marks are then not consulted.
        std::memcpy(&clicked, e.data, sizeof clicked);
    } else {
        const HWND p = GetParent(e.control);
        for (LONG j = 0; p && j < buttons; ++j)
            if (IsDlgButtonChecked(p, static_cast<int>(e.controlId + j)) == BST_CHECKED) clicked = e.controlId + j;
    }
    const LONG value = clicked - e.controlId;
    if (clicked < 0 || value < 0 || value >= buttons) return false;
    *out = value;
    return true;
}

LONG PaperEvent::ask(UINT text, HWND boxOwner) const {
    return piMessageBox(boxOwner, call_.host->hLangModule, text, kBoxOkCancel);
}

void PaperEvent::tell(UINT text, UINT second) const {
    piMessageBox2(owner(), call_.host->hLangModule, text, second, kBoxOk);
}

bool PaperEvent::watermark() const {
    // A missing block and a first word of 0 both count as no watermark.
    const BYTE* block = watermarkWords(*call_.host, call_.settings);
    return block != nullptr && blockWord(block, 0) != 0;
}

bool PaperEvent::layoutWork() const {
    return get(ds::devmodeCode("iMultiImage")) != 0 || booklet() || fitToPage() || watermark();
}

void PaperEvent::passThroughOff() const {
    set(ds::devmodeCode("fPassThrough"), 0);
    set(ds::devmodeCode("fEnableCharSubst"), 1);
}

// Only ever switches pass-through on. While layout work remains it leaves both flags as they are,
// so a caller that has just added such work needs passThroughOff to clear it.
void PaperEvent::passThroughRule() const {
    if (layoutWork()) return;
    set(ds::devmodeCode("fPassThrough"), 1);
    set(ds::devmodeCode("fEnableCharSubst"), 0);
}

void PaperEvent::oneSided() const { oneSidedJob(view_); }
void PaperEvent::defaultOutputTray() const { ds::piSetDefaultOutputTray(view_); }
void PaperEvent::trayMatch(DWORD paperCode) const { ds::piUpdateTrayMatch(get(paperCode), view_); }
void PaperEvent::trayMatchPaper(LONG p) const { ds::piUpdateTrayMatch(p, view_); }
// With fit to page the tray is matched against kMultiPaper instead of the paper size setting.
void PaperEvent::trayMatchInUse() const { trayMatch(fitToPage() ? kMultiPaper : kPaperSize); }

void PaperEvent::dropRefusedFinishing() const {
    const LONG staple = get(kStaple);
    // Keeps the output tray as it is when nothing was refused, even if staple and punch were both
    // 0 from the start.
    bool dropped = false;
    if ((staple == 1 && ds::piCheckRuleSet(0, view_) == 0) || (staple == 2 && ds::piCheckRuleSet(1, view_) == 0) ||
        ds::stapleRefused(view_)) {
        set(kStaple, 0);
        dropped = true;
    }
    if (get(kPunch) == 1 && (ds::piCheckRuleSet(2, view_) != 0 || ds::punchRefused(view_))) {
        set(kPunch, 0);
        dropped = true;
    }
    // A staple or punch that stays keeps the tray that finishes it.
    if (dropped && get(kStaple) == 0 && get(kPunch) == 0) defaultOutputTray();
}

// --- The dispatch -------------------------------------------------------------

LONG piPaperItemEvent(const ItemCall& call) noexcept {
    // Needed before any handler runs, since the PaperEvent constructor dereferences the host and
    // its methods dereference the event.
    if (call.event == nullptr || call.host == nullptr || call.settings == nullptr) return 0;
    const LONG id = call.event->eventId;
    LONG answer = 0;
    // These two ids lie outside every row's range and are handled apart because their handlers
    // take the ItemCall itself, not a PaperEvent.
    if (id == 5103 || id == 5106) {
        answer = trayDialogItem(call);
    } else {
        for (const PaperRow& row : kPaperRows) {
            if (id < row.first || id > row.last) continue;
            answer = row.handler(PaperEvent(call));
            break;
        }
    }
    // The HostObject travels with the event: the settings' slot for it holds
    // 0 once this layer has taken one.
    if (answer != 0) {
        // An answer of 0 leaves the slot alone. The length passed to address and the length
        // cleared must stay equal, and a null address skips the write.
        if (BYTE* at = ds::hostView(*call.host, call.settings).address(ds::devmodeCode("lpmcb"), 8))
            std::memset(at, 0, 8);
    }
    return answer;
}

}  // namespace ps
