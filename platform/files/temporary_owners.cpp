/*
 * Records on disk which processes own a temporary file or folder, and removes the items whose
 * recorded owners have all ended. All state is in the names of the mark files, so a later process
 * can act on what a killed one left behind. Clean-up groups a folder's marks by item, passes over
 * items with a living owner, and otherwise deletes the item and then its marks; items without a
 * mark are never considered. An item must exist before it is marked, and a handover should mark
 * the new owner before dropping the old one, or the item is briefly unprotected.
 */
#include "dx/temporary_owners.h"

#include "dx/paths.h"
#include "dx/atomic_file.h"
#include "dx/process_identity.h"
#include "win/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dx {
namespace {

// A mark is an empty file beside its item named
// "<item>:owner-<pid>-<start>-<inode>". ':' never appears in a name a
// Windows path maps to, so no file function of the package sees it. The
// inode ties the mark to the item it was made for: a new item under a
// freed name is not removed for an old mark.
constexpr char kOwnerMark[] = ":owner-";

// The start time goes with the pid because the system can give an ended process's pid to a new
// one.
struct Mark {
    std::string item;  // the item's name in its folder
    DWORD pid = 0;
    ULONGLONG start = 0;
    ino_t inode = 0;
};

// Reads a decimal number that must be followed by `end`, and moves `text` past both. An `end` of 0
// demands the end of the string, and `text` then stays on the null. The first character is tested
// by hand because strtoull would also accept spaces and a sign. On failure `text` doesn't move.
bool parseNumber(const char*& text, unsigned long long& value, char end) {
    if (*text < '0' || *text > '9') return false;
    char* stop = nullptr;
    // strtoull reports overflow through errno and doesn't clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    value = std::strtoull(text, &stop, 10);
    if (errno || *stop != end) return false;
    text = stop + (end ? 1 : 0);
    return true;
}

// Splits a file name into its mark: "a.tmp:owner-12-345-678" gives item "a.tmp", pid 12, start 345
// and inode 678. A name that begins with the mark text has no item and is refused.
bool parseMark(const char* name, Mark& mark) {
    const char* at = std::strstr(name, kOwnerMark);
    if (!at || at == name) return false;
    const char* text = at + sizeof kOwnerMark - 1;
    unsigned long long pid = 0, start = 0, inode = 0;
    if (!parseNumber(text, pid, '-') || !parseNumber(text, start, '-') || !parseNumber(text, inode, 0)) return false;
    // The upper bound also keeps the cast to DWORD below from changing the value.
    if (pid == 0 || pid > 0x3fffffff) return false;
    mark.item.assign(name, at);
    mark.pid = static_cast<DWORD>(pid);
    mark.start = start;
    mark.inode = static_cast<ino_t>(inode);
    return true;
}

// Must stay the exact inverse of parseMark, because marks are deleted by rebuilding their names
// from the parsed fields. The item may be a full host path or a bare name relative to a folder
// descriptor.
std::string markName(const std::string& item, DWORD pid, ULONGLONG start, ino_t inode) {
    return item + kOwnerMark + std::to_string(pid) + "-" + std::to_string(start) + "-" +
           std::to_string(static_cast<unsigned long long>(inode));
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", and a bare "b" gives "." and "b".
void splitPath(const std::string& host, std::string& folder, std::string& name) {
    const size_t slash = host.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : host.substr(0, slash);
    name = slash == std::string::npos ? host : host.substr(slash + 1);
}

// The marks of the folder, by item.
std::map<std::string, std::vector<Mark>> marksIn(DIR* dir) {
    std::map<std::string, std::vector<Mark>> marks;
    while (const dirent* entry = ::readdir(dir)) {
        Mark mark;
        if (parseMark(entry->d_name, mark)) marks[mark.item].push_back(mark);
    }
    return marks;
}

// Removes a folder's contents and the folder itself, never following a
// link out of it.
bool removeTree(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only on failure is it
    // closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names are gathered first so that the deletions below don't change the folder while readdir
    // walks it.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    // Each child is first unlinked as a file, which removes a link itself and not its target.
    // Linux answers EISDIR for a folder, and that leads into the recursion.
    for (const std::string& child : names)
        if (::unlinkat(fd, child.c_str(), 0) != 0 && errno == EISDIR) removeTree(fd, child.c_str());
    ::closedir(dir);
    // A child that couldn't be removed shows up here, since a folder that isn't empty can't be
    // removed.
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

// NotThere covers a missing item and a different one under the same name: in both cases the marks
// are stale and can go. Kept means the marks must stay for another attempt.
enum class Removal { Removed, NotThere, Kept };

// Removes the item when it is still the one its marks were made for; a
// new item under the name is not theirs and stays.
Removal removeItem(int dirFd, const std::string& item, const std::vector<Mark>& marks) {
    struct stat st {};
    if (::fstatat(dirFd, item.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Removal::NotThere : Removal::Kept;
    bool ours = false;
    // One matching inode is enough: with marks for inodes 10 and 20, an item with inode 20 is
    // theirs.
    for (const Mark& mark : marks) ours |= mark.inode == st.st_ino;
    if (!ours) return Removal::NotThere;
    if (S_ISDIR(st.st_mode)) return removeTree(dirFd, item.c_str()) ? Removal::Removed : Removal::Kept;
    // Anything but a regular file or folder, such as a link, is kept even when its inode matches.
    return S_ISREG(st.st_mode) && ::unlinkat(dirFd, item.c_str(), 0) == 0 ? Removal::Removed : Removal::Kept;
}

}  // namespace

bool markTemporaryOwner(std::u16string_view windowsPath, DWORD pid) noexcept {
    try {
        const auto host = hostPath(windowsPath);
        if (!host) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        struct stat st {};
        // lstat records the inode of a link itself, matching the no-follow lookup in removeItem.
        if (::lstat(host->c_str(), &st) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        // Without a start time the owner can't be told from a later process with its pid, so no
        // mark is made.
        const ULONGLONG start = processStart(pid);
        if (start == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        const std::string mark = markName(*host, pid, start, st.st_ino);
        // There is no O_EXCL, so marking the same item again for the same process finds its mark
        // and succeeds.
        const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            SetLastError(fileErrorFromErrno(errno));
            return false;
        }
        ::close(fd);
        return true;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

// Removes marks but never the item. A pid of 0 drops the marks of every owner. Failures are
// silent.
void dropTemporaryOwner(std::u16string_view windowsPath, DWORD pid) noexcept {
    try {
        const auto host = hostPath(windowsPath);
        if (!host) return;
        std::string folder, name;
        splitPath(*host, folder, name);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        const auto marks = marksIn(dir);
        const auto found = marks.find(name);
        if (found != marks.end())
            for (const Mark& mark : found->second)
                if (pid == 0 || mark.pid == pid)
                    ::unlinkat(::dirfd(dir), markName(name, mark.pid, mark.start, mark.inode).c_str(), 0);
        ::closedir(dir);
    } catch (...) {
    }
}

// Returns the number of items removed; clearing stale marks alone doesn't count.
int removeAbandonedTemporaries(std::u16string_view windowsFolder) noexcept {
    int removed = 0;
    try {
        const auto host = hostPath(windowsFolder);
        if (!host) return 0;
        DIR* dir = ::opendir(host->c_str());
        if (!dir) return 0;
        const int dirFd = ::dirfd(dir);
        // The map is complete before the first deletion, so the loop doesn't read a changing
        // folder.
        for (const auto& [item, marks] : marksIn(dir)) {
            bool owned = false;
            for (const Mark& mark : marks) owned |= processAlive(mark.pid, mark.start);
            if (owned) continue;
            const Removal removal = removeItem(dirFd, item, marks);
            if (removal == Removal::Kept) continue;  // tried again by the next job
            if (removal == Removal::Removed) ++removed;
            // Marks go last. If the process stops before this, the next run finds the item missing
            // and clears them; the other order could leave an item with no mark, which no run
            // would remove.
            for (const Mark& mark : marks) ::unlinkat(dirFd, markName(item, mark.pid, mark.start, mark.inode).c_str(), 0);
        }
        ::closedir(dir);
    } catch (...) {
    }
    return removed;
}

}  // namespace dx
