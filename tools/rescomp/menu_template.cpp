/*
 * Flattens a tree of menu items into template bytes by a depth-first walk, writing every number
 * and UTF-16 unit as a little-endian word.
 */
#include "menu_template.h"

namespace rescomp {
namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLevel(std::vector<std::uint8_t>& out, const std::vector<MenuNode>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuNode& item = items[i];
        // The end flag goes by position: in a level of three items, index 2 gets it, since 2 + 1
        // == 3.
        putWord(out, static_cast<std::uint16_t>(item.flags | (i + 1 == items.size() ? kMfEnd : 0)));
        if (!(item.flags & kMfPopup)) putWord(out, item.id);
        for (char16_t c : item.text) putWord(out, static_cast<std::uint16_t>(c));
        putWord(out, 0);
        if (item.flags & kMfPopup) putLevel(out, item.items);
    }
}

}  // namespace

std::vector<std::uint8_t> menuTemplateBytes(const std::vector<MenuNode>& items) {
    std::vector<std::uint8_t> out;
    putWord(out, 0);  // version
    putWord(out, 0);  // no extra header bytes
    putLevel(out, items);
    return out;
}

}  // namespace rescomp
