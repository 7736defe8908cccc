// Deleting, moving and copying files by name.
#include "attribute_store.h"
#include "host_file.h"
#include "share_table.h"

#include "dx/atomic_file.h"
#include "dx/host_folder.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx::files;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Windows refuses to remove or replace a read-only file, or one open
// without FILE_SHARE_DELETE. Answers the error, 0 when allowed.
DWORD removalError(const std::string& host, const struct stat& st) {
    // The owner's write bit stands for the read-only attribute; directories are exempt from this
    // check.
    if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
    // Device and inode identify the file, so the check does not depend on which name it was opened
    // by. Both callers hold the table's lock here.
    if (ShareTable::instance().deletionBlocked({st.st_dev, st.st_ino})) return ERROR_SHARING_VIOLATION;
    return 0;
}

// The entry's status, not following a link at it; false with the last
// error set (the folder was walked, so a missing entry is a missing file).
bool entryStatus(const dx::HostFolder& folder, struct stat& st) {
    if (::fstatat(folder.fd(), folder.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    SetLastError(dx::fileErrorFromErrno(errno));
    return false;
}

BOOL deleteFile(const std::optional<std::string>& host) {
    // An empty path ends the call with the last error left as it was found.
    if (!host) return FALSE;
    const std::optional<dx::HostFolder> folder = dx::HostFolder::of(*host);
    struct stat st {};
    if (!folder || !entryStatus(*folder, st)) return FALSE;
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    ShareTable& table = ShareTable::instance();
    // Held from the sharing check through the unlink, so the table's answer still applies when the
    // entry goes.
    auto guard = table.lock();
    if (DWORD error = removalError(*host, st)) return fail(error);
    // Works from the folder descriptor already used for the status, so both steps act in the same
    // folder even if its path changes. A symbolic link is removed itself, not the file it points
    // to.
    if (::unlinkat(folder->fd(), folder->name().c_str(), 0) != 0) {
        SetLastError(dx::fileErrorFromErrno(errno));
        return FALSE;
    }
    guard.unlock();
    // Reached only after the unlink succeeded, so a refused delete leaves the stored attributes
    // alone.
    storeAttributes(*host, std::nullopt);
    return TRUE;
}

// Copies a regular file's bytes and mode to a new file renamed over target.
bool copyContents(const std::string& from, const std::string& to, bool failIfExists) {
    const std::optional<dx::HostFolder> source = dx::HostFolder::of(from);
    if (!source) return false;
    int in = source->open(O_RDONLY);
    if (in < 0) {
        SetLastError(dx::fileErrorFromErrno(errno));
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    if (S_ISDIR(st.st_mode)) {
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    dx::AtomicFile out;
    // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644.
    bool ok = out.begin(to) && out.setMode(st.st_mode & 07777);
    char buffer[65536];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(dx::fileErrorFromErrno(errno));
            ok = false;
        }
        // Leaves the loop at the end of the file with ok still true, and after a read error with
        // ok false.
        if (n <= 0) break;
        ok = out.write(buffer, static_cast<size_t>(n));
    }
    ::close(in);
    // Returning before commit means the new file is never renamed over the target.
    if (!ok) return false;
    // The target may have appeared since the check: refuse rather than replace it.
    struct stat existing {};
    if (failIfExists && ::stat(to.c_str(), &existing) == 0) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    return out.commit();
}

BOOL copyFile(const std::optional<std::string>& from, const std::optional<std::string>& to, BOOL failIfExists) {
    if (!from || !to) return FALSE;
    struct stat source {}, target {};
    // stat follows symbolic links, so a copy reads the file a link points to, whereas deleting and
    // moving act on the link.
    if (::stat(from->c_str(), &source) != 0) {
        setErrorFor(*from, errno);
        return FALSE;
    }
    if (::stat(to->c_str(), &target) == 0) {
        if (failIfExists) return fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(target.st_mode) || !(target.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
        // A target without stored attributes counts as 0 and passes.
        if (storedAttributes(*to).value_or(0) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return fail(ERROR_ACCESS_DENIED);
        ShareTable& table = ShareTable::instance();
        auto guard = table.lock();
        if (table.conflicts({target.st_dev, target.st_ino}, FILE_SHARE_WRITE, 0)) return fail(ERROR_SHARING_VIOLATION);
    }
    {
        // The guard for the target ended with the block above, so the lock is taken afresh for the
        // source.
        ShareTable& table = ShareTable::instance();
        auto guard = table.lock();
        if (table.conflicts({source.st_dev, source.st_ino}, FILE_SHARE_READ, FILE_SHARE_READ)) return fail(ERROR_SHARING_VIOLATION);
    }
    if (!copyContents(*from, *to, failIfExists)) return FALSE;
    // Done last, so a failed copy does not change the target's attributes. A source with none
    // stored passes that on as well.
    storeAttributes(*to, storedAttributes(*from));
    return TRUE;
}

BOOL moveFile(const std::optional<std::string>& from, const std::optional<std::string>& to, DWORD flags) {
    if (!from || !to) return FALSE;
    // Any flag outside these three is refused before anything is looked up.
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return fail(ERROR_INVALID_PARAMETER);
    const std::optional<dx::HostFolder> fromFolder = dx::HostFolder::of(*from);
    struct stat source {}, target {};
    if (!fromFolder || !entryStatus(*fromFolder, source)) return FALSE;
    const std::optional<dx::HostFolder> toFolder = dx::HostFolder::of(*to);
    if (!toFolder) return FALSE;
    ShareTable& table = ShareTable::instance();
    auto guard = table.lock();
    if (table.deletionBlocked({source.st_dev, source.st_ino})) return fail(ERROR_SHARING_VIOLATION);
    bool targetExists = ::fstatat(toFolder->fd(), toFolder->name().c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0;
    // Moving an entry onto itself is not a replacement, so it needs no MOVEFILE_REPLACE_EXISTING
    // and skips the checks on the target.
    bool sameFile = targetExists && source.st_ino == target.st_ino && source.st_dev == target.st_dev;
    if (targetExists && !sameFile) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
        // Replacement works only between non-directories, even with the flag given.
        if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode)) return fail(ERROR_ACCESS_DENIED);
        if (DWORD error = removalError(*to, target)) return fail(error);
    }
    // Without replacement the rename itself refuses an existing target, so
    // no file that appears meanwhile is lost.
    unsigned renameFlags = targetExists || sameFile ? 0 : RENAME_NOREPLACE;
    if (::renameat2(fromFolder->fd(), fromFolder->name().c_str(), toFolder->fd(), toFolder->name().c_str(), renameFlags) == 0) {
        guard.unlock();
        // When source and target are the same file, the stored attributes are left where they are.
        if (!sameFile) moveStoredAttributes(*from, *to);
        return TRUE;
    }
    // Saved at once, since later calls may overwrite errno.
    int error = errno;
    guard.unlock();
    if (error == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    // rename cannot cross file systems and reports EXDEV; a copy followed by a delete takes its
    // place, but not for directories. The guard is released by now because copyFile and deleteFile
    // take the table lock themselves.
    if (error == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(source.st_mode)) {
        // Without the replace flag the copy must fail on an existing target, just as the rename
        // would. The source is deleted only once the copy has succeeded.
        if (!copyFile(from, to, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
        return deleteFile(from);
    }
    return fail(dx::fileErrorFromErrno(error));
}

// Path strings and the calls made by f may throw, and an exception leaving the noexcept entry
// points would end the process.
template <class F>
BOOL guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

}  // namespace

DX_API BOOL DeleteFileW(LPCWSTR lpFileName) noexcept { return guarded([&] { return deleteFile(resolvePath(lpFileName)); }); }
DX_API BOOL DeleteFileA(LPCSTR lpFileName) noexcept { return guarded([&] { return deleteFile(resolvePath(lpFileName)); }); }

// The source is resolved first and a failure returns at once, so resolving the second name cannot
// replace its last error.
DX_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) noexcept {
    return guarded([&] {
        auto from = resolvePath(lpExistingFileName);
        return from ? moveFile(from, resolvePath(lpNewFileName), dwFlags) : FALSE;
    });
}
// No replace flag is passed, so an existing target makes the move fail with ERROR_ALREADY_EXISTS.
DX_API BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) noexcept {
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}
DX_API BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) noexcept {
    return guarded([&] {
        auto from = resolvePath(lpExistingFileName);
        return from ? moveFile(from, resolvePath(lpNewFileName), MOVEFILE_COPY_ALLOWED) : FALSE;
    });
}

DX_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) noexcept {
    return guarded([&] {
        auto from = resolvePath(lpExistingFileName);
        return from ? copyFile(from, resolvePath(lpNewFileName), bFailIfExists) : FALSE;
    });
}
DX_API BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) noexcept {
    return guarded([&] {
        auto from = resolvePath(lpExistingFileName);
        return from ? copyFile(from, resolvePath(lpNewFileName), bFailIfExists) : FALSE;
    });
}
