// The files this process has open, by inode, with each handle's access and
// share mode: Windows' sharing rules are checked here, and a file opened for
// deletion on close goes when the last handle on it closes.
#pragma once

#include "win/types.h"

#include <mutex>
#include <string>
#include <sys/types.h>

namespace dx::files {

struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileKey&) const = default;
};

FileKey keyOf(int fd);

// Access in the terms of the share bits: FILE_SHARE_READ / WRITE / DELETE.
inline constexpr DWORD kShareMask = 0x7;

class ShareTable {
public:
    static ShareTable& instance();

    // Everything below runs under this lock, so that a check and the change
    // it allows are one step.
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }

    bool conflicts(const FileKey& key, DWORD access, DWORD share) const;
    // True when the file is open and some handle does not share deletion.
    bool deletionBlocked(const FileKey& key) const;
    void add(const FileKey& key, const void* owner, DWORD access, DWORD share);
    void markDeleteOnClose(const FileKey& key, const std::string& host);
    void remove(const FileKey& key, const void* owner);

private:
    struct Impl;
    ShareTable();
    std::mutex mutex_;
    Impl* impl_;
};

}  // namespace dx::files
