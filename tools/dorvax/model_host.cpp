/*
 * Lays out a host object and its settings buffer in one zeroed block and fills the buffer with the
 * model's defaults. The constructor sets host_ last, so an index outside the model table or failed
 * defaults leave the object invalid and defaults() empty. Check valid() before calling host(),
 * which dereferences the pointer.
 */
#include "model_host.h"

#include <settings/defaults.h>
#include <settings/model.h>

#include <cstring>
#include <new>

namespace dorvax {

ModelHost::ModelHost(INT modelIndex) {
    if (modelIndex < 0 || modelIndex >= static_cast<INT>(ds::kModelCount)) return;
    const ds::ModelRow& row = ds::kModelTable.rows[modelIndex];
    // The layout decides the buffer size, so it is laid out in a scratch header first.
    ds::HostObject scratch{};
    ds::layOutSettingsBuffer(scratch, *row.record);
    std::size_t headerSize = ds::hostObjectSize(0, 0);
    std::size_t total = ds::hostObjectSize(0, scratch.iSettingsSize);
    // The count is rounded up: with units of 16 bytes, 100 bytes give 100 / 16 + 1 = 7 units,
    // which hold 112.
    storage_.assign(total / sizeof(std::max_align_t) + 1, std::max_align_t{});
    std::memset(static_cast<void*>(storage_.data()), 0, storage_.size() * sizeof(std::max_align_t));
    auto* host = new (storage_.data()) ds::HostObject(scratch);
    host->iTag = ds::kHostObjectTag;
    host->iHeaderSize = sizeof(ds::HostObject);
    host->iOSVersion = 0x501;
    host->iModelIndex = modelIndex;
    host->iModelClass = row.record->iPrinterClass;
    host->pModelRecord = row.record;
    host->pModelRow = &row;
    host->pDefaults = reinterpret_cast<BYTE*>(host) + headerSize;
    if (!ds::setDefaults(*host, modelIndex, ds::platformDefaultsServices())) return;
    host_ = host;
}

std::vector<BYTE> ModelHost::defaults() const {
    if (!host_) return {};
    return std::vector<BYTE>(host_->pDefaults, host_->pDefaults + host_->iSettingsSize);
}

}  // namespace dorvax
