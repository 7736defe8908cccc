// The page transform as a pure computation: from the settings and the sheet
// position to the placement record and the PostScript text that sets it up.
#pragma once

#include "access/nup_grid.h"
#include "pdev/placement_state.h"

#include <string>

namespace pscore {

struct PlacementInputs {
    LONG rotation;      // wRotation through the remap
    LONG mirror;        // fMirror
    LONG orientation;   // iOrientation
    LONG scalePosition; // iScalePosition
    LONG outputDestination;  // iOutputDestination through the remap
    LONG macroMode;          // iMacroMode
    LONG separatorLines;     // fMultiSeparatorLines
    bool acrobatApplication; // szAppName is acrord32.exe or acrobat.exe
    bool passThroughOn;      // fPassThrough known to be on
    bool epsEscape;          // the application's EPS printing escape is on
    bool injectionMark;
    bool flip;
    LONG pages;              // pages per sheet
    NupGrid grid;
    LONG position;           // of the page on its sheet
    LONG sheetOrientation;   // orientation of the sheet's first page
    LONG resolution;
    PageMetrics metrics;
};

struct PageTransformPlan {
    PlacementRecord record;
    std::string text;  // empty unless asked to write
};

PageTransformPlan planPageTransform(const PlacementInputs& in, bool write);

}  // namespace pscore
