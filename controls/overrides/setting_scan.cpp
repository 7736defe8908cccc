// Which settings a rule program reads or stores, found with the rule core's
// operand table, and the watch lists built from them.
#include "controls/sheet_overrides.h"

#include <settings/model.h>
#include <settings/rule_core.h>

#include <algorithm>
#include <cstring>

namespace uic {
namespace {

// Walks rule programs word by word, gathers the setting codes they name into a bounded list, and
// ends such lists with -1. collectSettingCodes does this for one program into the caller's array,
// while rebuildWatchList does it for an item's conditions and entries and keeps the result in ring
// memory. Both work through a CodeList over an array they lend it, which needs one slot beyond its
// room because finish writes the terminator there.
constexpr LONG kListEnd = -1;

struct CodeList {
    LONG* codes;
    DWORD room;  // codes it may hold, the -1 not counted
    DWORD count = 0;
    void add(LONG code) {
        // A full list drops further codes silently, and repeats take up room until deduplicate
        // runs.
        if (count < room) codes[count++] = code;
    }
};

// A program is read no further than its length, as the interpreter reads it.
void scan(const ds::RuleProgram* program, CodeList& list) {
    // The kAlways marker is recognised by its address, before anything is read through the
    // pointer.
    if (program == nullptr || program == kAlways || program->words == nullptr) return;
    const LONG* w = program->words;
    for (UINT i = 0; i < program->count && w[i] != ds::rule::kEnd; ++i) {
        if (ds::rule::isLiteral(w[i])) continue;
        switch (ds::rule::operandOf(w[i])) {
        case ds::rule::Operand::setting:
            // The operand is consumed together with its opcode. An opcode in the last word has no
            // operand and adds nothing: with count 2 and i at 1, the test 2 < 2 fails.
            if (i + 1 < program->count) list.add(w[++i]);
            continue;
        case ds::rule::Operand::literal:
        // Steps over the operand so that its value is not taken for a setting code.
        case ds::rule::Operand::foreign: ++i; continue;
        case ds::rule::Operand::none: break;
        }
        // A word that is neither a literal nor an opcode is itself a setting code.
        if (!ds::rule::isOpcodeWord(w[i])) list.add(w[i]);
    }
}

// Keeps the first of each code.
void deduplicate(CodeList& list) {
    // Compacts in place: kept never passes i, so no unread code is overwritten. 5, 7, 5, 9 becomes
    // 5, 7, 9 with count 3.
    DWORD kept = 0;
    for (DWORD i = 0; i < list.count; ++i)
        if (std::find(list.codes, list.codes + kept, list.codes[i]) == list.codes + kept) list.codes[kept++] = list.codes[i];
    list.count = kept;
}

DWORD finish(CodeList& list) {
    // The returned length includes the terminator, so three codes give 4.
    list.codes[list.count] = kListEnd;
    return list.count + 1;
}

void scanPairs(const EntryPair* pairs, DWORD count, CodeList& list) {
    for (DWORD i = 0; pairs && i < count; ++i) scan(pairs[i].condition, list);
}

// A ring copy of a non-empty list, or null.
const LONG* ringList(PageData* d, CodeList& list) {
    if (list.count == 0) return nullptr;
    const DWORD words = finish(list);
    auto* copy = static_cast<LONG*>(ringAlloc(sizeof(LONG) * words, d));
    if (copy) std::memcpy(copy, list.codes, sizeof(LONG) * words);
    return copy;
}

void rebuildSubLists(PageData* d, ItemDescription* item, CodeList& all, LONG* scratch) {
    const auto* host = static_cast<const SubListRecord*>(item->entries);
    if (host == nullptr || item->entryCount == 0) return;
    auto* records = static_cast<SubListRecord*>(ringAlloc(sizeof(SubListRecord) * item->entryCount, d));
    if (records == nullptr) return;
    // The watch lists are set in a copy, which leaves the host's own records untouched.
    std::memcpy(records, host, sizeof(SubListRecord) * item->entryCount);
    for (DWORD r = 0; r < item->entryCount; ++r) {
        // Each record reuses the same scratch array, so its list must be copied to the ring before
        // the next record starts.
        CodeList own{scratch, kMaxCollectedCodes};
        scan(records[r].condition, own);
        scanPairs(records[r].pairs, records[r].pairCount, own);
        deduplicate(own);
        for (DWORD i = 0; i < own.count; ++i) all.add(own.codes[i]);
        // A record without codes, or without ring memory, keeps the watch list it came with.
        if (const LONG* list = ringList(d, own)) records[r].watchList = list;
    }
    item->entries = records;
}

}  // namespace

DWORD collectSettingCodes(const ds::RuleProgram* program, LONG* list, DWORD capacity, BOOL dedup) noexcept {
    if (list == nullptr || capacity == 0) return 0;
    // One slot is held back for the terminator, so a capacity of 1 yields just -1 and a result of
    // 1.
    CodeList codes{list, std::min<DWORD>(capacity - 1, kMaxCollectedCodes)};
    scan(program, codes);
    if (dedup) deduplicate(codes);
    return finish(codes);
}

void rebuildWatchList(PageData* d, ItemDescription* item, BOOL subLists) noexcept {
    if (d == nullptr || item == nullptr) return;
    LONG allCodes[kMaxCollectedCodes + 1];
    LONG scratch[kMaxCollectedCodes + 1];
    CodeList all{allCodes, kMaxCollectedCodes};
    scan(item->disableCondition, all);
    scan(item->hideCondition, all);
    if (subLists) {
        rebuildSubLists(d, item, all, scratch);
    } else {
        // The flag decides how the untyped entries are read, so it must match the item's real
        // entry type.
        scanPairs(static_cast<const EntryPair*>(item->entries), item->entryCount, all);
    }
    deduplicate(all);
    if (const LONG* list = ringList(d, all)) item->watchList = list;
}

}  // namespace uic
