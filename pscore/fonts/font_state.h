// The font state a PDEV owns: its device fonts, the font database copy, the
// substitution table, the table of downloaded fonts and the font bit arrays.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

struct PdlType42State;

inline constexpr DWORD kMaxDownloadedFonts = 128;
inline constexpr DWORD kFontNameSize = 80;

// DownloadedFontEntry::flKind: the FONTOBJ's simulation bits, plus kFontBitmap for a Type 3 font.
inline constexpr DWORD kFontBitmap = 0x1;
inline constexpr DWORD kFontSimulations = 0x6000;

enum DownloadedFontKind : DWORD { kKindNone = 0, kKindType1 = 1, kKindType3 = 2, kKindType42 = 3 };

struct DownloadedFontEntry {
    DWORD iUniq;
    DWORD iTTUniq;
    DWORD flKind;
    DWORD cGlyphs;
    DWORD* phg;          // glyph handle of each glyph index
    BOOL fIdentity;
    LONG iEmSize;        // 24.8 points at creation
    CHAR szName[kFontNameSize];
    BYTE* pDone;         // bit array, one bit per glyph index
    PdlType42State* pT42;
    BOOL fT42Ready;
    BOOL fNamedGlyphs;
    DWORD iNextSubfont;
    BOOL fComposite;
    WORD iNextCode;
    WORD* pCodeOf;       // 0xFFFF: no code yet
    DWORD iKind;         // DownloadedFontKind
};

// The metric matcher's answers by FONTOBJ iUniq, 0 included.
inline constexpr DWORD kMatchCacheSize = 16;
struct DeviceFontMatch {
    DWORD iUniq;
    DWORD iResult;
};

// A device font's PostScript name as the name lookup compares it first.
struct DeviceFontNameKey {
    DWORD cbName;
    DWORD dwHash;
};

struct PdlFontState {
    // Device fonts: resource fonts first, then database fonts.
    const BYTE** ppDeviceFonts;
    DWORD cDeviceFonts;
    DWORD cResourceFonts;
    DWORD cDatabaseFonts;
    BYTE* pFontDatabase;  // the database file's bytes
    DWORD cbFontDatabase;
    BYTE* pSoftFont;      // the current SoftFontRecord

    // TrueType face to device font pairs; cchSubstTable counts the UTF-16 units held.
    WCHAR* pSubstTable;
    DWORD cchSubstTable;

    // The job's downloaded fonts.
    DownloadedFontEntry* pDownloaded;  // kMaxDownloadedFonts entries
    DWORD cDownloaded;
    DWORD cMaxDownloaded;
    DWORD cbFontVmUsed;
    DWORD cbFontVmBudget;
    DWORD iNameCounter;
    // Frees an entry's Type 42 state; set by the code that makes one.
    void (*pfnFreeType42)(PdlType42State* state) noexcept;
    // "Check42" was written before a Type 42 font (page state under per-page save).
    BOOL fCheck42Sent;

    // One bit per device font: used for text, and announced in this job.
    BYTE* pNeededFonts;
    BYTE* pIncludedFonts;

    // The Type 1 writers: the running key of the open eexec section, its hex
    // column (bytes on the current line) and whether it goes through the
    // ASCII85 stage; the charstring being built, emptied after each glyph.
    WORD eexecKey;
    DWORD eexecColumn;
    BOOL fEexecAscii85;
    BYTE* pCharstring;
    DWORD cbCharstring;
    DWORD cbCharstringUsed;
    // The job's kept glyphs (Type 1 charstrings, Type 3 bitmaps) by face,
    // transform and glyph, for the fonts downloaded again after a page's
    // end or a flush; bounded in size, freed by its function.
    void* pKeptGlyphs;
    void (*pfnFreeKeptGlyphs)(void* built) noexcept;

    // Outline limits of the download, computed with the PdlPdev's two size
    // thresholds (fTextThresholdsKnown): the Type 42 thresholds switch and
    // the em units from which charstring numbers are divided by 16.
    BOOL fType42Thresholds;
    LONG iPrecisionLimit;

    // TrueType-to-device font matching: the matcher's cache, filled in slot
    // order, and the name index of the device fonts (made on first use).
    DeviceFontMatch matchCache[kMatchCacheSize];
    DWORD iNextMatch;
    DeviceFontNameKey* pNameIndex;

    // A grow-only buffer for the glyph lists of text runs (pdlGrowScratch).
    BYTE* pScratch;
    DWORD cbScratch;
};

// The state with its empty table of 128 downloaded fonts, the name counter
// at 1 and the substitution table (printer data, else the model's list).
BOOL pdlFontStateCreate(PdlPdev* pdev) noexcept;
// Everything the state owns, then the state.
void pdlFontStateFree(PdlPdev* pdev) noexcept;

// Counts the device fonts (loading the database) and builds the device-font
// array and the two bit arrays with that many bits. deviceFontMask: the
// model's device-font mask (all bits when the host does not answer).
// Answers the count, or -1 on an allocation failure.
LONG pdlEnumDeviceFonts(PdlPdev* pdev, DWORD deviceFontMask) noexcept;

// Empties the downloaded-font table (StartDoc, FontSV restore, flush).
void pdlForgetDownloadedFonts(PdlPdev* pdev) noexcept;

// A reset inside a document: the downloaded fonts move to the new record; the
// included and needed sets are copied when both have the same device fonts.
void pdlFontStateTakeOver(PdlPdev* oldPdev, PdlPdev* newPdev) noexcept;

// At least n bytes in the font state's scratch buffer, its contents kept;
// it only grows. FALSE, and the buffer gone, when it cannot.
BOOL pdlGrowScratch(PdlPdev* pdev, DWORD n) noexcept;

// In a font-download document: fUsePrinterFonts = 1, or 0 when fDownloadingFont is 2.
void pdlSetFontDownloadDefaults(PdlPdev* pdev) noexcept;

}  // namespace pscore
