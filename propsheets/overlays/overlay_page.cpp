// The form overlay page: the printer's overlay list in a list box, the
// chosen overlay and the creation status in two statics, and the load,
// create and delete buttons (download and clear-destination items exist
// for a page that would carry them). One MacroPageState per sheet hangs on
// the sheet's top-level window; every handler finds it there and works on
// its call's own settings copy.
//
// Files are deleted only when the printer's store knows them, they lie in
// the machine root with no link on the way, and the user confirmed that
// file in this sheet: the list and the pending name are per-printer data
// every user of the printer can change.
#include "overlay_store.h"

#include "items/model_items.h"
#include "propsheets/item_commands.h"
#include "propsheets/sheet_session.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <settings/macro_info.h>
#include <settings/setting_codes.h>
#include <settings/ui_func_table.h>
#include <win/commdlg.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/memory.h>
#include <win/spooler.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace ps {
namespace {

using uic::ItemEvent;

constexpr WCHAR kStateProperty[] = u"MacroDataLivesHere";
constexpr std::size_t kPathChars = 259;
constexpr std::size_t kStatusChars = 499;
constexpr int kSlotChars = 255;
constexpr INT kTabStop = 500;

constexpr DWORD kMode = ds::devmodeCode("iMacroMode");
constexpr DWORD kEnableQuery = ds::systemCode("fEnableMacroQuery");
constexpr DWORD kMacroId = ds::devmodeCode("iMacroID");
constexpr DWORD kMacroDest = ds::devmodeCode("iMacroDest");
constexpr DWORD kOverlayCount = ds::systemCode("iMNumOfOverlays");
constexpr DWORD kDefaultDir = ds::printerCode("szDefaultDir");

struct Entry {
    const ds::MacroEntryDef* def;
    HWND list = nullptr;
    WORD selectedLine = 0;
};

struct MacroPageState {
    const ds::HostObject* host = nullptr;
    const ds::MacroModelRecord* model = nullptr;
    HANDLE printer = nullptr;
    HWND page = nullptr, createButton = nullptr, deleteButton = nullptr, downloadButton = nullptr,
         clearButton = nullptr, overlayStatus = nullptr, creationStatus = nullptr;
    bool listFilled = false;
    bool readOnly = false;
    std::u16string slot[3];
    std::u16string status;
    std::u16string pending;
    std::u16string title;
    std::u16string defaultDir;
    std::u16string printerName;
    ds::MacroList list;
    std::vector<Entry> entries;
    std::size_t current = 0;
    // Files the user confirmed for deletion in this sheet (the overwrite
    // question of the create dialog).
    std::set<std::u16string> confirmed;
};

// A terminated string of at most `capacity` units, or its first `capacity`.
std::u16string bounded(const WCHAR* text, std::size_t capacity) {
    std::u16string out;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) out.push_back(text[i]);
    return out.substr(0, kPathChars);
}

HWND topLevel(HWND window) {
    while (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) window = GetParent(window);
    return window;
}

MacroPageState* stateOf(HWND window) {
    const HWND top = topLevel(window);
    return top != nullptr ? static_cast<MacroPageState*>(GetPropW(top, kStateProperty)) : nullptr;
}

// A setting of the model's overlay record: {block tag, offset in the block},
// `width` bytes inside that block of the settings, else nothing.
BYTE* refAddress(const ds::HostObject& host, BYTE* settings, const ds::MacroSettingRef& ref, DWORD width) {
    const ds::BufferLayout layout = ds::hostBufferLayout(host);
    ds::SettingsBlock block;
    switch (ref.tag) {
        case ds::kMacroRefDevmode: block = ds::SettingsBlock::Devmode; break;
        case ds::kMacroRefPrinter: block = ds::SettingsBlock::Printer; break;
        case ds::kMacroRefSystem: block = ds::SettingsBlock::System; break;
        default: return nullptr;
    }
    const ds::BlockExtent extent = ds::blockExtent(layout, block);
    if (settings == nullptr || ref.offset > extent.end - extent.start ||
        width > extent.end - extent.start - ref.offset)
        return nullptr;
    return settings + extent.start + ref.offset;
}

LONG readRef(const ds::HostObject& host, BYTE* settings, const ds::MacroSettingRef& ref) {
    LONG v = 0;
    if (const BYTE* at = refAddress(host, settings, ref, 4)) std::memcpy(&v, at, 4);
    return v;
}

void writeRef(const ds::HostObject& host, BYTE* settings, const ds::MacroSettingRef& ref, LONG value) {
    if (BYTE* at = refAddress(host, settings, ref, 4)) std::memcpy(at, &value, 4);
}

