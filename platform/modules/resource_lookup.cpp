#include "resource_lookup.h"

#include "dx/text.h"
#include "win/errors.h"

namespace dx::modules {
namespace {

constexpr WORD kUsEnglish = 0x0409;

class ResourceObject : public KernelObject {
public:
    ResourceObject(std::shared_ptr<ModuleObject> module, const ResourceEntry* entry)
        : KernelObject(HandleKind::Resource), module(std::move(module)), entry(entry) {}
    std::shared_ptr<ModuleObject> module;  // keeps the module's bytes mapped while the handle is open
    const ResourceEntry* entry;
};

WORD primary(WORD language) { return language & 0x3ff; }

// The candidates of one type and name, and whether there was any of the type.
struct Candidates {
    std::vector<const ResourceEntry*> entries;
    bool typeSeen = false;
};

Candidates candidates(const ResourceTable& table, const ResourceKey& type, const ResourceKey& name) {
    Candidates out;
    for (DWORD i = 0; i < table.count; ++i) {
        const ResourceEntry& e = table.entries[i];
        if (!keyMatches(type, e.typeName, e.typeId)) continue;
        out.typeSeen = true;
        if (keyMatches(name, e.name, e.id)) out.entries.push_back(&e);
    }
    return out;
}

const ResourceEntry* firstWhere(const std::vector<const ResourceEntry*>& entries, auto predicate) {
    for (const ResourceEntry* e : entries)
        if (predicate(e->language)) return e;
    return nullptr;
}

const ResourceEntry* find(const ModuleObject& module, const ResourceKey& type, const ResourceKey& name, WORD language) {
    if (!module.resources || module.resources->count == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    Candidates found = candidates(*module.resources, type, name);
    if (found.entries.empty()) {
        SetLastError(found.typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const auto& e = found.entries;
    const ResourceEntry* hit = firstWhere(e, [&](WORD l) { return l == language; });
    if (!hit) hit = firstWhere(e, [&](WORD l) { return primary(l) == primary(language); });
    if (!hit) hit = firstWhere(e, [](WORD l) { return primary(l) == 0; });
    if (!hit) hit = firstWhere(e, [](WORD l) { return l == kUsEnglish; });
    if (!hit) hit = e.front();
    return hit;
}

}  // namespace

ResourceKey resourceKey(WORD id) { return {false, id, {}}; }

ResourceKey resourceKey(LPCWSTR typeOrName) {
    if (IS_INTRESOURCE(typeOrName)) return resourceKey(LOWORD(typeOrName));
    std::u16string_view text = wideView(typeOrName);
    if (text.size() > 1 && text[0] == u'#') {
        DWORD value = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            if (c < u'0' || c > u'9' || value > 0xffff) digits = false;
            else value = value * 10 + (c - u'0');
        }
        if (digits && value <= 0xffff) return resourceKey(static_cast<WORD>(value));
    }
    return {true, 0, toUpper(text)};
}

bool keyMatches(const ResourceKey& key, const WCHAR* name, WORD id) {
    if (key.named != (name != nullptr)) return false;
    return key.named ? wideView(name) == key.name : id == key.id;
}

const ResourceEntry* findResourceEntry(const ModuleObject& module, const ResourceKey& type, const ResourceKey& name, WORD language) {
    return find(module, type, name, language);
}

HANDLE resourceHandle(const std::shared_ptr<ModuleObject>& module, const ResourceEntry* entry) {
    std::lock_guard guard(loaderLock());
    auto known = module->resourceHandles.find(entry);
    if (known != module->resourceHandles.end()) return known->second;
    HANDLE h = handleInsert(std::make_shared<ResourceObject>(module, entry));
    if (h) module->resourceHandles[entry] = h;
    return h;
}

const ResourceEntry* entryFromHandle(HANDLE handle) {
    // Other parts of the platform may keep objects of this kind too.
    auto object = std::dynamic_pointer_cast<ResourceObject>(handleLookup(handle));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->entry;
}

}  // namespace dx::modules
