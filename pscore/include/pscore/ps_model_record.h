// The generator's model record: the printing parameters shared by all twenty
// models, reached through ModelRecord field 59. Its words are members in word
// order, named for what they hold; pointers keep their natural width (the
// record never leaves the process). Words the generator never reads keep
// their shipped values as plain numbers.
#pragma once

#include <settings/model.h>
#include <win/types.h>

namespace ds {

// A remapped setting: its stored value v reads as map[v] for 0 <= v < count.
struct ValueRemap {
    INT settingId;  // -1 in the closing entry
    const LONG* map;
    DWORD count;
};

// {pages per sheet, columns}; a page count of 0 or less closes the table.
struct NupColumns {
    LONG pages;
    LONG columns;
};

// One choice of an image compression entry: a literal or a setting's value,
// the latter mapped when it lies inside the map.
struct CompressionChoice {
    LONG isSetting;
    LONG value;  // the literal, or the SettingId
    DWORD mapCount;
    const LONG* map;
};

// {key, area threshold, width threshold, choices 1-3}.
struct CompressionEntry {
    LONG key;
    LONG areaThreshold;
    LONG widthThreshold;
    CompressionChoice choices[3];
};

struct CompressionRow {
    DWORD count;
    const CompressionEntry* entries;
};

// Three {is-setting, value} pairs: quality, second and third value.
struct JpegParameterRow {
    LONG values[3][2];
};

struct PsModelRecord {
    LONG iWord0;                          // 0: 0x406
    LONG iWord1;                          // 1: 236
    const ValueRemap* pValueRemaps;       // 2
    const LONG* pPrinterMemory;           // 3: bytes by iPrinterMemory
    DWORD iPrinterMemoryCount;            //    entries of word 3
    const char* pszWord5;                 // 5
    const char* pszWord6;                 // 6
    const char* pszEndDocText;            // 7: sent at EndDoc instead of the UEL without job control
    const TemplateProgram* pJobControlEvent;   // 8: event 32769
    const TemplateProgram* pSubPrograms[6];    // 9-14: sub-programs 0, 1, 4, 5, 2, 3
    LONG iWord15;                         // 15: 1
    const NupColumns* pNupColumns;        // 16
    LONG iWords17to19[3];                 // 17-19
    LONG iScreenAngle;                    // 20
    LONG iScreenFrequency;                // 21
    DWORD dwPostScriptVersion;            // 22
    DWORD dwSwitches;                     // 23
    const WCHAR* pResidentFonts;          // 24: packed {face, PostScript name} pairs
    const TemplateProgram* pJobEvents[4]; // 25-28: events 32770-32773
    DWORD type1ThresholdModeCode;         // 29: SettingCode
    DWORD type1ThresholdCode;             // 30: SettingCode
    DWORD thirdThresholdCode;             // 31
    LONG iStartDocCompareCode;            // 32: SettingCode, 0 or less none
    LONG iStartDocCompareValue;           // 33
    DWORD secondThresholdUnitCode;        // 34
    DWORD secondThresholdCode;            // 35
    DWORD downloadLimitCode;              // 36
    LONG iDownloadLimit;                  // 37
    DWORD iDownloadLimitCount;            // 38
    const LONG* pDownloadLimits;          // 39
    DWORD bitmapCompressionCode;          // 40
    DWORD iCompressionRowCount;           // 41
    const CompressionRow* pCompressionRows;  // 42
    DWORD jpegCompressionCode;            // 43
    DWORD iJpegRowCount;                  // 44
    const JpegParameterRow* pJpegRows;    // 45
    DWORD flateLevelCode;                 // 46
    DWORD tokenisedCode;                  // 47
    LONG iGreyWeights;                    // 48: literal or SettingCode selecting from word 49
    const LONG* pGreyWeightTable;         // 49
    DWORD iGreyWeightCount;               //    entries of word 49
    const WCHAR* pSymbolFonts;            // 50
    LONG iWord51;                         // 51
    LONG iWord52;                         // 52
    const char* pTitleReplaced;           // 53: null replaces control characters
    const RuleProgram* const* ppTextRule; // 54
    DWORD pdevSwitchCode;                 // 55
    DWORD identifyEscapeCode;             // 56
    LONG iPercentage;                     // 57
    DWORD blitSettingCode;                // 58
};

}  // namespace ds
