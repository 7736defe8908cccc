// Drawing a text record's string: in one call, glyph by glyph under a
// font's matrix, or in runs where a device font's extra characters take the
// substitute fonts the rendering host names for them.
#include "imposition/gdi_table.h"
#include "sheets/page_viewport.h"
#include "imposition/side_order.h"
#include "text/text_output.h"
#include "drawing/turning.h"

#include <render/private_escapes.h>
#include <win/strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

namespace player {
namespace {

// Fixed-point one for a run's direction: the cosine and sine are stored times 8192, and drawRuns
// divides it out again with MulDiv.
constexpr int kRunFactorOne = 8192;

// The buffer has room for the head and for one entry per substitution, because jpQuerySubstDetail
// hands the same bytes over as input and as output. The entries go out as zeros.
std::vector<BYTE> substQuery(const FontDef& def) {
    const std::size_t count = def.substitutions.size();
    std::vector<BYTE> b(kSubstQueryHeadBytes + kSubstDetailBytes * count);
    rk::SubstDetailQuery query;
    // The whole name array is copied below, so the two fields must be of one size.
    static_assert(sizeof def.font.lfFaceName == sizeof query.head.face.name);
    std::copy(std::begin(def.font.lfFaceName), std::end(def.font.lfFaceName), query.head.face.name);
    query.head.face.weight = def.font.lfWeight;
    query.head.face.italic = def.font.lfItalic;
    query.head.face.charSet = def.font.lfCharSet;
    query.head.count = static_cast<BYTE>(count);
    journal::ByteWriter out(b);
    journal::writeFixed(out, query);
    return b;
}

// The caller must keep at + kSubstDetailBytes within the buffer, since subspan does not check it.
// jpQuerySubstDetail does so by walking the same count substQuery sized the buffer for.
SubstDetail detailAt(const std::vector<BYTE>& b, std::size_t at) {
    rk::SubstDetailEntry entry;
    journal::ByteReader in(std::span<const BYTE>(b).subspan(at, kSubstDetailBytes));
    journal::readFixed(in, entry);
    SubstDetail d;
    d.character = entry.character;
    d.code = entry.code;
    // A name that fills its field may come without a terminator, so the loop ends at a zero or at
    // the field's end.
    for (char16_t c : entry.face.name) {
        if (c == 0) break;
        d.face.push_back(c);
    }
    if (d.face.size() == LF_FACESIZE) d.face.pop_back();  // room for the terminator
    d.weight = entry.face.weight;
    d.italic = entry.face.italic;
    d.charSet = entry.face.charSet;
    d.pitchAndFamily = entry.pitchAndFamily;
    d.trueTypeOnly = entry.trueTypeOnly;
    return d;
}

// Insertion sort. Entries for the same character keep the host's order, because the shift stops at
// an equal one, so detailFor finds the one answered first.
void sortByCharacter(std::vector<SubstDetail>& details) {
    for (std::size_t i = 1; i < details.size(); ++i) {
        SubstDetail d = std::move(details[i]);
        std::size_t j = i;
        for (; j > 0 && details[j - 1].character > d.character; --j) details[j] = std::move(details[j - 1]);
        details[j] = std::move(d);
    }
}

// The index of a character among the font's sorted substitution characters.
std::optional<std::size_t> substitutionIndex(const FontDef& def, WCHAR c) {
    // The search gives up at the first entry above c, which relies on ascending order: with 0x8140
    // and 0x8145 listed, 0x8142 stops at the second.
    for (std::size_t k = 0; k < def.substitutions.size() && def.substitutions[k] <= c; ++k)
        if (def.substitutions[k] == c) return k;
    return std::nullopt;
}

// Looked up by character and not by position, because the host may answer for fewer characters
// than were asked about, or in another order.
const SubstDetail* detailFor(const FontDef& def, WCHAR c) {
    for (const SubstDetail& d : def.details)
        if (d.character == c) return &d;
    return nullptr;
}

// Starts from the font's own LOGFONT, so its height and whatever else is not set here carry over.
// A -1 from the host keeps the font's own italic, weight or character set. drawRuns has the result
// deleted after the string.
HFONT substituteFont(PlayerContext& ctx, const FontDef& def, const SubstDetail& d, int escapement, int orientation) {
    LOGFONTW lf = def.font;
    if (d.italic != -1) lf.lfItalic = static_cast<BYTE>(d.italic);
    if (d.weight != -1) lf.lfWeight = d.weight;
    if (d.charSet != -1) lf.lfCharSet = static_cast<BYTE>(d.charSet);
    // Clearing the whole name first ends the copied one with a zero, as detailAt leaves at most
    // LF_FACESIZE - 1 characters.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    std::copy(d.face.begin(), d.face.end(), lf.lfFaceName);
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfPitchAndFamily = d.pitchAndFamily;
    lf.lfOutPrecision = d.trueTypeOnly ? OUT_TT_ONLY_PRECIS : OUT_STRING_PRECIS;
    return jpCreateFont(ctx, lf, def);
}

// Angles are in tenths of a degree; cx and sy are the step along x and y for one unit of advance,
// times kRunFactorOne. The defaults stay when no character gets a substitute, which is harmless:
// the string is then a single run at offset zero.
struct RunDirection {
    int escapement = 0, orientation = 0;
    int cx = kRunFactorOne, sy = 0;
};

RunDirection runDirection(const PlayerContext& ctx, const FontDef& def) {
    RunDirection r;
    r.orientation = (def.realisedAngle + def.font.lfOrientation) % 3600;
    r.escapement = (def.realisedAngle + def.font.lfEscapement) % 3600;
    int u = r.escapement;
    // On a half-turned page the runs step the opposite way unless the font has a matrix: an
    // escapement of 0 becomes -1800, so cx is -8192 and sy 0.
    if ((ctx.playFlags & kPlayHalfTurn) && !def.hasMatrix()) u -= 1800;
    // Negated because escapement counts counter-clockwise while y grows down the page: 900 gives
    // sy = -8192, so later runs start higher up.
    const double radians = -u / 10.0 * std::numbers::pi / 180.0;
    r.cx = static_cast<int>(std::cos(radians) * kRunFactorOne);
    r.sy = static_cast<int>(std::sin(radians) * kRunFactorOne);
    return r;
}

// Each character's slot (0: the font itself) with substituted codes put in;
// false when the string is drawn without substitution.
bool substitute(PlayerContext& ctx, FontDef& def, std::span<WCHAR> characters, std::vector<std::size_t>& slots,
                RunDirection& direction) {
    auto& fonts = ctx.fonts.substitutionFonts;
    // Slot 0 stands for the font itself, hence one more than the substitutions. The table is
    // shared by all fonts of the context and only grows here.
    if (fonts.size() < def.substitutions.size() + 1) fonts.resize(def.substitutions.size() + 1);
    // Slots are numbered per font, so a handle left from another font must not be taken for this
    // one's.
    std::fill(fonts.begin(), fonts.end(), nullptr);
    slots.assign(characters.size(), 0);
    // The codes go into a copy, so the lookups below see the recorded characters and a false
    // return leaves the string as it was.
    std::vector<WCHAR> replaced(characters.begin(), characters.end());
    bool first = true;
    for (std::size_t j = 0; j < characters.size(); ++j) {
        const auto k = substitutionIndex(def, characters[j]);
        if (!k) continue;
        // The host is asked when a string first needs an answer, and the flag keeps later strings
        // from asking again.
        if (!(def.flags & kFontDetailsFetched)) jpQuerySubstDetail(ctx, def);
        // No details means the host refused. This is met at the first extra character, before a
        // font has been made, so nothing needs deleting.
        if (def.details.empty()) return false;
        const SubstDetail* d = detailFor(def, characters[j]);
        if (!d) continue;  // the host named no substitute: drawn as it is
        if (first) direction = runDirection(ctx, def);
        first = false;
        // For A, B, an extra character, C, D with one substitution the slots are 0 0 1 0 0, which
        // drawRuns turns into three runs.
        slots[j] = *k + 1;
        replaced[j] = d->code;
        if (!fonts[*k + 1]) fonts[*k + 1] = substituteFont(ctx, def, *d, direction.escapement, direction.orientation);
    }
    std::copy(replaced.begin(), replaced.end(), characters.begin());
    return true;
}

// Call it once none of these fonts is selected, as GDI does not delete an object a DC holds. The
// handles are nulled so that a second call deletes nothing twice.
void deleteSubstituteFonts(PlayerContext& ctx) {
    for (HFONT& font : ctx.fonts.substitutionFonts) {
        if (font) ctx.gdi->deleteObject(font);
        font = nullptr;
    }
}

bool drawRuns(PlayerContext& ctx, FontDef& def, const journal::TextHead& head, std::span<const WCHAR> characters,
              UINT options, std::span<const INT> advances, const std::vector<std::size_t>& slots,
              const RunDirection& direction) {
    HGDIOBJ held = nullptr;
    bool ok = true;
    LONG before = 0;
    for (std::size_t start = 0; start < characters.size() && ok;) {
        std::size_t end = start + 1;
        while (end < characters.size() && slots[end] == slots[start]) ++end;
        // The start is worked out from the record's position and the whole advance so far, so
        // rounding does not add up from run to run. With advances 10, 20, 30 and a level
        // direction, runs split after the second and third start at +30 and +60.
        const int x = head.x + MulDiv(before, direction.cx, kRunFactorOne);
        const int y = head.y + MulDiv(before, direction.sy, kRunFactorOne);
        // A substitute that could not be made leaves the run in the font itself.
        HFONT font = slots[start] ? ctx.fonts.substitutionFonts[slots[start]] : nullptr;
        HGDIOBJ previous = ctx.gdi->selectObject(ctx.printerDC, font ? font : def.gdiFont());
        // Only the first selection returns what the DC held before; later ones return the font of
        // the run before.
        if (!held) held = previous;
        // An empty list is passed on as it is, since a subspan beyond its end would be undefined.
        const auto runAdvances = advances.empty() ? advances : advances.subspan(start, end - start);
        // Zero for each run, because x and y already include the advances before it.
        LONG sum = 0;
        ok = jpTextOutTransformed(&def, head, ctx, x, y, options, nullptr, characters.subspan(start, end - start),
                                  runAdvances, sum);
        for (INT a : runAdvances) before += a;
        start = end;
    }
    // The DC gets its old font back first, so that the substitutes are free to be deleted.
    if (held) ctx.gdi->selectObject(ctx.printerDC, held);
    deleteSubstituteFonts(ctx);
    return ok;
}

// The unit direction glyphs advance in: the recorded baseline, else (a
// one-glyph string records none) the matrix's x axis; turned with the page.
void advanceDirection(const PlayerContext& ctx, const FontDef& def, double& ux, double& uy) {
    const bool recorded = def.baseline[0] != 0 || def.baseline[1] != 0;
    double vx = recorded ? def.baseline[0] : def.matrix.eM11;
    double vy = recorded ? def.baseline[1] : def.matrix.eM12;
    if (jpPageTurned(ctx)) {
        // Kept because vx is overwritten before vy needs it. The direction (1, 0) becomes (0, -1)
        // with kPlayTurn90 and (0, 1) without.
        const double x = vx;
        vx = ctx.playFlags & kPlayTurn90 ? vy : -vy;
        vy = ctx.playFlags & kPlayTurn90 ? -x : x;
    }
    const double length = std::sqrt(vx * vx + vy * vy);
    // A direction without a usable length would make the division below meaningless, so the glyphs
    // run to the right.
    if (!std::isfinite(length) || length == 0) {
        ux = 1;
        uy = 0;
        return;
    }
    ux = vx / length;
    uy = vy / length;
}

// Each glyph is drawn at the origin and placed by the transform's translation. Advances are page
// units along the direction, not scaled by the matrix: from y = 200 going up, advances 5 and 6 put
// the next glyphs at 195 and 189. One advance is needed per character.
bool glyphByGlyph(const FontDef& def, PlayerContext& ctx, int x, int y, UINT options,
                  std::span<const WCHAR> characters, std::span<const INT> advances, LONG& advanceSum) {
    double ux = 1, uy = 0;
    advanceDirection(ctx, def, ux, uy);
    XFORM transform = def.matrix;
    bool ok = true;
    double acc = advanceSum;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        transform.eDx = static_cast<FLOAT>(acc * ux + x);
        transform.eDy = static_cast<FLOAT>(acc * uy + y);
        jpSetWorldTransform(ctx, &transform);
        // The &= still draws the glyphs after a failed one; the failure shows in the result.
        ok &= ctx.gdi->extTextOut(ctx.printerDC, 0, 0, options, nullptr, &characters[i], 1, nullptr) != FALSE;
        acc += advances[i];
    }
    advanceSum = static_cast<LONG>(acc);
    return ok;
}

}  // namespace

