// What the item types' tests share: a real one-page sheet over an engine
// host, input through SendInput, and the folder their pictures go to.
#pragma once

#include "controls/item_types.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"

#include <controlstest/engine_fixture.h>
#include <controlstest/real_sheet.h>
#include <dx/window_system.h>
#include <win/modules.h>
#include <win/prsht.h>
#include <win/user.h>
#include <win/user_input.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace uic::test {

// Drives one property page the way a user does and lets a test look at the result. SetUp attaches
// the core and makes the engine host; the test then fills `items` and calls open(), which builds
// the sheet and stores the handles and page data that the other helpers rely on. The input helpers
// pump messages after sending, so their effect has been handled when they return. value() and
// set() work on the page's data, while workingValue() reads the host's copy, which pressOk()
// brings up to date.
inline std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

inline ItemDescription itemOf(LONG typeId, LONG controlId, LONG settingCode, LONG settingWords = 1) {
    ItemDescription i{};
    i.typeId = typeId;
    i.controlId = controlId;
    i.disabledValue = -1;
    i.hiddenValue = -1;
    i.settingCode = settingCode;
    i.settingWords = settingWords;
    return i;
}

// A fixture with the core attached and a sheet of `settingsLength` bytes;
// a test fills `items` and opens the page.
class ItemSheetTest : public ::testing::Test {
protected:
    static constexpr int kScreenWidth = 1024, kScreenHeight = 768;

    void SetUp() override {
        ASSERT_TRUE(uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr));
        engine = std::make_unique<EngineSheet>(settingsLength());
    }
    void TearDown() override {
        // The sheet was built over the engine, so it goes first, and the core is detached only
        // after both are gone.
        real.reset();
        engine.reset();
        uiDllEntry(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH, nullptr);
    }
    virtual DWORD settingsLength() const { return 256; }

    void open(LONG templateId) {
        // `items` must be filled by now. The handles below stay null until this runs, and the
        // ASSERT leaves only open(), not the test body.
        real = std::make_unique<RealSheet>(*engine, GetModuleHandleW(nullptr), templateId, items);
        sheet = real->sheet();
        page = real->page();
        d = real->data();
        ASSERT_NE(d, nullptr);
    }
    void pump() { real->pump(); }
    HWND control(LONG id) const { return GetDlgItem(page, id); }
    void mouse(POINT at, DWORD buttons = 0) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        // A pixel is 64 units wide here (65536 / 1024) and 32 aims at its middle: x = 10 gives 640
        // + 32 = 672. This holds only on a screen of kScreenWidth by kScreenHeight.
        in.mi.dx = at.x * 65536 / kScreenWidth + 32;
        in.mi.dy = at.y * 65536 / kScreenHeight + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
        SendInput(1, &in, sizeof in);
        pump();
    }
    void click(POINT at) {
        mouse(at);
        mouse(at, MOUSEEVENTF_LEFTDOWN);
        mouse(at, MOUSEEVENTF_LEFTUP);
    }
    void key(WORD vk) {
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        // Press and release go in one SendInput call, so no other input can fall between them.
        SendInput(2, in, sizeof in[0]);
        pump();
    }
    RECT rectOf(LONG id) const {
        RECT r{};
        GetWindowRect(control(id), &r);
        return r;
    }
    LONG value(LONG code) { return getCurrentValue(d, code); }
    void set(LONG code, LONG v) { setCurrentValue(d, code, v); }
    void update(size_t i) { itemUpdate(page, &items[i], d, 0); }
    // OK: the page applies and the host's working copy takes the settings.
    void pressOk() {
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        pump();
    }
    LONG workingValue(DWORD offset) {
        LONG v = 0;
        // Copied with memcpy since the offset need not be aligned; the value must lie wholly
        // within settingsLength().
        std::memcpy(&v, engine->sheet().working().data() + offset, sizeof v);
        return v;
    }
    void picture(const std::string& name) {
        pump();
        EXPECT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / (name + ".png")).string())) << name;
    }

    std::unique_ptr<EngineSheet> engine;
    std::vector<ItemDescription> items;
    std::unique_ptr<RealSheet> real;
    HWND sheet = nullptr, page = nullptr;
    PageData* d = nullptr;
};

}  // namespace uic::test
