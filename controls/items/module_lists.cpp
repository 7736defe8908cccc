// The package's modules as list lines: each module located on disk, named
// and given its product version, or (Ctrl and Shift held) loaded to answer
// its own identification lines. No system error box may interrupt the
// listing of a file that cannot be read.
#include "items/module_lists.h"

#include "controls/pool.h"
#include "controls/sheet_services.h"

#include <dx/module_info.h>

#include <win/files.h>
#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/modules.h>
#include <win/process.h>
#include <win/spooler.h>
#include <win/strings.h>
#include <win/sysinfo.h>
#include <win/user_controls.h>
#include <win/user_drawing.h>
#include <win/user_input.h>
#include <win/user_windows.h>
#include <win/version.h>

namespace uic {
namespace {

// Turns the host's module list into lines in a list or combo box. buildModuleEntries makes one
// entry per module with its path, name id and load mark; listModules then walks the entries and
// hands each to versionLine or, with both keys held, to identify. Both end in addLines, which
// splits the text, inserts the lines and lets measure widen the scroll range through the shared
// Listing. Strings are built with append, which needs an already terminated buffer and cuts at its
// capacity. The caller frees the entries; listModules gives back the device context, buffer and
// error mode itself.
constexpr DWORD kDriverDirectoryBytes = 520;
constexpr int kListTabStops[2] = {100, 200};
// In device units, while LB_SETTABSTOPS takes dialog units, so measured widths are approximate.
constexpr int kMeasureTab = 100;

int length(LPCWSTR text, int limit) {
    int n = 0;
    while (text && n < limit && text[n]) ++n;
    return n;
}

// Appends `text` (at most `count` units) behind what `out` holds, cut so
// that the whole stays within `capacity` units with its NUL.
void append(WCHAR* out, int capacity, LPCWSTR text, int count = 0x7FFFFFFF) {
    // With capacity 8, `abc` plus `defghij` becomes `abcdefg` and the NUL takes the last unit.
    int n = length(out, capacity - 1);
    for (int i = 0; text && i < count && text[i] && n < capacity - 1; ++i) out[n++] = text[i];
    out[n] = 0;
}

// folder + "\" + sub + "\" + name when it fits in kModulePathLength.
bool join(WCHAR* out, LPCWSTR folder, LPCWSTR sub, LPCWSTR name) {
    const int need = length(folder, kModulePathLength) + 1 + (sub ? length(sub, 8) + 1 : 0) +
                     length(name, kModulePathLength);
    // `need` leaves out the NUL, so 259 units still fit: the 19 units of C:\WINDOWS\system32, a
    // backslash and a 250-unit name need 270 and fail. On false `out` is untouched and must not be
    // read.
    if (need >= kModulePathLength) return false;
    out[0] = 0;
    append(out, kModulePathLength, folder);
    append(out, kModulePathLength, u"\\");
    if (sub) {
        append(out, kModulePathLength, sub);
        append(out, kModulePathLength, u"\\");
    }
    append(out, kModulePathLength, name);
    return true;
}

bool exists(LPCWSTR path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool onNt5() {
    const DWORD v = GetVersion();
    // The high bit marks the Windows 9x line and the low byte is the major version: 5.1 has the
    // low word 0x0105 and passes, 6.0 does not.
    return (v & 0x80000000u) == 0 && LOBYTE(LOWORD(v)) == 5;
}

// Handles up to 32 count as failed loads, so callers need test only for null.
HMODULE handleAbove32(HMODULE module) { return reinterpret_cast<UINT_PTR>(module) > 32 ? module : nullptr; }

// The value of the first translation's string `name`, or null.
LPCWSTR stringValue(const void* block, const WORD* translation, LPCWSTR name, UINT* units) {
    WCHAR query[96];
    // Language first, then code page, each high byte first: the words 0x0409 and 0x04B0 ask for
    // \StringFileInfo\040904b0\ProductVersion. The value found points into `block` and lives no
    // longer than it.
    wsprintfW(query, u"\\StringFileInfo\\%02x%02x%02x%02x\\%s", HIBYTE(translation[0]), LOBYTE(translation[0]),
              HIBYTE(translation[1]), LOBYTE(translation[1]), name);
    void* value = nullptr;
    *units = 0;
    if (!VerQueryValueW(block, query, &value, units) || value == nullptr) return nullptr;
    return static_cast<LPCWSTR>(value);
}

void readVersion(PageData* d, const void* block, WCHAR* out) {
    void* fixedPart = nullptr;
    void* translationPart = nullptr;
    UINT fixedBytes = 0, translationBytes = 0;
    const bool hasFixed = VerQueryValueW(block, u"\\", &fixedPart, &fixedBytes) && fixedPart &&
                          fixedBytes >= sizeof(VS_FIXEDFILEINFO);
    // Without a full first translation `out` stays as the caller emptied it, so such a file shows
    // no version at all.
    if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &translationPart, &translationBytes) ||
        translationPart == nullptr || translationBytes < 2 * sizeof(WORD))
        return;
    const auto* translation = static_cast<const WORD*>(translationPart);
    UINT units = 0;
    if (LPCWSTR product = stringValue(block, translation, u"ProductVersion", &units))
        append(out, kVersionTextLength, product, static_cast<int>(units));
    // No usable fixed part means no flags, hence no suffixes. With both flags set, product 1.2 and
    // special build x give 1.2 x, followed by a space and string 706.
    const DWORD flags = hasFixed ? static_cast<const VS_FIXEDFILEINFO*>(fixedPart)->dwFileFlags : 0;
    if (flags & VS_FF_SPECIALBUILD) {
        if (LPCWSTR special = stringValue(block, translation, u"SpecialBuild", &units)) {
            append(out, kVersionTextLength, u" ");
            append(out, kVersionTextLength, special, static_cast<int>(units));
        }
    }
    if (flags & VS_FF_DEBUG) {
        append(out, kVersionTextLength, u" ");
        append(out, kVersionTextLength, loadSheetText(d, d->resourceInstance, kDebugBuildText, 0));
    }
}

// The name of an entry (kVersionTextLength units): its string id from the
// sheet's resources, or string 760 of the module itself.
void nameText(PageData* d, const ModuleListEntry& e, HMODULE loaded, WCHAR* out) {
    out[0] = 0;
    if (e.nameId != -1) {
        append(out, kVersionTextLength, loadSheetText(d, d->resourceInstance, static_cast<UINT>(e.nameId), 0));
        return;
    }
    // As a data file the module gives its resources without its code being run.
    HMODULE module = loaded ? loaded : LoadLibraryExW(e.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return;
    append(out, kVersionTextLength, lookupSheetText(d, module, d->resourceInstance, kOwnNameText, 0));
    // Comes after the text is copied, and leaves a module the caller passed in to the caller.
    if (module != loaded) FreeLibrary(module);
}

// What a listing draws into and measures with.
struct Listing {
    HWND control;
    ModuleListKind kind;
    HDC dc;
    HGDIOBJ oldFont;
    RECT client;
    int widest;
};

void measure(Listing& l, LPCWSTR line, int n) {
    if (l.kind == ModuleListKind::aboutList) {
        SIZE size{};
        GetTextExtentPointW(l.dc, line, n, &size);
        // The range only grows: in a client 200 wide, a line of 250 sets 254, and a later one of
        // 240 changes nothing.
        if (size.cx > l.widest && size.cx > l.client.right - l.client.left + 4) {
            SendMessageW(l.control, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(size.cx + 4), 0);
            l.widest = size.cx;
        }
        return;
    }
    if (l.kind != ModuleListKind::listBox) return;
    const int width = LOWORD(GetTabbedTextExtentW(l.dc, line, n, 1, &kMeasureTab));
    if (width > l.widest && width > l.client.right - 4) {
        SendMessageW(l.control, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width + l.client.right / 2), 0);
        l.widest = width;
    }
}

void insert(Listing& l, LPCWSTR line) {
    const UINT message = l.kind == ModuleListKind::comboBox ? CB_INSERTSTRING : LB_INSERTSTRING;
    // Index -1 adds at the end even in a sorted control, so the host's order is kept.
    SendMessageW(l.control, message, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(line));
}

// Each non-empty line of the text, split at line feeds.
void addLines(Listing& l, LPCWSTR text) {
    WCHAR line[kModuleLineLength];
    for (LPCWSTR at = text; at && *at;) {
        int n = 0;
        while (at[n] && at[n] != u'\n') ++n;
        // An overlong line is cut to 4095 units and its rest dropped, since `at` advances by the
        // full n. Empty lines are skipped: a, two line feeds and b give two lines.
        const int kept = n < kModuleLineLength - 1 ? n : kModuleLineLength - 1;
        for (int i = 0; i < kept; ++i) line[i] = at[i];
        line[kept] = 0;
        if (kept > 0) {
            if (l.kind == ModuleListKind::aboutList) {
                measure(l, line, kept);
                insert(l, line);
            } else {
                insert(l, line);
                measure(l, line, kept);
            }
        }
        at += n;
        if (*at == u'\n') ++at;
    }
}

// An 8-bit text of a module's record, in the system's code page.
void addAnsiLines(Listing& l, const char* text, WCHAR* wide) {
    if (text == nullptr) return;
    int bytes = 0;
    while (bytes < kModuleLineLength - 1 && text[bytes]) ++bytes;
    const int n = MultiByteToWideChar(CP_ACP, 0, text, bytes, wide, kModuleLineLength - 1);
    // MultiByteToWideChar adds no NUL when given a byte count; a failed or empty conversion gives
    // 0 and so no line.
    wide[n > 0 ? n : 0] = 0;
    addLines(l, wide);
}

void identify(PageData* d, Listing& l, const ModuleListEntry& e, WCHAR* buffer) {
    // Such a module gets no line here, while versionLine shows string 707 for one without a path.
    if (e.noLoad || e.path[0] == 0) return;
    HMODULE module = handleAbove32(LoadLibraryW(e.path));
    if (module == nullptr) return;
    auto info = reinterpret_cast<dx::ModuleInfoFunction>(
        GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(kModuleInfoOrdinal))));
    if (info == nullptr) info = reinterpret_cast<dx::ModuleInfoFunction>(GetProcAddress(module, "ModuleInfo"));
    const dx::ModuleInfoRecord* record = info ? info() : nullptr;
    if (record) {
        nameText(d, e, module, buffer);
        addLines(l, buffer);
        addAnsiLines(l, record->moduleLine, buffer);
        addAnsiLines(l, record->versionLine, buffer);
    }
    // Kept until now because the record and its texts may lie in the module's memory.
    FreeLibrary(module);
}

