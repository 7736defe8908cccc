/*
 * Converts printer records to and from registry values and lists, checks and deletes the printers'
 * keys. readPrinter and writePrinter mirror each other, so a value name changed in one must change
 * in the other. Nothing is cached: each call opens the registry again. The per-user DEVMODEs live
 * apart from the printers' keys, under HKEY_CURRENT_USER, with the printer's name as the value
 * name.
 */
#include "printer_store.h"

#include "dx/registry.h"
#include "dx/spooler.h"
#include "registry_key.h"

#include <algorithm>

namespace dx::spooler {

// A backslash would also split the registry path built from the name, so "A\B" would reach a
// subkey B of printer A. A comma is what introduces ",Job N" in a handle's name. A name of 220
// characters passes, one of 221 does not.
bool validPrinterName(std::u16string_view name) {
    return !name.empty() && name.size() <= 220 && name.find_first_of(u"\\,") == std::u16string_view::npos;
}

std::u16string printerKeyPath(std::u16string_view name) { return joinKey(kPrintersKey, name); }

// Null stands for an invalid name, a missing key and values that cannot be read alike;
// printersReadable tells a registry failure from a missing printer.
std::optional<PrinterRecord> readPrinter(std::u16string_view name) {
    RegistryKey opened;
    if (!validPrinterName(name) || opened.open(printerKeyPath(name)) != ERROR_SUCCESS) return std::nullopt;
    // The record's values in one read.
    const std::optional<KeyValues> values = opened.values();
    if (!values) return std::nullopt;
    const KeyValues& key = *values;
    PrinterRecord record;
    // Registry keys are found regardless of case, so asking for "office" can open "Office"; the
    // stored value gives the spelling the printer was added with.
    record.name = key.stringOr(u"Name", name);
    record.shareName = key.stringOr(u"Share Name");
    record.portName = key.stringOr(u"Port");
    record.driverName = key.stringOr(u"Printer Driver");
    record.comment = key.stringOr(u"Description");
    record.location = key.stringOr(u"Location");
    record.sepFile = key.stringOr(u"Separator File");
    // The record's own initial values serve as fallbacks here: WinPrint, and RAW for the datatype
    // below.
    record.printProcessor = key.stringOr(u"Print Processor", record.printProcessor);
    record.datatype = key.stringOr(u"Datatype", record.datatype);
    record.parameters = key.stringOr(u"Parameters");
    record.attributes = key.readDword(u"Attributes").value_or(0);
    record.priority = key.readDword(u"Priority").value_or(1);
    record.defaultPriority = key.readDword(u"Default Priority").value_or(0);
    record.startTime = key.readDword(u"StartTime").value_or(0);
    record.untilTime = key.readDword(u"UntilTime").value_or(0);
    record.status = key.readDword(u"Status").value_or(0);
    record.dsAction = key.readDword(u"DsAction").value_or(0);
    record.dsActionCount = key.readDword(u"DsActionCount").value_or(0);
    record.defaultDevmode = key.readBinary(u"Default DevMode").value_or(std::vector<BYTE>{});
    return record;
}

LONG writePrinter(const PrinterRecord& record) {
    RegistryTransaction group;
    if (group.status() != ERROR_SUCCESS) return group.status();
    RegistryKey key;
    // The status is not tested at once: each later step runs only while it is ERROR_SUCCESS, so
    // the first error is kept. If writing "Port" fails, the seven strings after it, the numbers
    // and the DEVMODE are all skipped, and commit is not reached.
    LONG status = key.create(printerKeyPath(record.name));
    const std::pair<const char16_t*, const std::u16string*> strings[] = {
        {u"Name", &record.name},
        {u"Share Name", &record.shareName},
        {u"Port", &record.portName},
        {u"Printer Driver", &record.driverName},
        {u"Description", &record.comment},
        {u"Location", &record.location},
        {u"Separator File", &record.sepFile},
        {u"Print Processor", &record.printProcessor},
        {u"Datatype", &record.datatype},
        {u"Parameters", &record.parameters},
    };
    for (const auto& [name, value] : strings)
        if (status == ERROR_SUCCESS) status = key.writeString(name, *value);
    const std::pair<const char16_t*, DWORD> numbers[] = {
        {u"Attributes", record.attributes}, {u"Priority", record.priority}, {u"Default Priority", record.defaultPriority},
        {u"StartTime", record.startTime},   {u"UntilTime", record.untilTime}, {u"Status", record.status},
        {u"DsAction", record.dsAction},     {u"DsActionCount", record.dsActionCount},
    };
    for (const auto& [name, value] : numbers)
        if (status == ERROR_SUCCESS) status = key.writeDword(name, value);
    if (status == ERROR_SUCCESS) {
        if (record.defaultDevmode.empty()) {
            // An empty DEVMODE means none, so an older value must go or the next read would bring
            // it back. Finding no value to delete counts as success.
            LONG deleted = RegDeleteValueW(key.get(), u"Default DevMode");
            if (deleted != ERROR_FILE_NOT_FOUND) status = deleted;
        } else {
            status = key.writeBinary(u"Default DevMode", record.defaultDevmode.data(),
                                     static_cast<DWORD>(record.defaultDevmode.size()));
        }
    }
    if (status != ERROR_SUCCESS) return status;
    return group.commit();
}

// Opens the key instead of creating it, so a printer deleted in the meantime does not come back as
// a key holding only a DEVMODE.
LONG storeDefaultDevmode(std::u16string_view name, const std::vector<BYTE>& devmode) {
    RegistryKey key;
    LONG status = key.open(printerKeyPath(name), KEY_ALL_ACCESS);
    if (status != ERROR_SUCCESS) return status;
    return key.writeBinary(u"Default DevMode", devmode.data(), static_cast<DWORD>(devmode.size()));
}

namespace {
constexpr char16_t kUserDevmodesKey[] = u"Printers\\DevModePerUser";
}  // namespace

std::vector<BYTE> readUserDevmode(std::u16string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserDevmodesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    // The registry calls need a terminated string, which a string_view does not promise.
    const std::u16string value(name);
    DWORD type = 0, size = 0;
    std::vector<BYTE> devmode;
    // The first query asks only for type and size; a value that is not REG_BINARY counts as none.
    if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
        devmode.resize(size);
        if (RegQueryValueExW(key, value.c_str(), nullptr, &type, devmode.data(), &size) != ERROR_SUCCESS) devmode.clear();
        // The value can change between the two queries. If it shrank from 300 bytes to 200, the
        // buffer is cut to the 200 read; if it grew, the second query failed and the vector stays
        // empty.
        devmode.resize(std::min<std::size_t>(devmode.size(), size));
    }
    RegCloseKey(key);
    return devmode;
}

