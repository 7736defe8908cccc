// Windows name patterns: '*' any run of characters, '?' any one, compared
// case-insensitively; "*.*" matches every name and a trailing ".*" also
// matches a name without an extension.
#pragma once

#include <string_view>

namespace dx::files {

bool matchesPattern(std::u16string_view pattern, std::u16string_view name);

}  // namespace dx::files
