// The items of a tree view and the tree's state, shared by its messages and
// its painting.
#pragma once

#include "win/tree_view.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dx::user::tree {

struct Node {
    HTREEITEM handle = nullptr;
    Node* parent = nullptr;  // the tree's root node for a top-level item
    std::vector<Node*> children;
    std::u16string text;
    int image = 0, selectedImage = 0;
    int cChildren = 0;  // what TVIF_CHILDREN said, besides the real children
    UINT state = 0;
    LPARAM param = 0;
};

struct TreeState {
    Node root;
    std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes;
    Node* caret = nullptr;
    Node* drop = nullptr;
    int topRow = 0;  // the first row shown, counted in the rows of `rows`
    HIMAGELIST images = nullptr, stateImages = nullptr;
    COLORREF background = CLR_NONE, textColour = CLR_NONE;
    int indent = 19;
    int itemHeight = 0;  // 0: from the font and the images
    HFONT font = nullptr;
    bool focused = false;
    Node* pressed = nullptr;  // the item a press began on, until the release
};

// The item behind a handle of this tree, or null (a stale or foreign handle).
Node* find(TreeState& s, HTREEITEM handle);
bool hasChildren(const Node& n);
bool expanded(const Node& n);
int depth(const Node& n);

// The items not hidden under a closed parent, top to bottom.
std::vector<Node*> rows(TreeState& s);
int rowOf(TreeState& s, const Node* n);  // -1 when hidden

// Layout, in client coordinates.
int rowHeight(HWND hwnd, const TreeState& s);
int visibleRows(HWND hwnd, const TreeState& s);  // whole rows that fit
struct ItemLayout {
    RECT row;     // the whole line
    int button;   // the button's and the lines' column centre, or -1 for none
    RECT image;   // empty without an image list
    RECT text;    // the text's rectangle, as TVM_GETITEMRECT answers it
};
ItemLayout layoutOf(HWND hwnd, TreeState& s, const Node& n, int row);
HFONT fontOf(const TreeState& s);

void paint(HWND hwnd, TreeState& s);

}  // namespace dx::user::tree
