// The list items' private pieces: which control a list type uses, the line
// operations over a list box or a combo box, the fill, the picture data and
// the drawing of a picture line.
#pragma once

#include "controls/item_types.h"
#include "controls/list_items.h"
#include "controls/page_data.h"

namespace uic {

// A line's item data: bits 0-14 its value, bit 15 the mark of a refresh of
// the host's lines, bits 16-31 its picture index.
inline constexpr DWORD kLineValueMask = 0x7FFF;
inline constexpr DWORD kHostLineMark = 0x8000;
inline constexpr LONG kMaxLines = 32768;  // a value has 15 bits

struct ListKind {
    bool listBox;   // 6, 26, 28 (else a combo box)
    bool pictures;  // 26, 27
    bool ini;       // 28, 29
};
ListKind listKind(LONG typeId) noexcept;
bool isListType(LONG typeId) noexcept;

// Line operations of either control.
struct Lines {
    HWND control;
    bool listBox;

    LONG count() const noexcept;
    DWORD data(LONG line) const noexcept;
    void setData(LONG line, DWORD data) const noexcept;
    LONG insert(LONG at, LPCWSTR text, DWORD data) const noexcept;  // the new line's index
    void remove(LONG line) const noexcept;
    LONG selection() const noexcept;
    void select(LONG line) const noexcept;
    // The line's text into a buffer of kTextBufferLength; false when too long.
    bool text(LONG line, WCHAR* to) const noexcept;
    // The line of a value, or -1; where a value belongs otherwise.
    LONG find(LONG value) const noexcept;
    LONG placeFor(LONG value) const noexcept;
};

// The fill: the lines follow the entries' conditions, the INI file or the
// host's entries, and the selection follows the setting. True when anything
// changed.
bool fillList(HWND control, const ItemDescription* item, PageData* d) noexcept;
// The store of a selection change (notification code 1); result otherwise.
LONG_PTR storeSelection(HWND control, const ItemDescription* item, PageData* d, LONG_PTR notification,
                        LONG_PTR result) noexcept;

// Picture data of a picture list's control; null without one.
PictureListData* pictureData(HWND control) noexcept;
// Builds the picture data from the header entry when the control has none.
void preparePictures(HWND page, HWND control, const ItemDescription* item, PageData* d) noexcept;
void freePictures(HWND control) noexcept;
// The picture index a picture entry's text starts with; text moves past it.
DWORD takePictureIndex(LPCWSTR* text) noexcept;

INT drawPictureLine(HWND page, const ItemDescription* item, PageData* d, const DRAWITEMSTRUCT* draw) noexcept;
HBRUSH pictureListColour(const ItemDescription* item, HWND control, UINT message) noexcept;

}  // namespace uic
