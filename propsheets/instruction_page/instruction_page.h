// The instruction page and its picture's placement.
#pragma once

#include <settings/host_object.h>
#include <settings/setting_access.h>
#include <win/gdi.h>
#include <win/types.h>

namespace ps {

// The metafile of an orientation, face-up output and binding edge (iDuplex
// 1 long edge, 2 short edge); null for any other edge.
const WCHAR* instructionPictureName(bool portrait, bool faceUp, LONG duplex) noexcept;
// The picture's rectangle in a printable area of w x h pixels: 90 % at 3:4
// (portrait) or 4:3, centred; empty for an empty area.
RECT instructionPictureRect(int w, int h, bool portrait) noexcept;
// Draws the picture on the printer DC: 1 with *out = 1 when drawn, else 0
// with *out unchanged. The DC's mapping comes back as it was.
LONG piDrawInstructionPage(HDC dc, const ds::HostObject& host, const ds::SettingsView& settings, DWORD* out) noexcept;

}  // namespace ps
