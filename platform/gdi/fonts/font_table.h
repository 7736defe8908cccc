// The process's font table: the system's TrueType files (the Debian font
// packages' files, by name), those in the machine root's C:\WINDOWS\Fonts,
// and the files the process added itself, seen by no other process.
#pragma once

#include "dx/system_fonts.h"
#include "font_face.h"

#include <memory>
#include <string>

namespace dx::gdi {

// The faces GDI matches and enumerates from, in table order: system files,
// the root's font directory, then the process's own in the order added.
// With enumerableOnly, faces added with FR_NOT_ENUM (or hidden) are left out.
// The list is shared and never changes: adding or removing a font resource
// makes a new one for later callers, while a caller holding the old one
// keeps it whole.
std::shared_ptr<const FaceList> fontTableFaces(bool enumerableOnly);

// The machine's faces as a process reads them when its table first needs
// them: described by the catalogue stored in the machine root while it
// holds (their files opened on first use), else read from the files and
// fontconfig's catalogue and stored anew. The table keeps its first answer.
FaceList machineFontFaces();

// Changes whenever the table's faces change, so realisations are matched again.
unsigned fontTableGeneration();

// AddFontResourceEx: the faces added (a file added again counts once more
// and adds its faces again to the count), or 0 with the last error.
int fontTableAdd(std::u16string_view name, DWORD flags);
// Unlists a file added before (once per add); its faces live on while a
// realised font uses them.
bool fontTableRemove(std::u16string_view name);

// The bytes of a font resource file written by CreateScalableFontResource:
// a marker line, the hidden flag and the TrueType file's Windows path.
std::string scalableResourceText(DWORD hidden, std::u16string_view fontFile);

}  // namespace dx::gdi
