// Application GDI regions and clipping: region objects in device units,
// combined and selected as a DC's clip.
#pragma once

#include "win/types.h"

// Region answers: the shape of the result, or ERROR.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Combination modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Polygon fill modes.
#define ALTERNATE 1
#define WINDING 2

#define RDH_RECTANGLES 1

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
using PRGNDATAHEADER = RGNDATAHEADER*;
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
using PRGNDATA = RGNDATA*;
using LPRGNDATA = RGNDATA*;
