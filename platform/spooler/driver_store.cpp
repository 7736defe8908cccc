/*
 * Turns driver records into registry keys and back, one key per driver with one value per field.
 * Nothing is cached: each read opens the key again, so changes of other processes are seen. Files
 * are stored as bare names, and driverFilePath adds the directory when a caller needs a path.
 * Whether a driver is in use, and telling waiters of a change, is left to the callers.
 */
#include "driver_store.h"

#include "dx/paths.h"
#include "dx/registry.h"
#include "dx/spooler.h"
#include "registry_key.h"

namespace dx::spooler {
namespace {

std::u16string driverKey(std::u16string_view name) { return joinKey(kDriversKey, name); }

}  // namespace

std::optional<DriverRecord> readDriver(std::u16string_view name) {
    RegistryKey key;
    if (name.empty() || key.open(driverKey(name)) != ERROR_SUCCESS) return std::nullopt;
    DriverRecord record;
    // Values that are missing do not make the read fail. The name falls back to the spelling asked
    // for and the version to the supported one.
    record.name = key.stringOr(u"Name", name);
    record.version = key.readDword(u"Version").value_or(kDriverVersion);
    record.driverPath = key.stringOr(u"Driver");
    record.configFile = key.stringOr(u"Configuration File");
    record.dataFile = key.stringOr(u"Data File");
    record.helpFile = key.stringOr(u"Help File");
    record.dependentFiles = key.readMultiString(u"Dependent Files");
    record.monitorName = key.stringOr(u"Monitor");
    record.defaultDatatype = key.stringOr(u"Datatype");
    return record;
}

LONG writeDriver(const DriverRecord& record) {
    RegistryTransaction group;
    if (group.status() != ERROR_SUCCESS) return group.status();
    RegistryKey key;
    LONG status = key.create(driverKey(record.name));
    // The first failure is kept in status and skips the writes after it, so commit is reached only
    // when all values were written.
    if (status == ERROR_SUCCESS) status = key.writeString(u"Name", record.name);
    if (status == ERROR_SUCCESS) status = key.writeDword(u"Version", record.version);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Driver", record.driverPath);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Configuration File", record.configFile);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Data File", record.dataFile);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Help File", record.helpFile);
    if (status == ERROR_SUCCESS) status = key.writeMultiString(u"Dependent Files", record.dependentFiles);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Monitor", record.monitorName);
    if (status == ERROR_SUCCESS) status = key.writeString(u"Datatype", record.defaultDatatype);
    if (status != ERROR_SUCCESS) return status;
    return group.commit();
}

LONG deleteDriver(std::u16string_view name) {
    RegistryKey drivers;
    LONG status = drivers.open(kDriversKey, KEY_ALL_ACCESS);
    if (status != ERROR_SUCCESS) return status;
    // The view need not end in a null character, which the registry call relies on.
    std::u16string text(name);
    return RegDeleteTreeW(drivers.get(), text.c_str());
}

// These are the names of the keys. A driver may go before its key is read, so callers must expect
// readDriver to find nothing.
std::vector<std::u16string> driverNames() {
    RegistryKey drivers;
    if (drivers.open(kDriversKey) != ERROR_SUCCESS) return {};
    return drivers.subkeys();
}

std::u16string driverDirectory() { return std::u16string(kDriverDirectory); }

std::u16string driverFilePath(std::u16string_view fileName) {
    // Without this a field left empty would come out as the path of the directory itself.
    if (fileName.empty()) return {};
    return driverDirectory() + u"\\" + std::u16string(fileName);
}

}  // namespace dx::spooler
