/*
 * Keeps file attributes in one small text file per directory and combines them with the mode bits
 * into the value Windows reports. Reading goes from attributesOf() through storedAttributes() to
 * load(); applyAttributes() changes the mode first and then calls storeAttributes(), which loads,
 * edits and rewrites the whole store. storeLock() is held over each such round, so threads of this
 * process do not lose each other's entries. The mutex is not recursive: code holding it must not
 * call storedAttributes() or storeAttributes().
 */
#include "attribute_store.h"

#include "host_file.h"

#include "dx/atomic_file.h"
#include "dx/host_folder.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace dx::files {
namespace {

// One line per entry: the attributes in hex, a tab, the host name.
using Entries = std::map<std::string, DWORD>;

// Never freed, so the lock stays usable while static objects are destroyed at exit.
std::mutex& storeLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::string storeOf(const std::string& directory) { return directory + "/" + kAttributeStoreName; }

// A store that is missing gives no entries, and a malformed line is skipped. "22\ta.txt" gives
// a.txt the value 0x22, hidden and archive.
Entries load(const std::string& directory) {
    Entries entries;
    std::ifstream in(storeOf(directory));
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        // Eight hex digits fill a DWORD, so a tab further on cannot follow a valid value.
        if (tab == std::string::npos || tab == 0 || tab > 8) continue;
        char* end = nullptr;
        unsigned long value = std::strtoul(line.c_str(), &end, 16);
        // The number must run right up to the tab: "2g\ta.txt" stops at the g and is dropped.
        if (end != line.c_str() + tab) continue;
        entries[line.substr(tab + 1)] = static_cast<DWORD>(value) & kStoredAttributes;
    }
    return entries;
}

bool save(const std::string& directory, const Entries& entries) {
    std::string store = storeOf(directory);
    // No entries means no store file; one that is already absent counts as success.
    if (entries.empty()) {
        const std::optional<HostFolder> folder = HostFolder::of(store);
        return folder && (::unlinkat(folder->fd(), folder->name().c_str(), 0) == 0 || errno == ENOENT);
    }
    std::string text;
    for (const auto& [name, value] : entries) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x\t", value);
        text += hex + name + "\n";
    }
    // Replaced as a whole, so a failure before the rename leaves the earlier store intact.
    return replaceFileContents(store, {reinterpret_cast<const BYTE*>(text.data()), text.size()});
}

}  // namespace

std::optional<DWORD> storedAttributes(const std::string& host) {
    std::lock_guard guard(storeLock());
    Entries entries = load(parentOf(host));
    auto it = entries.find(nameOf(host));
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

bool storeAttributes(const std::string& host, std::optional<DWORD> attributes) {
    std::lock_guard guard(storeLock());
    std::string directory = parentOf(host);
    Entries entries = load(directory);
    std::string name = nameOf(host);
    if (attributes) {
        auto it = entries.find(name);
        // An unchanged value costs no rewrite and no flush.
        if (it != entries.end() && it->second == (*attributes & kStoredAttributes)) return true;
        entries[name] = *attributes & kStoredAttributes;
    } else if (!entries.erase(name)) {
        return true;
    }
    return save(directory, entries);
}

// With no entry at `from`, the value is empty and the last call forgets whatever `to` still had
// from an earlier file.
void moveStoredAttributes(const std::string& from, const std::string& to) {
    std::optional<DWORD> value = storedAttributes(from);
    storeAttributes(from, std::nullopt);
    storeAttributes(to, value);
}

DWORD attributesOf(const std::string& host, const struct stat& st) {
    bool directory = S_ISDIR(st.st_mode);
    // Windows marks a file for archiving when it is created or written.
    DWORD value = storedAttributes(host).value_or(directory ? 0 : FILE_ATTRIBUTE_ARCHIVE);
    if (directory) value |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) value |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands only alone: a writable file with a stored 0 gets it, while one
    // with no entry answers archive.
    return value ? value : FILE_ATTRIBUTE_NORMAL;
}

bool applyAttributes(const std::string& host, const struct stat& st, DWORD attributes) {
    // Read-only means nothing for a directory on Windows; its mode stays.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes 0644 to 0444, dropping every write bit; clearing it gives back only
    // the owner's, so 0466 loses nothing and 0444 becomes 0644.
    mode_t wanted = S_ISDIR(st.st_mode) ? mode : (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    if (wanted == mode) return storeAttributes(host, attributes & kStoredAttributes);
    // The file's own mode, not a link's target's: a link at the name is refused.
    const std::optional<HostFolder> folder = HostFolder::of(host);
    if (!folder) return false;
    // Zeroed so that after a failed fstatat() the S_ISLNK test below is false and errno decides
    // the error.
    struct stat entry {};
    if (::fstatat(folder->fd(), folder->name().c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(entry.st_mode) ||
        ::fchmodat(folder->fd(), folder->name().c_str(), wanted, 0) != 0) {
        SetLastError(S_ISLNK(entry.st_mode) ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : fileErrorFromErrno(errno));
        return false;
    }
    // Reached only once the mode has changed, so a refused change leaves the store as it was.
    return storeAttributes(host, attributes & kStoredAttributes);
}

}  // namespace dx::files
