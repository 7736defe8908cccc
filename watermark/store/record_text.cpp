/*
 * Turns one stored watermark line into a WatermarkRecord and back, and moves that record to and
 * from the editor's structure. Parsing first cuts the value at its commas and refuses it whole
 * when too few are there; after that each field is judged alone, and an unusable one leaves what
 * the record already held. A caller therefore fills the record before parsing, for instance with
 * the built-in one. Formatting writes the fields in the order parsing expects. No state is kept
 * between calls, and the output buffers belong to the caller.
 */
#include "store/record_text.h"

#include <win/strings.h>

#include <algorithm>
#include <limits>

namespace wm {
namespace {

// Held as long long so that kLongMax + 1 in parseDigits can be formed without overflow.
constexpr long long kLongMax = std::numeric_limits<LONG>::max();
constexpr long long kLongMin = std::numeric_limits<LONG>::min();

constexpr int kFieldCount = 12;
constexpr int kCommaCount = kFieldCount - 1;

// [begin, end) of one field in the value.
struct Field {
    // Both pointers point into the caller's string: nothing is copied or terminated here, so a
    // Field is usable only while that string lives.
    const WCHAR* begin;
    const WCHAR* end;
};

// The eleven fields before the text and the text, or false when the value
// has fewer than eleven commas.
bool splitFields(const WCHAR* value, Field (&fields)[kFieldCount]) {
    const WCHAR* start = value;
    for (int i = 0; i < kCommaCount; ++i) {
        const WCHAR* comma = start;
        while (*comma != 0 && *comma != u',') ++comma;
        // The fields found so far are already filled in, so a caller must ignore the array on
        // false. "0,0,0" ends here at i = 2.
        if (*comma == 0) return false;
        fields[i] = {start, comma};
        start = comma + 1;
    }
    const WCHAR* end = start;
    while (*end != 0) ++end;
    // The last field runs to the terminator, which is why a text such as "A, B" keeps its comma.
    fields[kCommaCount] = {start, end};
    return true;
}

// Digits only (one leading "-" when negative values are allowed),
// saturating at LONG's limits; nothing for an empty field or another character.
bool parseDigits(const Field& f, bool allowMinus, LONG& out) {
    const WCHAR* p = f.begin;
    const bool negative = allowMinus && p != f.end && *p == u'-';
    if (negative) ++p;
    if (p == f.end) return false;
    long long value = 0;
    for (; p != f.end; ++p) {
        if (*p < u'0' || *p > u'9') return false;
        // Capping at each digit keeps a long run of digits from overflowing. The cap is
        // 2147483648, one above LONG's maximum, so that "-2147483648" still comes out exact; the
        // clamp below brings the positive case down to 2147483647.
        value = std::min<long long>(value * 10 + (*p - u'0'), kLongMax + 1);
    }
    if (negative) value = -value;
    out = static_cast<LONG>(std::clamp<long long>(value, kLongMin, kLongMax));
    return true;
}

// A field's number when it lies in [low, high]; else `out` keeps its value.
void takeNumber(const Field& f, bool allowMinus, LONG low, LONG high, LONG& out) {
    LONG value = 0;
    if (parseDigits(f, allowMinus, value) && value >= low && value <= high) out = value;
}

// Tested before copyField so that an overlong field is refused whole instead of being cut.
bool fits(const Field& f, long long low, long long high) {
    const long long n = f.end - f.begin;
    return n >= low && n <= high;
}

// `out` needs room for limit + 1 characters, the last for the terminator.
void copyField(const Field& f, WCHAR* out, int limit) {
    const int n = static_cast<int>(std::min<long long>(f.end - f.begin, limit));
    std::copy(f.begin, f.begin + n, out);
    out[n] = 0;
}

// A longer source is cut at `limit`; `to` needs limit + 1 characters.
void copyText(const WCHAR* from, WCHAR* to, int limit) {
    int n = 0;
    while (n < limit && from[n] != 0) {
        to[n] = from[n];
        ++n;
    }
    to[n] = 0;
}

// Appends `text` to `out` within kValueChars characters.
void append(WCHAR* out, int& used, const WCHAR* text) {
    while (*text != 0 && used < kValueChars - 1) out[used++] = *text++;
    out[used] = 0;
}

void appendNumber(WCHAR* out, int& used, LONG value) {
    // The longest output, "-2147483648,", takes 12 characters and a terminator.
    WCHAR digits[16];
    wsprintfW(digits, u"%ld,", value);
    append(out, used, digits);
}

}  // namespace

LONG wmParseNumber(const WCHAR* digits) noexcept {
    if (digits == nullptr) return 0;
    long long value = 0;
    // Stops at the first character that is no digit, so "7,8" gives 7 and "-5" gives 0.
    for (const WCHAR* p = digits; *p >= u'0' && *p <= u'9'; ++p)
        value = std::min<long long>(value * 10 + (*p - u'0'), kLongMax);
    return static_cast<LONG>(value);
}

WatermarkRecord wmBuiltInRecord(const WCHAR* face) noexcept {
    WatermarkRecord r{};
    r.iCharSet = 1;
    r.iSize = 72;
    copyText(face != nullptr && face[0] != 0 ? face : u"Arial", r.szFace, kFaceChars);
    return r;
}

bool wmParseRecord(const WCHAR* value, LONG halfExtent, LONG sizeLimit, WatermarkRecord& out) noexcept {
    Field f[kFieldCount];
    if (value == nullptr || !splitFields(value, f)) return false;
    // A negative extent counts as 0, which leaves 0 as the one accepted position.
    const LONG half = std::max<LONG>(halfExtent, 0);
    takeNumber(f[0], true, -half, half, out.x);
    takeNumber(f[1], true, -half, half, out.y);
    takeNumber(f[2], false, 0, 255, out.iRed);
    takeNumber(f[3], false, 0, 255, out.iGreen);
    takeNumber(f[4], false, 0, 255, out.iBlue);
    takeNumber(f[5], false, 0, 3599, out.iAngle);
    takeNumber(f[6], false, 0, 1000, out.iWeight);
    takeNumber(f[7], false, 0, 1, out.fItalic);
    takeNumber(f[8], false, 0, 255, out.iCharSet);
    // Raising the limit to at least 1 keeps the range from being empty.
    takeNumber(f[9], false, 1, std::max<LONG>(sizeLimit, 1), out.iSize);
    // The minimum of 1 makes an empty face keep the default, while an empty text below is accepted
    // and replaces what `out` held.
    if (fits(f[10], 1, kFaceChars)) copyField(f[10], out.szFace, kFaceChars);
    if (fits(f[11], 0, kTextChars)) copyField(f[11], out.szText, kTextChars);
    return true;
}

void wmFormatRecord(const WatermarkRecord& r, WCHAR* out) noexcept {
    int used = 0;
    out[0] = 0;
    // The order must match f[0] to f[9] in wmParseRecord. Ranges are not checked here: a size of 0
    // is written as it is, and parsing then refuses it.
    for (LONG v : {r.x, r.y, r.iRed, r.iGreen, r.iBlue, r.iAngle, r.iWeight, r.fItalic, r.iCharSet, r.iSize})
        appendNumber(out, used, v);
    append(out, used, r.szFace);
    append(out, used, u",");
    append(out, used, r.szText);
}

void wmRecordText(const WCHAR* value, WCHAR* text) noexcept {
    Field f[kFieldCount];
    // Emptied first, so each way of failing below leaves an empty text.
    text[0] = 0;
    if (value != nullptr && splitFields(value, f) && fits(f[11], 0, kTextChars)) copyField(f[11], text, kTextChars);
}

// Mirrors wmRecordIntoEditor field by field; a field added to the record has to be added to both.
WatermarkRecord wmRecordOfEditor(const WatermarkEditorRecord& e) noexcept {
    WatermarkRecord r{};
    copyText(e.szText, r.szText, kTextChars);
    copyText(e.szFace, r.szFace, kRecordFaceChars - 1);
    r.iSize = e.iSize;
    r.iCharSet = e.iCharSet;
    r.fItalic = e.fItalic;
    r.iWeight = e.iWeight;
    r.iRed = e.iRed;
    r.iGreen = e.iGreen;
    r.iBlue = e.iBlue;
    r.iAngle = e.iAngle;
    r.x = e.x;
    r.y = e.y;
    return r;
}

// Writes the record part alone, so the editor's file name and dirty flag survive.
void wmRecordIntoEditor(const WatermarkRecord& r, WatermarkEditorRecord& e) noexcept {
    copyText(r.szText, e.szText, kTextChars);
    copyText(r.szFace, e.szFace, kRecordFaceChars - 1);
    e.iSize = r.iSize;
    e.iCharSet = r.iCharSet;
    e.fItalic = r.fItalic;
    e.iWeight = r.iWeight;
    e.iRed = r.iRed;
    e.iGreen = r.iGreen;
    e.iBlue = r.iBlue;
    e.iAngle = r.iAngle;
    e.x = r.x;
    e.y = r.y;
}

}  // namespace wm
