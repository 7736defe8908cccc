// What the child item sets', tab items' and option tree's tests share: a
// real one-page sheet whose model lists three child sets (templates 410,
// 420, 430 with recording items, 621 without one; the first and third raise page events),
// rule programs kept for a test, and the pictures of the page.
#pragma once

#include "items/item_test_support.h"

#include "controls/child_sets.h"
#include "controls/item_engine.h"
#include "controls/sheet_window.h"

#include <settings/dialog_triggers.h>
#include <settings/model.h>


namespace uic::test {

inline constexpr LONG kSetOneEvent = 71, kSetThreeEvent = 73;

class SetsSheetTest : public ItemSheetTest, protected KeptRules {
protected:
    void SetUp() override {
        ItemSheetTest::SetUp();
        ScriptedType::install();
        setItems[0] = {scripted(601), scripted(602), scripted(603)};
        setItems[1] = {scripted(611), scripted(612)};
        setItems[2] = {scripted(622)};  // 621 has no item: its template's state holds
        const LONG templates[3] = {410, 420, 430}, events[3] = {kSetOneEvent, 0, kSetThreeEvent};
        for (int i = 0; i < 3; ++i) {
            sets[i] = ChildItemSet{};
            sets[i].templateId = templates[i];
            sets[i].pageEventId = events[i];
            sets[i].itemCount = static_cast<DWORD>(setItems[i].size());
            sets[i].items = setItems[i].data();
        }
        triggers = ds::DialogTriggerList{0, nullptr, 3, sets};
        engine->host().triggers = &triggers;
    }
    void TearDown() override {
        ItemSheetTest::TearDown();
        ScriptedType::uninstall();
    }
    static ItemDescription scripted(LONG id) { return itemOf(ScriptedType::kTypeId, id, kNoSetting, 0); }
    // The page's items as the passes see them.
    ItemSpan passed() { return passItems(page, d, windowDescription(page)); }
    std::vector<LONG> passedIds() {
        std::vector<LONG> ids;
        const ItemSpan s = passed();
        for (DWORD i = 0; i < s.count; ++i) ids.push_back(s.items[i].controlId);
        return ids;
    }
    std::u16string textOf(LONG id) const {
        WCHAR t[128] = {};
        GetWindowTextW(control(id), t, 128);
        return t;
    }
    bool shown(LONG id) const { return control(id) && IsWindowVisible(control(id)); }
    bool enabled(LONG id) const { return control(id) && IsWindowEnabled(control(id)); }
    std::vector<LONG> pageEvents(LONG eventId) const { return engine->host().codesOf(eventId); }

    std::vector<ItemDescription> setItems[3];
    ChildItemSet sets[3] = {};
    ds::DialogTriggerList triggers{};
};

}  // namespace uic::test
