// Font records (types 11 and 10) into font definitions, and the TrueType
// file records (type 31) that are read only when a font names them.
#include "reader/file_access.h"
#include "text/fonts.h"
#include "reader/journal_reader.h"

#include <journal/records.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace player {
namespace {

using journal::FontHead;

// Tested against the low byte of the recorded style; its other bits are not used.
constexpr BYTE kStyleItalic = 0x01, kStyleUnderline = 0x02, kStyleStrikeOut = 0x10;

// The bytes after the header, in the order the recorder writes them.
struct FontBody {
    std::u16string face;
    std::vector<WORD> substitutions;
    // eM11, eM12, eM21 and eM22 in that order; left zero when the record has no transform.
    float matrix[4] = {};
    std::u16string fullName;
};

// Must agree with what readBody takes, since jpPlayFont also uses it to pass over a body. With 11
// family characters, no substitutions, a transform and 16 unique name characters it is 22 + 0 + 16
// + 32 = 70.
std::uint64_t bodyBytes(const FontHead& head) {
    return 2u * head.familyChars + 2u * head.substitutionCount + (head.hasTransform ? 16u : 0u) +
           2u * head.uniqueNameChars;
}

// Reads the whole body at once and then splits it, so the journal stands behind the record before
// any field is parsed.
bool readBody(PlayerContext& ctx, const FontHead& head, FontBody& body) {
    std::vector<BYTE> bytes;
    if (!jpReadBytes(ctx, bodyBytes(head), bytes)) return false;
    journal::ByteReader in(bytes);
    body.face = jpTextOf(in.bytes(2u * head.familyChars));
    body.substitutions.resize(head.substitutionCount);
    for (WORD& c : body.substitutions) in(c);
    if (head.hasTransform) in(body.matrix);
    body.fullName = jpTextOf(in.bytes(2u * head.uniqueNameChars));
    return in.ok();
}

// Insertion sort: 5 3 4 becomes 3 5 4, then 3 4 5. Duplicates are kept.
void sortAscending(std::vector<WORD>& characters) {
    for (std::size_t i = 1; i < characters.size(); ++i) {
        const WORD c = characters[i];
        std::size_t j = i;
        for (; j > 0 && characters[j - 1] > c; --j) characters[j] = characters[j - 1];
        characters[j] = c;
    }
}

// The matrix is used only when the head says there is a transform, and must be filled in by then.
LOGFONTW logicalFont(const FontHead& head, const FontBody& body, const XFORM& matrix) {
    LOGFONTW lf{};
    // A negative height asks GDI for the em height, not the cell height.
    lf.lfHeight = -head.emHeight;
    lf.lfWidth = head.averageWidth;
    lf.lfOrientation = jpVectorAngle(head.averageVector[0], head.averageVector[1]);
    // Copies, because jpInverseMap writes its result over its arguments.
    LONG bx = head.baseline[0], by = head.baseline[1];
    if (head.hasTransform && (bx != 0 || by != 0)) jpInverseMap(matrix, bx, by);
    // A baseline that gives no direction (none recorded, or none left by
    // the inverse) runs along the orientation.
    lf.lfEscapement = bx == 0 && by == 0 ? lf.lfOrientation : jpVectorAngle(bx, by);
    lf.lfWeight = head.weight;
    const BYTE style = static_cast<BYTE>(head.style);
    lf.lfItalic = style & kStyleItalic ? 1 : 0;
    lf.lfUnderline = style & kStyleUnderline ? 1 : 0;
    lf.lfStrikeOut = style & kStyleStrikeOut ? 1 : 0;
    lf.lfCharSet = head.charSet;
    lf.lfOutPrecision = head.outPrecision;
    lf.lfClipPrecision = head.clipPrecision;
    lf.lfQuality = head.quality;
    lf.lfPitchAndFamily = head.pitchAndFamily;
    // At most 31 characters; the zeroed structure supplies the closing NUL.
    std::copy_n(body.face.begin(), std::min<std::size_t>(body.face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    return lf;
}

void setFaceName(LOGFONTW& lf, const std::u16string& face) {
    // Without the clearing, a shorter name would keep the old one's tail: ~AAAA over DejaVu Sans
    // would read "~AAAAu Sans".
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
    std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
}

// The embedded file the font names, read and installed on its first use (a
// file record names nothing, so this load nests one deeper than the font's
// at most; a font that names itself is refused). Answers the full name the
// realised font must show.
std::u16string useTrueTypeFile(PlayerContext& ctx, DWORD reference, LOGFONTW& lf, const std::u16string& recorded) {
    lf.lfClipPrecision |= CLIP_EMBEDDED;
    // Fonts that name the same file record share one definition, so the file is installed by the
    // first of them only.
    auto* file = jpObjectFindAs<InstalledFontFile>(ctx, kObjectFontFile, reference);
    if (!file) {
        file = jpObjectCreateAs<InstalledFontFile>(ctx, kObjectFontFile, reference);
        if (!file) return ctx.fail(), recorded;
        // Set before the load, so that the face below is the recorded one if the load is refused.
        file->face = lf.lfFaceName;
        if (ObjectLoad load(ctx, reference); load) jpInstallTrueTypeFile(ctx, reference, lf, *file);
    }
    setFaceName(lf, file->face);
    // jpCreateFont compares this name with the realised font's. A file that was not installed
    // leaves the recorded name to compare with.
    return file->installed ? file->fullName : recorded;
}

// The default font lives under key 0 and is created once; a repeated record changes nothing.
int defaultFont(PlayerContext& ctx) {
    if (!jpObjectFind(ctx, kObjectFont, 0) && !jpObjectCreateAs<FontDef>(ctx, kObjectFont, 0)) return ctx.fail();
    return ctx.error();
}

}  // namespace

// Tenths of a degree, counterclockwise, with y growing downwards: (1, -1) gives 450 and (0, -1)
// gives 900. The zero vector answers 2700, so logicalFont tests for an empty baseline itself.
int jpVectorAngle(LONG x, LONG y) {
    if (x == 0) return y < 0 ? 900 : 2700;
    if (y == 0) return x > 0 ? 0 : 1800;
    int angle = static_cast<int>(std::atan2(-static_cast<double>(y), static_cast<double>(x)) * 572.9577951 + 0.5);
    return angle < 0 ? angle + 3600 : angle;
}

// Finds the point that the matrix, without its translation, maps to x, y. For the matrix 0, 2, -2,
// 0 and the point (0, 4) the determinant is 4, g is 8 / 4 = 2 and ny is 0, giving (2, 0).
void jpInverseMap(const XFORM& m, LONG& x, LONG& y) {
    const double a = m.eM11, b = m.eM12, c = m.eM21, d = m.eM22;
    const auto fits = [](double v) {
        // The cast truncates towards zero, so anything less than one beyond either limit still
        // fits. Infinities and NaN do not.
        return std::isfinite(v) && v > std::numeric_limits<LONG>::min() - 1.0 && v < std::numeric_limits<LONG>::max() + 1.0;
    };
    const double determinant = d * a - c * b;
    // The second coordinate is solved from the equation with the larger coefficient, which avoids
    // dividing by a zero or very small one.
    const double divisor = std::fabs(d) < std::fabs(c) ? c : d;
    double g = 0, ny = 0;
    if (determinant != 0 && divisor != 0) {
        g = (d * x - c * y) / determinant;
        ny = std::fabs(d) < std::fabs(c) ? (x - g * a) / c : (y - g * b) / d;
    }
    if (determinant == 0 || divisor == 0 || !fits(g) || !fits(ny)) {
        // Zero stands for no answer; logicalFont then uses the orientation.
        x = y = 0;
        return;
    }
    x = static_cast<LONG>(g);
    y = static_cast<LONG>(ny);
}

int jpPlayFont(PlayerContext& ctx, BYTE type) {
    if (type == journal::kRecordDefaultFont) return defaultFont(ctx);
    FontHead head;
    if (!jpReadPart(ctx, head)) return ctx.error();
    // jpSelectFont adds the same position to a text record's reference, so both arrive at one key.
    const DWORD key = head.ownOffset + ctx.fontDownloadPosition;
    // The font may have been loaded earlier on demand by a text record. Its body is still read, to
    // bring the journal to the next record.
    if (jpObjectFind(ctx, kObjectFont, key)) {
        std::vector<BYTE> skipped;
        jpReadBytes(ctx, bodyBytes(head), skipped);
        return ctx.error();
    }
    FontBody body;
    // Grows to the largest count seen plus one and never shrinks here; jpFreeFonts sets it back to
    // three.
    if (ctx.fonts.substitutionFonts.size() < head.substitutionCount + 1u)
        ctx.fonts.substitutionFonts.resize(head.substitutionCount + 1u);
    // Comes before the definition is created, so a body cut short leaves no half-filled font
    // behind.
    if (!readBody(ctx, head, body)) return ctx.fail();
    auto* def = jpObjectCreateAs<FontDef>(ctx, kObjectFont, key);
    if (!def) return ctx.fail();
    if (head.hasTransform) {
        def->flags |= kFontHasMatrix;
        def->matrix = XFORM{body.matrix[0], body.matrix[1], body.matrix[2], body.matrix[3], 0, 0};
    }
    def->font = logicalFont(head, body, def->matrix);
    def->fullName = body.fullName;
    // Also changes the face and clip precision in def->font, so the logical font has to be
    // complete first.
    if (head.trueTypeFile != 0) def->fullName = useTrueTypeFile(ctx, head.trueTypeFile, def->font, body.fullName);
    if (head.deviceFont) {
        def->flags |= kFontDevice;
        def->substitutions = std::move(body.substitutions);
        sortAscending(def->substitutions);
    }
    // Kept as recorded, not mapped back through the matrix as for the escapement.
    def->baseline[0] = head.baseline[0];
    def->baseline[1] = head.baseline[1];
    // A failure in useTrueTypeFile shows only in the context, and is reported from here.
    return ctx.error();
}

int jpSkipTrueTypeFile(PlayerContext& ctx) {
    DWORD ownOffset = 0, length = 0;
    if (!jpReadValue(ctx, ownOffset) || !jpReadValue(ctx, length)) return ctx.error();
    // The length is checked against what is left before seeking, as a seek past the end of a file
    // succeeds.
    if (length > jpBytesLeft(ctx) || jpSeek(ctx.journal, nullptr, length, FILE_CURRENT) != 0) return ctx.fail();
    return ctx.error();
}

}  // namespace player
