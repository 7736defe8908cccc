// The show, hide, enable and disable step over real controls, the events it
// raises, the lock pass, the page event and the event default entry.
#include "engine_test.h"

#include "controls/html_help.h"
#include "controls/sheet_overrides.h"

#include <dx/help.h>
#include <dxtest/root.h>
#include <win/help.h>
#include <win/modules.h>
#include <win/user_windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace uic::test {
namespace {

using ItemState = EngineTest;

// Drives the item state step, the create and destroy passes, the event raisers and the exported
// entries against real windows, with a host scripted to answer and to log what it gets. The hide
// and disable tests put a value at offset 0 for a rule to read and another at offset 4 for a
// forced write to change, then check window, value, change flag and events together. Flags, events
// and logs carry over within a test, so they are cleared wherever the next step is checked on its
// own.
enum class Hide { none, always, holds, fails };

// Runs 4 conditions by 2 starting visibilities by 3 hidden values, 24 cases, each on a new page,
// so that a case never starts from the window state another one left.
TEST_F(ItemState, HideConditionsShowAndForceOnlyWhatChanges) {
    constexpr LONG kItemValue = 7;
    for (Hide hide : {Hide::none, Hide::always, Hide::holds, Hide::fails}) {
        for (bool visible : {true, false}) {
            for (LONG hidden : {LONG{-1}, kItemValue, LONG{9}}) {
                ItemDescription it = item(10, 5, codeAt(4));
                it.hiddenValue = hidden;
                // The value at offset 0 is set to 1 below, so equals(0, 1) holds and equals(0, 2)
                // fails. A null condition must behave like the failing one and show the control.
                it.hideCondition = hide == Hide::none     ? nullptr
                                   : hide == Hide::always ? kAlways
                                   : hide == Hide::holds  ? equals(0, 1)
                                                          : equals(0, 2);
                std::vector<ItemDescription> items{it};
                HWND p = page(items);
                HWND control = GetDlgItem(p, 10);
                if (!visible) ShowWindow(control, SW_HIDE);
                set(0, 1);
                set(4, kItemValue);
                // An earlier case may have left kChangedThisPass set, which would hide a missing
                // or a wrong change report in this one.
                d()->flags = 0;
                host().events.clear();
                RefreshItemState(p, &items[0], d());
                const bool hides = hide == Hide::always || hide == Hide::holds;
                // A write needs the step from shown to hidden and a value that differs. With
                // offset 4 at 7, a hidden value of 9 is written and sets the flag, 7 is already
                // there, and -1 forces nothing. A control that starts hidden raises no event and
                // keeps its 7.
                const bool forced = hides && visible && hidden != -1 && hidden != kItemValue;
                std::vector<LONG> events;
                if (hides && visible) events = {IE_HIDDEN};
                if (!hides && !visible) events = {IE_SHOWN};
                SCOPED_TRACE(testing::Message() << int(hide) << " " << visible << " " << hidden);
                EXPECT_EQ(host().codesOf(5), events);
                EXPECT_EQ(isWindowShown(control) != 0, !hides);
                EXPECT_EQ(at(4), forced ? hidden : kItemValue);
                EXPECT_EQ((d()->flags & kChangedThisPass) != 0, forced);
            }
        }
    }
}

// Follows one item through disabling and enabling again. The forced 3 replaces the 0 at offset 4
// on the way to disabled; enabling writes no value back.
TEST_F(ItemState, DisableConditionsEnableAndForceTheDisabledValue) {
    std::vector<ItemDescription> items{item(10, 5, codeAt(4)), item(11, 6)};
    items[0].disableCondition = equals(0, 1);
    items[0].disabledValue = 3;
    HWND p = page(items);
    set(0, 1);
    RefreshItemState(p, &items[0], d());
    // The second refresh finds the control already disabled, so neither branch of the step runs
    // and the event is not repeated.
    RefreshItemState(p, &items[0], d());
    EXPECT_EQ(host().codesOf(5), (std::vector<LONG>{IE_DISABLED})) << "once";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 10)));
    EXPECT_EQ(at(4), 3);
    EXPECT_NE(d()->flags & kChangedThisPass, 0u) << "forced over an old value of 0";
    set(0, 0);
    RefreshItemState(p, &items[0], d());
    EXPECT_EQ(host().codesOf(5), (std::vector<LONG>{IE_DISABLED, IE_ENABLED}));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, 10)));
    RefreshItemState(p, &items[1], d());
    EXPECT_TRUE(host().codesOf(6).empty()) << "no condition, already enabled";
}