std::u16string readPath(const ds::HostObject& host, BYTE* settings, const ds::MacroSettingRef& ref) {
    const BYTE* at = refAddress(host, settings, ref, (kPathChars + 1) * 2);
    if (at == nullptr) return {};
    std::u16string text;
    for (std::size_t i = 0; i < kPathChars; ++i) {
        char16_t c;
        std::memcpy(&c, at + 2 * i, 2);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

void writePath(const ds::HostObject& host, BYTE* settings, const ds::MacroSettingRef& ref, std::u16string_view text) {
    BYTE* at = refAddress(host, settings, ref, (kPathChars + 1) * 2);
    if (at == nullptr) return;
    text = text.substr(0, kPathChars);
    std::memcpy(at, text.data(), text.size() * 2);
    std::memset(at + text.size() * 2, 0, 2);
}

struct Call {
    MacroPageState& state;
    ItemEvent& event;
    BYTE* settings;
    ds::SettingsView s;

    const ds::HostObject& host() const { return *state.host; }
    const ds::MacroModelRecord& model() const { return *state.model; }
    Entry& entry() { return state.entries[state.current]; }
    std::u16string text(UINT id) { return macroString(host(), id, kSlotChars); }
    // A string whose last character separates its parts: each becomes a NUL.
    std::u16string split(UINT id) {
        std::u16string t = text(id);
        if (!t.empty()) std::replace(t.begin(), t.end(), t.back(), u'\0');
        return t;
    }
    void enableQuery(const Entry& e) {
        const bool on = e.selectedLine != 0 && readRef(host(), settings, e.def->destination) == 0;
        s.write32(kEnableQuery, on ? 1 : 0);
    }
};

// --- Showing ------------------------------------------------------------------

// The chosen overlay's path; an unlisted path is no overlay chosen.
void showOverlayStatus(Call& c) {
    const Entry& e = c.entry();
    c.state.status = e.selectedLine == 0 ? std::u16string()
                                         : readPath(c.host(), c.settings, e.def->overlayPath).substr(0, kStatusChars);
    if (c.state.overlayStatus) SetWindowTextW(c.state.overlayStatus, c.state.status.c_str());
}

void showCreationStatus(Call& c) {
    MacroPageState& st = c.state;
    if (!st.pending.empty()) {
        st.slot[0] = c.text(c.model().idPendingStatus);
        st.slot[1] = c.text(c.model().idCancelCreateButton);
        st.status = (st.slot[0] + u"\n" + st.pending).substr(0, kStatusChars);
    } else {
        st.slot[1] = c.text(c.model().idCreateButton);
        st.slot[0] = c.text(c.model().idIdleStatus);
        st.status = st.slot[0].substr(0, kStatusChars);
    }
    if (st.creationStatus) SetWindowTextW(st.creationStatus, st.status.c_str());
    if (st.createButton) SetWindowTextW(st.createButton, st.slot[1].c_str());
}

// A store that could not be written is shown with the system's text; the
// list stays as it was stored.
bool writeList(Call& c, const ds::MacroList& changed) {
    if (c.state.readOnly) return false;
    if (!piWriteMacroList(c.state.printer, changed)) {
        showSystemError(GetParent(c.state.page), GetLastError());
        return false;
    }
    c.state.list = changed;
    return true;
}

// --- The list --------------------------------------------------------------------

std::u16string lineOf(const ds::MacroRecordView& r) {
    std::u16string name = overlayFileName(r.path);
    const std::size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos) name.resize(dot);
    return name + u"\t" + r.path;
}

void clearEntry(Call& c, Entry& e) {
    writeRef(c.host(), c.settings, e.def->overlayId, 0);
    writeRef(c.host(), c.settings, e.def->destination, 0);
    writePath(c.host(), c.settings, e.def->overlayPath, u"");
    c.state.title.clear();
}

void takeSelection(Call& c, Entry& e) {
    if (e.selectedLine == 0 || e.list == nullptr) {
        e.selectedLine = 0;
        clearEntry(c, e);
        return;
    }
    const LRESULT length = SendMessageW(e.list, LB_GETTEXTLEN, e.selectedLine, 0);
    if (length == LB_ERR || length < 0 || length > 4096) {
        e.selectedLine = 0;
        clearEntry(c, e);
        return;
    }
    std::u16string line(static_cast<std::size_t>(length) + 1, u'\0');
    if (SendMessageW(e.list, LB_GETTEXT, e.selectedLine, reinterpret_cast<LPARAM>(line.data())) == LB_ERR) {
        e.selectedLine = 0;
        clearEntry(c, e);
        return;
    }
    line.resize(std::min(line.find(u'\0'), line.size()));
    const std::size_t tab = line.find(u'\t');
    const std::u16string path = tab == std::u16string::npos ? std::u16string() : line.substr(tab + 1, kPathChars);
    ds::MacroRecordView r;
    if (path.empty() || !c.state.list.find(path, r)) {
        clearEntry(c, e);
        return;
    }
    writePath(c.host(), c.settings, e.def->overlayPath, path);
    writeRef(c.host(), c.settings, e.def->overlayId, static_cast<LONG>(r.id));
    writeRef(c.host(), c.settings, e.def->destination, static_cast<LONG>(r.destination));
    c.state.title = r.title.substr(0, kPathChars);
}

// A path setting the list doesn't hold, as the lists are filled: cleared
// when the list changed under it in this sheet, kept as it came when the
// page opens. The DEVMODE a sheet takes in may name a path the printer's
// list doesn't hold (the shipped defaults name the overlay folder itself);
// the page shows no overlay for it and leaves the setting alone, so a sheet
// closed without a change hands back the bytes it took. A job uses only a
// path the printer's store knows.
enum class Unlisted { Cleared, Kept };

void selectBySettings(Call& c, Entry& e, Unlisted unlisted) {
    const std::u16string path = readPath(c.host(), c.settings, e.def->overlayPath);
    e.selectedLine = 0;
    WORD line = 0;
    for (const auto& r : c.state.list.records()) {
        ++line;
        if (!path.empty() && r.path == path) {
            e.selectedLine = line;
            writeRef(c.host(), c.settings, e.def->overlayId, static_cast<LONG>(r.id));
            writeRef(c.host(), c.settings, e.def->destination, static_cast<LONG>(r.destination));
            c.state.title = r.title.substr(0, kPathChars);
            break;
        }
    }
    if (e.selectedLine == 0 && unlisted == Unlisted::Cleared) clearEntry(c, e);
    if (e.list) SendMessageW(e.list, LB_SETCURSEL, e.selectedLine, 0);
}

void fillList(Call& c, Entry& e, Unlisted unlisted = Unlisted::Cleared) {
    if (e.list == nullptr) return;
    SendMessageW(e.list, LB_RESETCONTENT, 0, 0);
    c.s.write32(kOverlayCount, 0);
    INT stop = kTabStop;
    SendMessageW(e.list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    const std::u16string none = c.text(c.model().idNoOverlayText);
    SendMessageW(e.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    for (const auto& r : c.state.list.records()) {
        const std::u16string line = lineOf(r);
        SendMessageW(e.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        c.s.write32(kOverlayCount, c.s.read32(kOverlayCount) + 1);
    }
    selectBySettings(c, e, unlisted);
    SendMessageW(e.list, LB_SETCURSEL, e.selectedLine, 0);
    if (e.selectedLine != 0 || unlisted == Unlisted::Cleared) takeSelection(c, e);
    c.enableQuery(e);
    showOverlayStatus(c);
}

void refillLists(Call& c) {
    for (Entry& e : c.state.entries) fillList(c, e);
}

// --- Page creation and destruction ----------------------------------------------

// The settings' overlay directory (the one the sheet stores as the
// printer's) when it is a directory of its own, else C:\PAGEOVER: the
// settings come from printer data any user of the printer can change.
std::u16string settingsOverlayDirectory(const ds::SettingsView& s) {
    return ds::overlayDirectoryOr(s.wideText(kDefaultDir), u"the printer settings' overlay directory");
}

// The name the store holds for the next job to create; empty when none.
std::u16string storedCreateName(const MacroPageState& st) {
    LPWSTR stored = piGetMacroCreateName(st.printerName.c_str());
    const std::u16string name = stored != nullptr ? std::u16string(stored) : std::u16string();
    if (stored != nullptr) GlobalFree(stored);
    return name;
}

void pendingCreationCheck(Call& c) {
    MacroPageState& st = c.state;
    const std::u16string name = storedCreateName(st);
    st.pending.clear();
    c.s.write32(kMode, 0);
    // A name outside the overlay directory is no creation of this printer:
    // "MacroCreateName" is shared, and no job captures into such a file.
    if (name.empty() || !ds::checkedOverlayPath(st.printer, name)) return;
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        st.pending = name.substr(0, kPathChars);
        c.s.write32(kMode, 1);
        return;
    }
    // The job that was to create it has run: the file joins the list.
    if (st.readOnly) return;
    ds::MacroList changed = st.list;
    if (!changed.add(name, piMacroTitleForClass(name, c.host().iModelClass), changed.newId(), 0)) return;
    if (writeList(c, changed)) piWriteMacroCreateName(st.printerName.c_str(), u"", 0);
}

LONG createState(HWND page, ItemEvent& event, const ds::HostObject& host, BYTE* settings) {
    const ds::MacroModelRecord* model = macroSupport(host);
    if (model == nullptr || stateOf(page) != nullptr) return 0;
    auto state = std::make_unique<MacroPageState>();
    state->host = &host;
    state->model = model;
    state->page = page;
    const auto* session = static_cast<const SheetSession*>(dsUiGetPageObject(page, &host));
    const ds::SettingsView s = ds::hostView(host, settings);
    if (session != nullptr && session->iTag == kSheetSessionTag) {
        state->readOnly = session->fReadOnly != 0;
        state->printerName = bounded(session->szPrinterName, kSheetNameChars);
    } else {
        state->printerName = s.wideText(ds::devmodeCode("dmDeviceName"));
    }
    std::u16string name = state->printerName;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(name.data(), &state->printer, &admin)) {
        state->readOnly = true;
        PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (!OpenPrinterW(name.data(), &state->printer, &use)) return 0;
    }
    state->defaultDir = piReadMacroDefaultDir(state->printer) ? ds::overlayDirectory(state->printer)
                                                               : settingsOverlayDirectory(s);
    for (DWORD i = 0; i < model->entryCount; ++i) state->entries.push_back(Entry{&model->entries[i]});
    piReadMacroList(state->printer, state->list);
    const HWND top = topLevel(page);
    if (top == nullptr || !SetPropW(top, kStateProperty, state.get())) {
        ClosePrinter(state->printer);
        return 0;
    }
    MacroPageState& st = *state.release();
    Call c{st, event, settings, s};
    pendingCreationCheck(c);
    const LONG count = dsUiGetPageControls(&host, page, nullptr);
    if (count > 0) {
        std::vector<ds::PageControlEntry> controls(static_cast<std::size_t>(count));
        const LONG written = std::min(dsUiGetPageControls(&host, page, controls.data()), count);
        for (LONG i = 0; i < written; ++i) {
            const auto& pc = controls[static_cast<std::size_t>(i)];
            if (pc.eventId == static_cast<LONG>(model->overlayStatusEventId)) st.overlayStatus = pc.control;
            if (pc.eventId == static_cast<LONG>(model->creationStatusEventId)) st.creationStatus = pc.control;
            // The create button's text follows the creation status from the start.
            if (pc.eventId == static_cast<LONG>(model->createEventId)) st.createButton = pc.control;
            for (Entry& e : st.entries)
                if (pc.eventId == static_cast<LONG>(e.def->listEventId)) e.list = pc.control;
        }
    }
    // The core may load the page's items before it raises the page's
    // creation, when no state answered the list's load: the lists whose
    // windows are known are filled now, once.
    if (!st.entries.empty() && st.entries.front().list != nullptr) {
        showCreationStatus(c);
        for (std::size_t i = 0; i < st.entries.size(); ++i) {
            st.current = i;
            fillList(c, st.entries[i], Unlisted::Kept);
        }
        st.current = 0;
        st.listFilled = true;
    }
    return 1;
}

// Deletes a file the user confirmed, when the store knows it and it lies
// below the overlay directory: the list and the pending name are printer
// data any user of the printer may have written.
bool deleteConfirmedFile(MacroPageState& st, const std::u16string& path) {
    if (st.confirmed.count(path) == 0 || !overlayStoreKnows(st.printer, st.printerName.c_str(), path)) return false;
    const std::optional<std::u16string> checked = ds::checkedOverlayPath(st.printer, path);
    return checked && DeleteFileW(checked->c_str()) != FALSE;
}

// The directory is the settings' own. Where the store already gives it (its
// "MacroDefaultDir", or C:\PAGEOVER when it has none, as every reader of the
// store takes it) nothing is written: a sheet closed without a change leaves
// the printer data as it was.
void storeDefaultDir(Call& c) {
    MacroPageState& st = c.state;
    st.defaultDir = c.s.wideText(kDefaultDir).substr(0, kPathChars);
    if (dx::equalsNoCase(piReadMacroDefaultDir(st.printer).value_or(ds::kDefaultOverlayDirectory), st.defaultDir))
        return;
    if (!piWriteMacroDefaultDir(st.printer, st.defaultDir)) showSystemError(GetParent(st.page), GetLastError());
}

// The pending name, or none, unless the store already holds it. A name
// outside the overlay directory is not stored (the directory is stored
// first): last error says why.
bool storeCreateName(const MacroPageState& st) {
    if (!st.pending.empty() && !ds::checkedOverlayPath(st.printer, st.pending)) return false;
    if (storedCreateName(st) == st.pending) return true;
    const DWORD bytes = static_cast<DWORD>(st.pending.size() * 2);
    return piWriteMacroCreateName(st.printerName.c_str(), st.pending.c_str(), bytes) != FALSE;
}

void storePendingCreation(Call& c) {
    MacroPageState& st = c.state;
    if (st.readOnly) return;
    storeDefaultDir(c);
    // Stored first, so the store knows the name when the old file goes.
    SetLastError(ERROR_ACCESS_DENIED);
    const bool written = storeCreateName(st);
    const DWORD error = GetLastError();
    if (written && !st.pending.empty() && deleteConfirmedFile(st, st.pending)) {
        ds::MacroList changed = st.list;
        if (changed.remove(st.pending)) writeList(c, changed);
    }
    if (!written) showSystemError(GetParent(st.page), error);
}

LONG destroyState(Call& c, HWND top) {
    storePendingCreation(c);
    c.s.write32(kMode, 0);
    ClosePrinter(c.state.printer);
    RemovePropW(top, kStateProperty);
    delete &c.state;
    return 1;
}

// --- File dialogs -------------------------------------------------------------------

std::u16string directoryOf(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/:");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

void dialogError(Call& c, HWND owner, UINT captionId) {
    c.state.slot[0] = c.text(c.model().idDialogErrorText);
    c.state.slot[1] = c.text(captionId);
    MessageBoxW(owner, c.state.slot[0].c_str(), c.state.slot[1].c_str(), MB_ICONERROR);
}

void loadFile(Call& c, HWND owner) {
    MacroPageState& st = c.state;
    st.slot[0] = c.split(c.model().idOpenFilter);
    st.slot[1] = c.text(c.model().idOpenTitle);
    WCHAR file[kPathChars + 1] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = st.slot[0].c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathChars + 1;
    ofn.nFilterIndex = 1;
    ofn.nMaxFileTitle = 255;
    ofn.lpstrInitialDir = st.defaultDir.c_str();
    ofn.lpstrTitle = st.slot[1].c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) {
        if (CommDlgExtendedError() != 0) dialogError(c, owner, c.model().idLoadErrorCaption);
        return;
    }
    const std::u16string path = bounded(file, kPathChars + 1);
    Entry& e = c.entry();
    writePath(c.host(), c.settings, e.def->overlayPath, path);
    st.defaultDir = directoryOf(path).substr(0, kPathChars);
    st.title = piMacroTitleForClass(path, c.host().iModelClass).substr(0, kPathChars);
    ds::MacroRecordView known;
    const DWORD id = st.list.find(path, known) ? known.id : st.list.newId();
    writeRef(c.host(), c.settings, e.def->overlayId, static_cast<LONG>(id));
    ds::MacroList changed = st.list;
    if (changed.add(path, st.title, id, 0) && writeList(c, changed)) {
        refillLists(c);
    } else {
        refillLists(c);  // the list as stored, the settings following it
    }
    showOverlayStatus(c);
}

// The save dialog for a new overlay: 1 with the pending path set.
LONG askCreateFile(Call& c, HWND owner) {
    MacroPageState& st = c.state;
    SECURITY_ATTRIBUTES sa{12, nullptr, TRUE};
    CreateDirectoryW(st.defaultDir.c_str(), &sa);
    st.pending.clear();
    st.slot[0] = c.split(c.model().idOpenFilter);
    st.slot[1] = c.text(c.model().idCreateTitle);
    st.slot[2] = c.split(c.model().idCreateExtension);
    WCHAR file[kPathChars + 1] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = st.slot[0].c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathChars;
    ofn.nFilterIndex = 1;
    ofn.nMaxFileTitle = 255;
    ofn.lpstrInitialDir = st.defaultDir.c_str();
    ofn.lpstrTitle = st.slot[1].c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    ofn.lpstrDefExt = st.slot[2].c_str();
    const BOOL chosen = GetSaveFileNameW(&ofn);
    const DWORD error = CommDlgExtendedError();
    if (chosen && error == 0) {
        // The job captures into a new file below the overlay directory the
        // sheet stores; any other name is refused in the system's words.
        const std::u16string named = bounded(file, kPathChars + 1);
        if (!dx::checkedFilePath(named, settingsOverlayDirectory(c.s))) {
            showSystemError(owner, GetLastError());
            return 0;
        }
        st.pending = named;
        // An existing file passed the overwrite question: the user confirmed it.
        if (GetFileAttributesW(st.pending.c_str()) != INVALID_FILE_ATTRIBUTES) st.confirmed.insert(st.pending);
        st.defaultDir = directoryOf(st.pending).substr(0, kPathChars);
        refillLists(c);
        return 1;
    }
    if (error != 0) dialogError(c, owner, c.model().idCreateErrorCaption);
    return 0;
}

// --- Deleting and destinations -----------------------------------------------------

void deleteOverlay(Call& c, bool withFile) {
    MacroPageState& st = c.state;
    Entry& cur = c.entry();
    const std::u16string path = readPath(c.host(), c.settings, cur.def->overlayPath);
    // The file goes while the stored list still names it: only a file the
    // store knows is deleted.
    if (withFile) {
        st.confirmed.insert(path);
        deleteConfirmedFile(st, path);
    }
    ds::MacroList changed = st.list;
    changed.remove(path);
    if (!writeList(c, changed)) return;
    const WORD line = cur.selectedLine;
    for (Entry& e : st.entries) {
        if (e.list) SendMessageW(e.list, LB_DELETESTRING, line, 0);
        if (e.selectedLine >= line) {
            e.selectedLine = static_cast<WORD>(e.selectedLine - 1);
            if (e.list) SendMessageW(e.list, LB_SETCURSEL, e.selectedLine, 0);
        }
    }
    c.s.write32(kOverlayCount, c.s.read32(kOverlayCount) - 1);
}

LONG modeAfterJob(const MacroPageState& st) { return st.pending.empty() ? 0 : 1; }

void removeFromDestination(Call& c) {
    MacroPageState& st = c.state;
    Entry& cur = c.entry();
    const std::u16string path = readPath(c.host(), c.settings, cur.def->overlayPath);
    c.s.write32(kMode, 2);
    piPrintMacroJob(c.host(), st.printerName.c_str(), c.settings);
    c.s.write32(kMode, modeAfterJob(st));
    ds::MacroList changed = st.list;
    changed.setDestination(path, 0);
    writeList(c, changed);
    for (Entry& e : st.entries)
        if (e.selectedLine == cur.selectedLine) writeRef(c.host(), c.settings, e.def->destination, 0);
}

// The name of a destination, formatted into the delete caption in a buffer
// of its own.
std::u16string destinationCaption(Call& c, LONG destination) {
    c.state.slot[0] = c.text(c.model().idDeleteAtDestCaption);
    c.state.slot[1].clear();
    if (destination >= 0 && static_cast<DWORD>(destination) < c.model().destinationCount)
        c.state.slot[1] = c.text(c.model().destinations[destination].nameStringId);
    std::u16string caption;
    const std::u16string& format = c.state.slot[0];
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            caption += c.state.slot[1];
            ++i;
        } else {
            caption += format[i];
        }
    }
    return caption.substr(0, kSlotChars);
}

