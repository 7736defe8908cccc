// The font record writer: metrics, weight and style, the transform test,
// and the characters a device font cannot print.
#include "text/font_records.h"

#include "job/build_config.h"
#include "job/journal_output.h"
#include "job/object_caches.h"

#include <finishing/private_heap.h>
#include <journal/records.h>
#include <render/private_escapes.h>
#include <win/errors.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace jf {
namespace {

// Turns an engine font into a journal font record. The metrics and names come from its IFIMETRICS,
// and the transform is reduced to a height, a width and a baseline vector, or the matrix itself is
// kept where these cannot describe it. For a device font the rendering host also lists the
// characters the printer lacks. fontRecord drives this: a known face returns its cached offset,
// otherwise the head is filled, the record is built in a fixed buffer and then appended. A record
// captured outside the journal gets offset 0 and is not cached.
constexpr WORD kSimulatedBold = 300;
constexpr WORD kHeaviest = 1000;
constexpr WORD kSelectionBits = 0x7F;
constexpr BYTE kPrecisionTrueType = 4;
constexpr BYTE kPrecisionBitmap = 8;
constexpr BYTE kClipRightHanded = 0x10;
constexpr double kGeneralTolerance = 0.01;
// The stretch test compares the images of this length along both axes.
constexpr double kStretchProbe = 2048.0;
constexpr std::size_t kMostNameChars = 255;  // a byte-sized length

// The substitution query buffer: {WCHAR face[32], i32 weight, i32 italic,
// i32 character set, byte capacity, byte count, u16 characters[capacity]}.
constexpr std::size_t kQueryFaceChars = 32;
// The face takes 32 * 2 = 64 bytes, three 4-byte fields reach 76, and the two single bytes put the
// characters at 78.
constexpr std::size_t kQueryWeightAt = 64;
constexpr std::size_t kQueryItalicAt = 68;
constexpr std::size_t kQueryCharSetAt = 72;
constexpr std::size_t kQueryCapacityAt = 76;
constexpr std::size_t kQueryCountAt = 77;
constexpr std::size_t kQueryCharactersAt = 78;
constexpr DWORD kMostSubstitutions = 255;

// The largest record: the head, two names and the substitutions of
// byte-sized counts, the four floats.
constexpr std::size_t kMostFontRecordBytes =
    journal::fixedSize<journal::FontHead>() + 3 * kMostNameChars * sizeof(WCHAR) + 4 * sizeof(float);

// Casting a double outside LONG's range is undefined, so the value is clamped first. Halves round
// away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG clampedLong(double value) {
    if (!(value == value)) return 0;  // NaN
    constexpr double low = std::numeric_limits<LONG>::min(), high = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::lround(std::clamp(value, low, high)));
}

// The nearest integer to the square root of x.
std::uint64_t roundedRoot(std::uint64_t x) {
    // A double holds 53 bits, so the root of a large x can be slightly off. The two loops move r
    // to the exact whole part.
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(x)));
    while (r > 0 && r * r > x) --r;
    while ((r + 1) * (r + 1) <= x) ++r;
    // The root lies above r + 0.5 exactly when x - r * r exceeds r. With r = 2, x = 6 leaves 2 and
    // stays at 2, while x = 7 leaves 3 and becomes 3.
    return x - r * r > r ? r + 1 : r;
}

// Widened before abs because the lowest LONG has no positive counterpart in 32 bits. The sum of
// squares is at most 2^63 and fits, and the length is then held to LONG's maximum.
LONG roundedLength(LONG x, LONG y) {
    const std::uint64_t ax = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(x)));
    const std::uint64_t ay = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(y)));
    const std::uint64_t length = roundedRoot(ax * ax + ay * ay);
    return static_cast<LONG>(std::min<std::uint64_t>(length, std::numeric_limits<LONG>::max()));
}

// The image of the vector (x, y), without the matrix's offset.
struct Vector {
    LONG x, y;
};
Vector image(const XFORML& m, double x, double y) {
    return {clampedLong(x * m.eM11 + y * m.eM21), clampedLong(x * m.eM12 + y * m.eM22)};
}

