/*
 * Serializes a dialog description into the binary template that Windows reads from a dialog
 * resource. dialogTemplateBytes writes the header and then the items through helpers that append
 * to one byte vector, so the order of the calls is the layout itself. A separate lookup turns the
 * names of built-in control classes into their atoms.
 */
#include "dialog_template.h"

#include <stdexcept>

namespace rescomp {
namespace {

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void putWord(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putDword(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putWord(out, static_cast<std::uint16_t>(v & 0xffff));
    putWord(out, static_cast<std::uint16_t>(v >> 16));
}
void putText(std::vector<std::uint8_t>& out, const std::u16string& text) {
    for (char16_t c : text) putWord(out, static_cast<std::uint16_t>(c));
    putWord(out, 0);
}
// The word 0xffff announces an ordinal, so class 0x80 is written as ff ff 80 00. None is a single
// zero word, the same bytes as an empty text.
void putNameOrOrdinal(std::vector<std::uint8_t>& out, const NameOrOrdinal& value) {
    switch (value.kind) {
    case NameOrOrdinal::Kind::None: putWord(out, 0); break;
    case NameOrOrdinal::Kind::Ordinal:
        putWord(out, 0xffff);
        putWord(out, value.ordinal);
        break;
    case NameOrOrdinal::Kind::Text: putText(out, value.text); break;
    }
}
void putRectangle(std::vector<std::uint8_t>& out, std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    for (std::int16_t v : {x, y, cx, cy}) putWord(out, static_cast<std::uint16_t>(v));
}

}  // namespace

std::uint16_t predefinedClassAtom(const std::u16string& name) {
    static const struct {
        const char16_t* name;
        std::uint16_t atom;
    } classes[] = {{u"BUTTON", 0x80}, {u"EDIT", 0x81}, {u"STATIC", 0x82}, {u"LISTBOX", 0x83}, {u"SCROLLBAR", 0x84}, {u"COMBOBOX", 0x85}};
    std::u16string upper = name;
    // Only ASCII letters are folded, so "Button" matches BUTTON in any locale. A result of 0 means
    // the name is not a predefined class.
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    for (const auto& c : classes)
        if (upper == c.name) return c.atom;
    return 0;
}

std::vector<std::uint8_t> dialogTemplateBytes(const DialogTemplate& dialog) {
    // The header holds the item count in 16 bits; 65536 items would be written as 0.
    if (dialog.items.size() > 0xffff) throw std::length_error("too many dialog items");
    std::vector<std::uint8_t> out;
    putDword(out, dialog.style);
    putDword(out, dialog.exStyle);
    putWord(out, static_cast<std::uint16_t>(dialog.items.size()));
    putRectangle(out, dialog.x, dialog.y, dialog.cx, dialog.cy);
    putNameOrOrdinal(out, dialog.menu);
    putNameOrOrdinal(out, dialog.windowClass);
    putText(out, dialog.title);
    // A reader expects the font fields only when this style bit is set; writing them without it
    // would shift all that follows.
    if (dialog.style & kDsSetFont) {
        putWord(out, dialog.pointSize);
        putText(out, dialog.font);
    }
    // Each item starts on a multiple of four bytes from the template's start: after 30 bytes, two
    // zeros are added. Nothing is padded after the last item.
    for (const DialogItem& item : dialog.items) {
        while (out.size() % 4) out.push_back(0);
        putDword(out, item.style);
        putDword(out, item.exStyle);
        putRectangle(out, item.x, item.y, item.cx, item.cy);
        putWord(out, item.id);
        putNameOrOrdinal(out, item.windowClass);
        putNameOrOrdinal(out, item.title);
        putWord(out, 0);  // no creation data
    }
    return out;
}

}  // namespace rescomp