TEST_F(ItemState, ASettingOutsideTheCopiesIsNeverForced) {
    // The copies are 64 bytes long. Offset 64 starts right behind them, and a LONG at offset 62
    // would cover bytes 62 to 65, so it is outside as well although it starts inside.
    for (LONG code : {codeAt(kLength), codeAt(kLength - 2), codeAt(0x3ffc)}) {
        std::vector<ItemDescription> items{item(10, 5, code)};
        items[0].hideCondition = kAlways;
        items[0].hiddenValue = 4;
        HWND p = page(items);
        d()->flags = 0;
        RefreshItemState(p, &items[0], d());
        // Hiding does not depend on the forced write: the control goes away even when the value
        // has nowhere to go.
        EXPECT_EQ(isWindowShown(GetDlgItem(p, 10)), 0) << "still hidden";
        EXPECT_EQ(d()->flags & kChangedThisPass, 0u) << code;
        // Shows that the refused write did not spill over the end of a copy.
        EXPECT_TRUE(sheet->sheet().guardsIntact());
    }
}

TEST_F(ItemState, ALockedControlStaysDisabled) {
    std::vector<ItemDescription> items{item(10, 5)};
    HWND p = page(items);
    addLockedControl(d(), 10);
    // The set does not take -1 or 70000 as control ids, and adding them must leave the entry for
    // 10 intact.
    addLockedControl(d(), -1);
    addLockedControl(d(), 70000);
    EXPECT_TRUE(isControlLocked(d(), 10));
    EXPECT_FALSE(isControlLocked(d(), -1));
    EXPECT_FALSE(isControlLocked(d(), 70000));
    // The item has no disable condition, so the ordinary step would leave the control enabled. The
    // lock disables it and returns before that step, which is also why no IE_DISABLED is raised.
    RefreshItemState(p, &items[0], d());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 10)));
    EXPECT_TRUE(host().codesOf(5).empty());
}

TEST_F(ItemState, LockPassOfARestrictedSheet) {
    std::vector<ItemDescription> items{item(10, 5), item(11, 6), item(12), item(302), item(13)};
    // Type 35 is not the scripted type, so control 13 adds nothing to the log and four creates
    // remain of five items.
    items[4].typeId = 35;
    const PageDescription description = describe(items);
    HWND p = page(items);
    // Answers nonzero just for the unlock query of event id 6, which belongs to control 11.
    // Control 10 is asked about under id 5 and stays locked.
    host().answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_QUERYUNLOCK && e.eventId == 6; };
    createItems(p, d(), &description);
    EXPECT_TRUE(ScriptedType::log.size() == 4) << "no lock on an open sheet";
    d()->flags |= kRestrictedSheet;
    ScriptedType::log.clear();
    createItems(p, d(), &description);
    // The creates come before the first lock, so locking is a pass of its own over controls that
    // already exist. Control 302 is created but not locked, although the host gave no answer for
    // it.
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"create 10", "create 11", "create 12", "create 302",
                                                           "lock 10", "lock 12"}));
    EXPECT_TRUE(isControlLocked(d(), 10));
    EXPECT_FALSE(isControlLocked(d(), 11)) << "the host unlocked it";
    EXPECT_TRUE(isControlLocked(d(), 12)) << "without an event id";
    EXPECT_FALSE(isControlLocked(d(), 302));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 10)));
    ASSERT_TRUE(dx::saveWindowPng(p, (pictureDir() / "controls_engine_locked_items.png").string()));
}

