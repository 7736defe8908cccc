/*
 * Answers dependent-file queries for a host by passing its model record to the record-based calls,
 * with 0 or null when the host is null.
 */
#include "model/host_files.h"

extern "C" INT dsGetDependentFileCount(const ds::HostObject* host) noexcept {
    return host != nullptr ? dsModelDependentFileCount(host->pModelRecord) : 0;
}

extern "C" const ds::DependentFileEntry* dsGetDependentFileTable(const ds::HostObject* host) noexcept {
    return host != nullptr ? dsModelDependentFileTable(host->pModelRecord) : nullptr;
}

extern "C" INT dsCountAddOnModules(const ds::HostObject* host) noexcept {
    if (host == nullptr) {
        return 0;
    }
    // The module count comes from the host, not the record.
    return dsCountAddOnModulesOf(host->pModelRecord, static_cast<INT>(host->iModuleCount));
}