LONG deleteItem(Call& c) {
    MacroPageState& st = c.state;
    if (st.readOnly) return 0;
    Entry& cur = c.entry();
    const std::u16string path = readPath(c.host(), c.settings, cur.def->overlayPath);
    const LONG destination = readRef(c.host(), c.settings, cur.def->destination);
    const HWND owner = GetParent(st.page);
    if (destination != 0 && cur.selectedLine != 0) {
        const std::u16string caption = destinationCaption(c, destination);
        if (MessageBoxW(owner, path.c_str(), caption.c_str(), MB_YESNO) == IDYES) removeFromDestination(c);
    } else if (cur.selectedLine != 0) {
        st.slot[0] = c.text(c.model().idDeleteLocalCaption);
        const bool yesNo = (c.model().flags & ds::kMacroLocalDeleteYesNo) != 0;
        const int reply = MessageBoxW(owner, path.c_str(), st.slot[0].c_str(), yesNo ? MB_YESNO : MB_YESNOCANCEL);
        if (reply == IDYES) {
            deleteOverlay(c, true);
        } else if (reply == IDNO && !yesNo) {
            deleteOverlay(c, false);
        }
    }
    takeSelection(c, cur);
    c.enableQuery(cur);
    showOverlayStatus(c);
    c.event.result = -1;
    return 1;
}