// Compares sizes across the axes, so a quarter turn or a mirror image is no stretch. Factors 2 and
// 1 give 4096 against 2048 and are one. Differences that vanish in rounding to whole units are
// ignored.
bool stretched(const XFORML& m) {
    const Vector e = image(m, 0, kStretchProbe), f = image(m, kStretchProbe, 0);
    return std::llabs(e.x) != std::llabs(f.y) || std::llabs(e.y) != std::llabs(f.x);
}

XFORML fontMatrix(FONTOBJ* font) {
    // The identity stays in force when the font has no transform or it cannot be read.
    XFORML m{1, 0, 0, 1, 0, 0};
    if (XFORMOBJ* transform = FONTOBJ_pxoGetXform(font)) {
        XFORML read{};
        if (XFORMOBJ_iGetXform(transform, &read) != DDI_ERROR_XFORM) m = read;
    }
    return m;
}

BYTE outputPrecision(const FONTOBJ& font) {
    if (font.flFontType & FO_TYPE_TRUETYPE) return kPrecisionTrueType;
    if (font.flFontType & FO_TYPE_RASTER) return kPrecisionBitmap;
    return 0;
}

// The buffer of the substitution queries, made once a job from the count the
// rendering host gives; null when the queries are off.
BYTE* substitutionBuffer(const Recording& r) {
    JfJobState& state = *r.state;
    if (state.substitutionBuffer != nullptr || !state.substitutionAllowed) return state.substitutionBuffer;
    DWORD count = 0;
    if (renderQuery(r.pdev->pHostObject, r.pdev, r.pdev->pDevmode, rk::kQuerySubstCount, &count) != 1 ||
        count == 0) {
        // One failed or empty count query turns substitution queries off for the rest of the job.
        state.substitutionAllowed = 0;
        return nullptr;
    }
    const DWORD capacity = std::min(count, kMostSubstitutions);
    auto* buffer = static_cast<BYTE*>(jfHeapAlloc(kQueryCharactersAt + capacity * sizeof(WCHAR)));
    if (buffer == nullptr) {
        setStickyError(state, ERROR_OUTOFMEMORY);
        return nullptr;
    }
    state.substitutionBuffer = buffer;
    state.substitutionCapacity = static_cast<BYTE>(capacity);
    return buffer;
}

// The device font's characters the printer lacks, as the rendering host
// lists them; none when it does not answer.
std::size_t substitutions(const Recording& r, const journal::FontHead& head, std::u16string_view family,
                          std::array<WORD, kMostSubstitutions>& out) {
    BYTE* buffer = substitutionBuffer(r);
    if (buffer == nullptr) return 0;
    const BYTE capacity = r.state->substitutionCapacity;
    // The buffer is shared by the fonts of a job, so a longer name from an earlier query must not
    // show behind a shorter one. The zeros also end the name, which is cut to 31 characters.
    std::memset(buffer, 0, kQueryCharactersAt + std::size_t{capacity} * sizeof(WCHAR));
    const std::u16string_view face = cutName(family, kQueryFaceChars - 1);
    std::memcpy(buffer, face.data(), face.size() * sizeof(WCHAR));
    storeDword({buffer, kQueryCharactersAt}, kQueryWeightAt, head.weight);
    storeDword({buffer, kQueryCharactersAt}, kQueryItalicAt, head.style & 1u);
    storeDword({buffer, kQueryCharactersAt}, kQueryCharSetAt, head.charSet);
    buffer[kQueryCapacityAt] = capacity;
    buffer[kQueryCountAt] = 0;
    if (renderQuery(r.pdev->pHostObject, r.pdev, r.pdev->pDevmode, rk::kQuerySubstList, buffer) != 1) return 0;
    // The host's count is held to the capacity so that the loop stays inside the buffer.
    const std::size_t count = std::min(capacity, buffer[kQueryCountAt]);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<WORD>(buffer[kQueryCharactersAt + 2 * i] | buffer[kQueryCharactersAt + 2 * i + 1] << 8);
    return count;
}

