// The one PostScript model record that every model shares.
#pragma once

#include "pscore/ps_model_record.h"
#include <settings/host_object.h>

namespace pscore {

// The member of ModelRecord field `index` through the host's model-field
// access, typed as the member; null without a host or for a non-field.
const void* modelFieldAddress(const ds::HostObject* host, INT index) noexcept;
template <class T>
const T* modelField(const ds::HostObject* host, INT index) noexcept {
    return static_cast<const T*>(modelFieldAddress(host, index));
}

extern const ds::PsModelRecord kPsModelRecord;

// The record of a model: ModelRecord field 59 through the host's model-field
// access; the shared record while that field is still empty.
const ds::PsModelRecord& psModelRecord(const ds::HostObject* host) noexcept;

}  // namespace pscore
