// Interlocks as a person meets them: on a root the package is installed
// into, the option units are set in the printer properties, then a choice
// the model's rules forbid is made in the printing preferences by the
// injected input of `dorvax sheet --do`. The warning the sheet shows must be
// the language library's text; after it the pages show a consistent
// setting, the DEVMODE OK hands back keeps it through the driver's merge, and
// the job `dorvax print` makes from it as the printer's default carries the
// setting that was kept, not the forbidden one. A picture of each warning
// and of the page after it goes under test-output/interlocks/.
#include "job_checks.h"
#include "model_cases.h"
#include "sheet_steps.h"

#include <dx/messagebox.h>
#include <dx/text.h>
#include <dx/window_system.h>
#include <dxtest/command.h>
#include <dxtest/root.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <win/commctrl.h>
#include <win/devmode.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/resources.h>
#include <win/spooler.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<BYTE>;

constexpr char16_t kLanguageLibrary[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
constexpr UINT kCaption = 7379;  // "Información", every model warning's caption

// A warning the steps raise, and the button the person presses on it.
struct Warning {
    UINT text;
    UINT second;  // 0: a text of one part
    int answer;   // IDOK or IDCANCEL
};

// What a control on a page shows after the warning: a list's chosen entry,
// or "checked" / "unchecked" for a button.
struct Look {
    const char* page;
    int control;
    const char* shows;
};

// A private setting of the DEVMODE, and a value OK hands back in it.
struct Setting {
    const char* name;
    DWORD code;
};
consteval Setting setting(std::string_view name) { return {name.data(), ds::devmodeCode(name)}; }
struct Kept {
    Setting setting;
    LONG value;
};
consteval Kept kept(std::string_view name, LONG value) { return {setting(name), value}; }

// The settings the interlock rules bind: the driver's merge and
// normalisation of a DEVMODE the sheet handed back leave each as it is (the
// merge claims the public paper fields and the paper's own size for the
// paper the settings name, which the sheet leaves to it).
const Setting kInterlocked[] = {
    setting("iPaperSize"),   setting("iMultiPaperInd"),      setting("fFitToPageCheckBox"),  setting("iOrientation"),
    setting("iDuplex"),      setting("iPamphlet"),           setting("iMultiImage"),         setting("iStaple"),
    setting("iPunch"),       setting("iBindingEdge"),        setting("iPaperSource"),        setting("iMediaType"),
    setting("iPaperOutput"), setting("iJFOption"),           setting("fDiffFirstPaperCheckBox"),
    setting("iDiffFirstPaperType"), setting("fDiffFirstDuplex"), setting("fIleaveCheckBox"), setting("iInterleaveType"),
};

struct InterlockCase {
    const char* name;
    const ds::ModelRecord* record;  // the first printer of this model description
    std::vector<SheetStep> units;   // on the printer properties' Configuration page, then OK
    std::vector<SheetStep> steps;   // in the printing preferences
    std::vector<Warning> warnings;  // in the order they come
    std::vector<Look> looks;
    std::vector<Kept> kept;
    std::vector<std::string> pjl;  // lines the printed job's PJL header carries
    const char* pageSize;          // the job's page size, as its setpagedevice gives it
};

void PrintTo(const InterlockCase& c, std::ostream* os) { *os << c.name; }

SheetStep page(const char* title) { return {"page", title, ""}; }
SheetStep click(const char* id) { return {"click", id, ""}; }
SheetStep check(const char* id) { return {"check", id, ""}; }
SheetStep choose(const char* id, const char* entry) { return {"choose", id, entry}; }

const std::vector<SheetStep> kFinisher = {page("Configuración"), click("5011")};
const std::vector<SheetStep> kDuplexUnit = {page("Configuración"), check("5015")};
const std::vector<SheetStep> kPunchUnit = {page("Configuración"), choose("5014", "VX-HK4A")};

const std::vector<SheetStep> kSaddleFinisher = {page("Configuración"), check("5012")};
// The finisher and a drawer: the interleaved sheets are fed from a tray.
const std::vector<SheetStep> kFinisherAndDrawer = {page("Configuración"), click("5011"), click("5004")};

const char kLetter[] = "[612 792]";  // the paper the models start with
const char kA5[] = "[420 595]";

const InterlockCase kCases[] = {
    // A staple chosen on Letter (the finisher first says how much it staples),
    // then A5, which the finisher cannot staple: OK drops the staple and
    // sends the sheets to the finisher's upper tray.
    {"staple-then-a5-ok",
     &ds::kModelRecordA,
     kFinisher,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), choose("2005", "A5")},
     {{7422, 0, IDOK}, {7392, 0, IDOK}},
     {{"Principal", 1023, "Ninguno"}, {"Papel", 2005, "A5"}},
     {kept("iStaple", 0), kept("iPaperSize", 2), kept("iPaperOutput", 2)},
     {"@PJL SET JOBSTAPLE=STAPLENON", "@PJL SET OUTTRAY=TRAY4"},
     kA5},
    // The same, cancelled: the paper goes back to Letter and the staple stays.
    {"staple-then-a5-cancel",
     &ds::kModelRecordB,
     kFinisher,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), choose("2005", "A5")},
     {{7422, 0, IDOK}, {7392, 0, IDCANCEL}},
     {{"Principal", 1023, "1 grapa"}, {"Papel", 2005, "Carta"}},
     {kept("iStaple", 1), kept("iPaperSize", 6), kept("iPaperOutput", 3)},
     {"@PJL SET JOBSTAPLE=STAPLELEFT", "@PJL SET OUTTRAY=TRAY5"},
     kLetter},
    // The saddle finisher's note is a text of two parts; A5 then refuses
    // its staple as the finisher's: OK sends the sheets to the centre tray.
    {"saddle-staple-then-a5",
     &ds::kModelRecordE,
     {page("Configuración"), check("5012")},
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), choose("2005", "A5")},
     {{7423, 7424, IDOK}, {7392, 0, IDOK}},
     {{"Principal", 1023, "Ninguno"}, {"Papel", 2005, "A5"}, {"Papel", 2022, "Bandeja central"}},
     {kept("iStaple", 0), kept("iPaperSize", 2), kept("iPaperOutput", 0)},
     {"@PJL SET JOBSTAPLE=STAPLENON", "@PJL SET OUTTRAY=TRAY1"},
     kA5},
    // A5 first, then a staple: the staple list falls back to none.
    {"a5-then-staple",
     &ds::kModelRecordG,
     kFinisher,
     {page("Papel"), choose("2005", "A5"), page("Principal"), choose("1023", "1 grapa")},
     {{7422, 0, IDOK}},
     {{"Principal", 1023, "Ninguno"}, {"Papel", 2005, "A5"}},
     {kept("iStaple", 0), kept("iPaperSize", 2)},
     {"@PJL SET JOBSTAPLE=STAPLENON"},
     kA5},
    // Two-sided, then transparencies, which print on one side only.
    {"duplex-then-transparency",
     &ds::kModelRecordC,
     kDuplexUnit,
     {page("Principal"), click("1007"), page("Papel"), choose("2019", "Transparencia")},
     {{7403, 0, IDOK}},
     {{"Principal", 1006, "checked"}, {"Principal", 1007, "unchecked"}, {"Papel", 2019, "Transparencia"}},
     {kept("iDuplex", 0), kept("iMediaType", 9)},
     {"@PJL SET DUPLEX=OFF", "@PJL SET PAPERTYPE=TRANSPARENCY"},
     kLetter},
    // A booklet on Letter (its sheets Ledger), then Ledger, which no larger
    // sheet takes: OK prints the job one-sided.
    {"booklet-then-ledger",
     &ds::kModelRecordD,
     kDuplexUnit,
     {page("Principal"), click("1009"), page("Papel"), choose("2005", "Doble carta")},
     {{7387, 0, IDOK}},
     {{"Principal", 1006, "checked"}, {"Principal", 1009, "unchecked"}, {"Papel", 2005, "Doble carta"}},
     {kept("iDuplex", 0), kept("iJFOption", 0), kept("iPaperSize", 5)},
     {"@PJL SET DUPLEX=OFF", "@PJL SET JOBBOOKLET=OFF"},
     "[792 1224]"},
    // Punched Letter, then A5, which the punch unit cannot punch.
    {"punch-then-a5",
     &ds::kModelRecordE,
     kPunchUnit,
     {page("Principal"), check("1024"), page("Papel"), choose("2005", "A5")},
     {{7392, 0, IDOK}},
     {{"Principal", 1024, "unchecked"}, {"Papel", 2005, "A5"}},
     {kept("iPunch", 0), kept("iPaperSize", 2)},
     {"@PJL SET PUNCH=OFF"},
     kA5},
    // Two-sided, then an envelope, which prints on one side only.
    {"duplex-then-envelope",
     &ds::kModelRecordF,
     kDuplexUnit,
     {page("Principal"), click("1008"), page("Papel"), choose("2005", "DL")},
     {{7382, 0, IDOK}},
     {{"Principal", 1006, "checked"}, {"Papel", 2005, "DL"}},
     {kept("iDuplex", 0), kept("iPaperSize", 13)},
     {"@PJL SET DUPLEX=OFF", "@PJL SET PAPERTYPE=ENVELOPE"},
     "[312 624]"},
    // A staple, then labels, which neither the finisher's offset tray takes
    // nor the finisher staples: OK to both sends them to the upper tray
    // unstapled.
    {"staple-then-labels",
     &ds::kModelRecordC,
     kFinisher,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), choose("2019", "Etiquetas")},
     {{7422, 0, IDOK}, {7405, 0, IDOK}, {7417, 0, IDOK}},
     {{"Principal", 1023, "Ninguno"}, {"Papel", 2019, "Etiquetas"},
      {"Papel", 2022, "Bandeja superior del finalizador"}},
     {kept("iStaple", 0), kept("iMediaType", 7), kept("iPaperOutput", 2)},
     {"@PJL SET JOBSTAPLE=STAPLENON", "@PJL SET PAPERTYPE=LABEL", "@PJL SET OUTTRAY=TRAY4"},
     kLetter},
    // The finisher's offset tray, then A3, which it does not take: OK sends
    // the sheets to the finisher's upper tray.
    {"offset-tray-then-a3",
     &ds::kModelRecordD,
     kFinisher,
     {page("Papel"), choose("2022", "Bandeja de desplazamiento del finalizador"), choose("2005", "A3")},
     {{7399, 0, IDOK}},
     {{"Papel", 2022, "Bandeja superior del finalizador"}, {"Papel", 2005, "A3"}},
     {kept("iPaperOutput", 2), kept("iPaperSize", 0)},
     {"@PJL SET OUTTRAY=TRAY4"},
     "[842 1191]"},
    // Without the duplex unit two-sided printing and the booklet cannot be
    // chosen: their buttons wait disabled, and the job prints one-sided.
    {"booklet-without-duplex-unit",
     &ds::kModelRecordB,
     {},
     {page("Principal")},
     {},
     {{"Principal", 1006, "checked"}, {"Principal", 1007, "unchecked (disabled)"},
      {"Principal", 1008, "unchecked (disabled)"}, {"Principal", 1009, "unchecked (disabled)"}},
     {kept("iDuplex", 0), kept("iJFOption", 0)},
     {"@PJL SET DUPLEX=OFF", "@PJL SET JOBBOOKLET=OFF"},
     kLetter},
    // Without a unit that staples or punches the staple list offers none
    // and the punch box waits disabled.
    {"finishing-without-units",
     &ds::kModelRecordF,
     {},
     {page("Principal")},
     {},
     {{"Principal", 1023, "Ninguno"}, {"Principal", 1024, "unchecked (disabled)"}},
     {kept("iStaple", 0), kept("iPunch", 0)},
     {"@PJL SET JOBSTAPLE=STAPLENON", "@PJL SET PUNCH=OFF"},
     kLetter},
    // A booklet, then two pages a side, which a booklet cannot take: the
    // warning explains, and the booklet stays.
    {"booklet-then-2up",
     &ds::kModelRecordD,
     kDuplexUnit,
     {page("Principal"), click("1009"), choose("1018", "2-Up")},
     {{7393, 0, IDOK}},
     {{"Principal", 1009, "checked"}, {"Principal", 1018, "1-Up"}},
     {kept("iDuplex", 3), kept("iMultiImage", 0), kept("iJFOption", 7)},
     {"@PJL SET DUPLEX=ON", "@PJL SET JOBBOOKLET=ON"},
     kLetter},
    // Fit to page, then two pages a side: fit to page stays.
    {"fit-then-2up",
     &ds::kModelRecordA,
     {},
     {page("Papel"), check("2008"), page("Principal"), choose("1018", "2-Up")},
     {{7393, 0, IDOK}},
     {{"Principal", 1018, "1-Up"}, {"Papel", 2008, "checked"}},
     {kept("fFitToPageCheckBox", 1), kept("iMultiImage", 0), kept("iJFOption", 3)},
     {"@PJL SET JOBBOOKLET=OFF"},
     kLetter},
    // Two pages a side, then the booklet: two pages a side stay.
    {"2up-then-booklet",
     &ds::kModelRecordC,
     kDuplexUnit,
     {page("Principal"), choose("1018", "2-Up"), click("1009")},
     {{7394, 0, IDOK}},
     {{"Principal", 1006, "checked"}, {"Principal", 1009, "unchecked"}, {"Principal", 1018, "2-Up"}},
     {kept("iDuplex", 0), kept("iMultiImage", 1), kept("iJFOption", 1)},
     {"@PJL SET DUPLEX=OFF", "@PJL SET JOBBOOKLET=OFF"},
     kLetter},
    // Two pages a side, then fit to page: two pages a side stay.
    {"2up-then-fit",
     &ds::kModelRecordB,
     {},
     {page("Principal"), choose("1018", "2-Up"), page("Papel"), check("2008")},
     {{7395, 0, IDOK}},
     {{"Papel", 2008, "unchecked"}, {"Principal", 1018, "2-Up"}},
     {kept("fFitToPageCheckBox", 0), kept("iMultiImage", 1), kept("iJFOption", 1)},
     {"@PJL SET JOBBOOKLET=OFF"},
     kLetter},
    // A booklet, then fit to page: the booklet stays.
    {"booklet-then-fit",
     &ds::kModelRecordE,
     kDuplexUnit,
     {page("Principal"), click("1009"), page("Papel"), check("2008")},
     {{7395, 0, IDOK}},
     {{"Papel", 2008, "unchecked"}, {"Principal", 1009, "checked"}},
     {kept("fFitToPageCheckBox", 0), kept("iDuplex", 3), kept("iJFOption", 7)},
     {"@PJL SET DUPLEX=ON", "@PJL SET JOBBOOKLET=ON"},
     kLetter},
    // A staple, then transparencies interleaved with backing sheets in
    // "Separadores": the finisher's offset tray takes no interleaved job and
    // transparencies are not stapled; OK to both prints them unstapled on
    // the finisher's upper tray.
    {"staple-then-interleave-ok",
     &ds::kModelRecordF,
     kFinisherAndDrawer,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), click("2024"), check("6501"), click("6509")},
     {{7422, 0, IDOK}, {7405, 0, IDOK}, {7417, 0, IDOK}},
     {{"Principal", 1023, "Ninguno"}, {"Papel", 2019, "Transparencia"}},
     {kept("iStaple", 0), kept("iMediaType", 9), kept("fIleaveCheckBox", 1), kept("iPaperOutput", 2)},
     {"@PJL SET JOBSTAPLE=STAPLENON", "@PJL SET PAPERTYPE=TRANSPARENCY", "@PJL SET INTERLEAVE=ON"},
     kLetter},
    // The same, the staple kept: Cancel leaves the dialog open, and its own
    // Cancel takes the interleave back.
    {"staple-then-interleave-cancel",
     &ds::kModelRecordG,
     kFinisherAndDrawer,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), click("2024"), check("6501"), click("6509"),
      click("2")},
     {{7422, 0, IDOK}, {7405, 0, IDOK}, {7417, 0, IDCANCEL}},
     {{"Principal", 1023, "1 grapa"}, {"Papel", 2019, "Automático"}},
     {kept("iStaple", 1), kept("iMediaType", 0), kept("fIleaveCheckBox", 0)},
     {"@PJL SET JOBSTAPLE=STAPLELEFT", "@PJL SET INTERLEAVE=OFF"},
     kLetter},
    // With the saddle finisher alone, A5 and then a staple: the saddle
    // finisher does not staple A5, and the staple list falls back to none
    // without the Paper page being opened again.
    {"saddle-a5-then-staple",
     &ds::kModelRecordF,
     kSaddleFinisher,
     {page("Papel"), choose("2005", "A5"), page("Principal"), choose("1023", "1 grapa")},
     {{7423, 7424, IDOK}},
     {{"Principal", 1023, "Ninguno"}},
     {kept("iStaple", 0), kept("iPaperSize", 2)},
     {"@PJL SET JOBSTAPLE=STAPLENON"},
     kA5},
    // A5, then a punch, which the punch unit cannot make on A5.
    {"a5-then-punch",
     &ds::kModelRecordG,
     kPunchUnit,
     {page("Papel"), choose("2005", "A5"), page("Principal"), check("1024")},
     {{7391, 0, IDOK}},
     {{"Principal", 1024, "unchecked"}, {"Papel", 2005, "A5"}},
     {kept("iPunch", 0), kept("iPaperSize", 2)},
     {"@PJL SET PUNCH=OFF"},
     kA5},
    // A4, then envelopes as the media: OK makes the media automatic.
    {"a4-then-envelope-media-ok",
     &ds::kModelRecordB,
     {},
     {page("Papel"), choose("2005", "A4"), choose("2019", "Sobre")},
     {{7404, 0, IDOK}},
     {{"Papel", 2019, "Automático"}, {"Papel", 2005, "A4"}},
     {kept("iMediaType", 0), kept("iPaperSize", 1)},
     {"@PJL SET PAPERTYPE=NONE"},
     "[595 842]"},
    // The same from plain paper, cancelled: plain paper stays.
    {"a4-then-envelope-media-cancel",
     &ds::kModelRecordC,
     {},
     {page("Papel"), choose("2005", "A4"), choose("2019", "Normal"), choose("2019", "Sobre")},
     {{7404, 0, IDCANCEL}},
     {{"Papel", 2019, "Normal"}, {"Papel", 2005, "A4"}},
     {kept("iMediaType", 1), kept("iPaperSize", 1)},
     {"@PJL SET PAPERTYPE=PLAIN"},
     "[595 842]"},
    // A different first page, on an envelope on Letter: OK makes the first
    // page's media automatic.
    {"letter-then-envelope-first-page",
     &ds::kModelRecordD,
     {page("Configuración"), click("5004")},
     {page("Papel"), click("2023"), check("5501"), choose("5505", "Sobre"), click("5507")},
     {{7404, 0, IDOK}},
     {{"Papel", 2005, "Carta"}},
     {kept("fDiffFirstPaperCheckBox", 1), kept("iDiffFirstPaperType", 0)},
     {"@PJL SET FIRSTPAPERTYPE=NONE"},
     kLetter},
    // Tray 1, then A5, which tray 1 does not hold: OK feeds automatically.
    {"tray1-then-a5",
     &ds::kModelRecordA,
     {},
     {page("Papel"), choose("2017", "Bandeja 1"), choose("2005", "A5")},
     {{7398, 0, IDOK}},
     {{"Papel", 2017, "Selección automática"}, {"Papel", 2019, "Automático"}, {"Papel", 2005, "A5"}},
     {kept("iPaperSource", 0), kept("iMediaType", 0), kept("iPaperSize", 2)},
     {"@PJL SET MEDIASOURCE=AUTOMATIC", "@PJL SET PAPERTYPE=NONE"},
     kA5},
};

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

