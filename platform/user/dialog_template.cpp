#include "dialog_template.h"

#include <cstring>

namespace dx::user {
namespace {

// A reader over the template's bytes that fails, and stays failed, at the
// first read past the end.
class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    WORD word() {
        if (!need(2)) return 0;
        WORD v = static_cast<WORD>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return v;
    }
    DWORD dword() {
        DWORD low = word();
        return low | (static_cast<DWORD>(word()) << 16);
    }
    short shortValue() { return static_cast<short>(word()); }
    std::u16string text() {
        std::u16string out;
        for (;;) {
            WORD c = word();
            if (!ok_ || c == 0) return out;
            out.push_back(static_cast<char16_t>(c));
        }
    }
    TemplateName name() {
        TemplateName n;
        WORD first = word();
        if (first == 0xFFFF) {
            n.isOrdinal = true;
            n.ordinal = word();
        } else if (first != 0) {
            n.text.push_back(static_cast<char16_t>(first));
            n.text += text();
        }
        return n;
    }
    void alignToDword() {
        size_t aligned = (at_ + 3) & ~size_t{3};
        if (aligned > bytes_.size()) {
            ok_ = false;
            return;
        }
        at_ = aligned;
    }
    std::vector<BYTE> take(size_t n) {
        if (!need(n)) return {};
        std::vector<BYTE> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return out;
    }

private:
    bool need(size_t n) {
        if (!ok_ || bytes_.size() - at_ < n) ok_ = false;
        return ok_;
    }
    std::span<const BYTE> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

const char16_t* predefinedClassName(WORD ordinal) {
    static const char16_t* const names[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
    return ordinal >= 0x80 && ordinal <= 0x85 ? names[ordinal - 0x80] : nullptr;
}

std::optional<DialogTemplate> readDialogTemplate(std::span<const BYTE> bytes) {
    Reader r(bytes);
    DialogTemplate t;
    t.style = r.dword();
    if (r.ok() && (t.style >> 16) == 0xFFFF && (t.style & 0xFFFF) == 1) return std::nullopt;  // an extended template
    t.exStyle = r.dword();
    WORD count = r.word();
    t.x = r.shortValue();
    t.y = r.shortValue();
    t.cx = r.shortValue();
    t.cy = r.shortValue();
    t.menu = r.name();
    t.windowClass = r.name();
    t.title = r.text();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.word();
        t.font = r.text();
    }
    if (!r.ok()) return std::nullopt;
    t.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        r.alignToDword();
        TemplateItem item;
        item.style = r.dword();
        item.exStyle = r.dword();
        item.x = r.shortValue();
        item.y = r.shortValue();
        item.cx = r.shortValue();
        item.cy = r.shortValue();
        item.id = r.word();
        item.windowClass = r.name();
        item.title = r.name();
        WORD extra = r.word();
        if (extra) {
            item.creationData.push_back(static_cast<BYTE>(extra & 0xff));
            item.creationData.push_back(static_cast<BYTE>(extra >> 8));
            auto data = r.take(extra);
            item.creationData.insert(item.creationData.end(), data.begin(), data.end());
        }
        if (!r.ok()) return std::nullopt;
        t.items.push_back(std::move(item));
    }
    return t;
}

}  // namespace dx::user
