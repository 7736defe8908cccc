// The SettingId table: 123 ids in fourteen runs; within a run consecutive ids
// name consecutive fields of one block.
#include "settings/setting_codes.h"

#include <algorithm>
#include <array>

namespace ds {
namespace {

// The block and the field name are handed to settingCode together, so no code is written by hand
// in this table.
struct SettingIdRow {
    INT id;
    SettingsBlock block;
    const char* name;
};

constexpr SettingsBlock D = SettingsBlock::Devmode;
constexpr SettingsBlock P = SettingsBlock::Printer;
constexpr SettingsBlock S = SettingsBlock::System;

// Rows must stand in strictly ascending id order, because dsGetSettingCode finds them by binary
// search. The order is by id and not by place in the block: hPrinter (3113) has code 0xc15c, while
// 3114 has the lower code 0xc150. Numbers between the runs, such as 1104 and 1105, have no
// setting.
constexpr SettingIdRow kIds[] = {
    {1001, D, "iOrientation"}, {1002, D, "iPaperSize"}, {1003, D, "iPaperWidth"},
    {1004, D, "iPaperHeight"}, {1005, D, "iCopies"}, {1006, D, "iPaperSource"},
    {1007, D, "iColour"}, {1008, D, "iDuplex"}, {1009, D, "iTTOption"},
    {1010, D, "iCollate"}, {1011, D, "iICMMethod"}, {1012, D, "iICMIntent"},
    {1013, D, "iMediaType"}, {1014, D, "iDitherType"}, {1015, D, "iResolution"},
    {1016, D, "fEdge2Edge"}, {1017, D, "iScale"}, {1018, D, "iScalePosition"},
    {1019, D, "fMirror"}, {1020, D, "fNegative"}, {1021, D, "wRotation"},
    {1022, D, "iPaperDest"}, {1023, D, "iMultiImage"}, {1024, D, "iMultiPaperSize"},
    {1025, D, "iMultiPaperInd"}, {1026, D, "fMultiScale"}, {1027, D, "fMultiSeparatorLines"},
    {1028, D, "iMacroID"}, {1029, D, "iMacroMode"}, {1030, D, "fMacroQuery"},
    {1031, D, "coloradj"}, {1032, D, "fEMFEnabled"}, {1033, D, "fDownloadingFont"},
    {1034, D, "szMacro"}, {1035, D, "iMacroDest"}, {1036, D, "iOutputDestination"},
    {1037, D, "szFileName"},
    {1100, D, "fSendHeader"}, {1101, D, "fErrHandler"}, {1102, D, "fPassThrough"},
    {1103, D, "fDSC"},
    {1106, D, "iPageSizePolicy"}, {1107, D, "fPerPage"}, {1108, D, "fPageProtect"},
    {1109, D, "fLZW"}, {1110, D, "fCompressBitmaps"}, {1111, D, "fOutputProtocol"},
    {1112, D, "iBPP"}, {1113, D, "fBitmapSmoothing"}, {1114, D, "iRedLevel"},
    {1115, D, "iGreenLevel"}, {1116, D, "iBlueLevel"}, {1117, D, "iBright"},
    {1118, D, "iContrast"}, {1119, D, "iColourAtDriver"}, {1120, D, "iColourModel"},
    {1121, D, "fAllColoursToBlack"}, {1122, D, "fRotatedLandscape"}, {1123, D, "iMacroFileSize"},
    {1124, D, "fPSLev3"},
    {2001, P, "iDuplexUnit"}, {2002, P, "iCollateUnit"}, {2003, P, "iPrinterMemory"},
    {2005, P, "szDefaultDir"}, {2006, P, "DevHTInfo"},
    {2051, P, "iDownloadFontFmt"}, {2052, P, "fUsePrinterFonts"}, {2053, P, "fSubstituteFonts"},
    {2054, P, "iJobTimeout"}, {2055, P, "iWaitTimeout"}, {2056, P, "iHeaderDestination"},
    {2057, P, "szHeaderFilename"}, {2058, P, "fUseSystemHalftoning"}, {2059, P, "fSlowFonts"},
    {2060, P, "iScreenFrequency"}, {2061, P, "iScreenAngle"}, {2062, P, "iSpotFunction"},
    {2063, P, "fEmulation"}, {2064, P, "iCtrlD"}, {2065, P, "fJobControl"},
    {3000, S, "iPrinterClass"}, {3001, S, "iWinVersion"}, {3002, S, "iCountryCode"},
    {3003, S, "iOEM"}, {3004, S, "iModel"},
    {3010, S, "iPaperUnits"}, {3011, S, "iPrinterMimic"}, {3012, S, "fEnableMacroQuery"},
    {3013, S, "lpMacroData"},
    {3021, S, "szAppName"}, {3022, S, "iAppVerH"}, {3023, S, "iAppVerS"},
    {3024, S, "iAppVerB"}, {3025, S, "iAppVerL"},
    {3050, S, "iMDownloadNow"}, {3051, S, "iMDeleteAll"}, {3052, S, "iMDeleteFromLocal"},
    {3053, S, "iMDeleteFromMemory"}, {3054, S, "iMDownloadNowDlg"}, {3055, S, "iMDeleteAllDlg"},
    {3056, S, "iMDownloadID"}, {3057, S, "iMNumOfOverlays"},
    {3101, S, "iSoftFontID"}, {3102, S, "iSoftFontDest"}, {3103, S, "iSoftFontSize"},
    {3104, S, "iSoftFontChar"}, {3105, S, "szFontName"}, {3106, S, "iJobFinishType"},
    {3107, S, "iInstructionPageNumber"}, {3108, S, "iRepeatNumber"}, {3109, S, "iPhysicalPageNumber"},
    {3110, S, "iTotalPhysicalPages"}, {3111, S, "iJobPageNumber"}, {3112, S, "iTotalJobPages"},
    {3113, S, "hPrinter"},
    {3114, S, "iCopyNumber"}, {3115, S, "iInsertedBlankPage"}, {3116, S, "iSaveOrientation"},
    {3200, S, "iFontFlags"}, {3201, S, "fDummy"}, {3202, S, "hWndTrueType"},
    {3203, S, "hWndDevice"}, {3204, S, "fOverlayAsForm"},
};
// A row added or dropped by accident stops the build here; a deliberate change has to change this
// number too.
static_assert(std::size(kIds) == 123);

// The lookup needs only the id and its code, so block and name stay out of the table it searches.
struct IdCode {
    INT id;
    DWORD code;
};

// Being consteval, this runs during the build only, and the lookup finds finished codes.
consteval std::array<IdCode, std::size(kIds)> buildCodes() {
    std::array<IdCode, std::size(kIds)> out{};
    for (std::size_t i = 0; i < std::size(kIds); ++i) {
        // A throw reached here ends the constant evaluation, so a misplaced row is a build error
        // and not an exception. The comparison is <=, so a repeated id is refused as well.
        if (i > 0 && kIds[i].id <= kIds[i - 1].id) throw "ids out of order";
        out[i] = {kIds[i].id, settingCode(kIds[i].block, kIds[i].name)};
    }
    return out;
}

constexpr auto kCodes = buildCodes();

// Plain linear search for the static_asserts below; an id without a row gives 0, as it does in
// dsGetSettingCode.
constexpr DWORD codeOf(INT id) {
    for (const IdCode& row : kCodes)
        if (row.id == id) return row.code;
    return 0;
}

// The first code of every run.
static_assert(codeOf(1001) == 0x822c && codeOf(1100) == 0x86dc && codeOf(1106) == 0x86ec);
// 2001 to 2003 are three fields from 0x4000 on, and 2005 follows twelve bytes later at 0x400c, so
// the skipped id 2004 leaves no hole in the block.
static_assert(codeOf(2001) == 0x4000 && codeOf(2005) == 0x400c && codeOf(2051) == 0x4298);
// Five fields from 3000 take 0x14 bytes and four from 3010 take 0x10, which leads to 0xc024 for
// 3021.
static_assert(codeOf(3000) == 0xc000 && codeOf(3010) == 0xc014 && codeOf(3021) == 0xc024);
static_assert(codeOf(3050) == 0xc0b4 && codeOf(3101) == 0xc0d4 && codeOf(3113) == 0xc15c);
// 3114 to 3116 lie in front of 3113 in the block: three fields from 0xc150 end at 0xc15c, where
// hPrinter stands.
static_assert(codeOf(3114) == 0xc150 && codeOf(3200) == 0xc160);

}  // namespace
}  // namespace ds

extern "C" DWORD dsGetSettingCode(INT settingId) noexcept {
    using ds::kCodes;
    // Finds the first row whose id is not below settingId, which for an unknown id is its next
    // higher neighbour: 1104 lands on 1106.
    auto it = std::lower_bound(kCodes.begin(), kCodes.end(), settingId,
                               [](const ds::IdCode& row, INT id) { return row.id < id; });
    // Hence the equality test: 1104 gives 0, and so does an id above 3204, where the search ends
    // at end().
    return it != kCodes.end() && it->id == settingId ? it->code : 0;
}
