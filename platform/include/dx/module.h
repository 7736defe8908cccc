// How a package module shows itself to the platform. ELF symbol names cannot
// carry the package's decorated export names ('@' is read as a symbol
// version), so each module declares its exports in one table, as a module
// definition file would, and the platform finds that table, and the module's
// resources, through two exported symbols:
//
//   dxModuleDescriptor  the module's descriptor (below), always present;
//   dxModuleResources   the resource table the resource compiler generates
//                       for the module, present only when it has resources.
#pragma once

#include "win/types.h"

namespace dx {

struct ModuleExport {
    const char* name;  // as the package spells it; null for an export by ordinal only
    WORD ordinal;      // 0 when the export has no fixed ordinal
    void* address;
};

// The entry point Windows would call with DLL_PROCESS_ATTACH and friends.
using ModuleEntryPoint = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);

inline constexpr DWORD kModuleDescriptorMagic = 0x444d5844;  // "DXMD"

struct ModuleDescriptor {
    DWORD magic;                   // kModuleDescriptorMagic
    const char* fileName;          // the package file name, e.g. "DORVAXL.DLL"
    ModuleEntryPoint entryPoint;   // null when the module has none
    const char* entryPointName;    // the entry point's own name, e.g. "hostDllMain"
    const ModuleExport* exports;
    DWORD exportCount;
};

// One resource as the resource compiler lays it out. A resource type or name
// is either a number (typeName/name null) or a string.
struct ResourceEntry {
    const WCHAR* typeName;
    WORD typeId;
    const WCHAR* name;
    WORD id;
    WORD language;
    const BYTE* data;
    DWORD size;
};

struct ResourceTable {
    DWORD count;
    const ResourceEntry* entries;
};

}  // namespace dx

// Declares the module's descriptor. Use once per module, in the file that
// holds its export table:
//   DX_MODULE("DORVAXL.DLL", DllMainFunction, "DllMain", kExports);
#define DX_MODULE(fileName, entryPoint, entryPointName, exportTable)                                        \
    extern "C" __attribute__((visibility("default"))) const dx::ModuleDescriptor dxModuleDescriptor = {       \
        dx::kModuleDescriptorMagic, fileName, entryPoint, entryPointName, exportTable,                        \
        static_cast<DWORD>(sizeof(exportTable) / sizeof(exportTable[0]))}
