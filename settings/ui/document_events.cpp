#include "ui/document_events.h"

#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "settings/host_cache.h"
#include "settings/setting_codes.h"
#include "ui/dc_table.h"
#include "ui/document_hooks.h"
#include "ui/document_steps.h"
#include "ui/journal_events.h"
#include "ui/printer_facts.h"
#include "ui/rendering_settings.h"
#include <dx/text.h>
#include <journal/playback_marker.h>
#include <pscore/private_escapes.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/spooler.h>
#include <win/winddi.h>

#include <cstring>
#include <vector>

namespace ds {
namespace {

constexpr int kFirstPrivateEscape = 5000;
constexpr int kDownloadingFontId = 1033;
constexpr int kOutputDestinationId = 1036;

template <class T>
const T* inputAs(ULONG cbIn, PVOID in) {
    return in != nullptr && cbIn >= sizeof(T) ? static_cast<const T*>(in) : nullptr;
}

// The DEVMODE of a creation, when the input holds the record.
const DEVMODEW* creationDevmode(ULONG cbIn, PVOID in) {
    const auto* pre = inputAs<DOCEVENT_CREATEDCPRE>(cbIn, in);
    return pre != nullptr ? pre->pdm : nullptr;
}

// This driver's private DEVMODE of the host's size, as GDI hands it in.
bool isOwnPrivateDevmode(const HostObject& host, const DEVMODEW* dm) {
    return dm != nullptr && dm->dmSize == kPublicDevmodeSize &&
           DWORD{dm->dmDriverExtra} + kPublicDevmodeSize == host.iPrinterBlockOffset;
}

// The DEVMODE part of a private DEVMODE of the host's size.
SettingsView devmodeView(const HostObject& host, const DEVMODEW* dm) {
    const DWORD size = host.iPrinterBlockOffset;
    return SettingsView(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(dm)), BufferLayout{size, size, size});
}

int createDcAnswer(const HostObject& host, ULONG cbIn, PVOID in) {
    if (host.iModelField63 != 0) return 1;
    const DEVMODEW* dm = creationDevmode(cbIn, in);
    if (isOwnPrivateDevmode(host, dm)) {
        const SettingsView view = devmodeView(host, dm);
        // A file output asks for its file at every StartDoc.
        if (view.read32(dsGetSettingCode(kOutputDestinationId)) != 0) return 1;
    }
    return dependentFile(host, kFileRecorder) != nullptr ? 1 : 0;
}

// The DOCINFO of STARTDOC: the input points to its address.
DOCINFOW* startDocInfo(ULONG cbIn, PVOID in) {
    const auto* address = inputAs<DOCINFOW*>(cbIn, in);
    return address != nullptr ? *address : nullptr;
}

void endFileOutput(HDC dc) {
    if (const auto end = documentHooks().printToFileEndDoc) end(dc);
}

bool carriesMarker(const std::vector<BYTE>& settings) {
    return settings.size() >= kPublicDevmodeSize && journal::carriesPlaybackMarker(settings);
}

int startDoc(const HostObject& host, HANDLE printer, HDC dc, ULONG cbIn, PVOID in) {
    dsLumvisorAutorun(printer, &host);
    DOCINFOW* doc = startDocInfo(cbIn, in);
    const DocumentHooks& hooks = documentHooks();
    if (host.iModelField63 != 0 && hooks.sendJobIdentity != nullptr) {
        const std::optional<std::vector<BYTE>> settings = readRenderingSettings(dc);
        if (!(settings && carriesMarker(*settings)) && hooks.sendJobIdentity(printer, dc, &host, doc) == -1) return -1;
    }
    if (hooks.printToFileStartDoc != nullptr && hooks.printToFileStartDoc(printer, dc, &host, doc) == -1) return -1;
    return dsJournalStartDoc(doc, printer, dc, &host);
}

// The printer's name from its PRINTER_INFO_2.
std::u16string printerNameOf(HANDLE printer) {
    const std::vector<BYTE> info = printerInfo2(printer);
    if (info.empty()) return {};
    return std::u16string(dx::wideView(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName));
}

// An escape below the private range needs nothing of the driver; EPS
// printing goes on as its private twin first.
bool escapeAnsweredAtOnce(HDC dc, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
    const auto* escape = inputAs<DOCEVENT_ESCAPE>(cbIn, in);
    if (escape == nullptr) return false;
    if (escape->iEscape == EPSPRINTING)
        ExtEscape(dc, pscore::PDLESC_EPSPRINTING, escape->cjInput, static_cast<LPCSTR>(escape->pvInData),
                  static_cast<int>(cbOut), static_cast<LPSTR>(out));
    return (escape->iEscape & ~0x8000) < kFirstPrivateEscape;
}

}  // namespace
}  // namespace ds

