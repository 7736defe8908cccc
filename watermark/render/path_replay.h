// Replaying a path read with GetPath into another DC's path bracket.
#pragma once

#include <win/types.h>

namespace wm {

// The calls a replay makes; the GDI calls unless a test records them.
struct PathCalls {
    BOOL (*moveTo)(HDC dc, int x, int y, POINT* previous) noexcept;
    BOOL (*polylineTo)(HDC dc, const POINT* points, DWORD count) noexcept;
    BOOL (*polyBezierTo)(HDC dc, const POINT* points, DWORD count) noexcept;
    BOOL (*closeFigure)(HDC dc) noexcept;
};
extern const PathCalls kGdiPathCalls;

// Consecutive points of one PT_* type are a run; a point flagged
// PT_CLOSEFIGURE belongs to its run and ends it, and the figure is closed
// after it. A move run moves to its last point, a line run is one
// PolylineTo, a Bezier run one PolyBezierTo of its whole triples: the one
// or two points of an unfinished curve are left out, so no call reads
// past the run.
void wmReplayPath(HDC dc, const POINT* points, const BYTE* types, int count, const PathCalls& calls = kGdiPathCalls) noexcept;

}  // namespace wm
