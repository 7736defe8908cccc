// DrawTextW: text laid out in a rectangle, line by line: mnemonic prefixes,
// tab stops, word breaks, ellipses, alignment and clipping.
#include "bidi_order.h"
#include "paint_tools.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/gdi_drawing.h"
#include "win/gdi_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dx::user {
namespace {

// Turns a string into lines and draws or measures them on a DC. DrawTextW strips the '&' prefixes
// first, then layoutLines splits and wraps, addEllipsis cuts what is too wide, and what remains is
// either measured for DT_CALCRECT or drawn with its underline. TextLayout holds the DC, the
// metrics and the flags, so the steps share one idea of a string's width. The mnemonic travels as
// an index beside the text; a step that cuts or splits the text has to rebase that index or set it
// to kNone.
constexpr size_t kNone = std::u16string::npos;
constexpr std::u16string_view kEllipsis = u"...";

// The text with its prefix characters taken out, and the character the
// first single '&' marked.
struct Prefixed {
    std::u16string text;
    size_t mnemonic = kNone;
};

// The mark is the length of the output so far, an index into the stripped text: "a&bc" gives "abc"
// with mark 1, and "Fish && Chips" gives "Fish & Chips" with none. Later single prefixes are
// removed too, but the first keeps the mark.
Prefixed stripPrefixes(std::u16string_view in, UINT format) {
    Prefixed out;
    if (format & DT_NOPREFIX) {
        out.text = in;
        return out;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != u'&' && out.mnemonic == kNone) out.mnemonic = out.text.size();
        } else if (in[i] == u'&') {
            continue;  // a prefix with nothing after it
        }
        out.text.push_back(in[i]);
    }
    return out;
}

struct Line {
    std::u16string text;
    size_t mnemonic = kNone;  // within text
};

class TextLayout {
public:
    // With DT_TABSTOP the second byte of the format is a tab width in characters, not flags. It is
    // cleared here because the same bits otherwise mean DT_CALCRECT, DT_NOCLIP and others: a width
    // of 4 is 0x400, which is DT_CALCRECT.
    TextLayout(HDC dc, UINT format) : dc_(dc), format_(format) {
        GetTextMetricsW(dc, &tm_);
        if (format & DT_TABSTOP) {
            tabChars_ = static_cast<int>((format >> 8) & 0xFF);
            format_ &= ~0xFF00u;
        }
        if (tabChars_ <= 0) tabChars_ = 8;
    }

    UINT format() const { return format_; }
    int lineHeight() const { return tm_.tmHeight + ((format_ & DT_EXTERNALLEADING) ? tm_.tmExternalLeading : 0); }
    int ascent() const { return tm_.tmAscent; }

    // The advance of a run, tabs going to the next stop when they expand.
    int width(std::u16string_view s) const {
        int x = 0;
        size_t start = 0;
        // The index runs one past the end so that the last run, which no tab closes, is added as
        // well.
        for (size_t i = 0; i <= s.size(); ++i) {
            bool tab = i < s.size() && s[i] == u'\t' && (format_ & DT_EXPANDTABS);
            if (i < s.size() && !tab) continue;
            x += extent(s.substr(start, i - start));
            // A tab always moves on, even from a stop: with stops every 48 pixels, 10 goes to 48
            // and 48 goes to 96.
            if (tab) x = (x / tabWidth() + 1) * tabWidth();
            start = i + 1;
        }
        return x;
    }

    // Walks the runs as width() does, with stops counted from the line's own start and not from
    // the DC's origin. The two must stay in step, or alignment and underlines part from the
    // glyphs.
    void draw(int x, int y, const RECT* clip, std::u16string_view s) const {
        UINT options = clip ? ETO_CLIPPED : 0;
        size_t start = 0;
        int origin = x;
        for (size_t i = 0; i <= s.size(); ++i) {
            bool tab = i < s.size() && s[i] == u'\t' && (format_ & DT_EXPANDTABS);
            if (i < s.size() && !tab) continue;
            std::u16string_view run = s.substr(start, i - start);
            if (!run.empty()) ExtTextOutW(dc_, x, y, options, clip, run.data(), static_cast<UINT>(run.size()), nullptr);
            x += extent(run);
            if (tab) x = origin + ((x - origin) / tabWidth() + 1) * tabWidth();
            start = i + 1;
        }
    }

private:
    // At least one pixel, as width() and draw() divide by it.
    int tabWidth() const { return std::max(1, tabChars_ * static_cast<int>(tm_.tmAveCharWidth)); }
    int extent(std::u16string_view s) const {
        if (s.empty()) return 0;
        SIZE size{};
        GetTextExtentPoint32W(dc_, s.data(), static_cast<int>(s.size()), &size);
        return size.cx;
    }

    HDC dc_;
    UINT format_;
    TEXTMETRICW tm_{};
    int tabChars_ = 8;
};

