// Reading a side-by-side manifest (the XML of an RT_MANIFEST resource or a
// .manifest file) within its bytes: the assembly's own identity and the
// assemblies it depends on. Bytes that are not a well-formed manifest, or
// nest or run further than a manifest needs, are refused.
#pragma once

#include "win/types.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dx::modules {

struct AssemblyIdentity {
    std::string type;
    std::string name;
    std::string version;  // four numbers "a.b.c.d", each at most 65535
    std::string processorArchitecture;
    std::string publicKeyToken;
    std::string language;
};

struct Manifest {
    AssemblyIdentity identity;
    std::vector<AssemblyIdentity> dependencies;
};

// UTF-8 (with or without its byte order mark) or UTF-16LE with its mark.
std::optional<Manifest> readManifest(std::span<const BYTE> bytes);

// The four numbers of an assembly version, or nothing for a malformed one.
std::optional<std::vector<WORD>> assemblyVersion(const std::string& text);

}  // namespace dx::modules
