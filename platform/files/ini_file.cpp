/*
 * Loads an INI file into an IniDocument and writes the document back in the encoding it was read
 * in. IniFile::open resolves the name, takes the lock if the caller means to write, and only then
 * loads, so what is changed and saved is the content as it stood under the lock. The lock is a
 * flock on a file beside the INI file and ends when its descriptor is closed. IniFileLock
 * stretches it over several calls by noting the lock path in the thread's heldLocks, which open
 * consults before locking.
 */
#include "ini_file.h"


#include "dx/atomic_file.h"
#include "dx/ini_lock.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace dx::files {
namespace {

// INI files are small; a larger one is refused rather than read without bound.
constexpr off_t kMaximumSize = 16 * 1024 * 1024;

// The lock files this thread holds through an IniFileLock: its own profile
// calls on those files run under that lock instead of waiting for it.
thread_local std::vector<std::string> heldLocks;

// flock treats two separate opens of one file as rivals even within a thread, so locking a held
// file again would make the thread wait for itself. Paths are compared as exact host strings.
bool heldByThisThread(const std::string& lockPath) {
    return std::find(heldLocks.begin(), heldLocks.end(), lockPath) != heldLocks.end();
}

// A lock file beside the INI file (its name no Windows path can reach): the
// INI file itself is replaced by every change. -1, last error set, when it
// cannot be made.
int takeLock(const std::string& lockPath) {
    const std::optional<HostFolder> folder = HostFolder::of(lockPath);
    if (!folder) return -1;
    const int fd = folder->open(O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        // With O_CREAT a missing lock file is no error, so ENOENT here points to a missing folder
        // and is reported as a bad path.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : fileErrorFromErrno(errno));
        return -1;
    }
    // A signal can break the wait with EINTR; the empty loop then waits again.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

std::optional<std::u16string> windowsPathOfIni(const WCHAR* fileName) {
    if (!fileName || !*fileName) return std::nullopt;
    std::u16string_view name = wideView(fileName);
    if (name.find_first_of(u"\\/:") == std::u16string_view::npos) return std::u16string(kWindowsDirectory) + u"\\" + std::u16string(name);
    return std::u16string(name);
}

std::u16string decodeUtf16(const std::string& bytes, size_t from) {
    std::u16string out;
    // Low byte first: 2d 4e becomes 0x4e2d. The unsigned casts stop a byte such as 0xff from being
    // sign-extended over the other half, and an odd last byte is dropped.
    for (size_t i = from; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return out;
}

std::string encodeUtf16(std::u16string_view text) {
    std::string out = "\xff\xfe";
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xff));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

}  // namespace

std::unique_ptr<IniFile> IniFile::open(const WCHAR* fileName, bool forWriting) {
    auto windowsPath = windowsPathOfIni(fileName);
    if (!windowsPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto host = hostPath(*windowsPath);
    if (!host) return nullptr;
    std::unique_ptr<IniFile> file(new IniFile);
    file->host_ = *host;
    const std::string lockPath = *host + ":lock";
    // Readers take no lock. When this thread already holds it, lockFd_ stays -1, so the destructor
    // leaves the outer lock alone.
    if (forWriting && !heldByThisThread(lockPath)) {
        file->lockFd_ = takeLock(lockPath);
        if (file->lockFd_ < 0) return nullptr;
    }
    if (!file->load()) return nullptr;
    return file;
}

IniFile::~IniFile() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool IniFile::load() {
    int fd = ::open(host_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // an absent file reads as empty
        SetLastError(fileErrorFromErrno(errno));
        return false;
    }
    struct stat st {};
    // A directory can be opened read-only, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || st.st_size > kMaximumSize) {
        ::close(fd);
        SetLastError(S_ISDIR(st.st_mode) ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        return false;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // read may deliver less than asked, so it is repeated until the size is reached or the file
    // ends.
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // The file may have ended before the size fstat gave; the cut keeps the unused zero bytes out
    // of the text.
    bytes.resize(done);
    exists_ = true;
    std::u16string text;
    // The mark is left out of the decoded text, and save puts it back from encoding_. UTF-8 text
    // without a mark is read as ANSI.
    if (bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe') {
        encoding_ = Encoding::Utf16;
        text = decodeUtf16(bytes, 2);
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xef\xbb\xbf") == 0) {
        encoding_ = Encoding::Utf8;
        text = utf8ToUtf16(std::string_view(bytes).substr(3));
    } else {
        text = dx::ansiToWide(bytes);
    }
    document_ = IniDocument::parse(text);
    return true;
}

bool IniFile::save() {
    std::u16string text = document_.text();
    std::string bytes = encoding_ == Encoding::Utf16 ? encodeUtf16(text)
                        : encoding_ == Encoding::Utf8 ? "\xef\xbb\xbf" + utf16ToUtf8(text)
                                                      : dx::wideToAnsi(text);
    if (!replaceFileContents(host_, {reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()})) return false;
    exists_ = true;
    return true;
}

}  // namespace dx::files

namespace dx {

IniFileLock::IniFileLock(const WCHAR* fileName) {
    const std::optional<std::u16string> windowsPath = files::windowsPathOfIni(fileName);
    const std::optional<std::string> host = windowsPath ? hostPath(*windowsPath) : std::nullopt;
    if (!host) {
        if (!windowsPath) SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    lockPath_ = *host + ":lock";
    held_ = files::heldByThisThread(lockPath_);  // the outer holder's lock covers this one
    // Here fd_ stays -1, so destroying this object frees nothing; the lock lasts only as long as
    // the outer holder.
    if (held_) return;
    fd_ = files::takeLock(lockPath_);
    held_ = fd_ >= 0;
    if (held_) files::heldLocks.push_back(lockPath_);
}

IniFileLock::~IniFileLock() {
    if (fd_ < 0) return;
    // heldLocks belongs to one thread, so the object must be destroyed on the thread that made it;
    // elsewhere the path would not be found and there would be nothing valid to erase.
    files::heldLocks.erase(std::find(files::heldLocks.begin(), files::heldLocks.end(), lockPath_));
    ::close(fd_);
}

}  // namespace dx
