/*
 * Converts between the bytes of a classic dialog template and a DialogTemplate. Reading takes the
 * header and then each item through one ByteReader, whose `ok` is checked after the header and
 * after each item, so a cut-off template yields no result instead of a partial one. Writing lays
 * the same fields out in the same order, with fixed choices for menu, class and font. Both sides
 * must agree on field order and on the alignment of items.
 */
#include "dx/dialog_template.h"

#include "dx/byte_reader.h"

namespace dx::user {
namespace {

// The first word selects the form: 0xFFFF announces an ordinal, 0 means an empty name, and
// anything else is already the first character, which is put back in front of the remaining text.
TemplateName name(ByteReader& r) {
    TemplateName n;
    WORD first = r.read<WORD>();
    if (first == 0xFFFF) {
        n.isOrdinal = true;
        n.ordinal = r.read<WORD>();
    } else if (first != 0) {
        n.text.push_back(static_cast<char16_t>(first));
        n.text += r.readText16();
    }
    return n;
}

// The position and size of a dialog or an item, in dialog units.
void readBox(ByteReader& r, short& x, short& y, short& cx, short& cy) {
    r(x);
    r(y);
    r(cx);
    r(cy);
}

void putWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xff));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putDword(std::vector<BYTE>& out, DWORD v) {
    putWord(out, static_cast<WORD>(v));
    putWord(out, static_cast<WORD>(v >> 16));
}
void putText(std::vector<BYTE>& out, std::u16string_view text) {
    for (char16_t c : text) putWord(out, c);
    putWord(out, 0);
}
void putBox(std::vector<BYTE>& out, short x, short y, short cx, short cy) {
    for (short v : {x, y, cx, cy}) putWord(out, static_cast<WORD>(v));
}

// Items start on a multiple of four counted from the start of the template, matching `r.align(4)`
// in the reader: a header of 62 bytes is padded to 64.
void putItem(std::vector<BYTE>& out, const TemplateItemLayout& item) {
    while (out.size() % 4) out.push_back(0);
    putDword(out, item.style | WS_CHILD);
    putDword(out, 0);
    putBox(out, item.x, item.y, item.cx, item.cy);
    putWord(out, item.id);
    putText(out, item.cls);
    putText(out, item.title);
    putWord(out, 0);  // no creation data
}

}  // namespace

// Point size and font face are written whatever the style says, so `style` must include
// DS_SETFONT; without it a reader would take them for the first item.
std::vector<BYTE> writeDialogTemplate(DWORD style, short cx, short cy, std::u16string_view caption,
                                      std::span<const TemplateItemLayout> items) {
    std::vector<BYTE> out;
    putDword(out, style);
    putDword(out, WS_EX_CONTROLPARENT);
    putWord(out, static_cast<WORD>(items.size()));
    putBox(out, 0, 0, cx, cy);
    putWord(out, 0);  // no menu
    putWord(out, 0);  // the dialog class
    putText(out, caption);
    putWord(out, 8);
    putText(out, u"MS Shell Dlg");
    for (const TemplateItemLayout& item : items) putItem(out, item);
    return out;
}

const char16_t* predefinedClassName(WORD ordinal) {
    static const char16_t* const names[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
    return ordinal >= 0x80 && ordinal <= 0x85 ? names[ordinal - 0x80] : nullptr;
}

std::optional<DialogTemplate> readDialogTemplate(std::span<const BYTE> bytes) {
    ByteReader r(bytes);
    DialogTemplate t;
    t.style = r.read<DWORD>();
    // The extended format opens with the words 1 and 0xFFFF, which read as the single value
    // 0xFFFF0001.
    if (r.ok() && (t.style >> 16) == 0xFFFF && (t.style & 0xFFFF) == 1) return std::nullopt;  // an extended template
    t.exStyle = r.read<DWORD>();
    WORD count = r.read<WORD>();
    readBox(r, t.x, t.y, t.cx, t.cy);
    t.menu = name(r);
    t.windowClass = name(r);
    t.title = r.readText16();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.read<WORD>();
        t.font = r.readText16();
    }
    // `count` is used only after the header is known to have been read in full.
    if (!r.ok()) return std::nullopt;
    t.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        r.align(4);
        TemplateItem item;
        item.style = r.read<DWORD>();
        item.exStyle = r.read<DWORD>();
        readBox(r, item.x, item.y, item.cx, item.cy);
        item.id = r.read<WORD>();
        item.windowClass = name(r);
        item.title = name(r);
        WORD extra = r.read<WORD>();
        // The length word itself goes into `creationData` first, low byte first; a length of zero
        // leaves the vector empty.
        if (extra) {
            item.creationData.push_back(static_cast<BYTE>(extra & 0xff));
            item.creationData.push_back(static_cast<BYTE>(extra >> 8));
            auto data = r.bytes(extra);
            item.creationData.insert(item.creationData.end(), data.begin(), data.end());
        }
        if (!r.ok()) return std::nullopt;
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace dx::user
