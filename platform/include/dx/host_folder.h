// Reaching a file of the machine root through its folders. Each folder on
// the way is opened without following a link, starting at the root, and the
// file is then created, opened, renamed or removed relative to the last
// folder's descriptor: a folder swapped for a link after its name was
// checked cannot lead the call anywhere else.
//
// Every file or folder the platform creates for a name is made through
// here, which also gives it its mode: under TEMP the owner's alone (the
// group and other bits of the mode asked for taken away), as Windows' TEMP
// gives its creator-owner access only.
//
//   auto folder = dx::HostFolder::of(host);   // nothing -> last error set
//   int fd = folder->open(O_RDWR | O_CREAT | O_EXCL, 0644);
#pragma once

#include "win/types.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace dx {

class HostFolder {
public:
    // The folder holding host path `path`, and the entry's name in it.
    // Nothing, with the last error set, when a folder on the way is missing
    // or no folder (ERROR_PATH_NOT_FOUND), is a link (ERROR_ACCESS_DENIED),
    // or cannot be opened. Inside the machine root a link is followed in the
    // root's own path only (where the machine was put), never below it: one
    // call opens a folder whose whole path holds no link, else the folders
    // below the root are walked one by one. A path elsewhere (the
    // platform's own files outside the root) has its folder opened by name.
    static std::optional<HostFolder> of(const std::string& path);

    HostFolder(HostFolder&& other) noexcept;
    HostFolder& operator=(HostFolder&& other) noexcept;
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;
    ~HostFolder();

    // The folder's descriptor, for the *at calls.
    int fd() const noexcept { return fd_; }
    // The entry's name inside the folder.
    const std::string& name() const noexcept { return name_; }
    // The whole host path, for what keeps files by name (the attribute store).
    const std::string& path() const noexcept { return path_; }

    // Opens the entry, or another entry of the same folder, never following
    // a link at it; with O_CREAT a new file gets newMode(mode). Answers the
    // descriptor, or -1 with errno set.
    int open(int flags, mode_t mode = 0) const noexcept { return open(name_, flags, mode); }
    int open(const std::string& entry, int flags, mode_t mode = 0) const noexcept;
    // Makes the entry a folder of newMode(mode); answers mkdirat's result.
    int makeFolder(mode_t mode) const noexcept;

    // The mode a file or folder made here gets for the mode asked for: the
    // owner's bits alone under TEMP.
    mode_t newMode(mode_t mode) const noexcept { return ownerOnly_ ? mode & 0700 : mode; }
    bool ownerOnly() const noexcept { return ownerOnly_; }

private:
    HostFolder(int fd, std::string path, std::string name, bool ownerOnly);

    int fd_ = -1;
    std::string path_;
    std::string name_;
    bool ownerOnly_ = false;
};

// The Windows error for an errno value left by a file operation.
DWORD fileErrorFromErrno(int error) noexcept;

}  // namespace dx
