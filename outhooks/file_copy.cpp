// Files a record names: opening them for reading, copying them into the job
// and writing their sizes.
#include "session_files.h"

#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <cstdio>
#include <string>

namespace outhooks {

namespace {
constexpr DWORD kCopyBlock = 4096;
}

HANDLE openNamedFile(SpoolSession* s, std::u16string_view name) noexcept {
    // Only a name the store knows is opened, and without a store nothing is. The refusal sets no
    // last error and leaves lastResult alone, so the caller has to act on the returned handle.
    if (!s->knownFiles || !s->knownFiles->knows(name)) return INVALID_HANDLE_VALUE;
    const std::u16string path(name);
    return CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void copyFile(SpoolSession* s, HANDLE file, bool toPrinter) noexcept {
    auto* block = static_cast<BYTE*>(sessionAlloc(s, kCopyBlock));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        s->lastResult = FALSE;
        return;
    }
    // The copy starts at the beginning wherever earlier reads left the file pointer.
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        s->lastResult = FALSE;
    } else {
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, block, kCopyBlock, &got, nullptr)) {
                const DWORD error = GetLastError();
                s->services.showError(error);
                s->lastResult = FALSE;
                break;
            }
            const bool ok = toPrinter ? writeToPrinter(s, block, got) : writeData(s, block, got);
            // A short block means the end of the file. A file of exactly 8192 bytes takes a third
            // read of 0 bytes, which the writers accept as done.
            if (!ok || got < kCopyBlock) break;
        }
    }
    sessionFree(s, block);
}

void writeSizeText(SpoolSession* s, LONGLONG size) noexcept {
    // The longest value, the lowest 64-bit number, takes 20 characters and a NUL.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(size));
    writeData(s, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(length));
}

}  // namespace outhooks
