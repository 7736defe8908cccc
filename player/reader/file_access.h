// The player's file layer. Offsets given with a PlayerContext are journal
// offsets (from the journal's base inside its file); positions are 64-bit,
// so a journal may end a file of any size.
#pragma once

#include <win/files.h>

#include <cstdint>

namespace player {

struct PlayerContext;

// Opens an 8-bit path for reading (shared for reading) or for reading and
// writing (exclusive, created when missing). An invalid handle sets error 1.
HANDLE jpOpenFile(PlayerContext& ctx, LPCSTR path, bool write);
// 0 when exactly length bytes moved, else 1.
int jpReadExact(HANDLE file, void* buffer, DWORD length);
int jpWriteExact(HANDLE file, const void* buffer, DWORD length);
// FILE_BEGIN with a context is a journal offset; FILE_CURRENT and FILE_END
// move by the distance as given. 0 on success, 1 on failure.
int jpSeek(HANDLE file, const PlayerContext* ctx, std::int64_t distance, DWORD method);
// The position (a journal offset with a context), -1 on failure.
std::int64_t jpTell(HANDLE file, const PlayerContext* ctx);
// True when the path is null, the file was deleted or was not there.
bool jpDeleteFile(LPCSTR path);
// A null or invalid handle counts as closed.
void jpCloseFile(HANDLE file);
// Creates a fresh temporary file named with the three-letter prefix; its
// path into out (MAX_PATH bytes). False when the temporary folder is unknown.
bool jpTempFileName(LPCSTR prefix, LPSTR out);

}  // namespace player
