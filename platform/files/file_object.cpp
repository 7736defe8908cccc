#include "file_object.h"

#include <unistd.h>

namespace dx::files {

FileObject::FileObject(int fd, FileKey key, DWORD access, DWORD share, std::string host)
    : KernelObject(HandleKind::File), fd_(fd), key_(key), access_(access), share_(share), host_(std::move(host)) {}

FileObject::~FileObject() {
    ::close(fd_);
    if (!shared_) return;
    ShareTable& table = ShareTable::instance();
    auto guard = table.lock();
    table.remove(key_, this);
}

std::shared_ptr<FileObject> fileOf(HANDLE handle) { return handleGet<FileObject>(handle, HandleKind::File); }

}  // namespace dx::files
