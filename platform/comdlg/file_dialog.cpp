// GetOpenFileNameW and GetSaveFileNameW: one dialog of the window system
// that lists a folder of the machine root (folders first, then the files
// the chosen type matches), takes a name, checks it as the flags ask and
// hands it back. An Explorer hook gets a child dialog of its own with the
// OPENFILENAMEW at WM_INITDIALOG and the CDN_ notifications; an old-style
// hook (no OFN_EXPLORER) sees the dialog's own messages first, the
// OPENFILENAMEW at WM_INITDIALOG, and keeps what it answers nonzero.
#include "dialog_layout.h"
#include "dx/interface_texts.h"

#include "dx/common_dialogs.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "win/errors.h"
#include "win/files.h"

#include <algorithm>
#include <map>

namespace dx::comdlg {
namespace {

constexpr UINT kApplyAnswer = WM_APP + 0x3A0;  // posted to itself: enter a scripted answer
constexpr size_t kMaxFilterChars = 32768;       // a filter list never runs longer; one without its end stops here

// One entry of the type list: the label shown and the wildcards behind it, such as "*.txt" and
// "*.log" from "*.txt;*.log".
struct FileType {
    std::u16string label;
    std::vector<std::u16string> patterns;
};

// The state of one open dialog. It lives on the stack of run() for the length of the modal call;
// the dialog's DWLP_USER and hookDialogs hold plain pointers to it, so neither may be used after
// run() returns.
struct FileDialog {
    LPOPENFILENAMEW ofn = nullptr;
    bool save = false;
    std::u16string title;
    std::vector<FileType> types;
    // Counted from 0, while the caller's nFilterIndex counts from 1.
    size_t type = 0;
    std::u16string folder;   // Windows path, no trailing backslash except "C:\"
    std::u16string pattern;  // a typed wildcard overrides the type's patterns
    bool hasDefaultExtension = false;
    std::u16string defaultExtension;  // the caller's, or what a hook set with CDM_SETDEFEXT
    bool extensionFromHook = false;   // CDM_SETDEFEXT; else lpstrDefExt is read again at OK
    HWND dialog = nullptr;
    HWND child = nullptr;  // the Explorer hook's dialog
    std::vector<BYTE> childTemplate;
    CommonDialogAnswer answer;
    // Set by accept() once every check has passed; run() takes its answer from this and not from
    // the dialog's result.
    bool accepted = false;
};

// Finds the state for an Explorer hook's child dialog. Entries are made at WM_INITDIALOG and
// dropped at WM_NCDESTROY by hookTrampoline.
thread_local std::map<HWND, FileDialog*> hookDialogs;

// Reads label and pattern strings in pairs until an empty string ends the list.
// "Text\0*.txt;*.log\0All\0*.*\0\0" gives two types, the first with two patterns. A label with no
// pattern string after it is dropped, and a null filter gives no types.
std::vector<FileType> parseFilter(LPCWSTR filter) {
    std::vector<FileType> types;
    if (!filter) return types;
    size_t at = 0;
    // Reads one string and steps over its terminator. False means an empty string, which is how
    // the extra null at the end of the list stops the loop below.
    auto next = [&](std::u16string& out) {
        out.clear();
        while (at < kMaxFilterChars && filter[at]) out.push_back(filter[at++]);
        if (at < kMaxFilterChars) ++at;
        return !out.empty();
    };
    std::u16string label, spec;
    while (at < kMaxFilterChars && next(label) && next(spec)) {
        FileType type{label, {}};
        size_t start = 0;
        // A start equal to the size is still allowed: after a trailing ';' it yields an empty
        // piece, which is skipped like the one in "a;;b".
        while (start <= spec.size()) {
            size_t end = spec.find(u';', start);
            std::u16string one = spec.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            while (!one.empty() && one.front() == u' ') one.erase(0, 1);
            if (!one.empty()) type.patterns.push_back(one);
            if (end == std::u16string::npos) break;
            start = end + 1;
        }
        types.push_back(std::move(type));
    }
    return types;
}

// The failure value has all its bits set, the directory bit included, so without the first test a
// missing path would count as a folder.
bool isDirectory(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
bool exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The folder must not be empty, since its last character is read. A root such as "C:\" already
// ends in a backslash and gets no second one.
std::u16string joined(const std::u16string& folder, std::u16string_view name) {
    return folder.back() == u'\\' ? folder + std::u16string(name) : folder + u"\\" + std::u16string(name);
}

// "C:\data\a.txt" gives "C:\data", and "C:\data" gives "C:\" with its backslash kept. The root
// gives itself, so a loop that climbs with this needs its own end.
std::u16string parentOf(const std::u16string& path) {
    size_t cut = path.find_last_of(u'\\');
    if (cut == std::u16string::npos) return path;
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

// A name a user may type: no character Windows refuses in a file name.
bool validName(std::u16string_view name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c < 32 || c == u'<' || c == u'>' || c == u'|' || c == u'"' || c == u'/') return false;
        // A colon is allowed only as the second character, after a drive letter. Backslashes pass,
        // because callers hand in whole paths as well as bare names.
        if (c == u':' && i != 1) return false;
    }
    return true;
}

// Lists either the folders or the files matching one pattern, without "." and "..". The names come
// in the order of the search, so fillList sorts them; a search that finds nothing gives an empty
// list.
std::vector<std::u16string> find(const std::u16string& folder, const std::u16string& pattern, bool directories) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(joined(folder, pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::u16string name = data.cFileName;
        bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (name != u"." && name != u".." && directory == directories) names.push_back(name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return names;
}

// Tells the Explorer hook's child of an event and does nothing when there is no child. The result
// slot is cleared first, so that accept() cannot take an answer left from an earlier notification
// for a refusal of CDN_FILEOK.
void notifyHook(FileDialog& state, UINT code) {
    if (!state.child) return;
    OFNOTIFYW notify{{state.dialog, 0, code}, state.ofn, state.ofn->lpstrFile};
    SetWindowLongPtrW(state.child, DWLP_MSGRESULT, 0);
    SendMessageW(state.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

void fillFolders(FileDialog& state) {
    HWND combo = GetDlgItem(state.dialog, cmb2);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> chain;
    // Climbs from the folder to its root: "C:\data\archive", "C:\data", "C:\". The length test
    // ends the loop, because parentOf() of a root is the root again. After the reversal the
    // current folder is the last entry, which is the one selected.
    for (std::u16string at = state.folder;; at = parentOf(at)) {
        chain.push_back(at);
        if (at.size() <= 3) break;
    }
    std::reverse(chain.begin(), chain.end());
    for (const auto& path : chain) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
    SendMessageW(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

// Shows folders in square brackets ahead of the files; listChanged() tells the two apart by those
// brackets.
void fillList(FileDialog& state) {
    HWND list = GetDlgItem(state.dialog, lst1);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> folders = find(state.folder, u"*", true);
    std::sort(folders.begin(), folders.end(), [](auto& a, auto& b) { return compareNoCase(a, b) < 0; });
    for (const auto& name : folders) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((u"[" + name + u"]").c_str()));
    std::vector<std::u16string> patterns;
    // A typed wildcard wins over the chosen type's patterns; with no types at all, every file is
    // listed.
    if (!state.pattern.empty()) patterns = {state.pattern};
    else if (state.type < state.types.size()) patterns = state.types[state.type].patterns;
    else patterns = {u"*.*"};
    // A file may match several patterns of a type, as "a.txt" does for "*.txt;a*", but is listed
    // once.
    std::vector<std::u16string> files;
    for (const auto& pattern : patterns)
        for (auto& name : find(state.folder, pattern, false))
            if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return compareNoCase(a, b) < 0; });
    for (const auto& name : files) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// The folder is set first because both fills read it, and the hook is told last, when the controls
// already show the new folder. A typed wildcard stays in force across the change.
void changeFolder(FileDialog& state, const std::u16string& folder) {
    state.folder = folder;
    fillFolders(state);
    fillList(state);
    notifyHook(state, CDN_FOLDERCHANGE);
}

// Text beyond 519 characters is cut off by the buffer.
std::u16string itemText(HWND dialog, int id) {
    WCHAR text[MAX_PATH * 2];
    GetDlgItemTextW(dialog, id, text, MAX_PATH * 2);
    return text;
}

int ask(FileDialog& state, const std::u16string& text, UINT type) { return MessageBoxW(state.dialog, text.c_str(), state.title.c_str(), type); }

// The chosen path into the caller's buffers; false when it does not fit.
bool handBack(FileDialog& state, const std::u16string& path) {
    OPENFILENAMEW& ofn = *state.ofn;
    // The buffer must hold the terminator too: "C:\data\report.txt" has 18 characters and needs
    // nMaxFile of at least 19.
    if (ofn.nMaxFile < path.size() + 1) {
        // The caller learns the size it needs from the first character of its buffer, capped at
        // 65535 as that is all one character can hold.
        if (ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
        setExtendedError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::copy(path.begin(), path.end(), ofn.lpstrFile);
    ofn.lpstrFile[path.size()] = 0;
    // For "C:\data\report.txt" the name starts at 8 and the extension at 15, one past the dot. A
    // dot before the name belongs to a folder and is ignored, which leaves nFileExtension 0. With
    // no backslash, npos + 1 wraps to 0.
    size_t name = path.find_last_of(u'\\') + 1;
    size_t dot = path.find_last_of(u'.');
    ofn.nFileOffset = static_cast<WORD>(name);
    ofn.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= name ? dot + 1 : 0);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // A title that is too long is cut to fit with its terminator; unlike the full path, this
        // is no failure.
        size_t n = std::min<size_t>(path.size() - name, ofn.nMaxFileTitle - 1);
        std::copy_n(path.begin() + static_cast<std::ptrdiff_t>(name), n, ofn.lpstrFileTitle);
        ofn.lpstrFileTitle[n] = 0;
    }
    if (!state.types.empty()) ofn.nFilterIndex = static_cast<DWORD>(state.type + 1);
    // Both flags are cleared first so that they report this choice. OFN_READONLY is also an input,
    // and would otherwise stay set after the box was unchecked.
    ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (IsDlgButtonChecked(state.dialog, chx1) == BST_CHECKED) ofn.Flags |= OFN_READONLY;
    std::u16string_view extension = ofn.nFileExtension ? std::u16string_view(path).substr(ofn.nFileExtension) : std::u16string_view();
    // A name without an extension also counts as different from a default such as "txt".
    if (state.hasDefaultExtension && !equalsNoCase(extension, state.defaultExtension)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    return true;
}

// OK: the typed name checked as the flags ask; the dialog stays on a refusal.
void accept(FileDialog& state) {
    // The order matters: wildcards and folders only change the list, the default extension settles
    // the final path, and the existence checks and questions then apply to that path. The returns
    // before handBack() leave the dialog open for another try.
    OPENFILENAMEW& ofn = *state.ofn;
    // An old-style hook may have changed the caller's default extension.
    if (!state.extensionFromHook) {
        state.hasDefaultExtension = ofn.lpstrDefExt != nullptr;
        state.defaultExtension = wideView(ofn.lpstrDefExt);
    }
    std::u16string typed = itemText(state.dialog, edt1);
    while (!typed.empty() && typed.back() == u' ') typed.pop_back();
    if (typed.empty()) return;
    // A bare wildcard such as "*.log" filters the current folder instead of naming a file.
    if (typed.find_first_of(u"*?") != std::u16string::npos && typed.find(u'\\') == std::u16string::npos) {
        state.pattern = typed;
        fillList(state);
        return;
    }
    // Both "C:\x" and "\x" stand on their own; other names are taken relative to the folder shown.
    bool absolute = typed.size() >= 2 && (typed[1] == u':' || typed[0] == u'\\');
    auto full = canonicalWindowsPath(absolute ? typed : joined(state.folder, typed));
    if (!validName(typed) || !full) {
        ask(state, typed + u"\nThe file name is not valid.", MB_OK | MB_ICONWARNING);
        return;
    }
    // Typing a folder's name opens it, and the field is emptied for the file name to come.
    if (isDirectory(*full)) {
        SetDlgItemTextW(state.dialog, edt1, u"");
        changeFolder(state, *full);
        return;
    }
    std::u16string path = *full;
    size_t name = path.find_last_of(u'\\') + 1;
    // With the default "txt", "notes" becomes "notes.txt", unless a file called just "notes"
    // exists. The search for a dot starts at the name, so one in a folder name doesn't count.
    if (!state.defaultExtension.empty() && path.find(u'.', name) == std::u16string::npos && !exists(path))
        path += u"." + state.defaultExtension;
    std::u16string shown = path.substr(name);
    if ((ofn.Flags & OFN_PATHMUSTEXIST) && !isDirectory(parentOf(path))) {
        ask(state, shown + u"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return;
    }
    // Looked up after the default extension was added, so the checks and questions below concern
    // the path that will be returned.
    bool present = exists(path);
    if (!present && (ofn.Flags & OFN_FILEMUSTEXIST)) {
        ask(state, shown + u"\nFile not found.\nPlease verify the correct file name was given.", MB_OK | MB_ICONWARNING);
        return;
    }
    if (present && state.save && (ofn.Flags & OFN_OVERWRITEPROMPT) &&
        ask(state, shown + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (!present && (ofn.Flags & OFN_CREATEPROMPT) &&
        ask(state, shown + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Another name can't be relied on to fit, so the dialog closes. handBack() has set the error,
    // and accepted stays false, so the caller gets FALSE.
    if (!handBack(state, path)) {
        EndDialog(state.dialog, IDABORT);
        return;
    }
    // Sent after handBack(), so that the hook finds the chosen path in lpstrFile. A nonzero
    // DWLP_MSGRESULT keeps the dialog open, with the current directory unchanged.
    notifyHook(state, CDN_FILEOK);
    if (state.child && GetWindowLongPtrW(state.child, DWLP_MSGRESULT) != 0) return;  // the hook refused the name
    if (!(ofn.Flags & OFN_NOCHANGEDIR)) setCurrentDirectory(parentOf(path));
    state.accepted = true;
    EndDialog(state.dialog, IDOK);
}

// A combo box with no selection answers -1, which becomes a huge size_t and is turned away by the
// range check. The typed wildcard is cleared, as it would hide the new type's patterns, and
// nFilterIndex is updated before the hook hears of the change.
void selectType(FileDialog& state, size_t type) {
    if (type >= state.types.size()) return;
    state.type = type;
    state.pattern.clear();
    state.ofn->nFilterIndex = static_cast<DWORD>(type + 1);
    fillList(state);
    notifyHook(state, CDN_TYPECHANGE);
}

// A scripted answer, entered as a user would: the type, the name, then OK.
void applyAnswer(FileDialog& state) {
    if (state.answer.cancel) {
        SendMessageW(GetDlgItem(state.dialog, IDCANCEL), BM_CLICK, 0, 0);
        return;
    }
    // The scripted type counts from 1; 0 or a number past the list leaves the current type.
    if (state.answer.fileType > 0 && state.answer.fileType <= state.types.size()) {
        SendDlgItemMessageW(state.dialog, cmb1, CB_SETCURSEL, state.answer.fileType - 1, 0);
        // Setting the selection from code sends no CBN_SELCHANGE, so the notification is sent by
        // hand to make selectType() run.
        SendMessageW(state.dialog, WM_COMMAND, commandOf(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(state.dialog, cmb1)));
    }
    SetDlgItemTextW(state.dialog, edt1, state.answer.fileName.c_str());
    SendMessageW(GetDlgItem(state.dialog, IDOK), BM_CLICK, 0, 0);
}

// A double click on a folder opens it, a single click on a file copies its name to the name field,
// and a double click on a file also accepts it. A single click on a folder does nothing.
void listChanged(FileDialog& state, WORD code) {
    HWND list = GetDlgItem(state.dialog, lst1);
    LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    // Two characters more than MAX_PATH, for the brackets around a folder's name.
    WCHAR text[MAX_PATH + 2];
    if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text)) <= 0) return;
    std::u16string item = text;
    bool folder = item.size() > 2 && item.front() == u'[' && item.back() == u']';
    if (code == LBN_DBLCLK && folder) {
        changeFolder(state, joined(state.folder, item.substr(1, item.size() - 2)));
    } else if (code == LBN_SELCHANGE && !folder) {
        SetDlgItemTextW(state.dialog, edt1, item.c_str());
        notifyHook(state, CDN_SELCHANGE);
    } else if (code == LBN_DBLCLK) {
        SetDlgItemTextW(state.dialog, edt1, item.c_str());
        accept(state);
    }
}

// Stands between the window system and the caller's hook. At WM_INITDIALOG it swaps its own state
// pointer for the OPENFILENAMEW the hook expects. Messages that arrive before then find no entry
// and never reach the hook.
INT_PTR hookTrampoline(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<FileDialog*>(lParam);
        hookDialogs[child] = state;
        return static_cast<INT_PTR>(state->ofn->lpfnHook(child, message, wParam, reinterpret_cast<LPARAM>(state->ofn)));
    }
    auto found = hookDialogs.find(child);
    if (found == hookDialogs.end()) return FALSE;
    // Copied out before the erase, which makes the iterator invalid; the hook still receives
    // WM_NCDESTROY.
    LPOFNHOOKPROC hook = found->second->ofn->lpfnHook;
    if (message == WM_NCDESTROY) hookDialogs.erase(found);
    return static_cast<INT_PTR>(hook(child, message, wParam, lParam));
}

// Needs OFN_EXPLORER, OFN_ENABLEHOOK and a hook function together. If the child can't be created,
// the dialog carries on without it and notifyHook() stays silent.
void createHookDialog(FileDialog& state) {
    OPENFILENAMEW& ofn = *state.ofn;
    if (!(ofn.Flags & OFN_EXPLORER) || !(ofn.Flags & OFN_ENABLEHOOK) || !ofn.lpfnHook) return;
    LPARAM self = reinterpret_cast<LPARAM>(&state);
    if (ofn.Flags & OFN_ENABLETEMPLATE)
        state.child = CreateDialogParamW(ofn.hInstance, ofn.lpTemplateName, state.dialog, hookTrampoline, self);
    else {
        state.childTemplate = emptyChildTemplate();
        state.child = CreateDialogIndirectParamW(ofn.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(state.childTemplate.data()), state.dialog,
                                                 hookTrampoline, self);
    }
    if (!state.child) return;
    // The child's items go below the standard ones: the dialog grows by its height.
    RECT dialogRect, childRect, client;
    // All three sizes are taken before anything moves, because the child goes at the old client
    // bottom. With a client 300 pixels high and a child of 80, the child sits at y = 300 and the
    // dialog grows by 80.
    GetWindowRect(state.dialog, &dialogRect);
    GetClientRect(state.dialog, &client);
    GetWindowRect(state.child, &childRect);
    int childHeight = childRect.bottom - childRect.top;
    SetWindowPos(state.child, nullptr, 0, client.bottom, client.right, childHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(state.dialog, nullptr, 0, 0, dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top + childHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(state.child, SW_SHOW);
}

// Runs inside WM_INITDIALOG. The state pointer is stored first, since dialogProcedure needs it for
// the messages these steps cause. The hook's child is made after the lists are filled, so
// CDN_INITDONE finds a complete dialog.
void initialise(FileDialog& state, HWND dialog) {
    state.dialog = dialog;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    HWND types = GetDlgItem(dialog, cmb1);
    for (const auto& type : state.types) SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.label.c_str()));
    SendMessageW(types, CB_SETCURSEL, state.type, 0);
    std::u16string initial = state.ofn->lpstrFile ? std::u16string(wideView(state.ofn->lpstrFile)) : std::u16string();
    // Only the part after the last backslash is shown; without one, npos + 1 wraps to 0 and the
    // whole text is used.
    SetDlgItemTextW(dialog, edt1, initial.substr(initial.find_last_of(u'\\') + 1).c_str());
    if (state.ofn->Flags & OFN_READONLY) CheckDlgButton(dialog, chx1, BST_CHECKED);
    state.folder = state.folder.empty() ? currentDirectory() : state.folder;
    fillFolders(state);
    fillList(state);
    createHookDialog(state);
    notifyHook(state, CDN_INITDONE);
    // Posted and not sent, so that the answer is entered after initialisation has finished.
    if (takeCommonDialogAnswer(state.answer)) PostMessageW(dialog, kApplyAnswer, 0, 0);
}

// A text into a hook's buffer of `size` characters; the answer is the size
// it needs with its terminator, whether it fit or not.
LRESULT answerText(const std::u16string& text, WPARAM size, LPARAM buffer) {
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    // A null buffer or a size of 0 just asks for the length. "C:\data" answers 8; a buffer of 4
    // characters receives "C:\" and the terminator.
    if (out && size > 0) {
        size_t n = std::min<size_t>(text.size(), size - 1);
        std::copy_n(text.begin(), n, out);
        out[n] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// What a hook asks of the dialog (CDM_ messages sent to its parent).
LRESULT hookRequest(FileDialog& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case CDM_GETSPEC: return answerText(itemText(state.dialog, edt1), wParam, lParam);
        case CDM_GETFOLDERPATH: return answerText(state.folder, wParam, lParam);
        case CDM_GETFILEPATH: {
            std::u16string typed = itemText(state.dialog, edt1);
            bool absolute = typed.size() >= 2 && (typed[1] == u':' || typed[0] == u'\\');
            auto full = canonicalWindowsPath(absolute ? typed : joined(state.folder, typed));
            return full ? answerText(*full, wParam, lParam) : -1;
        }
        case CDM_SETCONTROLTEXT: return SetDlgItemTextW(state.dialog, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        case CDM_HIDECONTROL: return ShowWindow(GetDlgItem(state.dialog, static_cast<int>(wParam)), SW_HIDE), TRUE;
        case CDM_SETDEFEXT:
            state.defaultExtension = wideView(reinterpret_cast<LPCWSTR>(lParam));
            state.hasDefaultExtension = lParam != 0;
            // Keeps accept() from reading lpstrDefExt again and overwriting the hook's extension.
            state.extensionFromHook = true;
            return TRUE;
        default: return 0;
    }
}

bool oldStyleHook(const OPENFILENAMEW& ofn) {
    return (ofn.Flags & OFN_ENABLEHOOK) && !(ofn.Flags & OFN_EXPLORER) && ofn.lpfnHook;
}

// The state arrives in lParam at WM_INITDIALOG and is read from DWLP_USER afterwards; messages
// before that find it null and are left to the default handling.
INT_PTR dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto& state = *reinterpret_cast<FileDialog*>(lParam);
        initialise(state, dialog);
        SetFocus(GetDlgItem(dialog, edt1));  // where a user starts: the name
        // The hook's answer is not used here. FALSE is returned so that the focus set just above
        // stays on the name field.
        if (oldStyleHook(*state.ofn)) state.ofn->lpfnHook(dialog, message, wParam, reinterpret_cast<LPARAM>(state.ofn));
        return FALSE;
    }
    auto* state = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!state) return FALSE;
    // The private message for scripted answers is kept from the hook, which could otherwise
    // swallow it.
    if (oldStyleHook(*state->ofn) && message != kApplyAnswer &&
        state->ofn->lpfnHook(dialog, message, wParam, lParam) != 0)
        return TRUE;
    if (message == kApplyAnswer) {
        applyAnswer(*state);
        return TRUE;
    }
    if (message >= CDM_GETSPEC && message <= CDM_SETDEFEXT) {
        // A dialog procedure's return value only says that the message was handled; the sender's
        // actual answer travels in DWLP_MSGRESULT.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, hookRequest(*state, message, wParam, lParam));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
        case IDOK: accept(*state); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case pshHelp:
            // Help is announced both ways: to the Explorer child, if there is one, and to the
            // owner window.
            notifyHook(*state, CDN_HELP);
            sendHelpMessage(state->ofn->hwndOwner, dialog, reinterpret_cast<LPARAM>(state->ofn));
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE) selectType(*state, static_cast<size_t>(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0)));
            return TRUE;
        case cmb2:
            if (code == CBN_SELCHANGE) {
                LRESULT at = SendDlgItemMessageW(dialog, cmb2, CB_GETCURSEL, 0, 0);
                WCHAR path[MAX_PATH];
                // The entries are full paths, so the selected text is the new folder as it stands.
                if (at >= 0 && SendDlgItemMessageW(dialog, cmb2, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(path)) > 0)
                    changeFolder(*state, path);
            }
            return TRUE;
        case lst1:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) listChanged(*state, code);
            return TRUE;
        default: return FALSE;
    }
}

std::vector<BYTE> layout(const FileDialog& state) {
    DWORD flags = state.ofn->Flags;
    // The order is the tab order, and an access key on a label moves to the control after it, so
    // each label must stay directly before its field.
    std::vector<LayoutItem> items = {
        {SS_LEFT, 7, 7, 40, 8, stc4, u"Static", dx::interfaceText(u"Look &in:")},
        {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 50, 5, 170, 100, cmb2, u"ComboBox", u""},
        {LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 22, 266, 88, lst1, u"ListBox", u""},
        {SS_LEFT, 7, 120, 50, 8, stc3, u"Static", dx::interfaceText(u"File &name:")},
        {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 62, 118, 150, 12, edt1, u"Edit", u""},
        {SS_LEFT, 7, 136, 53, 8, stc2, u"Static", dx::interfaceText(u"Files of &type:")},
        {CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 62, 134, 150, 100, cmb1, u"ComboBox", u""},
        {BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 222, 117, 50, 14, IDOK, u"Button", dx::interfaceText(state.save ? u"&Save" : u"&Open")},
        {WS_TABSTOP, 222, 133, 50, 14, IDCANCEL, u"Button", dx::interfaceText(u"Cancel")},
    };
    short bottom = 150;
    if (!(flags & OFN_HIDEREADONLY)) items.push_back({BS_AUTOCHECKBOX | WS_TABSTOP, 62, 151, 100, 10, chx1, u"Button", dx::interfaceText(u"Open as &read-only")});
    if (flags & OFN_SHOWHELP) items.push_back({WS_TABSTOP, 222, 149, 50, 14, pshHelp, u"Button", dx::interfaceText(u"&Help")});
    // The read-only box ends at 161 and the Help button at 163, so either one needs the taller
    // dialog.
    if (!(flags & OFN_HIDEREADONLY) || (flags & OFN_SHOWHELP)) bottom = 166;
    return dialogTemplate(280, bottom, state.title, items);
}

// Accepts the current size and the sizes of older forms of the structure; run() refuses anything
// else before reading further fields.
bool validStructSize(DWORD size) {
    return size == sizeof(OPENFILENAMEW) || size == OPENFILENAME_SIZE_VERSION_400W || size == OPENFILENAME_SIZE_32BIT_400W ||
           size == OPENFILENAME_SIZE_32BIT_500W;
}

// Checks the caller's structure, works out the starting type, pattern and folder, then runs the
// dialog. The error is cleared first, so a plain cancel returns FALSE with error 0.
BOOL run(LPOPENFILENAMEW ofn, bool save) {
    setExtendedError(0);
    if (!ofn || !validStructSize(ofn->lStructSize)) {
        setExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        setExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FileDialog state;
    state.ofn = ofn;
    state.save = save;
    state.hasDefaultExtension = ofn->lpstrDefExt != nullptr;
    state.defaultExtension = wideView(ofn->lpstrDefExt);
    state.title = ofn->lpstrTitle ? std::u16string(wideView(ofn->lpstrTitle)) : std::u16string(dx::interfaceText(save ? u"Save As" : u"Open"));
    state.types = parseFilter(ofn->lpstrFilter);
    // An index of 2 becomes position 1; 0 or an index past the list falls back to the first type.
    state.type = ofn->nFilterIndex > 0 && ofn->nFilterIndex <= state.types.size() ? ofn->nFilterIndex - 1 : 0;
    // The search for the terminator stops at nMaxFile, so an unterminated buffer isn't read past
    // its end.
    std::u16string initial(ofn->lpstrFile, std::find(ofn->lpstrFile, ofn->lpstrFile + ofn->nMaxFile, u'\0'));
    // A bare wildcard name ("*.ps") starts the dialog on that pattern, as
    // older programs open it; wildcards anywhere else make no file name.
    const bool spec = initial.find_first_of(u"*?") != std::u16string::npos;
    const bool bareSpec = spec && initial.find_first_of(u"\\/:<>|\"") == std::u16string::npos;
    // An empty name is fine and "*.ps" is a pattern, but "C:\*.ps" and "a|b" are refused before a
    // window appears.
    if (!initial.empty() && (spec ? !bareSpec : !validName(initial))) {
        setExtendedError(FNERR_INVALIDFILENAME);
        return FALSE;
    }
    if (bareSpec) state.pattern = initial;
    // An existing lpstrInitialDir wins over the folder in the initial name. If neither gives one,
    // initialise() uses the current directory.
    if (ofn->lpstrInitialDir && isDirectory(std::u16string(wideView(ofn->lpstrInitialDir)))) {
        state.folder = *canonicalWindowsPath(wideView(ofn->lpstrInitialDir));
    } else if (initial.find(u'\\') != std::u16string::npos) {
        auto full = canonicalWindowsPath(initial);
        if (full && isDirectory(parentOf(*full))) state.folder = parentOf(*full);
    }
    std::vector<BYTE> dialogBytes = layout(state);
    // Returns only when the dialog has closed, so the state and template bytes on this stack
    // outlive the window.
    INT_PTR result = DialogBoxIndirectParamW(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(dialogBytes.data()), ofn->hwndOwner,
                                             dialogProcedure, reinterpret_cast<LPARAM>(&state));
    if (result == -1) setExtendedError(CDERR_DIALOGFAILURE);
    return state.accepted ? TRUE : FALSE;
}

}  // namespace
}  // namespace dx::comdlg

DX_API BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) noexcept {
    // The function is noexcept, so an escaping exception would end the program; whatever is thrown
    // becomes FALSE with an error code.
    try {
        return dx::comdlg::run(lpofn, false);
    } catch (...) {
        dx::comdlg::setExtendedError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
}

DX_API BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) noexcept {
    try {
        // Saving changes the default title, the label of the OK button and whether
        // OFN_OVERWRITEPROMPT is heeded.
        return dx::comdlg::run(lpofn, true);
    } catch (...) {
        dx::comdlg::setExtendedError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
}

// Answers 0 when the name was copied, -1 when there is none, as for "C:\data\", and otherwise the
// size needed. "C:\data\report.txt" with a null or short buffer gives 11: ten characters and the
// terminator.
DX_API short GetFileTitleW(LPCWSTR lpszFile, LPWSTR buf, WORD cchSize) noexcept {
    if (!lpszFile) return -1;
    std::u16string_view path = dx::wideView(lpszFile);
    std::u16string_view name = path.substr(path.find_last_of(u"\\:") == std::u16string_view::npos ? 0 : path.find_last_of(u"\\:") + 1);
    if (name.empty()) return -1;
    if (!buf || cchSize < name.size() + 1) return static_cast<short>(name.size() + 1);
    std::copy(name.begin(), name.end(), buf);
    buf[name.size()] = 0;
    return 0;
}
