// The paper, finishing and unit items over a tests' HostObject with the
// watermark block and the real language library, on fixture pages of real
// controls with scripted message boxes: the paper change's six questions,
// a scenario per behaviour, the custom size text, and every row refusing
// the codes it does not take.
#include "items/model_items.h"
#include "paper_items.h"
#include "testing/item_event.h"
#include "user_settings/user_settings_slots.h"

#include <dx/messagebox.h>
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <settings/interlock_checks.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/modules.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Runs the paper, finishing and unit event handlers against an in-memory settings block and
// compares the settings, message boxes and results they leave. A test writes a starting job,
// builds real child controls, scripts the box answers and only then raises an event, because the
// boxes are answered while the handler is still running. Events go straight to piPaperItemEvent,
// paper confirmations to piConfirmPaperChange, and the defaults button alone goes through
// piHandleItemCommand, declared here by hand. The settings block, the page and the last event
// result live in the fixture, so a test that loops over cases must rewrite whatever the case
// before it changed.
extern "C" LONG piHandleItemCommand(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings) noexcept;

namespace ps {
namespace {

using uic::ItemEvent;

// SetUp loads this path right after the package files are installed, so it has to name one of the
// installed files; otherwise the ASSERT there stops each test before its body.
constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

// The three families of setting codes yield the same DWORD kind of code, so get() and set() take
// them alike and one list can mix document, printer and system settings.
#define DM(name) ds::devmodeCode(name)
#define PR(name) ds::printerCode(name)
#define SY(name) ds::systemCode(name)

// The seven settings a paper change keeps.
const DWORD kKept[] = {DM("iDuplex"), DM("iStaple"), DM("iPunch"), DM("iPaperSource"), DM("iPaperOutput"),
                       DM("iJFOption"), DM("iMediaType")};

// Holds one property sheet with one page, plus a private copy of the host's default settings.
// Handlers write to the copy, so pDefaults stays available as the reference that the defaults
// tests compare with.
class PaperEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must exist before the library is loaded from them, and the library must be in
        // the host before a handler asks for its texts.
        root.installPackageFiles();
        // Loading as a data file maps the library for its resources only; none of its code runs.
        language = LoadLibraryExW(kLanguagePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A failed ASSERT in SetUp skips the test body but TearDown still runs, which is why
        // TearDown checks both handles before releasing them.
        ASSERT_NE(language, nullptr);
        host.host().hLangModule = language;
        settings = host.copy();
        dx::resetMessageBoxes();
        sheet = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        // The parent is passed explicitly because `page` is still null here: child() falls back on
        // `page`, and a WS_CHILD window cannot be created without a parent.
        page = child(u"STATIC", 999, 0, sheet);
    }
    void TearDown() override {
        // Destroying the sheet also destroys the page and the controls on it, so tests clean up
        // only the separate top-level windows they make.
        if (sheet) DestroyWindow(sheet);
        if (language) FreeLibrary(language);
        // The box records live outside the fixture, so they are cleared on the way out as well as
        // in SetUp, and a test that stops early leaves nothing behind for the next one.
        dx::resetMessageBoxes();
    }

