// What building a HostObject takes from the system: loading and freeing
// companion modules, finding their exports, the Windows version. Behind one
// table so that host objects can be built (and tested) over any loader.
#pragma once

#include <win/types.h>

namespace ds {

struct HostServices {
    HMODULE (*load)(LPCWSTR fileName) noexcept;  // a companion file beside this DLL; null when it does not load
    void (*unload)(HMODULE module) noexcept;
    void* (*symbol)(HMODULE module, const char* name) noexcept;  // null when the module lacks it
    DWORD (*osVersion)() noexcept;                               // iOSVersion: 0x400, 0x500 or 0x501
};

// The platform's services.
const HostServices* platformHostServices() noexcept;
// The services host objects are built with: the platform's unless set.
const HostServices& hostServices() noexcept;
// Sets the services (null: back to the platform's); a table with an entry
// missing stops the process here.
void setHostServices(const HostServices* services) noexcept;

}  // namespace ds
