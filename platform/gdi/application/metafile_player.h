// Playing a Windows metafile's records on a DC through the GDI calls, with
// the picture's own object table.
#pragma once

#include "windows_metafile.h"

namespace dx::gdi {

// Plays every record the player knows, skipping other kinds and records
// too short for their kind; the objects the picture made are deleted at
// the end. The caller sets up the mapping and saves the DC around it.
void playWindowsMetafile(HDC hdc, const WindowsMetafile& metafile);

}  // namespace dx::gdi