// An item of a type the core does not know stays inert, but on a restricted
// sheet its control is locked like any other: the default lock disables it
// and it joins the locked set; the host may still keep it usable.
TEST_F(ItemState, AnItemOfAnUnknownTypeIsLockedOnARestrictedSheet) {
    std::vector<ItemDescription> items{item(10), item(11, 6), item(12)};
    items[0].typeId = 500;
    items[1].typeId = 500;
    const PageDescription description = describe(items);
    HWND p = page(items);
    host().answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_QUERYUNLOCK && e.eventId == 6; };
    createItems(p, d(), &description);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, 10))) << "an open sheet locks nothing";
    d()->flags |= kRestrictedSheet;
    ScriptedType::log.clear();
    createItems(p, d(), &description);
    // Of the three items only 12 has the scripted type, so it alone is logged. The locks of 10 and
    // 11 have to be read from the windows and the locked set.
    EXPECT_EQ(ScriptedType::log, (std::vector<std::string>{"create 12", "lock 12"})) << "the unknown type runs nothing";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, 10)));
    EXPECT_TRUE(isControlLocked(d(), 10));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p, 11))) << "the host unlocked it";
    EXPECT_FALSE(isControlLocked(d(), 11));
    // The events were not cleared between the two passes, so this also shows that the open sheet
    // asked the host nothing for id 6.
    EXPECT_EQ(host().codesOf(6), std::vector<LONG>{IE_QUERYUNLOCK});
}

TEST_F(ItemState, PageEventsCountOnlyWhenTheHostAnswers) {
    std::vector<ItemDescription> items{item(10)};
    PageDescription description = describe(items, 140);
    description.pageEventId = 9;
    description.openCounter = codeAt(8);
    set(8, 2);
    HWND p = page(items);
    host().answer = [](const ItemEvent&) -> LONG_PTR { return 0; };
    // The answer is 0 in both calls and only the slot's return differs: with 0 the record is
    // ignored and the event yields 1, with 1 the result of 0 is taken as it stands.
    host().slotAnswer = 0;
    EXPECT_EQ(raisePageEvent(p, d(), 140, 9, IE_CREATED, 0, &description), 1) << "a silent host";
    host().slotAnswer = 1;
    EXPECT_EQ(raisePageEvent(p, d(), 140, 9, IE_CREATED, 0, &description), 0);
    host().events.clear();
    destroyItems(p, d(), &description, 2);
    // destroyItems takes one off the counter at offset 8, from 2 to 1, and passes its last
    // argument on as the value of the destroy event.
    EXPECT_EQ(at(8), 1) << "the open counter";
    ASSERT_EQ(host().events.size(), 1u);
    EXPECT_EQ(host().events[0].code, IE_DESTROY);
    EXPECT_EQ(host().events[0].value, 2);
    // Read as an ItemEvent, a page event shows its template id, 140, where an item event has the
    // control id.
    EXPECT_EQ(host().events[0].controlId, 140);
    EXPECT_EQ(ScriptedType::log.back(), "destroy 10");
}