    // For a child window the menu argument carries the control id, hence the cast. With no parent
    // given the control lands on the page, where handlers can find neighbouring controls by id.
    HWND child(const char16_t* cls, LONG id, DWORD style, HWND parent = nullptr) {
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 160, 200, parent ? parent : page,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
    // A combo box whose entry k carries the item data `first + k`.
    HWND combo(LONG id, LONG entries, LONG first = 0) {
        HWND box = child(u"COMBOBOX", id, CBS_DROPDOWNLIST | WS_VSCROLL);
        for (LONG k = 0; k < entries; ++k) {
            const std::u16string text = u"entry " + std::u16string(1, char16_t(u'A' + k % 26));
            // The item data is attached to the index the box returns rather than to k, so the
            // pairing holds even if the box places the entry elsewhere.
            const LRESULT i = SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(i), first + k);
        }
        return box;
    }
    HWND button(LONG id, DWORD style = BS_PUSHBUTTON) { return child(u"BUTTON", id, style); }
    // Selects by item data, not by position. With no match the old selection stays, and with
    // duplicates the last match wins. CB_SETCURSEL sends no notification to the parent, so nothing
    // is handled until the test raises the event itself.
    void pick(HWND box, LONG data) {
        const LRESULT n = SendMessageW(box, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
                SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }

    // Built anew on each call because several tests assign a fresh copy to `settings`; a view kept
    // across that assignment could point at the old bytes.
    ds::SettingsView view() { return host.viewOf(settings); }
    LONG get(DWORD code) { return view().read32(code); }
    void set(DWORD code, LONG v) { view().write32(code, v); }
    void set(std::initializer_list<std::pair<DWORD, LONG>> values) {
        for (const auto& [code, v] : values) set(code, v);
    }

    // The event stores the address of the current settings bytes, so raise it before `settings` is
    // replaced.
    ItemEvent event(LONG id, LONG code, LONG value = 0, HWND control = nullptr) {
        return ps::test::itemEvent(id, code, value, control, settings.data());
    }
    // Takes the event by reference so the caller can read e.result afterwards. This overload does
    // not update lastResult; the ones that take an id do.
    LONG raise(ItemEvent& e) { return piPaperItemEvent(ItemCall{page, &e, &host.host(), settings.data()}); }
    // A radio group's button `button` clicked, the group's first control `first`.
    LONG clickRadio(LONG id, HWND first, LONG button) {
        // The group is passed as its first control, and the clicked one is found by consecutive
        // ids: first 2518 and button 1 give 2519. The local may be handed over by address because
        // the handler returns before it goes out of scope.
        LONG clicked = GetDlgCtrlID(first) + button;
        ItemEvent e = event(id, uic::IE_VALUECHANGED, 0, first);
        e.data = &clicked;
        const LONG answer = raise(e);
        lastResult = e.result;
        return answer;
    }
    LONG raise(LONG id, LONG code, LONG value = 0, HWND control = nullptr) {
        ItemEvent e = event(id, code, value, control);
        const LONG answer = raise(e);
        lastResult = e.result;
        return answer;
    }
    // Selects first and raises second, as a real list does, because the handler reads the new
    // choice from the box. The value 1 is CBN_SELCHANGE, the notification the list rows require.
    LONG choose(LONG id, HWND box, LONG data) {
        pick(box, data);
        return raise(id, uic::IE_VALUECHANGED, 1, box);
    }

    // Expected texts come from the same library the host uses, so the tests compare string ids and
    // do not depend on the wording.
    std::u16string text(UINT id) { return languageString(language, id); }
    std::vector<std::u16string> shownTexts() {
        std::vector<std::u16string> out;
        for (const dx::MessageBoxRecord& r : dx::shownMessageBoxes()) out.push_back(r.text);
        return out;
    }
    std::vector<std::u16string> texts(std::initializer_list<UINT> ids) {
        std::vector<std::u16string> out;
        for (UINT id : ids) out.push_back(text(id));
        return out;
    }
    // Values come out in kKept order, so two snapshots can be compared directly to show that a
    // Cancel restored them.
    std::vector<LONG> kept() {
        std::vector<LONG> out;
        for (DWORD code : kKept) out.push_back(get(code));
        return out;
    }
    // Asks the questions directly, without an event or a control. The answer is 1 when the paper
    // may stay and 0 after a Cancel.
    LONG confirm() { return piConfirmPaperChange(0, page, host.host(), settings.data()); }
    // The watermark choice sits in word 0 of its own block rather than under a setting code, so
    // set() cannot reach it.
    void setWatermark(LONG chosen) { setBlockWord(watermarkWords(host.host(), settings.data()), 0, chosen); }

    // Members are built in this order and destroyed in reverse, so the machine root exists before
    // the host and outlives it.
    dxtest::MachineRoot root;
    ds::test::DefaultsHost host{0};
    HMODULE language = nullptr;
    std::vector<BYTE> settings;
    HWND sheet = nullptr, page = nullptr;
    LONG_PTR lastResult = 0;
};

// --- The paper change's questions ----------------------------------------------

// DL (an envelope) printed two-sided from the bypass tray on plain paper to
// the left tray: questions 1, 4, 5 and 6 hold, each no longer once answered.
void envelopeJob(ds::SettingsView v) {
    v.write32(DM("iPaperSize"), 13);
    v.write32(DM("fFitToPageCheckBox"), 0);
    v.write32(DM("iDuplex"), 1);
    // With neither staple nor punch the finishing question stays out, which leaves exactly the
    // four questions that the Cancel test steps through.
    v.write32(DM("iStaple"), 0);
    v.write32(DM("iPunch"), 0);
    v.write32(DM("iPaperSource"), 1);
    v.write32(DM("iMediaType"), 1);
    v.write32(DM("iPaperOutput"), 1);
    v.write32(PR("iFinisherUnit"), 0);
}

TEST_F(PaperEvents, ConfirmationAsksItsQuestionsInOrderAndOkAdjustsEach) {
    // `job` is laid over the default settings, `texts` lists the expected questions in order, and
    // `after` holds only the settings worth checking once each question is answered OK.
    struct Case {
        const char* name;
        std::vector<std::pair<DWORD, LONG>> job;
        std::initializer_list<UINT> texts;
        std::vector<std::pair<DWORD, LONG>> after;
    };
    // In the first row four OKs clear duplex, source, media and output in turn, each from 1 to 0.
    // The booklet question has two texts, 7387 for a tiled booklet and 7406 for a two-in-one. The
    // last row has media 0, so its question comes from the interleave and first-page types alone.
    const Case cases[] = {
        {"envelope two-sided, source, media and output",
         {{DM("iPaperSize"), 13}, {DM("iDuplex"), 1}, {DM("iPaperSource"), 1}, {DM("iMediaType"), 1},
          {DM("iPaperOutput"), 1}},
         {7382, 7398, 7404, 7399},
         {{DM("iDuplex"), 0}, {DM("iPaperSource"), 0}, {DM("iMediaType"), 0}, {DM("iPaperOutput"), 0}}},
        {"tiled booklet on Ledger",
         {{DM("iPaperSize"), 5}, {DM("iDuplex"), 3}, {DM("iPamphlet"), 0}, {DM("iJFOption"), 7}},
         {7387},
         {{DM("iDuplex"), 0}, {DM("iJFOption"), 0}, {DM("fDiffFirstDuplex"), 0}}},
        {"two-in-one booklet on A5",
         {{DM("iPaperSize"), 2}, {DM("iDuplex"), 3}, {DM("iPamphlet"), 1}, {DM("iJFOption"), 2}},
         {7406},
         {{DM("iDuplex"), 0}, {DM("iJFOption"), 0}}},
        {"a staple on an envelope",
         {{DM("iPaperSize"), 13}, {DM("iDuplex"), 0}, {DM("iStaple"), 1}, {DM("iPunch"), 0}, {DM("iPaperOutput"), 3},
          {DM("iMediaType"), 0}, {DM("iPaperSource"), 0}},
         {7392},
         {{DM("iStaple"), 0}, {DM("iPunch"), 0}, {DM("iPaperOutput"), 0}}},
        {"transparency under an envelope",
         {{DM("iPaperSize"), 13}, {DM("iDuplex"), 0}, {DM("iMediaType"), 0}, {DM("iInterleaveType"), 5},
          {DM("iDiffFirstPaperType"), 3}, {DM("iPaperOutput"), 0}, {DM("iPaperSource"), 0}},
         {7404},
         {{DM("iMediaType"), 0}, {DM("iInterleaveType"), 0}, {DM("iDiffFirstPaperType"), 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's OKs have changed the settings, so each case starts again from the
        // defaults.
        settings = host.copy();
        dx::resetMessageBoxes();
        for (const auto& [code, v] : c.job) set(code, v);
        // One OK is scripted per expected question, four for the first row and one for the others.
        // An additional question would show up as an additional text in the comparison below.
        dx::scriptMessageBoxAnswers(std::vector<INT>(c.texts.size(), IDOK));
        EXPECT_EQ(confirm(), 1);
        EXPECT_EQ(shownTexts(), texts(c.texts));
        for (const auto& [code, v] : c.after) EXPECT_EQ(get(code), v) << code;
        for (const dx::MessageBoxRecord& r : dx::shownMessageBoxes()) {
            // A message box disables its owner, so owning it by the sheet blocks the whole
            // property sheet and not just one page.
            EXPECT_EQ(r.owner, sheet) << "owned by the page's parent";
            EXPECT_EQ(r.caption, text(kInformationString));
            EXPECT_EQ(r.type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
        }
    }
}

TEST_F(PaperEvents, CancelAtAnyQuestionRestoresAllSevenKeptSettings) {
    // The questions envelopeJob raises, in order; the loop cancels at each position in turn.
    const std::vector<UINT> order = {7382, 7398, 7404, 7399};
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        settings = host.copy();
        dx::resetMessageBoxes();
        envelopeJob(view());
        set(DM("iJFOption"), 0);
        const std::vector<LONG> before = kept();
        // For k = 2 the answers are OK, OK, Cancel: three boxes appear, the last being 7404.
        // Duplex and source have already been set to 0 by the first two OKs, so the Cancel has to
        // bring back values changed earlier, not only the one it was asked about.
        std::vector<INT> answers(k, IDOK);
        answers.push_back(IDCANCEL);
        dx::scriptMessageBoxAnswers(answers);
        EXPECT_EQ(confirm(), 0);
        EXPECT_EQ(kept(), before);
        const std::vector<std::u16string> shown = shownTexts();
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(shown.size(), k + 1);
        EXPECT_EQ(shown.back(), text(order[k]));
    }
}

TEST_F(PaperEvents, CancelOfTheBookletOrFinishingQuestionRestoresTheKeptSettings) {
    struct Case {
        std::vector<std::pair<DWORD, LONG>> job;
        UINT text;
    };
    // These are the two questions envelopeJob does not reach. The second job has both staple and
    // punch set, so both must come back after the one Cancel.
    const Case cases[] = {
        {{{DM("iPaperSize"), 5}, {DM("iDuplex"), 3}, {DM("iPamphlet"), 0}, {DM("iJFOption"), 7}}, 7387},
        {{{DM("iPaperSize"), 13}, {DM("iDuplex"), 0}, {DM("iStaple"), 1}, {DM("iPunch"), 1}, {DM("iPaperOutput"), 3},
          {DM("iMediaType"), 0}, {DM("iPaperSource"), 0}},
         7392},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings = host.copy();
        dx::resetMessageBoxes();
        for (const auto& [code, v] : c.job) set(code, v);
        const std::vector<LONG> before = kept();
        dx::scriptMessageBoxAnswers({IDCANCEL});
        EXPECT_EQ(confirm(), 0);
        // One text in the list also shows that no later question follows a Cancel.
        EXPECT_EQ(shownTexts(), texts({c.text}));
        EXPECT_EQ(kept(), before);
    }
}

TEST_F(PaperEvents, AConfirmationWithNothingInTheWayAsksNothing) {
    set({{DM("iPaperSize"), 1}, {DM("iDuplex"), 0}, {DM("iStaple"), 0}, {DM("iPunch"), 0}, {DM("iPaperSource"), 0},
         {DM("iMediaType"), 0}, {DM("iPaperOutput"), 0}});
    // The whole block is compared, not just the kept settings, so a write to any other setting
    // would fail the test too.
    const std::vector<BYTE> before = settings;
    EXPECT_EQ(confirm(), 1);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
    EXPECT_EQ(settings, before);
}

// --- Scenarios -------------------------------------------------------------------

TEST_F(PaperEvents, LedgerForATiledBookletOnA4IsRefusedWhenItsQuestionIsCancelled) {
    set({{DM("iPaperSize"), 1}, {DM("iDuplex"), 3}, {DM("iPamphlet"), 0}, {DM("iJFOption"), 7},
         {DM("iMultiPaperInd"), 0}, {DM("fFitToPageCheckBox"), 0}, {DM("iPaperSource"), 0}, {DM("iMediaType"), 0}, {DM("iPaperOutput"), 0}});
    // Entries 0 to 19 carry their own index as data, which covers both papers chosen below.
    HWND box = combo(2005, 20);
    dx::scriptMessageBoxAnswers({IDCANCEL});
    // The answer is 1 even though the paper is refused: it says that the row took the event, not
    // that the change went through.
    EXPECT_EQ(choose(2013, box, paper::kLedger), 1);
    EXPECT_EQ(shownTexts(), texts({7387}));
    // The refused choice leaves paper 1, but the booklet sheet is still worked out again from it.
    EXPECT_EQ(get(DM("iPaperSize")), paper::kA4);
    EXPECT_EQ(get(DM("iDuplex")), 3) << "the booklet stays";
    EXPECT_EQ(get(DM("iJFOption")), 7);
    EXPECT_EQ(lastResult, -1) << "marked changed also after a Cancel";
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::kA3) << "the sheet of A4";

    // Accepted, the booklet's sheet follows the new paper.
    EXPECT_EQ(choose(2013, box, paper::k16K), 1);
    EXPECT_EQ(get(DM("iPaperSize")), paper::k16K);
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::k8K);
}

TEST_F(PaperEvents, ATiledBookletOn16KPrintsOn8KShownOrChosen) {
    set({{DM("iPaperSize"), paper::k16K}, {DM("iDuplex"), 3}, {DM("iPamphlet"), 0}, {DM("iMultiPaperInd"), 12}});
    HWND box = combo(1010, 2);
    // Showing the list is enough to correct a stale sheet: 12 becomes 8K and the layout becomes 7,
    // with nothing chosen.
    EXPECT_EQ(raise(1015, uic::IE_SHOWN, 0, box), 1);
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::k8K);
    EXPECT_EQ(get(DM("iJFOption")), 7);

    set({{DM("iPamphlet"), 1}, {DM("iMultiPaperInd"), 12}, {DM("iJFOption"), 2}});
    // The job now starts as a two-in-one, so iPamphlet, the sheet and the layout must all be
    // written by this choice rather than left over from the first half.
    EXPECT_EQ(choose(1015, box, 0), 1);
    EXPECT_EQ(get(DM("iPamphlet")), 0);
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::k8K);
    EXPECT_EQ(get(DM("iJFOption")), 7);
    EXPECT_EQ(choose(1015, box, 1), 1);
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::k16K) << "a two-in-one booklet prints on its own paper";
    EXPECT_EQ(get(DM("iJFOption")), 2);
}

