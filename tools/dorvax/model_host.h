// A model's HostObject as the rendering half lays it out (no add-on
// modules), with its default settings, for checking values in the tool.
#pragma once

#include <settings/host_object.h>

#include <cstddef>
#include <vector>

namespace dorvax {

class ModelHost {
public:
    explicit ModelHost(INT modelIndex);
    ModelHost(const ModelHost&) = delete;
    ModelHost& operator=(const ModelHost&) = delete;

    bool valid() const { return host_ != nullptr; }
    const ds::HostObject& host() const { return *host_; }
    // A copy of the default SettingsBuffer.
    std::vector<BYTE> defaults() const;

private:
    std::vector<std::max_align_t> storage_;
    ds::HostObject* host_ = nullptr;
};

}  // namespace dorvax
