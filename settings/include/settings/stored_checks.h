// The checks a settings block read back from the printer's store passes
// before it is used: the same ranges and lists a DEVMODE from an
// application is brought into, and the choices the printer properties
// offer for the installed options. A stored block is the printer's shared
// data: one that fails is refused whole, not mended field by field.
#pragma once

#include "settings/host_object.h"

#include <span>

namespace ds {

// The DEVMODE part of `settings` (a whole settings buffer of the host's
// layout) holds only values the DEVMODE checks keep as they are.
bool storedDevmodePasses(const HostObject& host, const BYTE* settings) noexcept;

// The 32-bit settings of `codes` in `settings` are values the DEVMODE
// checks keep as they are (a stored user settings set's numbers).
bool storedFieldsPass(const HostObject& host, const BYTE* settings, std::span<const DWORD> codes) noexcept;

// The printer area of `settings` holds only values its readers know: each
// installed option one of the printer properties' choices, each flag 0 or
// 1, each path terminated and free of control characters.
bool storedPrinterAreaPasses(const HostObject& host, const BYTE* settings) noexcept;

// The printer area's checked fields: a number's range, or a path.
struct StoredAreaRule {
    const char* name;
    LONG low;
    LONG high;  // kStoredPath: a path
};
inline constexpr LONG kStoredPath = -2147483647 - 1;
std::span<const StoredAreaRule> storedAreaRules() noexcept;

// What a stored path may not hold besides control characters.
inline constexpr char16_t kPathRefusedCharacters[] = u"\"<>|?*";

}  // namespace ds
