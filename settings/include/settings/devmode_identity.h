// Whether a DEVMODE is this driver's own of the same version and printer, and
// the copy of a whole private DEVMODE that depends on it.
#pragma once

#include <win/types.h>

// 1 when dmSpecVersion, dmDriverVersion, dmSize and dmDriverExtra agree and
// either dmDeviceName agrees ignoring case or the private szDeviceName agrees
// exactly; the private name is compared only when both DEVMODEs carry it.
extern "C" BOOL dsIsSameDevmode(const BYTE* a, const BYTE* b) noexcept;

// Copies source over destination when both sizes agree and the two are the
// same DEVMODE by dsIsSameDevmode; 1 when it copied.
extern "C" BOOL dsCopySettingsIfValid(const void* reserved1, const void* reserved2, BYTE* destination,
                                      DWORD destinationSize, const BYTE* source, DWORD sourceSize) noexcept;