std::u16string trimmed(std::u16string text) {
    while (!text.empty() && text.front() == u' ') text.erase(text.begin());
    while (!text.empty() && text.back() == u' ') text.pop_back();
    return text;
}

// What a control shows as a person reads it, and "(disabled)" after it
// when it cannot be used.
std::string choiceOf(HWND control) {
    WCHAR name[64] = {};
    GetClassNameW(control, name, 64);
    if (dx::equalsNoCase(dx::wideView(name), u"Button"))
        return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
    const LRESULT index = SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (index < 0) return "(nothing chosen)";
    const LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
    SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    return dx::utf16ToUtf8(trimmed(text));
}
std::string shownBy(HWND control) { return choiceOf(control) + (IsWindowEnabled(control) ? "" : " (disabled)"); }

LONG read32(const Bytes& devmode, DWORD code) {
    LONG value = 0;
    const std::size_t at = ds::codeOffset(code);
    if (at + 4 <= devmode.size()) std::memcpy(&value, devmode.data() + at, 4);
    return value;
}

// The sheet driven as `dorvax sheet --do` drives it: each idle of the sheet
// takes the next step; a window over it (a warning) is pictured once and
// answered by a click on the button the case names. After the steps each
// look goes to its page, reads its control and pictures the page; then the
// sheet is ended with OK.
class InterlockDriver {
public:
    InterlockDriver(std::vector<SheetStep> steps, std::vector<int> answers, std::vector<Look> looks, std::string prefix)
        : steps_(std::move(steps)), answers_(std::move(answers)), looks_(std::move(looks)), prefix_(std::move(prefix)) {}

