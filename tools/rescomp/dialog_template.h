// Dialog templates in the standard DLGTEMPLATE layout: the header {style,
// extended style, item count, x, y, cx, cy}, menu, class and title, the font
// (point size, face) when DS_SETFONT is set, then each item DWORD-aligned:
// {style, extended style, x, y, cx, cy, WORD id}, class, title, and a WORD
// count of creation data (always 0 here). A menu, class or title is 0 for
// none, 0xFFFF and a number for an ordinal (a class atom), or a terminated
// UTF-16 string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

inline constexpr std::uint32_t kDsSetFont = 0x40;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kDefaultDialogStyle = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
inline constexpr std::uint32_t kDefaultControlStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE

struct NameOrOrdinal {
    enum class Kind { None, Ordinal, Text } kind = Kind::None;
    std::uint16_t ordinal = 0;
    std::u16string text;
};

struct DialogItem {
    std::uint32_t style = kDefaultControlStyle;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint16_t id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
};

struct DialogTemplate {
    std::uint32_t style = kDefaultDialogStyle;
    std::uint32_t exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    std::uint16_t pointSize = 0;
    std::u16string font;
    std::vector<DialogItem> items;
};

std::vector<std::uint8_t> dialogTemplateBytes(const DialogTemplate& dialog);

// The predefined control classes by name ("BUTTON" 0x80 ... "COMBOBOX" 0x85), ignoring case; 0 for others.
std::uint16_t predefinedClassAtom(const std::u16string& name);

}  // namespace rescomp
