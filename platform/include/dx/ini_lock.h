// An INI file's write lock held across several profile calls. Every change
// the profile functions make to a file is one step under a lock all
// processes of the machine share; a caller that reads a section and writes
// what follows from it (the next free key) holds the lock over both, so no
// other process changes the file between the read and the write.
#pragma once

#include "win/types.h"

#include <string>

namespace dx {

class IniFileLock {
public:
    // Takes the lock of the file (a name without a path lives in the Windows
    // directory), waiting for other holders; held() is false, with the last
    // error, when the file's folder cannot hold the lock.
    explicit IniFileLock(const WCHAR* fileName);
    ~IniFileLock();
    IniFileLock(const IniFileLock&) = delete;
    IniFileLock& operator=(const IniFileLock&) = delete;

    bool held() const { return held_; }

private:
    std::string lockPath_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace dx
