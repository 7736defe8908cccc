// The ModuleFuncTable and its named sub-table. Both are interfaces between
// separately built modules, so they are static and every word keeps its place.
#include "module/module_entries.h"
#include "render/render_entries.h"
#include "store/watermark_store.h"
#include "store/ini_location.h"

#include <watermark/watermark_module.h>

#include <cstddef>

namespace wm {
namespace {

const WatermarkFuncTable kWatermarkTable = {
    u"WATERMRK",
    0,
    kWatermarkEntryCount,
    kWatermarkBlockSize,
    wmDrawSettingsWatermark,
    wmFillWatermarkList,
    wmGetIniPath,
    wmDrawRecordSlot,
    wmGetIniName,
};

template <class Fn>
void* entry(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// The host copies the image into every new SettingsBuffer.
const WatermarkBlock kDefaultBlock = kDefaultWatermarkBlock;

// The size word covers the words up to and with the sub-table pointer:
// readers take an entry only when the size shows the table reaches it.
constexpr DWORD kCoveredBytes = offsetof(ds::ModuleFuncTable, pfnModuleInfo);

ds::ModuleFuncTable makeTable() {
    ds::ModuleFuncTable t{};
    t.iTag = 0x4d3;
    t.iSize = kCoveredBytes;
    t.iModuleId = kWatermarkModuleId;
    t.iDevmodeBlockSize = kWatermarkBlockSize;
    t.pDevmodeImage = reinterpret_cast<const BYTE*>(&kDefaultBlock);
    t.pfnNoOp = entry(wmNoOp);
    t.pfnAddPropertyPage = entry(wmAddPropertyPage);
    t.pfnDocumentEvent = entry(wmDocumentEvent);
    t.pfnExecuteCommand = entry(wmExecuteCommand);
    t.pNamedTable = &kWatermarkTable.iCount;
    t.pfnModuleInfo = entry(ModuleInfo);
    return t;
}

// Writable, as the module's own data.
ds::ModuleFuncTable g_table = makeTable();

}  // namespace

LONG_PTR wmNoOp(LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR, LONG_PTR) noexcept { return 0; }

}  // namespace wm

extern "C" const ds::ModuleFuncTable* GetFuncTable() noexcept { return &wm::g_table; }
