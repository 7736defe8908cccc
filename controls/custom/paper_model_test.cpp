// The paper item on a fixture page of a real sheet, answered by a model's
// own slots: the interface DLL's DriverServicesTable over the model's
// settings. A click on the sheet (SendInput) steps the paper size to the
// next paper the model offers, with Ctrl the orientation; OK hands the
// settings back, and the public DEVMODE fields made of them follow.
#include "custom/custom_test.h"

#include "controls/dialog_templates.h"
#include "controls/sheet_window.h"

#include <settings/mapping.h>
#include <settings/services_table.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/devmode.h>
#include <win/prsht.h>

#include <memory>

namespace uic::test {
namespace {

// kPaper is the control the steps click to change settings, kPassive one whose click must change
// nothing, and kOther holds the focus so that a test can see whether a click took it.
constexpr int kPaper = 70, kPassive = 71, kOther = 72;
constexpr LONG kPage = 401;

using ValueFn = LONG (*)(const ds::HostObject*, BYTE*) noexcept;
using AvailableFn = LONG (*)(const ds::HostObject*, BYTE*, LONG) noexcept;
using CodeFn = DWORD (*)(const ds::HostObject*) noexcept;

// Replaces the base fixture's sheet with one sized and filled for a real model, then hands
// runSheet the items to build a page from. The session, the page record and the tests all refer to
// the same working buffer, which is how a test sees what OK wrote.
class PaperOnAModelPage : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        model = std::make_unique<ds::test::DefaultsHost>(0);
        const ds::HostObject& h = model->host();
        // Released before the new one is built. Plain assignment would construct the second sheet
        // while the first still existed.
        sheet.reset();
        sheet = std::make_unique<EngineSheet>(h.iSettingsSize);
        FixtureSheet& f = sheet->sheet();
        FixtureSession& s = f.session();
        s.host = &h;
        s.printerBase = h.iPrinterBlockOffset;
        s.systemBase = h.iSystemBlockOffset;
        // Working settings and defaults start as equal copies, so a later difference comes from
        // the steps or from what a test writes itself.
        const std::vector<BYTE> defaults = model->copy();
        f.working() = defaults;
        f.defaults() = defaults;
        // Taken after the assignments above, since assigning to a vector may move its storage and
        // leave an earlier pointer dangling.
        s.working = f.working().data();
        s.defaults = f.defaults().data();
        real = piGetServicesTable();
        // The model's answers replace slots 18 to 47. The other entries remain the fixture's own.
        for (int slot = 18; slot <= 47; ++slot) f.services().slots[slot] = real->slots[slot];
        // Each paper item watches the two settings its clicks change.
        watched = {static_cast<LONG>(paperCode()), static_cast<LONG>(orientationCode()), -1};
        for (int id : {kPaper, kPassive}) {
            ItemDescription paper = item(id);
            paper.typeId = 13;
            // Points into the member vector, so `watched` must not be changed or resized while an
            // item that refers to it is in use.
            paper.watchList = watched.data();
            items.push_back(paper);
        }
        ShowWindow(host, SW_HIDE);  // the fixture's parent would lie over the sheet
    }
    void TearDown() override {
        // runSheet's hook captures that call's locals by reference, so it must not stay installed
        // while the base class tears down.
        dx::setModalIdleHook(nullptr);
        ControlTest::TearDown();
    }

