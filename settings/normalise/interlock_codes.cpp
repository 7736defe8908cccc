// The numbered interlock checks: each code names one conflict the item
// handlers test before they accept a change and explain when it is there.
#include "settings/interlock_checks.h"

#include "normalise/job_facts.h"

#include <algorithm>
#include <initializer_list>

namespace ds {
namespace {

using namespace interlock;

// Maps a numbered code to a test that says whether one conflict is present in the current
// settings. piCheckInterlock wraps the view in a Job, finds the row for the code in kCodes and
// runs its test; the tests share the media, tray and paper predicates above the table. Most only
// read, but the finishing codes 8 and 9 can call piCanStaple and piCanPunch, which rewrite the
// tray match in the system block. Some tests look at the document paper and others at the printed
// sheet, and the two differ in a tiled booklet.
constexpr DWORD kPaperSize = devmodeCode("iPaperSize");
constexpr DWORD kSheetPaper = devmodeCode("iMultiPaperInd");
constexpr DWORD kFitToPage = devmodeCode("fFitToPageCheckBox");
constexpr DWORD kDuplex = devmodeCode("iDuplex");
constexpr DWORD kPamphlet = devmodeCode("iPamphlet");
constexpr DWORD kMultiImage = devmodeCode("iMultiImage");
constexpr DWORD kStaple = devmodeCode("iStaple");
constexpr DWORD kPunch = devmodeCode("iPunch");
constexpr DWORD kPaperSource = devmodeCode("iPaperSource");
constexpr DWORD kMedia = devmodeCode("iMediaType");
constexpr DWORD kPaperOutput = devmodeCode("iPaperOutput");
constexpr DWORD kFirstPage = devmodeCode("fDiffFirstPaperCheckBox");
constexpr DWORD kFirstPageMedia = devmodeCode("iDiffFirstPaperType");
constexpr DWORD kFirstPageDuplex = devmodeCode("fDiffFirstDuplex");
constexpr DWORD kInterleave = devmodeCode("fIleaveCheckBox");
constexpr DWORD kInterleaveMedia = devmodeCode("iInterleaveType");
constexpr DWORD kDuplexUnit = printerCode("iDuplexUnit");
constexpr DWORD kFinisherUnit = printerCode("iFinisherUnit");
constexpr DWORD kSaddleUnit = printerCode("fSaddleUnit");
constexpr DWORD kPunchUnit = printerCode("fPunchUnit");
constexpr DWORD kTrayPaper = systemCode("iCurrentTrayPaperSize");
constexpr DWORD kCase1Check = systemCode("iCase1Check");

bool in(LONG value, std::initializer_list<LONG> set) { return std::find(set.begin(), set.end(), value) != set.end(); }
// Both ends count as inside.
bool between(LONG value, LONG low, LONG high) { return value >= low && value <= high; }

// Holds a reference, so it must not outlive the view it was made from. It caches nothing: each
// lookup reads the setting again and so sees what a finishing check has just written.
struct Job {
    const SettingsView& v;
    LONG operator[](DWORD code) const { return v.read32(code); }
    std::optional<LONG> paper() const { return documentPaper(v); }
    bool paperIs(std::initializer_list<LONG> set) const {
        const std::optional<LONG> d = paper();
        // Without a document paper the answer is false, so a negated call such as the one for
        // media 11 comes out true.
        return d && in(*d, set);
    }
    bool envelopePaper() const { return documentEnvelope(v); }
    bool customNoFit() const { return customWithoutFit(v); }
    bool tiled() const { return tiledBooklet(v); }
    bool finishing() const { return (*this)[kStaple] != 0 || (*this)[kPunch] != 0; }
    // A5 or Invoice outside a tiled booklet, an envelope, or custom paper
    // without fit to page: what the mailbox bins and trays 3 and 4 refuse.
    bool smallOrOddPaper() const { return (paperIs({2, 9}) && !tiled()) || envelopePaper() || customNoFit(); }
};

bool heavyMedia(LONG m) { return m == 2 || between(m, 7, 11); }
// Media 8 is heavy but missing here, which is why codes 38 and 39 give it a clause of its own.
bool unfinishableMedia(LONG m) { return in(m, {7, 9, 10, 11}); }
// The saddle tray and the mailbox bins (trays 7-13); trays above 13 do not
// exist and refuse nothing.
bool saddleOrMailbox(LONG tray) { return tray == 5 || between(tray, 7, 13); }
// Output trays without a straight paper path.
bool curledOutput(LONG tray) { return tray == 3 || saddleOrMailbox(tray); }

// Codes 22 and 221: the output tray cannot take media m.
bool trayRefusesMedia(LONG m, LONG tray) {
    // The three groups differ by tray. Media 8 is refused by tray 5 but passes on trays 1 and 3;
    // media 9 passes on tray 1 and is refused by tray 3.
    return (between(m, 7, 11) && saddleOrMailbox(tray)) || (in(m, {7, 10, 11}) && (tray == 1 || tray == 4)) ||
           (unfinishableMedia(m) && tray == 3);
}

bool twoSidedImpossible(const Job& j) { return j.envelopePaper() || j.customNoFit() || j[kDuplexUnit] == 0; }

bool bookletOnWrongPaper(const Job& j) {
    if (j[kDuplex] != 3) return false;
    // Compares the document size itself, whatever fit to page says. Paper 0 is wrong for kind 0,
    // which would need a larger sheet, and right for kind 1, which keeps its sheet.
    const LONG paper = j[kPaperSize];
    switch (j[kPamphlet]) {
    case 0: return !in(paper, {1, 2, 4, 6, 9, 12});
    case 1: return !in(paper, {0, 1, 3, 5, 6, 11});
    default: return false;
    }
}

bool finishingImpossible(const Job& j) {
    // A staple value out of range counts as a conflict, since piCanStaple answers 0 for it.
    // Punching is tested only for the value 1.
    return (j[kStaple] != 0 && piCanStaple(j.v) == 0) || (j[kPunch] == 1 && piCanPunch(j.v) == 0);
}

bool mediaDisagreesWithPaper(const Job& j) {
    // The first-page and interleave media are judged even when those options are switched off, so
    // a leftover value there can raise the conflict.
    const LONG media[] = {j[kMedia], j[kFirstPageMedia], j[kInterleaveMedia]};
    auto anyMedia = [&](auto test) { return std::any_of(std::begin(media), std::end(media), test); };
    if (j.envelopePaper() && anyMedia([](LONG m) { return between(m, 1, 9); })) return true;
    // Media 10 needs an envelope or custom paper without fit to page; media 11 below needs paper
    // 17 or that same custom paper.
    if (!j.envelopePaper() && !j.customNoFit() && anyMedia([](LONG m) { return m == 10; })) return true;
    return anyMedia([](LONG m) { return m == 11; }) && !j.paperIs({17}) && !j.customNoFit();
}

bool sourceRefusesPaper(const Job& j) {
    switch (j[kPaperSource]) {
    case 1:
    case 2: return j.paperIs({13, 14, 15, 16, 18});
    // Judged by the printed sheet: a tiled booklet of paper 2 prints on sheet 1 and is accepted,
    // while one of paper 4 prints on sheet 3 and is refused.
    case 3: return !sheetIsOneOf(j.v, {1, 4, 6, 12});
    case 5:
    case 6: return j.smallOrOddPaper();
    case 7: return !sheetIsOneOf(j.v, {1, 6});
    default: return false;
    }
}

bool outputRefusesPaper(const Job& j) {
    const LONG tray = j[kPaperOutput];
    if (tray == 3) return !sheetIsOneOf(j.v, {1, 4, 6, 12});
    // The same five sheets that the saddle unit demands for a booklet in piCanStaple.
    if (tray == 5) return !sheetIsOneOf(j.v, {0, 1, 3, 5, 6});
    if (between(tray, 7, 13)) return j.smallOrOddPaper();
    if (tray == 1 || tray == 4) return j.envelopePaper();
    return false;
}

// Code 8: with nothing chosen, finishing cannot be offered for the paper.
bool finishingNotOffered(const Job& j) {
    if (j.finishing()) return false;
    const bool saddle = j[kSaddleUnit] == 1, punchUnit = j[kPunchUnit] != 0, finisher = j[kFinisherUnit] == 2;
    // Punching counts as possible unless both the saddle and the punch unit are fitted, so that a
    // missing unit raises no conflict by itself.
    const bool punchOk = saddle && punchUnit ? piCanPunch(j.v) != 0 : true;
    // No staple is chosen at this point, so piCanStaple skips its paper filter and is sure to
    // reach the tray match.
    const bool stapleOk = piCanStaple(j.v) != 0;  // last: its tray match is the one read below
    const LONG tray = j[kTrayPaper];
    // With neither unit fitted and no tray match, piCanStaple answers 0 and the code reports a
    // conflict through !stapleOk alone.
    return (saddle && punchUnit && (!punchOk || !stapleOk)) ||
           (saddle && j[kDuplex] != 3 && j.paperIs({2, 8, 9, 13, 14, 15, 16, 17, 18, 19})) || !stapleOk ||
           (finisher && !sheetIsOneOf(j.v, {1, 4, 6, 12})) ||
           (j[kCase1Check] == 1 && saddle && !punchUnit && in(tray, {6, 16})) ||
           (finisher && in(tray, {2, 6, 9, 16}));
}

// A plain function pointer, so the lambdas in the table must not capture anything.
struct CodeRow {
    LONG code;
    bool (*present)(const Job&);
};

// Codes 10, 11 and 12 belong together: each tests two of fit to page, booklet and multiple images,
// and leaves out a different third.
const CodeRow kCodes[] = {
    {1, twoSidedImpossible},
    {2, [](const Job& j) { return j[kDuplex] != 0 && (j.envelopePaper() || j.customNoFit()); }},
    {3, [](const Job& j) { return j.tiled(); }},
    {4, bookletOnWrongPaper},
    {5, [](const Job& j) { return j[kInterleave] == 1 && drawerOrBypass(j.v); }},
    {6, [](const Job& j) { return j[kDuplex] != 0; }},
    {7, [](const Job& j) { return j.finishing(); }},
    {8, finishingNotOffered},
    {9, finishingImpossible},
    {10, [](const Job& j) { return j[kFitToPage] == 1 || j[kDuplex] == 3; }},
    {11, [](const Job& j) { return j[kFitToPage] == 1 || j[kMultiImage] != 0; }},
    {12, [](const Job& j) { return j[kDuplex] == 3 || j[kMultiImage] != 0; }},
    {15, sourceRefusesPaper},
    {16, outputRefusesPaper},
    {19, [](const Job& j) { return heavyMedia(j[kMedia]); }},
    {20, [](const Job& j) { return heavyMedia(j[kMedia]) && j[kDuplex] != 0; }},
    {21, mediaDisagreesWithPaper},
    {22, [](const Job& j) { return trayRefusesMedia(j[kMedia], j[kPaperOutput]); }},
    {33, [](const Job& j) { return j[kFirstPage] == 1 && drawerOrBypass(j.v); }},
    {38, [](const Job& j) {
         return unfinishableMedia(j[kMedia]) || unfinishableMedia(j[kFirstPageMedia]) ||
                (j[kMedia] == 8 && j[kPunch] == 0);
     }},
    {39, [](const Job& j) {
         // Media 8 conflicts with a staple but not with punching alone.
         return (unfinishableMedia(j[kMedia]) && j.finishing()) || (j[kMedia] == 8 && j[kStaple] != 0);
     }},
    {42, [](const Job& j) { return j.finishing(); }},
    {71, [](const Job& j) {
         // The finisher counts any staple value, the saddle unit only the value 1: two staples
         // with just the saddle unit answer 0.
         return (j[kFinisherUnit] == 2 && j[kStaple] != 0) || (j[kSaddleUnit] == 1 && j[kStaple] == 1) ||
                j[kPunch] != 0;
     }},
    {82, [](const Job& j) { return in(j[kPaperSize], {7, 8}) || between(j[kPaperSize], 10, 19); }},
    {83, [](const Job& j) { return envelope(j[kSheetPaper]); }},
    {201, [](const Job& j) { return heavyMedia(j[kFirstPageMedia]) && j[kFirstPageDuplex] == 1; }},
    {221, [](const Job& j) { return trayRefusesMedia(j[kFirstPageMedia], j[kPaperOutput]); }},
    {222, [](const Job& j) {
         const LONG m = j[kInterleaveMedia], tray = j[kPaperOutput];
         // Stricter than trayRefusesMedia on tray 3, which here refuses media 8 as well, and
         // looser on trays 1 and 4, which let media 11 through.
         return (between(m, 7, 11) && curledOutput(tray)) || (in(m, {7, 10}) && (tray == 1 || tray == 4));
     }},
    {223, [](const Job& j) { return j[kInterleave] == 1 && curledOutput(j[kPaperOutput]); }},
    {391, [](const Job& j) { return unfinishableMedia(j[kFirstPageMedia]) && j.finishing(); }},
};

}  // namespace

LONG piCheckInterlock(LONG code, const SettingsView& settings) noexcept {
    const Job job{settings};
    for (const CodeRow& row : kCodes)
        if (row.code == code) return row.present(job) ? 1 : 0;
    // An unknown code gives the same answer as a conflict that is absent, so a caller cannot tell
    // the two apart.
    return 0;
}

}  // namespace ds