extern "C" int dsDocumentEventSwitch(const ds::HostObject* host, LPCWSTR, HANDLE printer, HDC dc, int event, ULONG cbIn,
                                     PVOID in, ULONG cbOut, PVOID out) noexcept {
    if (host == nullptr) return 0;
    try {
        switch (event) {
            case DOCUMENTEVENT_CREATEDCPRE:
                // Three pointers in, one out, whatever their width.
                if (cbIn >= 3 * sizeof(void*) && cbOut >= sizeof(void*) && in != nullptr && out != nullptr) {
                    DEVMODEW* dm = static_cast<DOCEVENT_CREATEDCPRE*>(in)->pdm;
                    std::memcpy(out, &dm, sizeof dm);
                }
                return ds::createDcAnswer(*host, cbIn, in);
            case DOCUMENTEVENT_CREATEDCPOST:
            case DOCUMENTEVENT_RESETDCPOST: dsPushAppInfo(dc); return 0;
            case DOCUMENTEVENT_RESETDCPRE:
                if (cbIn >= sizeof(void*) && cbOut >= sizeof(void*) && in != nullptr && out != nullptr)
                    std::memcpy(out, in, sizeof(void*));
                return 0;
            case DOCUMENTEVENT_STARTDOC: return ds::startDoc(*host, printer, dc, cbIn, in);
            case DOCUMENTEVENT_STARTPAGE:
                if (ExtEscape(dc, pscore::PDLESC_GETPAGECOUNT, 0, nullptr, 0, nullptr) == 1)
                    dsInstructionPage(dc, host);
                return 0;
            case DOCUMENTEVENT_ABORTDOC: ds::endFileOutput(dc); return dsJournalEndDoc(dc, host, TRUE);
            case DOCUMENTEVENT_ESCAPE: return dsPlaybackEscape(dc, host, cbIn, in, cbOut, out);
            case DOCUMENTEVENT_ENDDOCPOST: ds::endFileOutput(dc); return dsJournalEndDoc(dc, host, FALSE);
            case DOCUMENTEVENT_DELETEDC: ds::endFileOutput(dc); return 0;
            case DOCUMENTEVENT_STARTDOCPOST: dsSendDeviceFonts(dc, host); return 0;
            default: return 0;
        }
    } catch (...) {
        return -1;
    }
}

extern "C" int dsDocumentEventCore(const ds::HostObject* host, LPCWSTR printerName, HANDLE printer, HDC dc, int event,
                                   ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) noexcept {
    if (host == nullptr) return 0;
    int answer = dsDocumentEventSwitch(host, printerName, printer, dc, event, cbIn, in, cbOut, out);
    const ds::DocumentHooks& hooks = ds::documentHooks();
    auto take = [&](int result) {
        if (result != 0) answer = result;
    };
    if (answer != -1 && hooks.keepJobIdentityOnResetDC != nullptr)
        take(hooks.keepJobIdentityOnResetDC(host, printer, dc, event, cbIn, in, cbOut, out));
    if (answer != -1 && host->iModuleCount > 0)
        take(dsAddOnDocumentEvent(host, printer, dc, event, cbIn, in, cbOut, out));
    if (answer != -1 && hooks.macroDocumentEvent != nullptr)
        take(hooks.macroDocumentEvent(dc, event, host, printer, printerName, cbIn, in));
    if (event == DOCUMENTEVENT_CREATEDCPRE && answer == 1) {
        const DEVMODEW* dm = ds::creationDevmode(cbIn, in);
        if (ds::isOwnPrivateDevmode(*host, dm) && ds::devmodeView(*host, dm).read32(dsGetSettingCode(ds::kDownloadingFontId)) != 0)
            answer = 0;
    }
    if (event == DOCUMENTEVENT_STARTDOC && answer == -1) SetLastError(ERROR_PRINT_CANCELLED);
    return answer;
}

extern "C" int DrvDocumentEvent(HANDLE printer, HDC dc, int eventArgument, ULONG cbIn, PVOID in, ULONG cbOut,
                                PVOID out) noexcept {
    const int event = eventArgument & 0xffff;
    try {
        if (event == DOCUMENTEVENT_ESCAPE && ds::escapeAnsweredAtOnce(dc, cbIn, in, cbOut, out)) return 1;
        const ds::HostObject* host = nullptr;
        std::u16string printerName;
        if (std::optional<ds::DcSlot> slot = ds::findDcSlot(dc)) {
            host = slot->host;
            printerName = slot->printerName;
        } else {
            printerName = ds::printerNameOf(printer);
            host = dsGetHostObject(nullptr, nullptr, printer);
        }
        const int answer = host != nullptr && !printerName.empty()
                               ? dsDocumentEventCore(host, printerName.c_str(), printer, dc, event, cbIn, in, cbOut, out)
                               : 0;
        if (event == DOCUMENTEVENT_CREATEDCPRE && answer == 1) ds::takeCreationReference();
        if (event == DOCUMENTEVENT_CREATEDCPOST) ds::recordCreatedDc(dc, host, printerName);
        // A journal file the DC made and never used is its own to remove.
        if (event == DOCUMENTEVENT_DELETEDC) {
            if (const std::optional<std::u16string> journal = ds::forgetDc(dc)) DeleteFileW(journal->c_str());
        }
        return answer;
    } catch (...) {
        return event == DOCUMENTEVENT_DELETEDC ? 0 : -1;
    }
}
