// The rendering side's settings of a DC, read and written back by escape:
// PDLESC_GETSETTINGSSIZE answers the size, PDLESC_GETSETTINGS the
// SettingsBuffer, PDLESC_SETSETTINGS replaces it. A
// blob is read at the block offsets its own header gives, once they are
// checked against its size and the base layout.
#pragma once

#include "settings/host_object.h"
#include "settings/setting_access.h"
#include <win/gdi.h>
#include <win/types.h>

#include <optional>
#include <vector>

namespace ds {

// The DC's current SettingsBuffer, or none when it cannot be read.
std::optional<std::vector<BYTE>> readRenderingSettings(HDC dc);

// Where a blob's blocks lie by its own header; none when the header's
// offsets do not fit its size and the base layout's block sizes.
std::optional<BufferLayout> blobLayout(const std::vector<BYTE>& blob);

// The blob with its own layout, or a missing buffer.
SettingsView blobView(std::vector<BYTE>& blob);

// QUERYESCSUPPORT on the DC for an escape.
int escapeSupport(HDC dc, DWORD escape);

// Fills an empty application name with the calling program's file name
// and version.
void fillAppInfo(const SettingsView& settings);

}  // namespace ds

// The DC's SettingsBuffer in a new zero-filled block (freed with
// dsFreeEscapeBlock), its size in *size (0 or less when none); null when
// it cannot be read.
extern "C" BYTE* dsEscapeReadBlock(HDC dc, LONG* size) noexcept;
extern "C" void dsFreeEscapeBlock(BYTE* block) noexcept;
// CREATEDCPOST, RESETDCPOST: the application's name and version go to the
// rendering side.
extern "C" void dsPushAppInfo(HDC dc) noexcept;