    bool operator()(HWND modal) {
        if (!error.empty() || finished_) return false;
        if (!sheet_) sheet_ = modal;
        if (modal != sheet_ && (isWarning(modal) || step_ >= steps_.size())) return answer(modal);
        if (modal != sheet_) return take(modal, steps_[step_]);
        if (step_ < steps_.size()) return take(modal, steps_[step_]);
        if (look_ < looks_.size()) return lookAt(modal);
        finished_ = true;
        return pressFinish(modal, SheetFinish::ok, error);
    }

    std::string error;
    std::vector<std::string> seen;  // what each look found, in order
    std::vector<std::string> pictures;

    // The model's warnings carry the caption of every model warning; a
    // dialog a step opened has its own.
    std::u16string warningCaption;

private:
    bool isWarning(HWND modal) const {
        WCHAR caption[64] = {};
        GetWindowTextW(modal, caption, 64);
        return dx::wideView(caption) == std::u16string_view(warningCaption);
    }

    bool take(HWND modal, const SheetStep& step) {
        bool again = false;
        if (!performStep(modal, step, phase_, again, error)) return false;
        phase_ = again ? phase_ + 1 : 0;
        if (!again) ++step_;
        return true;
    }

    bool answer(HWND box) {
        if (std::find(boxes_.begin(), boxes_.end(), box) == boxes_.end()) {
            boxes_.push_back(box);
            const std::string path = prefix_ + "-warning-" + std::to_string(boxes_.size()) + ".png";
            if (!prefix_.empty() && dx::saveWindowPng(box, path)) pictures.push_back(path);
        }
        const int id = answered_ < answers_.size() ? answers_[answered_] : IDOK;
        ++answered_;
        bool again = false;
        return performStep(box, SheetStep{"click", std::to_string(id), ""}, 0, again, error);
    }

