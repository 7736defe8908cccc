// The download's steps, shared by its files.
#pragma once

#include "download/font_download.h"
#include "download/font_programs.h"

namespace pscore {

// Claims the next table entry (zeroed) and adds the estimate of its printer
// memory; first, when entries exist and the table is full or the estimate
// exceeds the budget, writes "flushfonts" and empties the table and the
// included-font set. Null when the flush could not be written.
DownloadedFontEntry* pdlReserveFontVm(PdlPdev* pdev, FONTOBJ* fo, DWORD estimate) noexcept;
// "flushfonts" and the emptied table.
BOOL pdlFlushDownloadedFonts(PdlPdev* pdev) noexcept;
// Removes the newest entry (one that could not be completed) and its estimate.
void pdlDropNewestFont(PdlPdev* pdev, DWORD estimate) noexcept;
// A text font's entry: identity handles, done bits, a code map above 250 glyphs.
bool pdlFillTextEntry(DownloadedFontEntry& entry, FONTOBJ* fo, BOOL outline, LONG emSize) noexcept;
void pdlFreeEntryParts(DownloadedFontEntry& entry) noexcept;

// The writers of a font kind.
struct FontKindWriters {
    FontHeaderWriter header;
    FontGlyphWriter glyph;
};
const FontKindWriters& pdlWritersOf(DWORD kind) noexcept;

// One download call's font and state.
struct DownloadRun {
    FontProgram font;
    DWORD kind;            // kKindType1, kKindType3 or kKindType42
    bool fontDocument;     // the document downloads fonts (fDownloadingFont)
    bool wroteSomething = false;
};

// Sub-fonts that a run's new glyphs need beyond those made.
DWORD pdlCountNewSubfonts(PdlPdev* pdev, DownloadedFontEntry& entry, STROBJ* str) noexcept;

// Sends the run's glyphs not yet in the printer (every glyph of the font in
// a font-download document). headerOpen: the font's header is open and
// takes the first glyphs. sectionOpen receives whether a section is still
// open; opened whether any was.
BOOL pdlAddGlyphs(DownloadRun& run, STROBJ* str, bool headerOpen, bool& sectionOpen, bool& opened) noexcept;
// Ends a header or section of the kind, with definefont when define is set,
// and closes its DSC bracket. name: the font's or sub-font's name.
BOOL pdlEndFontSection(DownloadRun& run, const char* name, bool define) noexcept;
// The Type 0 font over the sub-fonts, every FDepVector slot sub-font 0.
BOOL pdlWriteCompositeFont(DownloadRun& run) noexcept;

// The font or sub-font name of a code: the entry's name, with the sub-font
// suffix of the code's sub-font for a big font.
void pdlSectionName(const DownloadedFontEntry& entry, DWORD code, char (&out)[kFontNameSize]) noexcept;

}  // namespace pscore
