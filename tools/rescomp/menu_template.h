// Menu templates in the standard MENU layout: the header {version 0, offset
// 0}, then each item: its WORD flags, for a command its WORD id, its text as
// a terminated UTF-16 string; a popup's items follow it. The last item of
// each level carries MF_END.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

inline constexpr std::uint16_t kMfGrayed = 0x0001;
inline constexpr std::uint16_t kMfDisabled = 0x0002;
inline constexpr std::uint16_t kMfChecked = 0x0008;
inline constexpr std::uint16_t kMfPopup = 0x0010;
inline constexpr std::uint16_t kMfMenuBarBreak = 0x0020;
inline constexpr std::uint16_t kMfMenuBreak = 0x0040;
inline constexpr std::uint16_t kMfEnd = 0x0080;
inline constexpr std::uint16_t kMfHelp = 0x4000;

struct MenuNode {
    std::uint16_t flags = 0;  // without MF_END, which the bytes add
    std::uint16_t id = 0;
    std::u16string text;
    std::vector<MenuNode> items;  // a popup's
};

std::vector<std::uint8_t> menuTemplateBytes(const std::vector<MenuNode>& items);

}  // namespace rescomp
