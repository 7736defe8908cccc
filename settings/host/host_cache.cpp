/*
 * Builds, caches and frees HostObjects, each a single block of header, module entries and default
 * settings. The header is first built in scratch storage, because the size of the final block is
 * read from it; build then copies it over and adds defaults and callbacks. Lookups by printer or
 * by DEVMODE end in dsHostObjectForModel, which builds a model's object on first use. Cached
 * objects stay until dsFreeAllHostObjects, while temporary ones are the caller's to free.
 */
#include "settings/host_cache.h"

#include "settings/bytes.h"
#include "settings/defaults.h"
#include "settings/driver_module.h"
#include "settings/field_layout.h"
#include "settings/mapping.h"
#include <dx/text.h>
#include "settings/dependent_files.h"
#include "host/add_on_files.h"
#include "host/data_files.h"
#include "settings/host_services.h"
#include "settings/services_slots.h"
#include "settings/services_table.h"
#include "settings/sheet_commands.h"
#include "settings/settings_callbacks.h"
#include "host/ui_command.h"
#include "settings/ui_func_table.h"
#include "settings/printer_data_store.h"
#include "settings/printer_settings.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace ds {
namespace {

constexpr WCHAR kRenderingDriverFile[] = u"DORVAXK.DLL";

// Guards the cache slots. dsCreateHostObject writes a slot without taking it, because
// dsHostObjectForModel calls it with the lock held and a std::mutex cannot be locked twice by one
// thread.
std::mutex cacheLock;
std::array<HostObject*, kModelCount> cache{};

const WCHAR* fileOf(const ModelRecord& record, UINT entry) {
    if (record.pDependentFiles == nullptr || static_cast<LONG>(entry) >= record.iDependentFileCount) return nullptr;
    return record.pDependentFiles[entry].fileName;
}

// Gives back what buildHeader and loadAddOns loaded. hDriverModule is left out: it comes from
// dsGetDriverModule, not from a load.
void unloadModules(const HostServices& s, const HostObject& host) {
    for (HMODULE m : {host.hControlsModule, host.hLangModule, host.hAuxModule}) s.unload(m);
    for (const ModuleEntry& e : hostModules(host)) s.unload(e.hModule);
}

void loadAddOns(const HostServices& s, HostObject& host, const ModelRecord& record) {
    std::span<ModuleEntry> modules = hostModules(host);
    for (DWORD k = 0; k < modules.size(); ++k) {
        ModuleEntry& e = modules[k];
        // Every entry is set before the row is checked, so a skipped one has a null module and
        // table and the list can still be walked as a whole.
        e = ModuleEntry{kModuleEntryTag, sizeof(ModuleEntry), nullptr, 0, nullptr, 0, 0, 0, 0, nullptr};
        const UINT entry = addOnEntry(record, k);
        if (static_cast<LONG>(entry) >= record.iDependentFileCount) continue;
        e.iStringId = record.pDependentFiles[entry].stringId;
        e.pActivationRule = record.pDependentFiles[entry].activation;
        e.hModule = s.load(record.pDependentFiles[entry].fileName);
        auto get = reinterpret_cast<GetFuncTableFn>(s.symbol(e.hModule, kGetFuncTable));
        // The table lies in the module, so the pointer is good only while the module stays loaded,
        // which is until unloadModules.
        e.pFuncTable = get ? get() : nullptr;
    }
}

// The slots of this half's property sheets that need no window.
void installInterfaceSlots(HostObject& host) {
    // The slots share one function type; whoever calls through one must cast it back to the
    // function's real signature.
    host.pfnUiCommand = reinterpret_cast<HostCallback>(dsUiCommand);
    host.pfnReloadFromPrinter = reinterpret_cast<HostCallback>(piReloadFromPrinter);
    host.pfnAddPagesHook = reinterpret_cast<HostCallback>(piAddPagesHook);
    host.pfnClosePagesHook = reinterpret_cast<HostCallback>(piClosePagesHook);
    host.pfnAddDataFile = reinterpret_cast<HostCallback>(piAddDataFile);
    host.pfnRegisterDataFile = reinterpret_cast<HostCallback>(piRegisterDataFile);
    host.pfnRenderQuery = reinterpret_cast<HostCallback>(piRenderQuery);
}

// The header and its ModuleEntries with the modules loaded; null when the UI
// control core cannot be had (nothing then stays loaded).
struct Scratch {
    // Elements of max_align_t give the storage the alignment the placement new of a HostObject
    // needs, which a vector of bytes would not promise.
    std::vector<std::max_align_t> storage;
    HostObject* host = nullptr;
};

bool buildHeader(const HostServices& s, INT index, Scratch& scratch) {
    const ModelRecord& record = *kModelTable.rows[index].record;
    const INT count = dsModelAddOnModuleCount(&record);
    // A negative count is taken as no modules, since it would turn into a huge DWORD.
    const DWORD modules = count > 0 ? static_cast<DWORD>(count) : 0;
    // The division rounds down and the 1 makes up for it: 100 bytes in units of 16 give 6 + 1
    // units, or 112 bytes.
    scratch.storage.assign(hostObjectSize(modules, 0) / sizeof(std::max_align_t) + 1, std::max_align_t{});
    HostObject& h = *new (scratch.storage.data()) HostObject{};
    scratch.host = &h;
    h.iTag = kHostObjectTag;
    h.iHeaderSize = sizeof(HostObject);
    h.iModuleCount = modules;
    h.iModelIndex = index;
    h.iModelClass = record.iPrinterClass;
    h.pModelRecord = &record;
    h.pModelRow = &kModelTable.rows[index];
    h.iModelField63 = record.iDocumentEvents;
    h.pszDriverFile = kRenderingDriverFile;

    h.hControlsModule = s.load(fileOf(record, kFileControls));
    auto getTable = reinterpret_cast<GetUIFuncTableFn>(s.symbol(h.hControlsModule, kGetUIFuncTable));
    h.pUIFuncTable = getTable ? getTable() : nullptr;
    // Tested before the other modules are loaded, so only this one has to be given back on
    // failure.
    if (h.pUIFuncTable == nullptr) {
        s.unload(h.hControlsModule);
        return false;
    }
    h.iOSVersion = s.osVersion();
    h.hLangModule = s.load(fileOf(record, kFileLanguage));
    h.hAuxModule = s.load(fileOf(record, kFileAuxiliary));
    h.hDriverModule = dsGetDriverModule();
    h.pServicesTable = const_cast<DriverServicesTable*>(piGetServicesTable());
    loadAddOns(s, h, record);
    // Comes last, when the header and the module tables it is handed are filled in.
    layOutSettingsBuffer(h, record);
    return true;
}

HostObject* build(INT index) {
    const HostServices& s = hostServices();
    if (index < 0 || index >= static_cast<INT>(kModelCount)) return nullptr;
    Scratch scratch;
    if (!buildHeader(s, index, scratch)) return nullptr;
    HostObject& h = *scratch.host;
    const std::size_t headerBytes = hostObjectSize(h.iModuleCount, 0);
    // The settings buffer lies right behind the header and the entries, so one free releases it
    // all; calloc leaves it zeroed for setDefaults.
    void* memory = std::calloc(1, hostObjectSize(h.iModuleCount, h.iSettingsSize));
    if (memory == nullptr) {
        // Scratch releases only its memory, so the modules its header refers to have to be
        // unloaded by hand.
        unloadModules(s, h);
        return nullptr;
    }
    // The byte copy hands the module handles over to the new block; scratch then goes away without
    // unloading them.
    std::memcpy(memory, &h, headerBytes);
    HostObject* host = static_cast<HostObject*>(memory);
    // Set after the copy because it points into the final block itself.
    host->pDefaults = static_cast<BYTE*>(memory) + headerBytes;
    setDefaults(*host, index, platformDefaultsServices());
    dsInstallSettingsCallbacks(host);
    installInterfaceSlots(*host);
    // Converts the defaults in place, so setDefaults must have filled them before.
    dsPublicToPrivate(host, host->pDefaults);
    piInstallUICallbacks(host);
    return host;
}

// Accepts a DEVMODE only when its size, its model index and its device name all fit a row of the
// model table; the index alone could be a chance value in another driver's data.
const HostObject* acceptedDevmode(const BYTE* dm) {
    constexpr PlacedField index = devmodeField("iPrinterIndex"), name = devmodeField("szDeviceName");
    // The private header lies at its usual offsets whatever the public part's
    // size: an earlier, 100-byte public part is padded up to it.
    const DWORD size = DWORD(loadAt<WORD>(dm, 68)) + loadAt<WORD>(dm, 70);
    // Offsets 68 and 70 are dmSize and dmDriverExtra. They are added as DWORDs, so 0xFFFF + 1
    // gives 65536 and does not wrap to 0. The test has to precede the reads of the private header.
    if (size < kSmallestPrivateDevmode) return nullptr;
    const LONG model = loadAt<LONG>(dm, index.offset);
    if (model < 0 || model >= static_cast<LONG>(kModelCount)) return nullptr;
    // The extra unit stays 0 and ends a name that fills its whole field.
    WCHAR stored[name.size / 2 + 1] = {};
    std::memcpy(stored, dm + name.offset, name.size);
    if (dx::wideView(stored) != dx::wideView(kModelTable.rows[model].name)) return nullptr;
    return dsHostObjectForModel(model);
}

}  // namespace
}  // namespace ds

