// Key and value names as the store keeps them: the spelling they were
// created with, and a folded form that finds them case-insensitively and
// orders them as dx::compareNoCase does.
#pragma once

#include "win/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace dx::registry {

inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxValueNameChars = 16383;
// Larger data is refused rather than read without bound from the caller.
inline constexpr DWORD kMaxValueBytes = 16u << 20;

// UTF-16LE bytes of a name, exactly as spelled.
std::string spellingBytes(std::u16string_view name);
std::u16string spellingFromBytes(const void* bytes, size_t size);

// UTF-16BE bytes of the lower-case-folded name: byte order is compareNoCase order.
std::string foldedBytes(std::u16string_view name);

// Splits a subkey path ("A\B\C") into names. An empty path is no names; one
// trailing backslash is allowed. Answers ERROR_SUCCESS, ERROR_BAD_PATHNAME
// for an empty name inside the path or ERROR_INVALID_PARAMETER for a name
// longer than a key name may be.
LONG splitKeyPath(std::u16string_view path, std::vector<std::u16string_view>& names);

}  // namespace dx::registry