    template <class Fn>
    Fn slot(int n) const {
        return reinterpret_cast<Fn>(real->slots[n]);
    }
    // The next value the model offers after `current` (paper sizes: slots
    // 44 and 24; orientations: 45 and 25), wrapping; -1 when none other.
    LONG nextOffered(BYTE* settings, LONG current, bool orientation) const {
        // The test's own reckoning of the step, to hold against the product's. With a count of 5,
        // indices 1 and 3 offered and 3 current, it tries 4 and 0 and returns 1. The last step
        // lands on the current index itself, which gives -1. A count of 0 skips the loop and so
        // also the division by it.
        const LONG count = slot<ValueFn>(orientation ? 45 : 44)(&model->host(), settings);
        const auto offered = slot<AvailableFn>(orientation ? 25 : 24);
        for (LONG step = 1; step <= count; ++step) {
            const LONG at = (current + step) % count;
            if (offered(&model->host(), settings, at)) return at == current ? -1 : at;
        }
        return -1;
    }
    DWORD paperCode() const { return slot<CodeFn>(46)(&model->host()); }
    DWORD orientationCode() const { return slot<CodeFn>(47)(&model->host()); }
    static LONG wordOf(const BYTE* settings, DWORD code) {
        LONG v = 0;
        // The code is turned into a byte offset and the word is copied out, which needs no
        // alignment of the buffer.
        std::memcpy(&v, settings + ds::codeOffset(code), 4);
        return v;
    }
    static POINT sheetMiddle(HWND paper) {
        const auto& p = *reinterpret_cast<const PaperControlData*>(GetWindowLongPtrW(paper, 0));
        RECT client{};
        GetClientRect(paper, &client);
        // Uses the function the painting uses, so the point is the middle of the sheet as drawn,
        // in client coordinates, whatever the paper's size.
        const RECT r = paperPicture(p, client).sheet;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void ctrlClick(HWND w, POINT at) {
        INPUT ctrl{};
        ctrl.type = INPUT_KEYBOARD;
        ctrl.ki.wVk = VK_CONTROL;
        SendInput(1, &ctrl, sizeof ctrl);
        click(w, at);
        // The key must be released again, or the clicks of later steps would still count as Ctrl
        // clicks. The pump then lets the queued input be handled before the caller checks
        // anything.
        ctrl.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &ctrl, sizeof ctrl);
        pump();
    }

    // Runs the fixture page in a modal sheet, one step per idle; the last
    // presses OK. The sheet's answer.
    INT_PTR runSheet(std::vector<std::function<void(HWND page)>> steps) {
        PageDescription description = describe(items, kPage);
        description.helpContextId = -1;
        FixtureSheet& f = sheet->sheet();
        // The page receives this record by address through lParam. It can live on the stack
        // because PropertySheetW is modal here and returns after the page is gone.
        PageRecord record{};
        record.description = &description.templateId;
        record.moduleInstance = self;
        record.resourceInstance = self;
        record.session = &f.session();
        // The fixture's own buffer, so the settings OK hands back land where the tests read them.
        record.working = f.working().data();
        record.defaults = f.defaults().data();
        record.services = &f.services();
        TemplateCopy copy;
        LoadTemplateCopy(&copy, self, MAKEINTRESOURCEW(kPage), FALSE);
        EXPECT_NE(copy.dialogTemplate, nullptr);
        PROPSHEETPAGEW structure{};
        structure.dwSize = sizeof structure;
        // With this flag the page is built from the template in memory, so the copy has to last
        // until PropertySheetW returns. It is freed after that.
        structure.dwFlags = PSP_DLGINDIRECT;
        structure.hInstance = self;
        structure.pResource = copy.dialogTemplate;
        structure.pfnDlgProc = &pageDialogProc;
        structure.lParam = reinterpret_cast<LPARAM>(&record);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&structure);
        // Counts the steps begun, and then the press of OK. With four steps it is 4 when OK is due
        // and 5 afterwards, which is the value checked at the end.
        size_t next = 0;
        dx::setModalIdleHook([&](HWND s) {
            if (next > steps.size()) return false;
            if (next == steps.size()) {
                // Moved on before the message is sent, so an idle call arriving while OK is
                // handled can't press it again. For the same reason the index below is advanced
                // before its step runs: a step may pump messages itself.
                ++next;
                SendMessageW(s, PSM_PRESSBUTTON, PSBTN_OK, 0);
                return true;
            }
            steps[next++](reinterpret_cast<HWND>(SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0)));
            return true;
        });
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.hInstance = self;
        header.pszCaption = u"Office printer";
        header.nPages = 1;
        header.phpage = &handle;
        // Blocks until the sheet closes, with the steps running from the idle hook meanwhile.
        const INT_PTR answer = PropertySheetW(&header);
        dx::setModalIdleHook(nullptr);
        FreeTemplateCopy(&copy);
        EXPECT_EQ(next, steps.size() + 1) << "every step ran before the sheet closed";
        return answer;
    }
    static void saveSheet(HWND page, const char* name) {
        HWND s = GetParent(page);
        // RDW_UPDATENOW paints the sheet and its children before the call returns, so the saved
        // picture shows the state after the step.
        RedrawWindow(s, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        save(s, name);
    }

    std::unique_ptr<ds::test::DefaultsHost> model;
    const ds::DriverServicesTable* real = nullptr;
    std::vector<ItemDescription> items;
    std::vector<LONG> watched;
};

