// Reading a standard MENU resource (MENUITEMTEMPLATEHEADER and its items)
// within its bytes. A template that ends early, has no last item at some
// level, nests deeper than menus go, or is of the extended kind is refused
// whole: nothing of it is loaded.
#pragma once

#include "win/user.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dx::user {

struct MenuTemplateItem {
    WORD flags = 0;  // MF_ bits as stored; MF_END marks the last item of a level
    WORD id = 0;     // commands only
    std::u16string text;
    std::vector<MenuTemplateItem> items;  // MF_POPUP items
};

std::optional<std::vector<MenuTemplateItem>> readMenuTemplate(std::span<const BYTE> bytes);

// A menu bar of the template's items (their submenus popups); null when a
// menu cannot be made.
HMENU buildMenu(const std::vector<MenuTemplateItem>& items);

}  // namespace dx::user
