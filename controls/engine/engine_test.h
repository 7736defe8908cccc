// What the engine's tests share: the heap, the registry and the scripted
// item type, a sheet over the fixture host, rule programs kept alive for a
// test, and windows that count the messages they get.
#pragma once

#include <controlstest/engine_fixture.h>

#include "controls/pool.h"

#include <dx/window_system.h>
#include <win/user.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace uic::test {

// Gives each test a fresh pool, item type registry and sheet, with helpers that build items, page
// windows and setting values on them. A test describes its items, makes a page from them and
// drives the engine with d(), then reads back settings, host events or the messages counted per
// window. The counters are static and so shared between tests, which is why SetUp empties them.
// Windows made through the fixture are destroyed in TearDown, while the sheet still exists.
inline std::filesystem::path pictureDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    auto dir = bin ? std::filesystem::path(bin).parent_path() / "test-output"
                   : std::filesystem::temp_directory_path() / "controls-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// Windows of this class count each message they receive.
struct Counter {
    static inline std::map<std::pair<HWND, UINT>, int> counts;
    static inline std::map<std::pair<HWND, UINT>, std::vector<WPARAM>> wparams;
    static inline std::map<std::pair<HWND, UINT>, std::vector<LPARAM>> lparams;
    // Records before the default handling, so messages sent from inside DefWindowProcW land later
    // in the vectors. For one window and message, the same index in wparams and lparams belongs to
    // the same call.
    static LRESULT proc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
        ++counts[{w, m}];
        wparams[{w, m}].push_back(wp);
        lparams[{w, m}].push_back(lp);
        return DefWindowProcW(w, m, wp, lp);
    }
    static HWND make() {
        // The static initializer registers the class once per process; a second RegisterClassW
        // with the same name would fail.
        static const bool registered = [] {
            WNDCLASSW c{};
            c.lpfnWndProc = &Counter::proc;
            c.lpszClassName = u"EngineCounter";
            return RegisterClassW(&c) != 0;
        }();
        (void)registered;
        return CreateWindowExW(0, u"EngineCounter", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    static int of(HWND w, UINT m) { return counts[{w, m}]; }
};

class EngineTest : public ::testing::Test, protected KeptRules {
protected:
    static constexpr DWORD kLength = 64;
    void SetUp() override {
        InitPool();
        InitItemTypeRegistry();
        ScriptedType::install();
        Counter::counts.clear();
        Counter::wparams.clear();
        Counter::lparams.clear();
        sheet = std::make_unique<EngineSheet>(kLength);
    }
    // Takes down in the reverse order of SetUp, with the windows before the sheet and the pool
    // last.
    void TearDown() override {
        for (HWND w : windows) DestroyWindow(w);
        sheet.reset();
        ScriptedType::uninstall();
        ReleaseItemTypeRegistry();
        ReleasePool();
    }
    PageData* d() { return sheet->data(); }
    FixtureHost& host() { return sheet->host(); }

    static ItemDescription item(LONG controlId, LONG eventId = 0, LONG code = kNoSetting) {
        ItemDescription i{};
        i.typeId = ScriptedType::kTypeId;
        i.controlId = controlId;
        i.eventId = eventId;
        // -1 forces no value when the item is disabled or hidden, so a test opts in by setting
        // one.
        i.disabledValue = -1;
        i.hiddenValue = -1;
        i.settingWords = 1;
        i.settingCode = code;
        return i;
    }
    PageDescription describe(const std::vector<ItemDescription>& items, LONG templateId = 100) {
        PageDescription p{};
        p.templateId = templateId;
        p.openCounter = kNoSetting;
        p.itemCount = static_cast<DWORD>(items.size());
        // Borrows the vector's storage: the vector must outlive the description and must not grow
        // meanwhile.
        p.items = items.data();
        return p;
    }
    HWND page(const std::vector<ItemDescription>& items) {
        HWND w = makePage(items);
        windows.push_back(w);
        return w;
    }
    HWND counter() {
        HWND w = Counter::make();
        windows.push_back(w);
        return w;
    }
    LONG at(DWORD offset) { return getCurrentValue(d(), codeAt(offset)); }
    void set(DWORD offset, LONG v) { setCurrentValue(d(), codeAt(offset), v); }
    // A refresh's write: the setting changes and the pass knows it.
    static void write(PageData* data, DWORD offset, LONG v) {
        // An equal value leaves the flag alone, so a repeated write reports no change.
        if (getCurrentValue(data, codeAt(offset)) == v) return;
        setCurrentValue(data, codeAt(offset), v);
        data->flags |= kChangedThisPass;
    }

    std::unique_ptr<EngineSheet> sheet;
    std::vector<HWND> windows;
};

}  // namespace uic::test
