/*
 * Puts compiled resources into one fixed order and rejects duplicates. sortResources orders by
 * type, name and language through compare, then scans the result; describe only words the error.
 */
#include "resource.h"

#include <dx/text.h>

#include <algorithm>
#include <cstdio>

namespace rescomp {

int compare(const ResourceId& a, const ResourceId& b) {
    if (a.named != b.named) return a.named ? -1 : 1;
    if (a.named) return a.name < b.name ? -1 : a.name == b.name ? 0 : 1;
    return a.id < b.id ? -1 : a.id == b.id ? 0 : 1;
}

std::string describe(const ResourceId& id) { return id.named ? "\"" + dx::utf16ToUtf8(id.name) + "\"" : std::to_string(id.id); }

void sortResources(std::vector<Resource>& resources) {
    auto order = [](const Resource& a, const Resource& b) {
        if (int c = compare(a.type, b.type)) return c < 0;
        if (int c = compare(a.name, b.name)) return c < 0;
        return a.language < b.language;
    };
    std::stable_sort(resources.begin(), resources.end(), order);
    // Equal triples are now neighbours, so one pass over adjacent pairs finds every duplicate. The
    // stable sort keeps input order among equals, so the error points at the later one.
    for (size_t i = 1; i < resources.size(); ++i) {
        const Resource& a = resources[i - 1];
        const Resource& b = resources[i];
        if (compare(a.type, b.type) == 0 && compare(a.name, b.name) == 0 && a.language == b.language) {
            char language[8];
            std::snprintf(language, sizeof language, "0x%04x", b.language);
            throw ScriptError(b.where, "duplicate resource: type " + describe(b.type) + ", name " + describe(b.name) + ", language " + language);
        }
    }
}

}  // namespace rescomp
