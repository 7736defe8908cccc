// The common property sheet host's road with a function that adds another,
// as the spooler adds a driver's: only the caller's function gives the
// header (and so whether the sheet has an Apply button), the added one
// adds the pages, a result its pages report goes on to the caller's, and
// every function is destroyed when the sheet ends, the last added first.
#include <dx/window_system.h>
#include <dxtest/root.h>
#include <win/commctrl.h>
#include <win/compstui.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_dialogs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Who was called with what, in order: "caller" or "added", then the reason.
std::vector<std::string> calls;
HANDLE addedHandle = nullptr;  // the added function's hComPropSheet
// Kept from the added function's INIT together with addedHandle, so that a test can report a
// result later, while the sheet is open.
PFNCOMPROPSHEET hostCallback = nullptr;
// Makes the added function refuse INIT before it has stored its handle or created a page.
bool addedInitFails = false;

// An empty page: a dialog template of no controls.
struct alignas(4) PageTemplate {
    DLGTEMPLATE header{WS_CHILD | WS_CAPTION, 0, 0, 0, 0, 100, 50};
    // The template format puts these three right after the header: a zero word each for no menu,
    // the standard dialog class and an empty title.
    WORD menu = 0, windowClass = 0, title = 0;
};
// Static because a PSP_DLGINDIRECT page refers to this memory, and the sheet builds its dialog
// only after INIT has returned.
const PageTemplate kPage{};

INT_PTR CALLBACK pageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string reasonName(WORD reason) {
    switch (reason) {
    case PROPSHEETUI_REASON_INIT: return "init";
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return "header";
    case PROPSHEETUI_REASON_DESTROY: return "destroy";
    case PROPSHEETUI_REASON_SET_RESULT: return "result";
    default: return "other";
    }
}

// The added function: its page at INIT, the result its pages report kept.
LONG added(PPROPSHEETUI_INFO info, LPARAM lParam) noexcept {
    // Recorded before the reason is acted on, so a refused INIT appears in the list too.
    calls.push_back("added " + reasonName(info->Reason));
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        // The host passes the adder's value both in the info structure and as the call's argument;
        // 77 has to arrive by both ways.
        if (addedInitFails || info->lParamInit != 77 || lParam != 77) return -1;
        addedHandle = info->hComPropSheet;
        hostCallback = info->pfnComPropSheet;
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_DLGINDIRECT;
        page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(&kPage.header);
        page.pfnDlgProc = pageProc;
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        // The callback answers with the page handle or 0, while the host counts only a positive
        // LONG as success, so the handle is turned into 1 or -1 rather than returned.
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                     reinterpret_cast<LPARAM>(handle), 0) != 0
                   ? 1
                   : -1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        // The host passes on info->Result, not the reported value itself. Without this line the
        // caller would be told CPSUI_CANCEL, the value each group starts with.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
        return 1;
    // The host asks only the caller for a header. Were this one asked and obeyed, the Apply button
    // would vanish in the case that expects it.
    case PROPSHEETUI_REASON_GET_INFO_HEADER: reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->Flags = PSUIHDRF_NOAPPLYNOW; return 1;
    default: return 1;
    }
}

WORD callerFlags = 0;
// Global because the host keeps only the pointer and reads the title when it shows the sheet,
// after the header call has returned.
std::u16string title = u"Office";
HANDLE resultFrom = nullptr;  // the handle the caller's SET_RESULT named

// The caller's function: the header, and the added function at INIT.
LONG caller(PPROPSHEETUI_INFO info, LPARAM lParam) noexcept {
    calls.push_back("caller " + reasonName(info->Reason));
    switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        header->Flags = callerFlags;
        header->pTitle = title.data();
        return 1;
    }
    case PROPSHEETUI_REASON_INIT:
        // A 0 here means the added function failed to initialise; the -1 that follows makes the
        // host end without showing a sheet.
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                     reinterpret_cast<LPARAM>(&added), 77) != 0
                   ? 1
                   : -1;
    case PROPSHEETUI_REASON_SET_RESULT: {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        resultFrom = result->hSetResult;
        // The caller's group is the root, so the value kept here is what the host writes to the
        // result pointer at the end.
        info->Result = static_cast<ULONG_PTR>(result->Result);
        return 1;
    }
    default: return 1;
    }
}

