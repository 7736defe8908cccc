// TabbedTextOutW and GetTabbedTextExtentW: runs of text between tabs, each
// tab moving the pen to the next stop.
#include "win/gdi_text.h"
#include "win/user.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Splits a string at its tab characters, measures each run and, when asked, draws it. Both
// exported functions build a Stops through stopsFor and pass it to tabbed, so measured and drawn
// text share one layout.
struct Stops {
    int count;
    const int* at;
    int origin;
    int average;
    // The first stop to the right of x (x and stops measured from the origin).
    int after(int x) const {
        // Without stops they repeat every 8 average widths: at width 7 that is 56, so x = 60 goes
        // to 112.
        if (count <= 0 || !at) return (x / (8 * average) + 1) * 8 * average;
        if (count == 1) {
            int step = std::max(std::abs(at[0]), 1);
            return (x / step + 1) * step;
        }
        int last = 0;
        for (int i = 0; i < count; ++i) {
            // A negative stop counts by its distance.
            last = std::abs(at[i]);
            if (last > x) return last;
        }
        // Past the last stop its gap to the one before repeats: with stops 40 and 100, x = 110
        // goes to 160.
        int step = std::max(last - std::abs(at[count - 2]), 1);
        return last + ((x - last) / step + 1) * step;
    }
};

// Lays out the runs, drawing them when `draw`; answers MAKELONG(width, height).
LONG tabbed(HDC dc, int x, int y, LPCWSTR text, int count, const Stops& stops, bool draw) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (!text || count <= 0) return MAKELONG(0, static_cast<WORD>(tm.tmHeight));
    int pen = 0;  // from x
    int start = 0;
    // The extra round at i == count closes the last run.
    for (int i = 0; i <= count; ++i) {
        if (i < count && text[i] != u'\t') continue;
        SIZE size{};
        if (i > start) {
            GetTextExtentPoint32W(dc, text + start, i - start, &size);
            if (draw) ExtTextOutW(dc, x + pen, y, 0, nullptr, text + start, static_cast<UINT>(i - start), nullptr);
        }
        pen += size.cx;
        // Stops count from the origin, the pen from x. With x = 100, origin 80 and pen 30,
        // position 50 moves to stop 56 and the pen to 36.
        if (i < count) pen = stops.after(pen + x - stops.origin) - x + stops.origin;
        start = i + 1;
    }
    return MAKELONG(static_cast<WORD>(pen), static_cast<WORD>(tm.tmHeight));
}

Stops stopsFor(HDC dc, int count, const int* at, int origin) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // At least 1, since after divides by it.
    return Stops{count, at, origin, std::max(static_cast<int>(tm.tmAveCharWidth), 1)};
}

}  // namespace

DX_API LONG TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const int* lpnTabStopPositions, int nTabOrigin) noexcept {
    if (!hdc) return 0;
    return tabbed(hdc, x, y, lpString, chCount, stopsFor(hdc, nTabPositions, lpnTabStopPositions, nTabOrigin), true);
}

DX_API DWORD GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount, int nTabPositions,
                                  const int* lpnTabStopPositions) noexcept {
    if (!hdc) return 0;
    return static_cast<DWORD>(tabbed(hdc, 0, 0, lpString, chCount, stopsFor(hdc, nTabPositions, lpnTabStopPositions, 0), false));
}
