// The radio group, check box, banner, conditional icons and condition-only
// item on a page of a real sheet: the checked button, the stored value, the
// changed mark and the events from the settings and their conditions;
// clicks, arrow keys and the space key; pictures chosen by conditions.
#include "items/items_test.h"

#include "custom/image_parts.h"

#include "controls/legacy_look.h"
#include "controls/module_frame.h"

#include <dxtest/root.h>
#include <win/gdi.h>

namespace uic::test {
namespace {

// Settings: the group's index, the check box, the disable, hide and
// button-2 switches, the picture indexes and a switch of the pictures.
constexpr DWORD kGroupAt = 0, kCheckAt = 4, kDisableAt = 8, kHideAt = 12, kButton2At = 16, kBannerAt = 28,
                kIconAt = 32, kPictureSwitchAt = 88;
constexpr LONG kDibBanner = 141;

// The items hold bare pointers into this fixture's entry vectors, so a vector must not be refilled
// or resized while a sheet still uses its item.
class ChoiceItems : public ItemsSheet {
protected:
    void radioGroup(LONG eventId = 0) {
        // Button 0 has no condition, button 1 has one that holds, and button 2 is offered only
        // while the setting at kButton2At is 0.
        buttons = {{0, nullptr}, {0, kAlways}, {0, equals(kButton2At, 0)}};
        ItemDescription g = item(4, kRadio, codeAt(kGroupAt), eventId);
        g.entries = buttons.data();
        g.entryCount = 3;
        g.disableCondition = equals(kDisableAt, 1);
        g.hideCondition = equals(kHideAt, 1);
        // The first button's tip; the other two follow as 712 and 713.
        g.tipTextId = 711;
        items.push_back(g);
    }
    // Returns a list rather than one index, so that no check at all, or two at once, shows up in a
    // comparison.
    std::vector<LONG> checkedButtons() const {
        std::vector<LONG> out;
        for (LONG j = 0; j < 3; ++j)
            if (checked(kRadio + j)) out.push_back(j);
        return out;
    }
    std::vector<EntryPair> buttons, pictures, icons, icons2;
};

struct RadioCase {
    const char* name;
    // The fields from here to hiddenValue set up a case; those from checkedNow on are what the
    // reload must leave behind.
    LONG setting;
    bool button2Off;
    // What the scripted feature query returns and the button it names; with an answer of 0 the
    // named button is ignored.
    LONG slotAnswer, slotPreferred;
    bool disable;
    LONG disabledValue;
    bool hide;
    LONG hiddenValue;
    std::vector<LONG> checkedNow;
    LONG stored;
    // Whether the reload marked the pass as changed, which happens when a fallback, forced or
    // hidden value differs from the setting.
    bool changed;
    std::vector<LONG> eventsNow;
    // Compared only for a group that stays visible, so its value in the hidden rows has no effect.
    bool enabledNow;
};

// In the last row the hide condition ends the reload before the disabled value 1 can be forced.
// The setting stays 0, and the check stays on button 1, where the sheet opened, because a hidden
// value of -1 moves nothing.
const RadioCase kRadioCases[] = {
    {"the setting's button", 1, false, 0, 0, false, -1, false, -1, {1}, 1, false, {}, true},
    {"a disabled setting falls to the first", 2, true, 0, 0, false, -1, false, -1, {0}, 0, true, {}, true},
    {"the host prefers an enabled one", 2, true, 1, 1, false, -1, false, -1, {1}, 1, true, {}, true},
    {"the host prefers a disabled one", 2, true, 1, 2, false, -1, false, -1, {0}, 0, true, {}, true},
    {"disabled, no forced value", 1, false, 0, 0, true, -1, false, -1, {1}, 1, false, {IE_DISABLED}, false},
    {"disabled, none checked", 1, false, 0, 0, true, -2, false, -1, {}, 1, false, {IE_DISABLED}, false},
    {"disabled, a forced value", 0, false, 0, 0, true, 2, false, -1, {2}, 2, true, {IE_DISABLED}, false},
    {"disabled, the forced value held", 2, false, 0, 0, true, 2, false, -1, {2}, 2, false, {IE_DISABLED}, false},
    {"hidden, no value", 1, false, 0, 0, false, -1, true, -1, {1}, 1, false, {IE_HIDDEN}, true},
    {"hidden, a value", 0, false, 0, 0, false, -1, true, 2, {2}, 2, true, {IE_HIDDEN}, true},
    {"hidden wins over disabled", 0, false, 0, 0, true, 1, true, -1, {1}, 0, false, {IE_HIDDEN}, true},
};

TEST_F(ChoiceItems, RadioGroupFollowsSettingsConditionsAndTheHost) {
    for (const RadioCase& c : kRadioCases) {
        SCOPED_TRACE(c.name);
        items.clear();
        radioGroup(7);
        // Every case opens on button 1, so a check found elsewhere afterwards was moved by the
        // reload.
        work(kGroupAt, 1);
        open();
        ASSERT_EQ(checkedButtons(), std::vector<LONG>{1}) << "the sheet opens on the working setting";
        // Set only after opening, so that the values take effect in the reload under test and not
        // in the opening passes.
        items[0].disabledValue = c.disabledValue;
        items[0].hiddenValue = c.hiddenValue;
        set(kGroupAt, c.setting);
        set(kButton2At, c.button2Off ? 1 : 0);
        set(kDisableAt, c.disable ? 1 : 0);
        set(kHideAt, c.hide ? 1 : 0);
        // The script's answers are static and outlive a case, so they are set anew in each round.
        FeatureScript::answer = c.slotAnswer;
        FeatureScript::preferred = c.slotPreferred;
        reload();
        EXPECT_EQ(checkedButtons(), c.checkedNow);
        EXPECT_EQ(at(kGroupAt), c.stored);
        EXPECT_EQ((d->flags & kChangedThisPass) != 0, c.changed);
        EXPECT_EQ(codes(), c.eventsNow);
        EXPECT_EQ(visible(kRadio), !c.hide);
        if (!c.hide) {
            EXPECT_EQ(enabled(kRadio), c.enabledNow);
            // Button 2 needs both the group enabled and its own condition, so it can be off in an
            // enabled group.
            EXPECT_EQ(enabled(kRadio + 2), c.enabledNow && !c.button2Off);
        }
        // The sheet goes away before the next round clears and refills the items it was opened on.
        real.reset();
    }
}

TEST_F(ChoiceItems, RadioGroupShownAgainAndEnabledAgainTellsTheHost) {
    radioGroup(7);
    open();
    set(kHideAt, 1);
    reload();
    set(kHideAt, 0);
    set(kDisableAt, 1);
    reload();
    // The IE_HIDDEN of the first reload is not in the list: the codes are those of the latest
    // reload. Showing comes before disabling, which fixes the order.
    EXPECT_EQ(codes(), (std::vector<LONG>{IE_SHOWN, IE_DISABLED}));
    set(kDisableAt, 0);
    reload();
    // The group was visible throughout, so no second IE_SHOWN comes with it.
    EXPECT_EQ(codes(), std::vector<LONG>{IE_ENABLED});
}

TEST_F(ChoiceItems, RadioGroupTakesClicksAndArrowKeys) {
    // Without an event id clicks go straight to the item's own store, with no host in between.
    radioGroup();
    open();
    EXPECT_EQ(checkedButtons(), std::vector<LONG>{0}) << "the setting's button";
    save("controls_choice_radio_enabled.png");
    click(kRadio + 2);
    EXPECT_EQ(at(kGroupAt), 2) << "a click stores the button's index";
    EXPECT_EQ(checkedButtons(), std::vector<LONG>{2});
    EXPECT_EQ(GetFocus(), ctl(kRadio + 2));
    key(VK_UP);
    EXPECT_EQ(at(kGroupAt), 1) << "an arrow key inside the group moves the check";
    EXPECT_EQ(checkedButtons(), std::vector<LONG>{1});
    EXPECT_EQ(GetFocus(), ctl(kRadio + 1)) << "the focus follows the check";
    // The host's rule takes button 2 away: the check moves to the first
    // enabled button and the focus with it.
    set(kGroupAt, 2);
    set(kButton2At, 1);
    // The focus has to be inside the group beforehand; check moves it only then, and the assertion
    // on GetFocus depends on it.
    SetFocus(ctl(kRadio + 1));
    reload();
    EXPECT_EQ(checkedButtons(), std::vector<LONG>{0});
    EXPECT_EQ(GetFocus(), ctl(kRadio));
    key(VK_DOWN);
    // One step down from button 0, to which the fallback had moved both check and focus.
    EXPECT_EQ(at(kGroupAt), 1);
    // OK hands the choice to the host.
    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    pump();
    // Read from the working settings, not the sheet's copy, to show that OK carried the value
    // over.
    EXPECT_EQ(worked(kGroupAt), 1);
}

TEST_F(ChoiceItems, RadioGroupPictures) {
    radioGroup();
    work(kGroupAt, 1);
    open();
    set(kDisableAt, 1);
    reload();
    save("controls_choice_radio_disabled.png");
    EXPECT_FALSE(enabled(kRadio + 1));
    EXPECT_TRUE(checked(kRadio + 1)) << "a disabled group still shows its setting";
    set(kHideAt, 1);
    reload();
    save("controls_choice_radio_hidden.png");
    // The disable switch is still on; the hide condition is tested first and wins.
    EXPECT_FALSE(visible(kRadio + 1));
}

TEST_F(ChoiceItems, RadioGroupCommandsAndTips) {
    radioGroup(7);
    // The default store runs inside the event and leaves its outcome in e.result, which is then
    // returned as the host's answer. That makes the command's answer nonzero for a stored click.
    engine->host().answer = [](const ItemEvent& e) -> LONG_PTR {
        // The host hands the click to the default store.
        if (e.code == IE_VALUECHANGED) uiRunItemEventDefault(const_cast<ItemEvent*>(&e));
        return e.result;
    };
    open();
    // A variable rather than a constant, since the store function takes the clicked id through a
    // pointer.
    LONG clicked = kRadio + 2;
    EXPECT_EQ(itemCommand(page, &items[0], d, kRadio + 3, BN_CLICKED, 0), 0) << "outside the group";
    EXPECT_FALSE(itemOwnsControl(&items[0], d, kRadio + 3));
    EXPECT_TRUE(itemOwnsControl(&items[0], d, kRadio + 2));
    // Drops what opening the sheet raised, so that the list below holds the command's event alone.
    events().clear();
    EXPECT_NE(itemCommand(page, &items[0], d, clicked, BN_CLICKED, 0), 0);
    ASSERT_EQ(codes(), std::vector<LONG>{IE_VALUECHANGED});
    EXPECT_EQ(events()[0].value, BN_CLICKED);
    EXPECT_EQ(at(kGroupAt), 2) << "the default store ran for the host";
    // The 5 is an arbitrary incoming result: getting it back unchanged shows that the call took
    // the path that stores nothing.
    EXPECT_EQ(radioStoreValue(ctl(kRadio), &items[0], d, BN_SETFOCUS, &clicked, 5), 5) << "only clicks count";
    EXPECT_EQ(radioStoreValue(ctl(kRadio), &items[0], d, BN_CLICKED, &clicked, 5), 5) << "already the setting";
    const POINT nowhere{};
    // Offset 1 from the first id gives text 712; the next line's offset 2 gives 713.
    EXPECT_EQ(std::u16string(itemGetTipText(page, &items[0], d, kRadio + 1, nowhere)), u"Tip of landscape");
    EXPECT_EQ(std::u16string(itemGetTipText(page, &items[0], d, kRadio + 2, nowhere)), u"Tip of rotated");
}

TEST_F(ChoiceItems, RadioGroupsWithoutButtonsOrEntriesWriteNothing) {
    // No entry count is set, so the group owns no control and its reload returns at once.
    ItemDescription empty = item(4, kRadio, codeAt(kGroupAt));
    ItemDescription bare = item(4, kRadio, codeAt(kGroupAt));
    bare.entryCount = 3;  // no entry list: every button always offered
    items = {empty, bare};
    // 7 lies outside the buttons 0 to 2, so whichever group writes to the shared setting becomes
    // visible.
    work(kGroupAt, 7);
    open();
    EXPECT_EQ(at(kGroupAt), 0) << "the second group, whose buttons all hold, fell back to the first";
    set(kGroupAt, 7);
    // Reloads the first item alone; the second group would turn the 7 into 0 again.
    reload(0);
    EXPECT_EQ(at(kGroupAt), 7) << "a group of no buttons writes nothing";
    EXPECT_EQ(d->flags & kChangedThisPass, 0u);
    // With a count of 0 even the item's own controlId is outside the group.
    EXPECT_EQ(itemCommand(page, &items[0], d, kRadio, BN_CLICKED, 0), 0);
}

TEST_F(ChoiceItems, CheckBoxShowsAndStoresItsSetting) {
    ItemDescription box = item(7, kCheck, codeAt(kCheckAt));
    box.disableCondition = equals(kDisableAt, 1);
    items = {box};
    // Neither 0 nor 1, to show that the box goes by whether the setting is above 0.
    work(kCheckAt, -1);
    open();
    EXPECT_FALSE(checked(kCheck)) << "-1 shows clear";
    // The box shows clear, so the click checks it and stores 1 in place of -1.
    click(kCheck);
    EXPECT_TRUE(checked(kCheck));
    EXPECT_EQ(at(kCheckAt), 1);
    SetFocus(ctl(kCheck));
    key(VK_SPACE);
    EXPECT_FALSE(checked(kCheck)) << "the space key toggles";
    EXPECT_EQ(at(kCheckAt), 0);
    set(kCheckAt, 5);
    set(kDisableAt, 1);
    reload();
    EXPECT_FALSE(enabled(kCheck));
    // 5 is above 0 and so shows checked; the update only displays it.
    EXPECT_TRUE(checked(kCheck)) << "a disabled box still shows its setting";
    save("controls_choice_check_disabled.png");
    set(kCheckAt, 0);
    reload();
    EXPECT_FALSE(checked(kCheck));
    // The update enables the box for the moment of the change and has to put the disabled state
    // back.
    EXPECT_FALSE(enabled(kCheck)) << "disabled again after the change";
    EXPECT_EQ(itemCommand(page, &items[0], d, kCheck, BN_SETFOCUS, 0), 0) << "only clicks";
}

// With the legacy look the page's check box is subclassed; a click still
// stores through its item and shows the glyph bitmap's checked cell.
TEST_F(ChoiceItems, WithTheLegacyLookAClickedCheckBoxStoresAndShowsItsGlyph) {
    const ModuleState saved = Module();
    // Set before open(), because the controls receive the look while the page is being created.
    Module().legacyLook = 1;
    items = {item(7, kCheck, codeAt(kCheckAt))};
    work(kCheckAt, 0);
    open();
    ASSERT_NE(GetPropW(ctl(kCheck), kLegacyProcProperty), nullptr) << "the page's controls have the look";
    ASSERT_NE(LegacyGlyphs(), nullptr);
    click(kCheck);
    EXPECT_EQ(at(kCheckAt), 1);
    // Forces the pending paint, so that the pixels read below show the state after the click.
    UpdateWindow(sheet);
    RECT c;
    GetClientRect(ctl(kCheck), &c);
    // The glyph is drawn vertically centred in the box, so the comparison starts at the same
    // offset.
    const int top = (c.bottom - kGlyphHeight) / 2;
    HDC dc = GetDC(ctl(kCheck));
    HDC glyphs = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(glyphs, LegacyGlyphs());
    int differing = 0;
    // Compares colour bytes only. Pixel (0, top) of the box is matched with (14, 0) of the glyph
    // bitmap, (1, top) with (15, 0), and so on.
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x)
            differing += (GetPixel(dc, x, top + y) & 0xFFFFFF) != (GetPixel(glyphs, 14 + x, y) & 0xFFFFFF) ? 1 : 0;
    // The shared glyph bitmap is taken out of the device context before that context is deleted.
    SelectObject(glyphs, old);
    DeleteDC(glyphs);
    ReleaseDC(ctl(kCheck), dc);
    EXPECT_EQ(differing, 0) << "the checked cell (14, 0)";
    save("controls_choice_check_legacy_look.png");
    Module() = saved;
}

TEST_F(ChoiceItems, BannerShowsTheFirstHoldingPictureOrItsDefault) {
    // The entry without a condition is the default, used when no conditional entry holds; its
    // picture is 1200.
    pictures = {{1200, nullptr}, {1201, equals(kPictureSwitchAt, 1)}};
    ItemDescription banner = item(1, kBanner, codeAt(kBannerAt));
    banner.entries = pictures.data();
    banner.entryCount = 2;
    items = {banner};
    work(kBannerAt, 5);
    open();
    HWND image = ctl(kBanner);
    // The property remembers the default's picture id, not its index in the list.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(image, u"QX_NO_DSC")), 1200u);
    const ImageControlData* c = imageData(image);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->backgroundBitmap != nullptr || c->backgroundDib != nullptr) << "the default picture";
    // The setting receives the index of the entry that holds; -1 means the default is shown. The 5
    // put in before opening is overwritten.
    EXPECT_EQ(at(kBannerAt), -1);
    save("controls_choice_banner_default.png");
    set(kPictureSwitchAt, 1);
    reload();
    // Entry 1 now holds, so its index replaces the -1.
    EXPECT_EQ(at(kBannerAt), 1);
    EXPECT_EQ(d->flags & kChangedThisPass, 0u) << "the index shown is no edit";
    EXPECT_TRUE(visible(kBanner));
    save("controls_choice_banner_second.png");
    itemDestroy(page, &items[0], d);
    // Destroying the item also removes the property it had left on the control.
    EXPECT_EQ(GetPropW(image, u"QX_NO_DSC"), nullptr);
}

