// The JobFinishingConfig: the 80 bytes of page layout work that the recorder
// derives when a PDEV is enabled, keeps in the job state and writes at the
// head of the journal's document settings, and that the player reads back.
// It is a file format: packed little-endian fields at fixed offsets, read
// and written through memcpy, never through a cast.
#pragma once

#include <win/types.h>

#include <array>
#include <cstring>
#include <type_traits>

namespace journal {

inline constexpr DWORD kJobFinishingConfigSize = 80;

// Byte offsets of the fields.
namespace cfg {
inline constexpr DWORD kReserved0 = 0;        // u16, 0
inline constexpr DWORD kBooklet = 2;          // u16, 1 on
inline constexpr DWORD kBorderEntry = 4;      // 16 bytes: the selected border entry's head
inline constexpr DWORD kBorderCode = 4;       // u16: low byte the style, high byte the kind
inline constexpr DWORD kBorderWidth = 12;     // u16: width code 1..6
// One field, two readings: the recorder writes the border entry's width code
// here and the player takes it as the border pen's style code.
inline constexpr DWORD kBorderPenStyle = kBorderWidth;
inline constexpr DWORD kBorderEntrySize = 16;
inline constexpr DWORD kBorderExtra = 20;     // 4 x u16: the entry's extra block, or zeros
inline constexpr DWORD kBorderExtraSize = 8;
inline constexpr DWORD kRotationRule = 28;    // 19 bytes, below
inline constexpr DWORD kRotationRuleSize = 19;
inline constexpr DWORD kNupOrder = 47;        // u16 1..4 (4: custom tables)
inline constexpr DWORD kReserved49 = 49;      // u16, 0
inline constexpr DWORD kLayoutMode = 51;      // u16
inline constexpr DWORD kGridFirst = 53;       // u16
inline constexpr DWORD kGridSecond = 55;      // u16
inline constexpr DWORD kPrintOrder = 57;      // u16 1..5
inline constexpr DWORD kNupVariant = 59;      // u16 1..2
inline constexpr DWORD kInstructionPages = 61;  // byte
inline constexpr DWORD kBookletGutter = 62;   // u16
inline constexpr DWORD kBookletCreep = 64;    // u16
inline constexpr DWORD kBookletSignature = 66;  // u16
inline constexpr DWORD kAlignment = 68;       // u16
inline constexpr DWORD kZoom = 70;            // u16
inline constexpr DWORD kSizeUnits = 72;       // u16
inline constexpr DWORD kPageChange = 74;      // u16
inline constexpr DWORD kPosterOverlap = 76;   // u16
inline constexpr DWORD kFlags = 78;           // u16

// The rotation rule's fields, from kRotationRule.
inline constexpr DWORD kRuleKind = 28;         // u16 1..3
inline constexpr DWORD kRuleA = 30;            // u16
inline constexpr DWORD kRuleB = 32;            // u16
inline constexpr DWORD kRuleC = 34;            // byte
inline constexpr DWORD kRuleD = 35;            // byte
inline constexpr DWORD kRuleH = 36;            // byte
inline constexpr DWORD kRuleE = 37;            // u16
inline constexpr DWORD kRuleF = 39;            // u16
inline constexpr DWORD kRuleG = 41;            // u16
inline constexpr DWORD kRuleFirstAngle = 43;   // u16, 90 or 270
inline constexpr DWORD kRuleSecondAngle = 45;  // u16, 90 or 270
}  // namespace cfg

static_assert(cfg::kBorderEntry + cfg::kBorderEntrySize == cfg::kBorderExtra);
static_assert(cfg::kBorderExtra + cfg::kBorderExtraSize == cfg::kRotationRule);
static_assert(cfg::kRuleSecondAngle + 2 == cfg::kRotationRule + cfg::kRotationRuleSize);
static_assert(cfg::kRotationRule + cfg::kRotationRuleSize == cfg::kNupOrder);
static_assert(cfg::kNupVariant + 2 == cfg::kInstructionPages && cfg::kInstructionPages + 1 == cfg::kBookletGutter);
static_assert(cfg::kFlags + 2 == kJobFinishingConfigSize);

// Layout modes (kLayoutMode).
enum LayoutMode : WORD {
    kLayoutNone = 1,
    kLayoutFitToPage = 2,
    kLayoutNup = 3,
    kLayoutZoom = 5,
    kLayoutPoster = 6,
    kLayoutFitToPaper = 7,
    kLayoutLast = 9,
};

// Flag bits (kFlags).
enum ConfigFlag : WORD {
    kFlagCollate = 1u << 0,
    kFlagManualDuplex = 1u << 1,
    kFlagFaceUp = 1u << 2,
    kFlagDuplexTextId = 1u << 3,
    kFlagDuplexTextFollows = 1u << 4,
    kFlagRightToLeft = 1u << 5,
    kFlagNup = 1u << 6,
    kFlagBorders = 1u << 7,
    kFlagScaleBorders = 1u << 8,
    kFlagScaledLayout = 1u << 9,
    kFlagPrintOrderFollows = 1u << 10,
    kFlagBorderExtra = 1u << 11,
    kFlagFillSignatures = 1u << 12,
    kFlagRepeatFollows = 1u << 13,
    kFlagExtra = 1u << 14,
};

// The 80 bytes with their accessors.
struct JobFinishingConfig {
    std::array<BYTE, kJobFinishingConfigSize> bytes{};

    template <class T>
    T get(DWORD offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    template <class T>
    void put(DWORD offset, T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    WORD word(DWORD offset) const { return get<WORD>(offset); }
    void setWord(DWORD offset, WORD value) { put<WORD>(offset, value); }

    WORD flags() const { return word(cfg::kFlags); }
    bool hasFlag(WORD flag) const { return (flags() & flag) != 0; }
    void setFlag(WORD flag, bool on) { setWord(cfg::kFlags, static_cast<WORD>(on ? flags() | flag : flags() & ~flag)); }

    BYTE* data() { return bytes.data(); }
    const BYTE* data() const { return bytes.data(); }
    bool operator==(const JobFinishingConfig&) const = default;
};
static_assert(sizeof(JobFinishingConfig) == kJobFinishingConfigSize);
static_assert(std::is_standard_layout_v<JobFinishingConfig> && std::is_trivially_copyable_v<JobFinishingConfig>);

}  // namespace journal
