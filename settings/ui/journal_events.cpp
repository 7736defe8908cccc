#include "ui/journal_events.h"

#include "ui/dc_table.h"
#include "ui/package_programs.h"
#include "ui/printer_facts.h"
#include "ui/rendering_settings.h"
#include <dx/temporary_owners.h>
#include <dx/text.h>
#include <recorder/private_escapes.h>
#include <win/files.h>
#include <win/spooler.h>
#include <win/sync.h>
#include <win/sysinfo.h>

#include <cstring>
#include <string>
#include <vector>

namespace ds {
namespace {

constexpr int kJournalPathBytes = MAX_PATH * sizeof(WCHAR);

// A name sent as its UTF-16 bytes without a terminator; a missing name is
// an empty escape.
void sendName(HDC dc, int escape, LPCWSTR name) {
    const std::u16string_view text = dx::wideView(name);
    ExtEscape(dc, escape, static_cast<int>(text.size() * sizeof(char16_t)), reinterpret_cast<LPCSTR>(text.data()), 0,
              nullptr);
}


// The journal path the recorder holds (JFESC_GETJOURNALPATH), or none.
std::optional<std::u16string> recordedJournalPath(HDC dc) {
    const int size = ExtEscape(dc, jf::JFESC_GETJOURNALPATH, 0, nullptr, 0, nullptr);
    if (size <= 0) return std::nullopt;
    std::vector<char16_t> path(static_cast<std::size_t>(size) / sizeof(char16_t) + 1, u'\0');
    const int read = ExtEscape(dc, jf::JFESC_GETJOURNALPATH, 0, nullptr, size, reinterpret_cast<LPSTR>(path.data()));
    if (read <= 0) return std::nullopt;
    return std::u16string(dx::wideView(path.data()));
}


// ENDDOCPOST: the player prints the journal and deletes it. The journal is
// the player's from its start: it is marked for the player before this
// process drops its own mark, so it is never without a living owner.
int startPlayer(const HostObject& host, const std::u16string& journal) {
    const std::u16string directory = ownModuleDirectory();
    const WCHAR* player = dependentFile(host, kFilePlayer);
    const WCHAR* language = dependentFile(host, kFileLanguage);
    const std::optional<std::u16string> quoted = quotedArgument(journal);
    if (directory.empty() || player == nullptr || language == nullptr || !quoted) return -1;
    const std::u16string tail = u"-j" + *quoted + u" -l" + std::u16string(dx::wideView(language)) + u" -d";
    ProgramStart how;
    how.asUser = false;
    how.hidden = true;
    how.flags = CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS;
    DWORD playerId = 0;
    if (!startPackageProgramLine(host, directory, dx::wideView(player), tail, how, &playerId)) return -1;
    // A player already done has deleted the journal and its marks: there
    // is nothing to mark. This process's mark goes in any case; a journal
    // left unmarked is kept, never taken from a player still at it.
    dx::markTemporaryOwner(journal, playerId);
    dx::dropTemporaryOwner(journal, GetCurrentProcessId());
    return 1;
}

void dropUnplayedJournal(const HostObject& host, const std::u16string& journal) {
    const DWORD why = GetLastError();
    const WCHAR* player = dependentFile(host, kFilePlayer);
    if (DeleteFileW(journal.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) dx::dropTemporaryOwner(journal, 0);
    const std::u16string line = u"DORVAXU: the journal player " + ownModuleDirectory() +
                                (player != nullptr ? std::u16string(dx::wideView(player)) : u"") + u" could not be started (error " +
                                dx::utf8ToUtf16(std::to_string(why)) + u"); the job is not printed and its journal is deleted\n";
    OutputDebugStringW(line.c_str());
}

}  // namespace
}  // namespace ds

extern "C" BOOL dsJournalTempName(WCHAR* buffer) noexcept {
    if (buffer == nullptr) return FALSE;
    WCHAR folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return FALSE;
    // What killed jobs left here goes before a new journal is made.
    dx::removeAbandonedTemporaries(dx::wideView(folder));
    if (GetTempFileNameW(folder, u"TQK", 0, buffer) == 0) return FALSE;
    // Marked as this process's until the player takes it over: a kill
    // from now on leaves a journal the next job knows for abandoned.
    dx::markTemporaryOwner(dx::wideView(buffer), GetCurrentProcessId());
    return TRUE;
}

extern "C" BOOL dsIsFilePort(LPCWSTR serverName) noexcept {
    try {
        std::u16string server(dx::wideView(serverName));
        LPWSTR name = serverName != nullptr ? server.data() : nullptr;
        DWORD needed = 0, count = 0;
        EnumPortsW(name, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer;
        for (int attempt = 0; attempt < 4 && needed > buffer.size(); ++attempt) {
            buffer.assign(needed, 0);
            if (!EnumPortsW(name, 1, buffer.data(), needed, &needed, &count)) continue;
            const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) {
                const std::u16string_view port = dx::wideView(ports[i].pName);
                if (dx::equalsNoCase(port, u"FILE") || dx::equalsNoCase(port, u"FILE:")) return TRUE;
            }
            return FALSE;
        }
    } catch (...) {
    }
    return FALSE;
}

extern "C" DWORD dsJournalToFile(HANDLE printer) noexcept {
    try {
        const std::vector<BYTE> info = ds::printerInfo2(printer);
        if (info.empty()) return 0;
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        if (p->Status & PRINTER_STATUS_PAUSED) return 1;
        return dsIsFilePort(p->pServerName) ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

extern "C" int dsJournalStartDoc(DOCINFOW* doc, HANDLE printer, HDC dc, const ds::HostObject*) noexcept {
    if (ds::escapeSupport(dc, jf::JFESC_QUERYJOURNAL) <= 0 || doc == nullptr) return 1;
    try {
        ds::sendName(dc, jf::JFESC_SETOUTPUTPORT, doc->lpszOutput);
        ds::sendName(dc, jf::JFESC_SETDOCNAME, doc->lpszDocName);
        WCHAR path[MAX_PATH] = {};
        if (!dsJournalTempName(path)) return 1;
        const std::u16string* kept = ds::keepJournalPath(dc, std::u16string(dx::wideView(path)));
        ExtEscape(dc, jf::JFESC_SETJOURNALPATH, ds::kJournalPathBytes, reinterpret_cast<LPCSTR>(path), 0, nullptr);
        const DWORD fileMode = dsJournalToFile(printer);
        ExtEscape(dc, jf::JFESC_SETFILEMODE, sizeof fileMode, reinterpret_cast<LPCSTR>(&fileMode), 0, nullptr);
        // Spooled, the job itself is the journal: it goes into the file.
        if (fileMode == 0) doc->lpszOutput = kept->c_str();
    } catch (...) {
        // Out of memory: the job goes on without a journal of this DC's.
    }
    return 1;
}

extern "C" int dsJournalEndDoc(HDC dc, const ds::HostObject* host, BOOL abort) noexcept {
    if (host == nullptr || ds::escapeSupport(dc, jf::JFESC_QUERYJOURNAL) < 1) return 1;
    try {
        // Only the file made for this DC is ever deleted or handed over,
        // whatever path the recorder was told since.
        const std::optional<std::u16string> journal = ds::journalPathOf(dc);
        if (!journal) return 1;
        const std::optional<std::u16string> recorded = ds::recordedJournalPath(dc);
        if (!recorded || abort) {
            if (DeleteFileW(journal->c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) dx::dropTemporaryOwner(*journal, 0);
            ds::dropJournalPath(dc);
            return 1;
        }
        // The player deletes the journal when it is done. One that cannot
        // be started prints nothing: the journal, which may hold the job's
        // PIN, goes at once, and one line says the job was lost and why.
        const int started = ds::startPlayer(*host, *journal);
        if (started != 1) ds::dropUnplayedJournal(*host, *journal);
        ds::dropJournalPath(dc);
        return started;
    } catch (...) {
        return -1;
    }
}
