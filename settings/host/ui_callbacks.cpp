#include "host/ui_func_table.h"

#include "storage/printer_settings.h"

extern "C" BOOL piInstallUICallbacks(const ds::HostObject* host) noexcept {
    if (host == nullptr || host->pUIFuncTable == nullptr) return FALSE;
    auto* table = static_cast<ds::UIFuncTable*>(host->pUIFuncTable);
    table->slots[0] = reinterpret_cast<void*>(dsFetchSettings);
    table->slots[1] = reinterpret_cast<void*>(dsEvalRule);
    return TRUE;
}
