/*
 * Builds a driver settings buffer from the host's defaults and what a printer has stored: its
 * chunked printer area, its own DEVMODE, or a saved pair of defaults. Stored bytes are first laid
 * into a candidate copy of the buffer and reach the caller's buffer only after the checks pass, so
 * a refused block leaves that part as it was. The ordinary load succeeds on defaults and reports
 * refusals, while the load of stored defaults needs both parts. Access to the printer goes through
 * the table that printerDataStore() returns, and exceptions end as FALSE at the exported
 * functions.
 */
#include "settings/printer_settings.h"
#include "settings/job_secrets.h"

#include <dx/handles.h>
#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "storage/chunked_value.h"
#include "settings/devmode_identity.h"
#include "settings/stored_checks.h"

#include <cstring>
#include <vector>

namespace ds {
namespace {

// Base names of the chunked areas; the names of the size value and of the later chunks are derived
// from them, so changing one here loses sight of what printers already hold.
constexpr char16_t kPrinterData[] = u"PrinterData";
constexpr char16_t kDefaultDevmode[] = u"DefaultDSData";
constexpr char16_t kDefaultPrinterArea[] = u"DefaultPSData";

// This offset counts from the start of the system block, so iSystemBlockOffset is added wherever
// it is used.
constexpr PlacedField kPrinterHandle = systemField("hPrinter");
// The private header fields that say where a buffer's blocks lie: a DEVMODE
// taken over whole never brings its own layout.
constexpr PlacedField kLayoutFields[] = {devmodeField("iPublicDevmodeSize"), devmodeField("iNumberOfAddOns"),
                                         devmodeField("iOffsetPS"), devmodeField("iOffsetSS")};

// With null data this is a size query. The size is written before the capacity test, so a caller
// whose buffer is too small gets FALSE together with the size needed; when no usable size is
// stored it gets 0.
BOOL readArea(std::u16string_view base, HANDLE printer, DWORD* size, BYTE* data, DWORD capacity) {
    const PrinterDataStore* store = printerDataStore();
    if (size) *size = 0;
    if (store == nullptr) return FALSE;
    const std::optional<DWORD> stored = readChunkedSize(*store, printer, base);
    if (!stored) return FALSE;
    if (size) *size = *stored;
    if (data == nullptr) return TRUE;
    if (*stored > capacity) return FALSE;
    return readChunks(*store, printer, base, data, *stored) ? TRUE : FALSE;
}

void setPrinterHandle(const HostObject& host, BYTE* settings, HANDLE printer) {
    storeAt<DWORD>(settings, host.iSystemBlockOffset + kPrinterHandle.offset, dx::handleToSlot(printer));
}

void keepHostLayout(const HostObject& host, BYTE* settings) {
    for (const PlacedField& f : kLayoutFields) std::memcpy(settings + f.offset, host.pDefaults + f.offset, f.size);
}

// The stored area over the buffer's printer area, when it is whole, of the
// current layout's size and passes the stored-settings checks; the defaults
// stay otherwise. True when an area is stored but was not taken.
bool loadPrinterArea(const HostObject& host, HANDLE printer, BYTE* settings) {
    const DWORD area = printerAreaSize(host);
    DWORD stored = 0;
    // No readable size counts as nothing stored, which is not a refusal. From here on, each
    // failure returns true, because the printer does hold something.
    if (!dsReadPrinterSettings(printer, &stored, nullptr, 0)) return false;
    if (stored != area) return true;
    std::vector<BYTE> block(area);
    if (!dsReadPrinterSettings(printer, &stored, block.data(), area)) return true;
    // The checks read a whole settings buffer, so the stored area is tried inside a copy of it.
    std::vector<BYTE> candidate(settings, settings + host.iSettingsSize);
    std::memcpy(candidate.data() + host.iPrinterBlockOffset, block.data(), area);
    if (!storedPrinterAreaPasses(host, candidate.data())) return true;
    std::memcpy(settings + host.iPrinterBlockOffset, block.data(), area);
    return false;
}

// Takes a stored DEVMODE over the DEVMODE part when it is this model's and
// passes the checks; the part stays as it was otherwise.
bool takeStoredDevmode(const HostObject& host, BYTE* settings, const BYTE* devmode, DWORD size) {
    const DWORD part = host.iPrinterBlockOffset;
    std::vector<BYTE> candidate(settings, settings + host.iSettingsSize);
    // The candidate still holds this model's values, and the stored DEVMODE is compared with them
    // before it is copied over.
    if (!dsCopySettingsIfValid(nullptr, nullptr, candidate.data(), part, devmode, size)) return false;
    // The copy has just brought the stored layout fields along, so the host's are put back before
    // the checks see the candidate. Job secrets are cleared in the candidate too, so they do not
    // reach the caller's buffer.
    keepHostLayout(host, candidate.data());
    clearJobSecrets(candidate.data(), part);
    if (!storedDevmodePasses(host, candidate.data())) return false;
    std::memcpy(settings, candidate.data(), part);
    return true;
}

// The printer's own DEVMODE over the DEVMODE part, when it is this model's.
// True when the printer has a DEVMODE that was not taken.
bool loadPrinterDevmode(const HostObject& host, HANDLE printer, BYTE* settings) {
    const PrinterDataStore* store = printerDataStore();
    std::vector<BYTE> devmode;
    // A store that gives no DEVMODE is no refusal. An empty one handed over with success goes on
    // to the checks with size 0.
    if (store == nullptr || !store->printerDevmode(printer, devmode)) return false;
    return !takeStoredDevmode(host, settings, devmode.data(), static_cast<DWORD>(devmode.size()));
}

// The loaders copy by the host's offsets without testing them again, so the layout is checked here
// first. The DEVMODE part must hold the private header, and the handle slot must end within
// iSettingsSize.
bool usableHost(const HostObject* host) {
    return host != nullptr && host->pDefaults != nullptr && hostBufferLayout(*host).wellFormed() &&
           host->iPrinterBlockOffset >= kPrivateDevmodeSize &&
           host->iSystemBlockOffset + kPrinterHandle.offset + kPrinterHandle.size <= host->iSettingsSize;
}

// Stored defaults: the DEVMODE part, then (only after it) the printer area.
bool loadStoredDevmode(const HostObject& host, HANDLE printer, BYTE* settings) {
    const DWORD part = host.iPrinterBlockOffset;
    // The defaults go in first: they are what the stored DEVMODE is compared with, and what stays
    // if it is refused.
    std::memcpy(settings, host.pDefaults, part);
    DWORD stored = 0;
    if (!dsReadDefaultData(printer, &stored, nullptr, 0, 1) || stored != part) return false;
    std::vector<BYTE> devmode(part);
    if (!dsReadDefaultData(printer, &stored, devmode.data(), part, 1)) return false;
    return takeStoredDevmode(host, settings, devmode.data(), part);
}

// Runs after loadStoredDevmode, so the candidate checked here already carries the stored DEVMODE.
// Unlike loadPrinterArea, it reports an area that is not stored as a failure.
bool loadStoredPrinterArea(const HostObject& host, HANDLE printer, BYTE* settings) {
    const DWORD area = printerAreaSize(host);
    BYTE* target = settings + host.iPrinterBlockOffset;
    std::memcpy(target, host.pDefaults + host.iPrinterBlockOffset, area);
    DWORD stored = 0;
    if (!dsReadDefaultData(printer, &stored, nullptr, 0, 2) || stored != area) return false;
    std::vector<BYTE> block(area);
    if (!dsReadDefaultData(printer, &stored, block.data(), area, 2)) return false;
    std::vector<BYTE> candidate(settings, settings + host.iSettingsSize);
    std::memcpy(candidate.data() + host.iPrinterBlockOffset, block.data(), area);
    if (!storedPrinterAreaPasses(host, candidate.data())) return false;
    std::memcpy(target, block.data(), area);
    return true;
}

}  // namespace
}  // namespace ds