// Closing a sheet page closes its help: HELP_QUIT for the help file of
// string 700, in the folder of the resource module when that has one: a
// ".chm" name through HHCTRL.OCX once the library is there (each request
// tries to load it again), another through WinHelp; a dialog page and a
// sheet without a help file ask nothing.
TEST_F(ItemState, DestroyingASheetPageQuitsItsHelp) {
    dxtest::MachineRoot root;
    std::vector<ItemDescription> items{item(10)};
    PageDescription description = describe(items);
    HWND p = page(items);
    ASSERT_TRUE(SetPropW(p, reinterpret_cast<LPCWSTR>(kPageDataProperty), d()));
    // The program's module has a host path without a Windows folder; a
    // module of the system directory has one.
    enum class Resources { program, systemModule };
    // One help file name, page kind and resource module, with the requests expected from closing
    // the page. An empty list means that no help may be asked for.
    struct Case {
        const char16_t* helpFile;  // null: no string 700
        DWORD kind;
        Resources resources;
        std::vector<dx::HelpRecord> asked;
    } cases[] = {
        {u"DORVAX.HLP", 0, Resources::program, {{false, p, u"DORVAX.HLP", HELP_QUIT, 0, {}, false}}},
        {u"DORVAX.HLP", kDialogPageKind, Resources::program, {}},
        {nullptr, 0, Resources::program, {}},
        {u"Dorvax.CHM", 0, Resources::program, {}},  // no HHCTRL.OCX yet
        // A compiled help name is completed with the resource module's folder too.
        {u"Dorvax.CHM", 0, Resources::systemModule,
         {{true, p, u"C:\\WINDOWS\\system32\\Dorvax.CHM", HH_CLOSE_ALL, 0, {}, false}}},
        {u"Dorvax.CHM", kDialogPageKind, Resources::systemModule, {}},
        {u"DORVAX.HLP", 0, Resources::systemModule,
         {{false, p, u"C:\\WINDOWS\\system32\\DORVAX.HLP", HELP_QUIT, 0, {}, false}}},
    };
    HMODULE systemModule = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpFile ? std::string(c.helpFile, c.helpFile + std::char_traits<char16_t>::length(c.helpFile)) : "none");
        // The package files are installed at the first case that needs the system module. The
        // order of the cases matters: the one expecting no HHCTRL.OCX has to come before this,
        // since the library stays available afterwards.
        if (c.resources == Resources::systemModule && systemModule == nullptr) {
            root.installPackageFiles();
            systemModule = LoadLibraryW(u"HHCTRL.OCX");
            ASSERT_NE(systemModule, nullptr);
        }
        d()->resourceInstance = c.resources == Resources::program ? GetModuleHandleW(nullptr) : systemModule;
        // The override stays on the page from case to case, so it is set each time, and null takes
        // the name of the case before away again.
        uiSetTextOverride(p, 700, c.helpFile);
        description.kindFlags = c.kind;
        dx::clearHelpRecords();
        destroyItems(p, d(), &description, 1);
        const std::vector<dx::HelpRecord> asked = dx::helpRecords();
        // Stops the test on a different count, as the loop below indexes both vectors with the
        // same i.
        ASSERT_EQ(asked.size(), c.asked.size());
        for (size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].html, c.asked[i].html);
            EXPECT_EQ(asked[i].window, c.asked[i].window);
            EXPECT_EQ(asked[i].file, c.asked[i].file);
            EXPECT_EQ(asked[i].command, c.asked[i].command);
            EXPECT_EQ(asked[i].data, c.asked[i].data);
        }
    }
    // A WinHelp command without an HTML Help form asks nothing.
    dx::clearHelpRecords();
    EXPECT_EQ(CallHtmlHelp(p, u"Dorvax.CHM", HELP_SETINDEX, 0), 0);
    EXPECT_TRUE(dx::helpRecords().empty());
    RemovePropW(p, reinterpret_cast<LPCWSTR>(kPageDataProperty));
    // Balances the one LoadLibraryW of the loop, which runs once however many cases use the
    // module.
    FreeLibrary(systemModule);
}

