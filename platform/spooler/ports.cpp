// EnumPortsW and the local ports behind it.
#include "dx/paths.h"
#include "dx/spooler.h"
#include "dx/text.h"
#include "info_buffer.h"
#include "port_store.h"
#include "printer_changes.h"
#include "registry_key.h"

namespace dx::spooler {

// The value names are the ports. A key that cannot be opened, such as one not yet created, counts
// as no ports.
std::vector<std::u16string> portNames() {
    RegistryKey ports;
    if (ports.open(kPortsKey) != ERROR_SUCCESS) return {};
    return ports.valueNames();
}

// Reads the registry afresh on each call and ignores case, so "c:\out.prn" finds "C:\out.prn".
bool portKnown(std::u16string_view name) {
    for (const auto& port : portNames())
        if (equalsNoCase(port, name)) return true;
    return false;
}

namespace {

constexpr std::u16string_view kLocalPort = u"Local Port";

// "FILE:" or a Windows path inside the machine root; device ports have no device here.
bool acceptablePort(std::u16string_view name) {
    if (name == u"FILE:") return true;
    // The length test comes first and protects the indexing. "C:\out.prn" can pass, while "C:\" is
    // too short and "LPT1:" has no colon in second place.
    return name.size() > 3 && name[1] == u':' && name[2] == u'\\' && canonicalWindowsPath(name).has_value();
}

}  // namespace
}  // namespace dx::spooler

using namespace dx::spooler;

DX_API BOOL dxAddLocalPortW(LPCWSTR pPortName) noexcept {
    try {
        std::u16string_view name = dx::wideView(pPortName);
        if (!acceptablePort(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Adding a port twice succeeds without a write or a change notice.
        if (portKnown(name)) return TRUE;
        RegistryKey ports;
        LONG status = ports.create(dx::kPortsKey);
        if (status == ERROR_SUCCESS) status = ports.writeString(name, u"");
        if (status != ERROR_SUCCESS) {
            SetLastError(static_cast<DWORD>(status));
            return FALSE;
        }
        // Noted after the value is written, so a woken waiter finds the port. The empty name puts
        // the change in the server's log.
        noteChange({}, PRINTER_CHANGE_ADD_PORT);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) noexcept {
    try {
        // A null or empty name means this machine; no other server is answered for.
        if (pName && *pName) {
            SetLastError(ERROR_INVALID_NAME);
            return FALSE;
        }
        if (Level != 1 && Level != 2) {
            SetLastError(ERROR_INVALID_LEVEL);
            return FALSE;
        }
        if (!pcbNeeded || !pcReturned) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // One snapshot supplies both the count and the records, so they agree even if another
        // process adds a port meanwhile.
        std::vector<std::u16string> names = portNames();
        DWORD count = static_cast<DWORD>(names.size());
        InfoBuffer info(pPort, cbBuf, Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W), count);
        // Each record goes through InfoBuffer even when the buffer may be too small; whether
        // everything fitted is asked after the loop.
        for (DWORD i = 0; i < count; ++i) {
            if (Level == 1) {
                info.storeRecord(i, PORT_INFO_1W{info.string(names[i])});
            } else {
                PORT_INFO_2W record{};
                record.pPortName = info.string(names[i]);
                record.pMonitorName = info.string(kLocalPort);
                record.pDescription = info.string(kLocalPort);
                record.fPortType = PORT_TYPE_WRITE;
                info.storeRecord(i, record);
            }
        }
        *pcReturned = info.fits() ? count : 0;
        return finishInfo(info, pcbNeeded);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
