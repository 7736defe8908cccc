// ProcsetResources (type 259): u16 text length, the PostScript text with CR LF
// line ends, a NUL. The generator finds them by id in the auxiliary module,
// the language library and its own module, in that order.
#pragma once

#include <win/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pscore {

inline constexpr INT kProcsetResourceType = 259;

// Packs PostScript source (LF or CR LF lines) into the resource layout;
// nothing when the text does not fit the length word.
std::optional<std::vector<BYTE>> packProcset(std::string_view source);

// The text of a resource's bytes, checked against its length word.
std::optional<std::string_view> procsetText(std::span<const BYTE> resource);

// Modules searched, in order; a null handle is skipped.
struct ProcsetModules {
    HANDLE auxiliary;  // DORVAXX, optional
    HANDLE language;   // DORVAXL
    HANDLE own;        // DORVAXP
};

// EPS output uses the EPS forms of the main and utility procsets.
WORD procsetIdFor(WORD id, bool epsOutput) noexcept;

// Finds a procset through EngFindResource; the first module holding the id
// with a well-formed, non-empty resource wins.
std::optional<std::string_view> findProcset(const ProcsetModules& modules, WORD id, bool epsOutput) noexcept;

// A format resource filled with values: each "%d" takes the next value and
// "%%" is one "%". Nothing when the text holds any other conversion or a
// number of "%d" other than the values given: a resource that does not
// match its arguments is not sent.
std::optional<std::string> formatProcset(std::string_view format, std::span<const LONG> values);

// A value of a format resource: a number for "%d", or a string for "%s".
struct ProcsetValue {
    LONG number;
    const char* text;  // null for a number
};
// The same with numbers and strings: each conversion takes the next value,
// which must be of its kind.
std::optional<std::string> formatProcset(std::string_view format, std::span<const ProcsetValue> values);

}  // namespace pscore
