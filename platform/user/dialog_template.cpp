#include "dx/dialog_template.h"

#include "dx/byte_reader.h"

namespace dx::user {
namespace {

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

}  // namespace

const char16_t* predefinedClassName(WORD ordinal) {
    static const char16_t* const names[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
    return ordinal >= 0x80 && ordinal <= 0x85 ? names[ordinal - 0x80] : nullptr;
}

std::optional<DialogTemplate> readDialogTemplate(std::span<const BYTE> bytes) {
    ByteReader r(bytes);
    DialogTemplate t;
    t.style = r.read<DWORD>();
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
