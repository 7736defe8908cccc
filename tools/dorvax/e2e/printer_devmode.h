// DEVMODEs for the end-to-end tests' jobs: a printer's own, with private
// settings set by name.
#pragma once

#include <win/devmode.h>

#include <string>
#include <utility>
#include <vector>

namespace dorvax::e2e {

// A private setting: its offset in the DEVMODE and its value.
using PrivateSetting = std::pair<DWORD, LONG>;

// The model's default DEVMODE of the printer, private part included, named
// for it, with private settings set; empty for a printer not of the package.
std::vector<BYTE> printerDevmode(const std::u16string& printer, const std::vector<PrivateSetting>& sets);

inline DEVMODEW* asDevmode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

}  // namespace dorvax::e2e
