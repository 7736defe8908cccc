// Feeds arbitrary bytes, ended by their right sum, to the stored font
// catalogue's parser; what parses is written again and must give the same
// bytes, and its faces' indices lie inside their files.
#include "fonts/catalogue_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);
    const std::uint64_t sum = dx::gdi::catalogueSum(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<BYTE>(sum >> (8 * i)));
    auto catalogue = dx::gdi::parseCatalogue(bytes);
    if (!catalogue) return 0;
    if (dx::gdi::catalogueBytes(*catalogue) != bytes) std::abort();
    for (const auto& file : catalogue->files)
        for (const auto& face : file.faces)
            if (face.index < 0 || static_cast<std::uint32_t>(face.index) >= file.faceCount) std::abort();
    return 0;
}