LONG downloadItem(Call& c) {
    MacroPageState& st = c.state;
    Entry& cur = c.entry();
    const std::u16string path = readPath(c.host(), c.settings, cur.def->overlayPath);
    ds::MacroRecordView r;
    if (c.event.value != 1 || st.readOnly || !st.list.find(path, r)) return 1;
    st.slot[0] = c.text(c.model().idDownloadCaption);
    if (cur.selectedLine == 0) return 1;
    if (!st.slot[0].empty() && MessageBoxW(c.event.control, path.c_str(), st.slot[0].c_str(), MB_YESNO) != IDYES)
        return 1;
    const LONG id = c.s.read32(kMacroId);
    if (r.destination != 0) {
        const LONG savedDest = readRef(c.host(), c.settings, cur.def->destination);
        const LONG savedId = readRef(c.host(), c.settings, cur.def->overlayId);
        writeRef(c.host(), c.settings, cur.def->destination, static_cast<LONG>(r.destination));
        writeRef(c.host(), c.settings, cur.def->overlayId, id);
        removeFromDestination(c);
        writeRef(c.host(), c.settings, cur.def->destination, savedDest);
        writeRef(c.host(), c.settings, cur.def->overlayId, savedId);
    }
    if (readRef(c.host(), c.settings, cur.def->destination) != 0) {
        c.s.write32(kMode, 3);
        piPrintMacroJob(c.host(), st.printerName.c_str(), c.settings);
    }
    c.s.write32(kMode, modeAfterJob(st));
    const LONG dest = c.s.read32(kMacroDest);
    writeRef(c.host(), c.settings, cur.def->destination, dest);
    ds::MacroList changed = st.list;
    changed.setDestination(path, static_cast<DWORD>(dest));
    writeList(c, changed);
    showOverlayStatus(c);
    return 1;
}

