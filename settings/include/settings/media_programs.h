// Which media type the printed sheet can take, as rule programs: the media
// list of the Paper page offers a type while its program holds, and the
// settings' clean-up drops a stored type whose program fails, so the two
// read one rule. Each program answers non-zero when its type may stay.
#pragma once

#include "settings/rule_core.h"
#include "settings/setting_codes.h"

#include <span>

namespace ds::media {

inline constexpr LONG kSheetPaper = static_cast<LONG>(devmodeCode("iMultiPaperInd"));
inline constexpr LONG kPaperSource = static_cast<LONG>(devmodeCode("iPaperSource"));

// Plain to transparency (1-9): a sheet that is no envelope size (13-18).
inline constexpr LONG kSheetWords[] = {kSheetPaper, 13, rule::kLess, kSheetPaper, 18, rule::kGreater, rule::kOr,
                                       rule::kEnd};
// Envelope (10): DL, C5, COM10, Monarch, ISO B5 or the custom size.
inline constexpr LONG kEnvelopeWords[] = {kSheetPaper, 13, rule::kGreaterEqual, kSheetPaper, 16, rule::kLessEqual,
                                          rule::kAnd, kSheetPaper, 18, rule::kEqual, rule::kOr,
                                          kSheetPaper, 19, rule::kEqual, rule::kOr, rule::kEnd};
// Japanese postcard (11): the postcard or the custom size.
inline constexpr LONG kPostcardWords[] = {kSheetPaper, 17, rule::kEqual, kSheetPaper, 19, rule::kEqual, rule::kOr,
                                          rule::kEnd};
// As the tray holds (12): a tray is chosen.
inline constexpr LONG kTrayHoldsWords[] = {kPaperSource, 0, rule::kNotEqual, rule::kEnd};

// The program of media type 1-12; empty for automatic (0, always kept) and
// any value without one.
constexpr std::span<const LONG> program(LONG media) {
    if (media >= 1 && media <= 9) return kSheetWords;
    if (media == 10) return kEnvelopeWords;
    if (media == 11) return kPostcardWords;
    if (media == 12) return kTrayHoldsWords;
    return {};
}

}  // namespace ds::media
