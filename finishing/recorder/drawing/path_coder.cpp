// Coding a path record by record as PATHOBJ_bEnum hands them out.
#include "drawing/path_coder.h"

#include <journal/path_code.h>

#include <span>

namespace jf {

bool codePath(MemoryStream& stream, PATHOBJ* path) noexcept {
    // The stream may already hold bytes, so the place of the length is remembered and filled in
    // once the groups are coded.
    const std::size_t lengthAt = stream.length();
    if (!stream.append(std::array<BYTE, sizeof(DWORD)>{})) return false;
    journal::PathPoint previous{};
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        PATHDATA data{};
        more = PATHOBJ_bEnum(path, &data);
        // An empty record is skipped, but more still decides whether the enumeration goes on.
        if (data.count == 0 || data.pptfx == nullptr) continue;
        const BYTE flags = static_cast<BYTE>(data.flags & PD_ALL);
        const std::span<const POINTFIX> points(data.pptfx, data.count);
        // Each group is coded from the last point of the one before. The writer advances a copy,
        // so every run of the lambda begins at the same point.
        const journal::PathPoint start = previous;
        const bool coded = stream.write([&](journal::ByteWriter& w) {
            journal::PathPoint p = start;
            return journal::writePathGroup(w, flags, points, p);
        });
        if (!coded) return false;
        previous = {points.back().x, points.back().y};
    }
    const std::size_t groups = stream.length() - lengthAt - sizeof(DWORD);
    if (groups > 0xFFFFFFFFu) return false;
    storeDword(stream.content(), lengthAt, static_cast<DWORD>(groups));
    return true;
}

}  // namespace jf
