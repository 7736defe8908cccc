// What the tests of the choice, text and button items share: a real
// property sheet whose one page (template 300 of this program) runs the
// core's page procedure over the engine's fixture host, rules on the
// settings kept alive for a test, a scripted slot 9, keyboard and mouse
// input by SendInput and pictures of the sheet.
#pragma once

#include "engine/engine_test.h"
#include "items/builtin_types.h"

#include "controls/item_engine.h"
#include "controls/module_frame.h"
#include "controls/page_data.h"
#include "controls/sheet_window.h"

#include <controlstest/real_sheet.h>
#include <dx/window_system.h>
#include <settings/services_table.h>
#include <win/modules.h>
#include <win/user.h>
#include <win/user_dialogs.h>
#include <win/user_input.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace uic::test {

inline constexpr int kTemplate = 300;
inline constexpr int kScreenW = 1024, kScreenH = 768;

// The page's controls.
inline constexpr LONG kRadio = 100, kCheck = 110, kEdit = 120, kCaption = 130, kCount = 131, kBanner = 140,
                      kIcon = 150, kIcon2 = 151, kOwner = 160;

// Slot 9 as a test scripts it: the answer and the preferred index.
struct FeatureScript {
    static inline LONG answer = 0;
    static inline LONG preferred = 0;
    static inline int asked = 0;
    static LONG query(const ds::HostObject*, BYTE*, LONG, LONG* out) noexcept {
        ++asked;
        if (out) *out = preferred;
        return answer;
    }
};

// Slot 1 counted on its way to the fixture's interpreter.
struct RuleCounter {
    static inline int calls = 0;
    static inline ds::EvalRuleFn real = nullptr;
    static LONG eval(const ds::HostObject* h, const ds::RuleProgram* p, BYTE* a, BYTE* b, LONG flag) noexcept {
        ++calls;
        return real ? real(h, p, a, b, flag) : 0;
    }
};

class ItemsSheet : public ::testing::Test, protected KeptRules {
protected:
    static constexpr DWORD kLength = 128;

    void SetUp() override {
        self = GetModuleHandleW(nullptr);
        ASSERT_TRUE(uiDllEntry(self, DLL_PROCESS_ATTACH, nullptr));
        engine = std::make_unique<EngineSheet>(kLength);
        // A document sheet: the page changes against the whole working copy.
        engine->sheet().session().document = 1;
        engine->sheet().session().devmodeSize = kLength;
        FeatureScript::answer = 0;
        FeatureScript::preferred = 0;
        FeatureScript::asked = 0;
        auto& slots = engine->sheet().services().slots;
        slots[static_cast<int>(ds::ServicesSlot::piQueryFeature)] = reinterpret_cast<void*>(&FeatureScript::query);
        RuleCounter::calls = 0;
        RuleCounter::real = reinterpret_cast<ds::EvalRuleFn>(slots[static_cast<int>(ds::ServicesSlot::dsEvalRule)]);
        slots[static_cast<int>(ds::ServicesSlot::dsEvalRule)] = reinterpret_cast<void*>(&RuleCounter::eval);
    }
    void TearDown() override {
        real.reset();
        engine.reset();
        uiDllEntry(self, DLL_PROCESS_DETACH, nullptr);
    }

    static ItemDescription item(LONG typeId, LONG controlId, LONG code, LONG eventId = 0) {
        ItemDescription i{};
        i.typeId = typeId;
        i.controlId = controlId;
        i.eventId = eventId;
        i.disabledValue = -1;
        i.hiddenValue = -1;
        i.settingWords = 1;
        i.settingCode = code;
        return i;
    }

    // The host's working settings before the sheet opens.
    void work(DWORD offset, LONG v) { std::memcpy(engine->sheet().working().data() + offset, &v, 4); }
    LONG worked(DWORD offset) {
        LONG v = 0;
        std::memcpy(&v, engine->sheet().working().data() + offset, 4);
        return v;
    }
    void open() {
        real = std::make_unique<RealSheet>(*engine, self, kTemplate, items);
        ASSERT_NE(real->data(), nullptr);
        sheet = real->sheet();
        page = real->page();
        d = real->data();
        events().clear();
    }
    std::vector<RecordedEvent>& events() { return engine->host().events; }
    std::vector<LONG> codes() {
        std::vector<LONG> out;
        for (const auto& e : events()) out.push_back(e.code);
        return out;
    }
    HWND ctl(LONG id) const { return GetDlgItem(page, id); }
    LONG at(DWORD offset) const { return getCurrentValue(d, codeAt(offset)); }
    void set(DWORD offset, LONG v) const { setCurrentValue(d, codeAt(offset), v); }
    bool checked(LONG id) const { return SendMessageW(ctl(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool enabled(LONG id) const { return IsWindowEnabled(ctl(id)) != FALSE; }
    bool visible(LONG id) const { return (GetWindowLongW(ctl(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    std::u16string text(LONG id) const {
        WCHAR buffer[256] = {};
        GetWindowTextW(ctl(id), buffer, 256);
        return buffer;
    }
    // The page's items anew from the settings, as a reload does.
    void reload(size_t index = 0) {
        d->flags &= ~kChangedThisPass;
        events().clear();
        itemUpdate(page, &items[index], d, 0);
    }

    void pump() const { real->pump(); }
    static INPUT mouseAt(POINT screen, DWORD flags) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dx = screen.x * 65536 / kScreenW + 32;
        in.mi.dy = screen.y * 65536 / kScreenH + 32;
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        return in;
    }
    // A left click in the middle of a control.
    void click(LONG id) const {
        RECT r{};
        GetWindowRect(ctl(id), &r);
        const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        for (DWORD flags : {DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
            INPUT in = mouseAt(mid, flags);
            SendInput(1, &in, sizeof(INPUT));
            pump();
        }
    }
    void key(WORD vk) const {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        pump();
    }
    void save(const char* name) const {
        pump();
        RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ASSERT_TRUE(dx::saveWindowPng(sheet, (pictureDir() / name).string())) << name;
    }

    HINSTANCE self = nullptr;
    std::unique_ptr<EngineSheet> engine;
    std::unique_ptr<RealSheet> real;
    std::vector<ItemDescription> items;
    HWND sheet = nullptr, page = nullptr;
    PageData* d = nullptr;
};

}  // namespace uic::test
