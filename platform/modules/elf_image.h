// What the system loader would map of a module file, checked before it is
// handed over: a file cut short or of another machine would otherwise fault
// inside the loader (a mapped segment past the end of the file raises SIGBUS
// on its first touch) instead of failing the load.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <span>
#include <string>

namespace dx::modules {

// Whether the bytes start with an ELF header at all.
bool hasElfMagic(std::span<const unsigned char> bytes);

// Whether the bytes are a whole shared object of this machine: a 64-bit,
// little-endian ELF header for this processor, its program header table
// inside the file, and every loadable segment's file part inside the file.
bool elfImageSound(std::span<const unsigned char> bytes);

// 0 when the file is a sound image (elfImageSound); else ERROR_BAD_EXE_FORMAT
// for a damaged or foreign one, or the error of the read that failed (an
// I/O error is no damaged module).
DWORD elfFileProblem(const std::string& hostPath);

}  // namespace dx::modules
