// The module list the About box shows: the DependentFileTable's first 30
// entries that name a file with a string (entry 4 never), then the
// interface side of each add-on pair.
#include "model/host_files.h"
#include "settings/dependent_files.h"
#include "settings/services_slots.h"

namespace ds {
namespace {

constexpr LONG kListedEntries = 30;
constexpr LONG kFirstAddOnUiEntry = 31;

const DependentFileEntry* entryAt(const HostObject* host, LONG index) {
    if (host == nullptr || index < 0 || index >= dsGetDependentFileCount(host)) return nullptr;
    const DependentFileEntry* table = dsGetDependentFileTable(host);
    return table ? &table[index] : nullptr;
}

bool describes(const DependentFileEntry* e) { return e && namesFile(*e) && e->stringId != kNoStringId; }

bool listed(const HostObject* host, LONG index) {
    return index < kListedEntries && index != 4 && describes(entryAt(host, index));
}

LONG listedCount(const HostObject* host) {
    LONG n = 0;
    for (LONG i = 0; i < kListedEntries; ++i) n += listed(host, i) ? 1 : 0;
    return n;
}

// The entry of an index the list answers for: a listed one, or any entry up
// to the last add-on pair's interface side that names a file with a string.
const DependentFileEntry* described(const HostObject* host, LONG index) {
    if (listed(host, index)) return entryAt(host, index);
    if (host == nullptr || index > 2 * dsCountAddOnModules(host) + 29) return nullptr;
    const DependentFileEntry* e = entryAt(host, index);
    return describes(e) ? e : nullptr;
}

}  // namespace
}  // namespace ds

extern "C" LONG piGetModuleCount(const ds::HostObject* host) noexcept {
    return host ? ds::listedCount(host) + dsCountAddOnModules(host) : 0;
}

extern "C" LONG piGetModuleListIndex(const ds::HostObject* host, LONG position) noexcept {
    if (host == nullptr || position < 0) return -1;
    LONG seen = 0;
    for (LONG i = 0; i < ds::kListedEntries; ++i)
        if (ds::listed(host, i) && seen++ == position) return i;
    const LONG addOn = position - seen;
    return addOn < dsCountAddOnModules(host) ? 2 * addOn + ds::kFirstAddOnUiEntry : -1;
}

extern "C" DWORD piGetModuleStringId(const ds::HostObject* host, LONG index) noexcept {
    const ds::DependentFileEntry* e = ds::described(host, index);
    return e ? e->stringId : 0;
}

extern "C" LPCWSTR piGetModuleFileName(const ds::HostObject* host, LONG index) noexcept {
    const ds::DependentFileEntry* e = ds::described(host, index);
    return e ? e->fileName : nullptr;
}

extern "C" LONG piIsListedModuleKind(const ds::HostObject*, LONG index) noexcept {
    return index == 2 || index == 5 || index == 8 || index == 12 ? 1 : 0;
}