class CommonPropertySheet : public testing::Test {
protected:
    void SetUp() override {
        root.installPackageFiles();
        module = LoadLibraryW(u"COMPSTUI.DLL");
        ASSERT_NE(module, nullptr);
        run = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(module, "CommonPropertySheetUIW"));
        ASSERT_NE(run, nullptr);
        // The records are globals shared by the tests, so they are cleared before each one.
        calls.clear();
        addedHandle = resultFrom = nullptr;
        addedInitFails = false;
    }
    void TearDown() override {
        // The hooks capture a test's locals by reference and must not stay set once the test has
        // returned.
        dx::setModalIdleHook(nullptr);
        if (module) FreeLibrary(module);
    }
    dxtest::MachineRoot root;
    HMODULE module = nullptr;
    PFN_CommonPropertySheetUIW run = nullptr;
};

TEST_F(CommonPropertySheet, OnlyTheCallersHeaderDecidesTheSheet) {
    const struct {
        WORD flags;
        bool apply;
    } cases[] = {{PSUIHDRF_PROPTITLE, true}, {PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        calls.clear();
        callerFlags = c.flags;
        // Starts as the opposite of the expected value, so the check fails if the hook never
        // looked.
        bool applyShown = !c.apply;
        int pages = 0;
        dx::setModalIdleHook([&](HWND sheet) {
            // 0 means not looked yet. A missing tab control is stored as -1, so that also counts
            // as looked and fails the page check.
            if (pages != 0) return false;
            auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            pages = tab ? static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)) : -1;
            HWND apply = GetDlgItem(sheet, IDC_PROPSHEET_APPLYNOW);
            applyShown = apply != nullptr && IsWindowVisible(apply);
            return true;
        });
        DWORD result = 99;
        EXPECT_GE(run(nullptr, caller, 0, &result), 0);
        EXPECT_EQ(pages, 1) << "the added function's page";
        EXPECT_EQ(applyShown, c.apply);
        // The added INIT runs inside the caller's INIT, which is why it comes second; destruction
        // walks the groups in reverse.
        EXPECT_EQ(calls, (std::vector<std::string>{"caller header", "caller init", "added init", "added destroy",
                                                   "caller destroy"}))
            << "the added function gives no header, and goes first at the end";
        EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL)) << "nothing reported";
    }
}

// Reports CPSUI_OK as a page would, through the added function's handle. The host calls that
// function first, then the caller with the result it kept and its handle, and the caller's kept
// value ends up in result.
TEST_F(CommonPropertySheet, AResultTheAddedPagesReportGoesOnToTheCaller) {
    callerFlags = PSUIHDRF_PROPTITLE;
    bool reported = false;
    dx::setModalIdleHook([&](HWND) {
        // Reports once only; a second report would add more entries to calls.
        if (reported || hostCallback == nullptr) return false;
        hostCallback(addedHandle, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
        reported = true;
        return true;
    });
    DWORD result = 0;
    EXPECT_GE(run(nullptr, caller, 0, &result), 0);
    EXPECT_TRUE(reported);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
    EXPECT_EQ(resultFrom, addedHandle) << "the caller learns whose result it is";
    EXPECT_EQ(calls, (std::vector<std::string>{"caller header", "caller init", "added init", "added result",
                                               "caller result", "added destroy", "caller destroy"}));
}

// The refused INIT makes the host destroy the added group at once and answer 0, so the caller's
// INIT fails as well and no sheet opens. The group has left the sheet by then, so its destroy is
// seen once, before the caller's. No idle hook is needed.
TEST_F(CommonPropertySheet, AnAddedFunctionThatFailsIsDestroyedAndAddsNothing) {
    addedInitFails = true;
    DWORD result = 99;
    EXPECT_LT(run(nullptr, caller, 0, &result), 0) << "the caller's INIT failed";
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(calls, (std::vector<std::string>{"caller header", "caller init", "added init", "added destroy",
                                               "caller destroy"}));
}

}  // namespace
