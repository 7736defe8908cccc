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
#include <cctype>
#include <cstdlib>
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
// The punch units mount on the saddle finisher.
const std::vector<SheetStep> kPunchUnit = {page("Configuración"), check("5012"), choose("5014", "VX-HK4A")};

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
    // A5 first, then a staple: refused as the finishing warning explains it,
    // and the staple list shows none.
    {"a5-then-staple",
     &ds::kModelRecordG,
     kFinisher,
     {page("Papel"), choose("2005", "A5"), page("Principal"), choose("1023", "1 grapa")},
     {{7391, 0, IDOK}},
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
    // finisher does not staple A5; the staple is refused with the finishing
    // warning's text before its capacity note, and the list shows none.
    {"saddle-a5-then-staple",
     &ds::kModelRecordF,
     kSaddleFinisher,
     {page("Papel"), choose("2005", "A5"), page("Principal"), choose("1023", "1 grapa")},
     {{7391, 0, IDOK}},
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
    // Envelopes as the media on DL (the media list offers them only on an
    // envelope size), then A4: OK makes the media automatic.
    {"envelope-media-then-a4-ok",
     &ds::kModelRecordB,
     {},
     {page("Papel"), choose("2005", "DL"), choose("2019", "Sobre"), choose("2005", "A4")},
     {{7404, 0, IDOK}},
     {{"Papel", 2019, "Automático"}, {"Papel", 2005, "A4"}},
     {kept("iMediaType", 0), kept("iPaperSize", 1)},
     {"@PJL SET PAPERTYPE=NONE"},
     "[595 842]"},
    // The same, cancelled: the envelopes and DL stay.
    {"envelope-media-then-a4-cancel",
     &ds::kModelRecordC,
     {},
     {page("Papel"), choose("2005", "DL"), choose("2019", "Sobre"), choose("2005", "A4")},
     {{7404, 0, IDCANCEL}},
     {{"Papel", 2019, "Sobre"}, {"Papel", 2005, "DL"}},
     {kept("iMediaType", 10), kept("iPaperSize", 13)},
     {"@PJL SET PAPERTYPE=ENVELOPE"},
     "[312 624]"},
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

// The job's PJL header lines, without their line ends.
std::vector<std::string> headerLines(const std::string& job) {
    std::vector<std::string> lines;
    for (std::string line : pjlHeaderLines(job)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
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

// A root with the package installed and the printer of one model
// description open, its sheets driven in this process.
class InstalledSheet : public ::testing::Test {
protected:
    void install(const ds::ModelRecord* record) {
        name = printerOf(record);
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

    // The printer properties' units set by their steps, then OK.
    void setUnits(const std::vector<SheetStep>& units) {
        if (units.empty()) return;
        InterlockDriver driver(units, {}, {}, "");
        run(true, driver, nullptr);
        ASSERT_EQ(driver.error, "") << "the printer properties";
        ASSERT_TRUE(dx::shownMessageBoxes().empty()) << "the option units raise no warning";
    }

    // The DEVMODE as the printer's default, printed by `dorvax print` as an
    // application prints: the job's bytes.
    std::string printDefault(const Bytes& devmode, const std::string& job) {
        storeDefault(devmode);
        ClosePrinter(printer);
        printer = nullptr;
        const fs::path out = root.path() / (job + ".prn");
        int status = 0;
        const std::string said = runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' print --printer '" +
                                                dx::utf16ToUtf8(name) + "' --output '" + out.string() + "'",
                                            status);
        EXPECT_EQ(status, 0) << said;
        return readFile(out);
    }

    dxtest::MachineRoot root;
    std::u16string name;
    HANDLE printer = nullptr;
};

class SheetInterlocks : public InstalledSheet, public ::testing::WithParamInterface<InterlockCase> {
protected:
    void SetUp() override { install(GetParam().record); }
};

TEST_P(SheetInterlocks, TheWarningIsShownAndTheSettingKeptIsTheOnePrinted) {
    const InterlockCase& c = GetParam();
    const std::string prefix = (dorvax::e2e::testOutputDir("interlocks") / c.name).string();
    setUnits(c.units);
    if (HasFatalFailure()) return;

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
    const std::string bytes = printDefault(out, c.name);
    const std::vector<std::string> lines = headerLines(bytes);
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
    bool properties = false;  // on the printer properties' Configuration page instead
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
      // Either button first explains why (7411, a box over the sheet),
      // then its dialog's box waits disabled.
      {"click 2023 check 5501", false, "no control 5501 on the dialog \"Información\""},
      {"click 2024 check 6501", false, "no control 6501 on the dialog \"Información\""},
      {"click 2023 key Enter check 5501 click 5507", false, "is disabled"},
      {"click 2024 key Enter check 6501 click 6509", false, "is disabled"},
      // The media the printed sheet takes: the sheet media on sheets, the
      // envelope on envelope sizes, the postcard on the postcard, what the
      // tray holds with a tray chosen. (Each offer taken stores its choice:
      // these start from automatic feed and go back to automatic media.)
      {"choose 2017 'Selección automática'", true, ""},
      {"choose 2005 DL choose 2019 Normal", false, "no entry \"Normal\""},
      {"choose 2005 DL choose 2019 Etiquetas", false, "no entry \"Etiquetas\""},
      {"choose 2005 DL choose 2019 'Postal japonesa'", false, "no entry \"Postal japonesa\""},
      {"choose 2005 A4 choose 2019 Sobre", false, "no entry \"Sobre\""},
      {"choose 2005 'Postal japonesa' choose 2019 Sobre", false, "no entry \"Sobre\""},
      {"choose 2019 'Según la bandeja'", false, "no entry \"Según la bandeja\""},
      {"choose 2005 DL choose 2019 Sobre choose 2019 Automático", true, ""},
      {"choose 2005 'Postal japonesa' choose 2019 'Postal japonesa' choose 2019 Automático", true, ""},
      {"choose 2005 A4 choose 2019 Transparencia choose 2019 Automático", true, ""},
      {"choose 2017 'Bandeja 1' choose 2019 'Según la bandeja'", true, ""},
      {"choose 2017 'Selección automática' choose 2019 Automático", true, ""}}},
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
     // The booklet tray takes a saddle-stitched booklet of two staples only.
     {{"choose 2022 'Bandeja de folletos'", false, "no entry \"Bandeja de folletos\""},
      {"page Principal click 1009 choose 1023 '2 grapas' click 1 page Papel choose 2022 'Bandeja de folletos'", true, ""},
      {"choose 2022 'Bandeja de desplazamiento del finalizador de folletos'", true, ""},
      {"choose 2022 'Bandeja izquierda'", false, "no entry \"Bandeja izquierda\""},
      {"choose 2022 'Bandeja superior del finalizador'", false, "no entry \"Bandeja superior del finalizador\""}}},
    // The punch units mount on the saddle finisher: offered with it alone,
    // and gone with it whichever unit takes its place.
    {"punch-unit-on-the-saddle-finisher", "choose 5014 VX-HK4A", {{"page Principal check 1024", true, ""}}},
    {"the-bypass-unit-takes-the-punch-unit",
     "check 5007",
     {{"choose 5014 VX-HK4A", false, "no entry \"VX-HK4A\"", true}, {"page Principal check 1024", false, "is disabled"}}},
    {"the-finisher-takes-the-punch-unit",
     "check 5012 choose 5014 VX-HK4B click 5011",
     {{"choose 5014 VX-HK4B", false, "no entry \"VX-HK4B\"", true}, {"page Principal check 1024", false, "is disabled"}}},
    {"the-saddle-finisher-removed-takes-the-punch-unit",
     "click 5009 check 5012 choose 5014 VX-HK4C click 5012",
     {{"choose 5014 VX-HK4C", false, "no entry \"VX-HK4C\"", true}, {"page Principal check 1024", false, "is disabled"}}},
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
            // Cancelled: each offer is tried on the settings the units left
            // (an interleave switched on would take other choices away).
            const std::string where = offer.properties ? " --properties --do page 'Configuración' " : " --do page Papel ";
            const std::string said = runCommand(sheet + where + offer.steps + " --cancel", status);
            if (offer.offered) {
                EXPECT_EQ(status, 0) << said;
            } else {
                EXPECT_NE(status, 0) << said;
                EXPECT_NE(said.find(offer.refusal), std::string::npos) << said;
            }
        }
    }
}

