// Feeds arbitrary point types (as a path read back with GetPath may hold
// them) to the replay of a text path: every call it makes stays inside the
// path's points, Bezier calls take whole triples, and every point is used
// by at most one call.
#include "render/path_replay.h"

#include <win/gdi_drawing.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const POINT* g_first = nullptr;
const POINT* g_end = nullptr;
const POINT* g_next = nullptr;  // no call reaches behind the last one's points

void check(bool holds) {
    if (!holds) std::abort();
}

void run(const POINT* points, DWORD count) {
    check(count > 0 && points >= g_next && points + count <= g_end);
    g_next = points + count;
}

BOOL moveTo(HDC, int, int, POINT*) noexcept { return TRUE; }
BOOL polylineTo(HDC, const POINT* points, DWORD count) noexcept {
    run(points, count);
    return TRUE;
}
BOOL polyBezierTo(HDC, const POINT* points, DWORD count) noexcept {
    check(count % 3 == 0);
    run(points, count);
    return TRUE;
}
BOOL closeFigure(HDC) noexcept { return TRUE; }
const wm::PathCalls kChecking = {&moveTo, &polylineTo, &polyBezierTo, &closeFigure};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int count = static_cast<int>(size > 4096 ? 4096 : size);
    auto points = std::make_unique<POINT[]>(static_cast<size_t>(count) + 1);
    auto types = std::make_unique<BYTE[]>(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        points[size_t(i)] = POINT{i, -i};
        types[size_t(i)] = data[i];
    }
    g_first = g_next = points.get();
    g_end = points.get() + count;
    wm::wmReplayPath(nullptr, points.get(), types.get(), count, kChecking);
    return 0;
}
