// The model's sheet orientation blocks and its four finishing rule sets, as
// interlock programs composed from the conditions they are written in.
#include "normalise/interlock_programs.h"

#include "normalise/interlock_words.h"
#include "settings/setting_codes.h"

namespace ds::interlock {
namespace {

using namespace words;

// Kept as LONG, where other files use DWORD, because the codes become words of programs that are
// spans of LONG.
constexpr LONG kOrientation = devmodeCode("iOrientation");
constexpr LONG kMultiImage = devmodeCode("iMultiImage");
constexpr LONG kDuplex = devmodeCode("iDuplex");
constexpr LONG kBindingEdge = devmodeCode("iBindingEdge");
constexpr LONG kSheetPaper = devmodeCode("iMultiPaperInd");
constexpr LONG kMedia = devmodeCode("iMediaType");
constexpr LONG kInterleave = devmodeCode("fIleaveCheckBox");
constexpr LONG kFirstPage = devmodeCode("fDiffFirstPaperCheckBox");
constexpr LONG kFirstPageMedia = devmodeCode("iDiffFirstPaperType");
constexpr LONG kDrawerUnit = printerCode("iDrawerUnit");
constexpr LONG kBypassUnit = printerCode("fBypassUnit");
constexpr LONG kFinisherUnit = printerCode("iFinisherUnit");
constexpr LONG kSaddleUnit = printerCode("fSaddleUnit");
constexpr LONG kPunchUnit = printerCode("fPunchUnit");
constexpr LONG kTrayPaper = systemCode("iCurrentTrayPaperSize");
// The programs read this word as it is stored. punchRefused therefore calls piCanPunch, which
// refreshes it, before it asks for rule set 2.
constexpr LONG kCase1Check = systemCode("iCase1Check");

// The printed sheet's orientation: N-up 1, 4 (0, 2) keep the document's,
// N-up 2, 6, 8 (1, 3, 4) turn it; a booklet sheet lies across the page.
constexpr auto kPortraitSheet = any(all(any(all(oneOf<0, 2>(kMultiImage), eq(kOrientation, 0)),
                                            all(oneOf<1, 3, 4>(kMultiImage), eq(kOrientation, 1))),
                                        ne(kDuplex, 3)),
                                    all(eq(kOrientation, 1), eq(kDuplex, 3)));
// The portrait condition with iOrientation 0 and 1 exchanged, so the two cannot hold together.
// Both can fail: outside a booklet, an iMultiImage beyond 0 to 4 gives neither, and then neither
// binding below holds. With iDuplex 3 the N-up value is ignored.
constexpr auto kLandscapeSheet = any(all(any(all(oneOf<0, 2>(kMultiImage), eq(kOrientation, 1)),
                                             all(oneOf<1, 3, 4>(kMultiImage), eq(kOrientation, 0))),
                                         ne(kDuplex, 3)),
                                     all(eq(kOrientation, 0), eq(kDuplex, 3)));
// Example: iMultiImage 1 with iOrientation 0 is a landscape sheet, so binding edge 0 lies on its
// short edge; the same page without N-up is portrait and binds on the long edge.
constexpr auto kShortEdgeBinding =
    any(all(kPortraitSheet, eq(kBindingEdge, 2)), all(kLandscapeSheet, oneOf<0, 1>(kBindingEdge)));
// Not the negation of the short edge: a binding edge other than 0, 1 or 2 satisfies neither.
constexpr auto kLongEdgeBinding =
    any(all(kPortraitSheet, oneOf<0, 1>(kBindingEdge)), all(kLandscapeSheet, eq(kBindingEdge, 2)));

constexpr auto kNotBooklet = ne(kDuplex, 3);
constexpr auto kTrayMatch = eq(kCase1Check, 1);
// The exact complement of kTrayMatch, so each rule set uses either its tray paper conditions or
// its sheet paper conditions, not both.
constexpr auto kNoTrayMatch = ne(kCase1Check, 1);
constexpr auto kSaddle = eq(kSaddleUnit, 1);
constexpr auto kFinisher = eq(kFinisherUnit, 2);
constexpr auto kDrawerOrBypass = any(ne(kDrawerUnit, 0), eq(kBypassUnit, 1));
// Tray papers fed with the long edge first (A4, B5, Letter, 16K) and their
// rotated feeds.
constexpr auto kTrayUpright = oneOf<1, 5, 8, 15>(kTrayPaper);

// Rule set 0: one staple stays possible.
constexpr auto kRuleSet0 = program(all(
    kNotBooklet,
    any(all(kNoTrayMatch, negate(all(kFinisher, oneOf<0, 2, 3, 5, 7, 8, 9, 10, 11>(kSheetPaper)))),
        all(kTrayMatch, any(kTrayUpright, all(oneOf<2, 9>(kTrayPaper), kSaddle))))));

// Rule set 1: two staples stay possible.
constexpr auto kRuleSet1 = program(any(
    all(kNoTrayMatch,
        any(all(kSaddle, oneOf<1, 6>(kSheetPaper)),
            all(kSaddle, oneOf<0, 3, 5, 7, 10, 11>(kSheetPaper), kShortEdgeBinding),
            all(any(all(kSaddle, oneOf<4, 12>(kSheetPaper)), all(kFinisher, oneOf<1, 4, 6, 12>(kSheetPaper))),
                kLongEdgeBinding, kNotBooklet))),
    all(kTrayMatch, any(all(kSaddle, oneOf<2, 9>(kTrayPaper), kShortEdgeBinding),
                        all(kTrayUpright, kLongEdgeBinding, kNotBooklet)))));

// Rule set 3: punching stays possible.
constexpr auto kKind2Paper = any(oneOf<7, 10>(kSheetPaper), all(eq(kSheetPaper, 6), kShortEdgeBinding));
// Units 1 and 4 need nothing more of the paper here, while unit 2 fits only the papers of
// kKind2Paper. That condition looks at the sheet paper even where the tray paper decides the rest.
constexpr auto kPunchUnitFits = any(oneOf<1, 4>(kPunchUnit), all(kKind2Paper, eq(kPunchUnit, 2)));
// Takes unit 2 for the papers the condition above leaves out, so exactly one of the two holds for
// that unit. Unit 3 is in neither and has rows of its own below.
constexpr auto kPunchUnit2Fits = all(eq(kPunchUnit, 2), negate(kKind2Paper));
// Example: tray paper 1 bound on the long edge can be punched by units 1 to 4. Tray paper 5 bound
// the same way has no row for unit 3, and unit 2 needs a sheet of kKind2Paper.
constexpr auto kPunchWithTrayMatch =
    any(all(any(all(oneOf<2, 6, 9, 16>(kTrayPaper), kShortEdgeBinding), all(kTrayUpright, kLongEdgeBinding)),
            kPunchUnitFits),
        all(any(all(oneOf<1, 8>(kTrayPaper), kLongEdgeBinding), all(eq(kTrayPaper, 9), kShortEdgeBinding)),
            kPunchUnit2Fits),
        all(eq(kTrayPaper, 1), kLongEdgeBinding, eq(kPunchUnit, 3)));
// Sheet 6 suits unit 2 with either binding: on the short edge it counts as kKind2Paper, otherwise
// the second group accepts it. Sheet 2 is in none of the lists, so no unit punches it.
constexpr auto kPunchWithoutTrayMatch =
    any(all(any(oneOf<1, 4, 6, 12>(kSheetPaper), all(oneOf<0, 3, 5, 7, 8, 10, 11>(kSheetPaper), kShortEdgeBinding)),
            kPunchUnitFits),
        all(any(eq(kSheetPaper, 6), all(oneOf<0, 5, 7, 10>(kSheetPaper), kShortEdgeBinding),
                all(eq(kSheetPaper, 1), kLongEdgeBinding)),
            kPunchUnit2Fits),
        all(any(all(eq(kSheetPaper, 0), kShortEdgeBinding), all(eq(kSheetPaper, 1), kLongEdgeBinding)),
            eq(kPunchUnit, 3)));
// Each branch names units 1 to 4 only, so this fails when iPunchUnit is 0, whatever the paper.
constexpr auto kPunchPossible = any(all(kTrayMatch, kPunchWithTrayMatch), all(kNoTrayMatch, kPunchWithoutTrayMatch));
constexpr auto kRuleSet3 = program(kPunchPossible);

// Rule set 2: punching must go.
constexpr auto kUnpunchableMedia = oneOf<7, 9, 10, 11>(kMedia);
// Runs the opposite way to the other sets: it holds when the punch has to be dropped, and one
// condition is enough. The first page's media counts only while its box is checked and a drawer or
// bypass unit can feed it.
constexpr auto kRuleSet2 = program(any(
    eq(kDuplex, 3), all(eq(kInterleave, 1), kDrawerOrBypass), negate(kPunchPossible), kUnpunchableMedia,
    all(eq(kFirstPage, 1), kDrawerOrBypass, oneOf<7, 9, 10, 11>(kFirstPageMedia)), eq(kPunchUnit, 0)));

constexpr auto kPortraitProgram = program(kPortraitSheet);
constexpr auto kLandscapeProgram = program(kLandscapeSheet);
constexpr auto kShortEdgeProgram = program(kShortEdgeBinding);
constexpr auto kLongEdgeProgram = program(kLongEdgeBinding);

// A program whose conditions do not pass fitsTheStack stops the build here, so a new rule set
// belongs in this list too.
static_assert(fitsTheStack(kRuleSet0) && fitsTheStack(kRuleSet1) && fitsTheStack(kRuleSet2) &&
              fitsTheStack(kRuleSet3));
static_assert(fitsTheStack(kPortraitProgram) && fitsTheStack(kLandscapeProgram) && fitsTheStack(kShortEdgeProgram) &&
              fitsTheStack(kLongEdgeProgram));

}  // namespace

// The spans returned here and below refer to constants at namespace scope, so callers may keep
// them without copying.
std::span<const LONG> portraitSheetProgram() { return kPortraitProgram; }
std::span<const LONG> landscapeSheetProgram() { return kLandscapeProgram; }
std::span<const LONG> shortEdgeBindingProgram() { return kShortEdgeProgram; }
std::span<const LONG> longEdgeBindingProgram() { return kLongEdgeProgram; }

// A set outside 0 to 3 yields an empty span, not an error. The number also decides how to read the
// result: for set 2 a program that holds means refusal, for the others permission.
std::span<const LONG> ruleSetProgram(LONG set) {
    switch (set) {
    case 0: return kRuleSet0;
    case 1: return kRuleSet1;
    case 2: return kRuleSet2;
    case 3: return kRuleSet3;
    default: return {};
    }
}

}  // namespace ds::interlock
