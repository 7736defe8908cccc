// Writing to the printer and to the capture; capture files and stored streams.
#include "session_files.h"

#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <string_view>

namespace outhooks {

namespace {

constexpr DWORD kStreamGrowth = 25;

bool fail(SpoolSession* s) {
    s->lastResult = FALSE;
    return false;
}

// A capture that cannot be made or read is told to the user, and the
// document fails: it is never reported as printed.
void reportCaptureFailure(SpoolSession* s) {
    const DWORD error = GetLastError();
    s->services.showError(error);
    fail(s);
    // The box loads its texts: the job's failure keeps the capture's cause.
    SetLastError(error);
}

std::u16string_view nameOf(const SpoolSession* s) { return s->name ? std::u16string_view(s->name) : std::u16string_view(); }

// A named capture is made only as a new file of the name the overlay store
// holds for the next creation (below the printer's overlay directory): no
// record can truncate or replace a file that is already there, or make one
// elsewhere.
HANDLE createNamedCapture(SpoolSession* s) {
    const std::u16string_view name = nameOf(s);
    if (!s->knownFiles || !s->knownFiles->mayCreate(name)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto* copy = static_cast<WCHAR*>(sessionAlloc(s, (name.size() + 1) * sizeof(WCHAR)));
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    name.copy(copy, name.size());
    HANDLE h = CreateFileW(copy, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        sessionFree(s, copy);
        return h;
    }
    s->captureName = copy;
    return h;
}

// A temporary capture goes when its handle closes, also when the job is
// aborted or the process ends: an aborted job leaves no file behind.
HANDLE createTemporaryCapture() {
    WCHAR folder[MAX_PATH + 1] = u".";
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        folder[0] = u'.';
        folder[1] = 0;
    }
    WCHAR path[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder, u"TQK", 0, path) == 0) return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(path);
        SetLastError(error);
    }
    return h;
}

bool appendStream(SpoolSession* s, HANDLE stream) {
    if (s->streamCount == s->streamCapacity) {
        const DWORD capacity = s->streamCapacity + kStreamGrowth;
        auto* grown = static_cast<HANDLE*>(sessionRealloc(s, s->streams, capacity * sizeof(HANDLE)));
        if (!grown) return false;
        s->streams = grown;
        s->streamCapacity = capacity;
    }
    s->streams[s->streamCount++] = stream;
    return true;
}

}  // namespace

bool writeToPrinter(SpoolSession* s, const BYTE* data, DWORD count) noexcept {
    if (count == 0) return true;
    DWORD written = 0;
    const BOOL ok = s->services.writePrinter(s->output, const_cast<BYTE*>(data), count, &written);
    if (ok && written == count) return true;
    return fail(s);
}

bool writeToCapture(SpoolSession* s, const BYTE* data, DWORD count) noexcept {
    if (count == 0) return true;
    DWORD written = 0;
    if (s->capture != INVALID_HANDLE_VALUE && WriteFile(s->capture, data, count, &written, nullptr) && written == count)
        return true;
    // The capture is lost: a named one is removed, as it would be incomplete.
    closeCapture(s, true);
    if (s->name) s->name[0] = 0;
    return fail(s);
}

bool writeData(SpoolSession* s, const BYTE* data, DWORD count) noexcept {
    return s->capturing ? writeToCapture(s, data, count) : writeToPrinter(s, data, count);
}

void closeCapture(SpoolSession* s, bool discard) noexcept {
    if (s->capture != INVALID_HANDLE_VALUE) CloseHandle(s->capture);
    s->capture = INVALID_HANDLE_VALUE;
    if (s->captureName) {
        if (discard) DeleteFileW(s->captureName);
        sessionFree(s, s->captureName);
        s->captureName = nullptr;
    }
    s->captureIsNamed = FALSE;
}

void beginCapture(SpoolSession* s) noexcept {
    // A capture still open is closed first, not leaked.
    closeCapture(s, false);
    const bool named = !nameOf(s).empty();
    s->capture = named ? createNamedCapture(s) : createTemporaryCapture();
    s->captureIsNamed = named;
    s->capturing = TRUE;
    if (s->capture == INVALID_HANDLE_VALUE) reportCaptureFailure(s);
}

void endCapture(SpoolSession* s) noexcept {
    if (!s->capturing) return;
    if (s->capture != INVALID_HANDLE_VALUE) {
        if (s->captureIsNamed) {
            closeCapture(s, false);
        } else if (!appendStream(s, s->capture)) {
            // No room to keep it: the stream is gone, and with it the job's data.
            closeCapture(s, false);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            fail(s);
        }
    }
    s->capture = INVALID_HANDLE_VALUE;
    s->captureIsNamed = FALSE;
    s->capturing = FALSE;
    if (s->name) s->name[0] = 0;
}

bool setName(SpoolSession* s, std::u16string_view text) noexcept {
    const SIZE_T bytes = (text.size() + 1) * sizeof(WCHAR);
    if (s->nameCapacity < bytes) {
        auto* grown = static_cast<WCHAR*>(sessionRealloc(s, s->name, bytes));
        if (!grown) return false;
        s->name = grown;
        s->nameCapacity = static_cast<DWORD>(bytes);
    }
    text.copy(s->name, text.size());
    s->name[text.size()] = 0;
    return true;
}

void dropStream(SpoolSession* s, DWORD index) noexcept {
    CloseHandle(s->streams[index]);
    for (DWORD i = index + 1; i < s->streamCount; ++i) s->streams[i - 1] = s->streams[i];
    --s->streamCount;
}

}  // namespace outhooks
