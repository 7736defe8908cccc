// Reading, writing and positioning through a file handle.
#include "file_object.h"
#include "host_file.h"
#include "mapped_files.h"

#include "dx/atomic_file.h"
#include "win/errors.h"
#include "win/files.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx::files;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The handle's file when it allows the access asked (1 read, 2 write); else null, last error set.
std::shared_ptr<FileObject> fileFor(HANDLE handle, DWORD access) {
    auto file = fileOf(handle);
    // Each asked bit must be present. A handle with access 1 asked for 2 gives 1 & 2 = 0, which is
    // not 2, so it is refused.
    if (file && (file->access() & access) != access) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// Works out the absolute target first and then moves with SEEK_SET, so a target before the start
// of the file gets its own error. From position 100, a FILE_CURRENT distance of -30 lands on 70,
// while -101 would give -1 and fails with ERROR_NEGATIVE_SEEK. position is written only on
// success.
bool seek(const FileObject& file, LONGLONG distance, DWORD method, LONGLONG& position) {
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    off_t base = whence == SEEK_SET ? 0 : ::lseek(file.fd(), 0, whence);
    if (base < 0 || (distance < 0 && base + distance < 0)) {
        SetLastError(base < 0 ? dx::fileErrorFromErrno(errno) : static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
        return false;
    }
    off_t moved = ::lseek(file.fd(), static_cast<off_t>(base + distance), SEEK_SET);
    if (moved < 0) {
        SetLastError(dx::fileErrorFromErrno(errno));
        return false;
    }
    position = moved;
    return true;
}

}  // namespace

DX_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) noexcept {
    // Zeroed before any check, so a call refused early still reports no bytes.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    // Overlapped calls are refused. A null buffer is accepted only with a count of zero, when the
    // loop below never runs.
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return fail(ERROR_INVALID_PARAMETER);
    auto file = fileFor(hFile, FILE_SHARE_READ);
    if (!file) return FALSE;
    char* p = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    // One read may return less than was asked, so the loop goes on until the count is met or the
    // file ends. With 10 bytes asked and 6 left, the first read gives 6, the second 0, and the
    // call succeeds with 6.
    while (done < nNumberOfBytesToRead) {
        ssize_t n = ::read(file->fd(), p + done, nNumberOfBytesToRead - done);
        // A signal arriving before any byte moved is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes read before the error are still reported, as the file position has moved past
            // them.
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
            return fail(dx::fileErrorFromErrno(errno));
        }
        if (n == 0) break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
}

DX_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) noexcept {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return fail(ERROR_INVALID_PARAMETER);
    auto file = fileFor(hFile, FILE_SHARE_WRITE);
    if (!file) return FALSE;
    const char* p = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = ::write(file->fd(), p + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) continue;
        // For a nonzero request a return of 0 is taken as a full disk; going round again could
        // loop without end.
        if (n <= 0) {
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
            return fail(n < 0 ? dx::fileErrorFromErrno(errno) : static_cast<DWORD>(ERROR_DISK_FULL));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return TRUE;
}

DX_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) noexcept {
    auto file = fileOf(hFile);
    if (!file) return INVALID_SET_FILE_POINTER;
    // Without a high part the distance is a signed 32-bit value.
    LONGLONG distance = lpDistanceToMoveHigh
                            ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                    static_cast<DWORD>(lDistanceToMove))
                            : lDistanceToMove;
    // With a high part, the halves are joined as unsigned bits before the sign is read: high -1
    // and low -1 give -1, high 1 and low 0 give 4294967296.
    LONGLONG position = 0;
    if (!seek(*file, distance, dwMoveMethod, position)) return INVALID_SET_FILE_POINTER;
    // A position of 0x100000005 is handed back as high part 1 and return value 5.
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    else if (position > 0xffffffffll) {
        // The answer cannot say where the pointer is; Windows refuses the move.
        LONGLONG ignored;
        seek(*file, -distance, FILE_CURRENT, ignored);
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(NO_ERROR);  // a low part of 0xFFFFFFFF is told apart from failure by this
    return static_cast<DWORD>(position);
}

DX_API BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod) noexcept {
    auto file = fileOf(hFile);
    if (!file) return FALSE;
    LONGLONG position = 0;
    if (!seek(*file, liDistanceToMove.QuadPart, dwMoveMethod, position)) return FALSE;
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
    return TRUE;
}

DX_API BOOL SetEndOfFile(HANDLE hFile) noexcept {
    auto file = fileFor(hFile, FILE_SHARE_WRITE);
    if (!file) return FALSE;
    // Moving by 0 from the current position only asks where the pointer is. That offset becomes
    // the new file length, shorter or longer than before.
    off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
    // Checked before truncating, because touching mapped pages past the end of a file raises
    // SIGBUS. The sign test comes first so that a failed lseek is not cast to a huge unsigned
    // offset.
    if (position >= 0 && isMappedBeyond(file->key(), static_cast<ULONGLONG>(position))) return fail(ERROR_USER_MAPPED_FILE);
    if (position < 0 || ::ftruncate(file->fd(), position) != 0) return fail(dx::fileErrorFromErrno(errno));
    return TRUE;
}

DX_API BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) noexcept {
    auto file = fileOf(hFile);
    if (!file) return FALSE;
    if (!lpFileSize) return fail(ERROR_INVALID_PARAMETER);
    struct stat st {};
    if (::fstat(file->fd(), &st) != 0) return fail(dx::fileErrorFromErrno(errno));
    lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

DX_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) noexcept {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    // A size of 4294967295 has the low half 0xFFFFFFFF, the same as INVALID_FILE_SIZE; the cleared
    // last error tells the caller that it is a real size.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size.QuadPart);
}

DX_API BOOL FlushFileBuffers(HANDLE hFile) noexcept {
    auto file = fileFor(hFile, FILE_SHARE_WRITE);
    if (!file) return FALSE;
    if (::fsync(file->fd()) != 0) return fail(dx::fileErrorFromErrno(errno));
    return TRUE;
}

DX_API BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) noexcept {
    auto file = fileOf(hFile);
    if (!file) return FALSE;
    struct stat st {};
    // One fstat serves all three times, so they belong to one moment. A null pointer just skips
    // its time.
    if (::fstat(file->fd(), &st) != 0) return fail(dx::fileErrorFromErrno(errno));
    // Linux keeps no creation time in struct stat: the last status change stands in.
    if (lpCreationTime) *lpCreationTime = fileTimeOf(st.st_ctim);
    if (lpLastAccessTime) *lpLastAccessTime = fileTimeOf(st.st_atim);
    if (lpLastWriteTime) *lpLastWriteTime = fileTimeOf(st.st_mtim);
    return TRUE;
}

DX_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime) noexcept {
    auto file = fileFor(hFile, FILE_SHARE_WRITE);
    if (!file) return FALSE;
    // A creation time cannot be set on Linux; it is accepted and not kept.
    (void)lpCreationTime;
    struct timespec times[2];
    // futimens takes the access time first and the modification time second. UTIME_OMIT leaves a
    // time as it is, so a null argument changes nothing, and tv_sec is then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (lpLastAccessTime) times[0] = timespecOf(*lpLastAccessTime);
    if (lpLastWriteTime) times[1] = timespecOf(*lpLastWriteTime);
    if (::futimens(file->fd(), times) != 0) return fail(dx::fileErrorFromErrno(errno));
    return TRUE;
}

DX_API DWORD GetFileType(HANDLE hFile) noexcept {
    auto file = fileOf(hFile);
    if (!file) return FILE_TYPE_UNKNOWN;
    SetLastError(NO_ERROR);
    return FILE_TYPE_DISK;
}
