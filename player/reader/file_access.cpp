#include "reader/file_access.h"

#include "reader/player_context.h"

#include <win/errors.h>
#include <win/handleapi.h>

#include <cstring>

namespace player {

HANDLE jpOpenFile(PlayerContext& ctx, LPCSTR path, bool write) {
    const DWORD access = write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const DWORD share = write ? 0 : FILE_SHARE_READ;
    const DWORD disposition = write ? OPEN_ALWAYS : OPEN_EXISTING;
    HANDLE file = path ? CreateFileA(path, access, share, nullptr, disposition,
                                     FILE_FLAG_RANDOM_ACCESS | FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) ctx.fail();
    return file;
}

int jpReadExact(HANDLE file, void* buffer, DWORD length) {
    DWORD moved = 0;
    return ReadFile(file, buffer, length, &moved, nullptr) && moved == length ? 0 : 1;
}

int jpWriteExact(HANDLE file, const void* buffer, DWORD length) {
    DWORD moved = 0;
    return WriteFile(file, buffer, length, &moved, nullptr) && moved == length ? 0 : 1;
}

int jpSeek(HANDLE file, const PlayerContext* ctx, std::int64_t distance, DWORD method) {
    if (ctx && method == FILE_BEGIN) {
        if (distance < 0 || static_cast<std::uint64_t>(distance) > INT64_MAX - ctx->journalBase) return 1;
        distance += static_cast<std::int64_t>(ctx->journalBase);
    }
    LARGE_INTEGER move;
    move.QuadPart = distance;
    return SetFilePointerEx(file, move, nullptr, method) ? 0 : 1;
}

std::int64_t jpTell(HANDLE file, const PlayerContext* ctx) {
    LARGE_INTEGER zero, at;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(file, zero, &at, FILE_CURRENT)) return -1;
    const std::int64_t base = ctx ? static_cast<std::int64_t>(ctx->journalBase) : 0;
    return at.QuadPart >= base ? at.QuadPart - base : -1;
}

bool jpDeleteFile(LPCSTR path) {
    if (!path || DeleteFileA(path)) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void jpCloseFile(HANDLE file) {
    if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool jpTempFileName(LPCSTR prefix, LPSTR out) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH) return false;
    char name[MAX_PATH] = {};
    if (GetTempFileNameA(folder, prefix, 0, name) == 0) return false;
    std::memcpy(out, name, MAX_PATH);
    return true;
}

}  // namespace player
