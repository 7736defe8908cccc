// The user-defined papers the DEVMODE and capability code sees: those of the
// printer the current call names, read through the user-paper store.
#pragma once

#include "settings/model_services.h"

namespace ds {

// The source over the stored user papers (dsUpmCount and friends).
const UserPaperSource& storedUserPapers() noexcept;

}  // namespace ds
