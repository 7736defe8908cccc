// The SettingCodes the model data's rule programs and locators name. A code's
// bits 14-15 choose the block (0x8000 DEVMODE part, 0x4000 printer settings,
// 0xC000 system settings), bits 0-13 the byte offset in it; the offsets follow
// from the blocks' naturally aligned layout.
#pragma once

#include "settings/model.h"

namespace ds::setting {

// PrivateDevmode
inline constexpr RuleWord iMultiPaperInd = 0x828c;
inline constexpr RuleWord iScalePosition = 0x8270;
inline constexpr RuleWord iJFOption = 0x8760;
inline constexpr RuleWord iPrnOrder = 0x8764;
inline constexpr RuleWord iFaceUpTray = 0x8768;
inline constexpr RuleWord iBorderType = 0x8774;
inline constexpr RuleWord iScaleFactor = 0x8778;
inline constexpr RuleWord fRightToLeft = 0x8784;
inline constexpr RuleWord fScaleBorders = 0x8788;
inline constexpr RuleWord iPageLayout = 0x878c;
inline constexpr RuleWord iPageChange = 0x8790;
inline constexpr RuleWord iPosterOverlap = 0x87a4;
inline constexpr RuleWord iSizeUnits = 0x87b0;
inline constexpr RuleWord iRotationRule = 0x87b4;
inline constexpr RuleWord iJFWatermarkOnLogical = 0x87c4;
inline constexpr RuleWord fEnableCharSubst = 0x8a20;

// PrinterSettingsBlock
inline constexpr RuleWord iDuplexUnit = 0x4000;
inline constexpr RuleWord fHideJFPlayer = 0x44ec;
inline constexpr RuleWord iDrawerUnit = 0x44f4;
inline constexpr RuleWord fBypassUnit = 0x44f8;
inline constexpr RuleWord iFinisherUnit = 0x44fc;
inline constexpr RuleWord fSaddleUnit = 0x4500;

// SystemSettingsBlock
inline constexpr RuleWord iJobFinishType = 0xc134;

}  // namespace ds::setting

namespace ds::op {

// Opcodes the model data uses; every one of them means the same to the
// interface half's interpreter and the generator's.
inline constexpr RuleWord kEqual = -1;
inline constexpr RuleWord kNotEqual = -2;
inline constexpr RuleWord kAnd = -3;
inline constexpr RuleWord kOr = -4;
inline constexpr RuleWord kAdd = -17;
inline constexpr RuleWord kEnd = kRuleEnd;

}  // namespace ds::op
