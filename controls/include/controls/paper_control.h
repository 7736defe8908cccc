// The paper control: a schematic sheet of the current paper scaled against
// the printer's largest paper, with its margins, the N-up cells, an envelope
// outline and the sheet's width and height written beside it. A click on
// the sheet asks the parent for the next paper size (Ctrl: orientation).
// Item type 13 feeds it from the settings and takes those steps.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

#include <cstddef>

namespace uic {

inline constexpr char16_t kPaperSuffix[] = u"_Paper";

// lParam of PPM_SETGEOMETRY: eight little-endian signed words (32 bytes),
// lengths in paper units.
struct PaperGeometry {
    LONG paperWidth;
    LONG paperHeight;
    LONG printableWidth;
    LONG printableHeight;
    LONG leftMargin;
    LONG topMargin;
    LONG envelope;
    LONG unitKind;  // 1 millimetres, 2 inches, 0 the system's measure
};
static_assert(sizeof(PaperGeometry) == 32);

// lParam of PPM_SETLAYOUT: fifteen signed words (60 bytes); the unused words
// are kept so that the record keeps its size and offsets.
struct PaperLayout {
    LONG edgeToEdge;
    LONG landscape;
    LONG unused8;
    LONG unused12;
    LONG solidGrid;
    LONG unused20;
    LONG unused24;
    LONG unused28;
    LONG nupKind;  // -1: columns and rows as given
    LONG unitsMode;
    LONG resolution;  // paper units per inch
    LONG maxWidth;
    LONG maxHeight;
    LONG columns;
    LONG rows;
};
static_assert(sizeof(PaperLayout) == 60);
static_assert(offsetof(PaperLayout, nupKind) == 32 && offsetof(PaperLayout, rows) == 56);

// wParam nonzero: repaint. 0; 1 for a null lParam.
inline constexpr UINT PPM_SETGEOMETRY = WM_USER;
inline constexpr UINT PPM_SETLAYOUT = WM_USER + 1;
// Sent by the paper item to its page when the model gives no cell counts:
// wParam the N-up value, lParam two LONG (columns, rows) preset to -1.
inline constexpr UINT kPaperQueryCells = WM_USER + 100;

// WM_COMMAND codes of a click on the sheet.
inline constexpr WORD kPaperNextSize = 1;
inline constexpr WORD kPaperNextOrientation = 2;

// Creation style bits.
inline constexpr DWORD kPaperNoFocus = 0x2;
inline constexpr DWORD kPaperRaised = 0x4;
inline constexpr DWORD kPaperSunken = 0x8;
inline constexpr DWORD kPaperNoRulers = 0x20;
inline constexpr DWORD kPaperPassive = 0x40;
inline constexpr DWORD kPaperNoMargins = 0x80;
inline constexpr DWORD kPaperWholeSheet = 0x100;
inline constexpr DWORD kPaperNoGrid = 0x200;

inline constexpr DWORD kPaperButtonDown = 0x4;

// Window long 0 of a paper control (LocalAlloc, zeroed).
struct PaperControlData {
    DWORD style;
    DWORD state;
    HCURSOR pointCursor;
    HCURSOR pressCursor;
    LONG edgeToEdge;
    LONG landscape;
    LONG rulers;
    LONG interactive;
    LONG solidGrid;
    LONG showMargins;
    LONG wholeSheet;
    LONG showGrid;
    LONG nupKind;
    LONG unitsMode;
    LONG resolution;
    LONG maxWidth;
    LONG maxHeight;
    LONG columns;
    LONG rows;
    LONG paperWidth;
    LONG paperHeight;
    LONG printableWidth;
    LONG printableHeight;
    LONG leftMargin;
    LONG topMargin;
    LONG envelope;
    LONG unitKind;
};

// The N-up rule: the cell counts of a kind (-1 keeps across and down), the
// sheet turned so that the cells fit it, and the cells' size.
struct NupCells {
    LONG across;
    LONG down;
    LONG width;  // the sheet, perhaps exchanged
    LONG height;
    LONG cellWidth;  // the sheet's when a count is 0
    LONG cellHeight;
    bool exchanged;  // the sheet ended up turned
};
NupCells nupRule(LONG kind, LONG across, LONG down, LONG width, LONG height, BOOL landscape) noexcept;

// Where painting, clicks and the cursor find the sheet, in client pixels.
struct PaperPicture {
    RECT sheet;
    RECT margin;
    LONG columns;
    LONG rows;
    LONG cellWidth;  // pixels
    LONG cellHeight;
    bool exchanged;
};
PaperPicture paperPicture(const PaperControlData& p, RECT client) noexcept;

// A length as the label shows it, with " mm" or the inch mark; the number
// of characters written (0, nothing drawn, for a resolution of 0 or below).
int paperLabelText(LONG value, LONG resolution, LONG unitsMode, LONG unitKind, LONG edgeToEdge, WCHAR* out,
                   int capacity) noexcept;

// Paints the control on a memory bitmap and copies it to target.
void paintPaperControl(HWND window, HDC target, const PaperControlData& p) noexcept;

// The class's window procedure.
LRESULT paperControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace uic
