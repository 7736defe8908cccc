// The SheetSession and its services-table slots in this process: a test
// HostObject whose UI control core is a function of the test, and whose
// language library is this program (caption strings 703 and 705).
#include "propsheets/property_sheets.h"

#include <dxtest/root.h>
#include <settings/capabilities.h>
#include <settingstest/devmode_test_support.h>
#include <settings/services_slots.h>
#include <settings/settings_callbacks.h>
#include <settings/ui_func_table.h>
#include <win/devmode.h>
#include <win/modules.h>
#include <win/spooler.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ps {
namespace {

using ds::ServicesSlot;

// What the test's core saw of the session it was handed.
struct CoreSaw {
    // Owned strings, not the pointers the slots return, because the tests compare them after the
    // sheet has ended and its session is freed.
    std::u16string printerName, caption, aboutCaption;
    LONG calls = 0;
};
// Global because the core's entry is a plain function and has no way to reach the fixture. SetUp
// resets it, so counts and texts do not carry over between tests.
CoreSaw saw;

template <class Fn>
Fn slotOf(ServicesSlot s) {
    // Undoes the cast to void* made when the table was filled. Fn must match the installed
    // function's signature, since nothing checks it.
    return reinterpret_cast<Fn>(piGetServicesTable()->at(s));
}

// Plays the UI control core: it reads the three texts through the services table, as a separate
// module would, and returns without handing over a page. The sheet call then answers 2.
LONG coreHandingNoPage(const ds::DriverServicesTable*, void* session) noexcept {
    using Text = LPCWSTR (*)(void*) noexcept;
    ++saw.calls;
    saw.printerName = slotOf<Text>(ServicesSlot::piGetPrinterName)(session);
    saw.caption = slotOf<Text>(ServicesSlot::piGetSheetCaption)(session);
    saw.aboutCaption = slotOf<Text>(ServicesSlot::piGetSheetCaption2)(session);
    return 0;
}

LONG_PTR noHost(HANDLE, UINT, LPARAM, LPARAM) noexcept { return 0; }

// GoogleTest builds a new fixture for each test, so a test may change host or core freely, as one
// does by clearing slot 10.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        ds::HostObject& h = host.host();
        // Comes before the assignments below, so the values set there stand whichever fields this
        // call fills.
        dsInstallSettingsCallbacks(&h);
        // The cast only satisfies the field's type. The table is a const object, so nothing may
        // write through this pointer.
        h.pServicesTable = const_cast<ds::DriverServicesTable*>(piGetServicesTable());
        h.pUIFuncTable = &core;
        h.hLangModule = GetModuleHandleW(nullptr);
        h.pfnAddPagesHook = reinterpret_cast<ds::HostCallback>(piAddPagesHook);
        h.pfnClosePagesHook = reinterpret_cast<ds::HostCallback>(piClosePagesHook);
        // Slot 10 is where the sheet code looks for the core's entry; it is called with the
        // services table and the session.
        core.slots[10] = reinterpret_cast<void*>(coreHandingNoPage);
        saw = CoreSaw{};
    }
    // Runs a whole document sheet for the given printer name and returns its answer. The printer
    // handle is a made-up 1 and the host function answers 0 to each call, so no real spooler or
    // sheet host takes part.
    SHORT prompt(const std::u16string& name, DWORD mode = DM_PROMPT | DM_COPY) {
        // Exactly iSettingsSize bytes, filled with 0xcc so that the output buffer does not start
        // out as zeros.
        std::vector<BYTE> out(host.host().iSettingsSize, 0xcc);
        return piRunPropertySheet(&host.host(), nullptr, nullptr, name.c_str(), reinterpret_cast<DEVMODEW*>(out.data()),
                                  static_cast<DWORD>(out.size()), nullptr, mode, reinterpret_cast<HANDLE>(1), noHost, 0,
                                  0, 0, 0);
    }

    ds::test::DefaultsHost host{0};
    ds::UIFuncTable core{};
};

