// What a host changes of a sheet while it is open: texts that replace
// string ids, and private copies of a page's or triggered dialog's items
// whose entries and conditions the host edits. All of it lives in the
// sheet's override tree and memory ring and goes with the PageData.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"

namespace uic {

inline constexpr LONG kTextOverride = 1;
inline constexpr LONG kItemListOverride = 2;
inline constexpr DWORD kMaxCollectedCodes = 1023;
inline constexpr DWORD kMaxOverrideChars = kTextBufferLength - 1;

// Kind 1: the sheet's own copy of the text and its byte length with the
// terminator. Kind 2: the item array and its count.
struct OverrideEntry {
    LONG id;
    LONG kind;
    DWORD size;
    void* data;
};

struct ItemSpan {
    DWORD count = 0;
    const ItemDescription* items = nullptr;
};

OverrideEntry* findOverride(PageData* d, LONG kind, LONG id) noexcept;
LONG addOverride(PageData* d, LONG kind, LONG id, void* data, DWORD size) noexcept;
LONG removeOverride(PageData* d, LONG kind, LONG id) noexcept;
// Bytes copied into buffer (kTextBufferLength units), 0 without an override.
DWORD overrideText(PageData* d, UINT id, WCHAR* buffer) noexcept;

// The page's override items when it has some, else its own.
ItemSpan pageItems(PageData* d, const PageDescription* page) noexcept;
// The override copy of a page's or triggered dialog's items, made on first
// use; count 0 when the id is neither or memory is short.
struct EditableItems {
    DWORD count = 0;
    ItemDescription* items = nullptr;
};
EditableItems editablePageItems(PageData* d, LONG templateId) noexcept;

// The sheet's memory ring: zeroed private-heap blocks freed with the sheet.
void* ringAlloc(SIZE_T bytes, PageData* d) noexcept;
void ringFree(void* block) noexcept;
void ringFreeAll(PageData* d) noexcept;
// The tree's nodes and the ring, when the PageData goes.
void freeOverrides(PageData* d) noexcept;

// Watches every setting the item's conditions (and its entries') read.
void rebuildWatchList(PageData* d, ItemDescription* item, BOOL subLists) noexcept;
// The SettingCodes a program reads or stores, ended by -1; answers the
// count with the -1. At most kMaxCollectedCodes codes and capacity - 1.
DWORD collectSettingCodes(const ds::RuleProgram* program, LONG* list, DWORD capacity, BOOL deduplicate) noexcept;

}  // namespace uic

// UIFuncTable entries 22-30.
extern "C" LONG uiAddTextOverride(HWND window, UINT id, LPCWSTR text) noexcept;
extern "C" LONG uiSetTextOverride(HWND window, UINT id, LPCWSTR text) noexcept;
extern "C" LONG uiRemoveTextOverride(HWND window, UINT id) noexcept;
extern "C" LONG uiInsertListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position,
                                  const uic::EntryPair* entry) noexcept;
extern "C" LONG uiChangeListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position,
                                  const uic::EntryPair* entry) noexcept;
extern "C" LONG uiRemoveListEntry(HWND window, LONG templateId, LONG controlId, LONG subList, LONG position) noexcept;
extern "C" LONG uiSetItemHideCondition(HWND window, LONG templateId, LONG controlId, LONG ignored,
                                       const ds::RuleProgram* program) noexcept;
extern "C" LONG uiSetItemDisableCondition(HWND window, LONG templateId, LONG controlId, LONG ignored,
                                          const ds::RuleProgram* program) noexcept;
extern "C" LONG uiSetItemConditionsTrue(HWND window, LONG templateId, LONG controlId) noexcept;
