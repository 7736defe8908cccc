// DXGDIDRV.DLL's text side: DrvTextOut recording the run and its font, and
// one device font of the driver's own.
#pragma once

#include "win/winddi.h"

#include <string>

namespace dxgdidrv {

void record(const std::string& line);
extern const DRVFN kTextFunctions[];
extern const unsigned kTextFunctionCount;

}  // namespace dxgdidrv