// For slots whose only argument is the session; R must be the return type of the installed
// function.
template <class R>
R call(ServicesSlot s, SheetSession* session) {
    return slotOf<R (*)(void*) noexcept>(s)(session);
}

// Answers the low 16 bits of iTag as a signed number, which lets a test choose the close answer
// through the session.
SHORT closeAnswering(SheetSession* session, BYTE*, LONG) noexcept { return static_cast<SHORT>(session->iTag); }

TEST_F(Session, SlotsReadAndSetTheSessionsFields) {
    SheetSession* s = newSheetSession(host.host());
    ASSERT_NE(s, nullptr);
    // The settings copies must start on an 8-byte boundary.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(s->pPrinterCopy) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(s->pInputCopy) % 8, 0u);
    // The working copy begins at least one full settings block after the printer copy, so writing
    // one cannot run into the other.
    EXPECT_GE(s->pWorkingCopy, s->pPrinterCopy + host.host().iSettingsSize);
    s->pHostObject = &host.host();
    s->hwndParent = reinterpret_cast<HWND>(0x1234);
    s->pWorking = s->pWorkingCopy;
    s->pDefaults = s->pDefaultsCopy;
    // Three different numbers, so a slot that reads the wrong field shows up.
    // piGetPrinterBlockBase and dsGetField24 are expected to repeat the first two.
    s->iDevmodeSize = 0xb40;
    s->iSystemBlockOffset = 0x1074;
    s->iSettingsSize = 0x14cc;
    // Invented handles: the slots only hand them back for comparison.
    s->hComPropSheet = reinterpret_cast<HANDLE>(0x55);
    s->hLangModule = reinterpret_cast<HMODULE>(0x66);
    s->hDriverModule = reinterpret_cast<HMODULE>(0x77);
    s->iSheetVariant = 3;
    s->fReadOnly = 1;
    s->fDeviceSheet = 1;
    EXPECT_EQ(call<const ds::HostObject*>(ServicesSlot::piGetHostObject, s), &host.host());
    EXPECT_EQ(call<HWND>(ServicesSlot::dsGetField8, s), reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(call<BYTE*>(ServicesSlot::piGetWorkingSettings, s), s->pWorkingCopy);
    EXPECT_EQ(call<BYTE*>(ServicesSlot::piGetDefaultsCopy, s), s->pDefaultsCopy);
    EXPECT_EQ(call<DWORD>(ServicesSlot::piGetDevmodeSize, s), 0xb40u);
    EXPECT_EQ(call<DWORD>(ServicesSlot::piGetPrinterBlockBase, s), 0xb40u);
    EXPECT_EQ(call<DWORD>(ServicesSlot::piGetSystemBlockOffset, s), 0x1074u);
    EXPECT_EQ(call<DWORD>(ServicesSlot::dsGetField24, s), 0x1074u);
    EXPECT_EQ(call<DWORD>(ServicesSlot::piGetSettingsSize, s), 0x14ccu);
    EXPECT_EQ(call<HANDLE>(ServicesSlot::piGetComPropSheetHandle, s), reinterpret_cast<HANDLE>(0x55));
    EXPECT_EQ(call<HMODULE>(ServicesSlot::piGetLanguageModule, s), reinterpret_cast<HMODULE>(0x66));
    EXPECT_EQ(call<HMODULE>(ServicesSlot::piGetDriverModule, s), reinterpret_cast<HMODULE>(0x77));
    EXPECT_EQ(call<LONG>(ServicesSlot::piGetSheetVariant, s), 3);
    EXPECT_EQ(call<LONG>(ServicesSlot::piIsReadOnly, s), 1);
    EXPECT_EQ(call<LONG>(ServicesSlot::piIsDeviceSheet, s), 1);
    EXPECT_EQ(call<LONG>(ServicesSlot::piIsDocumentMode, s), 0);
    // No entries have been set on this session, so both questions answer 0.
    EXPECT_EQ(call<LONG>(ServicesSlot::piHasComPropSheet, s), 0);
    EXPECT_EQ(call<LONG>(ServicesSlot::piHasEndSheet, s), 0);
    EXPECT_EQ(call<const void*>(ServicesSlot::piGetHtmlProperties, s), nullptr);

    using SetValue = void (*)(void*, LONG) noexcept;
    slotOf<SetValue>(ServicesSlot::piSetSheetResult)(s, 1);
    EXPECT_EQ(call<LONG>(ServicesSlot::piGetSheetResult, s), 1);
    EXPECT_EQ(call<LONG>(ServicesSlot::piIsBusy, s), 0);
    // Flags 1 and 5 each add one, giving 2; the flag 0 below takes one off, and the remaining 1
    // still counts as busy.
    slotOf<SetValue>(ServicesSlot::piAdjustBusyCount)(s, 1);
    slotOf<SetValue>(ServicesSlot::piAdjustBusyCount)(s, 5);
    EXPECT_EQ(s->iBusyCount, 2);
    slotOf<SetValue>(ServicesSlot::piAdjustBusyCount)(s, 0);
    EXPECT_EQ(call<LONG>(ServicesSlot::piIsBusy, s), 1);
    slotOf<SetValue>(ServicesSlot::piSetAddedPageCount)(s, 4);
    EXPECT_EQ(call<LONG>(ServicesSlot::piGetAddedPageCount, s), 4);
    slotOf<SetValue>(ServicesSlot::piSetSheetPageCount)(s, 6);
    EXPECT_EQ(call<LONG>(ServicesSlot::piGetSheetPageCount, s), 6);
    // Any address will do here, because the slot stores the pointer and does not look at what it
    // points to.
    int pages = 0;
    slotOf<void (*)(void*, void*) noexcept>(ServicesSlot::piSetAddedPages)(s, &pages);
    EXPECT_EQ(call<void*>(ServicesSlot::piGetAddedPages, s), &pages);
    slotOf<void (*)(void*, HMODULE) noexcept>(ServicesSlot::piSetSheetUiModule)(s, reinterpret_cast<HMODULE>(0x99));
    EXPECT_EQ(call<HMODULE>(ServicesSlot::piGetSheetUiModule, s), reinterpret_cast<HMODULE>(0x99));

    // Slot 112: right to left for the Hebrew and Arabic code pages only.
    for (auto [codePage, rtl] : {std::pair{1252, 0}, {1255, 1}, {1256, 1}, {0, 0}}) {
        s->iLangCodePage = codePage;
        EXPECT_EQ(call<LONG>(ServicesSlot::piIsRightToLeftLanguage, s), rtl) << codePage;
    }
    freeSheetSession(s);
}

TEST_F(Session, EndSheetWidensTheCloseAnswerWithItsSign) {
    SheetSession* s = newSheetSession(host.host());
    ASSERT_NE(s, nullptr);
    using EndSheet = LONG (*)(void*, BYTE*, LONG) noexcept;
    EXPECT_EQ(slotOf<EndSheet>(ServicesSlot::piEndSheet)(s, nullptr, 0), 0) << "no close entry";
    s->pfnCloseSheet = closeAnswering;
    // As signed 16-bit numbers 0xfffb is -5 and 0x8000 is -32768, while 1 and 2 stay as they are.
    // Widening without the sign would give 65531 and 32768 and fail.
    for (DWORD tag : {0xfffbu, 1u, 2u, 0x8000u}) {
        s->iTag = tag;
        EXPECT_EQ(slotOf<EndSheet>(ServicesSlot::piEndSheet)(s, nullptr, 0), static_cast<SHORT>(tag)) << tag;
    }
    EXPECT_EQ(call<LONG>(ServicesSlot::piHasEndSheet, s), 1);
    freeSheetSession(s);
}

ps::SheetSession* seenSession = nullptr;
// Records the session and adds window and code, so window 3 with code 7 gives 10 only if both
// arrive.
LONG itemEvent(UINT_PTR window, ItemEvent* event, SheetSession* session) noexcept {
    seenSession = session;
    return static_cast<LONG>(window) + event->code;
}
LONG_PTR comPropSheet(HANDLE handle, UINT function, LPARAM a, LPARAM b) noexcept {
    // Each argument has its own decimal weight, so a swapped or lost one changes the sum: 5 + 9 *
    // 100 + 1 * 10 + 2 = 917.
    return reinterpret_cast<LONG_PTR>(handle) + function * 100 + a * 10 + b;
}

TEST_F(Session, ItemEventsAndHostCallsPassThrough) {
    SheetSession* s = newSheetSession(host.host());
    ASSERT_NE(s, nullptr);
    using ItemEventSlot = LONG (*)(void*, UINT_PTR, void*) noexcept;
    using ComPropSheetSlot = LONG_PTR (*)(void*, HANDLE, UINT, LPARAM, LPARAM) noexcept;
    ItemEvent event{};
    event.code = 7;
    // Both slots are first called with no handlers set and must answer 0 instead of calling
    // through a null pointer.
    EXPECT_EQ(slotOf<ItemEventSlot>(ServicesSlot::piItemEvent)(s, 3, &event), 0) << "no entry";
    EXPECT_EQ(slotOf<ComPropSheetSlot>(ServicesSlot::piCallComPropSheet)(s, nullptr, 9, 1, 2), 0);
    s->pfnItemEvent = itemEvent;
    s->pfnComPropSheet = comPropSheet;
    EXPECT_EQ(slotOf<ItemEventSlot>(ServicesSlot::piItemEvent)(s, 3, &event), 10);
    EXPECT_EQ(seenSession, s);
    EXPECT_EQ(slotOf<ComPropSheetSlot>(ServicesSlot::piCallComPropSheet)(s, reinterpret_cast<HANDLE>(5), 9, 1, 2), 917);
    freeSheetSession(s);
}

// A printer name of 300 characters keeps 259 in both name fields, and the
// captions are formatted bounded and cut at 259.
TEST_F(Session, LongPrinterNameIsCutInNamesAndCaptions) {
    const std::u16string name(300, u'N');
    EXPECT_EQ(prompt(name), 2) << "a core that hands no page: cancelled, the session freed";
    EXPECT_EQ(saw.calls, 1);
    EXPECT_EQ(saw.printerName, name.substr(0, 259));
    // The name alone fills the 259 characters, so nothing of the text after it is left. In the
    // about caption "About " takes 6 of them and 253 of the name remain.
    EXPECT_EQ(saw.caption, name.substr(0, 259));
    EXPECT_EQ(saw.aboutCaption, (u"About " + name).substr(0, 259));
    // The short name shows the full wording of both captions, which the cut hid in the first run.
    EXPECT_EQ(prompt(u"Office"), 2);
    EXPECT_EQ(saw.caption, u"Office printing preferences");
    EXPECT_EQ(saw.aboutCaption, u"About Office");
}

TEST_F(Session, CoreWithoutSheetEntryEndsTheSession) {
    // SetUp filled this slot, so it is cleared here. The sheet must then end with 2 without the
    // test's core being called.
    core.slots[10] = nullptr;
    EXPECT_EQ(prompt(u"Office"), 2);
    EXPECT_EQ(saw.calls, 0);
    // info carries only the address of this header, so the header must stay alive until the call
    // returns.
    DEVICEPROPERTYHEADER header{sizeof header, 0, nullptr, const_cast<LPWSTR>(u"Office")};
    PROPSHEETUI_INFO info{sizeof info, PROPSHEETUI_INFO_VERSION, PSUIINFO_UNICODE, PROPSHEETUI_REASON_INIT,
                          reinterpret_cast<HANDLE>(1), noHost, reinterpret_cast<LPARAM>(&header), 0, 0};
    EXPECT_EQ(piDevicePropertySheets(&host.host(), &info, 0), 2) << "the device sheet's buffer is freed too";
}

TEST_F(Session, CodePageOfTheLanguageLibrary) {
    dxtest::MachineRoot root;
    // The package files must be in place before LoadLibraryW, which looks for the DLL at their
    // installed path.
    root.installPackageFiles();
    HMODULE language = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(piGetResourceCodePage(language), 1252u);
    FreeLibrary(language);
    EXPECT_EQ(piGetResourceCodePage(GetModuleHandleW(nullptr)), 0u) << "no version resource";
    EXPECT_EQ(piGetResourceCodePage(nullptr), 0u);
}

// The tray and orientation requests announce a change to every top-level
// window, a hung one included, without waiting for it longer than a second.
TEST_F(Session, TrayAndOrientationPassAHungWindowInTime) {
    // Guards both flags, created and release, which the two threads share.
    std::mutex m;
    std::condition_variable cv;
    bool created = false, release = false;
    // Windows delivers a sent message on the thread that created the window. The window therefore
    // needs a thread of its own, which then blocks without reading messages; created on the test's
    // thread, it would not act as a hung one.
    std::thread hung([&] {
        HWND w = CreateWindowExW(0, u"STATIC", u"hung", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        std::unique_lock<std::mutex> lock(m);
        created = w != nullptr;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });  // never looks at its messages
        // A window can be destroyed only by the thread that created it, so the cleanup stays in
        // this thread, after the lock is given back.
        lock.unlock();
        DestroyWindow(w);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // The requests may start only once the window exists; otherwise they could finish before
        // there is a hung window to pass.
        cv.wait(lock, [&] { return created; });
    }
    std::vector<BYTE> settings = host.copy();
    ds::SettingsView view = host.viewOf(settings);
    const LONG orientation = view.read16(ds::devmodeCode("dmOrientation"));
    // Picks the orientation that is not set, so the request is a real change: portrait asks for
    // landscape, anything else for portrait.
    const LONG wanted = orientation == DMORIENT_PORTRAIT ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(piSetOrientation(&host.host(), settings.data(), &wanted), wanted);
    EXPECT_EQ(view.read16(ds::devmodeCode("dmOrientation")), wanted) << "the orientation is stored";
    // Preset to -7 so that a value left unwritten does not match the expected position or count.
    LONG out[2] = {-7, -7};
    const LONG source = view.read16(ds::devmodeCode("dmDefaultSource"));
    // An available tray other than the current one, and its position.
    std::vector<WORD> bins(64);
    const LONG count = ds::deviceCapabilities(host.host(), view, DC_BINS, reinterpret_cast<BYTE*>(bins.data()));
    // The loop stops at the first tray that differs from the current one. With trays 1, 2, 3 and 1
    // as the current one, other becomes 2 and position 1; -1 in both means none was found.
    LONG other = -1, position = -1;
    for (LONG i = 0; i < count && other < 0; ++i)
        if (bins[static_cast<std::size_t>(i)] != source) other = bins[static_cast<std::size_t>(i)], position = i;
    ASSERT_GE(other, 0);
    EXPECT_EQ(piSelectBin(&host.host(), settings.data(), &other, out), 0) << "changed";
    const auto took = std::chrono::steady_clock::now() - start;
    // The clock covers both requests. At up to a second of waiting each, this leaves about two
    // seconds for everything else.
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    EXPECT_EQ(view.read16(ds::devmodeCode("dmDefaultSource")), other);
    // The first number is the chosen tray's index in the DC_BINS list, the second the length of
    // that list.
    EXPECT_EQ(out[0], position);
    EXPECT_EQ(out[1], count);
    // The high bit does not make it a different tray: with tray 2 stored, a request for 0x8002
    // still counts as tray 2.
    const LONG again = other | 0x8000;  // unchanged: answers 1, nothing announced
    // The position and count are optional here: the call passes null for them.
    EXPECT_EQ(piSelectBin(&host.host(), settings.data(), &again, nullptr), 1);
    {
        std::lock_guard<std::mutex> lock(m);
        // Set under the lock, so the waiting thread cannot check the flag, miss the change and
        // then sleep through the notification.
        release = true;
    }
    cv.notify_all();
    // The thread uses m, cv and the flags by reference, so it must end before they go out of
    // scope. Destroying a std::thread that is still joinable would also terminate the program.
    hung.join();
}

}  // namespace
}  // namespace ps
