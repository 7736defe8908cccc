// The job's account number and PIN travel in the job's own DEVMODE, since
// the PJL header carries them to the printer, and nowhere else: every copy
// stored or read as a default (the printer's default DEVMODE, the stored
// defaults, a printing-defaults sheet's output, a user settings set) has
// both cleared by this one function.
#pragma once

#include "settings/field_layout.h"
#include <win/types.h>

#include <cstddef>
#include <cstring>

namespace ds {

// Clears both in a DEVMODE part of `size` bytes; fields the part does not
// hold whole are left alone.
inline void clearJobSecrets(BYTE* devmode, std::size_t size) noexcept {
    if (devmode == nullptr) return;
    for (const PlacedField& f : {devmodeField("szAccountNumber"), devmodeField("szPinNumber")}) {
        if (f.offset + f.size <= size) std::memset(devmode + f.offset, 0, f.size);
    }
}

}  // namespace ds
