// WinHelpW and the record of every help request. Nothing is displayed: the
// request is kept, and the file is looked for so a missing help file fails
// as it would with a viewer.
#include "dx/help.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/help.h"

#include <mutex>

namespace {

std::mutex helpLock;
std::vector<dx::HelpRecord> records;

constexpr size_t kMaxPairs = 4096;  // a help table never holds more; a table without its end stops here

bool isFile(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The help file of "file::/topic.htm>window": the part before either mark.
std::u16string fileOf(std::u16string_view given) {
    size_t end = std::min(given.find(u"::"), given.find(u'>'));
    return std::u16string(given.substr(0, end));
}

bool findFile(std::u16string name) {
    if (name.empty()) return false;
    bool bare = name.find_first_of(u"\\/:") == std::u16string::npos;
    if (!bare) return isFile(name);
    for (std::u16string folder : {dx::currentDirectory(), std::u16string(dx::kWindowsDirectory), std::u16string(dx::kSystemDirectory)}) {
        if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
        if (isFile(folder + name)) return true;
    }
    return false;
}

std::vector<DWORD> pairsOf(UINT command, ULONG_PTR data, bool html) {
    bool hasPairs = html ? (command == HH_TP_HELP_WM_HELP || command == HH_TP_HELP_CONTEXTMENU)
                         : (command == HELP_WM_HELP || command == HELP_CONTEXTMENU);
    std::vector<DWORD> pairs;
    auto* table = reinterpret_cast<const DWORD*>(data);
    if (!hasPairs || !table) return pairs;
    for (size_t i = 0; i < kMaxPairs && table[2 * i] != 0; ++i) {
        pairs.push_back(table[2 * i]);
        pairs.push_back(table[2 * i + 1]);
    }
    return pairs;
}

}  // namespace

namespace dx {

std::vector<HelpRecord> helpRecords() {
    std::lock_guard guard(helpLock);
    return records;
}

void clearHelpRecords() {
    std::lock_guard guard(helpLock);
    records.clear();
}

bool recordHelpRequest(bool html, HWND window, const WCHAR* file, UINT command, ULONG_PTR data) {
    std::u16string given(wideView(file));
    bool closing = html ? command == HH_CLOSE_ALL : command == HELP_QUIT;
    bool found = closing || findFile(fileOf(given));
    std::vector<DWORD> pairs = pairsOf(command, data, html);
    {
        std::lock_guard guard(helpLock);
        records.push_back({html, window, given, command, data, std::move(pairs), found});
    }
    if (!found) SetLastError(ERROR_FILE_NOT_FOUND);
    return found;
}

}  // namespace dx

DX_API BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) noexcept {
    try {
        return dx::recordHelpRequest(false, hWndMain, lpszHelp, uCommand, dwData) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
