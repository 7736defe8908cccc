// Where the 53 numbers of a user settings set come from, and the text
// helpers the set's builder, reader and the item events share.
#pragma once

#include "items/model_items.h"

#include <settings/setting_codes.h>

namespace ps {

// A slot: a setting, a word of the watermark block, or a constant.
struct SlotSource {
    DWORD code;     // 0: not a setting
    int word;       // the watermark block's word, -1 none
    LONG constant;  // the number of a constant slot
};

consteval SlotSource at(std::string_view name) { return SlotSource{ds::devmodeCode(name), -1, 0}; }
constexpr SlotSource word(int w) { return SlotSource{0, w, 0}; }
constexpr SlotSource constant(LONG v) { return SlotSource{0, -1, v}; }

inline constexpr SlotSource kSlots[kSetSlots] = {
    at("iOrientation"), at("iPaperSize"), at("iPaperWidth"), at("iPaperHeight"), at("iCopies"), at("iPaperSource"),
    at("iDuplex"), at("fMirrorHorizontal"), at("fMirrorVertical"), at("fNegative"), at("iPaperOutput"),
    at("iMultiImage"), at("fErrHandler"), at("fPassThrough"), at("iDSScreenFrequency"), at("iDSScreenAngle"),
    at("fMacroQuery"), at("iMultiPaperInd"), constant(0), at("iJPEGCompression"), at("iFlateCompressionLevel"),
    at("iETech"), at("iBorderType"), at("iMediaType"), at("iEconomode"), at("iQueryConfidential"),
    at("iRetentionList"), at("iJobEndNotify"), at("iUseIDAlways"), at("iPamphlet"), at("iBindingEdge"),
    at("iStaple"), at("iPunch"), at("fFitToPageCheckBox"), at("iMarginShift"), constant(1), at("fEnableCharSubst"),
    at("fDiffFirstPaperCheckBox"), at("fDiffFirstDuplex"), at("iDiffFirstPaperType"), at("fIleaveCheckBox"),
    at("iInterRadioList"), at("iInterleaveType"), word(0), word(2), word(3), word(4), at("fPhotoEnhancement"),
    at("fRotate180"), at("iMacroID"), at("iDSFontSource"), at("iDSDownloadFontFmt"), at("iJFOption"),
};

inline constexpr int kPaperOutputSlot = 10;
inline constexpr int kMultiPaperSlot = 17;
inline constexpr int kAccountSlot = 53;
inline constexpr int kPinSlot = 54;
// The watermark words 0-4 as the built-in entry sets them.
inline constexpr LONG kBuiltInWords[5] = {0, 0, 1, 0, 0};
inline constexpr DWORD kWatermarkWordBytes = 20;

inline constexpr DWORD kUserNameCode = ds::devmodeCode("szUserName");
inline constexpr DWORD kJobNameCode = ds::devmodeCode("szJobName");
inline constexpr DWORD kSettingNameCode = ds::devmodeCode("szSettingName");
inline constexpr DWORD kNameFieldBytes = 164;
inline constexpr DWORD kSettingNameFieldBytes = 44;
inline constexpr int kUserNameChars = 16;
inline constexpr int kJobNameChars = 30;

struct SlotValues {
    LONG numbers[kSetSlots] = {};
    std::u16string userName, jobName;
};

// The slots of the working settings; false without the watermark block.
bool workingSlots(const ds::HostObject& host, BYTE* settings, SlotValues& out);
// The slots of the built-in entry: the model's defaults.
void builtInSlots(const ds::HostObject& host, BYTE* settings, SlotValues& out);
std::u16string firstString(const SlotValues& values);
LONG outputOfFinisher(LONG finisher);
LONG slotNumber(const std::u16string& text);
LONG blockWord(const BYTE* block, int word);
void setBlockWord(BYTE* block, int word, LONG value);

// A single-byte text setting widened (at most maxChars characters), and
// written back narrowed within its field.
std::u16string narrowText(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, int maxChars);
void writeNarrowText(const ds::SettingsView& s, DWORD code, DWORD fieldBytes, std::u16string_view text, int maxChars);

}  // namespace ps