    // A look goes to its page, then reads its control at the next idle.
    bool lookAt(HWND modal) {
        const Look& look = looks_[look_];
        if (!onPage_) {
            onPage_ = true;
            bool again = false;
            return performStep(modal, page(look.page), 0, again, error);
        }
        onPage_ = false;
        ++look_;
        auto current = reinterpret_cast<HWND>(SendMessageW(modal, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND control = current ? GetDlgItem(current, look.control) : nullptr;
        seen.push_back(control ? shownBy(control) : "(no control)");
        if (!prefix_.empty()) dx::saveWindowPng(modal, prefix_ + "-after-" + look.page + ".png");
        return true;
    }

    std::vector<SheetStep> steps_;
    std::vector<int> answers_;
    std::vector<Look> looks_;
    std::string prefix_;
    HWND sheet_ = nullptr;
    std::vector<HWND> boxes_;
    std::size_t step_ = 0, answered_ = 0, look_ = 0;
    int phase_ = 0;
    bool onPage_ = false;
    bool finished_ = false;
};

class SheetInterlocks : public ::testing::TestWithParam<InterlockCase> {
protected:
    void SetUp() override {
        name = printerOf(GetParam().record);
        ASSERT_FALSE(name.empty());
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << said;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &rights));
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        dx::resetMessageBoxes();
        if (printer) ClosePrinter(printer);
    }