void writeName(journal::ByteWriter& out, std::u16string_view name) {
    for (char16_t c : name) out(static_cast<WORD>(c));
}

// Writes the record built in body, its own offset first; 0 as own offset in capture mode.
DWORD appendFontRecord(const Recording& r, std::span<BYTE> body, DWORD& own) {
    if (DWORD error = jfBeginRecord(r.pdev, journal::kRecordFont)) return error;
    // Read after jfBeginRecord has moved the offset on by one, so taking 1 off gives the record's
    // start. It must be stored in the body before the body is appended.
    own = r.state->captureMode ? 0 : r.state->journalOffset - 1;
    storeDword(body, 0, own);
    return appendBytes(r, body.data(), body.size());
}

}  // namespace

std::u16string_view metricsName(const IFIMETRICS& ifi, PTRDIFF offset) noexcept {
    if (offset <= 0 || static_cast<std::uint64_t>(offset) >= ifi.cjThis) return {};
    const auto* text = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&ifi) + offset);
    // The structure's size bounds the search, so a name without a terminator ends there: cjThis
    // 100 and offset 90 allow at most 5 characters.
    const std::size_t most = (ifi.cjThis - static_cast<std::size_t>(offset)) / sizeof(WCHAR);
    std::size_t n = 0;
    while (n < most && text[n] != 0) ++n;
    return {text, n};
}

std::u16string_view cutName(std::u16string_view name, std::size_t chars) noexcept {
    if (name.size() <= chars) return name;
    // Never splits a surrogate pair: if the last character kept would be a high surrogate, the cut
    // moves one earlier, for instance from 31 to 30.
    if (chars > 0 && name[chars - 1] >= 0xD800 && name[chars - 1] <= 0xDBFF) --chars;
    return name.substr(0, chars);
}

FontTransform fontTransform(const XFORML& m, LONG unitsPerEm, LONG averageCharWidth) noexcept {
    FontTransform t;
    const Vector a = image(m, averageCharWidth, 0);
    const LONG length = roundedLength(a.x, a.y);
    const bool stretch = stretched(m);
    // A zero-length average width gives no baseline direction: only the
    // matrix itself can describe the font.
    t.general = length == 0;
    if (!t.general) {
        // The cosine and sine of the baseline's angle. The y axis points down, hence the minus
        // sign.
        const double c = static_cast<double>(a.x) / length, s = -static_cast<double>(a.y) / length;
        const double p = c * m.eM12 + s * m.eM11, q = c * m.eM22 + s * m.eM21;
        const double rr = c * m.eM11 - s * m.eM12, ss = c * m.eM21 - s * m.eM22;
        // With the baseline's turn undone, a plain font leaves scaling that is not negative along
        // both axes and almost nothing across them. A pure rotation passes, while a shear of eM21
        // = 0.5 on the identity gives ss = 0.5 and needs the matrix.
        t.general = rr < 0 || std::fabs(p) > kGeneralTolerance || std::fabs(ss) > kGeneralTolerance || q < 0;
    }
    if (t.general) {
        // These stay in the font's own units because the matrix is written beside them.
        t.emHeight = unitsPerEm;
        t.averageVector[0] = averageCharWidth;
        t.averageVector[1] = 0;
        t.averageWidth = stretch ? averageCharWidth : 0;
        return t;
    }
    const Vector em = image(m, 0, unitsPerEm);
    // For 2048 units and a scale of 0.02 the height is 40.96, rounded to 41.
    t.emHeight = roundedLength(em.x, em.y);
    t.averageVector[0] = a.x;
    t.averageVector[1] = a.y;
    t.averageWidth = stretch ? length : 0;
    return t;
}

