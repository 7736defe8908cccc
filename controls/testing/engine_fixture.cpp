/*
 * Plays the host behind an engine sheet and supplies the scripted item type. The slot functions
 * and item handlers are plain functions, so they reach a test's data through shared state: the
 * slots through the active pointer, which EngineSheet sets and clears, and the handlers through
 * ScriptedType's static scripts and log. A call into the engine thus comes back here, is recorded,
 * and is answered by a script or a default. The remaining helpers build the global sheet block and
 * the page of controls that such calls work on.
 */
#include "controlstest/engine_fixture.h"

#include <settings/rule_interpreter.h>
#include <settings/services_slots.h>

#include <win/memory.h>
#include <win/user.h>

#include <string>

namespace uic::test {
namespace {

// Valid from an EngineSheet's constructor to its destructor. The slots use it without a null
// check, and the first sheet destroyed clears it, so two engine sheets must not overlap.
FixtureHost* active = nullptr;

LONG eventSlot(void*, UINT_PTR callback, void* record) noexcept {
    auto* e = static_cast<ItemEvent*>(record);
    // Copied before any script runs, so the recorded event shows the values as the engine sent
    // them.
    active->events.push_back({e->eventId, e->control, e->controlId, e->code, e->value, e->item});
    if (active->answer) e->result = active->answer(*e);
    // The slot script runs after the answer is written, so it sees that result and may replace it;
    // its return value takes the place of slotAnswer.
    return active->slot ? active->slot(callback, record) : active->slotAnswer;
}
const ds::PageList* pagesSlot(void*) noexcept { return active->pages; }
const ds::DialogTriggerList* triggersSlot(void*) noexcept { return active->triggers; }
// The slot's only argument does not tell which list is wanted, so each of the three slots needs a
// function of its own.
const ds::ConditionMessageList* messages1(void*) noexcept { return active->messages[0]; }
const ds::ConditionMessageList* messages2(void*) noexcept { return active->messages[1]; }
const ds::ConditionMessageList* messages3(void*) noexcept { return active->messages[2]; }
LONG variantSlot(void*) noexcept { return active->variant; }
LONG canReloadSlot(const ds::HostObject*) noexcept { return active->canReload; }
void reloadSlot(const ds::HostObject*, BYTE* settings, const LONG* codes) noexcept {
    std::vector<LONG> list;
    // The codes end at the first 0. A null pointer counts as an empty list, which is still
    // recorded as one reload.
    for (const LONG* c = codes; c && *c != 0; ++c) list.push_back(*c);
    active->reloads.push_back(list);
    if (active->refill) active->refill(settings);
}

void typeCall(const char* handler, const ItemDescription* item) {
    ScriptedType::log.push_back(std::string(handler) + " " + std::to_string(item->controlId));
}

// One handler serves creation and later updates; only the log tells them apart, as "create 101" or
// "update 101" for control 101.
INT updateFn(HWND page, const ItemDescription* item, PageData* d, INT first) noexcept {
    typeCall(first ? "create" : "update", item);
    RefreshItemState(page, item, d);
    return 1;
}
INT refreshFn(HWND page, const ItemDescription* item, PageData* d) noexcept {
    typeCall("refresh", item);
    RefreshItemState(page, item, d);
    return ScriptedType::refresh ? ScriptedType::refresh(page, item, d) : 1;
}
INT commandFn(HWND page, const ItemDescription* item, PageData* d, INT id, INT code, INT value) noexcept {
    typeCall("command", item);
    // The script gets only the notification code; the id and value are dropped here.
    return ScriptedType::command ? ScriptedType::command(page, item, d, code) : 0;
}
INT notifyFn(HWND page, const ItemDescription* item, PageData* d, const NMHDR* header) noexcept {
    typeCall("notify", item);
    return ScriptedType::notify ? ScriptedType::notify(page, item, d, header) : 0;
}
INT setDefaultFn(HWND, const ItemDescription* item, PageData* d, INT phase, const void* source) noexcept {
    typeCall(phase ? "default1" : "default0", item);
    // Without a script, phase 0 answers 0 and any other phase answers 1.
    return ScriptedType::setDefault ? ScriptedType::setDefault(item, d, phase, source) : phase != 0;
}
// Unlike the other handlers this one logs nothing, so a test comparing the log does not see how
// often the engine asked.
BOOL needsRefreshFn(const ItemDescription* item, PageData* d) noexcept {
    return ScriptedType::needsRefresh ? ScriptedType::needsRefresh(item, d) : watchListDiffers(item, d);
}
INT lockFn(HWND page, const ItemDescription* item, PageData*) noexcept {
    typeCall("lock", item);
    return lockItemControl(page, item);
}
void destroyFn(HWND, const ItemDescription* item, PageData*) noexcept { typeCall("destroy", item); }
INT applyFn(HWND, const ItemDescription* item, PageData*) noexcept { return typeCall("apply", item), 1; }

ItemTypeRecord scriptedRecord() {
    ItemTypeRecord r{};
    r.typeId = ScriptedType::kTypeId;
    r.update = updateFn;
    r.refresh = refreshFn;
    r.command = commandFn;
    r.notify = notifyFn;
    r.setDefault = setDefaultFn;
    r.needsRefresh = needsRefreshFn;
    r.lock = lockFn;
    r.destroy = destroyFn;
    r.apply = applyFn;
    return r;
}

}  // namespace

// Both lists keep their elements in place as they grow, so the word pointer inside a program and
// the program pointer handed out stay valid until the keeper dies; a vector of programs could move
// them. The length counts words, not bytes: equals(4, 7) stores 0x8004, 7, -1, -10 and a count of
// 4.
const ds::RuleProgram* KeptRules::rule(std::vector<LONG> words) {
    auto& kept = words_.emplace_back(std::move(words));
    return &programs_.emplace_back(ds::RuleProgram{kept.data(), static_cast<UINT>(kept.size())});
}

const LONG* KeptRules::watch(std::vector<LONG> codes) {
    // The end mark goes on before the move, since the pointer returned is all a reader gets; an
    // empty list becomes a lone -1.
    codes.push_back(-1);
    return words_.emplace_back(std::move(codes)).data();
}

std::vector<LONG> FixtureHost::codesOf(LONG eventId) const {
    std::vector<LONG> codes;
    for (const auto& e : events)
        if (e.eventId == eventId) codes.push_back(e.code);
    return codes;
}

EngineSheet::EngineSheet(DWORD settingsLength) : sheet_(settingsLength) {
    using ds::ServicesSlot;
    active = &host_;
    // Both later blocks start where the settings end, which leaves them empty: with a length of
    // 64, bytes 0 to 63 are the DEVMODE part and both offsets are 64.
    host_.host.iPrinterBlockOffset = settingsLength;
    host_.host.iSystemBlockOffset = settingsLength;
    host_.host.iSettingsSize = settingsLength;
    // The session keeps a pointer to a member of this object, so the sheet must stay where it was
    // built.
    sheet_.session().host = &host_.host;
    auto put = [this](ServicesSlot s, auto fn) {
        // The cast drops the function's type, so nothing checks that a function put here has the
        // signature its slot is called with.
        sheet_.services().slots[static_cast<int>(s)] = reinterpret_cast<void*>(fn);
    };
    put(ServicesSlot::dsEvalRule, &::dsEvalRule);
    put(ServicesSlot::piReloadPrinterSettings, &reloadSlot);
    put(ServicesSlot::piCanReloadPrinterSettings, &canReloadSlot);
    put(ServicesSlot::piItemEvent, &eventSlot);
    put(ServicesSlot::piGetPageList, &pagesSlot);
    put(ServicesSlot::piGetDialogTriggers, &triggersSlot);
    put(ServicesSlot::piGetConditionMessages1, &messages1);
    put(ServicesSlot::piGetConditionMessages2, &messages2);
    put(ServicesSlot::piGetConditionMessages3, &messages3);
    put(ServicesSlot::piGetSheetVariant, &variantSlot);
}

// The three releases need the PageData block, which sheet_ owns and frees only after this body has
// run.
EngineSheet::~EngineSheet() {
    freeOverrides(data());
    freeLockedSet(data());
    freeTextPool(data());
    active = nullptr;
}

void ScriptedType::install() {
    // Scripts and log are static and would carry over from an earlier test, so a test sets its
    // scripts after install, not before. Uninstall leaves both alone, and the log can still be
    // read afterwards.
    log.clear();
    refresh = nullptr;
    command = nullptr;
    notify = nullptr;
    setDefault = nullptr;
    needsRefresh = nullptr;
    // Static, so the address given to the registry stays good after this call returns.
    static const ItemTypeRecord record = scriptedRecord();
    uiRegisterItemType(&record, nullptr, nullptr);
}

void ScriptedType::uninstall() {
    static const ItemTypeRecord record = scriptedRecord();
    uiUnregisterItemType(&record, nullptr, nullptr);
}

// The caller owns the returned handle and passes it to detachSheetBlockOf. The block comes by
// value, so the tag and size are set on a copy and the caller's own stays unchanged.
HGLOBAL attachSheetBlockTo(HWND window, SheetBlock block) {
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(SheetBlock));
    block.tag = kSheetBlockTag;
    block.size = sizeof(SheetBlock);
    *static_cast<SheetBlock*>(GlobalLock(memory)) = block;
    GlobalUnlock(memory);
    SetPropW(window, reinterpret_cast<LPCWSTR>(kSheetBlockProperty), memory);
    return memory;
}