// Clearing a destination: the printer's memory by an overlay job; the
// computer by deleting each listed file the user confirms.
LONG clearDestinationItem(Call& c) {
    MacroPageState& st = c.state;
    if (c.event.value != 1 || st.readOnly) return 1;
    bool cleared = false;
    ds::MacroList changed = st.list;
    for (DWORD i = 0; i < c.model().destinationCount; ++i) {
        if (readRef(c.host(), c.settings, c.model().destinations[i].clearFlag) == 0) continue;
        cleared = true;
        c.s.write32(kMacroDest, static_cast<LONG>(i));
        for (const auto& r : changed.records()) {
            if (r.destination != i) continue;
            if (i != 0) {
                changed.setDestination(r.path, 0);
                continue;
            }
            st.slot[0] = c.text(c.model().idDeleteLocalCaption);
            if (MessageBoxW(GetParent(st.page), r.path.c_str(), st.slot[0].c_str(), MB_YESNO) != IDYES) continue;
            st.confirmed.insert(r.path);
            deleteConfirmedFile(st, r.path);
            changed.remove(r.path);
            c.s.write32(kOverlayCount, c.s.read32(kOverlayCount) - 1);
        }
        if (i != 0) {
            c.s.write32(kMode, 4);
            piPrintMacroJob(c.host(), st.printerName.c_str(), c.settings);
            c.s.write32(kMode, modeAfterJob(st));
        }
    }
    if (cleared) {
        writeList(c, changed);
        refillLists(c);
        showOverlayStatus(c);
    }
    return 1;
}

