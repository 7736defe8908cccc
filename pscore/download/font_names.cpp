// Names of downloaded fonts.
#include "download/font_names.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <win/strings.h>

namespace pscore {
namespace {

constexpr DWORD kMaxName = kFontNameSize - 1;
// With a transform a plain name takes this many bytes of the face. The simulations add at most two
// letters, so even the longer limit below ends at 69 bytes.
constexpr DWORD kPlainFace = 59;
constexpr DWORD kPlainFaceWithoutTransform = 67;
constexpr DWORD kUniqueFace = 77;
constexpr DWORD kCrcDigits = 8;
// A unique name leaves room for a sub-font suffix ("_" and three digits).
constexpr DWORD kMaxUnique = kMaxName - 4;

// The unique form keeps PostScript's regular characters that are safe in
// any name token, a blank becoming an underscore.
bool kept(unsigned char c) {
    return (c >= 0x22 && c <= 0x24) || c == 0x26 || c == 0x27 || c == 0x2A || c == 0x2B || c == 0x2D ||
           (c >= 0x30 && c <= 0x3B) || c == 0x3D || (c >= 0x3F && c <= 0x5A) || (c >= 0x5E && c <= 0x7A) ||
           c == 0x7C || c == 0x7E;
}

// Zero means the byte is dropped, so callers test the result before counting or appending it.
char filtered(unsigned char c) { return c == ' ' ? '_' : kept(c) ? static_cast<char>(c) : 0; }

std::string simulations(const FONTOBJ* fo) {
    std::string letters;
    if (fo->flFontType & FO_SIM_ITALIC) letters += 'i';
    if (fo->flFontType & FO_SIM_BOLD) letters += 'b';
    return letters;
}

// "%d%d" of the em vector (0, em units) in 28.4 device units.
std::string emVector(XFORMOBJ* xo, const IFIMETRICS* ifi) {
    XFORML m{};
    if (!xo || XFORMOBJ_iGetXform(xo, &m) == DDI_ERROR_XFORM) return {};
    const double em = ifi->fwdUnitsPerEm;
    // With 2048 units an em, eM21 0 and eM22 -0.01, x is 0 and y is -327.68, rounded to -328: the
    // text is "0-328".
    const double x = std::round(em * m.eM21 * 16), y = std::round(em * m.eM22 * 16);
    // The bound keeps the casts below within a 32-bit long. A vector outside it, or not finite, is
    // left out of the name just as a missing transform is.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2e9 || std::fabs(y) > 2e9) return {};
    return std::to_string(static_cast<long>(x)) + std::to_string(static_cast<long>(y));
}

void makeUnique(PdlPdev* pdev, const std::string& face, const std::string& tail, char (&out)[kFontNameSize]) {
    PdlFontState* fonts = pdev->pFontState;
    char counter[12];
    std::snprintf(counter, sizeof counter, "%X", static_cast<unsigned>(fonts ? fonts->iNameCounter : 1));
    // The counter moves on after its value is taken, so the next name for the same face differs;
    // on wrapping it skips 0.
    if (fonts && ++fonts->iNameCounter == 0) fonts->iNameCounter = 1;
    const std::string after = tail + "_" + counter + "_";
    // The face's longest start whose filtered bytes leave room for the rest.
    constexpr size_t kRoom = kMaxUnique - kCrcDigits;
    const size_t room = kRoom - (after.size() < kRoom ? after.size() : kRoom);
    size_t cut = 0, filteredLength = 0;
    while (cut < face.size() && cut < kUniqueFace) {
        // A dropped byte uses no room but stays in the string the CRC covers, so faces differing
        // only in such bytes can still be told apart.
        const size_t next = filteredLength + (filtered(static_cast<unsigned char>(face[cut])) ? 1 : 0);
        if (next > room) break;
        filteredLength = next;
        ++cut;
    }
    const std::string s = face.substr(0, cut) + after;
    std::string name;
    for (unsigned char c : s) {
        if (char f = filtered(c)) name += f;
    }
    if (name.size() > kRoom) name.resize(kRoom);
    char crc[kCrcDigits + 1];
    std::snprintf(crc, sizeof crc, "%08lX", crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    // The eight digits bring the name to kMaxUnique at most, which keeps free the four bytes
    // pdlAppendSubfontSuffix needs.
    name += crc;
    std::memcpy(out, name.c_str(), name.size() + 1);
}

}  // namespace

void pdlMakeFontName(PdlPdev* pdev, FONTOBJ* fo, XFORMOBJ* xo, const IFIMETRICS* ifi, char (&out)[kFontNameSize],
                     BOOL plain) noexcept {
    // Emptied first, so that a missing argument leaves a terminated, empty name.
    out[0] = 0;
    if (!pdev || !fo || !ifi) return;
    char face[kFontNameSize];
    pdlIfiAnsiName(ifi, ifi->dpwszFaceName, face);
    try {
        if (plain) {
            const size_t limit = xo ? kPlainFace : kPlainFaceWithoutTransform;
            std::string name = std::string(face).substr(0, limit) + simulations(fo);
            std::memcpy(out, name.c_str(), name.size() + 1);
            pdlSanitizeFontName(out);
            return;
        }
        makeUnique(pdev, face, simulations(fo) + emVector(xo, ifi), out);
    } catch (...) {
        // String allocation may throw, which must not leave a noexcept function; the caller gets
        // an empty name.
        out[0] = 0;
    }
}

void pdlAppendSubfontSuffix(char (&name)[kFontNameSize], WORD code) noexcept {
    const size_t length = std::strlen(name);
    if (length + 4 > kMaxName) return;
    // Code 26000 gives 1, then 104 mod 100 = 4: "_104", for sub-font 104. A WORD keeps the first
    // digit at 2 or less, so the suffix is four characters.
    std::snprintf(name + length, kFontNameSize - length, "_%u%02u", code / 25000u, (code / 250u) % 100u);
}

}  // namespace pscore