bool jpQuerySubstDetail(PlayerContext& ctx, FontDef& def) {
    // Set before the host is asked, so a refusal is remembered too and leaves the details empty.
    def.flags |= kFontDetailsFetched;
    def.details.clear();
    std::vector<BYTE> buffer = substQuery(def);
    const int size = static_cast<int>(buffer.size());
    auto* bytes = reinterpret_cast<LPSTR>(buffer.data());
    // An escape answers zero when it is not supported and a negative number on an error; the
    // buffer is not read in either case. An entry the host leaves untouched is still zero and so
    // names character 0.
    if (ctx.gdi->extEscape(ctx.printerDC, rk::HOSTESC_QUERY, size, bytes, size, bytes) <= 0) return false;
    for (std::size_t k = 0; k < def.substitutions.size(); ++k)
        def.details.push_back(detailAt(buffer, kSubstQueryHeadBytes + kSubstDetailBytes * k));
    sortByCharacter(def.details);
    return true;
}

bool jpDrawText(PlayerContext& ctx, FontDef* def, const journal::TextHead& head, std::span<WCHAR> characters,
                UINT options, std::span<const INT> advances) {
    if (characters.empty()) return true;
    std::vector<std::size_t> slots;
    RunDirection direction;
    // substitute comes last because it has effects: it may ask the host, make fonts and overwrite
    // the caller's characters with substitute codes.
    if (def && def->device() && !def->substitutions.empty() && substitute(ctx, *def, characters, slots, direction))
        return drawRuns(ctx, *def, head, characters, options, advances, slots, direction);
    LONG sum = 0;
    return jpTextOutTransformed(def, head, ctx, head.x, head.y, options, nullptr, characters, advances, sum);
}