TEST_F(PaperOnAModelPage, ClicksStepThePaperAndCtrlTheOrientationAndOkKeepsThem) {
    // The buffer OK writes to. While the sheet is open the edits are in the page's own copy, so
    // the steps read currentCopy and the checks after runSheet read this.
    BYTE* working = sheet->sheet().working().data();
    const LONG firstPaper = wordOf(working, paperCode());
    const LONG firstOrientation = wordOf(working, orientationCode());
    LONG expectedPaper = firstPaper, expectedOrientation = firstOrientation;
    const LONG paperCount = slot<ValueFn>(44)(&model->host(), working);
    // Two paper clicks are to follow, so a model with a shorter list would not suit this test.
    ASSERT_GT(paperCount, 2) << "the model offers several papers";
    std::vector<LONG> seen;
    const auto current = [&](HWND page, DWORD code) { return getCurrentValue(sheetPageData(page), static_cast<LONG>(code)); };
    const auto paperClick = [&](const char* picture) {
        // `picture` is captured by value because the parameter is gone once paperClick returns.
        // The rest is captured by reference to locals that outlive runSheet.
        return [&, picture](HWND page) {
            PageData* d = sheetPageData(page);
            ASSERT_NE(d, nullptr);
            // Worked out before the click, from the page's current settings, and carried over to
            // the next step as its starting point.
            expectedPaper = nextOffered(currentCopy(d), expectedPaper, false);
            ASSERT_GE(expectedPaper, 0);
            HWND paper = GetDlgItem(page, kPaper);
            click(paper, sheetMiddle(paper));
            EXPECT_EQ(current(page, paperCode()), expectedPaper);
            EXPECT_EQ(GetFocus(), GetDlgItem(page, kOther)) << "style 0x2 leaves the focus where it was";
            seen.push_back(expectedPaper);
            // The control shows the new paper as the model sizes it.
            const auto& p = *reinterpret_cast<const PaperControlData*>(GetWindowLongPtrW(paper, 0));
            // The slot is asked with the page's copy, because `working` still holds the old paper
            // until OK.
            EXPECT_EQ(p.paperWidth, slot<ValueFn>(41)(&model->host(), currentCopy(d)));
            EXPECT_EQ(p.paperHeight, slot<ValueFn>(42)(&model->host(), currentCopy(d)));
            saveSheet(page, picture);
        };
    };
    const INT_PTR answer = runSheet({
        [&](HWND page) {
            // Gives the focus a known place first, so that the later steps can tell whether a
            // click on the paper moved it.
            SetFocus(GetDlgItem(page, kOther));
            HWND paper = GetDlgItem(page, kPaper);
            const auto& p = *reinterpret_cast<const PaperControlData*>(GetWindowLongPtrW(paper, 0));
            // No step has changed anything yet, so `working` still matches what the page shows.
            EXPECT_EQ(p.paperWidth, slot<ValueFn>(41)(&model->host(), working)) << "fed from the model's slots";
            EXPECT_EQ(p.resolution, slot<ValueFn>(33)(&model->host(), working));
            saveSheet(page, "paper-model-page.png");
        },
        paperClick("paper-model-click-1.png"),
        paperClick("paper-model-click-2.png"),
        [&](HWND page) {
            PageData* d = sheetPageData(page);
            expectedOrientation = nextOffered(currentCopy(d), expectedOrientation, true);
            ASSERT_GE(expectedOrientation, 0);
            HWND paper = GetDlgItem(page, kPaper);
            ctrlClick(paper, sheetMiddle(paper));
            EXPECT_EQ(current(page, orientationCode()), expectedOrientation);
            // The two settings are stepped separately, so the paper must still be the one the
            // second click left.
            EXPECT_EQ(current(page, paperCode()), expectedPaper) << "Ctrl leaves the paper";
            saveSheet(page, "paper-model-ctrl-click.png");
        },
        [&](HWND page) {
            // The rulers' corner, outside the sheet, and the passive control.
            click(GetDlgItem(page, kPaper), POINT{3, 3});
            // Clicked in the middle of its sheet, where the same click steps kPaper, so the
            // position can't be the reason that nothing changes.
            click(GetDlgItem(page, kPassive), sheetMiddle(GetDlgItem(page, kPassive)));
            EXPECT_EQ(current(page, paperCode()), expectedPaper);
            EXPECT_EQ(current(page, orientationCode()), expectedOrientation);
            saveSheet(page, "paper-model-outside.png");
        },
    });
    EXPECT_EQ(answer, 1);
    EXPECT_NE(seen.front(), firstPaper);
    EXPECT_EQ(wordOf(working, paperCode()), expectedPaper) << "OK handed the settings back";
    EXPECT_EQ(wordOf(working, orientationCode()), expectedOrientation);
    // The DEVMODE the sheet hands an application is made of them, by the
    // conversion the sheet's OK runs.
    ASSERT_EQ(dsPrivateToPublic(&model->host(), working), 1);
    DEVMODEW out{};
    std::memcpy(&out, working, sizeof out);
    // An untouched copy of the model's settings goes through the same conversion, so a difference
    // between `out` and `before` comes from the clicks and not from the conversion.
    std::vector<BYTE> first = model->copy();
    dsPrivateToPublic(&model->host(), first.data());
    DEVMODEW before{};
    std::memcpy(&before, first.data(), sizeof before);
    EXPECT_NE(out.dmPaperSize, before.dmPaperSize);
    // If the expected index is back at its first value the orientation must be unchanged,
    // otherwise it must be the opposite of the starting one.
    EXPECT_EQ(out.dmOrientation, expectedOrientation == firstOrientation ? before.dmOrientation
                                 : before.dmOrientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE
                                                                               : DMORIENT_PORTRAIT);
    // This model starts on A3, portrait; its next papers are A4 and A5, and
    // A5 lands in the DEVMODE, turned.
    EXPECT_EQ(before.dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(out.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
}

// Wrapping at the last paper: from the last offered index the next click
// goes back to the first.
TEST_F(PaperOnAModelPage, TheLastPaperWrapsToTheFirst) {
    BYTE* working = sheet->sheet().working().data();
    const LONG count = slot<ValueFn>(44)(&model->host(), working);
    LONG last = -1, first = -1;
    // Finds the lowest and the highest offered index. Indices in between may be missing, so
    // neither 0 nor count - 1 can be assumed.
    for (LONG i = 0; i < count; ++i) {
        if (!slot<AvailableFn>(24)(&model->host(), working, i)) continue;
        if (first < 0) first = i;
        last = i;
    }
    ASSERT_GE(first, 0);
    // With a single offered paper there would be no other to step to, and the click would prove
    // nothing.
    ASSERT_NE(first, last);
    // Written before the sheet opens, so the page starts on the last paper and one click is enough
    // to wrap.
    std::memcpy(working + ds::codeOffset(paperCode()), &last, 4);
    // The last paper is the custom size: a size of its own, in 1/300 inch.
    for (const auto& [code, length] : {std::pair{ds::devmodeCode("iPaperWidth"), LONG{2000}},
                                       std::pair{ds::devmodeCode("iPaperHeight"), LONG{3000}}})
        std::memcpy(working + ds::codeOffset(code), &length, 4);
    ASSERT_GT(slot<ValueFn>(41)(&model->host(), working), 0);
    runSheet({[&](HWND page) {
        HWND paper = GetDlgItem(page, kPaper);
        click(paper, sheetMiddle(paper));
        EXPECT_EQ(getCurrentValue(sheetPageData(page), static_cast<LONG>(paperCode())), first);
        saveSheet(page, "paper-model-wrapped.png");
    }});
    // Read from the buffer again after OK, so the wrapped value is shown to survive the closing of
    // the sheet as well as the click.
    EXPECT_EQ(wordOf(working, paperCode()), first);
}

}  // namespace
}  // namespace uic::test
