// The library's three exports, its entry point and the probe that tells GDI
// which driver functions the generator implements.
#include "ddi_hook_table.h"
#include "ddi_hooks.h"
#include "driver_state.h"
#include "host_objects.h"
#include "pdev_registry.h"
#include "pdl_table.h"

#include <dx/module_info.h>
#include <recorder/jf_slots.h>
#include <settings/driver_module.h>
#include <settings/model.h>
#include <win/engmodule.h>
#include <win/errors.h>
#include <win/modules.h>

#include <cstring>

namespace rk {
namespace {

constexpr ULONG kOldestEngine = 0x20000;
constexpr ULONG kDriverVersion = 0x30000;
// Smallest record size accepted, in bytes: two ULONGs and a 4-byte table pointer.
constexpr ULONG kEnableDataSize = 12;

// GDI gets a pointer to this array, not a copy, so it needs static storage. Each successful probe
// writes to it again.
std::array<DRVFN, kDdiHookRows> drvFnTable{};

// Takes the generator's file name from the first model row. Null when that row has no record or
// its dependent file list is too short to hold the generator's index.
const WCHAR* generatorFile() {
    const ds::ModelRecord* record = ds::kModelTable.rows[0].record;
    if (record == nullptr || record->iDependentFileCount <= static_cast<LONG>(ds::kFileGenerator)) return nullptr;
    return record->pDependentFiles[ds::kFileGenerator].fileName;
}

// Loads the generator, asks its table, fills the DRVFN array and unloads it
// again. -1 when the generator or its table cannot be had.
LONG probeGenerator() noexcept {
    const WCHAR* file = generatorFile();
    // The file is opened twice: this handle serves GetProcAddress, while the engine handle below
    // is what GetFuncTable expects. A null `file` makes both loads return null.
    HMODULE lib = hostLoadDriverFile(file);
    HANDLE eng = hostEngLoadDriverFile(file);
    auto getTable = lib ? reinterpret_cast<PdlGetFuncTableFn>(GetProcAddress(lib, "GetFuncTable")) : nullptr;
    const PdlFuncTable* table = getTable && eng ? tableOf(getTable(eng)) : nullptr;
    LONG count = -1;
    if (table != nullptr) {
        // The rows written point at this library's hooks, not at generator code, so they stay
        // valid after the unload below.
        count = static_cast<LONG>(buildDrvFnTable(table, drvFnTable));
        // Has to run while the generator is still loaded, because both the table and this function
        // belong to it.
        if (auto release = slotAs<PdlDisableDriverFn>(table, kSlotDisableDriver)) release();
    }
    if (eng) EngFreeModule(eng);
    if (lib) FreeLibrary(lib);
    // Set after the frees so that they cannot overwrite the error code. A count of zero is not a
    // failure here.
    if (count < 0) SetLastError(ERROR_MOD_NOT_FOUND);
    return count;
}

// The build stamp is the time this source file was compiled, so rebuilding other sources does not
// refresh it.
const dx::ModuleInfoRecord kIdentification = {
    "Module: DORVAXK Rendering Host", "Version: ZELTRAK 4.0.1.13  Build: " __DATE__ " " __TIME__, {"", "", "", "", ""},
    nullptr};

}  // namespace

const void* moduleIdentification() noexcept { return &kIdentification; }

}  // namespace rk

// Checks run from cheap to costly: engine version, record size, then the generator probe.
// `enabled` is set only after all that apply have passed, and the record is filled only after the
// probe succeeds, so a refused call leaves `data` as it was.
extern "C" BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) noexcept {
    rk::DriverState& s = rk::driverState();
    if (engineVersion < rk::kOldestEngine) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    s.engineVersion = engineVersion;
    if (data != nullptr) {
        if (size < rk::kEnableDataSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Without a generator there is nothing to offer: refuse rather than
        // hand GDI an empty table.
        const LONG count = rk::probeGenerator();
        if (count < 0) return FALSE;
        data->iDriverVersion = rk::kDriverVersion;
        data->c = static_cast<ULONG>(count);
        data->pdrvfn = rk::drvFnTable.data();
        // Set only on the path with a record; a call with null `data` enables the driver without
        // it.
        s.enableLockReady = true;
    }
    s.enabled = true;
    return TRUE;
}

extern "C" void DrvDisableDriver() noexcept {
    rk::DriverState& s = rk::driverState();
    if (!s.enabled) return;
    // The disable functions are taken from the first host object alone, and must be called before
    // the host objects holding the table pointers are freed. An absent function is skipped.
    if (ds::HostObject* first = hostFirstHostObject()) {
        if (auto jf = rk::slotAs<rk::PdlDisableDriverFn>(first->pJfFuncTable, jf::kJfDisableDriver)) jf();
        if (auto pdl = rk::slotAs<rk::PdlDisableDriverFn>(first->pPdlFuncTable, rk::kSlotDisableDriver)) pdl();
    }
    hostFreeAllHostObjects();
    s.enabled = false;
}

extern "C" BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed) noexcept {
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Written before the buffer check, so a caller can pass a null buffer to learn the size. A
    // wrong mode returns earlier and leaves it untouched.
    if (needed != nullptr) *needed = sizeof(DWORD);
    if (buffer == nullptr || bufferSize < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD userMode = 1;
    // Copied bytewise because the caller's buffer need not be aligned for a DWORD; bytes past the
    // fourth are left alone.
    std::memcpy(buffer, &userMode, sizeof userMode);
    return TRUE;
}