TEST_F(ChoiceItems, BannerInDibModeKeepsThePicturesBits) {
    // The second entry's condition holds, so picture 1200 is shown and the index is 1, not the
    // default's -1.
    pictures = {{1201, nullptr}, {1200, kAlways}};
    ItemDescription banner = item(1, kDibBanner, codeAt(kBannerAt));
    banner.entries = pictures.data();
    banner.entryCount = 2;
    items = {banner};
    open();
    const ImageControlData* c = imageData(ctl(kDibBanner));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->backgroundDib, nullptr) << "the bitmap's bits, not a device bitmap";
    EXPECT_EQ(c->backgroundBitmap, nullptr);
    EXPECT_EQ(at(kBannerAt), 1);
    save("controls_choice_banner_dib.png");
}

TEST_F(ChoiceItems, BannerOfBitmapZeroHides) {
    // A default of picture 0 means there is nothing to show, and the control is hidden rather than
    // left blank.
    pictures = {{0, nullptr}};
    ItemDescription banner = item(1, kBanner, kNoSetting);
    banner.entries = pictures.data();
    banner.entryCount = 1;
    items = {banner};
    open();
    EXPECT_FALSE(visible(kBanner));
    save("controls_choice_banner_hidden.png");
}

TEST_F(ChoiceItems, ConditionalIconsFromThePageAndTheCommonLibrary) {
    dxtest::MachineRoot root;
    // The common library has to be in place before the sheet opens, because the opening passes
    // already look up icon 64004.
    root.installPackageFiles();
    // Below 64000 from the page; 64010 as 32010 of the page; 64004 from
    // the common property sheet library.
    icons = {{501, nullptr}};
    // While the switch is 0, entry 1 fails and entry 2 holds; once it is 1, entry 1 comes first
    // and wins.
    icons2 = {{0, nullptr}, {64010, equals(kPictureSwitchAt, 1)}, {64004, kAlways}};
    ItemDescription own = item(2, kIcon, kNoSetting);
    own.entries = icons.data();
    own.entryCount = 1;
    ItemDescription common = item(2, kIcon2, codeAt(kIconAt));
    common.entries = icons2.data();
    common.entryCount = 3;
    items = {own, common};
    open();
    EXPECT_NE(SendMessageW(ctl(kIcon), STM_GETICON, 0, 0), 0);
    // The property holds the handle of an icon the item made itself and therefore has to destroy.
    auto copy = static_cast<HICON>(GetPropW(ctl(kIcon2), u"QX_UI_ICON"));
    ASSERT_NE(copy, nullptr) << "the library's icon was copied";
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(ctl(kIcon2), STM_GETICON, 0, 0)), copy);
    // An icon loaded from the library could not be relied on after its release, which is why the
    // control shows a copy.
    EXPECT_EQ(GetModuleHandleW(u"COMPSTUI.DLL"), nullptr) << "the lookup let the library go";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(copy, &info)) << "the copy still draws";
    // GetIconInfo creates two new bitmaps that belong to the caller.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The entry's index in the list, counting the default at 0.
    EXPECT_EQ(at(kIconAt), 2);
    save("controls_choice_icons.png");
    set(kPictureSwitchAt, 1);
    reload(1);
    EXPECT_EQ(at(kIconAt), 1);
    EXPECT_EQ(GetPropW(ctl(kIcon2), u"QX_UI_ICON"), nullptr) << "the page's own icon needs no copy";
    // DestroyIcon fails on a handle that no longer exists, so a false result proves that the item
    // had already destroyed it.
    EXPECT_FALSE(DestroyIcon(copy)) << "the replaced copy was destroyed";
    set(kPictureSwitchAt, 0);
    reload(1);
    copy = static_cast<HICON>(GetPropW(ctl(kIcon2), u"QX_UI_ICON"));
    ASSERT_NE(copy, nullptr);
    // Destroying the item must both free the copy and take it off the control, which the two
    // checks below test separately.
    itemDestroy(page, &items[1], d);
    EXPECT_FALSE(DestroyIcon(copy)) << "the item's destroy took its copy";
    EXPECT_EQ(SendMessageW(ctl(kIcon2), STM_GETICON, 0, 0), 0);
}

