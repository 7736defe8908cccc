/*
 * Builds, caches and frees one host object per printer model. A lookup by printer handle or
 * DEVMODE yields a model index; under the cache lock, an empty slot is filled by loading the
 * model's modules into a scratch header, laying out the settings buffer, and copying the header
 * into one block with the defaults behind it. The object owns the module handles loaded for it
 * until hostFreeHostObject releases them.
 */
#include "host_objects.h"

#include "driver_state.h"
#include "pdl_table.h"

#include <dx/text.h>
#include <settings/bytes.h>
#include <settings/defaults.h>
#include <settings/dependent_files.h>
#include <settings/driver_module.h>
#include <settings/field_layout.h>
#include <settings/host_cache.h>
#include <settings/host_services.h>
#include <watermark/watermark_module.h>
#include <win/errors.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/spooler.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace rk {
namespace {

constexpr WCHAR kRenderingDriverFile[] = u"DORVAXK.DLL";
constexpr DWORD kClassNotExist = 1411;  // ERROR_CLASS_DOES_NOT_EXIST

// Indexed by model and guarded by driverState().cacheLock. A null slot is not built yet, or its
// last build failed.
std::array<ds::HostObject*, ds::kModelCount> cache{};

using ModuleGetFuncTableFn = const void* (*)() noexcept;

// Null when the record has no file table or the entry lies past its count, so callers need not
// check the entry number first.
const WCHAR* fileOf(const ds::ModelRecord& record, UINT entry) {
    if (record.pDependentFiles == nullptr || static_cast<LONG>(entry) >= record.iDependentFileCount) return nullptr;
    return record.pDependentFiles[entry].fileName;
}

void unload(HMODULE m) {
    if (m != nullptr) FreeLibrary(m);
}

// Serves failed builds as well as finished objects, so null handles are passed over. hDriverModule
// is left out: it is copied from the driver state, not loaded for this object.
void unloadModules(const ds::HostObject& h) {
    for (HMODULE m : {h.hPdlLib, h.hJfModule, h.hLangModule, h.hAuxModule, h.hPdlModule}) unload(m);
    for (const ds::ModuleEntry& e : ds::hostModules(h)) unload(e.hModule);
}

bool loadGenerator(ds::HostObject& h, const ds::ModelRecord& record) {
    const WCHAR* file = fileOf(record, ds::kFileGenerator);
    // Two loads of one file give two handles to release, and unloadModules frees both. On failure
    // they stay in h for the caller to unload.
    h.hPdlLib = hostLoadDriverFile(file);
    h.hPdlModule = hostLoadDriverFile(file);
    auto get = h.hPdlLib ? reinterpret_cast<PdlGetFuncTableFn>(GetProcAddress(h.hPdlLib, "GetFuncTable")) : nullptr;
    h.pPdlFuncTable = get && h.hPdlModule ? const_cast<PdlFuncTable*>(tableOf(get(h.hPdlModule))) : nullptr;
    if (h.pPdlFuncTable == nullptr) return false;
    h.pPdlExtra = reinterpret_cast<void*>(slotOf(h.pPdlFuncTable, kSlotExtra));
    return true;
}

// The recorder is optional: a missing file, per-model table, module or
// table leaves all three fields 0.
void loadRecorder(ds::HostObject& h, const ds::ModelRecord& record, INT index) {
    if (static_cast<LONG>(ds::kFileRecorder) >= record.iDependentFileCount) return;
    const ds::DependentFileEntry& entry = record.pDependentFiles[ds::kFileRecorder];
    if (!ds::namesFile(entry) || entry.perModel == nullptr || entry.perModel[index] == nullptr) return;
    HMODULE module = hostLoadDriverFile(entry.fileName);
    if (module == nullptr) return;
    auto get = reinterpret_cast<ModuleGetFuncTableFn>(GetProcAddress(module, "GetFuncTable"));
    const void* table = get ? get() : nullptr;
    if (table == nullptr) {
        FreeLibrary(module);
        return;
    }
    // Set together once the table is in hand, so a recorder handle never appears without its table
    // and model entry.
    h.hJfModule = module;
    h.pJfFuncTable = const_cast<void*>(table);
    h.pFinishingModel = entry.perModel[index];
}

// The watermark module has no rendering-side twin, yet its block travels in
// every job's DEVMODE: laid out here from the module's public header (its
// size and default image, no entry points), the rendering half keeps the
// interface half's layout, so the merge, ResetDC, escape 15000's copy and
// the journal all carry the block the module reads at the end of a page.
ds::ModuleFuncTable watermarkBlockTable() {
    ds::ModuleFuncTable t{};
    t.iModuleId = wm::kWatermarkModuleId;
    t.iDevmodeBlockSize = wm::kWatermarkBlockSize;
    t.pDevmodeImage = reinterpret_cast<const BYTE*>(&wm::kDefaultWatermarkBlock);
    return t;
}
// Module entries keep this table's address, so it must outlive the host objects.
const ds::ModuleFuncTable kWatermarkBlockTable = watermarkBlockTable();

// Add-on module k is the even entry of pair k, counted from entry 0's id;
// the interface side of the finishing pair (entry 7) has no place here.
void loadAddOns(ds::HostObject& h, const ds::ModelRecord& record) {
    std::span<ds::ModuleEntry> modules = ds::hostModules(h);
    for (DWORD k = 0; k < modules.size(); ++k) {
        ds::ModuleEntry& e = modules[k];
        // Reset first, so that an entry skipped below still has its tag and size, and a null
        // handle for unloadModules.
        e = ds::ModuleEntry{ds::kModuleEntryTag, sizeof(ds::ModuleEntry), nullptr, 0, nullptr, 0, 0, 0, 0, nullptr};
        // With a first id of 4, modules 0, 1 and 2 take entries 4, 6 and 8.
        const DWORD entry = record.pDependentFiles[ds::kFileHeader].id + 2 * k;
        if (static_cast<LONG>(entry) >= record.iDependentFileCount) continue;
        e.iStringId = record.pDependentFiles[entry].stringId;
        e.pActivationRule = record.pDependentFiles[entry].activation;
        e.hModule = hostLoadDriverFile(record.pDependentFiles[entry].fileName);
        auto get = e.hModule ? reinterpret_cast<ds::GetFuncTableFn>(GetProcAddress(e.hModule, "GetFuncTable")) : nullptr;
        e.pFuncTable = get ? get() : nullptr;
        // A table from the module itself is preferred; the block table serves when there is none.
        if (e.pFuncTable == nullptr && record.pDependentFiles[entry].id == wm::kWatermarkModuleId)
            e.pFuncTable = &kWatermarkBlockTable;
    }
}

// Temporary home of the header and its module entries. host points into storage, whose element
// type gives it the alignment the header needs, and both go when build returns.
struct Scratch {
    std::vector<std::max_align_t> storage;
    ds::HostObject* host = nullptr;
};

// Fills in everything but the settings image, whose size is known only once the modules are
// loaded. False means the generator failed, and what had been loaded is released again.
bool buildHeader(INT index, Scratch& scratch) {
    const ds::ModelRecord& record = *ds::kModelTable.rows[index].record;
    const INT count = dsModelAddOnModuleCount(&record);
    const DWORD modules = count > 0 ? static_cast<DWORD>(count) : 0;
    // Dividing and adding one rounds up: 100 bytes in 16-byte units take 7 units, 112 bytes. The
    // zeroed tail holds the module entries behind the header.
    scratch.storage.assign(ds::hostObjectSize(modules, 0) / sizeof(std::max_align_t) + 1, std::max_align_t{});
    ds::HostObject& h = *new (scratch.storage.data()) ds::HostObject{};
    scratch.host = &h;
    h.iTag = ds::kHostObjectTag;
    h.iHeaderSize = sizeof(ds::HostObject);
    h.iModuleCount = modules;
    h.iModelIndex = index;
    h.iModelClass = record.iPrinterClass;
    h.pModelRecord = &record;
    h.pModelRow = &ds::kModelTable.rows[index];
    h.pszDriverFile = kRenderingDriverFile;
    h.iOSVersion = ds::hostServices().osVersion();
    // The add-on entries are still zero at this point, so on failure unloadModules finds no
    // handles in them.
    if (!loadGenerator(h, record)) {
        unloadModules(h);
        return false;
    }
    loadRecorder(h, record, index);
    h.hLangModule = hostLoadDriverFile(fileOf(record, ds::kFileLanguage));
    h.hAuxModule = hostLoadDriverFile(fileOf(record, ds::kFileAuxiliary));
    h.hDriverModule = driverState().module;
    loadAddOns(h, record);
    // Comes last because the layout draws on the DEVMODE block sizes in the module tables.
    ds::layOutSettingsBuffer(h, record);
    return true;
}

ds::HostObject* build(INT index) {
    Scratch scratch;
    if (!buildHeader(index, scratch)) return nullptr;
    ds::HostObject& h = *scratch.host;
    const std::size_t headerBytes = ds::hostObjectSize(h.iModuleCount, 0);
    void* memory = std::calloc(1, ds::hostObjectSize(h.iModuleCount, h.iSettingsSize));
    if (memory == nullptr) {
        unloadModules(h);
        return nullptr;
    }
    // The byte copy hands the module handles to the final block; scratch then releases its memory
    // but no modules.
    std::memcpy(memory, &h, headerBytes);
    auto* host = static_cast<ds::HostObject*>(memory);
    host->pDefaults = static_cast<BYTE*>(memory) + headerBytes;
    // Defaults come first: installRenderingSlots passes pDefaults on to dsPublicToPrivate.
    ds::setDefaults(*host, index, ds::platformDefaultsServices());
    installRenderingSlots(*host);
    return host;
}

// "This driver's private DEVMODE": the model it names, or -1.
INT modelOfDevmode(const DEVMODEW* dm) {
    if (dm == nullptr) return -1;
    constexpr ds::PlacedField index = ds::devmodeField("iPrinterIndex"), name = ds::devmodeField("szDeviceName");
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    // Public size at byte 68 plus driver extra at byte 70, as in 220 + 1000 = 1220, summed as a
    // DWORD so that large values do not wrap at 16 bits. The size check must pass before the
    // private fields are read.
    const DWORD size = DWORD(ds::loadAt<WORD>(bytes, 68)) + ds::loadAt<WORD>(bytes, 70);
    if (size < ds::kSmallestPrivateDevmode || ds::loadAt<WORD>(bytes, 68) != ds::kPublicDevmodeSize) return -1;
    const LONG model = ds::loadAt<LONG>(bytes, index.offset);
    if (model < 0 || model >= static_cast<LONG>(ds::kModelCount)) return -1;
    // One unit more than the field, so a name that fills it still ends in a zero.
    WCHAR stored[name.size / 2 + 1] = {};
    std::memcpy(stored, bytes + name.offset, name.size);
    // The index alone is not enough: a foreign DEVMODE could hold a number in range at that
    // offset, so the stored name must match too.
    return dx::wideView(stored) == dx::wideView(ds::kModelTable.rows[model].name) ? model : -1;
}

// The lock is held across the build, so two threads cannot build the same model twice. A failed
// build leaves the slot null, and the next call tries again.
ds::HostObject* cachedOrBuilt(INT model, const void* nameOrDevmode, HANDLE printer) {
    std::lock_guard guard(driverState().cacheLock);
    if (cache[model] == nullptr) hostCreateHostObject(model, nameOrDevmode, TRUE, printer);
    return cache[model];
}

}  // namespace
}  // namespace rk

