// Feeds arbitrary bytes to the MENU resource reader, as a module's menu
// resource of that size would be handed to LoadMenuW, and makes the menus of
// what it accepts, then destroys them: a read past the bytes, or a menu left
// behind, is caught.
#include "menu_template.h"

#include "dx/handles.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<BYTE> bytes(data, data + size);  // exactly the resource's bytes
    auto items = dx::user::readMenuTemplate(bytes);
    if (!items) return 0;
    DWORD before = dx::handleCount();
    HMENU menu = dx::user::buildMenu(*items);
    if (menu) {
        GetMenuItemCount(menu);
        GetSubMenu(menu, 0);
        DestroyMenu(menu);
    }
    if (dx::handleCount() != before) std::abort();  // every menu made went again
    return 0;
}
