// Which DependentFileTable entry holds add-on module k on the interface
// side: the finishing entry itself when it names a file, else the odd
// (interface) entry of each pair.
#pragma once

#include "settings/model.h"

namespace ds {

UINT addOnEntry(const ModelRecord& record, DWORD k);

}  // namespace ds