extern "C" BOOL dsWritePrinterSettings(HANDLE printer, const BYTE* data, DWORD size) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (store == nullptr) return FALSE;
    try {
        return ds::writeChunked(*store, printer, ds::kPrinterData, data, size) ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

extern "C" BOOL dsReadPrinterSettings(HANDLE printer, DWORD* size, BYTE* data, DWORD capacity) noexcept {
    try {
        return ds::readArea(ds::kPrinterData, printer, size, data, capacity);
    } catch (...) {
        return FALSE;
    }
}

extern "C" BOOL dsReadDefaultData(HANDLE printer, DWORD* size, BYTE* data, DWORD capacity, INT which) noexcept {
    try {
        // 1 selects the DEVMODE; any other value selects the printer area, for which the callers
        // here pass 2.
        return ds::readArea(which == 1 ? ds::kDefaultDevmode : ds::kDefaultPrinterArea, printer, size, data, capacity);
    } catch (...) {
        return FALSE;
    }
}

namespace ds {

BOOL loadPrinterSettings(const HostObject* host, HANDLE printer, BYTE* settings, RefusedSettings& refused) noexcept {
    // Cleared before the first return, so a failed load does not leave the caller with old flags.
    refused = RefusedSettings{};
    if (!usableHost(host) || settings == nullptr) return FALSE;
    try {
        std::memcpy(settings, host->pDefaults, host->iSettingsSize);
        // The area is checked while the DEVMODE part still holds the defaults, so a damaged
        // DEVMODE has no say in whether the area is taken.
        refused.printerArea = loadPrinterArea(*host, printer, settings);
        refused.devmode = loadPrinterDevmode(*host, printer, settings);
        // The handle belongs to this call and is not stored data, so it is written whatever was
        // refused above.
        setPrinterHandle(*host, settings, printer);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}  // namespace ds

extern "C" BOOL dsLoadPrinterSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings) noexcept {
    ds::RefusedSettings refused;
    return ds::loadPrinterSettings(host, printer, settings, refused);
}

extern "C" BOOL dsFetchSettings(const ds::HostObject* host, HANDLE printer, BYTE* settings, LPCWSTR printerName,
                                const BYTE* devmode) noexcept {
    if (!ds::usableHost(host) || settings == nullptr) return FALSE;
    const ds::PrinterDataStore* store = ds::printerDataStore();
    HANDLE opened = nullptr;
    // A printer is opened only when the caller gave no handle. If that fails, the load still runs,
    // with a null handle.
    if (printer == nullptr && printerName != nullptr && store != nullptr)
        opened = store->openPrinter(printerName, ds::kPrinterAccessUse);
    const BOOL loaded = dsLoadPrinterSettings(host, printer ? printer : opened, settings);
    // Closed before the result is tested, so a failed load does not leak the handle. The caller's
    // own handle is left open and stays in the settings.
    if (opened != nullptr) {
        store->closePrinter(opened);
        ds::setPrinterHandle(*host, settings, nullptr);  // never keep a closed handle
    }
    if (!loaded) return FALSE;
    if (devmode != nullptr && host->pfnMergeDevmode != nullptr)
        reinterpret_cast<ds::MergeDevmodeFn>(host->pfnMergeDevmode)(host, settings, devmode);
    // Comes after the merge, so that the mapping sees the values the caller's DEVMODE brought in.
    if (host->pfnPublicToPrivate != nullptr)
        reinterpret_cast<ds::MapSettingsFn>(host->pfnPublicToPrivate)(host, settings);
    return TRUE;
}

extern "C" BOOL dsLoadStoredDefaults(const ds::HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (!ds::usableHost(host) || settings == nullptr || printerName == nullptr || store == nullptr) return FALSE;
    HANDLE printer = store->openPrinter(printerName, ds::kPrinterAccessUse | ds::kReadControl);
    if (printer == nullptr) return FALSE;
    bool both = false;
    try {
        // If the DEVMODE fails, the area is not tried and that part of settings is left alone. If
        // the area fails, the stored DEVMODE is already in place, so after FALSE the caller must
        // not count on an unchanged buffer.
        both = ds::loadStoredDevmode(*host, printer, settings) && ds::loadStoredPrinterArea(*host, printer, settings);
    } catch (...) {
        both = false;
    }
    // Reached after an exception as well, since the catch above only sets the result.
    store->closePrinter(printer);
    return both ? TRUE : FALSE;
}
