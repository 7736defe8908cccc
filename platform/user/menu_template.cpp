// MENU resources: read within their bytes, then made into menus.
#include "menu_template.h"
#include "menu_state.h"

#include "dx/byte_reader.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"

namespace dx::user {
namespace {

// Deeper than any menu a person could walk; a template nesting further is broken.
constexpr int kMaxDepth = 16;

// Reads items until one carries MF_END, going down into a popup's own level right after its text.
// Depth counts from 0, so 17 levels fit and a popup at depth 16 is refused. On false `out` may
// hold part of a level; readMenuTemplate then drops the whole.
bool readLevel(ByteReader& in, std::vector<MenuTemplateItem>& out, int depth) {
    if (depth > kMaxDepth) return false;
    for (;;) {
        MenuTemplateItem item;
        item.flags = in.read<WORD>();
        // A popup is stored without an id word; reading one here would shift its text and all that
        // follows.
        if (!(item.flags & MF_POPUP)) item.id = in.read<WORD>();
        item.text = in.readText16();
        // Checked before the flags steer the recursion or the loop. Input without an MF_END also
        // stops here, once the bytes run out.
        if (!in.ok()) return false;
        if ((item.flags & MF_POPUP) && !readLevel(in, item.items, depth + 1)) return false;
        bool last = (item.flags & MF_END) != 0;
        out.push_back(std::move(item));
        if (last) return true;
    }
}

bool fill(HMENU menu, const std::vector<MenuTemplateItem>& items) {
    for (const MenuTemplateItem& item : items) {
        UINT flags = item.flags & ~(MF_END | MF_POPUP);
        if (item.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!sub) return false;
            // Until AppendMenuW succeeds `sub` belongs to no menu, so it is destroyed here by
            // hand; afterwards it goes with `menu`.
            if (!fill(sub, item.items) || !AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
            continue;
        }
        // MENUITEM SEPARATOR is stored as an item without flags, id or text.
        if (item.id == 0 && item.text.empty() && flags == 0) flags = MF_SEPARATOR;
        if (!AppendMenuW(menu, flags, item.id, item.text.c_str())) return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<MenuTemplateItem>> readMenuTemplate(std::span<const BYTE> bytes) {
    ByteReader in(bytes);
    WORD version = in.read<WORD>();
    WORD offset = in.read<WORD>();
    if (!in.ok() || version != 0) return std::nullopt;  // the extended kind is not read
    // The offset counts from the end of the two header words: with an offset of 4 the first item
    // starts at byte 8.
    in.skip(offset);
    std::vector<MenuTemplateItem> items;
    if (!in.ok() || !readLevel(in, items, 0)) return std::nullopt;
    return items;
}

HMENU buildMenu(const std::vector<MenuTemplateItem>& items) {
    HMENU menu = CreateMenu();
    if (!menu) return nullptr;
    if (!fill(menu, items)) {
        // The submenus already appended go with it, so a half-built menu leaves nothing behind.
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}  // namespace dx::user

using namespace dx::user;

DX_API HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) noexcept {
    try {
        HMODULE module = hInstance ? hInstance : GetModuleHandleW(nullptr);
        HRSRC info = FindResourceW(module, lpMenuName, RT_MENU);
        if (!info) return nullptr;
        auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, info)));
        if (!bytes) return nullptr;
        auto items = readMenuTemplate(std::span<const BYTE>(bytes, SizeofResource(module, info)));
        if (!items) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        return buildMenu(*items);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}
