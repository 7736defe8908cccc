// The host and item types the engine's tests run against: slot 1 runs the
// real rule interpreter over the sheet's copies, slot 56 records every event
// and answers by script, slots 11, 12 and 59-63 and 95 answer the fixture's
// lists and values; item types registered through entry 41 record their
// calls and run scripts.
#pragma once

#include "controlstest/sheet_fixture.h"

#include <controls/item_engine.h>
#include <settings/host_object.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace uic::test {

struct RecordedEvent {
    LONG eventId;
    HWND control;
    LONG controlId;
    LONG code;
    LONG value;
    const ItemDescription* item;
};

struct FixtureHost {
    ds::HostObject host{};
    std::vector<RecordedEvent> events;
    // The result the host writes into an event; unset: 0.
    std::function<LONG_PTR(const ItemEvent&)> answer;
    LONG slotAnswer = 1;  // what slot 56 itself answers
    // When set, what slot 56 answers, given its second argument (an
    // enumeration's callback or 0) and the event record.
    std::function<LONG(UINT_PTR callback, void* record)> slot;
    const ds::PageList* pages = nullptr;
    const ds::DialogTriggerList* triggers = nullptr;
    const ds::ConditionMessageList* messages[3] = {};
    LONG canReload = 0;
    std::vector<std::vector<LONG>> reloads;  // the code lists slot 11 got
    std::function<void(BYTE*)> refill;       // what slot 11 writes
    LONG variant = 0;                        // slot 95

    std::vector<LONG> codesOf(LONG eventId) const;
};

// A sheet whose services carry the host above (with the rule interpreter's
// layout of settingsLength bytes, all of it the DEVMODE part).
class EngineSheet {
public:
    explicit EngineSheet(DWORD settingsLength);
    ~EngineSheet();
    EngineSheet(const EngineSheet&) = delete;
    EngineSheet& operator=(const EngineSheet&) = delete;

    PageData* data() { return sheet_.data(); }
    FixtureSheet& sheet() { return sheet_; }
    FixtureHost& host() { return host_; }

private:
    FixtureSheet sheet_;
    FixtureHost host_;
};

// The SettingCode of a 32-bit setting at a byte offset of the DEVMODE part.
constexpr LONG codeAt(DWORD offset) { return static_cast<LONG>(0x8000u | offset); }

// Rule programs and watch lists that live as long as their keeper, the
// test that hands them to its item descriptions.
class KeptRules {
public:
    // A program of these words.
    const ds::RuleProgram* rule(std::vector<LONG> words);
    // The setting at offset equals value.
    const ds::RuleProgram* equals(DWORD offset, LONG value) { return rule({codeAt(offset), value, -1, -10}); }
    // The codes, ended by -1.
    const LONG* watch(std::vector<LONG> codes);

private:
    std::list<std::vector<LONG>> words_;
    std::list<ds::RuleProgram> programs_;
};

// A recording item type: each call appends "<handler> <control id>" to the
// log; the scripts answer (unset: the engine's usual default). update and
// refresh run the engine's show, hide, enable and disable step first.
struct ScriptedType {
    static constexpr INT kTypeId = 1001;
    static inline std::vector<std::string> log;
    static inline std::function<INT(HWND, const ItemDescription*, PageData*)> refresh;
    static inline std::function<INT(HWND, const ItemDescription*, PageData*, INT)> command;
    static inline std::function<INT(HWND, const ItemDescription*, PageData*, const NMHDR*)> notify;
    static inline std::function<INT(const ItemDescription*, PageData*, INT phase, const void* source)> setDefault;
    static inline std::function<BOOL(const ItemDescription*, PageData*)> needsRefresh;

    // Registers the type (heap and registry set up); clears scripts and log.
    static void install();
    static void uninstall();
};

// A sheet block as sheet windows carry it: a moveable global block, set as
// QX_PI_PS of `window` with the tag and size filled in; removed and freed
// by detachSheetBlockOf.
HGLOBAL attachSheetBlockTo(HWND window, SheetBlock block);
void editSheetBlock(HGLOBAL memory, const std::function<void(SheetBlock&)>& edit);
void detachSheetBlockOf(HWND window, HGLOBAL memory);

// A page window with one visible, enabled child control per item.
HWND makePage(const std::vector<ItemDescription>& items, int width = 320, int height = 240);

}  // namespace uic::test
