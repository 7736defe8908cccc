// Feeds arbitrary bytes to the manifest reader, as a module's RT_MANIFEST
// resource or a .manifest file of that size would reach CreateActCtxW.
#include "manifest_reader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BYTE> bytes(data, data + size);  // exactly the resource's bytes
    auto manifest = dx::modules::readManifest(bytes);
    if (manifest) {
        // What is accepted is whole: a named identity with a four-part version.
        if (manifest->identity.name.empty() || !dx::modules::assemblyVersion(manifest->identity.version)) __builtin_trap();
        for (const auto& d : manifest->dependencies)
            if (d.name.empty()) __builtin_trap();
    }
    return 0;
}