TEST_F(ChoiceItems, IconsNoModuleHasLeaveTheControlEmpty) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    // The condition holds but the icon exists nowhere: 777 is looked up in the page's module,
    // 64999 in the range shared with the common library.
    icons = {{777, kAlways}};
    icons2 = {{64999, kAlways}};
    ItemDescription own = item(2, kIcon, codeAt(kIconAt));
    own.entries = icons.data();
    own.entryCount = 1;
    ItemDescription common = item(2, kIcon2, kNoSetting);
    common.entries = icons2.data();
    common.entryCount = 1;
    items = {own, common};
    open();
    EXPECT_EQ(SendMessageW(ctl(kIcon), STM_GETICON, 0, 0), 0);
    EXPECT_EQ(SendMessageW(ctl(kIcon2), STM_GETICON, 0, 0), 0);
    EXPECT_EQ(GetPropW(ctl(kIcon2), u"QX_UI_ICON"), nullptr);
}

TEST_F(ChoiceItems, ConditionOnlyItemsAskTheirConditionsAndShowNothing) {
    icons = {{0, equals(kPictureSwitchAt, 1)}, {0, equals(kPictureSwitchAt, 2)}};
    // The type has no window of its own, hence the control id 0.
    ItemDescription only = item(47, 0, kNoSetting);
    only.entries = icons.data();
    only.entryCount = 2;
    only.watchList = watch({codeAt(kPictureSwitchAt)});
    items = {only};
    open();
    // Opening the sheet has already evaluated conditions, so the counter starts again before each
    // call under test.
    RuleCounter::calls = 0;
    EXPECT_EQ(itemUpdate(page, &items[0], d, 0), 1);
    // Two entries make two calls: the evaluation goes through the whole list.
    EXPECT_EQ(RuleCounter::calls, 2) << "each entry's condition reached slot 1";
    RuleCounter::calls = 0;
    EXPECT_EQ(itemRefresh(page, &items[0], d), 1);
    EXPECT_EQ(RuleCounter::calls, 2);
    // The item has no hide or disable condition, so without the list its refresh has nothing that
    // would make it ask.
    items[0].watchList = nullptr;
    RuleCounter::calls = 0;
    EXPECT_EQ(itemRefresh(page, &items[0], d), 1);
    EXPECT_EQ(RuleCounter::calls, 0) << "nothing to watch, nothing asked";
    EXPECT_EQ(d->flags & kChangedThisPass, 0u);
}

}  // namespace
}  // namespace uic::test