void versionLine(PageData* d, Listing& l, const ModuleListEntry& e, WCHAR* line, WCHAR* name, WCHAR* version) {
    line[0] = 0;
    if (e.path[0] == 0) {
        append(line, kModuleLineLength, loadSheetText(d, d->resourceInstance, kNoVersionText, 0));
    } else {
        moduleVersionText(d, e.path, version);
        nameText(d, e, nullptr, name);
        append(line, kModuleLineLength, name);
        // Tab stops are set for lists alone, so a combo box gets four spaces.
        append(line, kModuleLineLength, l.kind == ModuleListKind::comboBox ? u"    " : u"\t");
        append(line, kModuleLineLength, version);
    }
    addLines(l, line);
}

}  // namespace

bool identificationKeysDown() noexcept { return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0; }

void locateModuleFile(LPCWSTR name, WCHAR* path) noexcept {
    path[0] = 0;
    if (name == nullptr || name[0] == 0) return;
    WCHAR directory[kDriverDirectoryBytes / sizeof(WCHAR)] = {};
    DWORD needed = 0;
    const bool driver = GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                                   kDriverDirectoryBytes, &needed) != FALSE;
    directory[kDriverDirectoryBytes / sizeof(WCHAR) - 1] = 0;
    WCHAR system[kModulePathLength] = {};
    const UINT systemLength = GetSystemDirectoryW(system, kModulePathLength);
    WCHAR candidate[kModulePathLength];
    // The first hit wins, and the && order lets exists() see `candidate` only after join() has
    // filled it.
    if (driver && onNt5() && join(candidate, directory, u"3", name) && exists(candidate)) {
        append(path, kModulePathLength, candidate);
        return;
    }
    if (driver && join(candidate, directory, u"2", name) && exists(candidate)) {
        append(path, kModulePathLength, candidate);
        return;
    }
    if (driver && join(candidate, directory, nullptr, name) && exists(candidate)) {
        append(path, kModulePathLength, candidate);
        return;
    }
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small;
    // in neither case does `system` hold a path.
    if (systemLength > 0 && systemLength < kModulePathLength && join(candidate, system, nullptr, name) &&
        exists(candidate))
        append(path, kModulePathLength, candidate);
}

