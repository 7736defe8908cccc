// A process told apart from a later one under the same id: its id and its
// start time (clock ticks since boot, /proc/<pid>/stat field 22).
#pragma once

#include "win/types.h"

namespace dx {

// Whether the process recorded by id and start time still runs. One that
// cannot be read (too many open files, an I/O error) counts as running:
// only its absence, a zombie or another process under the id means gone.
bool processAlive(DWORD pid, ULONGLONG start) noexcept;
// The start time of a running process; 0 when it is gone or cannot be read.
ULONGLONG processStart(DWORD pid) noexcept;

}  // namespace dx