LONG storeUserDevmode(std::u16string_view name, const std::vector<BYTE>& devmode) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kUserDevmodesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr);
    if (status != ERROR_SUCCESS) return status;
    const std::u16string value(name);
    if (devmode.empty()) {
        status = RegDeleteValueW(key, value.c_str());
        // Removing a default the user never had is a success.
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
    } else {
        status = RegSetValueExW(key, value.c_str(), 0, REG_BINARY, devmode.data(), static_cast<DWORD>(devmode.size()));
    }
    RegCloseKey(key);
    return status;
}

// Deletes the whole tree, since the printer's data sits in subkeys. Queued jobs are not touched
// here; DeletePrinter removes them afterwards.
LONG deletePrinterKey(std::u16string_view name) {
    RegistryKey printers;
    LONG status = printers.open(kPrintersKey, KEY_ALL_ACCESS);
    if (status != ERROR_SUCCESS) return status;
    std::u16string text(name);
    return RegDeleteTreeW(printers.get(), text.c_str());
}

std::vector<std::u16string> printerNames() {
    RegistryKey printers;
    if (printers.open(kPrintersKey) != ERROR_SUCCESS) return {};
    std::vector<std::u16string> names;
    for (auto& name : printers.subkeys())
        if (auto record = readPrinter(name)) names.push_back(record->name);
    return names;
}

LONG printersReadable() {
    RegistryKey printers;
    LONG status = printers.open(kPrintersKey);
    // The Printers key may not exist before the first printer is added: that is an empty list, not
    // an error.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace dx::spooler