    // Runs a sheet under the driver; the preferences hand their DEVMODE back in `out`.
    LONG run(bool properties, InterlockDriver& driver, Bytes* out) {
        auto shared = std::shared_ptr<InterlockDriver>(&driver, [](InterlockDriver*) {});
        dx::setModalIdleHook([shared](HWND modal) { return (*shared)(modal); });
        LONG answer = 0;
        if (properties) {
            answer = PrinterProperties(nullptr, printer) ? IDOK : IDCANCEL;
        } else {
            const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
            out->assign(static_cast<std::size_t>(std::max(size, LONG{0})), 0);
            answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out->data()),
                                         nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
        }
        dx::setModalIdleHook(nullptr);
        return answer;
    }

    // The DEVMODE becomes the printer's default, as `dorvax sheet --ok` stores it.
    void storeDefault(const Bytes& devmode) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        Bytes info(needed ? needed : 1);
        ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
        auto* level2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        level2->pDevMode = reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devmode.data()));
        level2->pSecurityDescriptor = nullptr;
        ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0));
    }

    std::u16string libraryText(UINT id, UINT second) {
        HMODULE library = LoadLibraryW(kLanguageLibrary);
        EXPECT_NE(library, nullptr);
        std::u16string text;
        for (UINT part : {id, second}) {
            if (part == 0 || library == nullptr) continue;
            WCHAR buffer[600] = {};
            const int n = LoadStringW(library, part, buffer, 600);
            text.append(buffer, static_cast<std::size_t>(std::max(n, 0)));
        }
        if (library) FreeLibrary(library);
        return text;
    }

    dxtest::MachineRoot root;
    std::u16string name;
    HANDLE printer = nullptr;
};