void moduleVersionText(PageData* d, LPCWSTR path, WCHAR* out) noexcept {
    out[0] = 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    void* block = size ? PoolAlloc(size) : nullptr;
    if (block == nullptr || !GetFileVersionInfoW(path, 0, size, block)) {
        // No version data, no memory and a failed read all end in the same string 707.
        append(out, kVersionTextLength, loadSheetText(d, d->resourceInstance, kNoVersionText, 0));
    } else {
        readVersion(d, block, out);
    }
    PoolFree(block);
}

ModuleListEntry* buildModuleEntries(PageData* d, LONG* count) noexcept {
    *count = 0;
    const LONG n = moduleCount(d);
    if (n <= 0) return nullptr;
    auto* entries = static_cast<ModuleListEntry*>(PoolAlloc(sizeof(ModuleListEntry) * static_cast<SIZE_T>(n)));
    if (entries == nullptr) return nullptr;
    for (LONG i = 0; i < n; ++i) {
        // The position in the list is mapped to the host's own index first; the queries below take
        // `index`, not i.
        const LONG index = moduleListIndex(d, i);
        entries[i].nameId = static_cast<INT>(moduleStringId(d, index));
        locateModuleFile(moduleFileName(d, index), entries[i].path);
        entries[i].noLoad = isListedModuleKind(d, index);
    }
    *count = n;
    return entries;
}

