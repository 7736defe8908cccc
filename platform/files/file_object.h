// The object behind a file handle: the descriptor, what the handle may do,
// and its place in the share table.
#pragma once

#include "share_table.h"

#include "dx/handles.h"

#include <memory>
#include <string>

namespace dx::files {

class FileObject : public KernelObject {
public:
    // Takes the descriptor. Once entered in the share table (setShared), the
    // object leaves it when destroyed.
    FileObject(int fd, FileKey key, DWORD access, DWORD share, std::string host);
    ~FileObject() override;

    int fd() const { return fd_; }
    bool canRead() const { return access_ & 1; }
    bool canWrite() const { return access_ & 2; }
    DWORD access() const { return access_; }
    DWORD share() const { return share_; }
    void setShared() { shared_ = true; }
    const FileKey& key() const { return key_; }
    const std::string& host() const { return host_; }

private:
    int fd_;
    FileKey key_;
    DWORD access_;
    DWORD share_;
    std::string host_;
    bool shared_ = false;
};

// The open file behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> fileOf(HANDLE handle);

}  // namespace dx::files