extern "C" ds::HostObject* hostCreateHostObject(INT modelIndex, const void*, BOOL cacheIt, HANDLE) noexcept {
    if (modelIndex < 0 || modelIndex >= static_cast<INT>(ds::kModelCount)) return nullptr;
    // An exception leaving a noexcept function would end the process, so it becomes a null result
    // here.
    try {
        ds::HostObject* host = rk::build(modelIndex);
        if (host == nullptr) return nullptr;
        // An object that is not cached belongs to the caller, who releases it with
        // hostFreeHostObject.
        if (cacheIt) rk::cache[modelIndex] = host;
        piBindJobTicketLibrary(rk::fileOf(*host->pModelRecord, ds::kFileJobTicket));
        return host;
    } catch (...) {
        return nullptr;
    }
}

extern "C" ds::HostObject* hostGetHostObject(LPCWSTR, const DEVMODEW* dm, HANDLE printer) noexcept {
    try {
        if (printer == nullptr) {
            const INT model = rk::modelOfDevmode(dm);
            return model >= 0 ? rk::cachedOrBuilt(model, dm, nullptr) : nullptr;
        }
        // The strings of p2 point into this block, so it is kept until the lookup and the build
        // are done.
        BYTE* info = hostGetPrinterInfo(printer, 2);
        if (info == nullptr) return nullptr;
        PRINTER_INFO_2W p2{};
        std::memcpy(&p2, info, sizeof p2);
        const INT model = p2.pDriverName ? dsFindModel(p2.pDriverName) : -1;
        const WCHAR* name = p2.pPrinterName ? p2.pPrinterName : p2.pDriverName;
        ds::HostObject* host = model >= 0 ? rk::cachedOrBuilt(model, name, printer) : nullptr;
        GlobalFree(info);
        return host;
    } catch (...) {
        return nullptr;
    }
}

