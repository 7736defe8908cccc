// The value lists the core hands the HTML view with every message: up to
// three entries and a result, reached by the view through the table of
// operations in its slot order.
#include "controls/html_item.h"
#include "controls/pool.h"

#include <new>

namespace uic {
namespace {

// Builds, fills, reads and tears down short lists of values, each a number or a text, in pool
// memory. InitHtmlValueList or NewHtmlValueList must run first, since the other functions rely on
// a valid count, cleared entry slots and a constructed result text. Entries are separate pool
// blocks owned by the list, while the result lies inside the list itself. Adding returns an index
// that the entry setters and getters take back. Disposal destroys the texts, and bit 0 of the
// flags decides whether the block also returns to the pool.
HtmlValue* valueDispose(HtmlValue* value, UINT flags) noexcept {
    if (value == nullptr) return nullptr;
    value->valueText.~SharedText();
    if (flags & 1) PoolFree(value);
    return value;
}

const HtmlValueOps kValueOps{&valueDispose};

void initValue(HtmlValue& v) {
    v.ops = &kValueOps;
    v.valueKind = kNumberValue;
    v.valueNumber = 0;
    // The memory is raw at this point, so the text must be constructed in place before assign may
    // release what it holds.
    new (&v.valueText) SharedText();
}

HtmlValue* newValue() {
    auto* v = static_cast<HtmlValue*>(PoolAlloc(sizeof(HtmlValue)));
    if (v) initValue(*v);
    return v;
}

// The count rejects unused slots and the array bound holds even if the count is too large: with
// two entries, index 1 passes and 2 fails.
bool valid(const HtmlValueList* list, INT index) {
    return list && index >= 0 && index < list->valueCount && index < kHtmlListEntries && list->entries[index];
}

// The caller must already have checked for a free slot. A failed allocation gives -1 and leaves
// the count unchanged.
INT append(HtmlValueList* list, HtmlValue* v) {
    if (v == nullptr) return -1;
    list->entries[list->valueCount] = v;
    return list->valueCount++;
}

}  // namespace
}  // namespace uic

extern "C" {

static uic::HtmlValueList* htmlListDispose(uic::HtmlValueList* list, UINT flags) noexcept {
    if (list == nullptr) return nullptr;
    for (uic::HtmlValue*& e : list->entries) {
        // Entries are pool blocks, so flag 1 frees each one; the embedded result below only has
        // its text destroyed.
        if (e) e->ops->dispose(e, 1);
        e = nullptr;
    }
    list->valueCount = 0;
    list->resultValue.valueText.~SharedText();
    if (flags & 1) uic::PoolFree(list);
    return list;
}

static INT htmlListAddText(uic::HtmlValueList* list, LPCWSTR text) noexcept {
    if (list == nullptr || list->valueCount >= uic::kHtmlListEntries) return -1;
    uic::HtmlValue* v = uic::newValue();
    if (v) {
        v->valueKind = uic::kTextValue;
        v->valueText.assign(text);
    }
    return uic::append(list, v);
}

static INT htmlListAddNumber(uic::HtmlValueList* list, INT number) noexcept {
    if (list == nullptr || list->valueCount >= uic::kHtmlListEntries) return -1;
    uic::HtmlValue* v = uic::newValue();
    if (v) v->valueNumber = number;
    return uic::append(list, v);
}

static INT htmlListSetText(uic::HtmlValueList* list, INT index, LPCWSTR text) noexcept {
    if (!uic::valid(list, index)) return 0;
    list->entries[index]->valueKind = uic::kTextValue;
    list->entries[index]->valueText.assign(text);
    return 1;
}

static INT htmlListSetNumber(uic::HtmlValueList* list, INT index, INT number) noexcept {
    if (!uic::valid(list, index)) return 0;
    // An earlier text stays stored behind the number until a later text assignment or disposal
    // releases it.
    list->entries[index]->valueKind = uic::kNumberValue;
    list->entries[index]->valueNumber = number;
    return 1;
}

static INT htmlListSetResultText(uic::HtmlValueList* list, LPCWSTR text) noexcept {
    if (list == nullptr) return 0;
    list->resultValue.valueKind = uic::kTextValue;
    list->resultValue.valueText.assign(text);
    return 1;
}

static INT htmlListSetResultNumber(uic::HtmlValueList* list, INT number) noexcept {
    if (list == nullptr) return 0;
    list->resultValue.valueKind = uic::kNumberValue;
    list->resultValue.valueNumber = number;
    return 1;
}

static LPCWSTR htmlListGetText(uic::HtmlValueList* list, INT index) noexcept {
    if (!uic::valid(list, index)) return nullptr;
    const uic::HtmlValue* v = list->entries[index];
    // The pointer outlives the temporary because an empty text points at static characters. A
    // number entry thus reads as an empty string, while null means a bad index.
    return v->valueKind == uic::kTextValue ? v->valueText.c_str() : uic::SharedText().c_str();
}

static INT htmlListGetNumber(uic::HtmlValueList* list, INT index) noexcept {
    if (!uic::valid(list, index)) return 0;
    const uic::HtmlValue* v = list->entries[index];
    return v->valueKind == uic::kNumberValue ? v->valueNumber : 0;
}

static LPCWSTR htmlListGetResultText(uic::HtmlValueList* list) noexcept {
    return list ? list->resultValue.valueText.c_str() : nullptr;
}

static INT htmlListGetResultNumber(uic::HtmlValueList* list) noexcept {
    return list ? list->resultValue.valueNumber : 0;
}

}  // extern "C"

namespace uic {
namespace {

// Filled by position: htmlListAddText and htmlListSetResultText share a signature, so swapping
// them would still compile but call the wrong one.
const HtmlValueListOps kListOps{
    &htmlListDispose,       &htmlListAddText,         &htmlListAddNumber, &htmlListSetText,
    &htmlListSetNumber,     &htmlListSetResultText,   &htmlListSetResultNumber, &htmlListGetText,
    &htmlListGetNumber,     &htmlListGetResultText,   &htmlListGetResultNumber,
};

}  // namespace

// Meant for raw or disposed storage: it releases nothing, so entries still held by the list would
// be lost.
void InitHtmlValueList(HtmlValueList& list) noexcept {
    list.ops = &kListOps;
    list.valueCount = 0;
    for (HtmlValue*& e : list.entries) e = nullptr;
    initValue(list.resultValue);
}

HtmlValueList* NewHtmlValueList() noexcept {
    auto* list = static_cast<HtmlValueList*>(PoolAlloc(sizeof(HtmlValueList)));
    if (list) InitHtmlValueList(*list);
    return list;
}

}  // namespace uic
