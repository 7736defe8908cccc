// wmReplayPath: runs of one point type become one GDI call each.
#include "render/path_replay.h"

#include <win/gdi_drawing.h>

namespace wm {

const PathCalls kGdiPathCalls = {&MoveToEx, &PolylineTo, &PolyBezierTo, &CloseFigure};

void wmReplayPath(HDC dc, const POINT* points, const BYTE* types, int count, const PathCalls& calls) noexcept {
    if (!points || !types || count <= 0) return;
    int start = 0;
    while (start < count) {
        // Masked, so a run's flagged last point still compares equal to its type.
        const BYTE kind = types[start] & static_cast<BYTE>(~PT_CLOSEFIGURE);
        int end = start;  // the run's last point
        // The bound is tested before the look-ahead, so types[count] is never read. A flagged
        // first point stops the loop at once and makes a run of one.
        while (!(types[end] & PT_CLOSEFIGURE) && end + 1 < count &&
               (types[end + 1] & static_cast<BYTE>(~PT_CLOSEFIGURE)) == kind) {
            ++end;
        }
        const DWORD length = static_cast<DWORD>(end - start + 1);
        const POINT* run = points + start;
        if (kind == PT_MOVETO) {
            calls.moveTo(dc, run[length - 1].x, run[length - 1].y, nullptr);
        } else if (kind == PT_LINETO) {
            calls.polylineTo(dc, run, length);
        } else if (kind == PT_BEZIERTO && length >= 3) {
            // Of 7 points 6 are passed on, of 5 only 3.
            calls.polyBezierTo(dc, run, length - length % 3);
        }
        // Tested for every kind, so a flagged run too short for a curve still closes its figure.
        if (types[end] & PT_CLOSEFIGURE) calls.closeFigure(dc);
        start = end + 1;
    }
}

}  // namespace wm
