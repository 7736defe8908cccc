// Reading a standard dialog template (DLGTEMPLATE) within its bytes. A
// template that ends early, or an extended one, is refused; a header that
// announces no item makes a dialog without controls. And writing the
// window system's own templates the way the resource compiler writes them.
#pragma once

#include "win/user.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dx::user {

// A menu, class or title: nothing, an ordinal (0xFFFF then a WORD), or text.
struct TemplateName {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
    bool empty() const { return !isOrdinal && text.empty(); }
};

struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    TemplateName windowClass;
    TemplateName title;
    std::vector<BYTE> creationData;  // its size WORD, then that many bytes: what a control receives
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu;
    TemplateName windowClass;
    std::u16string title;
    WORD pointSize = 0;
    std::u16string font;
    std::vector<TemplateItem> items;
};

std::optional<DialogTemplate> readDialogTemplate(std::span<const BYTE> bytes);

// An item of a template the window system writes for itself: its class and
// title by name, no creation data.
struct TemplateItemLayout {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::u16string_view cls, title;
};

// A template at the origin in dialog units of the 8-point "MS Shell Dlg"
// font, every item a child window from a DWORD boundary.
std::vector<BYTE> writeDialogTemplate(DWORD style, short cx, short cy, std::u16string_view caption,
                                      std::span<const TemplateItemLayout> items);

// The class name a template item names by ordinal (0x80 "Button" ... 0x85 "ComboBox"), or null.
const char16_t* predefinedClassName(WORD ordinal);

}  // namespace dx::user