extern "C" ds::HostObject* dsCreateHostObject(INT modelIndex, INT, BOOL cacheIt, INT) noexcept {
    try {
        ds::HostObject* host = ds::build(modelIndex);
        // build returns null for an index outside the table, so a host that is not null also
        // proves the index fits the cache.
        if (host != nullptr && cacheIt) ds::cache[modelIndex] = host;
        if (host != nullptr) piBindJobTicketLibrary(ds::fileOf(*host->pModelRecord, ds::kFileJobTicket));
        return host;
    } catch (...) {
        return nullptr;
    }
}

extern "C" ds::HostObject* dsHostObjectForModel(INT modelIndex) noexcept {
    if (modelIndex < 0 || modelIndex >= static_cast<INT>(ds::kModelCount)) return nullptr;
    std::lock_guard<std::mutex> lock(ds::cacheLock);
    // A failed build leaves the slot null: the caller gets null and the next call tries again.
    if (ds::cache[modelIndex] == nullptr) dsCreateHostObject(modelIndex, 0, TRUE, 0);
    return ds::cache[modelIndex];
}

extern "C" ds::HostObject* dsHostObjectForDevmode(const BYTE* devmode) noexcept {
    return devmode ? const_cast<ds::HostObject*>(ds::acceptedDevmode(devmode)) : nullptr;
}

