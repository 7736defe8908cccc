/*
 * Places the model's blocks and the add-on modules' blocks in one settings buffer and gives C
 * callers access to it. layOutSettingsBuffer writes the offsets into the host and its module
 * entries; hostBufferLayout hands them to the views that address settings and evaluate rules. The
 * layout therefore has to run before either exported function is used with that host.
 */
#include "settings/host_object.h"

#include "settings/rule_interpreter.h"

namespace ds {
namespace {

// A DEVMODE's dmSize and dmDriverExtra are 16-bit: the whole DEVMODE part
// must stay below 64 KB. One add-on block is bounded as well, so no sum wraps.
constexpr DWORD kMaxDevmodePart = 0xffff;
constexpr DWORD kMaxModuleBlock = 0x8000;

bool blocksFit(const ModuleFuncTable& table, DWORD devmodeEnd) {
    return table.iDevmodeBlockSize <= kMaxModuleBlock && table.iPrinterBlockSize <= kMaxModuleBlock &&
           table.iSystemBlockSize <= kMaxModuleBlock && devmodeEnd + table.iDevmodeBlockSize <= kMaxDevmodePart;
}

}  // namespace

// The entries lie directly behind the HostObject in the same memory, so the host must be allocated
// with at least hostObjectSize bytes and iModuleCount must be set before this is called.
std::span<ModuleEntry> hostModules(HostObject& host) {
    auto* first = reinterpret_cast<ModuleEntry*>(reinterpret_cast<BYTE*>(&host) + sizeof(HostObject));
    return {first, host.iModuleCount};
}

std::span<const ModuleEntry> hostModules(const HostObject& host) {
    auto* first = reinterpret_cast<const ModuleEntry*>(reinterpret_cast<const BYTE*>(&host) + sizeof(HostObject));
    return {first, host.iModuleCount};
}

std::size_t hostObjectSize(DWORD moduleCount, DWORD settingsSize) {
    return sizeof(HostObject) + std::size_t{moduleCount} * sizeof(ModuleEntry) + settingsSize;
}

BufferLayout hostBufferLayout(const HostObject& host) {
    return {host.iPrinterBlockOffset, host.iSystemBlockOffset, host.iSettingsSize};
}

void layOutSettingsBuffer(HostObject& host, const ModelRecord& record) {
    const DWORD devmodeBase = static_cast<DWORD>(record.iPrivateDevmodeSize);
    // The record holds offsets, so a block's size is the difference of two of them: 0x1058 - 0xb24
    // = 0x534 for the printer block.
    const DWORD printerBase = static_cast<DWORD>(record.iSystemBlockOffset - record.iPrivateDevmodeSize);
    const DWORD systemBase = static_cast<DWORD>(record.iSettingsSize - record.iSystemBlockOffset);
    std::span<ModuleEntry> modules = hostModules(host);

    DWORD devmodeEnd = devmodeBase;
    for (ModuleEntry& m : modules) {
        // Clearing the pointer drops the module from all three parts, since the later loops test
        // it too. Its entry still gets offsets but takes up no bytes, and a later, smaller module
        // can still fit.
        if (m.pFuncTable != nullptr && !blocksFit(*m.pFuncTable, devmodeEnd)) m.pFuncTable = nullptr;
        m.iDevmodeOffset = devmodeEnd;
        if (m.pFuncTable != nullptr) devmodeEnd += m.pFuncTable->iDevmodeBlockSize;
    }
    DWORD printerEnd = devmodeEnd + printerBase;
    for (ModuleEntry& m : modules) {
        m.iPrinterOffset = printerEnd;
        if (m.pFuncTable != nullptr) printerEnd += m.pFuncTable->iPrinterBlockSize;
    }
    DWORD bufferEnd = printerEnd + systemBase;
    for (ModuleEntry& m : modules) {
        m.iSystemOffset = bufferEnd;
        if (m.pFuncTable != nullptr) bufferEnd += m.pFuncTable->iSystemBlockSize;
    }
    host.iPrinterBlockOffset = devmodeEnd;
    host.iSystemBlockOffset = printerEnd;
    host.iSettingsSize = bufferEnd;
}

}  // namespace ds

extern "C" BYTE* dsSettingAddress(const ds::HostObject* host, BYTE* buffer, DWORD code, DWORD width) noexcept {
    if (host == nullptr) return nullptr;
    return ds::hostView(*host, buffer).address(code, width);
}

extern "C" LONG dsEvalRule(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                           LONG callerValue) noexcept {
    // An override replaces the built-in evaluation completely and receives the raw buffers, not
    // views.
    if (host != nullptr && host->pfnRuleOverride != nullptr)
        return host->pfnRuleOverride(host, program, first, second, callerValue);
    // Without a HostObject the layout is unknown: both buffers count as missing.
    const ds::BufferLayout layout = host != nullptr ? ds::hostBufferLayout(*host) : ds::BufferLayout{0, 0, 0};
    return ds::evalRule(program, ds::SettingsView(first, layout), ds::SettingsView(second, layout), callerValue);
}