// --- The items ------------------------------------------------------------------------

void disableWhenReadOnly(Call& c) {
    if (c.state.readOnly && c.event.control) EnableWindow(c.event.control, FALSE);
}

LONG listItem(Call& c, std::size_t index) {
    Entry& e = c.state.entries[index];
    switch (c.event.code) {
        case uic::IE_QUERYLOAD: c.event.result = 1; return 0;
        case uic::IE_LOADVALUE:
            if (!c.state.listFilled) {
                showCreationStatus(c);
                if (c.event.control) e.list = c.event.control;
                const std::size_t saved = c.state.current;
                c.state.current = index;
                fillList(c, e, Unlisted::Kept);
                c.state.current = saved;
                c.state.listFilled = true;
            }
            c.event.result = 1;
            return 1;
        case uic::IE_VALUECHANGED:
            if (c.event.value == LBN_SELCHANGE && e.list) {
                const LRESULT sel = SendMessageW(e.list, LB_GETCURSEL, 0, 0);
                e.selectedLine = sel == LB_ERR ? 0 : static_cast<WORD>(sel);
                c.state.current = index;
                takeSelection(c, e);
                c.enableQuery(e);
                showOverlayStatus(c);
                c.event.result = -1;
            } else if (c.event.value == LBN_SETFOCUS) {
                c.state.current = index;
            }
            return 1;
        default: return 0;
    }
}

