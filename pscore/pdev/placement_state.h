// What page placement needs of the PDEV beyond its settings: the page
// metrics in 24.8 points, the external-layout answer, the sheet-start cache
// and the page-setup injection mark. The PDEV keeps one and hands it in.
#pragma once

#include <win/types.h>

namespace pscore {

// 24.8 fixed-point points.
struct PageMetrics {
    LONG printableLeft;
    LONG printableTop;
    LONG printableWidth;
    LONG printableHeight;
    LONG paperWidth;
    LONG paperHeight;
};

struct PlacementState {
    PageMetrics metrics;
    LONG externalLayout;   // answer of the external-layout query: non-zero keeps one page per sheet
    LONG sheetStartCache;  // 0 unknown, 1 or -1
    LONG fInjectionMark;   // the page-setup injection mark
};

// {scale position, scale 100, x, y, width, height of the target area, image
// width, image height, rotation, mirror, landscape}.
struct PlacementRecord {
    LONG scalePosition;
    LONG scale;
    LONG x;
    LONG y;
    LONG width;
    LONG height;
    LONG imageWidth;
    LONG imageHeight;
    LONG rotation;
    LONG mirror;
    LONG landscape;
};

}  // namespace pscore