void listModules(PageData* d, const ModuleListEntry* entries, LONG count, HWND control, ModuleListKind kind) noexcept {
    // The mode holds for the whole process, so the early return below must restore it too.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    auto* buffer = static_cast<WCHAR*>(PoolAlloc(sizeof(WCHAR) * (2 * kModuleLineLength + 2 * kVersionTextLength)));
    if (buffer == nullptr) {
        SetErrorMode(oldMode);
        return;
    }
    WCHAR* line = buffer;
    // One block of 9216 units: `line` takes the first 8192, `name` starts there and `version` at
    // 8704.
    WCHAR* name = buffer + 2 * kModuleLineLength;
    WCHAR* version = name + kVersionTextLength;
    HWND fontSource = kind == ModuleListKind::aboutList ? control : GetParent(control);
    Listing l{control, kind, GetDC(control), nullptr, RECT{}, 0};
    l.oldFont = SelectObject(l.dc, reinterpret_cast<HGDIOBJ>(SendMessageW(fontSource, WM_GETFONT, 0, 0)));
    GetClientRect(control, &l.client);
    if (kind != ModuleListKind::comboBox)
        SendMessageW(control, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(kListTabStops));
    // Read once, so releasing the keys during the fill cannot mix both kinds of line.
    const bool identifying = identificationKeysDown();
    for (LONG i = 0; i < count; ++i) {
        if (identifying) identify(d, l, entries[i], line);
        else versionLine(d, l, entries[i], line, name, version);
    }
    // Null when WM_GETFONT answered 0 and nothing was selected.
    if (l.oldFont) SelectObject(l.dc, l.oldFont);
    ReleaseDC(control, l.dc);
    PoolFree(buffer);
    SetErrorMode(oldMode);
}

}  // namespace uic