LONG loadItem(Call& c) {
    if (c.event.code == uic::IE_ENABLED || c.event.code == uic::IE_CREATED) {
        disableWhenReadOnly(c);
        return 0;
    }
    if (c.event.code != uic::IE_VALUECHANGED) return 0;
    loadFile(c, c.event.control ? GetParent(c.event.control) : GetParent(c.state.page));
    c.event.result = -1;
    return 1;
}

LONG createItem(Call& c) {
    MacroPageState& st = c.state;
    switch (c.event.code) {
        case uic::IE_CREATED: st.createButton = c.event.control; [[fallthrough]];
        case uic::IE_ENABLED: disableWhenReadOnly(c); return 0;
        case uic::IE_VALUECHANGED: {
            c.event.result = 1;
            if (!st.pending.empty()) {
                st.pending.clear();
                c.s.write32(kMode, 0);
            } else {
                const HWND owner = c.event.control ? GetParent(c.event.control) : GetParent(st.page);
                if (!askCreateFile(c, owner)) return 1;
                c.s.write32(kMode, 1);
            }
            showCreationStatus(c);
            c.event.result = -1;
            return 1;
        }
        case uic::IE_APPLY: storePendingCreation(c); return 1;
        default: return 0;
    }
}

LONG counterItem(Call& c) {
    if (c.event.code == uic::IE_VALUECHANGED) {
        if (c.event.item != nullptr) {
            const ds::MacroSettingRef ref{ds::kMacroRefSystem,
                                          static_cast<DWORD>(c.event.item->settingCode) & 0xffffu};
            writeRef(c.host(), c.settings, ref, readRef(c.host(), c.settings, ref) + 1);
        }
        c.event.result = 1;
        return 1;
    }
    if (c.event.code == uic::IE_ENABLED || c.event.code == uic::IE_CREATED) disableWhenReadOnly(c);
    return 0;
}

