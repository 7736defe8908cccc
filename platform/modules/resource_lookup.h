// Finding a resource in a module's resource table.
#pragma once

#include "module_object.h"

#include <optional>
#include <string>

namespace dx::modules {

// A resource type or name as a caller gives it: MAKEINTRESOURCE(n), "#n", or a
// string compared as Windows stores names, upper-cased.
struct ResourceKey {
    bool named = false;
    WORD id = 0;
    std::u16string name;
};
ResourceKey resourceKey(LPCWSTR typeOrName);
ResourceKey resourceKey(WORD id);
bool keyMatches(const ResourceKey& key, const WCHAR* name, WORD id);

// The entry of that type and name in the language nearest `language`: the
// language itself, then one of its primary language, then neutral, then US
// English, then any. Null with ERROR_RESOURCE_DATA_NOT_FOUND,
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
const ResourceEntry* findResourceEntry(const ModuleObject& module, const ResourceKey& type, const ResourceKey& name, WORD language);

// The handle of a found entry (HRSRC and HGLOBAL alike), one per entry.
HANDLE resourceHandle(const std::shared_ptr<ModuleObject>& module, const ResourceEntry* entry);
// The entry behind such a handle; null with ERROR_INVALID_HANDLE.
const ResourceEntry* entryFromHandle(HANDLE handle);

}  // namespace dx::modules
