// The machine's font catalogue as the font table last read it, kept in the
// machine root so that a new process describes the machine's faces without
// opening their files or loading fontconfig's configuration: what every
// font file held (its faces as the engine describes them), stamped with
// each file's size and times, and the stamps of everything that decides
// which files the catalogue lists (fontconfig's configuration files, its
// font folders, the environment it reads). A stamp that differs, or bytes
// that do not parse, make the table read the machine again.
#pragma once

#include "font_face.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dx::gdi {

// A font file of the catalogue: the faces the table kept of it (a face
// whose family the package's own files supply is left out) and the ids its
// loading used up, which a process given the stored catalogue uses up alike.
struct StoredFontFile {
    std::string host;
    FileStamp stamp;
    std::uint32_t faceCount = 0;    // the faces the file holds
    bool usedFileId = false;        // its faces opened as a file of the engine's
    std::uint32_t uniqsUsed = 0;    // faces described, kept or not
    std::vector<FontFace> faces;    // file null; index set
};

struct StoredCatalogue {
    std::string key;  // the environment and the engine's own version
    std::vector<std::pair<std::string, FileStamp>> watched;
    std::vector<StoredFontFile> files;  // in table order
};

std::vector<BYTE> catalogueBytes(const StoredCatalogue& catalogue);
// None when the bytes are not a whole catalogue of this format.
std::optional<StoredCatalogue> parseCatalogue(std::span<const BYTE> bytes);

// The sum that ends a stored catalogue, over the bytes before it.
std::uint64_t catalogueSum(std::span<const BYTE> bytes);

// Every watched path and font file still has its stamp.
bool catalogueCurrent(const StoredCatalogue& catalogue);

}  // namespace dx::gdi
