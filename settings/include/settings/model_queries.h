// The settings core's model queries in the form the property sheets and the
// UI control core ask them: counts and tables of the model description, and
// the limits and lists the printer's settings allow. A null HostObject (or
// one without a model record) answers 0, null or -1 as each call says.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

// Model paper count (field 39); 0 without a model.
extern "C" LONG dsCountPapers(const ds::HostObject* host, BYTE* settings) noexcept;
// Pairs of the model's orientation list (field 27).
extern "C" LONG dsCountOrientations(const ds::HostObject* host, BYTE* settings) noexcept;
// Bytes of one paper record (field 64).
extern "C" LONG dsGetPaperRecordSize(const ds::HostObject* host) noexcept;
// The model's paper rows (field 40); their number into *count when given.
extern "C" const ds::PaperRow* dsGetPaperTable(const ds::HostObject* host, LONG* count) noexcept;
// The limit of the first copies row whose rule holds, else 1.
extern "C" LONG dsGetMaxCopies(const ds::HostObject* host, BYTE* settings) noexcept;
// The smallest and largest paper {width, height} in model units (fields 42,
// 41) into out; 1, or 0 without a model or out.
extern "C" BOOL dsGetMinExtent(const ds::HostObject* host, BYTE* settings, LONG* out) noexcept;
extern "C" BOOL dsGetMaxExtent(const ds::HostObject* host, BYTE* settings, LONG* out) noexcept;
// Model units per inch (field 38).
extern "C" LONG dsGetResolutionUnit(const ds::HostObject* host) noexcept;
// 0 when dmFields lacks DM_DUPLEX, else whether the model offers duplex.
extern "C" LONG dsIsDuplexAvailable(const ds::HostObject* host, BYTE* settings) noexcept;
// -1 when dmFields lacks DM_DEFAULTSOURCE; else the number of available
// trays, their names (24 units each) written into names when given.
extern "C" LONG dsGetBinNames(const ds::HostObject* host, WCHAR* names, BYTE* settings) noexcept;
