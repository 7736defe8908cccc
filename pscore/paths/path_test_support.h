// Paths, clips and a PDEV for the path slot tests: engine objects built as
// the engine builds them, and the PDEV as its enable leaves it.
#pragma once

#include <string>
#include <vector>

#include "gstate/gstate_test_support.h"
#include <dxtest/engine_objects.h>

namespace pscore::testing {

inline POINTFIX fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

// A path of the given records, as the engine would hand it over.
struct TestPath {
    dxtest::EnginePath path;
    void add(FLONG flags, std::vector<POINTFIX> points) { path.add(flags, std::move(points)); }
    PATHOBJ* po() { return path.po(); }
};

// points points zigzagging over a 100-unit-wide band.
inline std::vector<POINTFIX> polyline(DWORD points) {
    std::vector<POINTFIX> v;
    for (DWORD i = 0; i < points; ++i) v.push_back(fx(static_cast<LONG>(i % 100), static_cast<LONG>(i / 100)));
    return v;
}

inline size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct PathPdev : GstatePdev {
    SURFOBJ so{};
    PathPdev() {
        // The shipped model leaves complex clips to the breakdown.
        pdev.fPdevSwitch = 1;
        colourPage(true);
        pdev.iIdentifyMode = -1;
        so.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    }
    SURFOBJ* surface() { return &so; }
};

}  // namespace pscore::testing
