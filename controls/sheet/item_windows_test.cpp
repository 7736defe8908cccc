// Window helpers: list entries by their data on real list and combo boxes,
// showing through a deferred positioning, and the message pump.
#include "controls/module_frame.h"
#include <controlstest/sheet_fixture.h>

#include <dx/window_system.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace uic {
namespace {

namespace fs = std::filesystem;

// Pictures go into a folder beside the binaries' folder, so /x/bin gives /x/test-output; without
// the variable they go under the system's temporary folder. A folder that exists already is fine.
fs::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "controls-test-output";
    fs::create_directories(dir);
    return dir;
}

class ItemWindows : public ::testing::Test {
protected:
    void SetUp() override {
        frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 260, 160, nullptr, nullptr,
                                nullptr, nullptr);
        list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 110, 120, frame, nullptr,
                               nullptr, nullptr);
        combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 130, 10, 110, 120, frame,
                                nullptr, nullptr, nullptr);
    }
    // Destroying the frame destroys its child windows with it.
    void TearDown() override { DestroyWindow(frame); }
    // Gives list and combo box the same entries in the order of the data. The label shows only the
    // tens digit, 20 becoming "data 2", so it suits values from 0 to 99.
    void fill(const std::vector<SHORT>& data) {
        for (SHORT d : data) {
            const std::u16string label = u"data " + std::u16string(1, static_cast<char16_t>(u'0' + d / 10));
            const auto i = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
            // Stored as an unsigned 16-bit value; the search casts it back to SHORT before
            // comparing.
            SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(static_cast<WORD>(d)));
            const auto j = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(j), static_cast<LPARAM>(static_cast<WORD>(d)));
        }
    }
    HWND frame = nullptr, list = nullptr, combo = nullptr;
};

TEST_F(ItemWindows, ListEntriesAreFoundByTheirData) {
    for (LONG flag : {1, 0}) {
        HWND w = flag ? list : combo;
        EXPECT_EQ(findListEntryByData(flag, w, 20), -1) << "empty";
    }
    // Ascending order matters: the search stops at the first entry greater than the value.
    fill({10, 20, 30});
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    ASSERT_TRUE(dx::saveWindowPng(frame, (outputDir() / "controls_list_entries_by_data.png").string()));
    const struct {
        // A miss still tells where the value belongs. 15 stops at the 20 in position 1 and gives 1
        // + 1 - 32768 = -32766; 5 stops at position 0 and gives -32767. 40 passes every entry and
        // gives -1, as an empty list does.
        LONG value, answer;
    } cases[] = {{10, 0}, {20, 1}, {30, 2}, {15, 1 + 1 - 32768}, {5, 0 + 1 - 32768}, {40, -1}};
    for (LONG flag : {1, 0}) {
        for (const auto& c : cases) {
            EXPECT_EQ(findListEntryByData(flag, flag ? list : combo, c.value), c.answer) << flag << " " << c.value;
        }
    }
}

TEST_F(ItemWindows, ShowingIsQueuedIntoTheOpenDeferredPositioning) {
    uic::test::FixtureSheet sheet(64);
    PageData* d = sheet.data();
    // Created without WS_VISIBLE, so it starts hidden; isWindowShown reads this window's own style
    // bit, not whether its parent shows.
    HWND item = CreateWindowExW(0, u"STATIC", u"x", WS_CHILD, 10, 135, 50, 20, frame, nullptr, nullptr, nullptr);
    EXPECT_EQ(isWindowShown(item), 0);
    d->deferred = BeginDeferWindowPos(2);
    ASSERT_NE(d->deferred, nullptr);
    showItemWindow(item, SW_SHOWNORMAL, d);
    // Each queued change may return a new handle, which showItemWindow stores back, so the page's
    // field is the one to check and to close.
    ASSERT_NE(d->deferred, nullptr);
    EXPECT_EQ(isWindowShown(item), 0) << "queued, not yet shown";
    EXPECT_TRUE(EndDeferWindowPos(d->deferred));
    // The handle is spent once the batch ends. Left in place, it would make the next show go into
    // a dead batch and not straight to the window.
    d->deferred = nullptr;
    EXPECT_EQ(isWindowShown(item), 1);
    showItemWindow(item, SW_HIDE, d);
    EXPECT_EQ(isWindowShown(item), 0) << "without a handle at once";
    d->deferred = BeginDeferWindowPos(1);
    // Only SW_HIDE and SW_SHOWNORMAL are queued, so this command takes effect although a batch is
    // open.
    showItemWindow(item, SW_SHOWNOACTIVATE, d);
    EXPECT_EQ(isWindowShown(item), 1) << "any other show command at once";
    EndDeferWindowPos(d->deferred);
    d->deferred = nullptr;
    ShowWindow(item, SW_HIDE);
    enableItemWindow(item, FALSE);
    EXPECT_FALSE(IsWindowEnabled(item));
    enableItemWindow(item, 5);
    EXPECT_TRUE(IsWindowEnabled(item));
    d->deferred = BeginDeferWindowPos(1);
    HWND gone = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 5, 5, frame, nullptr, nullptr, nullptr);
    // A destroyed window makes the queueing fail, and the null it returns lands in the page. Later
    // shows then go directly to their windows, and there is no batch left to end.
    DestroyWindow(gone);
    showItemWindow(gone, SW_SHOWNORMAL, d);
    EXPECT_EQ(d->deferred, nullptr) << "a failed queueing clears the handle";
}

TEST_F(ItemWindows, PumpLeavesAQuitItTookForTheCallersLoop) {
    PostMessageW(frame, WM_USER, 0, 0);
    PostQuitMessage(7);
    // The pump filters by window, yet a quit belongs to the thread and is delivered all the same.
    // The WM_USER message is taken first, then the quit ends the pump.
    pumpMessages(frame);
    MSG msg{};
    // Looks without a window filter, as the caller's loop would, and must find the quit with its
    // exit code of 7.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ItemWindows, PumpDoesNothingWithTheExtendedVersionQuery) {
    Module().versionQuery = 1;
    PostMessageW(frame, WM_USER + 5, 0, 0);
    pumpMessages(frame);
    // This setting is shared by the whole program, so it goes back before the assertion, which may
    // leave the test early.
    Module().versionQuery = 0;
    MSG msg{};
    // The message is still in the queue, so the pump returned without taking it.
    ASSERT_TRUE(PeekMessageW(&msg, frame, WM_USER + 5, WM_USER + 5, PM_REMOVE));
}

}  // namespace
}  // namespace uic
