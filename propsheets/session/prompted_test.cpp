// Prompted document properties and printer properties: the common property
// sheet host shows the tests' UI control core's fixture pages, a test types
// into them and presses a button, and the sheet's closes store the settings.
#include "testing/sheet_test_fixture.h"

#include "propsheets/sheet_session.h"

#include <dx/spooler.h>
#include <dx/window_system.h>
#include <settings/field_layout.h>
#include <settingstest/ui_core_test_record.h>
#include <win/prsht.h>
#include <win/registry.h>
#include <win/user.h>

#include <cstring>
#include <optional>
#include <string>

namespace ps::test {
namespace {

// Runs whole property-sheet calls with a scripted user and checks what the closes stored. A test
// arms the idle hook through answer and makes the call; while the sheet waits, the hook types a
// copy count and presses a button. The test then compares the core's record, the output buffer and
// the printer's stored data. The record outlives a sheet, so it is reset around each test and
// between the sheets of tests that show several. Closes {0, 1} mean a confirming close and then
// the final one; {1} alone is a sheet that ended unconfirmed.
constexpr char16_t kCorePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\dorvaxc.dll";

class Prompted : public SheetFixture {
protected:
    void SetUp() override {
        SheetFixture::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so this one
        // has to stop by itself before it uses the printer.
        if (IsSkipped() || HasFatalFailure()) return;
        // The core the HostObject loaded: its record and its switch.
        LONG size = devmodeSize();
        ASSERT_GT(size, 0);
        // Loading a DLL that is already in the process gives the same module and one more
        // reference, so the record read here is the one the driver's sheets fill. TearDown gives
        // the reference back.
        core = LoadLibraryW(kCorePath);
        ASSERT_NE(core, nullptr);
        record = reinterpret_cast<ds::test::UiCoreRecordFn>(GetProcAddress(core, "dxuiSheetRecord"))();
        reset = reinterpret_cast<ds::test::UiCoreResetFn>(GetProcAddress(core, "dxuiReset"));
        ASSERT_TRUE(record && reset);
        reset(TRUE);
    }
    void TearDown() override {
        // The hook goes first so that no later wait runs a finished test's script. SetUp may have
        // stopped early, hence the null checks, and reset is code inside the core, so it must run
        // before FreeLibrary.
        dx::setModalIdleHook(nullptr);
        if (reset) reset(TRUE);
        if (core) FreeLibrary(core);
        SheetFixture::TearDown();
    }

    // When the sheet waits: types `copies` into the first page (when given)
    // and presses the button, once.
    void answer(std::optional<UINT> copies, WPARAM button) {
        // Captured by value, because answer has returned long before the sheet waits. The closure
        // is mutable so that done lasts from one idle call to the next.
        dx::setModalIdleHook([copies, button, done = false](HWND sheet) mutable {
            if (done) return false;
            // Set before the messages are sent: an idle call that comes while the button is being
            // handled then finds the work done and does not press again.
            done = true;
            // The edit control is a child of the page, not of the sheet frame, so the page's
            // window is asked for first.
            auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            if (copies) SetDlgItemInt(page, ds::test::kUiCoreCopiesEdit, *copies, FALSE);
            SendMessageW(sheet, PSM_PRESSBUTTON, button, 0);
            return true;
        });
    }

    // Takes the count from the DEVMODE that conversion gives for no input. Tests type a number
    // above it so that the sheet really changes: with 1 stored, adding 2 types 3.
    SHORT printerCopies() {
        Bytes dm = converted(nullptr);
        return publicOf(dm).dmCopies;
    }

