// What the watermark module (DORVAXWU.DLL) shares with the modules around it:
// its id, the block it owns in every SettingsBuffer, its named sub-table of
// entry points and the watermark records of its store. The interface DLL
// lays out and reads the block, the UI control core never sees it, so this
// header holds nothing but layouts: it includes only the platform's types and GDI records,
// and the settings core includes it without depending on the module.
#pragma once

#include <win/gdi.h>
#include <win/types.h>

#include <cstddef>

namespace ds {
struct HostObject;
}

namespace wm {

// The module id of the ModuleFuncTable and of the watermark entries of the
// DependentFileTable.
inline constexpr DWORD kWatermarkModuleId = 6969;

// The module's block in the DEVMODE area of a SettingsBuffer (directly
// behind the PrivateDevmode): seven 32-bit words. It is part of the
// DEVMODE's driver-extra bytes and travels with every job.
struct WatermarkBlock {
    LONG iSelected;        // n of INI key Item<n>; 0: no watermark
    LONG iUnused;
    LONG fTransparent;     // 1: transparent text
    LONG fOutline;         // 1: outline only
    LONG fFirstPageOnly;   // 1: only on the first page
    LONG iPositionUnits;   // editor's position display: 0 inches, 1 millimetres
    LONG iConfirmedEdits;  // changes confirmed in the editor dialog
};
static_assert(sizeof(WatermarkBlock) == 28, "the block's size is part of every stored DEVMODE");

inline constexpr DWORD kWatermarkBlockSize = sizeof(WatermarkBlock);
// The image every new SettingsBuffer starts with.
inline constexpr WatermarkBlock kDefaultWatermarkBlock = {0, 0, 1, 0, 0, 0, 0};

// Byte offsets of the words the interface DLL's model items read and write.
inline constexpr DWORD kBlockSelected = 0;
inline constexpr DWORD kBlockTransparent = 8;
inline constexpr DWORD kBlockOutline = 12;
inline constexpr DWORD kBlockFirstPageOnly = 16;

// The drawing record. Slot 3 of the WatermarkFuncTable copies a caller's
// record whole, so its fields keep this order and these sizes.
struct WatermarkLayout {
    WCHAR szText[100];  // zero-terminated
    // lfHeight the size in points (positive), lfEscapement = lfOrientation
    // the signed angle in tenths of a degree.
    LOGFONTW lf;
    COLORREF crColour;
    LONG x;              // the text centre from the page centre, in iUnitsPerInch
    LONG y;              // the same downwards
    LONG iPenWidth;      // outline pen, device units
    LONG iUnitsPerInch;  // of x, y and the page extent; read by slot 3 only
    LONG iStyle;         // WatermarkStyle
};
static_assert(offsetof(WatermarkLayout, lf) == 200 && offsetof(WatermarkLayout, crColour) == 292 &&
                  offsetof(WatermarkLayout, x) == 296 && offsetof(WatermarkLayout, iStyle) == 312 &&
                  sizeof(WatermarkLayout) == 316,
              "slot 3 copies the record whole");

enum WatermarkStyle : LONG {
    kStyleOpaqueFilled = 0,
    kStyleTransparentFilled = 1,
    kStyleOpaqueOutline = 2,
    kStyleTransparentOutline = 3,
};

// What slots 0 and 3 may know of the printed page.
struct WatermarkPageInfo {
    LONG iKind;                // 0: no page number, no orientation; 1: both
    LONG fOrientationApplies;  // 1: the orientation below turns the page
    SHORT iRotation;           // the page's rotation in degrees
    SHORT iOrientation;        // 90 or 270 turn the page, other values none
    SHORT iPageNumber;         // read when iKind is 1
    LONG iPageHeight;          // in the page's units, for the 90/270 mapping
};
static_assert(offsetof(WatermarkPageInfo, iRotation) == 8 && offsetof(WatermarkPageInfo, iOrientation) == 10 &&
                  offsetof(WatermarkPageInfo, iPageNumber) == 12 && offsetof(WatermarkPageInfo, iPageHeight) == 16 &&
                  sizeof(WatermarkPageInfo) == 20,
              "the fields in their order, each at its natural alignment");

// The entries of the named sub-table.
using DrawSettingsWatermarkFn = LONG (*)(const ds::HostObject* host, HDC dc, BYTE* settings,
                                         const WatermarkPageInfo* page) noexcept;
using FillWatermarkListFn = LONG (*)(HWND comboBox, const ds::HostObject* host) noexcept;
using GetIniPathFn = LONG (*)(HINSTANCE language, WCHAR* buffer, LONG length) noexcept;
using DrawRecordSlotFn = LONG (*)(HDC dc, LONG method, const LONG* device, const RECT* rect,
                                  const WatermarkLayout* layout, const WatermarkPageInfo* page) noexcept;
using GetIniNameFn = LONG (*)(HINSTANCE language, WCHAR* buffer, LONG length, const ds::HostObject* host,
                              BYTE* settings) noexcept;

inline constexpr DWORD kWatermarkEntryCount = 5;

// The named sub-table: the UTF-16 name "WATERMRK", 0, the entry count, the
// block size and the five entries. Word 21 of the ModuleFuncTable points at
// the count, so a reader sees {5, 28, entries} and finds the name two words
// before.
struct WatermarkFuncTable {
    const WCHAR* pszName;  // "WATERMRK"
    DWORD reserved;
    DWORD iCount;          // kWatermarkEntryCount
    DWORD iBlockSize;      // kWatermarkBlockSize
    DrawSettingsWatermarkFn pfnDrawSettingsWatermark;  // slot 0
    FillWatermarkListFn pfnFillWatermarkList;          // slot 1
    GetIniPathFn pfnGetIniPath;                        // slot 2
    DrawRecordSlotFn pfnDrawRecordSlot;                // slot 3
    GetIniNameFn pfnGetIniName;                        // slot 4
};

// Field limits of a stored watermark.
inline constexpr int kTextChars = 100;  // text: up to 100 characters
inline constexpr int kFaceChars = 31;   // face: up to 31 characters (a LOGFONT's face)
inline constexpr int kRecordFaceChars = 100;  // the records' face buffers
inline constexpr int kIniNameChars = 260;

// A parsed watermark: the form the store reads an INI value into and the
// renderer draws from. x and y are hundredths of the model unit from the
// page centre; the angle is in tenths of a degree counter-clockwise.
struct WatermarkRecord {
    WCHAR szText[kTextChars + 1];
    WCHAR szFace[kRecordFaceChars + 1];
    LONG iSize;  // points
    LONG iCharSet;
    LONG fItalic;
    LONG iWeight;
    LONG iRed;
    LONG iGreen;
    LONG iBlue;
    LONG iAngle;
    LONG x;
    LONG y;
};

// The record part at the start of the editor's state (the module's part of
// its page's AddOnBlock): the edited watermark around the editor's INI file
// name, then the dirty flag. The editor's other fields follow it.
struct WatermarkEditorRecord {
    WCHAR szText[kTextChars + 1];
    WCHAR szFace[kRecordFaceChars];
    WCHAR szIniName[kIniNameChars + 1];
    LONG iSize;
    LONG iCharSet;
    LONG fItalic;
    LONG iWeight;
    LONG iRed;
    LONG iGreen;
    LONG iBlue;
    LONG iAngle;
    LONG x;
    LONG y;
    LONG fDirty;  // 1 while the edited watermark differs from the stored one
};

}  // namespace wm
