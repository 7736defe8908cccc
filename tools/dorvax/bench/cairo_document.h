// The print benchmark's document on cairo's PostScript surface, in points:
// hatches as repeating patterns, gradients as linear and mesh patterns,
// text through cairo-ft from the faces' TrueType files, every colour the
// grey the package prints it in.
#pragma once

#include "bench/document_scenes.h"

#include <cairo-ps.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <string>
#include <vector>

namespace dorvax::bench {

// cairo's face for the next of kFaces, from a face FreeType opened.
void addCairoFace(FT_Face face);
// cairo's faces from the files of kFaces in order, '|' between them.
bool openFaceFiles(const std::string& list);

struct CairoJob {
    double seconds = 0;
    size_t bytes = 0;
};

// The pages into `file`, from the surface's creation to its finish and the
// file's sync.
CairoJob printWithCairo(const std::vector<int>& pages, cairo_ps_level_t level, const std::string& file);

}  // namespace dorvax::bench