bool jpTextOutTransformed(const FontDef* def, const journal::TextHead&, PlayerContext& ctx, int x, int y,
                          UINT options, const RECT* rect, std::span<const WCHAR> characters,
                          std::span<const INT> advances, LONG& advanceSum) {
    const UINT count = static_cast<UINT>(characters.size());
    // Without a matrix GDI places the string itself from x, y and the advances, and advanceSum is
    // left alone.
    if (!def || !def->hasMatrix())
        return ctx.gdi->extTextOut(ctx.printerDC, x, y, options, rect, characters.data(), count,
                                   advances.empty() ? nullptr : advances.data()) != FALSE;
    bool ok = true;
    if (advances.empty()) {
        XFORM transform = def->matrix;
        // The position goes into the translation and the string is drawn at 0, 0; passed as
        // coordinates, it would be put through the matrix as well.
        transform.eDx = static_cast<FLOAT>(x);
        transform.eDy = static_cast<FLOAT>(y);
        jpSetWorldTransform(ctx, &transform);
        ok = ctx.gdi->extTextOut(ctx.printerDC, 0, 0, options, rect, characters.data(), count, nullptr) != FALSE;
    } else {
        ok = glyphByGlyph(*def, ctx, x, y, options, characters, advances, advanceSum);
    }
    // Null takes the matrix off again, so that what is drawn next is in page coordinates.
    jpSetWorldTransform(ctx, nullptr);
    return ok;
}

}  // namespace player