TEST_F(PaperEvents, TheBookletSheetMapFollowsTheNextLargerSize) {
    // Only these sizes move to a larger sheet: 1 (A4) goes to 0 (A3), and 6 (Letter) to 5
    // (Ledger). Other numbers map to themselves.
    const std::map<LONG, LONG> larger = {{1, 0}, {2, 1}, {4, 3}, {6, 5}, {9, 6}, {12, 11}};
    // The range runs past both ends of the map, so negative and high paper numbers are shown to
    // pass through unchanged.
    for (LONG p = -3; p < 104; ++p) {
        const auto it = larger.find(p);
        EXPECT_EQ(tiledBookletSheet(p), it == larger.end() ? p : it->second) << p;
    }
}

TEST_F(PaperEvents, TheDuplexUnitSwitchedOffTurnsABookletOneSided) {
    set({{PR("iDuplexUnit"), 1}, {DM("iDuplex"), 3}, {DM("iJFOption"), 7}, {DM("fDiffFirstDuplex"), 1}});
    HWND box = button(5015, BS_AUTOCHECKBOX);
    // Switching the unit off must also clear what depends on it: the booklet, its layout 7 and the
    // separate first sheet.
    EXPECT_EQ(raise(5017, uic::IE_VALUECHANGED, 0, box), 1);
    EXPECT_EQ(get(PR("iDuplexUnit")), 0);
    EXPECT_EQ(get(DM("iDuplex")), 0);
    EXPECT_EQ(get(DM("iJFOption")), 0);
    EXPECT_EQ(get(DM("fDiffFirstDuplex")), 0);
    EXPECT_EQ(lastResult, -1);
}

