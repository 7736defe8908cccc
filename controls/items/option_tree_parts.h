// What the option tree item's synchronisation, texts and painting share.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"

#include <win/image_list.h>
#include <win/tree_view.h>
#include <win/types.h>

#include <string>

namespace uic {

inline constexpr char16_t kOptionTreeProperty[] = u"TVS";
inline constexpr int kIconNumbers = 1024;
inline constexpr LONG kMaxNodes = 512;
inline constexpr LONG kMaxNodeId = 8191;
inline constexpr int kNodeTextLength = 1024;

struct OptionNode {
    HTREEITEM parentItem;  // TVI_ROOT for a top-level node
    LONG nodeId;           // -1 a free entry
    HTREEITEM treeItem;
};

// The item's state on its tree view (property TVS), zero-filled.
struct OptionTreeData {
    WNDPROC previousProc;  // null while the item's paint procedure is not installed
    BOOL normalLook;       // 0 on a restricted sheet
    COLORREF colours[7];   // written at every paint
    HIMAGELIST imageList;
    INT iconImages[kIconNumbers];  // image index + 1; 0: no image
    OptionNode* nodes;             // kMaxNodes, private heap
    LONG nodeCount;
};

// The parameter of a tree item.
inline constexpr LPARAM nodeParameter(bool changed, LONG valueStart, LONG valueEnd, LONG id) {
    return static_cast<LPARAM>(static_cast<LONG>((changed ? 1u : 0u) | (static_cast<DWORD>(valueStart) << 1) |
                                                 (static_cast<DWORD>(valueEnd) << 9) | (static_cast<DWORD>(id) << 18)));
}
inline LONG parameterNode(LPARAM p) { return static_cast<LONG>(p) >> 18; }
inline LONG parameterValueStart(LPARAM p) { return (static_cast<LONG>(p) >> 1) & 0xFF; }
inline LONG parameterValueEnd(LPARAM p) { return (static_cast<LONG>(p) >> 9) & 0x1FF; }

// The value field's marks of a node text: the first "<" and the last ">";
// both 0 when either is missing or lies past what the parameter holds.
void valuePositions(const std::u16string& text, LONG& start, LONG& end) noexcept;

struct NodeIcons {
    LONG normal = 0, selected = 0;
};

// The node's text from its label and the record's value: a number format
// after "%", else the value list (or the host) between "<" and ">".
std::u16string composeNodeText(HWND tree, const ItemDescription* item, PageData* d, const SubListRecord& record,
                               const std::u16string& label, LONG value, LONG hostCount, NodeIcons& icons) noexcept;

// The first two numbers of a text and where its rest starts.
LPCWSTR readIconPair(LPCWSTR text, NodeIcons& icons) noexcept;

// The paint procedure installed between synchronisations.
LRESULT CALLBACK optionTreePaintProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace uic