// The paragraphs of the text, split at CR LF, LF or CR.
std::vector<Line> paragraphs(const Prefixed& text, UINT format) {
    // Starts with one line, so empty text still takes a line's height, and text ending in a break
    // gets a blank line after it.
    std::vector<Line> out(1);
    for (size_t i = 0; i < text.text.size(); ++i) {
        char16_t c = text.text[i];
        if (!(format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) {
            if (c == u'\r' && i + 1 < text.text.size() && text.text[i + 1] == u'\n') ++i;
            out.emplace_back();
            continue;
        }
        // Rebases the mark from the whole text to its paragraph. A mark on a line break is lost,
        // since the break is not copied.
        if (i == text.mnemonic) out.back().mnemonic = out.back().text.size();
        out.back().text.push_back(c);
    }
    return out;
}

// Breaks a paragraph into lines no wider than `limit`, after spaces; a word
// wider than the line stays whole unless the text is an edit control's.
void wrap(const TextLayout& layout, Line paragraph, int limit, std::vector<Line>& out) {
    const std::u16string& t = paragraph.text;
    size_t start = 0;
    while (true) {
        // `end` is where the next word is sought, `fits` the end of the last word that fitted.
        // "one two three" in a width for "three" stops with fits 3 and end 4, giving "one".
        size_t end = start, fits = kNone;
        while (end < t.size()) {
            size_t next = t.find(u' ', end);
            next = next == kNone ? t.size() : next;
            if (layout.width(std::u16string_view(t).substr(start, next - start)) > limit) break;
            fits = next;
            end = next < t.size() ? next + 1 : next;
        }
        if (fits == kNone && end < t.size()) {  // the first word is too wide
            size_t word = t.find(u' ', start);
            fits = word == kNone ? t.size() : word;
            if (layout.format() & DT_EDITCONTROL) {
                // Takes one character whatever its width, so the outer loop moves on even when the
                // limit is zero.
                fits = start + 1;
                while (fits < t.size() && layout.width(std::u16string_view(t).substr(start, fits + 1 - start)) <= limit) ++fits;
            }
        }
        // All that is left fits, or the paragraph is empty; an empty one still yields a blank
        // line.
        if (fits == kNone || end >= t.size()) fits = t.size();
        Line line{t.substr(start, fits - start), kNone};
        if (paragraph.mnemonic >= start && paragraph.mnemonic < fits) line.mnemonic = paragraph.mnemonic - start;
        out.push_back(std::move(line));
        // The spaces at a break belong to neither line, and a mark on one of them is dropped.
        start = fits;
        while (start < t.size() && t[start] == u' ') ++start;
        if (start >= t.size()) return;
    }
}

// Cuts a line to fit with an ellipsis: at its end, or (a path) before its last part.
bool addEllipsis(const TextLayout& layout, Line& line, int limit) {
    UINT format = layout.format();
    if (!(format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) || layout.width(line.text) <= limit) return false;
    std::u16string head = line.text, tail;
    // Splits at the last backslash: the head loses characters from its end while the tail,
    // backslash included, stays whole. Without a backslash past the first character the line is
    // cut at its end.
    if (format & DT_PATH_ELLIPSIS) {
        size_t slash = line.text.rfind(u'\\');
        if (slash != kNone && slash > 0) {
            head = line.text.substr(0, slash);
            tail = line.text.substr(slash);
        }
    }
    while (!head.empty() && layout.width(head + std::u16string(kEllipsis) + tail) > limit) head.pop_back();
    if (head.empty() && !tail.empty()) {  // the last part alone is too wide: cut it at its end
        head = tail;
        tail.clear();
        while (!head.empty() && layout.width(head + std::u16string(kEllipsis)) > limit) head.pop_back();
    }
    // The character such a mark named is cut away or no longer at that index.
    if (line.mnemonic != kNone && line.mnemonic >= head.size()) line.mnemonic = kNone;
    line.text = head + std::u16string(kEllipsis) + tail;
    return true;
}

// DT_SINGLELINE wins over DT_WORDBREAK: the text then stays one line however wide it is.
std::vector<Line> layoutLines(const TextLayout& layout, const Prefixed& text, const RECT& r) {
    int limit = r.right - r.left;
    std::vector<Line> lines;
    for (Line& p : paragraphs(text, layout.format())) {
        if ((layout.format() & DT_WORDBREAK) && !(layout.format() & DT_SINGLELINE)) wrap(layout, std::move(p), limit, lines);
        else lines.push_back(std::move(p));
    }
    return lines;
}

// A centred line wider than the rectangle starts left of it, overhanging on both sides.
int lineX(const TextLayout& layout, const RECT& r, const Line& line) {
    if (layout.format() & DT_CENTER) return r.left + (r.right - r.left - layout.width(line.text)) / 2;
    if (layout.format() & DT_RIGHT) return r.right - layout.width(line.text);
    return r.left;
}

// Vertical alignment counts for DT_SINGLELINE alone; other text starts at the top.
int firstLineY(const TextLayout& layout, const RECT& r) {
    UINT format = layout.format();
    if (!(format & DT_SINGLELINE)) return r.top;
    if (format & DT_VCENTER) return r.top + (r.bottom - r.top - layout.lineHeight()) / 2;
    if (format & DT_BOTTOM) return r.bottom - layout.lineHeight();
    return r.top;
}

// Needs a line with a mark: substr throws when handed kNone.
void underline(HDC dc, const TextLayout& layout, int x, int y, const Line& line, const RECT* clip) {
    std::u16string_view t = line.text;
    int left = x + layout.width(t.substr(0, line.mnemonic));
    int right = left + layout.width(t.substr(line.mnemonic, 1));
    if (GetLayout(dc) & LAYOUT_RTL) {
        // A mirrored DC keeps the glyphs' order on the device: the line's
        // first glyph stands at its logical right end.
        const int end = x + layout.width(t);
        // Measured back from the end: with glyphs 6, 7 and 5 wide, x 0 and mark 1, end is 18 and
        // the bar runs from 5 to 12.
        right = end - layout.width(t.substr(0, line.mnemonic));
        left = end - layout.width(t.substr(0, line.mnemonic + 1));
    }
    RECT bar{left, y + layout.ascent() + 1, right, y + layout.ascent() + 2};
    if (clip && !IntersectRect(&bar, &bar, clip)) return;
    fillRgb(dc, bar, GetTextColor(dc));
}

// With DT_MODIFYSTRING the caller's buffer gets the text as shown, when it
// carried no prefixes to keep (the buffer has room for the ellipsis).
void writeBack(LPCWSTR text, size_t length, const Line& shown) {
    // Allows for three dots; the terminator follows them, so the buffer must hold length + 4
    // characters.
    if (shown.text.size() > length + 3) return;
    auto* out = const_cast<WCHAR*>(text);
    std::memcpy(out, shown.text.data(), shown.text.size() * sizeof(WCHAR));
    out[shown.text.size()] = 0;
}

}  // namespace
}  // namespace dx::user