void editSheetBlock(HGLOBAL memory, const std::function<void(SheetBlock&)>& edit) {
    // The reference is good only during the callback, because the lock is given up right after it.
    edit(*static_cast<SheetBlock*>(GlobalLock(memory)));
    GlobalUnlock(memory);
}

void detachSheetBlockOf(HWND window, HGLOBAL memory) {
    // The property goes first, so the window never names memory that has been freed.
    RemovePropW(window, reinterpret_cast<LPCWSTR>(kSheetBlockProperty));
    GlobalFree(memory);
}

// Controls fill columns of eight: index 9 lands in column 1, row 1, at x 160 and y 36. The default
// size shows two columns, 16 items, in full; a third would start at x 310. The caller destroys the
// page, and its controls go with it.
HWND makePage(const std::vector<ItemDescription>& items, int width, int height) {
    HWND page = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, width, height, nullptr,
                                nullptr, nullptr, nullptr);
    int row = 0;
    for (const ItemDescription& item : items) {
        const std::string number = std::to_string(item.controlId);
        // Widening char by char is enough because the number holds only ASCII digits and perhaps a
        // minus sign.
        const std::u16string label = u"Item " + std::u16string(number.begin(), number.end());
        // For a child window the menu argument carries the control id, which lets the item's
        // control be found by controlId.
        CreateWindowExW(0, u"BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10 + 150 * (row / 8),
                        10 + 26 * (row % 8), 140, 22, page,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.controlId)), nullptr, nullptr);
        ++row;
    }
    return page;
}

}  // namespace uic::test
