// The text hook: one text record (type 20) a call, with the characters,
// their advances along the baseline and the colours, after the font and
// clip records it refers to.
#include "drawing/clip_records.h"
#include "text/font_records.h"
#include "job/journal_output.h"
#include "job/recorder_entries.h"

#include <finishing/private_heap.h>
#include <journal/record_parts.h>
#include <win/errors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace jf {
namespace {

// Turns one text-out call into a single journal record. The string is walked once, which yields
// the first glyph's place, the advances, the characters and the vector to the farthest glyph. That
// vector goes into the font record, so the walk comes first; font and clip records follow, and
// their references are put in the head before the text record is begun. Running out of memory
// becomes the recording's sticky error, while a string that ends short sets the last error alone.
constexpr DWORD kAcceleratorBits = 0x1FF;
constexpr ULONG kNotSolid = 0xFFFFFFFFu;

// The advance list and the characters of one call, in one private-heap
// block: n advances (i32), then n characters (u16), little-endian.
class TextBuffer {
public:
    explicit TextBuffer(ULONG count) noexcept : count_(count) {
        // The product is taken in 64 bits so that a huge count can't wrap to a small block. Three
        // glyphs need 3 * (4 + 2) = 18 bytes: advances at 0 to 11, characters at 12 to 17.
        const std::uint64_t bytes = std::uint64_t{count} * (sizeof(LONG) + sizeof(WCHAR));
        if (count != 0 && bytes <= std::numeric_limits<DWORD>::max())
            bytes_ = static_cast<BYTE*>(jfHeapAlloc(static_cast<std::size_t>(bytes)));
    }
    ~TextBuffer() {
        if (bytes_ != nullptr) jfHeapFree(bytes_);
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    // A count of 0 needs no block, so a null pointer means failure only when there are glyphs.
    // Check this before storing, as the setters don't test the pointer.
    bool usable() const { return count_ == 0 || bytes_ != nullptr; }
    void advance(ULONG i, LONG value) { storeDword(advances(), std::size_t{i} * sizeof(LONG), static_cast<DWORD>(value)); }
    void character(ULONG i, WORD c) {
        BYTE* at = bytes_ + std::size_t{count_} * sizeof(LONG) + std::size_t{i} * sizeof(WCHAR);
        at[0] = static_cast<BYTE>(c), at[1] = static_cast<BYTE>(c >> 8);
    }
    std::span<BYTE> advances() { return {bytes_, std::size_t{count_} * sizeof(LONG)}; }
    std::span<BYTE> characters() {
        return {bytes_ + std::size_t{count_} * sizeof(LONG), std::size_t{count_} * sizeof(WCHAR)};
    }

private:
    ULONG count_;
    BYTE* bytes_ = nullptr;
};

constexpr std::uint64_t kLongest = std::numeric_limits<LONG>::max();

// The distance of a glyph from the first one, rounded up to whole units;
// at most the largest i32.
DWORD distance(std::int64_t dx, std::int64_t dy) {
    const auto ux = static_cast<std::uint64_t>(std::llabs(dx)), uy = static_cast<std::uint64_t>(std::llabs(dy));
    std::uint64_t d = 0;
    if (uy == 0) {
        d = ux;
    } else if (ux == 0) {
        d = uy;
    } else if (ux >= kLongest || uy >= kLongest) {
        d = kLongest;
    } else {
        // Both legs are below 2^31 - 1 here, so the sum of the squares stays under 2^63 and can't
        // wrap.
        const std::uint64_t square = ux * ux + uy * uy;
        // A double can't hold every large square exactly, so the root is only a start, put right
        // in whole numbers. For (3, 3) the square is 18, the root is cut to 4, and since 16 < 18
        // the result becomes 5.
        d = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(square)));
        while (d > 0 && d * d > square) --d;
        while (d * d < square) ++d;
    }
    // A distance along one axis skips the root and can exceed an i32, so it is cut here to what an
    // advance can hold.
    return static_cast<DWORD>(std::min(d, kLongest));
}

