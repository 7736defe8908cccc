// The font matching rule.
#include "font_match.h"

#include "font_catalogue.h"

#include "dx/text.h"
#include "win/sysinfo.h"

#include <algorithm>
#include <cstdlib>

namespace dx::gdi {
namespace {

// Turns a logical font into one face, the charset to use it with and the simulations it needs.
// matchFont takes the name through a series of lookups and returns at the first that yields a
// family; when none does, or the request has no name, the pitch and family bits decide. Every
// route ends in chooseInFamily, which must be given a non-empty list, so callers test for that
// first or ask for the family of a face they already hold. Nothing is kept between calls.
std::u16string faceName(const LOGFONTW& lf) {
    // A name may fill the array without a terminator, so the count stops at LF_FACESIZE as well as
    // at a zero.
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    return std::u16string(lf.lfFaceName, n);
}

FaceList named(const FaceList& faces, std::u16string_view name) {
    FaceList out;
    for (const auto& f : faces) {
        if (equalsNoCase(f->family, name)) out.push_back(f);
    }
    if (!out.empty()) return out;
    // Full names count only when no family matched, so a name that is both yields the whole family
    // and leaves weight and slant to choose in it.
    for (const auto& f : faces) {
        if (equalsNoCase(f->full, name)) out.push_back(f);
    }
    return out;
}

// The family a request without a known name falls to.
std::u16string_view fallbackFamily(const LOGFONTW& lf) {
    BYTE pitch = lf.lfPitchAndFamily & 3, family = lf.lfPitchAndFamily & 0xf0;
    // Fixed pitch wins over the family bits: 0x11 (fixed, roman) gives the mono family, 0x12
    // (variable, roman) the serif one.
    if (pitch == FIXED_PITCH || family == FF_MODERN) return u"DejaVu Sans Mono";
    if (family == FF_ROMAN) return u"DejaVu Serif";
    return u"DejaVu Sans";
}

// Narrows by charset, then slant, then weight. A step that would leave no face is skipped, so a
// non-empty `family` always gives a choice.
FontChoice chooseInFamily(const LOGFONTW& lf, const FaceList& family) {
    FaceList covering;
    for (const auto& f : family) {
        if (f->covers(lf.lfCharSet)) covering.push_back(f);
    }
    if (covering.empty()) covering = family;
    bool wantItalic = lf.lfItalic != 0;
    FaceList slanted;
    for (const auto& f : covering) {
        if (f->italic == wantItalic) slanted.push_back(f);
    }
    const FaceList& pool = slanted.empty() ? covering : slanted;
    int weight = requestedWeight(lf);
    // The nearest weight, and the lighter of two equally near: for 550, faces of 400 and 700 are
    // both 150 away and 400 is taken. Equal weights keep list order.
    auto best = std::min_element(pool.begin(), pool.end(), [weight](const auto& a, const auto& b) {
        int da = std::abs(a->weight - weight), db = std::abs(b->weight - weight);
        return da != db ? da < db : a->weight < b->weight;
    });
    FontChoice choice;
    choice.face = *best;
    // A 700 request on a 400 face is 300 short and is emboldened; a 500 request is 100 short and
    // is not. A face heavier than asked is left as it is.
    if (weight - choice.face->weight >= 200) choice.simulations |= FO_SIM_BOLD;
    if (wantItalic && !choice.face->italic) choice.simulations |= FO_SIM_ITALIC;
    const FontFace& f = *choice.face;
    if (lf.lfCharSet != DEFAULT_CHARSET && f.covers(lf.lfCharSet)) {
        choice.charset = lf.lfCharSet;
    } else {
        // DEFAULT_CHARSET names no charset, so it lands here too. A face that does not cover ANSI
        // must list at least one charset.
        choice.charset = f.covers(ANSI_CHARSET) ? static_cast<BYTE>(ANSI_CHARSET) : f.charsets.front();
    }
    return choice;
}

}  // namespace

int requestedWeight(const LOGFONTW& lf) {
    // Negative weights count as "don't care" as well; with the cap below, the result stays within
    // 1 to 1000.
    if (lf.lfWeight <= 0) return FW_NORMAL;
    return static_cast<int>(std::min<LONG>(lf.lfWeight, 1000));
}

std::u16string substituteFamily(std::u16string_view name) {
    static constexpr struct {
        std::u16string_view from, to;
    } kSubstitutes[] = {
        {u"Arial", u"Liberation Sans"},        {u"Helvetica", u"Liberation Sans"}, {u"Times New Roman", u"Liberation Serif"},
        {u"Times", u"Liberation Serif"},       {u"Courier New", u"Liberation Mono"}, {u"Courier", u"Liberation Mono"},
    };
    for (const auto& s : kSubstitutes) {
        if (equalsNoCase(s.from, name)) return std::u16string(s.to);
    }
    // An unchanged name tells matchFont that there is no second lookup to make.
    return std::u16string(name);
}

namespace {

// Debug text naming the face a logical font's name is printed in instead.
void sayStandIn(std::u16string_view asked, const FontChoice& choice, std::u16string_view why) {
    std::u16string line = u"font mapper: no face \"" + std::u16string(asked) + u"\"; printing in \"" + choice.face->full +
                          u"\" (" + std::u16string(why) + u")\n";
    OutputDebugStringW(line.c_str());
}

}  // namespace

std::optional<FontChoice> matchFont(const LOGFONTW& lf, const FaceList& deviceFonts, const FaceList& trueTypeFonts) {
    std::u16string name = faceName(lf);
    bool ttOnly = lf.lfOutPrecision == OUT_TT_ONLY_PRECIS;
    bool ttFirst = ttOnly || lf.lfOutPrecision == OUT_TT_PRECIS;
    const FaceList none;
    // TrueType-only hides the device fonts from the whole search, the last resort included;
    // OUT_TT_PRECIS only changes the order.
    const FaceList& device = ttOnly ? none : deviceFonts;
    if (!name.empty()) {
        if (!ttFirst) {
            if (auto family = named(device, name); !family.empty()) return chooseInFamily(lf, family);
        }
        if (auto family = named(trueTypeFonts, name); !family.empty()) return chooseInFamily(lf, family);
        if (ttFirst) {
            if (auto family = named(device, name); !family.empty()) return chooseInFamily(lf, family);
        }
        std::u16string substitute = substituteFamily(name);
        if (substitute != name) {
            if (auto family = named(trueTypeFonts, substitute); !family.empty()) {
                FontChoice choice = chooseInFamily(lf, family);
                sayStandIn(name, choice, u"its substitute");
                return choice;
            }
        }
        // The machine's catalogue knows families made to stand in for others
        // (of the same metrics): the nearest face it has.
        for (const std::u16string& standIn : catalogueStandIns(name)) {
            if (auto family = named(trueTypeFonts, standIn); !family.empty()) {
                FontChoice choice = chooseInFamily(lf, family);
                sayStandIn(name, choice, u"the machine's stand-in for it");
                return choice;
            }
        }
    }
    std::optional<FontChoice> choice;
    if (auto family = named(trueTypeFonts, fallbackFamily(lf)); !family.empty()) {
        choice = chooseInFamily(lf, family);
    } else if (!trueTypeFonts.empty()) {
        // Asking for the first face's family, not taking that face itself, lets charset, slant and
        // weight choose among its siblings.
        choice = chooseInFamily(lf, named(trueTypeFonts, trueTypeFonts.front()->family));
    } else if (!device.empty()) {
        choice = chooseInFamily(lf, named(device, device.front()->family));
    }
    if (choice && !name.empty()) sayStandIn(name, *choice, u"the nearest by pitch and family");
    return choice;
}

}  // namespace dx::gdi
