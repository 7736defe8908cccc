// Reading and writing one value through a key handle, shared by the W and A forms.
#pragma once

#include "store.h"
#include "win/registry.h"

#include <string_view>

namespace dx::registry {

LONG queryValue(HKEY hKey, std::u16string_view name, StoredValue& value);
LONG setValue(HKEY hKey, std::u16string_view name, DWORD type, std::string_view data);

}  // namespace dx::registry