    // The directory-service requests the printer's record counts.
    DWORD directoryRequests() {
        std::u16string key = std::u16string(dx::kPrintersKey) + u"\\" + name;
        HKEY h = nullptr;
        // A printer without the key counts as 0 requests, and so does a key without the value,
        // since value starts at 0.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 0;
        DWORD value = 0, size = sizeof value, type = 0;
        RegQueryValueExW(h, u"DsActionCount", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(h);
        return value;
    }

    // Empties the stored area and its size first, so that data found after the sheet must come
    // from its closes, and an area still empty shows that they wrote none.
    void forgetPrinterData() {
        for (const char16_t* v : {u"PrinterData", u"PrinterDataSize"}) {
            std::u16string value = v;
            DeletePrinterDataW(printer, value.data());
        }
        ASSERT_TRUE(printerData(u"PrinterData").empty());
    }

    // Both lists run in close order and need equal length. The count is asserted first, so the
    // loop stays within the closes that were recorded. Among the answers, 1 is stored, 2 is
    // cancelled and -1 is a failed store.
    void expectCloses(std::vector<LONG> finals, std::vector<LONG> answers) {
        ASSERT_EQ(record->closeCount, static_cast<LONG>(answers.size()));
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(record->closeFinal[i], finals[i]) << i;
            EXPECT_EQ(record->closeAnswers[i], answers[i]) << i;
        }
        EXPECT_EQ(record->liveContexts, 0) << "every page released";
    }

    HMODULE core = nullptr;
    // Handed out by the core, so it is read only while the core stays loaded.
    ds::test::UiCoreSheetRecord* record = nullptr;
    ds::test::UiCoreResetFn reset = nullptr;
};

TEST_F(Prompted, PrinterPropertiesOkWritesPrinterDataAndUpdatesTheDirectoryTwice) {
    forgetPrinterData();
    answer(static_cast<UINT>(printerCopies() + 2), PSBTN_OK);
    EXPECT_TRUE(PrinterProperties(nullptr, printer)) << GetLastError();
    EXPECT_EQ(record->sheets, 1);
    EXPECT_EQ(record->pagesHanded, 2);
    EXPECT_EQ(record->documentSheet, 0);
    EXPECT_EQ(record->readOnly, 0);
    expectCloses({0, 1}, {1, 1});
    EXPECT_FALSE(printerData(u"PrinterData").empty()) << "the printer area is stored";
    // The confirming close and the final close each store and each ask for an update, which makes
    // two requests for one OK.
    EXPECT_EQ(directoryRequests(), 2u);
    DWORD needed = 0;
    // No room for a string is given after the structure, since no object GUID is expected.
    PRINTER_INFO_7W info{};
    ASSERT_TRUE(GetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&info), sizeof info, &needed));
    EXPECT_EQ(info.dwAction, DSPRINT_UPDATE);
    EXPECT_EQ(info.pszObjectGUID, nullptr);
}

TEST_F(Prompted, UserDefaultPreferencesCopyOutAndStoreNoPrinterData) {
    forgetPrinterData();
    const UINT wanted = static_cast<UINT>(printerCopies() + 2);
    answer(wanted, PSBTN_OK);
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(record->documentSheet, 1);
    expectCloses({0, 1}, {1, 1});
    EXPECT_EQ(publicOf(out).dmCopies, static_cast<SHORT>(wanted));
    // The buffer is longer than the DEVMODE and prefilled with 0xcc; this is the first byte after
    // the DEVMODE.
    EXPECT_EQ(out[static_cast<std::size_t>(devmodeSize())], 0xcc) << "nothing past the DEVMODE";
    EXPECT_TRUE(printerData(u"PrinterData").empty()) << "preferences never write printer data";
    EXPECT_EQ(directoryRequests(), 0u);
    // Taking off the 2 added above gives the old count: if the printer held 1, the output says 3
    // and the printer must still say 1.
    EXPECT_EQ(printerCopies(), static_cast<SHORT>(wanted - 2)) << "the printer keeps its own DEVMODE";
}

