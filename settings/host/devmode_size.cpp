/*
 * Adds up the private DEVMODE size of the first row of the model table and the blocks its add-on
 * modules report. Each module is loaded just long enough to be asked; one that cannot be loaded or
 * gives no function table adds nothing.
 */
#include "host/add_on_files.h"
#include "host/ui_command.h"
#include "settings/host_cache.h"
#include "settings/ui_func_table.h"
#include "settings/host_services.h"

extern "C" DWORD dsGetDevmodeSize() noexcept {
    const ds::ModelRecord& record = *ds::kModelTable.rows[0].record;
    DWORD size = static_cast<DWORD>(record.iPrivateDevmodeSize);
    const ds::HostServices& s = ds::hostServices();
    if (record.pDependentFiles == nullptr) return size;
    const INT modules = dsModelAddOnModuleCount(&record);
    for (INT k = 0; k < modules; ++k) {
        const UINT entry = ds::addOnEntry(record, static_cast<DWORD>(k));
        if (static_cast<LONG>(entry) >= record.iDependentFileCount) continue;
        HMODULE m = s.load(record.pDependentFiles[entry].fileName);
        if (m == nullptr) continue;
        auto get = reinterpret_cast<ds::GetFuncTableFn>(s.symbol(m, ds::kGetFuncTable));
        // The table is the module's own memory, so the size has to be read before the unload.
        if (const ds::ModuleFuncTable* t = get ? get() : nullptr) size += t->iDevmodeBlockSize;
        s.unload(m);
    }
    return size;
}