bool is(LONG id, DWORD eventId) { return eventId != 0 && id == static_cast<LONG>(eventId); }

LONG dispatch(HWND window, ItemEvent& event, const ds::HostObject& host, BYTE* settings, BOOL* handled) {
    const ds::MacroModelRecord* model = macroSupport(host);
    if (model == nullptr) return 0;
    // The core hands the page's window in the page event's control, and an
    // item's control otherwise; the window argument may be 0.
    const HWND page = event.control != nullptr ? event.control : window;
    const LONG id = event.eventId;
    auto claim = [&](LONG answer) {
        if (handled) *handled = TRUE;
        return answer;
    };
    if (is(id, model->pageEventId)) {
        if (event.code == uic::IE_CREATED) return claim(createState(page, event, host, settings));
        MacroPageState* st = stateOf(page);
        if (event.code == uic::IE_DESTROY && st != nullptr) {
            Call c{*st, event, settings, ds::hostView(host, settings)};
            return claim(destroyState(c, topLevel(page)));
        }
        return claim(0);
    }
    MacroPageState* st = stateOf(page);
    bool overlayId = false;
    for (DWORD v : {model->overlayStatusEventId, model->creationStatusEventId, model->loadEventId,
                    model->createEventId, model->deleteEventId, model->downloadEventId,
                    model->clearDestinationEventId, model->counterEventId2, model->counterEventId1})
        overlayId = overlayId || is(id, v);
    std::size_t listIndex = model->entryCount;
    for (DWORD i = 0; i < model->entryCount && !overlayId; ++i)
        if (is(id, model->entries[i].listEventId)) listIndex = i;
    if (!overlayId && listIndex == model->entryCount) return 0;
    if (st == nullptr || st->entries.empty()) return claim(0);
    Call c{*st, event, settings, ds::hostView(host, settings)};
    if (is(id, model->overlayStatusEventId)) {
        if (event.code != uic::IE_QUERYLOAD) return claim(0);
        if (event.control) st->overlayStatus = event.control;
        showOverlayStatus(c);
        return claim(1);
    }
    if (is(id, model->creationStatusEventId)) {
        if (event.code != uic::IE_QUERYLOAD) return claim(0);
        if (event.control) st->creationStatus = event.control;
        showCreationStatus(c);
        return claim(1);
    }
    if (is(id, model->loadEventId)) return claim(loadItem(c));
    if (is(id, model->createEventId)) return claim(createItem(c));
    if (is(id, model->deleteEventId)) {
        if (event.code == uic::IE_ENABLED || event.code == uic::IE_CREATED) {
            disableWhenReadOnly(c);
            st->deleteButton = event.control;
            return claim(0);
        }
        return claim(event.code == uic::IE_VALUECHANGED ? deleteItem(c) : 0);
    }
    if (is(id, model->downloadEventId) || is(id, model->clearDestinationEventId)) {
        const bool download = is(id, model->downloadEventId);
        if (event.code == uic::IE_ENABLED || event.code == uic::IE_CREATED) {
            (download ? st->downloadButton : st->clearButton) = event.control;
            if (download) return claim(0);
            event.result = 1;
            return claim(1);
        }
        if (event.code != uic::IE_DESTROY) return claim(0);
        event.result = 1;
        return claim(download ? downloadItem(c) : clearDestinationItem(c));
    }
    if (is(id, model->counterEventId2) || is(id, model->counterEventId1)) return claim(counterItem(c));
    return claim(listItem(c, listIndex));
}

}  // namespace
}  // namespace ps

extern "C" LONG piMacroItemEvent(HWND page, void* itemEvent, const ds::HostObject* host, BYTE* settings,
                                 BOOL* handled) noexcept {
    if (handled != nullptr) *handled = FALSE;
    if (itemEvent == nullptr || host == nullptr || settings == nullptr) return 0;
    try {
        return ps::dispatch(page, *static_cast<uic::ItemEvent*>(itemEvent), *host, settings, handled);
    } catch (...) {
        return 0;
    }
}