TEST_F(PaperEvents, TheFinishersFirstStapleExplainsItsCapacityAndUsesTheOffsetTray) {
    // Letter, which the finisher staples (A3, these settings' paper 0, it does not).
    set({{PR("iFinisherUnit"), 2}, {PR("fSaddleUnit"), 0}, {DM("iStaple"), 0}, {DM("iPunch"), 0},
         {DM("iPaperOutput"), 2}, {DM("iPaperSize"), 6}, {DM("iMultiPaperInd"), 6}});
    HWND box = combo(1023, 3);
    // Going from 0 to 1 is the first staple, so the capacity text appears and the output moves
    // from 2 to 3. The box has only an OK button, so no answer is scripted.
    EXPECT_EQ(choose(1024, box, 1), 1);
    EXPECT_EQ(shownTexts(), texts({7422}));
    EXPECT_EQ(dx::shownMessageBoxes().at(0).type, UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(get(DM("iStaple")), 1);
    EXPECT_EQ(get(DM("iPaperOutput")), 3);
    dx::resetMessageBoxes();
    // From 1 to 2 a staple is already set, so no text appears. Clearing the records first is what
    // lets the emptiness check mean this choice alone.
    EXPECT_EQ(choose(1024, box, 2), 1);
    EXPECT_TRUE(dx::shownMessageBoxes().empty()) << "only before the first staple";
    EXPECT_EQ(choose(1024, box, 0), 1);
    EXPECT_EQ(get(DM("iPaperOutput")), 2) << "no finishing: the finisher's default tray";
}

TEST_F(PaperEvents, TheSaddleFinishersFirstStapleShowsItsTwoPartText) {
    set({{PR("iFinisherUnit"), 0}, {PR("fSaddleUnit"), 1}, {DM("iStaple"), 0}, {DM("iDuplex"), 0}});
    HWND box = combo(1023, 3);
    EXPECT_EQ(choose(1024, box, 1), 1);
    ASSERT_EQ(shownTexts().size(), 1u);
    // The message is split over two string resources and shown as one text in a single box, with
    // the parts joined directly.
    EXPECT_EQ(shownTexts()[0], text(7423) + text(7424));
    EXPECT_EQ(get(DM("iPaperOutput")), 4);
}

TEST_F(PaperEvents, AMediaTypeOtherThanTheTraysResetsTheSource) {
    set({{DM("iPaperSize"), 1}, {DM("iPaperSource"), 3}, {DM("iMediaType"), 12}, {DM("iDuplex"), 0},
         {DM("iStaple"), 0}, {DM("iPunch"), 0}, {DM("iPaperOutput"), 0}});
    HWND box = combo(2019, 13);
    // Tray 3 holds media 12, as the load test below also expects. Choosing media 1 no longer fits
    // the tray, so the source falls back to 0, while choosing 12 later leaves source 3 alone.
    EXPECT_EQ(choose(2025, box, 1), 1);
    EXPECT_EQ(get(DM("iMediaType")), 1);
    EXPECT_EQ(get(DM("iPaperSource")), 0);
    EXPECT_TRUE(dx::shownMessageBoxes().empty());
    set(DM("iPaperSource"), 3);
    EXPECT_EQ(choose(2025, box, 12), 1);
    EXPECT_EQ(get(DM("iPaperSource")), 3) << "what the tray holds keeps the tray";
}

// The source list's load: a tray brings the media it holds; automatic
// selection, chosen or taken after a paper the tray cannot feed, leaves no
// tray to follow, and the media is automatic again.
TEST_F(PaperEvents, TheMediaFollowsATrayAndIsAutomaticWithoutOne) {
    struct Case {
        LONG source, media, interleave, media2;
    };
    // Source 3 turns media 1 into the tray's 12, except with interleave on, where the media stays
    // 1. Without a tray, 12 goes back to 0 with interleave on or off, but 9 stays, so only some
    // media are reset.
    const Case cases[] = {{3, 1, 0, 12}, {3, 1, 1, 1}, {0, 12, 0, 0}, {0, 12, 1, 0}, {0, 9, 0, 9}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " media " << c.media << " interleave " << c.interleave);
        set({{DM("iPaperSource"), c.source}, {DM("iMediaType"), c.media}, {DM("fIleaveCheckBox"), c.interleave},
             {DM("iStaple"), 0}, {DM("iPunch"), 0}});
        // No control is passed, so this part of the load has to work from the settings alone.
        EXPECT_EQ(raise(2023, uic::IE_QUERYLOAD), 1);
        EXPECT_EQ(get(DM("iMediaType")), c.media2);
        EXPECT_EQ(get(DM("iPaperSource")), c.source);
    }
}

// A source chosen elsewhere (a click on the printer picture) while the list
// still shows the one before: the load matches the new tray's paper as a
// choice in the list does; a list that shows the source matches nothing.
TEST_F(PaperEvents, ASourceChosenOnThePictureIsMatchedWithItsTray) {
    constexpr DWORD kTrayPaper = ds::systemCode("iCurrentTrayPaperSize");
    constexpr DWORD kMatch = ds::systemCode("iCase1Check");
    set({{DM("iPaperSize"), 6}, {DM("fFitToPageCheckBox"), 0}, {DM("iDuplex"), 0}, {DM("iPaperSource"), 4},
         {PR("iSetStatusTray1"), 2}, {PR("iSetStatusTray2"), 8}, {kTrayPaper, 0}, {kMatch, 0},
         {DM("iStaple"), 0}, {DM("iPunch"), 0}});
    HWND box = combo(2017, 8);
    pick(box, 4);
    EXPECT_EQ(raise(2023, uic::IE_QUERYLOAD, 0, box), 1);
    EXPECT_EQ(get(kTrayPaper), 0) << "the list shows the source: nothing to match";
    // The list now says 3 while the stored source is still 4. Tray 1 holds 2 and tray 2 holds 8,
    // so the 8 expected below shows that the stored source is matched and not the entry in the
    // list.
    pick(box, 3);
    EXPECT_EQ(raise(2023, uic::IE_QUERYLOAD, 0, box), 1);
    EXPECT_EQ(get(kTrayPaper), 8) << "tray 2's paper, Letter upright";
    EXPECT_EQ(get(kMatch), 1) << "Letter is what the document prints on";
}