extern "C" ds::HostObject* dsGetHostObject(LPCWSTR printerName, const BYTE* devmode, HANDLE printer) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    // The DEVMODE counts only when neither a handle nor a name is given; otherwise the printer's
    // driver decides the model.
    if (printer == nullptr && printerName == nullptr) return dsHostObjectForDevmode(devmode);
    if (store == nullptr) return nullptr;
    HANDLE opened = nullptr;
    if (printer == nullptr) {
        // Only a handle opened here is closed below; one passed in remains the caller's.
        opened = store->openPrinter(printerName, ds::kPrinterAccessUse | ds::kReadControl);
        if (opened == nullptr) return nullptr;
    }
    INT model = -1;
    try {
        std::u16string driver;
        if (store->driverName(printer ? printer : opened, driver)) model = dsFindModel(driver.c_str());
    } catch (...) {
        // Caught here rather than around the whole function, so that the opened printer is still
        // closed.
        model = -1;
    }
    if (opened != nullptr) store->closePrinter(opened);
    return model >= 0 ? dsHostObjectForModel(model) : nullptr;
}

// The object is kept out of the cache, so each call builds a new one, to be released with
// dsFreeTempHostObject.
extern "C" ds::HostObject* dsCreateTempHostObject(LPCWSTR driverName) noexcept {
    const INT model = driverName ? dsFindModel(driverName) : -1;
    return model >= 0 ? dsCreateHostObject(model, 0, FALSE, 0) : nullptr;
}

// Not for a cached object: its slot would go on pointing to freed memory. The modules go first, as
// their handles are stored in the block.
extern "C" void dsFreeHostObject(ds::HostObject* host) noexcept {
    if (host == nullptr) return;
    ds::unloadModules(ds::hostServices(), *host);
    std::free(host);
}

extern "C" void dsFreeTempHostObject(ds::HostObject* host) noexcept { dsFreeHostObject(host); }

extern "C" void dsFreeAllHostObjects() noexcept {
    std::lock_guard<std::mutex> lock(ds::cacheLock);
    for (ds::HostObject*& slot : ds::cache) {
        dsFreeHostObject(slot);
        // With the slot cleared, a later lookup builds the object anew; pointers handed out
        // earlier are invalid from here on.
        slot = nullptr;
    }
}
