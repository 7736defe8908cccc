// The spooler's two property-sheet entry points of DORVAXU: each finds the
// model's HostObject from the call's header and hands it on to the property
// sheets; 0 without a header or a HostObject.
#pragma once

#include <win/compstui.h>

// Header: PROPSHEETUI_INFO lParamInit, or without a PROPSHEETUI_INFO the
// lParam itself (a DOCUMENTPROPERTYHEADER).
extern "C" LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) noexcept;
// Header: PROPSHEETUI_INFO lParamInit (a DEVICEPROPERTYHEADER).
extern "C" LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) noexcept;
