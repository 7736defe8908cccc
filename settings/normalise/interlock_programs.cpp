#include "normalise/interlock_programs.h"

#include "normalise/interlock_rule.h"
#include "settings/media_programs.h"
#include "settings/setting_codes.h"

namespace ds::interlock {
namespace {

// Setting references: the SettingCode tags are this evaluator's tags.
constexpr LONG P = devmodeCode("iMultiPaperInd");
constexpr LONG M = devmodeCode("iMediaType");
constexpr LONG FT = devmodeCode("iDiffFirstPaperType");
constexpr LONG FC = devmodeCode("fDiffFirstPaperCheckBox");
constexpr LONG IT = devmodeCode("iInterleaveType");
constexpr LONG IC = devmodeCode("fIleaveCheckBox");
constexpr LONG ST = devmodeCode("iStaple");
constexpr LONG PU = devmodeCode("iPunch");
constexpr LONG DX = devmodeCode("iDuplex");
constexpr LONG JF = devmodeCode("iJFOption");
constexpr LONG DUP = printerCode("iDuplexUnit");
constexpr LONG DRW = printerCode("iDrawerUnit");
constexpr LONG BYP = printerCode("fBypassUnit");
constexpr LONG FIN = printerCode("iFinisherUnit");
constexpr LONG SAD = printerCode("fSaddleUnit");

constexpr LONG EQ = kEqual, NE = kNotEqual, AND = kAnd, OR = kOr, NOT = kNot, GT = kGreater, LT = kLess,
               GE = kGreaterEqual, LE = kLessEqual, END = kEnd;

// Output trays. "Not an envelope" is paper 13-18 excluded: P < 13 or P > 18.
constexpr LONG kTray0[] = {FIN, 0, EQ, ST, 0, EQ, AND, PU, 0, EQ, AND, END};
constexpr LONG kTray1[] = {
    P, 13, LT, P, 18, GT, OR,
    M, 6, LE, M, 8, EQ, OR, M, 9, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FT, 9, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IT, 9, EQ, OR, IC, 0, EQ, OR, AND,
    DUP, 1, EQ, AND, SAD, 1, NE, AND, ST, 0, EQ, AND, END};
constexpr LONG kTray2[] = {FIN, 2, EQ, ST, 0, EQ, AND, END};
constexpr LONG kTray3[] = {
    P, 1, EQ, P, 4, EQ, OR, P, 6, EQ, OR, P, 12, EQ, OR,
    M, 6, LE, M, 8, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IC, 0, EQ, OR, AND,
    FIN, 2, EQ, AND, END};
constexpr LONG kTray4[] = {
    P, 13, LT, P, 18, GT, OR,
    M, 6, LE, M, 8, EQ, OR, M, 9, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FT, 9, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IT, 9, EQ, OR, IC, 0, EQ, OR, AND,
    SAD, 1, EQ, AND, ST, 2, EQ, DX, 3, EQ, AND, NOT, AND, END};
constexpr LONG kTray5[] = {JF, 7, EQ, ST, 2, EQ, AND, SAD, 1, EQ, AND, IC, 0, EQ, AND, END};
constexpr LONG kTray6[] = {FIN, 1, EQ, PU, 0, EQ, AND, ST, 0, EQ, AND, END};
constexpr LONG kMailbox[] = {
    P, 2, NE, P, 9, NE, AND, P, 13, LT, P, 19, GT, OR, AND,
    M, 6, LE, M, 12, EQ, OR, AND,
    FT, 6, LE, FC, 0, EQ, OR, AND,
    IT, 6, LE, IC, 0, EQ, OR, AND,
    IC, 0, EQ, AND, FIN, 1, EQ, AND, PU, 0, EQ, AND, ST, 0, EQ, AND, END};

// Paper sources.
constexpr LONG kSourceBypass[] = {BYP, 1, EQ, P, 13, LT, P, 16, GT, P, 18, NE, AND, OR, AND, END};
constexpr LONG kSourceManual[] = {0, END};
constexpr LONG kSourceTray1[] = {
    IC, 0, EQ, P, 1, EQ, P, 4, EQ, OR, P, 6, EQ, OR, P, 12, EQ, OR, AND,
    SAD, 1, EQ, ST, 2, EQ, AND, DX, 3, EQ, AND, NOT, AND, END};
constexpr LONG kSourceTray2[] = {DRW, 0, NE, END};
constexpr LONG kSourceTray34[] = {
    DRW, 2, EQ, IC, 0, EQ, AND,
    P, 0, GE, P, 12, LE, AND, P, 2, NE, AND, P, 9, NE, AND, AND, END};
constexpr LONG kSourceLct[] = {
    DRW, 3, EQ, IC, 0, EQ, AND, P, 1, EQ, P, 6, EQ, OR, AND,
    SAD, 1, EQ, ST, 2, EQ, AND, DX, 3, EQ, AND, NOT, AND, END};

const std::span<const LONG> kOutputTrays[] = {kTray0, kTray1, kTray2, kTray3, kTray4, kTray5, kTray6,
                                              kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox, kMailbox};
const std::span<const LONG> kPaperSources[] = {{}, kSourceBypass, kSourceManual, kSourceTray1,
                                               kSourceTray2, kSourceTray34, kSourceTray34, kSourceLct};
template <std::size_t N>
std::span<const LONG> pick(const std::span<const LONG> (&table)[N], LONG index) {
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : std::span<const LONG>();
}

}  // namespace

std::span<const LONG> outputTrayProgram(LONG tray) { return pick(kOutputTrays, tray); }
std::span<const LONG> paperSourceProgram(LONG source) { return pick(kPaperSources, source); }
std::span<const LONG> mediaProgram(LONG media) { return media::program(media); }

}  // namespace ds::interlock