// Each close of a user-default preferences sheet, the confirming one and the
// final one, copies the working copy to pdmOut: the caller's DEVMODE is
// scribbled over before each close and holds a DEVMODE again after it. The
// final close frees the session, so what the hook needs of it is kept
// before the close.
struct CallersDevmode {
    BYTE* bytes = nullptr;
    DWORD size = 0;
};
// The close hook is a plain function that can capture nothing, so the call before a close leaves
// the buffer's address and size here for the call after it.
CallersDevmode callersDevmode;
std::vector<LONG> closesThatCopied;
void scribbleAroundCloses(void* session, LONG final, LONG after) noexcept {
    if (!after) {
        auto* s = static_cast<ps::SheetSession*>(session);
        callersDevmode = {reinterpret_cast<BYTE*>(s->pdmOut), s->iDevmodeSize};
        if (callersDevmode.bytes) std::memset(callersDevmode.bytes, 0xee, callersDevmode.size);
        return;
    }
    const CallersDevmode out = callersDevmode;
    if (!out.bytes) return;
    DEVMODEW written;
    std::memcpy(&written, out.bytes, sizeof written);
    // A close that wrote nothing leaves dmSize at 0xeeee, which is 61166 and no DEVMODEW size, so
    // it is not counted. The total must also match the session's size, which rules out a DEVMODE
    // with a wrong private length.
    if (written.dmSize == sizeof(DEVMODEW) && written.dmSize + written.dmDriverExtra == out.size) closesThatCopied.push_back(final);
}

TEST_F(Prompted, UserDefaultPreferencesCopyPdmOutTwice) {
    auto setHook = reinterpret_cast<ds::test::UiCoreSetCloseHookFn>(GetProcAddress(core, "dxuiSetCloseHook"));
    ASSERT_NE(setHook, nullptr);
    // The list is global and would otherwise keep entries from an earlier run in the same process.
    closesThatCopied.clear();
    setHook(scribbleAroundCloses);
    const UINT wanted = static_cast<UINT>(printerCopies() + 2);
    answer(wanted, PSBTN_OK);
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT, &result);
    // Taken out before the checks, so that no later sheet in the process is scribbled over.
    setHook(nullptr);
    EXPECT_EQ(result, IDOK);
    expectCloses({0, 1}, {1, 1});
    EXPECT_EQ(closesThatCopied, (std::vector<LONG>{0, 1})) << "the confirming close and the final close";
    EXPECT_EQ(publicOf(out).dmCopies, static_cast<SHORT>(wanted));
    EXPECT_EQ(out[static_cast<std::size_t>(devmodeSize())], 0xcc) << "nothing past the DEVMODE";
}

// A printing-defaults sheet's output is stored as the printer's default:
// it never carries the job's account number or PIN; a document's does.
TEST_F(Prompted, TheDefaultsSheetsOutputCarriesNoSecrets) {
    Bytes in = converted(nullptr);
    const ds::PlacedField pin = ds::devmodeField("szPinNumber"), account = ds::devmodeField("szAccountNumber");
    ASSERT_LE(account.offset + account.size, in.size());
    // Six bytes are the five digits and their terminator. The digits serve as markers to search
    // for in the output.
    std::memcpy(in.data() + pin.offset, "73519", 6);
    std::memcpy(in.data() + account.offset, "86420", 6);
    for (const DWORD defaults : {DWORD{DM_USER_DEFAULT}, DWORD{0}}) {
        SCOPED_TRACE(defaults);
        reset(TRUE);
        // One copy more makes it a real change; OK on an unchanged sheet would answer IDCANCEL and
        // write nothing.
        answer(static_cast<UINT>(publicOf(in).dmCopies + 1), PSBTN_OK);
        LONG result = 0;
        Bytes out = documentProperties(in.data(), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | defaults, &result);
        EXPECT_EQ(result, IDOK);
        // Built with an explicit length because a DEVMODE is full of zero bytes, at which a C
        // string would end.
        const std::string written(reinterpret_cast<const char*>(out.data()), out.size());
        // One line checks both rounds: with DM_USER_DEFAULT the right side is true and the digits
        // must be absent; with 0 it is false and they must be found.
        EXPECT_EQ(written.find("73519") == std::string::npos, defaults != 0);
        EXPECT_EQ(written.find("86420") == std::string::npos, defaults != 0);
    }
}