TEST_P(SheetInterlocks, TheWarningIsShownAndTheSettingKeptIsTheOnePrinted) {
    const InterlockCase& c = GetParam();
    const std::string prefix = (dorvax::e2e::testOutputDir("interlocks") / c.name).string();
    if (!c.units.empty()) {
        InterlockDriver units(c.units, {}, {}, "");
        run(true, units, nullptr);
        ASSERT_EQ(units.error, "") << "the printer properties";
        ASSERT_TRUE(dx::shownMessageBoxes().empty()) << "the option units raise no warning";
    }

    std::vector<int> answers;
    for (const Warning& w : c.warnings) answers.push_back(w.answer);
    InterlockDriver driver(c.steps, answers, c.looks, prefix);
    driver.warningCaption = libraryText(kCaption, 0);
    Bytes out;
    ASSERT_EQ(run(false, driver, &out), IDOK) << driver.error;
    ASSERT_EQ(driver.error, "");

    // The warnings, their texts from the language library, in order.
    const std::vector<dx::MessageBoxRecord> shown = dx::shownMessageBoxes();
    std::string boxes;
    for (const dx::MessageBoxRecord& box : shown) boxes += "\n  \"" + dx::utf16ToUtf8(box.text) + "\"";
    ASSERT_EQ(shown.size(), c.warnings.size()) << "the boxes shown:" << boxes;
    EXPECT_EQ(driver.pictures.size(), c.warnings.size()) << "each warning pictured";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("warning " + std::to_string(i + 1));
        EXPECT_EQ(dx::utf16ToUtf8(shown[i].text), dx::utf16ToUtf8(libraryText(c.warnings[i].text, c.warnings[i].second)));
        EXPECT_EQ(dx::utf16ToUtf8(shown[i].caption), dx::utf16ToUtf8(libraryText(kCaption, 0)));
        EXPECT_EQ(shown[i].type & MB_ICONMASK, UINT{MB_ICONINFORMATION});
        EXPECT_EQ(shown[i].answer, c.warnings[i].answer);
    }

    // What the pages show after the warning.
    ASSERT_EQ(driver.seen.size(), c.looks.size());
    for (std::size_t i = 0; i < c.looks.size(); ++i)
        EXPECT_EQ(driver.seen[i], c.looks[i].shows) << "control " << c.looks[i].control << " on " << c.looks[i].page;

    // What OK handed back, and that the driver keeps it as it is.
    for (const Kept& k : c.kept) EXPECT_EQ(read32(out, k.setting.code), k.value) << k.setting.name << " handed back";
    Bytes again(out.size(), 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(again.data()),
                                  reinterpret_cast<DEVMODEW*>(out.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    for (const Setting& k : kInterlocked)
        EXPECT_EQ(read32(again, k.code), read32(out, k.code)) << k.name << " kept by the driver's merge";

    // Printed from the printer's default, as an application prints.
    storeDefault(out);
    ClosePrinter(printer);
    printer = nullptr;
    const fs::path job = root.path() / (std::string(c.name) + ".prn");
    int status = 0;
    const std::string said = runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' print --printer '" +
                                            dx::utf16ToUtf8(name) + "' --output '" + job.string() + "'",
                                        status);
    ASSERT_EQ(status, 0) << said;
    const std::string bytes = readFile(job);
    std::vector<std::string> lines;
    for (std::string line : pjlHeaderLines(bytes)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        lines.push_back(line);
    }
    for (const std::string& expected : c.pjl)
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << " in the job's header";
    EXPECT_NE(postScriptPart(bytes).find("/PageSize " + std::string(c.pageSize)), std::string::npos)
        << "the job's paper " << c.pageSize;
}

