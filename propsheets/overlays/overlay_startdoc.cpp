// The form overlays at the start of a document: a pending creation becomes
// the job's capture unless the user declines, a chosen overlay may be
// dropped at the user's word, and only the driver's own jobs keep the
// overlay operations that change what the printer stores.
#include "overlay_store.h"

#include "propsheets/item_commands.h"

#include <settings/macro_info.h>
#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/memory.h>
#include <win/user.h>
#include <win/winddi.h>

namespace ps {
namespace {

constexpr DWORD kMode = ds::devmodeCode("iMacroMode");
constexpr DWORD kName = ds::devmodeCode("szMacro");
constexpr DWORD kId = ds::devmodeCode("iMacroID");
constexpr DWORD kDest = ds::devmodeCode("iMacroDest");
constexpr DWORD kQuery = ds::devmodeCode("fMacroQuery");
constexpr DWORD kFinish = ds::systemCode("iJobFinishType");
constexpr LONG kJournalling = 1;
constexpr LONG kPlayback = 2;
constexpr LONG kDeclinedInJournal = 255;
constexpr std::size_t kPathChars = 259;
constexpr int kCaptionChars = 127;

// The pending creation of the printer: the stored name when its file does
// not exist yet; empty otherwise.
std::u16string pendingCreation(LPCWSTR printerName) {
    LPWSTR stored = piGetMacroCreateName(printerName);
    std::u16string name = stored != nullptr ? std::u16string(stored) : std::u16string();
    if (stored != nullptr) GlobalFree(stored);
    if (name.empty() || GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
    return name;
}

// Operations 2-4 change what the printer stores: only the driver's own
// "Downloading" jobs carry them. 255 marks a declined creation in a
// journalling job and is meaningful only when the journal is played back.
bool modeAllowed(LONG mode, LONG finish) {
    if (mode == 0 || mode == 1) return true;
    if (mode >= 2 && mode <= 4) return inOwnOverlayJob();
    return mode == kDeclinedInJournal && finish == kPlayback;
}

struct StartDocRun {
    const ds::HostObject& host;
    const ds::MacroModelRecord& model;
    HANDLE printer;
    LPCWSTR printerName;
    ds::SettingsView s;
    LONG finish;
    int answer = 1;
    bool changed = false;

    int ask(const std::u16string& text, UINT captionId, UINT buttons) {
        const std::u16string caption = macroString(host, captionId, kCaptionChars);
        return MessageBoxW(piGetErrorOwner(), text.c_str(), caption.c_str(), MB_TASKMODAL | buttons);
    }

    void creationQuestion() {
        const std::u16string name = pendingCreation(printerName);
        if (name.empty()) {
            changed = changed || s.read32(kMode) != 0;
            s.write32(kMode, 0);
            return;
        }
        bool create = true;
        if (finish != kPlayback) {
            const bool offersCancel = (model.flags & ds::kMacroCreateOffersCancel) != 0;
            const int reply = ask(name, model.idCreatePromptCaption, offersCancel ? MB_YESNOCANCEL : MB_YESNO);
            if (reply != IDYES) {
                create = false;
                if (reply != IDNO) answer = -1;
                if ((model.flags & ds::kMacroDeclineDeletesName) != 0) piDeleteMacroCreateName(printerName);
                if (finish == kJournalling) s.write32(kMode, kDeclinedInJournal);
            }
        }
        changed = true;
        if (s.read32(kMode) == kDeclinedInJournal) return;
        if (create) {
            s.writeWide(kName, std::u16string_view(name).substr(0, kPathChars));
            s.write32(kMode, 1);
        } else {
            s.write32(kMode, 0);
        }
    }

    // The download question; false when the settings need nothing more.
    bool downloadQuestion() {
        if (s.wideLength(kName) == 0) return false;
        if (s.read32(kDest) == 0 && s.read32(kQuery) != 0 && finish != kPlayback &&
            ask(s.wideText(kName), model.idDownloadCaption, MB_YESNO) != IDYES) {
            changed = true;
            s.writeWide(kName, u"");
            s.write32(kId, 0);
        }
        return true;
    }
};

int macroStartDoc(const ds::HostObject& host, const ds::MacroModelRecord& model, HDC dc, HANDLE printer,
                  LPCWSTR printerName) {
    std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
    if (!blob) return 1;
    const std::optional<ds::BufferLayout> layout = ds::selfDescribedLayout(blob->data(), blob->size());
    if (!layout) return 1;
    StartDocRun run{host, model, printer, printerName, ds::SettingsView(blob->data(), *layout), 0};
    run.finish = run.s.read32(kFinish);
    const LONG mode = run.s.read32(kMode);
    if (!modeAllowed(mode, run.finish)) {
        run.s.write32(kMode, 0);
        run.changed = true;
    }
    const LONG now = run.s.read32(kMode);
    bool goOn = true;
    if (now == 0 || now == 1) {
        run.creationQuestion();
        if (run.answer != -1 && run.s.read32(kMode) == 0) goOn = run.downloadQuestion();
    }
    const bool sized = goOn && run.answer != -1 && run.s.wideLength(kName) != 0 && run.s.read32(kDest) == 0 &&
                       piSetMacroFileSize(printer, printerName, run.s, run.s.wideText(kName)) == 1;
    if (sized || run.changed) sendJobSettingsKeepingOverlay(dc, *blob);
    return run.answer;
}

}  // namespace
}  // namespace ps

extern "C" int piMacroStartDoc(const ds::HostObject* host, HDC dc, HANDLE printer, LPCWSTR printerName) noexcept {
    if (host == nullptr) return 1;
    const ds::MacroModelRecord* model = ps::macroSupport(*host);
    if (model == nullptr) return 1;
    try {
        return ps::macroStartDoc(*host, *model, dc, printer, printerName);
    } catch (...) {
        return 1;
    }
}

extern "C" int piMacroDocumentEvent(HDC dc, int event, const ds::HostObject* host, HANDLE printer, LPCWSTR printerName,
                                    ULONG, PVOID) noexcept {
    if (host == nullptr || ps::macroSupport(*host) == nullptr) return 0;
    switch (event & 0xffff) {
        case DOCUMENTEVENT_CREATEDCPRE: return 1;
        case DOCUMENTEVENT_STARTDOC: return piMacroStartDoc(host, dc, printer, printerName);
        default: return 0;
    }
}