TEST_F(Prompted, PreferencesOkCopyTheChangeOut) {
    const UINT wanted = static_cast<UINT>(printerCopies() + 3);
    answer(wanted, PSBTN_OK);
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, IDOK);
    expectCloses({0, 1}, {1, 1});
    EXPECT_EQ(publicOf(out).dmCopies, static_cast<SHORT>(wanted));
    Bytes expected = converted(nullptr);
    publicOf(expected).dmCopies = static_cast<SHORT>(wanted);
    // Orientation was not touched in the sheet, so it must still be the printer's.
    EXPECT_EQ(publicOf(out).dmOrientation, publicOf(expected).dmOrientation);
}

TEST_F(Prompted, CancelOrUnchangedOkWriteNothing) {
    const Bytes before = printerData(u"PrinterData");
    // Two ways to leave without a change to store: a typed count that is cancelled, and OK with
    // nothing typed.
    for (auto [copies, button] : {std::pair<std::optional<UINT>, WPARAM>{printerCopies() + 2u, PSBTN_CANCEL},
                                  {std::nullopt, PSBTN_OK}}) {
        SCOPED_TRACE(button);
        reset(TRUE);
        answer(copies, button);
        LONG result = 0;
        Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER | DM_USER_DEFAULT, &result);
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xcc; })) << "pdmOut untouched";
        // No confirming close takes place here, not even for OK; the final close alone is
        // recorded, and it answers cancelled.
        expectCloses({1}, {2});

        // Clears the close count of the first sheet; the hook is armed anew because the earlier
        // one is spent after its single press.
        reset(TRUE);
        answer(copies, button);
        // TRUE although nothing was stored: a cancelled sheet is still a sheet that was shown,
        // unlike the case without pages.
        EXPECT_TRUE(PrinterProperties(nullptr, printer));
        expectCloses({1}, {2});
        EXPECT_EQ(printerData(u"PrinterData"), before);
        EXPECT_EQ(directoryRequests(), 0u);
    }
}

TEST_F(Prompted, FailingStoreAnswersMinusOneAndLeavesPrinterData) {
    const Bytes before = printerData(u"PrinterData");
    HANDLE user = nullptr;
    // Use access lets the handle open the sheet but not change the printer, so the store fails in
    // both closes and each answers -1.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(name.data(), &user, &defaults));
    answer(static_cast<UINT>(printerCopies() + 2), PSBTN_OK);
    EXPECT_TRUE(PrinterProperties(nullptr, user));
    ClosePrinter(user);
    EXPECT_EQ(record->readOnly, 1) << "a handle that may not change the printer";
    expectCloses({0, 1}, {-1, -1});
    EXPECT_EQ(printerData(u"PrinterData"), before);
    EXPECT_EQ(directoryRequests(), 0u);
}

TEST_F(Prompted, NoPermissionMakesTheSheetReadOnly) {
    answer(std::nullopt, PSBTN_CANCEL);
    documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER | DM_NOPERMISSION);
    EXPECT_EQ(record->readOnly, 1);
    reset(TRUE);
    // The same call without DM_NOPERMISSION shows that the flag, and not the printer handle, made
    // the first sheet read-only.
    answer(std::nullopt, PSBTN_CANCEL);
    documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER);
    EXPECT_EQ(record->readOnly, 0);
    EXPECT_EQ(std::u16string(record->printerName), name);
    EXPECT_EQ(std::u16string(record->caption), u"") << "the language library has no caption string";
}

TEST_F(Prompted, NoPageNoSheet) {
    // FALSE makes the core hand over no page. No answer is armed, as no sheet will ever wait for
    // one.
    reset(FALSE);
    LONG result = 0;
    Bytes out = documentProperties(nullptr, DM_IN_PROMPT | DM_OUT_BUFFER, &result);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xcc; }));
    EXPECT_FALSE(PrinterProperties(nullptr, printer));
    EXPECT_EQ(record->sheets, 0);
}

}  // namespace
}  // namespace ps::test