// What the lists and boxes offer by the units installed, as a person finds
// it with `dorvax sheet --do`: on each model description, a choice the
// units cannot take is not there to be made (the step names it in its
// one-line error and nothing is stored), and one they can take is made.
struct Offer {
    const char* steps;  // in the printing preferences, on the Paper page
    bool offered;
    const char* refusal;  // what the error names when it is not offered
};
struct UnitSet {
    const char* name;
    const char* units;  // on the printer properties' Configuration page, added to those before
    std::vector<Offer> offers;
};

const UnitSet kUnitSets[] = {
    // Some models come with a drawer: none is chosen first.
    {"none",
     "click 5003",
     {{"choose 2017 'Bandeja 1'", true, ""},
      {"choose 2017 'Bandeja 2'", false, "no entry \"Bandeja 2\""},
      {"choose 2017 'Bandeja 3'", false, "no entry \"Bandeja 3\""},
      {"choose 2017 BGC", false, "no entry \"BGC\""},
      {"choose 2017 'Bandeja entrada manual'", false, "no entry \"Bandeja entrada manual\""},
      {"choose 2017 'Entrada manual'", false, "no entry \"Entrada manual\""},
      {"choose 2022 'Bandeja central'", true, ""},
      {"choose 2022 'Bandeja izquierda'", false, "no entry \"Bandeja izquierda\""},
      {"choose 2022 'Buzón 1'", false, "no entry \"Buzón 1\""},
      {"choose 2022 'Bandeja superior del finalizador'", false, "no entry \"Bandeja superior del finalizador\""},
      {"choose 2022 'Bandeja de folletos'", false, "no entry \"Bandeja de folletos\""},
      {"click 2023 check 5501 click 5507", false, "is disabled"},
      {"click 2024 check 6501 click 6509", false, "is disabled"}}},
    {"drawers-bypass-mailbox-duplex",
     "click 5005 check 5007 click 5010 check 5015",
     {{"choose 2017 'Bandeja 2'", true, ""},
      {"choose 2017 'Bandeja 4'", true, ""},
      {"choose 2017 'Bandeja entrada manual'", true, ""},
      {"choose 2017 BGC", false, "no entry \"BGC\""},
      {"choose 2022 'Buzón 1'", true, ""},
      {"choose 2022 'Bandeja superior del buzón'", true, ""},
      {"choose 2022 'Bandeja izquierda'", true, ""},
      {"choose 2022 'Bandeja central'", false, "no entry \"Bandeja central\""},
      {"choose 2022 'Bandeja superior del finalizador'", false, "no entry \"Bandeja superior del finalizador\""},
      {"click 2023 check 5501 click 5507", true, ""},
      {"click 2024 check 6501 click 6509", true, ""}}},
    {"large-capacity-finisher",
     "click 5006 click 5011",
     {{"choose 2017 BGC", true, ""},
      {"choose 2017 'Bandeja 3'", false, "no entry \"Bandeja 3\""},
      {"choose 2022 'Bandeja superior del finalizador'", true, ""},
      {"choose 2022 'Bandeja de desplazamiento del finalizador'", true, ""},
      {"choose 2022 'Buzón 1'", false, "no entry \"Buzón 1\""},
      {"choose 2022 'Bandeja de folletos'", false, "no entry \"Bandeja de folletos\""}}},
    {"saddle-finisher",
     "check 5012",
     {{"choose 2022 'Bandeja de folletos'", true, ""},
      {"choose 2022 'Bandeja de desplazamiento del finalizador de folletos'", true, ""},
      {"choose 2022 'Bandeja izquierda'", false, "no entry \"Bandeja izquierda\""},
      {"choose 2022 'Bandeja superior del finalizador'", false, "no entry \"Bandeja superior del finalizador\""}}},
};

