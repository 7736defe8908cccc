// The renderer's two entries of the WatermarkFuncTable (slots 0 and 3) and
// the print-time watermark, word 19 of the ModuleFuncTable.
#pragma once

#include <watermark/watermark_module.h>

namespace wm {

LONG wmDrawSettingsWatermark(const ds::HostObject* host, HDC dc, BYTE* settings,
                             const WatermarkPageInfo* page) noexcept;
LONG wmDrawRecordSlot(HDC dc, LONG method, const LONG* device, const RECT* rect, const WatermarkLayout* layout,
                      const WatermarkPageInfo* page) noexcept;

// Every document event of a printer DC: 1 for CREATEDCPRE, STARTPAGE and
// ENDPAGE (by the event's low 16 bits), 0 for the others; at ENDPAGE the
// job's watermark is drawn on the page it chooses.
int wmDocumentEvent(const ds::HostObject* host, HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in,
                    ULONG outSize, PVOID out) noexcept;

}  // namespace wm