TEST_F(ItemState, EventRecordsCarryTheirWords) {
    std::vector<ItemDescription> items{item(10, 5)};
    HWND p = page(items);
    d()->flags |= kRestrictedSheet;
    LONG_PTR text = 0x12345678;
    host().answer = [&](const ItemEvent& e) -> LONG_PTR {
        EXPECT_EQ(e.current, currentCopy(d()));
        if (e.code == IE_GETTIPTEXT) {
            // The handler gets a tip event through the ItemEvent reference, so the code has to be
            // checked before the record is read as a TipEvent.
            const auto& tip = reinterpret_cast<const TipEvent&>(e);
            // The text goes into the record itself, and the 0 returned next must not overwrite it:
            // raiseTipEvent is expected to give back 0x12345678.
            const_cast<TipEvent&>(tip).result = text;
            return 0;
        }
        // Tip events return above because raiseTipEvent fills in no restricted word. The item and
        // entry events both pass through the longer raiseItemEvent, which sets -1 on a restricted
        // sheet.
        EXPECT_EQ(e.restricted, -1);
        return 4;
    };
    EXPECT_EQ(raiseItemEvent(GetDlgItem(p, 10), d(), 10, 3, 5, IE_VALUECHANGED, &items[0], nullptr), 4);
    EXPECT_EQ(raiseTipEvent(GetDlgItem(p, 10), d(), 10, 5, &items[0], nullptr), text);
    EXPECT_EQ(raiseEntryEvent(GetDlgItem(p, 10), &items[0], d(), 2, nullptr), 4);
    EXPECT_EQ(host().events.back().code, IE_GETENTRYTEXT);
}

TEST_F(ItemState, EventDefaultEntryNeedsTheSheet) {
    std::vector<ItemDescription> items{item(10, 5)};
    HWND p = page(items);
    ItemEvent e{};
    e.control = GetDlgItem(p, 10);
    e.item = &items[0];
    e.code = 14;
    e.result = 33;
    // The sheet is found through the window property, so until SetPropW has run the entry returns
    // 0 and leaves the record as it was.
    EXPECT_EQ(uiRunItemEventDefault(&e), 0) << "no PageData yet";
    SetPropW(p, reinterpret_cast<LPCWSTR>(kPageDataProperty), d());
    EXPECT_EQ(uiRunItemEventDefault(&e), 1);
    EXPECT_EQ(e.result, 33) << "no default for code 14";
    e.item = nullptr;
    EXPECT_EQ(uiRunItemEventDefault(&e), 0);
    // A record without an item also returns 0, but its result is replaced: the 33 has become 1.
    EXPECT_EQ(e.result, 1);
    RemovePropW(p, reinterpret_cast<LPCWSTR>(kPageDataProperty));
}

TEST_F(ItemState, ConditionsByTheirWords) {
    set(0, 1);
    EXPECT_TRUE(evalItemCondition(nullptr, d())) << "0 holds where it stands for an entry";
    EXPECT_TRUE(evalItemCondition(kAlways, d()));
    EXPECT_TRUE(evalItemCondition(equals(0, 1), d()));
    EXPECT_FALSE(evalItemCondition(equals(0, 2), d()));
    setReferenceValue(d(), codeAt(0), 6);
    // The current copy still holds 1 at offset 0, so a match on 6 can come only from the reference
    // copy.
    EXPECT_TRUE(evalItemCondition(rule({-11, codeAt(0), 6, -1, -10}), d())) << "the reference copy second";
    // The page show test reads the host's working copy.
    const LONG four = 4;
    // Now the working copy holds 4 where the sheet's current copy holds 1. That equals(0, 4) holds
    // and equals(0, 1) fails shows which of them the page test reads.
    std::memcpy(sheet->sheet().working().data(), &four, 4);
    EXPECT_TRUE(evalWorkingCondition(d()->services, d()->session, equals(0, 4)));
    EXPECT_FALSE(evalWorkingCondition(d()->services, d()->session, equals(0, 1)));
    EXPECT_FALSE(evalWorkingCondition(nullptr, d()->session, equals(0, 4))) << "no services";
}

TEST_F(ItemState, TriggeredDialogEntryNeedsTheSheet) {
    HWND alone = counter();
    // A window without the page data property has no sheet, which the entry reports as 0.
    EXPECT_EQ(uiRunTriggeredDialog(alone), 0);
    SetPropW(alone, reinterpret_cast<LPCWSTR>(kPageDataProperty), d());
    EXPECT_EQ(uiRunTriggeredDialog(alone), 1) << "no triggers: nothing runs";
    RemovePropW(alone, reinterpret_cast<LPCWSTR>(kPageDataProperty));
}

}  // namespace
}  // namespace uic::test
