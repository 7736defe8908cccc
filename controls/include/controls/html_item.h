// The HTML item's exchange with the HTML host library's view: the counted
// texts it is made of, and the value lists every message carries. The view
// reaches a list only through its table of operations, so the table is a
// C interface in a fixed slot order.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

#include <cstddef>

namespace uic {

inline constexpr LONG kHtmlItemType = 45;

// A counted UTF-16 text: the characters follow a header {reference count,
// length, capacity} (in characters). Every empty text shares one static
// header {-1, 0, 0}, which is never written or freed. A copy shares the
// buffer (raising the count) unless the count is negative; a change gives
// the text a buffer of its own first. Buffers come from the private heap;
// the count goes down with an interlocked decrement.
class SharedText {
public:
    struct Header {
        LONG references;
        LONG length;
        LONG capacity;
    };

    SharedText() noexcept;
    explicit SharedText(LPCWSTR text) noexcept;
    SharedText(const SharedText& other) noexcept;
    SharedText& operator=(const SharedText& other) noexcept;
    ~SharedText();

    // Replaces the text (null: empty); reuses the buffer when it is not
    // shared and large enough.
    void assign(LPCWSTR text, size_t length) noexcept;
    void assign(LPCWSTR text) noexcept;
    void append(LPCWSTR text, size_t length) noexcept;
    void append(LPCWSTR text) noexcept;

    LPCWSTR c_str() const noexcept { return chars_; }
    LONG length() const noexcept { return header()->length; }
    bool empty() const noexcept { return header()->length == 0; }
    const Header* header() const noexcept { return reinterpret_cast<const Header*>(chars_) - 1; }
    bool operator==(const SharedText& other) const noexcept;

private:
    Header* ownHeader() noexcept { return reinterpret_cast<Header*>(chars_) - 1; }
    void release() noexcept;
    bool reserve(LONG capacity) noexcept;  // a buffer of its own, keeping nothing
    WCHAR* chars_;
};

struct HtmlValue;
struct HtmlValueList;

struct HtmlValueOps {
    HtmlValue* (*dispose)(HtmlValue* value, UINT flags) noexcept;
};

// The value list's operations, in their slot order.
struct HtmlValueListOps {
    HtmlValueList* (*dispose)(HtmlValueList* list, UINT flags) noexcept;
    INT (*addText)(HtmlValueList* list, LPCWSTR text) noexcept;
    INT (*addNumber)(HtmlValueList* list, INT number) noexcept;
    INT (*setText)(HtmlValueList* list, INT index, LPCWSTR text) noexcept;
    INT (*setNumber)(HtmlValueList* list, INT index, INT number) noexcept;
    INT (*setResultText)(HtmlValueList* list, LPCWSTR text) noexcept;
    INT (*setResultNumber)(HtmlValueList* list, INT number) noexcept;
    LPCWSTR (*getText)(HtmlValueList* list, INT index) noexcept;
    INT (*getNumber)(HtmlValueList* list, INT index) noexcept;
    LPCWSTR (*getResultText)(HtmlValueList* list) noexcept;
    INT (*getResultNumber)(HtmlValueList* list) noexcept;
};
static_assert(offsetof(HtmlValueListOps, addText) == 1 * sizeof(void*));
static_assert(offsetof(HtmlValueListOps, setResultText) == 5 * sizeof(void*));
static_assert(offsetof(HtmlValueListOps, getResultNumber) == 10 * sizeof(void*));
static_assert(sizeof(HtmlValueListOps) == 11 * sizeof(void*));

inline constexpr INT kNumberValue = 1, kTextValue = 2;
inline constexpr INT kHtmlListEntries = 3;

struct HtmlValue {
    const HtmlValueOps* ops;
    INT valueKind;
    INT valueNumber;
    SharedText valueText;
};

struct HtmlValueList {
    const HtmlValueListOps* ops;
    INT valueCount;
    HtmlValue* entries[kHtmlListEntries];
    HtmlValue resultValue;
};
static_assert(offsetof(HtmlValueList, valueCount) == sizeof(void*));
static_assert(offsetof(HtmlValueList, entries) == 2 * sizeof(void*));

// A list on the caller's stack: empty, the result a number 0 with the
// empty text. Its end is dispose with flags 0.
void InitHtmlValueList(HtmlValueList& list) noexcept;
// A list from the private heap (dispose with bit 0 frees it); null without
// memory.
HtmlValueList* NewHtmlValueList() noexcept;

// The messages to the view and the notification from it.
inline constexpr UINT kHtmlSetUrl = 2025, kHtmlUpdated = 2026, kHtmlGetValue = 2028, kHtmlSetProperty = 2029;
inline constexpr UINT kHtmlNumberC = 2033, kHtmlNumberB = 2034, kHtmlNumberA = 2035, kHtmlText = 2036;
inline constexpr UINT kHtmlModule = 2037, kHtmlResources = 2038, kHtmlHostProperty = 2039;
inline constexpr UINT kHtmlValueChanged = 1;
inline constexpr char16_t kHtmlViewProperty[] = u"TLVXHTML";

// WM_NOTIFY from the view: the common header, the field's name, its new value.
struct HtmlChange {
    NMHDR header;
    LPCWSTR name;
    LPCWSTR value;
};

}  // namespace uic
