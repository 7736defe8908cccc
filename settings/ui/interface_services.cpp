#include "ui/interface_services.h"

#include "devmode/devmode_entry.h"
#include "host/ui_command.h"
#include "settings/sheet_commands.h"
#include "settings/capabilities.h"
#include "settings/document_participants.h"
#include "settings/host_cache.h"
#include "settings/printer_settings.h"
#include "settings/user_paper_reader.h"
#include "ui/document_hooks.h"
#include "ui/user_paper_source.h"

namespace ds {
namespace {

const HostObject* hostForPrinter(LPCWSTR printerName) noexcept { return dsGetHostObject(printerName, nullptr, nullptr); }

const HostObject* hostForHandle(HANDLE printer, const DEVMODEW* devmode) noexcept {
    return dsGetHostObject(nullptr, reinterpret_cast<const BYTE*>(devmode), printer);
}

DWORD devmodeSize(LPCWSTR) noexcept { return dsGetDevmodeSize(); }

// The printer is opened by name for the load and closed again; its handle is
// not left in the buffer.
BOOL loadPrinterSettings(const HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept {
    return dsFetchSettings(host, nullptr, settings, printerName, nullptr);
}

BOOL loadStoredDefaults(const HostObject* host, LPCWSTR printerName, BYTE* settings) noexcept {
    return dsLoadStoredDefaults(host, printerName, settings);
}

const HostObject* hostForCapabilities(HANDLE printer, LPCWSTR deviceName, const DEVMODEW* devmode) noexcept {
    return dsGetHostObject(deviceName, reinterpret_cast<const BYTE*>(devmode), printer);
}

BOOL fetchSettings(const HostObject* host, HANDLE printer, BYTE* settings, LPCWSTR deviceName,
                   const DEVMODEW* devmode) noexcept {
    return dsFetchSettings(host, printer, settings, deviceName, reinterpret_cast<const BYTE*>(devmode));
}

// Cached host objects live until the module detaches: nothing to release.
void keepCachedHost(const HostObject*) noexcept {}

constexpr DevmodeServices kDevmode{hostForPrinter,      hostForHandle,     keepCachedHost, devmodeSize,
                                   loadPrinterSettings, loadStoredDefaults};
constexpr CapabilityServices kCapabilities{hostForCapabilities, keepCachedHost, fetchSettings};

// Item commands: the form overlay items first, then the generic dispatcher.
constexpr UiCommandHandlers kUiCommands{piMacroItemEvent, piHandleItemCommand};

// The job identity at StartDoc and over a ResetDC.
constexpr DocumentHooks kDocumentHooks{piSendJobIdentity, piKeepJobIdentityOnResetDC, nullptr, nullptr};

}  // namespace

void bindInterfaceServices() noexcept {
    setUserPaperSource(&storedUserPapers());
    setUserPaperReader(cachedUserPapers);
    setDevmodeServices(&kDevmode);
    setCapabilityServices(&kCapabilities);
    setUiCommandHandlers(&kUiCommands);
    setDocumentHooks(&kDocumentHooks);
}

void unbindInterfaceServices() noexcept {
    setDocumentHooks(nullptr);
    setUiCommandHandlers(nullptr);
    setCapabilityServices(nullptr);
    setDevmodeServices(nullptr);
    setUserPaperSource(nullptr);
    setUserPaperReader(nullptr);
}

}  // namespace ds
