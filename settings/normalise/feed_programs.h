// The interlock programs of the output trays and paper sources: the
// settings normalisation falls back where one fails, and the output tray
// and paper source lists of the pages (and the printer picture's zones)
// offer a choice only while its program holds, so that what the sheet
// offers is what the job keeps. Constant words, in the postfix form both
// the interlock evaluator and the settings core's rule interpreter read.
#pragma once

#include "normalise/interlock_rule.h"
#include "settings/setting_codes.h"

namespace ds::interlock::feed {

// Setting references: the SettingCode tags are this evaluator's tags.
inline constexpr LONG P = devmodeCode("iMultiPaperInd");
inline constexpr LONG M = devmodeCode("iMediaType");
inline constexpr LONG FT = devmodeCode("iDiffFirstPaperType");
inline constexpr LONG FC = devmodeCode("fDiffFirstPaperCheckBox");
inline constexpr LONG IT = devmodeCode("iInterleaveType");
inline constexpr LONG IC = devmodeCode("fIleaveCheckBox");
inline constexpr LONG ST = devmodeCode("iStaple");
inline constexpr LONG PU = devmodeCode("iPunch");
inline constexpr LONG DX = devmodeCode("iDuplex");
inline constexpr LONG JF = devmodeCode("iJFOption");
inline constexpr LONG SRC = devmodeCode("iPaperSource");
inline constexpr LONG DUP = printerCode("iDuplexUnit");
inline constexpr LONG DRW = printerCode("iDrawerUnit");
inline constexpr LONG BYP = printerCode("fBypassUnit");
inline constexpr LONG FIN = printerCode("iFinisherUnit");
inline constexpr LONG SAD = printerCode("fSaddleUnit");

inline constexpr LONG EQ = kEqual, NE = kNotEqual, AND = kAnd, OR = kOr, NOT = kNot, GT = kGreater, LT = kLess,
               GE = kGreaterEqual, LE = kLessEqual, END = kEnd;

// Output trays. "Not an envelope" is paper 13-18 excluded: P < 13 or P > 18.
inline constexpr LONG kTray0[] = {FIN, 0, EQ, ST, 0, EQ, AND, PU, 0, EQ, AND, END};
inline constexpr LONG kTray1[] = {
    P, 13, LT, P, 18, GT, OR,
    M, 6, LE, M, 8, EQ, OR, M, 9, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FT, 9, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IT, 9, EQ, OR, IC, 0, EQ, OR, AND,
    DUP, 1, EQ, AND, SAD, 1, NE, AND, ST, 0, EQ, AND, END};
inline constexpr LONG kTray2[] = {FIN, 2, EQ, ST, 0, EQ, AND, END};
inline constexpr LONG kTray3[] = {
    P, 1, EQ, P, 4, EQ, OR, P, 6, EQ, OR, P, 12, EQ, OR,
    M, 6, LE, M, 8, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IC, 0, EQ, OR, AND,
    FIN, 2, EQ, AND, END};
inline constexpr LONG kTray4[] = {
    P, 13, LT, P, 18, GT, OR,
    M, 6, LE, M, 8, EQ, OR, M, 9, EQ, OR, M, 12, EQ, OR, AND,
    FT, 6, LE, FT, 8, EQ, OR, FT, 9, EQ, OR, FC, 0, EQ, OR, AND,
    IT, 6, LE, IT, 8, EQ, OR, IT, 9, EQ, OR, IC, 0, EQ, OR, AND,
    SAD, 1, EQ, AND, ST, 2, EQ, DX, 3, EQ, AND, NOT, AND, END};
inline constexpr LONG kTray5[] = {JF, 7, EQ, ST, 2, EQ, AND, SAD, 1, EQ, AND, IC, 0, EQ, AND, END};
inline constexpr LONG kTray6[] = {FIN, 1, EQ, PU, 0, EQ, AND, ST, 0, EQ, AND, END};
inline constexpr LONG kMailbox[] = {
    P, 2, NE, P, 9, NE, AND, P, 13, LT, P, 19, GT, OR, AND,
    M, 6, LE, M, 12, EQ, OR, AND,
    FT, 6, LE, FC, 0, EQ, OR, AND,
    IT, 6, LE, IC, 0, EQ, OR, AND,
    IC, 0, EQ, AND, FIN, 1, EQ, AND, PU, 0, EQ, AND, ST, 0, EQ, AND, END};

// Paper sources.
inline constexpr LONG kSourceBypass[] = {BYP, 1, EQ, P, 13, LT, P, 16, GT, P, 18, NE, AND, OR, AND, END};
inline constexpr LONG kSourceManual[] = {0, END};
inline constexpr LONG kSourceTray1[] = {
    IC, 0, EQ, P, 1, EQ, P, 4, EQ, OR, P, 6, EQ, OR, P, 12, EQ, OR, AND,
    SAD, 1, EQ, ST, 2, EQ, AND, DX, 3, EQ, AND, NOT, AND, END};
inline constexpr LONG kSourceTray2[] = {DRW, 0, NE, END};
inline constexpr LONG kSourceTray34[] = {
    DRW, 2, EQ, IC, 0, EQ, AND,
    P, 0, GE, P, 12, LE, AND, P, 2, NE, AND, P, 9, NE, AND, AND, END};
inline constexpr LONG kSourceLct[] = {
    DRW, 3, EQ, IC, 0, EQ, AND, P, 1, EQ, P, 6, EQ, OR, AND,
    SAD, 1, EQ, ST, 2, EQ, AND, DX, 3, EQ, AND, NOT, AND, END};

}  // namespace ds::interlock::feed
