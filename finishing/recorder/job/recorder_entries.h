// The recorder's function table and the entries of it that this module
// builds. The table's slot order is the interface with the rendering host;
// an entry the module does not build yet is null, and a recorded job fails
// in it as in any empty slot of the PDEV's table.
#pragma once

#include <pscore/pdev_prefix.h>
#include <recorder/jf_slots.h>
#include <settings/host_object.h>
#include <win/devmode.h>
#include <win/types.h>
#include <win/winddi.h>

namespace jf {

// For each JfFuncTable entry, the generator slot it replaces in the merged
// table, or -1 when the entry is called directly or not at all.
extern const int kMergedSlotOf[kJfEntryCount];

// The JfFuncTable itself, without setting anything up.
const PFN* recorderEntries() noexcept;

// The module's process-wide state: set up by the first GetFuncTable of a load.
struct RecorderModuleState {
    LONG fFirstCall = 1;
};
RecorderModuleState& recorderModuleState() noexcept;

}  // namespace jf

extern "C" {
// The module's exports.
// The JfFuncTable, as the rendering host takes it.
const void* GetFuncTable() noexcept;
BOOL jfWriteDev(pscore::PdlPdev* pdev, DWORD flags, const void* buffer, DWORD count) noexcept;

// The table's entries.
DHPDEV jfEnablePDEV(ds::HostObject* host, DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns,
                    ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                    LPWSTR deviceName, HANDLE printer) noexcept;
BOOL jfResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) noexcept;
void jfCompletePDEV(DHPDEV pdev, HDEV hdev) noexcept;
void jfDisablePDEV(DHPDEV pdev) noexcept;
HSURF jfEnableSurface(DHPDEV pdev) noexcept;
void jfDisableSurface(DHPDEV pdev) noexcept;
PIFIMETRICS jfQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id) noexcept;
PVOID jfQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id) noexcept;
LONG jfQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                     ULONG size) noexcept;
ULONG jfGetGlyphMode(DHPDEV pdev, FONTOBJ* font) noexcept;
BOOL jfQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count) noexcept;
BOOL jfStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) noexcept;
BOOL jfStartPage(SURFOBJ* surface) noexcept;
BOOL jfSendPage(SURFOBJ* surface) noexcept;
BOOL jfEndDoc(SURFOBJ* surface, FLONG flags) noexcept;
BOOL jfStartBanding(SURFOBJ* surface, POINTL* origin) noexcept;
ULONG jfDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* bounds, ULONG size, PVOID data) noexcept;
BOOL jfTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
               BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) noexcept;
ULONG jfEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept;
ULONG jfFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize,
                       PVOID out) noexcept;
ULONG jfDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither) noexcept;
BOOL jfPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix) noexcept;
void jfDisableDriver() noexcept;
}
