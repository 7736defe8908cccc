// What the platform's spooler offers beyond the Windows calls: where it keeps
// drivers, printers and ports in the registry, and local ports, which Windows
// adds through its port monitor's dialog.
//
// A group of printer-data writes that must land together (the chunks of one
// settings area) runs inside one dx::RegistryTransaction (dx/registry.h):
// the spooler's writes join the thread's open group, so the values are
// written all together at the commit, or not at all.
#pragma once

#include "win/spooler.h"

#include <string_view>

// Registers a local port: "FILE:", or a Windows path the port writes to.
// Answers TRUE when it is registered (already or now).
DX_API BOOL dxAddLocalPortW(LPCWSTR pPortName) noexcept;

namespace dx {

// Keys under HKEY_LOCAL_MACHINE.
inline constexpr std::u16string_view kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";

// The one environment and driver version this spooler keeps.
inline constexpr std::u16string_view kPrintEnvironment = u"Windows NT x86";
inline constexpr DWORD kDriverVersion = 3;

// The key of printer data written without a key name.
inline constexpr std::u16string_view kPrinterDriverDataKey = u"PrinterDriverData";

}  // namespace dx
