/*
 * Locates one add-on module's block in a settings buffer through the host's module table, and
 * bounds-checks it before a pointer goes out.
 */
#include "normalise/watermark_block.h"

namespace ds {

BYTE* piFindWatermarkBlock(const HostObject& host, BYTE* buffer) noexcept {
    if (buffer == nullptr) return nullptr;
    for (const ModuleEntry& entry : hostModules(host)) {
        const ModuleFuncTable* table = entry.pFuncTable;
        if (table == nullptr || table->iModuleId != kWatermarkModuleId) continue;
        // Testing the offset before subtracting it keeps the unsigned difference from wrapping.
        const DWORD size = table->iDevmodeBlockSize;
        if (size < 4 || entry.iDevmodeOffset > host.iPrinterBlockOffset ||
            size > host.iPrinterBlockOffset - entry.iDevmodeOffset)
            return nullptr;
        return buffer + entry.iDevmodeOffset;
    }
    return nullptr;
}

}  // namespace ds