TEST_F(PaperEvents, AHeavyMediaRefusedOnATwoSidedJobComesBack) {
    set({{DM("iPaperSize"), 1}, {DM("iMediaType"), 0}, {DM("iDuplex"), 1}, {DM("iPaperOutput"), 0},
         {DM("iStaple"), 0}, {DM("iPunch"), 0}});
    HWND box = combo(2019, 13);
    dx::scriptMessageBoxAnswers({IDCANCEL});
    // The media is written before the question is asked, so a Cancel has to put 0 back and leave
    // the job two-sided.
    EXPECT_EQ(choose(2025, box, 8), 1);
    EXPECT_EQ(shownTexts(), texts({7403}));
    EXPECT_EQ(get(DM("iMediaType")), 0);
    EXPECT_EQ(get(DM("iDuplex")), 1);
    // The same choice is made again with OK: media 8 stays and the duplex gives way.
    dx::scriptMessageBoxAnswers({IDOK});
    EXPECT_EQ(choose(2025, box, 8), 1);
    EXPECT_EQ(get(DM("iMediaType")), 8);
    EXPECT_EQ(get(DM("iDuplex")), 0);
}

TEST_F(PaperEvents, FitToPageSwitchedOffWithThePaperRefusedBringsBothBack) {
    set({{DM("fFitToPageCheckBox"), 1}, {DM("iJFOption"), 3}, {DM("iPaperSize"), 13}, {DM("iMultiPaperInd"), 1},
         {DM("iDuplex"), 1}, {DM("iPaperSource"), 0}, {DM("iMediaType"), 0}, {DM("iPaperOutput"), 0}});
    HWND box = button(2008, BS_AUTOCHECKBOX);
    dx::scriptMessageBoxAnswers({IDCANCEL});
    // With fit to page on, the envelope job prints on sheet 1. Switching it off would print on the
    // envelope itself, paper 13, two-sided, which raises question 7382. The Cancel must therefore
    // undo the switch, the sheet and the layout together.
    EXPECT_EQ(raise(2016, uic::IE_VALUECHANGED, 0, box), 1);
    EXPECT_EQ(shownTexts(), texts({7382}));
    EXPECT_EQ(get(DM("fFitToPageCheckBox")), 1);
    EXPECT_EQ(get(DM("iMultiPaperInd")), 1);
    EXPECT_EQ(get(DM("iJFOption")), 3);
    EXPECT_EQ(get(DM("iDuplex")), 1);
    EXPECT_EQ(lastResult, -1);

    dx::scriptMessageBoxAnswers({IDOK});
    // The first attempt left the setting at 1, so the second event switches it off again, and this
    // time the sheet follows the paper to 13.
    EXPECT_EQ(raise(2016, uic::IE_VALUECHANGED, 0, box), 1);
    EXPECT_EQ(get(DM("fFitToPageCheckBox")), 0);
    EXPECT_EQ(get(DM("iMultiPaperInd")), 13);
    EXPECT_EQ(get(DM("iJFOption")), 0);
    EXPECT_EQ(get(DM("iDuplex")), 0);
}

