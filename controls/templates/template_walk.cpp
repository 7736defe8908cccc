// Every read goes through the platform's bounded reader; the walk decides
// once, at the end, whether the template was whole.
#include "templates/template_walk.h"

#include <dx/byte_reader.h>
#include <win/resources.h>

namespace uic {
namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr DWORD kSetFont = 0x40;  // DS_SETFONT

TemplateField readField(dx::ByteReader& in) {
    TemplateField field;
    const size_t start = in.position();
    dx::ByteReader peek = in.at(start);
    if (peek.read<WORD>() == kOrdinalMark && peek.ok()) {
        in.skip(2);
        field.isOrdinal = true;
        field.ordinal = in.read<WORD>();
    } else {
        field.text = in.readText16();
        if (field.text.size() > kTemplateTextLength) field.text.resize(kTemplateTextLength);
    }
    if (in.ok()) field.stored = in.at(0).bytes(in.position()).subspan(start);
    return field;
}

void readHeaderFields(dx::ByteReader& in, TemplateHeader& h) {
    if (h.extended) {
        in.skip(4);  // version and signature
        in.skip(4);  // help id
        in(h.exStyle);
        in(h.style);
    } else {
        in(h.style);
        in(h.exStyle);
    }
    in(h.itemCount);
    in(h.x);
    in(h.y);
    in(h.cx);
    in(h.cy);
}

void readFontPart(dx::ByteReader& in, TemplateHeader& h) {
    h.hasFont = (h.style & kSetFont) != 0;
    if (!h.hasFont) return;
    in(h.pointSize);
    if (h.extended) in.skip(4);  // weight, italic, charset
    const size_t start = in.position();
    (void)in.readText16();
    if (in.ok()) h.face = in.at(0).bytes(in.position()).subspan(start);
}

void readControl(dx::ByteReader& in, bool extended, TemplateControl& c) {
    if (extended) {
        in.skip(4);  // help id
        in(c.exStyle);
        in(c.style);
    } else {
        in(c.style);
        in(c.exStyle);
    }
    in(c.x);
    in(c.y);
    in(c.cx);
    in(c.cy);
    c.id = extended ? static_cast<WORD>(in.read<DWORD>()) : in.read<WORD>();
    c.windowClass = readField(in);
    c.title = readField(in);
    // Creation data: its size word, then that many bytes counted from the
    // start of the word; a size of 0 still takes the word itself.
    const WORD n = in.read<WORD>();
    if (n > 2) in.skip(n - 2u);
}

}  // namespace

std::optional<TemplateWalk> walkTemplate(std::span<const BYTE> bytes) {
    dx::ByteReader in(bytes);
    TemplateWalk walk;
    TemplateHeader& h = walk.header;
    dx::ByteReader head = in.at(0);
    const WORD version = head.read<WORD>();
    h.extended = head.read<WORD>() == kExtendedSignature;
    if (!head.ok() || (h.extended && version != 1)) return std::nullopt;
    readHeaderFields(in, h);
    const size_t fieldsStart = in.position();
    for (int i = 0; i < 3; ++i) (void)readField(in);
    if (in.ok()) h.menuClassTitle = in.at(0).bytes(in.position()).subspan(fieldsStart);
    readFontPart(in, h);
    walk.controls.resize(in.ok() ? h.itemCount : 0);
    // Each item starts at a 4-byte boundary; the padding after the last one
    // may be missing from the resource, so it is never read.
    for (TemplateControl& c : walk.controls) {
        in.align(4);
        if (!in.ok()) break;
        readControl(in, h.extended, c);
    }
    if (!in.ok()) return std::nullopt;
    return walk;
}

LPCWSTR templateClassName(WORD ordinal) noexcept {
    switch (ordinal) {
        case 0x80: return u"button";
        case 0x81: return u"edit";
        case 0x82: return u"static";
        case 0x83: return u"listbox";
        case 0x84: return u"scrollbar";
        case 0x85: return u"combobox";
        default: return nullptr;
    }
}

std::span<const BYTE> templateResource(HMODULE module, LPCWSTR name) noexcept {
    HRSRC found = FindResourceW(module, name, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) return {};
    return {bytes, SizeofResource(module, found)};
}

}  // namespace uic
