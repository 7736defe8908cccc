// The default SettingsBuffer of a HostObject: the model's default images, the
// model's identity, the layout's offsets and the default paper.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

namespace ds {

// What the defaults take from the system, behind one small interface so that
// the defaults can be made (and tested) without the platform's resources.
struct DefaultsServices {
    // As LoadStringW: string `id` of `module` into buffer (at most max units,
    // terminator included); the length copied, or 0 when there is none.
    INT (*loadString)(HMODULE module, UINT id, LPWSTR buffer, INT max) noexcept;
    // The user default locale's country code (LOCALE_ICOUNTRY) as text, as
    // GetLocaleInfoW answers it; 0 when it cannot be read.
    INT (*countryCode)(LPWSTR buffer, INT max) noexcept;
};

// The services of the platform (LoadStringW, GetLocaleInfoW).
const DefaultsServices& platformDefaultsServices() noexcept;

// 1 when the country code read is not one of 1, 2, 50-59, 500-599 (A4
// countries); 0 for those and when the code cannot be read (Letter).
BOOL isMetricCountry(const DefaultsServices& services) noexcept;

// Sets the default public paper of a buffer of the record's layout.
void setDefaultPaper(const SettingsView& buffer, const ModelRecord& record, HMODULE langModule,
                     const DefaultsServices& services) noexcept;

// Fills the HostObject's default SettingsBuffer for the model; FALSE (and
// nothing written) when the HostObject, the index or the layout cannot hold
// the model's blocks.
BOOL setDefaults(HostObject& host, INT modelIndex, const DefaultsServices& services) noexcept;

}  // namespace ds

extern "C" BOOL dsSetDefaults(ds::HostObject* host, INT modelIndex) noexcept;
extern "C" void dsSetDefaultPaper(ds::HostObject* host) noexcept;
extern "C" BOOL dsIsMetricCountry() noexcept;