TEST_F(PaperEvents, BackToOneUpWithAWatermarkKeepsPassThroughOff) {
    struct Case {
        LONG watermark;
        LONG passThrough, charSubst;
    };
    // With a watermark, pass-through stays 0 and character substitution 1; without one, one-up
    // turns them into 1 and 0.
    for (const Case& c : {Case{1, 0, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(c.watermark);
        set({{DM("iMultiImage"), 2}, {DM("iJFOption"), 1}, {DM("fPassThrough"), 0}, {DM("fEnableCharSubst"), 1},
             {DM("iDuplex"), 0}, {DM("fFitToPageCheckBox"), 0}});
        setWatermark(c.watermark);
        HWND box = combo(1018, 5);
        EXPECT_EQ(choose(1017, box, 0), 1);
        EXPECT_EQ(get(DM("iMultiImage")), 0);
        EXPECT_EQ(get(DM("iJFOption")), 0);
        EXPECT_EQ(get(DM("fPassThrough")), c.passThrough);
        EXPECT_EQ(get(DM("fEnableCharSubst")), c.charSubst);
        // The next turn makes another box with id 1018; leaving this one would put two controls
        // with the same id on the page.
        DestroyWindow(box);
    }
}

TEST_F(PaperEvents, TheSaddleFinisherSwitchedOnClearsTheBypassAndAFinisher) {
    set({{PR("fSaddleUnit"), 0}, {PR("fBypassUnit"), 1}, {PR("iFinisherUnit"), 2}, {PR("iDuplexUnit"), 0},
         {PR("iDrawerUnit"), 0}});
    HWND box = button(5012, BS_AUTOCHECKBOX);
    // The check box is created unchecked and never checked, yet the setting is expected to go from
    // 0 to 1. The result therefore follows from the stored value and not from the box's state,
    // just as the duplex unit goes from 1 to 0.
    EXPECT_EQ(raise(5016, uic::IE_VALUECHANGED, 0, box), 1);
    EXPECT_EQ(get(PR("fSaddleUnit")), 1);
    EXPECT_EQ(get(PR("fBypassUnit")), 0);
    EXPECT_EQ(get(PR("iFinisherUnit")), 0);
    // The saddle finisher brings the duplex and drawer units with it, while the bypass and the
    // other finisher are switched off.
    EXPECT_EQ(get(PR("iDuplexUnit")), 1);
    EXPECT_EQ(get(PR("iDrawerUnit")), 1);
}

TEST_F(PaperEvents, TheMainPagesDefaultsRestoreTheListedSettingsAndLetTheGenericDefaultsRun) {
    const ds::SettingsView defaults = ds::hostView(host.host(), host.host().pDefaults);
    const DWORD listed[] = {DM("iCopies"),      DM("iDuplex"), DM("iPamphlet"), DM("iMultiImage"),
                            DM("iBorderType"),  DM("iBindingEdge"), DM("iStaple"), DM("iPunch"),
                            DM("iQueryConfidential")};
    // Default plus one is certain to differ from the default, so a setting the handler skips
    // cannot pass by chance.
    for (DWORD code : listed) set(code, defaults.read32(code) + 1);
    set({{DM("iJFOption"), 5}, {DM("fFitToPageCheckBox"), 0}, {DM("iPaperSize"), 6}, {DM("iMultiPaperInd"), 1}});
    HWND defaultsButton = button(1028);
    ItemEvent e = event(1032, uic::IE_VALUECHANGED, 0, defaultsButton);
    // The row does its work and marks the event changed with -1, but answers 0 so that processing
    // goes on to the generic handling.
    EXPECT_EQ(piHandleItemCommand(page, &e, &host.host(), settings.data()), 0) << "the generic defaults still run";
    EXPECT_EQ(e.result, -1);
    for (DWORD code : listed) EXPECT_EQ(get(code), defaults.read32(code)) << code;
    EXPECT_EQ(get(DM("iJFOption")), defaults.read32(DM("iJFOption")));
    // With fit to page off, the printed sheet follows the paper size, 6, and not the 1 it had.
    EXPECT_EQ(get(DM("iMultiPaperInd")), 6);

    set(DM("iJFOption"), 3);
    // A fresh event is needed because the earlier one still holds the result -1. Layout 5 was
    // reset above, but 3 has to survive.
    e = event(1032, uic::IE_VALUECHANGED, 0, defaultsButton);
    EXPECT_EQ(piHandleItemCommand(page, &e, &host.host(), settings.data()), 0);
    EXPECT_EQ(get(DM("iJFOption")), 3) << "fit to page belongs to the Paper page";
}

TEST_F(PaperEvents, TheJobControlButtonOpensTheDialogOrSaysItCannot) {
    HWND jobButton = button(1026);
    std::vector<std::u16string> captions;
    // The hook runs while the dialog waits in its own modal loop. It posts the Cancel so that this
    // loop handles it; without it raise() would not return. The hook may run more than once, so
    // only the first caption is checked.
    dx::setModalIdleHook([&](HWND modal) {
        WCHAR caption[128] = {};
        GetWindowTextW(modal, caption, 128);
        captions.push_back(caption);
        PostMessageW(modal, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    EXPECT_EQ(raise(1020, uic::IE_VALUECHANGED, 0, jobButton), 1);
    // The hook captures `captions` by reference, so it must be removed before that vector goes out
    // of scope.
    dx::setModalIdleHook(nullptr);
    ASSERT_FALSE(captions.empty()) << "the job control dialog ran";
    EXPECT_EQ(captions[0], text(7293));
    EXPECT_TRUE(dx::shownMessageBoxes().empty());

    host.host().hLangModule = nullptr;  // no template: the dialog cannot be made
    EXPECT_EQ(raise(1020, uic::IE_VALUECHANGED, 0, jobButton), 1);
    host.host().hLangModule = language;
    const std::vector<dx::MessageBoxRecord> boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The failure text is fixed English because no language library is set at this point to supply
    // one.
    EXPECT_EQ(boxes[0].text, u"Failed to open the dialog box");
    EXPECT_EQ(boxes[0].caption, u"Information");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONINFORMATION));
}

// --- The custom size -------------------------------------------------------------

TEST_F(PaperEvents, TheCustomSizeTextInMillimetresAndInches) {
    struct Case {
        LONG width, height;
        const char16_t* mm;
        const char16_t* in;
    };
    // Sizes are in 1/300 inch. 3508 * 254 / 300 gives 2970 tenths, shown as 297.0 mm, and 3508 /
    // 300 gives 11.69 in. A width of 0 makes the whole size fall back to the smallest one, so the
    // height of 3000 in the second row is ignored.
    const Case cases[] = {
        {0, 0, u"98.4 x 148.0 mm", u"3.87 x 5.83 in"},
        {0, 3000, u"98.4 x 148.0 mm", u"3.87 x 5.83 in"},
        {1162, 1748, u"98.4 x 148.0 mm", u"3.87 x 5.83 in"},
        {3508, 5100, u"297.0 x 431.8 mm", u"11.69 x 17.00 in"},
        // 1275 * 254 / 300 = 1079.5: half away from zero, 108.0; 2 / 3 of a
        // hundredth rounds up, 1 / 3 down.
        {1275, 1748, u"108.0 x 148.0 mm", u"4.25 x 5.83 in"},
        {1163, 1747, u"98.5 x 147.9 mm", u"3.88 x 5.82 in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(customSizeText(c.width, c.height, 0), c.mm);
        EXPECT_EQ(customSizeText(c.width, c.height, 1), c.in);
    }
}

TEST_F(PaperEvents, TheCustomSizeHookShowsTheSizeBesideIt) {
    HWND hook = button(2003);
    HWND label = child(u"STATIC", 2004, 0);
    set({{DM("iPaperWidth"), 0}, {DM("iPaperHeight"), 0}, {SY("iPaperUnits"), 0}});
    for (LONG code : {uic::IE_CREATED, uic::IE_QUERYLOAD, uic::IE_DISABLED}) {
        // Cleared before each code, so the text from the previous one cannot satisfy the check.
        SetWindowTextW(label, u"");
        EXPECT_EQ(raise(2502, code, 0, hook), 1) << code;
        WCHAR shown[64] = {};
        GetWindowTextW(label, shown, 64);
        EXPECT_EQ(std::u16string(shown), u"98.4 x 148.0 mm");
    }
    set({{DM("iPaperWidth"), 3508}, {DM("iPaperHeight"), 5100}, {SY("iPaperUnits"), 1}});
    EXPECT_EQ(raise(2502, uic::IE_QUERYLOAD, 0, hook), 1);
    WCHAR shown[64] = {};
    GetWindowTextW(label, shown, 64);
    EXPECT_EQ(std::u16string(shown), u"11.69 x 17.00 in");
}

TEST_F(PaperEvents, TheCustomPaperDialogKeepsItsUnitsAndSize) {
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, sheet, nullptr, nullptr, nullptr);
    HWND mm = child(u"BUTTON", 2518, BS_AUTORADIOBUTTON, dialog);
    // No handle is kept: clickRadio reaches this button as the id after 2518.
    child(u"BUTTON", 2519, BS_AUTORADIOBUTTON, dialog);
    HWND cancel = child(u"BUTTON", 2, BS_PUSHBUTTON, dialog);
    EXPECT_EQ(clickRadio(2112, mm, 1), 1);
    EXPECT_EQ(get(SY("iPaperUnits")), 1);
    EXPECT_EQ(get(DM("iRecUnitsRadioButton")), 1);
    EXPECT_EQ(clickRadio(2112, mm, 0), 1);
    EXPECT_EQ(get(SY("iPaperUnits")), 0);
    EXPECT_EQ(get(DM("iRecUnitsRadioButton")), 0);

    // The expected unit is worked out from the host's default paper, inches for Letter and
    // millimetres otherwise, so the test holds whichever default the host has.
    const LONG defaultPaper = ds::hostView(host.host(), host.host().pDefaults).read32(DM("iPaperSize"));
    EXPECT_EQ(raise(2114, uic::IE_CREATED, 0, cancel), 1);
    EXPECT_EQ(get(SY("iPaperUnits")), defaultPaper == paper::kLetter ? 1 : 0);
    set({{DM("iPaperWidth"), 0}, {DM("iPaperHeight"), 2000}});
    // Closing fills in only the side that is 0: the width becomes the minimum and the height of
    // 2000 stays. This differs from customSizeText, where a zero width replaces both.
    EXPECT_EQ(raise(2114, uic::IE_DESTROY, 0, cancel), 1);
    EXPECT_EQ(get(DM("iPaperWidth")), kMinimumCustomWidth);
    EXPECT_EQ(get(DM("iPaperHeight")), 2000);
    DestroyWindow(dialog);
}

TEST_F(PaperEvents, TheCustomPaperOkClosesThroughTheDialogsOwnOk) {
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, sheet, nullptr, nullptr, nullptr);
    HWND ok = child(u"BUTTON", 2523, BS_PUSHBUTTON, dialog);
    set({{DM("iPaperSize"), 1}, {DM("iDuplex"), 0}, {DM("fFitToPageCheckBox"), 0}, {DM("iPaperSource"), 0},
         {DM("iMediaType"), 0}, {DM("iPaperOutput"), 0}, {DM("iStaple"), 0}, {DM("iPunch"), 0}});
    EXPECT_EQ(raise(2113, uic::IE_VALUECHANGED, 0, ok), 1);
    EXPECT_EQ(get(DM("iPaperSize")), paper::kCustom);
    EXPECT_EQ(get(DM("iMultiPaperInd")), paper::kCustom);
    MSG msg{};
    // The dialog is closed by a posted IDOK and not by the handler itself. Removing the message
    // here empties the queue, which the check for no message below depends on.
    ASSERT_TRUE(PeekMessageW(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), IDOK);

    set(DM("iDuplex"), 1);  // two-sided custom paper without fit to page: asked, refused
    dx::scriptMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(raise(2113, uic::IE_VALUECHANGED, 0, ok), 1);
    EXPECT_FALSE(PeekMessageW(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "the dialog stays open";
    EXPECT_EQ(get(DM("iDuplex")), 1);
    DestroyWindow(dialog);
}

// --- The interleave dialog's flag belongs to its sheet ------------------------

TEST_F(PaperEvents, TwoSheetsKeepTheirOwnInterleaveFlag) {
    HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND otherPage = child(u"STATIC", 998, 0, other);
    HWND okHere = button(6509);
    // Same id as okHere but on another sheet. raise() passes the fixture's page for both, so the
    // two can be told apart only by the control in the event.
    HWND okThere = child(u"BUTTON", 6509, BS_PUSHBUTTON, otherPage);
    set(DM("fIleaveCheckBox"), 1);
    // Creation notes whether interleave was on for this sheet. It answers 0 although the event is
    // used, so other handling can still follow.
    EXPECT_EQ(raise(2308, uic::IE_CREATED, 0, okHere), 0);
    set(DM("fIleaveCheckBox"), 0);
    EXPECT_EQ(raise(2308, uic::IE_CREATED, 0, okThere), 0);
    // Both dialogs close with interleave off: only the sheet where it was on
    // resets its source and media.
    set({{DM("iPaperSource"), 3}, {DM("iMediaType"), 4}});
    // This sheet began with interleave off, so closing it changes nothing. The other began with it
    // on, and its closing sets source 3 and media 4 to 0.
    EXPECT_EQ(raise(2308, uic::IE_DESTROY, 0, okThere), 0);
    EXPECT_EQ(get(DM("iPaperSource")), 3);
    EXPECT_EQ(get(DM("iMediaType")), 4);
    EXPECT_EQ(raise(2308, uic::IE_DESTROY, 0, okHere), 0);
    EXPECT_EQ(get(DM("iPaperSource")), 0);
    EXPECT_EQ(get(DM("iMediaType")), 0);
    EXPECT_EQ(lastResult, -1);
    DestroyWindow(other);
}

TEST_F(PaperEvents, InterleaveOnSendsTransparenciesAwayFromCurledTrays) {
    HWND ok = button(6509);
    struct Case {
        LONG tray, after;
    };
    // Trays 3, 5, 7 and 13 are exchanged for 2, 0, 6 and 6, while tray 1 is kept.
    for (const Case& c : {Case{3, 2}, Case{5, 0}, Case{7, 6}, Case{13, 6}, Case{1, 1}}) {
        SCOPED_TRACE(c.tray);
        set({{DM("fIleaveCheckBox"), 1}, {DM("fDiffFirstPaperCheckBox"), 1}, {DM("iPaperOutput"), c.tray},
             {PR("iFinisherUnit"), 0}});
        EXPECT_EQ(raise(2308, uic::IE_DESTROY, 0, ok), 0);
        EXPECT_EQ(get(DM("iPaperOutput")), c.after);
        EXPECT_EQ(get(DM("iMediaType")), 9);
        EXPECT_EQ(get(DM("fDiffFirstPaperCheckBox")), 0);
    }
}

// --- What a row does not take ------------------------------------------------------

// Each row's codes, with the notification a value change needs (-1 any).
struct Taken {
    LONG eventId;
    // Pairs of event code and notification. For example, event 2023 takes code 7 with any
    // notification but code 2 only with 1.
    std::vector<std::pair<LONG, LONG>> codes;
};

// A row that starts taking another code needs it added here, because the sweep below expects 0 for
// whatever this table does not list.
const Taken kTaken[] = {
    {1014, {{2, 0}}},  {1015, {{6, -1}, {2, 1}}}, {1017, {{2, 1}}},  {1020, {{2, -1}}},  {1024, {{2, 1}, {7, -1}}},
    {1025, {{2, -1}}}, {1032, {{2, -1}}},         {2013, {{2, 1}}},  {2016, {{2, -1}}},  {2018, {{2, 1}}},
    {2020, {{2, 0}}},  {2023, {{7, -1}, {2, 1}}}, {2025, {{2, 1}}},  {2031, {{9, -1}}},  {2112, {{2, 0}}},
    {2113, {{2, -1}}}, {2114, {{11, -1}, {10, -1}}}, {2201, {{2, -1}}}, {2207, {{2, -1}}}, {2210, {{2, 1}}},
    {2307, {{9, -1}}}, {2308, {{11, -1}, {2, -1}, {10, -1}}}, {2311, {{2, 1}}}, {2502, {{4, -1}, {7, -1}, {11, -1}}},
    {3021, {{9, -1}}}, {3033, {{2, -1}}},         {5012, {{2, 0}}},  {5013, {{2, -1}}},  {5015, {{2, 0}}},
    {5016, {{2, -1}}}, {5017, {{2, -1}}},         {5019, {{2, 1}}},  {5025, {{9, -1}}},  {5026, {{2, -1}}},
    {5103, {{2, 1}}},  {5106, {{2, -1}}},
};

// For event 2013, code 2 with 1 is taken and code 2 with 0 is not; an entry with -1 accepts
// either.
bool takes(const Taken& t, LONG code, LONG notification) {
    for (const auto& [c, n] : t.codes)
        if (c == code && (n == -1 || n == notification)) return true;
    return false;
}

TEST_F(PaperEvents, EveryRowAnswersZeroAndChangesNothingForACodeItDoesNotTake) {
    HWND box = combo(1, 20);
    // A real selection and a job full of non-default values give a wrongly accepted code something
    // to change, so it would show.
    SendMessageW(box, CB_SETCURSEL, 3, 0);
    set({{DM("iDuplex"), 3}, {DM("iStaple"), 1}, {DM("fIleaveCheckBox"), 1}, {DM("iPaperSize"), 12}});
    const std::vector<BYTE> before = settings;
    for (const Taken& t : kTaken) {
        for (LONG code = 0; code <= 16; ++code) {
            // 0 and 1 are the notifications the table asks for, so they also catch a row that
            // takes the right code with the wrong one; 5 and 768 match no entry by value.
            for (LONG notification : {0, 1, 5, 768}) {
                if (takes(t, code, notification)) continue;
                SCOPED_TRACE(testing::Message() << t.eventId << " code " << code << " value " << notification);
                ItemEvent e = event(t.eventId, code, notification, box);
                EXPECT_EQ(raise(e), 0);
                EXPECT_EQ(e.result, 0);
                EXPECT_TRUE(settings == before);
                EXPECT_TRUE(dx::shownMessageBoxes().empty());
            }
        }
    }
}

TEST_F(PaperEvents, UnknownEventsAndGoneControlsAnswerZero) {
    const std::vector<BYTE> before = settings;
    // Numbers between and beyond the known rows, 0 and -1 included, sent with a valid code so that
    // only the id can be the reason for the 0.
    for (LONG id : {0, 1013, 1016, 2014, 2500, 3000, 5014, 5020, 5104, 9999, -1}) {
        EXPECT_EQ(raise(id, uic::IE_VALUECHANGED, 1, nullptr), 0) << id;
    }
    HWND box = combo(2005, 20);
    SendMessageW(box, CB_SETCURSEL, 5, 0);
    // The box is destroyed but its handle is still used below, so the rows must notice that the
    // control is gone before reading a choice from it.
    DestroyWindow(box);
    for (LONG id : {1014, 1015, 1017, 1024, 2013, 2018, 2020, 2023, 2025, 2112, 2113, 2207, 2210, 2311, 5012, 5015,
                    5019, 5103}) {
        SCOPED_TRACE(id);
        // The value is the notification the row would accept, 0 for these five and 1 for the rest,
        // so the answer 0 comes from the gone control and not from a refused code.
        ItemEvent e = event(id, uic::IE_VALUECHANGED, id == 2020 || id == 1014 || id == 2112 || id == 5012 ||
                                                              id == 5015
                                                          ? 0
                                                          : 1,
                            box);
        // Written by hand so that the event still names a control after its window is gone.
        e.controlId = 2005;
        EXPECT_EQ(raise(e), 0);
    }
    EXPECT_TRUE(settings == before);
    ItemEvent none = event(1014, uic::IE_VALUECHANGED);
    // The settings, the host and the event are each null in turn, with the other two valid.
    EXPECT_EQ(piPaperItemEvent(ItemCall{page, &none, &host.host(), nullptr}), 0);
    EXPECT_EQ(piPaperItemEvent(ItemCall{page, &none, nullptr, settings.data()}), 0);
    EXPECT_EQ(piPaperItemEvent(ItemCall{page, nullptr, &host.host(), settings.data()}), 0);
}

TEST_F(PaperEvents, ATakenEventLeavesNoAddressInTheSettings) {
    BYTE* slot = view().address(DM("lpmcb"), 8);
    ASSERT_NE(slot, nullptr);
    // Filled with a non-zero pattern so that bytes cleared by the handler differ from bytes it
    // never touched.
    std::memset(slot, 0xA5, 8);
    HWND box = button(3007, BS_AUTOCHECKBOX);
    EXPECT_EQ(raise(3033, uic::IE_VALUECHANGED, 0, box), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(slot[i], 0);
}

TEST_F(PaperEvents, TheTrayDialogsSourceAndDefaults) {
    HWND sources = combo(7504, 8);
    HWND defaultsButton = button(7508);
    set({{PR("iSetStatusTray1"), 4}, {PR("iSetStatusTray2"), -2}});
    // Tray 1 holds 4 and entry 5 is expected, one higher. Tray 2 holds -2 and gives 0 rather than
    // -1, and a source that is not a tray gives 1.
    EXPECT_EQ(choose(5103, sources, 2), 1);
    EXPECT_EQ(get(PR("iSetStatusPaperSource")), 2);
    EXPECT_EQ(get(PR("iSetStatusPaperSize")), 5);
    EXPECT_EQ(choose(5103, sources, 3), 1);
    EXPECT_EQ(get(PR("iSetStatusPaperSize")), 0);
    EXPECT_EQ(choose(5103, sources, 7), 1);
    EXPECT_EQ(get(PR("iSetStatusPaperSize")), 1) << "a source outside the trays";

    const ds::SettingsView defaults = ds::hostView(host.host(), host.host().pDefaults);
    EXPECT_EQ(raise(5106, uic::IE_VALUECHANGED, 0, defaultsButton), 1);
    for (DWORD code : {PR("iSetStatusPaperSource"), PR("iSetStatusPaperSize"), PR("iSetStatusBypass"),
                       PR("iSetStatusBypassManual"), PR("iSetStatusTray1"), PR("iSetStatusTray2"), PR("iSetStatusTray3"),
                       PR("iSetStatusTray4"), PR("iSetStatusLCT")})
        EXPECT_EQ(get(code), defaults.read32(code)) << code;
    // The eight entries combo() added are gone, so the refill clears the old ones instead of
    // appending to them.
    EXPECT_EQ(SendMessageW(sources, CB_GETCOUNT, 0, 0), 0) << "the source list four ids lower is refilled";
}

}  // namespace
}  // namespace ps
