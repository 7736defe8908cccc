// What the system loader would map of a module file, checked before it is
// handed over: a file cut short or of another machine would otherwise fault
// inside the loader (a mapped segment past the end of the file raises SIGBUS
// on its first touch) instead of failing the load.
#pragma once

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

// elfImageSound of a file; false too when it cannot be read.
bool elfFileSound(const std::string& hostPath);

}  // namespace dx::modules
