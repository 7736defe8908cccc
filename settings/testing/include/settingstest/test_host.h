// Tests' HostObjects: the header, the ModuleEntries and the default buffer
// in one zero-filled allocation, laid out for a model as the host object
// builder lays it out, with module tables given directly.
#pragma once

#include "settings/host_object.h"

#include <cstring>
#include <memory>
#include <vector>

namespace ds::test {

class TestHost {
public:
    explicit TestHost(INT modelIndex, std::vector<const ModuleFuncTable*> tables = {}, DWORD osVersion = 0x501,
                      const ModelRecord* record = nullptr) {
        const ModelRecord& r = record ? *record : *kModelTable.rows[modelIndex].record;
        HostObject header{};
        header.iModuleCount = static_cast<DWORD>(tables.size());
        // Lay out in a scratch copy first: the buffer size is known only after.
        std::vector<std::max_align_t> scratch(hostObjectSize(header.iModuleCount, 0) / sizeof(std::max_align_t) + 1);
        auto* h = new (scratch.data()) HostObject(header);
        std::span<ModuleEntry> modules = hostModules(*h);
        for (std::size_t i = 0; i < tables.size(); ++i) modules[i] = ModuleEntry{kModuleEntryTag, sizeof(ModuleEntry), nullptr, 0, tables[i], 0, 0, 0, 0, nullptr};
        layOutSettingsBuffer(*h, r);

        storage_.resize(hostObjectSize(h->iModuleCount, h->iSettingsSize) / sizeof(std::max_align_t) + 1);
        std::memset(storage_.data(), 0, storage_.size() * sizeof(std::max_align_t));
        std::memcpy(static_cast<void*>(storage_.data()), scratch.data(), hostObjectSize(h->iModuleCount, 0));
        host_ = reinterpret_cast<HostObject*>(storage_.data());
        host_->iTag = kHostObjectTag;
        host_->iHeaderSize = sizeof(HostObject);
        host_->iOSVersion = osVersion;
        host_->iModelIndex = modelIndex;
        host_->iModelClass = r.iPrinterClass;
        host_->pModelRecord = &r;
        host_->pModelRow = &kModelTable.rows[modelIndex];
        host_->pDefaults = reinterpret_cast<BYTE*>(host_) + hostObjectSize(host_->iModuleCount, 0);
    }

    HostObject& host() { return *host_; }
    BYTE* defaults() { return host_->pDefaults; }
    SettingsView view() { return hostView(*host_, host_->pDefaults); }

private:
    std::vector<std::max_align_t> storage_;
    HostObject* host_ = nullptr;
};

}  // namespace ds::test
