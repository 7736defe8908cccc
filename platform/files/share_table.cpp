#include "share_table.h"

#include "dx/host_folder.h"
#include "win/errors.h"
#include "win/files.h"

#include <fcntl.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dx::files {

struct ShareTable::Impl {
    struct Open {
        const void* owner;
        DWORD access;
        DWORD share;
    };
    struct Entry {
        std::vector<Open> opens;
        std::string deleteOnClose;  // host path to remove with the last handle
    };
    std::map<FileKey, Entry> files;
};

FileKey keyOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    return {st.st_dev, st.st_ino};
}

ShareTable::ShareTable() : impl_(new Impl) {}

ShareTable& ShareTable::instance() {
    static ShareTable* table = new ShareTable;  // outlives static destructors that close handles
    return *table;
}

bool ShareTable::conflicts(const FileKey& key, DWORD access, DWORD share) const {
    // An open for none of reading, writing or deleting takes part in no sharing check.
    if (!(access & kShareMask)) return false;
    auto it = impl_->files.find(key);
    if (it == impl_->files.end()) return false;
    for (const auto& open : it->second.opens) {
        if (!open.access) continue;
        if (access & ~open.share & kShareMask) return true;
        if (open.access & ~share & kShareMask) return true;
    }
    return false;
}

bool ShareTable::deletionBlocked(const FileKey& key) const {
    auto it = impl_->files.find(key);
    if (it == impl_->files.end()) return false;
    for (const auto& open : it->second.opens)
        if (open.access && !(open.share & FILE_SHARE_DELETE)) return true;
    return false;
}

void ShareTable::add(const FileKey& key, const void* owner, DWORD access, DWORD share) {
    impl_->files[key].opens.push_back({owner, access & kShareMask, share & kShareMask});
}

void ShareTable::markDeleteOnClose(const FileKey& key, const std::string& host) { impl_->files[key].deleteOnClose = host; }

void ShareTable::remove(const FileKey& key, const void* owner) {
    auto it = impl_->files.find(key);
    if (it == impl_->files.end()) return;
    auto& opens = it->second.opens;
    for (auto o = opens.begin(); o != opens.end(); ++o)
        if (o->owner == owner) {
            opens.erase(o);
            break;
        }
    if (!opens.empty()) return;
    // Remove the name only while it still names this file, in the folder
    // its walk reaches (a folder swapped for a link leads nowhere).
    const std::string& doomed = it->second.deleteOnClose;
    const DWORD error = GetLastError();  // a close leaves the caller's last error
    std::optional<HostFolder> folder = doomed.empty() ? std::nullopt : HostFolder::of(doomed);
    struct stat st {};
    if (folder && ::fstatat(folder->fd(), folder->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        FileKey{st.st_dev, st.st_ino} == key)
        ::unlinkat(folder->fd(), folder->name().c_str(), 0);
    SetLastError(error);
    impl_->files.erase(it);
}

}  // namespace dx::files
