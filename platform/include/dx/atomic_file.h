// Replacing a file as one step: the new contents go to a fresh file beside
// the old one, are flushed to disk and renamed over it. A reader sees the
// old bytes or the new, never a mix, and a failed write (disk full, a file
// size limit) leaves the old file as it was. Every step is checked.
//
//   dx::AtomicFile file;
//   if (!file.begin(host) || !file.write(data, size) || !file.commit()) -> last error set
//
// An AtomicFile destroyed before commit() removes its new file. A writer
// killed before then leaves it, named "<file>:new-<pid>-XXXXXX": the next
// AtomicFile begun in that directory removes every such file whose writer is
// gone (no such process, and no lock held on it).
#pragma once

#include "dx/host_folder.h"
#include "win/types.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dx {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the replacement of a host file, reached through its folders
    // (dx::HostFolder): the file renamed over is in the folder walked here.
    // Fails with ERROR_ACCESS_DENIED when the file exists and is read-only
    // or a folder on the way is a link, ERROR_PATH_NOT_FOUND when its
    // directory does not exist. The new file keeps the old one's mode, or
    // gets what open() would give it (the owner's alone under TEMP).
    bool begin(const std::string& hostPath) noexcept;
    // Gives the new file this mode (the owner's bits alone under TEMP).
    bool setMode(mode_t mode) noexcept;
    bool write(const void* data, size_t size) noexcept;
    bool write(std::span<const BYTE> bytes) noexcept { return write(bytes.data(), bytes.size()); }
    // Flushes, renames over the target and flushes the directory. After a
    // failed write or flush, commit() fails too and the old file stays.
    bool commit() noexcept;
    void abandon() noexcept;
    // After a failed commit(): true when the new file had already replaced
    // the old one and only the directory's flush failed (the new contents
    // are whole and flushed; the rename may not survive a power loss).
    bool replaced() const noexcept { return replaced_; }

private:
    std::optional<HostFolder> folder_;
    std::string temporary_;
    int fd_ = -1;
    DWORD error_ = 0;
    bool replaced_ = false;
};

// The flush every atomic file calls, fsync(2) unless a test put a failing
// one in its place; answers the one it replaces.
using FlushCall = int (*)(int fd);
FlushCall setAtomicFileFlush(FlushCall flush) noexcept;

// The whole replacement in one call, for a host path or a Windows path.
bool replaceFileContents(const std::string& hostPath, std::span<const BYTE> bytes) noexcept;
bool replaceFileContentsW(std::u16string_view windowsPath, std::span<const BYTE> bytes) noexcept;

}  // namespace dx
