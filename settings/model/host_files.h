// The dependent-file calls in their HostObject form, the way the other
// modules ask them.
#pragma once

#include "settings/host_object.h"

// Fields 9 and 10 of the host's record (0 and null without a record).
extern "C" INT dsGetDependentFileCount(const ds::HostObject* host) noexcept;
extern "C" const ds::DependentFileEntry* dsGetDependentFileTable(const ds::HostObject* host) noexcept;

// The host's module count, one less when entry 7 names a file (the
// finishing pair is then a module of its own).
extern "C" INT dsCountAddOnModules(const ds::HostObject* host) noexcept;
