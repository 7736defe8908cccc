// Opening, finishing and dropping the file-mode journal.
#include "job/journal_file.h"

#include <finishing/private_heap.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/sync.h>

#include <atomic>
#include <cstring>
#include <string_view>

namespace jf {
namespace {

// A few names are tried when another writer holds one.
constexpr int kNameAttempts = 16;
// The suffix takes 2 + 8 + 1 + 8 + 4 = 23 characters and the terminating null makes 24, so the
// count is exact. newFileName does no bounds check: a longer suffix needs a larger value here.
constexpr DWORD kSuffixChars = 24;  // ".~" + 8 hex + "-" + 8 hex + ".tmp" with room

// Shared by every job in the process. The atomic increment gives two threads different numbers, so
// they do not compete for one name.
std::atomic<DWORD> fileCounter{0};

std::size_t textLength(const WCHAR* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Writes exactly eight digits, highest first and with leading zeros (0x1A2B becomes 00001A2B), and
// answers the position after them. It writes no terminator.
WCHAR* appendHex(WCHAR* at, DWORD value) {
    for (int shift = 28; shift >= 0; shift -= 4) *at++ = u"0123456789ABCDEF"[(value >> shift) & 0xF];
    return at;
}

// "<journal path>.~<process>-<counter>.tmp": in the journal's folder, named
// for this process and this attempt.
WCHAR* newFileName(const WCHAR* journalPath, std::size_t length, DWORD counter) {
    auto* name = static_cast<WCHAR*>(jfHeapAlloc((length + kSuffixChars) * sizeof(WCHAR)));
    if (name == nullptr) return nullptr;
    std::memcpy(name, journalPath, length * sizeof(WCHAR));
    WCHAR* at = name + length;
    *at++ = u'.';
    *at++ = u'~';
    at = appendHex(at, GetCurrentProcessId());
    *at++ = u'-';
    at = appendHex(at, counter);
    for (const char16_t c : std::u16string_view(u".tmp")) *at++ = c;
    *at = 0;
    return name;
}

void closeFile(JfJobState& state) {
    if (state.journalFile != nullptr) CloseHandle(state.journalFile);
    state.journalFile = nullptr;
}

// Releases only the string; the file on disk stays.
void forgetName(JfJobState& state) {
    if (state.journalTempPath != nullptr) jfHeapFree(state.journalTempPath);
    state.journalTempPath = nullptr;
}

}  // namespace

bool openJournalFile(JfJobState& state) noexcept {
    // A state holds one journal file at a time, so one left from an earlier open is closed and
    // deleted first.
    discardJournalFile(state);
    if (state.journalPath == nullptr) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return false;
    }
    const std::size_t length = textLength(state.journalPath);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        WCHAR* name = newFileName(state.journalPath, length, ++fileCounter);
        if (name == nullptr) {
            SetLastError(ERROR_OUTOFMEMORY);
            return false;
        }
        // CREATE_NEW fails on an existing name instead of truncating it, so another writer's file
        // is never overwritten.
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            state.journalFile = file;
            state.journalTempPath = name;
            return true;
        }
        // Read before the name is freed, because a later call may change the last error.
        const DWORD error = GetLastError();
        jfHeapFree(name);
        // Only a taken name is worth another attempt; a missing folder or denied access would fail
        // the same way each time.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            SetLastError(error);
            return false;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return false;
}

bool commitJournalFile(JfJobState& state) noexcept {
    if (state.journalTempPath == nullptr || state.journalPath == nullptr) {
        discardJournalFile(state);
        return true;
    }
    // The handle was opened without sharing, so the move would fail while it is open.
    closeFile(state);
    if (!MoveFileExW(state.journalTempPath, state.journalPath, MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        discardJournalFile(state);
        SetLastError(error);
        return false;
    }
    // The name no longer belongs to this job's file. Forgetting it keeps a later discard from
    // deleting by that name.
    forgetName(state);
    return true;
}

void discardJournalFile(JfJobState& state) noexcept {
    closeFile(state);
    if (state.journalTempPath != nullptr) DeleteFileW(state.journalTempPath);
    forgetName(state);
}

}  // namespace jf