LONG clampedLong(std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Walks the glyphs of a string in order, each at its position: its own, or
// the previous one's moved by the character increment along the writing
// direction.
class GlyphWalk {
public:
    explicit GlyphWalk(STROBJ& str) : str_(str) {}

    template <class Visit>
    void run(Visit&& visit) {
        if (str_.pgp != nullptr) {
            for (ULONG i = 0; i < str_.cGlyphs; ++i) take(str_.pgp[i], visit);
            return;
        }
        STROBJ_vEnumStart(&str_);
        BOOL more = TRUE;
        while (more && index_ < str_.cGlyphs) {
            ULONG count = 0;
            GLYPHPOS* batch = nullptr;
            more = STROBJ_bEnumPositionsOnly(&str_, &count, &batch);  // positions are all it records
            // Stopping early leaves visited() below cGlyphs, which is how the caller learns that
            // glyphs are lacking.
            if (batch == nullptr) break;
            for (ULONG i = 0; i < count && index_ < str_.cGlyphs; ++i) take(batch[i], visit);
        }
    }
    ULONG visited() const { return index_; }

private:
    template <class Visit>
    void take(const GLYPHPOS& glyph, Visit& visit) {
        POINTL at = glyph.ptl;
        // The first glyph keeps its own position as the anchor. With an increment of 20 and a
        // horizontal string from x = 10 the next land on 30 and 50; a string that is neither
        // horizontal nor vertical keeps the engine's positions despite the increment.
        if (index_ != 0 && str_.ulCharInc != 0) {
            const std::int64_t step = (str_.flAccel & SO_REVERSED) ? -std::int64_t{str_.ulCharInc} : str_.ulCharInc;
            if (str_.flAccel & SO_HORIZONTAL) at = {clampedLong(previous_.x + step), previous_.y};
            else if (str_.flAccel & SO_VERTICAL) at = {previous_.x, clampedLong(previous_.y + step)};
        }
        visit(index_, glyph, at);
        // The moved position is kept, not the engine's, so that increments add up from glyph to
        // glyph.
        previous_ = at;
        ++index_;
    }

    STROBJ& str_;
    ULONG index_ = 0;
    POINTL previous_{};
};

// The last advance: from the last glyph to the background's far edge along
// the writing direction; 1 for a string that is neither horizontal nor vertical.
LONG extent(const STROBJ& str, POINTL last) {
    const RECTL& back = str.rclBkGround;
    const bool reversed = (str.flAccel & SO_REVERSED) != 0;
    std::int64_t e = 1;
    // With the last glyph at 125 and the right edge at 140 this is 15; reversed, with 175 and a
    // left edge at 160, it is -15.
    if (str.flAccel & SO_HORIZONTAL) e = reversed ? std::int64_t{back.left} - last.x : std::int64_t{back.right} - last.x;
    else if (str.flAccel & SO_VERTICAL) e = reversed ? std::int64_t{back.top} - last.y : std::int64_t{back.bottom} - last.y;
    else return 1;
    // An edge at or behind the last glyph still gives one unit in the writing direction, so the
    // value is never 0 and keeps its sign.
    return reversed ? clampedLong(std::min<std::int64_t>(e, -1)) : clampedLong(std::max<std::int64_t>(e, 1));
}

struct Positions {
    POINTL first{};
    POINTL baseline{};
    bool complete = true;
};

// The first glyph's position, the advances and the baseline vector (to the
// farthest glyph); with text the characters too, the string's own or the
// glyph handles.
Positions glyphPositions(STROBJ& str, TextBuffer& text, bool withText) {
    Positions p;
    POINTL last{};
    DWORD previousDistance = 0, farthest = 0;
    GlyphWalk walk(str);
    walk.run([&](ULONG i, const GLYPHPOS& glyph, POINTL at) {
        if (i == 0) p.first = at;
        // The distance is from the first glyph, not the neighbour, so rounding doesn't build up:
        // (0, 0), (1, 1), (3, 3) give 0, 2, 5 and thus advances 2 and 3.
        const DWORD d = distance(std::int64_t{at.x} - p.first.x, std::int64_t{at.y} - p.first.y);
        if (withText) {
            // An advance is known only once the next glyph is seen, so it goes into the slot
            // before. A glyph nearer to the start than its predecessor gives a negative one
            // through the wrapped difference.
            if (i != 0) text.advance(i - 1, static_cast<LONG>(d - previousDistance));
            text.character(i, str.pwszOrg != nullptr ? static_cast<WORD>(str.pwszOrg[i]) : static_cast<WORD>(glyph.hg));
        }
        if (d > farthest) {
            farthest = d;
            p.baseline = {clampedLong(std::int64_t{at.x} - p.first.x), clampedLong(std::int64_t{at.y} - p.first.y)};
        }
        previousDistance = d;
        last = at;
    });
    p.complete = walk.visited() == str.cGlyphs;
    if (withText && str.cGlyphs != 0) text.advance(str.cGlyphs - 1, extent(str, last));
    return p;
}

DWORD solidColour(const Recording& r, const BRUSHOBJ* brush) {
    return brush != nullptr && brush->iSolidColor != kNotSolid ? deviceColour(*r.state, brush->iSolidColor) : 0;
}

// The extra rectangles up to the first all-zero one.
DWORD extraCount(const RECTL* extra) {
    // Nothing bounds the scan but the list itself: it must be non-null and end with an all-zero
    // rectangle, which is not counted.
    DWORD n = 0;
    while (extra[n].left != 0 || extra[n].top != 0 || extra[n].right != 0 || extra[n].bottom != 0) ++n;
    return n;
}

DWORD appendRect(const Recording& r, const RECTL& rect) {
    return appendFixed(r.pdev, journal::Rect{rect.left, rect.top, rect.right, rect.bottom});
}

DWORD writeText(const Recording& r, const journal::TextHead& head, const RECTL* opaque, TextBuffer& text, ULONG increment,
                const RECTL* extra) {
    // The head's flags and count tell a reader which of the parts below are there, so both must
    // agree with what is appended. Characters go out before advances, the reverse of their order
    // in the buffer.
    if (DWORD error = jfBeginRecord(r.pdev, journal::kRecordText)) return error;
    if (DWORD error = appendFixed(r.pdev, head)) return error;
    if ((head.flags & journal::kTextOpaqueRect) && appendRect(r, *opaque) != 0) return r.state->stickyError;
    if (head.count != 0) {
        if (appendBytes(r, text.characters().data(), text.characters().size()) != 0) return r.state->stickyError;
        if (appendBytes(r, text.advances().data(), text.advances().size()) != 0) return r.state->stickyError;
    }
    if ((head.flags & journal::kTextFixedPitch) && appendScalar(r.pdev, DWORD{increment}) != 0) return r.state->stickyError;
    if (head.flags & journal::kTextExtraRects) {
        const DWORD n = extraCount(extra);
        if (appendScalar(r.pdev, n) != 0) return r.state->stickyError;
        for (DWORD i = 0; i < n; ++i)
            if (appendRect(r, extra[i]) != 0) return r.state->stickyError;
    }
    return r.state->stickyError;
}

BOOL recordText(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, MIX mix) {
    Recording r;
    if (!recordingOf(surface, r)) return FALSE;
    const ULONG n = str != nullptr ? str->cGlyphs : 0;
    // Without a font the recorded count is 0 even if the string has glyphs; the walk still runs to
    // find the origin.
    const bool withText = n != 0 && font != nullptr;
    journal::TextHead head;
    head.mix = static_cast<WORD>(mix);
    head.count = withText ? n : 0;
    head.flags = journal::kTextAdvances;
    if (str != nullptr && str->ulCharInc != 0) head.flags |= journal::kTextFixedPitch;
    if (extra != nullptr) head.flags |= journal::kTextExtraRects;
    head.accelerators = str != nullptr ? static_cast<WORD>(str->flAccel & kAcceleratorBits) : 0;

    TextBuffer text(head.count);
    if (!text.usable()) {
        setStickyError(*r.state, ERROR_OUTOFMEMORY);
        return FALSE;
    }
    Positions at;
    if (str != nullptr) at = glyphPositions(*str, text, withText);
    // Fewer glyphs than the string announces: the record would not match its count.
    if (withText && !at.complete) {
        // Only this call fails: the sticky error is not set here, and no font, clip or text record
        // has been written for the call yet.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    head.x = at.first.x;
    head.y = at.first.y;
    if (withText && fontRecord(r, font, at.baseline, head.font) != 0) return FALSE;
    head.foreground = solidColour(r, fore);
    // With a brush that is not solid, or none, both the rectangle and its flag are left out.
    if (opaque != nullptr && opaqueBrush != nullptr && opaqueBrush->iSolidColor != kNotSolid) {
        head.opaque = solidColour(r, opaqueBrush);
        head.flags |= journal::kTextOpaqueRect;
    }
    if (clipReference(r, clip, head.clip) != 0) return FALSE;
    return writeText(r, head, opaque, text, str != nullptr ? str->ulCharInc : 0, extra) == 0 ? TRUE : FALSE;
}

}  // namespace
}  // namespace jf

extern "C" BOOL jfTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                          BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL*, MIX mix) noexcept {
    return jf::recordText(surface, str, font, clip, extra, opaque, fore, opaqueBrush, mix);
}