DWORD fontRecord(const Recording& r, FONTOBJ* font, POINTL baseline, DWORD& reference) noexcept {
    JfJobState& state = *r.state;
    reference = 0;
    if (font == nullptr) return ERROR_INVALID_PARAMETER;
    // An iUniq of 0 does not identify a face, so such a font is recorded anew on each call.
    if (font->iUniq != 0) {
        if (DWORD known = cacheFind(state, kCacheFontsByFace, font->iUniq, nullptr, 0)) {
            reference = known;
            return 0;
        }
    }
    const IFIMETRICS* ifi = FONTOBJ_pifi(font);
    if (ifi == nullptr) return ERROR_INVALID_PARAMETER;

    journal::FontHead head;
    // Settled before the font record begins, because the head carries the file's offset. A failure
    // shows in the sticky error, which is tested next.
    head.trueTypeFile = state.captureMode ? 0 : trueTypeFileReference(r, font, *ifi);
    if (state.stickyError != 0) return state.stickyError;
    const XFORML matrix = fontMatrix(font);
    const FontTransform t = fontTransform(matrix, ifi->fwdUnitsPerEm, ifi->fwdAveCharWidth);
    head.emHeight = t.emHeight;
    head.averageWidth = t.averageWidth;
    head.baseline[0] = baseline.x;
    head.baseline[1] = baseline.y;
    head.averageVector[0] = t.averageVector[0];
    head.averageVector[1] = t.averageVector[1];
    head.weight = ifi->usWinWeight;
    // Simulated bold turns 700 into 1000, and 800 also ends at 1000 instead of 1100.
    if (font->flFontType & FO_SIM_BOLD) head.weight = static_cast<WORD>(std::min<DWORD>(head.weight + kSimulatedBold, kHeaviest));
    head.style = static_cast<WORD>((ifi->fsSelection & kSelectionBits) | ((font->flFontType & FO_SIM_ITALIC) ? 1 : 0));
    head.charSet = ifi->jWinCharSet;
    head.outPrecision = outputPrecision(*font);
    head.clipPrecision = (ifi->flInfo & FM_INFO_RIGHT_HANDED) ? kClipRightHanded : 0;
    head.pitchAndFamily = ifi->jWinPitchAndFamily;
    const std::u16string_view family = cutName(metricsName(*ifi, ifi->dpwszFamilyName), kMostNameChars);
    const std::u16string_view unique = cutName(metricsName(*ifi, ifi->dpwszUniqueName), kMostNameChars);
    head.familyChars = static_cast<BYTE>(family.size());
    head.uniqueNameChars = static_cast<BYTE>(unique.size());
    head.deviceFont = (font->flFontType & FO_TYPE_DEVICE) ? 1 : 0;
    head.hasTransform = t.general ? 1 : 0;
    std::array<WORD, kMostSubstitutions> extra{};
    // Must follow the fields above, because the query reads the weight, style and character set
    // from the head.
    if (head.deviceFont) head.substitutionCount = static_cast<BYTE>(substitutions(r, head, family, extra));
    if (state.stickyError != 0) return state.stickyError;

    std::array<BYTE, kMostFontRecordBytes> bytes{};
    journal::ByteWriter out(bytes);
    journal::writeFixed(out, head);
    writeName(out, family);
    // The counts and hasTransform in the head tell a reader what follows it, so this order of
    // family name, substitutions, matrix and unique name must stay.
    for (std::size_t i = 0; i < head.substitutionCount; ++i) out(extra[i]);
    if (t.general) out(matrix.eM11), out(matrix.eM12), out(matrix.eM21), out(matrix.eM22);
    writeName(out, unique);
    DWORD own = 0;
    if (DWORD error = appendFontRecord(r, std::span<BYTE>(bytes).first(out.position()), own)) return error;
    reference = own;
    // A captured record is not cached: its offset 0 could not serve later text, so the face gets a
    // full record once the journal runs.
    if (own == 0) return 0;
    const bool cached = font->iUniq != 0 ? cacheInsert(state, kCacheFontsByFace, font->iUniq, nullptr, 0, own)
                                         : cacheInsert(state, kCacheFontsByRecord, own, nullptr, 0, own);
    return cached ? 0 : state.stickyError;
}

}  // namespace jf
