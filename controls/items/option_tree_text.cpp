// A node's text: its label with the value field between "<" and ">"
// replaced by the setting's value, as a number with decimals, an integer
// conversion, or the text of the value list's entry (or the host's).
#include "items/option_tree_parts.h"

#include "controls/item_engine.h"

#include <win/ini.h>

#include <cstdlib>

namespace uic {
namespace {

constexpr int kSeparatorLength = 10;

// The loop runs at least once, so 0 gives "0" and not an empty text. Shorter results are filled
// with zeros on the left: 5 with width 2 gives "05".
std::u16string digits(unsigned long long v, unsigned base, bool upper, size_t width = 0) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(set[v % base]));
        v /= base;
    } while (v != 0);
    while (out.size() < width) out.insert(out.begin(), u'0');
    return out;
}

std::u16string signedText(LONG v) {
    // Widened before the sign is turned, because the lowest LONG, -2147483648, has no positive
    // counterpart in 32 bits.
    const auto magnitude = static_cast<unsigned long long>(v < 0 ? -static_cast<long long>(v) : v);
    return (v < 0 ? u"-" : u"") + digits(magnitude, 10, false);
}

std::u16string decimalSeparator() {
    WCHAR separator[kSeparatorLength + 1] = {};
    // The size passed includes the terminator, so at most nine characters are taken from the
    // profile; "." applies when the entry is missing.
    GetProfileStringW(u"Intl", u"sDecimal", u".", separator, kSeparatorLength);
    return separator;
}

// d decimals of c: the integer part keeps a minus sign even when it is 0.
std::u16string withDecimals(LONG c, int d) {
    if (d < 1 || d > 3) return signedText(c);
    const long long scale = d == 1 ? 10 : d == 2 ? 100 : 1000;
    // Division truncates towards zero, so -5 with two decimals gives whole 0 and part 5. The sign
    // is lost there and has to be added back, and padding the part to two digits makes -0.05
    // instead of -0.5.
    const long long whole = static_cast<long long>(c) / scale;
    const long long part = std::llabs(static_cast<long long>(c) % scale);
    std::u16string head = (c < 0 && whole == 0 ? u"-" : u"") + signedText(static_cast<LONG>(whole));
    return head + decimalSeparator() + digits(static_cast<unsigned long long>(part), 10, false, static_cast<size_t>(d));
}

// Only integer conversions apply to the 32-bit value; null for any other.
bool integerConversion(char16_t kind, LONG c, std::u16string& out) {
    // The unsigned conversions show the bit pattern: -1 becomes ffffffff with x.
    const auto u = static_cast<DWORD>(c);
    switch (kind) {
    case u'd':
    case u'i': out = signedText(c); return true;
    case u'u': out = digits(u, 10, false); return true;
    case u'x': out = digits(u, 16, false); return true;
    case u'X': out = digits(u, 16, true); return true;
    case u'o': out = digits(u, 8, false); return true;
    case u'c': out = std::u16string(1, static_cast<char16_t>(c & 0xFFFF)); return true;
    default: return false;
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The field after "%": a width digit, "." and a decimals digit, else a
// conversion. False when the label stays as it is.
bool formatNumber(const std::u16string& field, LONG c, std::u16string& out) {
    size_t at = 1;  // past "%"
    int w = 0, d = 0;
    if (at < field.size() && isDigit(field[at])) w = field[at++] - u'0';
    if (at < field.size() && field[at] == u'.') {
        // A "." alone must still choose the decimals branch, even when no digit follows it.
        if (w == 0) w = 1;
        ++at;
        if (at < field.size() && isDigit(field[at])) d = field[at] - u'0';
    }
    // The width only selects this branch; no padding is derived from it. With d left at 0 the
    // plain signed integer comes out.
    if (w != 0 || d != 0) {
        out = withDecimals(c, d);
        return true;
    }
    return field.size() > 1 && integerConversion(field[1], c, out);
}

// Filled by the host through a bare pointer, so the order of the three words is fixed.
struct HostEntry {
    LPCWSTR text;
    LONG_PTR icon;
    LONG_PTR selectedIcon;
};

}  // namespace

LPCWSTR readIconPair(LPCWSTR text, NodeIcons& icons) noexcept {
    // Both calls move the same pointer on, so their order matters: "0, 0,Extra" gives 0, 0 and
    // leaves "Extra".
    icons.normal = static_cast<LONG>(parseNumber(&text, u','));
    icons.selected = static_cast<LONG>(parseNumber(&text, u','));
    return text;
}

void valuePositions(const std::u16string& text, LONG& start, LONG& end) noexcept {
    // Taking the last ">" keeps a value that itself contains one inside the marked range.
    const size_t open = text.find(u'<'), close = text.rfind(u'>');
    start = end = 0;
    if (open == std::u16string::npos || close == std::u16string::npos) return;
    // The parameter holds 8 bits of the one and 9 of the other.
    if (open > 255 || close > 511) return;
    start = static_cast<LONG>(open);
    end = static_cast<LONG>(close);
}

std::u16string composeNodeText(HWND tree, const ItemDescription* item, PageData* d, const SubListRecord& record,
                               const std::u16string& label, LONG value, LONG hostCount, NodeIcons& icons) noexcept {
    const size_t open = label.find(u'<');
    const size_t close = open == std::u16string::npos ? open : label.find(u'>', open);
    // Whenever no value can be put in, the label is returned unchanged, here and in the branches
    // below, and icons keeps what the caller passed.
    if (open == std::u16string::npos || close == std::u16string::npos) return label;
    const std::u16string prefix = label.substr(0, open), suffix = label.substr(close + 1);
    size_t at = open + 1;
    while (at < close && label[at] == u' ') ++at;
    std::u16string shown;
    if (at < close && label[at] == u'%') {
        if (!formatNumber(label.substr(at, close - at), value, shown)) return label;
    } else {
        // Pairs 0 and 1 are the descriptor and the label, so value 0 belongs to pair 2; four pairs
        // allow the values 0 and 1.
        const LONG valueCount = record.pairCount >= 2 ? static_cast<LONG>(record.pairCount) - 2 : 0;
        if (value >= 0 && value < valueCount) {
            LPCWSTR entry = lookupSheetText(d, d->moduleInstance, d->resourceInstance,
                                            static_cast<UINT>(record.pairs[value + 2].value), 1);
            if (entry == nullptr) return label;
            // The entry's two leading numbers replace the label's icons, and only the rest is
            // shown.
            shown = readIconPair(entry, icons);
        } else if (item->eventId > 0 && value < hostCount) {
            HostEntry host{};
            if (raiseEntryEvent(tree, item, d, record.settingCode, &host) == 0) return label;
            icons.normal = static_cast<LONG>(host.icon);
            icons.selected = static_cast<LONG>(host.selectedIcon);
            shown = host.text ? host.text : u"";
        } else {
            return label;
        }
    }
    // Spacing is rebuilt with one space on each side, however the label wrote it.
    std::u16string text = prefix + u"< " + shown + u" >" + suffix;
    // Cut to 1023 characters, so that text and terminator fit a buffer of kNodeTextLength.
    if (text.size() >= static_cast<size_t>(kNodeTextLength)) text.resize(kNodeTextLength - 1);
    return text;
}

}  // namespace uic