// ---- One rule set for the sheet and the job ------------------------------

// The job header's finishing and paper lines the job template derives from
// the settings: the output tray, the source, two-sided printing and the
// booklet, the paper type (a paper of sheets; the rows print none of
// envelopes), the interleaved sheets, the staple and the punch.
std::vector<std::string> derivedHeader(const Bytes& dm) {
#define AT(name) read32(dm, ds::devmodeCode(name))
    static const char* const kTrays[] = {"1", "2", "4", "5", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    static const char* const kSources[] = {"AUTOMATIC", nullptr, "MANUALFEED", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "LCC"};
    static const char* const kTypes[] = {"NONE",  "PLAIN", "LETTERHEAD", "PREPRINT",     "PREPUNCH", "RECYCLE",
                                         "COLOR", "LABEL", "BOND",       "TRANSPARENCY", "NONE",     "NONE"};
    std::vector<std::string> lines;
    const LONG tray = AT("iPaperOutput"), source = AT("iPaperSource"), media = AT("iMediaType");
    const LONG job = AT("iJFOption"), paper = AT("iPaperSize"), duplex = AT("iDuplex"), staple = AT("iStaple");
    if (tray >= 0 && tray <= 13) lines.push_back(std::string("@PJL SET OUTTRAY=TRAY") + kTrays[tray]);
    if (source >= 0 && source <= 7 && kSources[source]) lines.push_back(std::string("@PJL SET MEDIASOURCE=") + kSources[source]);
    const bool bookletJob = job == 2 || job == 7;
    const bool booklet = bookletJob && (paper == 1 || paper == 2 || paper == 4 || paper == 6 || paper == 9 || paper == 12);
    lines.push_back(std::string("@PJL SET DUPLEX=") + (booklet || duplex == 1 || duplex == 2 ? "ON" : "OFF"));
    lines.push_back(std::string("@PJL SET JOBBOOKLET=") + (booklet ? "ON" : "OFF"));
    if (media >= 0 && media <= 11) lines.push_back(std::string("@PJL SET PAPERTYPE=") + kTypes[media]);
    lines.push_back(std::string("@PJL SET INTERLEAVE=") +
                    (AT("fIleaveCheckBox") == 0 ? "OFF" : AT("iInterRadioList") == 0 ? "ON" : "BLANK"));
    lines.push_back(std::string("@PJL SET JOBSTAPLE=") +
                    (staple == 0 ? "STAPLENON" : staple == 1 ? "STAPLELEFT" : bookletJob ? "SADDLE" : "STAPLEBOTH"));
    lines.push_back(std::string("@PJL SET PUNCH=") + (AT("iPunch") == 0 ? "OFF" : "ON"));
    return lines;
#undef AT
}

// A choice a person makes, the settings that show it was kept, and the
// control of the sheet that shows it while it is (none for a dialog's).
struct Choice {
    std::string name;
    std::vector<SheetStep> steps;
    std::vector<Kept> shows;
    std::vector<Look> looks = {};
};

bool keeps(const Bytes& devmode, const Choice& c) {
    for (const Kept& k : c.shows)
        if (read32(devmode, k.setting.code) != k.value) return false;
    return true;
}

Choice media(const char* entry, LONG value) {
    return {std::string("media ") + entry, {page("Papel"), choose("2019", entry)}, {Kept{setting("iMediaType"), value}},
            {{"Papel", 2019, entry}}};
}
Choice sides(const char* button, LONG value) {
    return {std::string("sides ") + button, {page("Principal"), click(button)}, {Kept{setting("iDuplex"), value}},
            {{"Principal", std::atoi(button), "checked"}}};
}
Choice staples(const char* entry, LONG value) {
    return {entry, {page("Principal"), choose("1023", entry)}, {Kept{setting("iStaple"), value}},
            {{"Principal", 1023, entry}}};
}
Choice binding(const char* entry, LONG value) {
    return {std::string("binding ") + entry, {page("Principal"), choose("1021", entry)},
            {Kept{setting("iBindingEdge"), value}}, {{"Principal", 1021, entry}}};
}
const Choice kPunch = {"punch", {page("Principal"), check("1024")}, {kept("iPunch", 1)}, {{"Principal", 1024, "checked"}}};
Choice firstPage(const char* entry, LONG value) {
    return {std::string("first page ") + entry,
            {page("Papel"), click("2023"), check("5501"), choose("5505", entry), click("5507")},
            {kept("fDiffFirstPaperCheckBox", 1), Kept{setting("iDiffFirstPaperType"), value}}};
}
const Choice kInterleave = {"interleave", {page("Papel"), click("2024"), check("6501"), click("6509")},
                            {kept("fIleaveCheckBox", 1)}};
const Choice kSaddleBooklet = {"booklet with two staples",
                               {page("Principal"), click("1009"), choose("1023", "2 grapas")},
                               {kept("iDuplex", 3), kept("iStaple", 2)}};
Choice zone(const char* zoneName, const char* list, Kept shows) {
    return {std::string("picture ") + zoneName, {page("Papel"), {"zone", "1031", list}}, {shows}};
}

// A check of the interlock rules and a pair of choices that breaks it: the
// first (a media, the interleaved transparencies, a booklet) is what the
// other must give way to, in either order: chosen after it the other is
// refused (its entry disabled, or refused with the texts of its warning
// item), chosen before it the first one's question takes it away.
struct Conflict {
    const char* check;
    std::vector<SheetStep> units;
    std::vector<Choice> firsts, others;
    std::vector<UINT> refusals, questions;  // texts one of which the sheet shows
    // Whichever comes second is refused: `refusals` when it is one of the
    // others, `questions` when it is one of the firsts.
    bool laterRefused = false;
};

const std::vector<SheetStep> kDuplex = {page("Configuración"), check("5015")};
const std::vector<SheetStep> kSaddlePunch = {page("Configuración"), check("5012"), choose("5014", "VX-HK4A")};
const std::vector<SheetStep> kSaddlePunchDrawer = {page("Configuración"), click("5004"), check("5012"),
                                                   choose("5014", "VX-HK4A")};
const std::vector<SheetStep> kSaddleLct = {page("Configuración"), click("5006"), check("5012")};
const std::vector<SheetStep> kMailboxDrawer = {page("Configuración"), click("5004"), click("5010")};

const Conflict kConflicts[] = {
    // Two-sided printing on a media that takes one side.
    {"20", kDuplex,
     {media("Membrete", 2), media("Etiquetas", 7), media("Transparencia", 9)},
     {sides("1007", 1), sides("1008", 2), sides("1009", 3)},
     {7402}, {7403}},
    // A staple or punch on a media that takes none.
    {"39", kSaddlePunch,
     {media("Etiquetas", 7), media("Transparencia", 9)},
     {staples("1 grapa", 1), staples("2 grapas", 2), kPunch},
     {7416}, {7417}},
    {"39 heavy paper", kSaddlePunch, {media("Papel grueso", 8)}, {staples("1 grapa", 1)}, {7416}, {7417}},
    // A staple or punch with a first page that takes none.
    {"391", kSaddlePunchDrawer, {firstPage("Etiquetas", 7)}, {staples("1 grapa", 1), kPunch}, {7416}, {7417}},
    // The interleaved transparencies: no punch, no second side, no staple.
    {"rule set 2", kSaddlePunchDrawer, {kInterleave}, {kPunch, sides("1007", 1), staples("1 grapa", 1)},
     {7388}, {7403, 7417}},
    // Two staples on the edge the finisher cannot staple: the staple, or
    // the edge, whichever comes second, is refused.
    {"two staples on the top edge", kFinisher, {binding("Superior", 2)}, {staples("2 grapas", 2)}, {7391}, {7390}, true},
};

// The picture's zones run through the same rules: a saddle-stitched
// booklet of two staples is fed from neither tray 1 nor the large-capacity
// tray; interleaved transparencies go to no mailbox bin.
struct ZoneConflict {
    const char* check;
    std::vector<SheetStep> units;
    Choice first, zone;
};
const ZoneConflict kZoneConflicts[] = {
    {"source 3", kSaddleLct, kSaddleBooklet, zone("tray 1", "11:3", kept("iPaperSource", 3))},
    {"source 7", kSaddleLct, kSaddleBooklet, zone("large-capacity tray", "11:7", kept("iPaperSource", 7))},
    {"trays 7-13", kMailboxDrawer, kInterleave, zone("mailbox bin 1", "12:7", kept("iPaperOutput", 7))},
};

// One row of the generated table: the choices in their order on one model
// description; `zoneRefused` when the last step is a zone the picture must
// show disabled.
struct RuleRow {
    std::string name;
    const ds::ModelRecord* record;
    std::vector<SheetStep> units, steps;
    Choice first, other;
    bool otherFirst = false;
    bool zoneRefused = false;
    std::vector<UINT> texts;
};
void PrintTo(const RuleRow& r, std::ostream* os) { *os << r.name; }

std::string rowName(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

std::vector<SheetStep> joined(const std::vector<SheetStep>& a, const std::vector<SheetStep>& b) {
    std::vector<SheetStep> out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Every pair of one check, in both orders, on one model description.
void addCheckRows(const Conflict& c, const ModelCase& m, std::vector<RuleRow>& rows) {
    for (const Choice& first : c.firsts)
        for (const Choice& other : c.others)
            for (bool otherFirst : {false, true}) {
                const bool swap = otherFirst && c.laterRefused;  // the one chosen first stays
                RuleRow r{rowName(std::string("check ") + c.check + " " + (otherFirst ? other.name + " then " + first.name
                                                                                     : first.name + " then " + other.name) +
                                  " " + modelCaseName(m)),
                          m.record, c.units,
                          otherFirst ? joined(other.steps, first.steps) : joined(first.steps, other.steps),
                          swap ? other : first, swap ? first : other, otherFirst, false,
                          otherFirst ? c.questions : c.refusals};
                rows.push_back(std::move(r));
            }
}

// A zone of the picture against the choice that refuses it, in both orders.
void addZoneRows(const ZoneConflict& z, const ModelCase& m, std::vector<RuleRow>& rows) {
    for (bool otherFirst : {false, true})
        rows.push_back(RuleRow{rowName(std::string("zone ") + z.check + " " +
                                       (otherFirst ? z.zone.name + " then " + z.first.name
                                                   : z.first.name + " then " + z.zone.name) +
                                       " " + modelCaseName(m)),
                               m.record, z.units,
                               otherFirst ? joined(z.zone.steps, z.first.steps) : joined(z.first.steps, z.zone.steps),
                               z.first, z.zone, otherFirst, !otherFirst, {}});
}

// Every pair of every check and every refused zone, in both orders, on
// every model description.
std::vector<RuleRow> ruleRows() {
    std::vector<RuleRow> rows;
    for (const ModelCase& m : modelCases()) {
        for (const Conflict& c : kConflicts) addCheckRows(c, m, rows);
        for (const ZoneConflict& z : kZoneConflicts) addZoneRows(z, m, rows);
    }
    return rows;
}

class OneRuleSet : public InstalledSheet, public ::testing::WithParamInterface<RuleRow> {
protected:
    void SetUp() override { install(GetParam().record); }

    // The sheet driven by the steps, every box answered OK.
    Bytes drive(const std::vector<SheetStep>& steps, InterlockDriver& driver) {
        driver.warningCaption = libraryText(kCaption, 0);
        Bytes out;
        EXPECT_EQ(run(false, driver, &out), IDOK) << driver.error;
        return out;
    }

    // What the sheet stored prints as the job template derives it.
    void expectPrintedAsStored(const Bytes& stored, const std::string& job) {
        const std::vector<std::string> printed = headerLines(printDefault(stored, job));
        for (const std::string& line : derivedHeader(stored))
            EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
                << line << " derived from the stored settings, in the job's header";
    }
};

TEST_P(OneRuleSet, EitherOrderEndsInACombinationTheRulesAllowAndPrintsAsStored) {
    const RuleRow& r = GetParam();
    setUnits(r.units);
    if (HasFatalFailure()) return;
    // What the pages show after the steps: the sheet's own settings, before
    // the driver's normalisation of the DEVMODE it hands back.
    std::vector<Look> looks = r.first.looks;
    looks.insert(looks.end(), r.other.looks.begin(), r.other.looks.end());
    InterlockDriver driver(r.steps, {}, looks, (testOutputDir("one-rule-set") / r.name).string());
    if (r.zoneRefused) {
        Bytes out;
        driver.warningCaption = libraryText(kCaption, 0);
        run(false, driver, &out);
        EXPECT_NE(driver.error.find("is disabled"), std::string::npos)
            << "the picture offers the zone: '" << driver.error << "'";
        return;
    }
    const Bytes stored = drive(r.steps, driver);
    ASSERT_EQ(driver.error, "");
    std::vector<std::u16string> wanted;
    for (UINT id : r.texts) wanted.push_back(libraryText(id, 0));
    bool told = r.texts.empty();
    std::string boxes;
    for (const dx::MessageBoxRecord& box : dx::shownMessageBoxes()) {
        boxes += "\n  \"" + dx::utf16ToUtf8(box.text) + "\"";
        told = told || std::find(wanted.begin(), wanted.end(), box.text) != wanted.end();
    }
    EXPECT_TRUE(told) << "the check's text among the boxes shown:" << boxes;
    ASSERT_EQ(driver.seen.size(), looks.size());
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const bool ofFirst = i < r.first.looks.size();
        EXPECT_EQ(driver.seen[i] == looks[i].shows, ofFirst)
            << "control " << looks[i].control << " on " << looks[i].page << " shows " << driver.seen[i];
    }
    EXPECT_TRUE(keeps(stored, r.first)) << r.first.name << " kept";
    EXPECT_FALSE(keeps(stored, r.other)) << r.other.name << " given way";
    expectPrintedAsStored(stored, r.name);
}

INSTANTIATE_TEST_SUITE_P(Generated, OneRuleSet, ::testing::ValuesIn(ruleRows()),
                         [](const ::testing::TestParamInfo<RuleRow>& info) { return info.param.name; });

// Realistic jobs on each model description: whatever the sheet stores
// prints as the job template derives it from the stored settings.
struct Script {
    const char* name;
    std::vector<SheetStep> units, steps;
    std::vector<Kept> stores = {};  // what the steps chose, as stored
};
const Script kScripts[] = {
    {"saddle-two-in-one-booklet-two-staples", kSaddlePunch,
     {page("Principal"), {"type", "1003", "2"}, click("1009"), choose("1010", "Folleto 2 en 1"), choose("1023", "2 grapas")}},
    {"saddle-tiled-booklet-two-staples", kSaddlePunch,
     {page("Principal"), click("1009"), choose("1010", "Folleto en papel mayor"), choose("1023", "2 grapas")}},
    {"2up-stapled-and-punched", kSaddlePunch,
     {page("Principal"), choose("1018", "2-Up"), choose("1023", "1 grapa"), check("1024")}},
    {"two-sided-left-edge", kDuplex, {page("Principal"), click("1007"), choose("1021", "Izquierda")}},
    {"two-sided-right-edge", kDuplex, {page("Principal"), click("1007"), choose("1021", "Derecha")}},
    {"two-sided-top-edge", kDuplex, {page("Principal"), click("1008"), choose("1021", "Superior")}},
    {"heavy-cover-stapled", kSaddlePunchDrawer,
     {page("Principal"), choose("1023", "1 grapa"), page("Papel"), click("2023"), check("5501"),
      choose("5505", "Papel grueso"), click("5507")}},
    {"interleaved-transparencies", kSaddlePunchDrawer, kInterleave.steps},
    // Chosen on the printer picture rather than in the lists.
    {"mailbox-bin-2-on-the-picture", kMailboxDrawer, {page("Papel"), {"zone", "1031", "12:8"}},
     {kept("iPaperOutput", 8)}},
    {"tray-2-on-the-picture", kMailboxDrawer, {page("Papel"), {"zone", "1031", "11:4"}}, {kept("iPaperSource", 4)}},
};

struct ScriptRow {
    std::string name;
    const Script* script;
    const ds::ModelRecord* record;
};
void PrintTo(const ScriptRow& r, std::ostream* os) { *os << r.name; }

std::vector<ScriptRow> scriptRows() {
    std::vector<ScriptRow> rows;
    for (const Script& s : kScripts)
        for (const ModelCase& m : modelCases())
            rows.push_back({rowName(std::string(s.name) + " " + modelCaseName(m)), &s, m.record});
    return rows;
}

class RealisticJobs : public InstalledSheet, public ::testing::WithParamInterface<ScriptRow> {
protected:
    void SetUp() override { install(GetParam().record); }
};

TEST_P(RealisticJobs, WhatTheSheetStoresPrintsAsTheSettingsSay) {
    const ScriptRow& r = GetParam();
    setUnits(r.script->units);
    if (HasFatalFailure()) return;
    InterlockDriver driver(r.script->steps, {}, {}, "");
    driver.warningCaption = libraryText(kCaption, 0);
    Bytes stored;
    ASSERT_EQ(run(false, driver, &stored), IDOK) << driver.error;
    ASSERT_EQ(driver.error, "");
    for (const Kept& k : r.script->stores) EXPECT_EQ(read32(stored, k.setting.code), k.value) << k.setting.name;
    const std::vector<std::string> printed = headerLines(printDefault(stored, r.name));
    for (const std::string& line : derivedHeader(stored))
        EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end())
            << line << " derived from the stored settings, in the job's header";
}

INSTANTIATE_TEST_SUITE_P(PerModel, RealisticJobs, ::testing::ValuesIn(scriptRows()),
                         [](const ::testing::TestParamInfo<ScriptRow>& info) { return info.param.name; });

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