using namespace dx::user;

// A negative count means the text ends at its terminator. Exceptions must be caught here, since
// one leaving a noexcept function ends the process.
DX_API int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) noexcept {
    if (!hdc || !lprc || (!lpchText && cchText != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::u16string_view in = cchText < 0 ? dx::wideView(lpchText) : std::u16string_view(lpchText, static_cast<size_t>(cchText));
        TextLayout layout(hdc, format);
        // From here on the flags are those without the tab byte.
        format = layout.format();
        Prefixed text = stripPrefixes(in, format);
        const RECT r = *lprc;
        std::vector<Line> lines = layoutLines(layout, text, r);
        bool ellipsis = false;
        // The call stands left of || so that a line is still cut after an earlier one was.
        for (Line& line : lines) ellipsis = addEllipsis(layout, line, r.right - r.left) || ellipsis;
        // Comes before the DT_CALCRECT return and the reordering, so measuring also writes back,
        // and the caller gets the text in logical order.
        if (ellipsis && (format & DT_MODIFYSTRING) && text.text.size() == in.size() && lines.size() == 1) writeBack(lpchText, in.size(), lines[0]);
        int height = layout.lineHeight() * static_cast<int>(lines.size());
        if (format & DT_CALCRECT) {
            int width = 0;
            for (const Line& line : lines) width = std::max(width, layout.width(line.text));
            lprc->right = lprc->left + width;
            lprc->bottom = lprc->top + height;
            return height;
        }
        // The positions below are top left corners, so the caller's alignment is set aside and put
        // back after drawing.
        UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        const RECT* clip = (format & DT_NOCLIP) ? nullptr : &r;
        int y = firstLineY(layout, r);
        // Reordered after wrapping and cutting, which work on logical order; the mark is handed
        // over along with its text.
        if (format & DT_RTLREADING)
            for (Line& line : lines) line.text = displayOrderRtl(line.text, &line.mnemonic);
        for (const Line& line : lines) {
            int x = lineX(layout, r, line);
            if (!(format & DT_PREFIXONLY)) layout.draw(x, y, clip, line.text);
            if (line.mnemonic != kNone && !(format & DT_HIDEPREFIX)) underline(hdc, layout, x, y, line, clip);
            y += layout.lineHeight();
        }
        SetTextAlign(hdc, oldAlign);
        // For a line centred or at the bottom, the distance from the rectangle's top to the line's
        // lower edge: 13 pixels high in 60, it starts at 23 and 36 is returned.
        return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? y - r.top : height;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