extern "C" void hostFreeHostObject(ds::HostObject* host) noexcept {
    if (host == nullptr) return;
    rk::unloadModules(*host);
    // Matches the calloc in build; the settings image lies in the same block and goes with it.
    std::free(host);
}

extern "C" void hostFreeAllHostObjects() noexcept {
    std::lock_guard guard(rk::driverState().cacheLock);
    for (ds::HostObject*& slot : rk::cache) {
        hostFreeHostObject(slot);
        slot = nullptr;
    }
}

extern "C" BOOL hostAllIdle() noexcept {
    std::lock_guard guard(rk::driverState().cacheLock);
    for (const ds::HostObject* h : rk::cache)
        if (h != nullptr && h->iRefCount != 0) return FALSE;
    return TRUE;
}

extern "C" ds::HostObject* hostFirstHostObject() noexcept {
    std::lock_guard guard(rk::driverState().cacheLock);
    for (ds::HostObject* h : rk::cache)
        if (h != nullptr) return h;
    return nullptr;
}

extern "C" BYTE* hostGetPrinterInfo(HANDLE printer, DWORD level) noexcept {
    DWORD needed = 0;
    // A call without a buffer is expected to fail and report the size. Error 1411 is accepted as
    // well, provided a size came back.
    if (GetPrinterW(printer, level, nullptr, 0, &needed)) return nullptr;
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER && !(needed != 0 && error == rk::kClassNotExist)) return nullptr;
    if (needed == 0) return nullptr;
    auto* buffer = static_cast<BYTE*>(GlobalAlloc(GPTR, needed));
    if (buffer == nullptr) return nullptr;
    // Data that grew since the first call makes this one fail; the result is then null, with no
    // second try.
    if (!GetPrinterW(printer, level, buffer, needed, &needed)) {
        GlobalFree(buffer);
        return nullptr;
    }
    return buffer;
}