class OfferedChoices : public ::testing::TestWithParam<ModelCase> {};

TEST_P(OfferedChoices, OnlyWhatTheInstalledUnitsAllowIsOffered) {
    dxtest::MachineRoot root;
    ASSERT_TRUE(installPackage(root.path()));
    const std::string printer = dx::utf16ToUtf8(printerOf(GetParam().record));
    const std::string sheet = dorvaxProgram() + " --root '" + root.path().string() + "' sheet --printer '" + printer + "'";
    for (const UnitSet& set : kUnitSets) {
        SCOPED_TRACE(set.name);
        int status = 0;
        const std::string units =
            runCommand(sheet + " --properties --do page 'Configuración' " + set.units + " --ok", status);
        ASSERT_EQ(status, 0) << units;
        for (const Offer& offer : set.offers) {
            SCOPED_TRACE(offer.steps);
            const std::string said = runCommand(sheet + " --do page Papel " + offer.steps + " --ok", status);
            if (offer.offered) {
                EXPECT_EQ(status, 0) << said;
            } else {
                EXPECT_NE(status, 0) << said;
                EXPECT_NE(said.find(offer.refusal), std::string::npos) << said;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, OfferedChoices, ::testing::ValuesIn(modelCases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return modelCaseName(info.param); });

INSTANTIATE_TEST_SUITE_P(Choices, SheetInterlocks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InterlockCase>& info) {
                             std::string n;
                             for (const char* at = info.param.name; *at; ++at)
                                 n.push_back(*at == '-' ? '_' : *at);
                             return n;
                         });

}  // namespace
}  // namespace dorvax::e2e
