/*
 * Checks the platform's Win32 file calls against real files on the host. A test makes a
 * dxtest::MachineRoot first, because the C: paths it then uses land in the c folder under that
 * root, in lower case however they are spelled. Files are planted and inspected there directly
 * through the host's own file functions, while the Win32 calls in between are judged by return
 * value, last error and what they leave behind. The last error carries over from call to call, so
 * it is often preset just before a call whose error matters. The later tests look at host
 * permission bits and at folders swapped for symbolic links.
 */
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"

#include "dx/atomic_file.h"
#include "dx/handles.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "win/ini.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Plants a file straight on the host, past the Win32 layer. The parent folders are made first
// because ofstream creates none, and an existing file is truncated, so it ends up holding exactly
// the given text.
void writeHost(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Returns the bytes as they lie on the host. A file that cannot be opened gives an empty string,
// the same as an empty file, so fs::exists is needed where the two must be told apart.
std::string readHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

HANDLE open(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

// Crosses the five dispositions with a file that is present or absent, then tries 0 and 6, the
// values just outside the valid range of 1 to 5. The rows with ERROR_ALREADY_EXISTS do open: there
// the last error only tells the caller that the file was found.
TEST(CreateFile, DispositionsAnswerAsWindows) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        std::string contentAfter;  // of the file once closed; "-" when absent
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {0, true, false, ERROR_INVALID_PARAMETER, "old"},
        {6, false, false, ERROR_INVALID_PARAMETER, "-"},
    };
    for (const auto& c : cases) {
        // A fresh root for each row, so that what one disposition leaves behind cannot decide the
        // next.
        dxtest::MachineRoot root;
        fs::path host = root.path() / "c/data/file.txt";
        fs::create_directories(host.parent_path());
        if (c.exists) writeHost(host, "old");
        // An arbitrary start value: the rows that expect ERROR_SUCCESS pass only if a successful
        // open clears the last error itself.
        SetLastError(12345);
        // The upper-case name has to find the lower-case host file, and a newly made file has to
        // get the lower-case name too, since the content check looks for it there.
        HANDLE h = open(u"C:\\Data\\FILE.TXT", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " exists " << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists " << c.exists;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        // Read only after the close. CREATE_ALWAYS over "old" leaves an empty string, while
        // OPEN_EXISTING on an absent file gives "-", which shows that the failed open created
        // nothing.
        EXPECT_EQ(fs::exists(host) ? readHost(host) : "-", c.contentAfter) << c.disposition << " exists " << c.exists;
    }
}

TEST(CreateFile, MissingDirectoryIsPathNotFoundAndLeavingTheRootIsRefused) {
    dxtest::MachineRoot root;
    SetLastError(0);
    // CREATE_ALWAYS may make the file but not the folder it belongs in, and the error says that
    // the path is missing, not the file.
    EXPECT_EQ(open(u"C:\\nowhere\\x.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // The first name climbs above the drive at once. In the second, one .. only returns to the
    // drive's folder and the next climbs above it. The third names a network share, which has no
    // place under the root.
    for (const char16_t* bad : {u"C:\\..\\escape.txt", u"C:\\windows\\..\\..\\escape.txt", u"\\\\server\\share\\x"}) {
        SetLastError(0);
        EXPECT_EQ(open(bad, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    }
    EXPECT_FALSE(fs::exists(root.path().parent_path() / "escape.txt"));
    // The narrow-character entry point has to refuse the same climb.
    EXPECT_EQ(CreateFileA("C:\\..\\escape.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
}

// One handle runs through the whole sequence, so each step depends on the file position and size
// left by the one before it.
TEST(CreateFile, ReadWriteSeekAndSize) {
    dxtest::MachineRoot root;
    HANDLE h = open(u"C:\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    // Starts at a non-zero value so that the 0 expected below proves the call wrote the high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    // Five bytes back from the end of 11 is position 6, the "w" of "world". The read that follows
    // asks for 16 bytes and gets the 5 that remain; the zero-filled buffer supplies the terminator
    // for the string comparison.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    SetLastError(0);
    // The position is 11 here, so the target would be -89. The last error is checked as well
    // because INVALID_SET_FILE_POINTER can also be the low half of a valid position.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER to{}, now{};
    to.QuadPart = 5;
    // The failed seek is followed by an absolute one, so the cut below happens at a known place.
    EXPECT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
    EXPECT_EQ(now.QuadPart, 5);
    // Cuts the file at the current position, 5, which is why only "hello" is left on the host at
    // the end.
    EXPECT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    FILETIME written{};
    // Null stands for a time the caller does not want; only the last write time is read and set
    // here.
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    FILETIME old{0xd53e8000u, 0x01a8e79fu};  // 1 Jan 2000
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    // Both halves have to come back as they were set, since together they form one 64-bit count.
    EXPECT_EQ(written.dwHighDateTime, old.dwHighDateTime);
    EXPECT_EQ(written.dwLowDateTime, old.dwLowDateTime);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(readHost(root.path() / "c/f.bin"), "hello");
}

TEST(CreateFile, AccessIsChecked) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/r.txt", "data");
    // Opened for reading only, so the write and the cut below must be refused by the handle's own
    // access, whatever the host file's permissions allow.
    HANDLE reader = open(u"C:\\r.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);
    SetLastError(0);
    // Truncating needs write access. Without it the request itself is invalid, so the error is not
    // the access error, and the file need not be touched.
    EXPECT_EQ(open(u"C:\\r.txt", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A directory is no file.
    SetLastError(0);
    EXPECT_EQ(open(u"C:\\windows", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Bad handles.
    SetLastError(0);
    // The pointers and the count are valid, so the handle is the only thing left to object to.
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &n, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Two opens go together when each one's access is allowed by the other's share mode, so the check
// runs both ways. In the second row the first handle shares reading only and a writer is refused;
// in the third it shares writing too, and the writer gets in because it shares reading in turn.
TEST(CreateFile, SharingModesAreEnforcedBetweenHandles) {
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},  // the second must share writing
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {GENERIC_READ | GENERIC_WRITE, 0, 0, 0, true},  // an open for attributes only never conflicts
        {GENERIC_READ, FILE_SHARE_READ, DELETE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, DELETE, FILE_SHARE_READ, true},
    };
    for (const auto& c : cases) {
        dxtest::MachineRoot root;
        writeHost(root.path() / "c/s.txt", "x");
        HANDLE first = open(u"C:\\s.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0);
        // Spelled in other letter cases on purpose: the conflict belongs to the file, not to the
        // text of its name.
        HANDLE second = open(u"c:\\S.TXT", c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens) << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess
                                                                  << "/" << c.secondShare;
        if (second != INVALID_HANDLE_VALUE) {
            CloseHandle(second);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        }
        CloseHandle(first);
        // Once closed, the file is free again.
        HANDLE again = open(u"C:\\s.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
        // The second open's access and share mode are reused here, so in the refused rows only the
        // first handle can have stood in the way.
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

// Two writers that share nothing exclude each other across processes too.
// The child is made before the file is opened, so that it holds no copy of
// this process's handles.
TEST(CreateFile, AnExclusiveWriterStopsAnotherProcesssExclusiveWriter) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/lock.tmp", "");
    // Forks a child that tries to open the file for writing and returns its exit code: 0 when it
    // opened, 1 for a sharing violation, 2 for another error, 3 when the go-ahead never came. -1
    // means that the pipe failed, the byte was not sent or the child did not exit normally.
    const auto childTriesWhileHeld = [](bool hold) {
        int go[2];
        if (pipe(go) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            char byte = 0;
            // Blocks until the parent writes its byte. By then the parent has opened the file, or
            // chosen not to, so the child's attempt cannot come too early.
            if (read(go[0], &byte, 1) != 1) _exit(3);
            HANDLE h = CreateFileW(u"C:\\lock.tmp", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            // _exit ends the child without running the test framework's remaining work or flushing
            // output buffers copied from the parent.
            _exit(h == INVALID_HANDLE_VALUE ? (GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 2) : 0);
        }
        HANDLE held = hold ? CreateFileW(u"C:\\lock.tmp", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr)
                           : INVALID_HANDLE_VALUE;
        const char byte = 1;
        const bool told = write(go[1], &byte, 1) == 1;
        int status = 0;
        // The parent waits before it closes its handle. Closing first could free the file before
        // the child has tried it.
        waitpid(child, &status, 0);
        close(go[0]);
        close(go[1]);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        return told && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childTriesWhileHeld(true), 1);
    // Uses the same file as the call before, so it also shows that closing the handle released the
    // exclusion for other processes.
    EXPECT_EQ(childTriesWhileHeld(false), 0) << "free once closed";
}

// Deleting and renaming count as delete access, so an open handle blocks them unless it was opened
// with FILE_SHARE_DELETE.
TEST(CreateFile, DeleteAndMoveRespectSharing) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/a.txt", "x");
    HANDLE h = open(u"C:\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"C:\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileW(u"C:\\a.txt", u"C:\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    h = open(u"C:\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    // The handle is still open during both calls. It shares deletion, so the file may first change
    // its name and then lose it.
    EXPECT_TRUE(MoveFileW(u"C:\\a.txt", u"C:\\b.txt"));
    EXPECT_TRUE(DeleteFileW(u"C:\\b.txt"));
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(root.path() / "c/b.txt"));
}

TEST(CreateFile, DeleteOnCloseRemovesTheFileWithItsLastHandle) {
    dxtest::MachineRoot root;
    fs::path host = root.path() / "c/windows/temp/tqk1.tmp";
    // Not shared: the name goes at once, so even a crash leaves nothing.
    HANDLE h = open(u"C:\\WINDOWS\\TEMP\\TQK1.tmp", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
    // Writing left the position at 3, the end of the data, so it has to go back to the start
    // before the read.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    char buffer[4] = {};
    EXPECT_TRUE(ReadFile(h, buffer, 3, &n, nullptr));
    EXPECT_STREQ(buffer, "abc");
    // Checked while the handle is still open: the reads and writes above worked on a file that no
    // longer needs its name.
    EXPECT_FALSE(fs::exists(host));
    CloseHandle(h);

    // Shared for deletion: others may open it; it goes with the last handle.
    HANDLE first = open(u"C:\\WINDOWS\\TEMP\\TQK2.tmp", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
                        FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The second open has to share writing because the first handle writes, and deletion because
    // the first was opened to delete on close. Its own access, reading, is covered by the first
    // one's share mode.
    HANDLE second = open(u"C:\\WINDOWS\\TEMP\\TQK2.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(first);
    // The handle that asked for the deletion is closed, but the name has to stay while the second
    // handle is open.
    EXPECT_TRUE(fs::exists(root.path() / "c/windows/temp/tqk2.tmp"));
    CloseHandle(second);
    EXPECT_FALSE(fs::exists(root.path() / "c/windows/temp/tqk2.tmp"));
}

TEST(CreateFile, ReadOnlyFilesRefuseWritingAndDeletion) {
    dxtest::MachineRoot root;
    HANDLE h = open(u"C:\\ro.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "x", 1, &n, nullptr));  // the creating handle may still write
    CloseHandle(h);
    EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    // CREATE_ALWAYS would replace the content, yet the read-only attribute refuses it just as it
    // refuses a plain open for writing.
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS}) {
        SetLastError(0);
        EXPECT_EQ(open(u"C:\\ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Clearing the attribute is what makes the deletion below possible; the same call was refused
    // while it was set.
    EXPECT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"C:\\ro.txt"));
}

}  // namespace

namespace {

// Every permission bit of a host file.
mode_t permissionsOf(const fs::path& host) {
    // A failed stat answers 07777, a mode no case here expects, so a file that was never made
    // fails the comparison instead of passing by chance.
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

}  // namespace

// Whatever function makes a file or folder in TEMP, it is its creator's
// alone (a job's file and journal hold the job's PIN), the atomic file's new
// file too while it is written; one made elsewhere is readable by all.
// Read-only keeps that.
TEST(CreateFile, EveryFileMadeInTempIsItsOwnersAlone) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/data/source.txt", "source");
    // Maps a Windows path to its host path; value() throws when the path has no place on the host,
    // which fails the test.
    const auto host = [&](const std::u16string& path) { return fs::path(dx::hostPath(path).value()); };
    // Each maker makes `name` in the folder and answers the mode of what it made.
    struct Maker {
        const char* name;
        std::function<mode_t(const std::u16string& folder)> make;
        // The mode expected outside TEMP. Inside TEMP the expected mode is this one with the group
        // and other bits removed.
        mode_t elsewhere;
    } makers[] = {
        {"CreateFileW", [&](const std::u16string& folder) {
             CloseHandle(open((folder + u"\\new.txt").c_str(), GENERIC_WRITE, 0, CREATE_NEW));
             return permissionsOf(host(folder + u"\\new.txt"));
         }, 0644},
        {"CreateFileW, read-only", [&](const std::u16string& folder) {
             CloseHandle(open((folder + u"\\ro.txt").c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY));
             return permissionsOf(host(folder + u"\\ro.txt"));
         }, 0444},
        {"the atomic file, new", [&](const std::u16string& folder) {
             const std::string data = "job";
             dx::replaceFileContentsW(folder + u"\\atomic.prn", {reinterpret_cast<const BYTE*>(data.data()), data.size()});
             return permissionsOf(host(folder + u"\\atomic.prn"));
         }, 0644},
        {"the atomic file, replacing", [&](const std::u16string& folder) {
             // Outside TEMP a replacement keeps the mode of the file it replaces, so the old file
             // gets 0640, which differs from the 0644 of a new one. In TEMP the result has to be
             // 0600.
             writeHost(host(folder + u"\\old.prn"), "old");
             ::chmod(host(folder + u"\\old.prn").c_str(), 0640);
             const std::string data = "job";
             dx::replaceFileContentsW(folder + u"\\old.prn", {reinterpret_cast<const BYTE*>(data.data()), data.size()});
             return permissionsOf(host(folder + u"\\old.prn"));
         }, 0640},
        {"the atomic file's new file while written", [&](const std::u16string& folder) {
             // The file is begun but not finished, and the object lives until the lambda returns,
             // so its new file can be caught in the folder beside the target. The search goes by
             // the start of the name, as the rest of it is not fixed here.
             dx::AtomicFile file;
             if (!file.begin(host(folder + u"\\twin.prn").string())) return mode_t{07777};
             for (const auto& entry : fs::directory_iterator(host(folder)))
                 if (entry.path().filename().string().starts_with("twin.prn:new-")) return permissionsOf(entry.path());
             return mode_t{07777};
         }, 0644},
        {"CopyFileW", [&](const std::u16string& folder) {
             // The last argument forbids overwriting, so the mode measured belongs to a file this
             // call created.
             CopyFileW(u"C:\\DATA\\source.txt", (folder + u"\\copy.txt").c_str(), TRUE);
             return permissionsOf(host(folder + u"\\copy.txt"));
         }, 0644},
        {"CreateDirectoryW", [&](const std::u16string& folder) {
             CreateDirectoryW((folder + u"\\made").c_str(), nullptr);
             return permissionsOf(host(folder + u"\\made"));
         }, 0755},
        {"WritePrivateProfileStringW", [&](const std::u16string& folder) {
             WritePrivateProfileStringW(u"s", u"k", u"v", (folder + u"\\made.ini").c_str());
             return permissionsOf(host(folder + u"\\made.ini"));
         }, 0644},
        {"an INI file's lock", [&](const std::u16string& folder) {
             // The INI call is made for its side effect: it leaves a second file beside the INI
             // file, under the same name with ":lock" added, and that file's mode is the one
             // measured.
             WritePrivateProfileStringW(u"s", u"k", u"v", (folder + u"\\locked.ini").c_str());
             return permissionsOf(host(folder + u"\\locked.ini").string() + ":lock");
         }, 0644},
        {"GetTempFileNameW", [&](const std::u16string& folder) {
             WCHAR made[MAX_PATH] = {};
             // With 0 as the number, GetTempFileNameW picks a free name and also creates the file,
             // so there is a mode to read.
             if (!GetTempFileNameW(folder.c_str(), u"dx", 0, made)) return mode_t{07777};
             return permissionsOf(host(std::u16string(dx::wideView(made))));
         }, 0644},
    };
    // Covers TEMP itself, a folder below it and an ordinary folder. TEMPLATES begins with the same
    // letters as TEMP, so comparing only the start of the path would wrongly count it in.
    const struct {
        std::u16string folder;
        bool temp;
    } folders[] = {
        {u"C:\\WINDOWS\\TEMP", true},
        {u"C:\\Windows\\Temp\\sub", true},
        {u"C:\\WINDOWS\\TEMPLATES", false},
        {u"C:\\DATA", false},
    };
    // A fixed mask makes the expected modes independent of the environment: a request for 0666
    // becomes 0644. The mask belongs to the whole process, so the old one is put back at the end.
    const mode_t mask = ::umask(022);
    for (const auto& f : folders) {
        fs::create_directories(host(f.folder));
        for (const Maker& maker : makers) {
            SCOPED_TRACE(dx::utf16ToUtf8(f.folder) + ": " + maker.name);
            // In TEMP, & 0700 keeps the owner's bits alone: 0644 becomes 0600, 0444 becomes 0400
            // and 0755 becomes 0700.
            EXPECT_EQ(maker.make(f.folder), f.temp ? maker.elsewhere & 0700 : maker.elsewhere);
        }
    }
    ::umask(mask);
}

// A name checked (no link on its way) whose folder is swapped for a link to
// a folder outside the drives before it is used: every call that writes,
// creates, renames or deletes through it fails, and nothing outside changes.
TEST(CreateFile, ANameCheckedBeforeItsFolderBecameALinkLeadsNowhere) {
    const std::string kept = "kept";
    // A view, not a copy: the text has to outlive it. The temporaries passed below last until the
    // end of the full call, which is long enough.
    const auto bytes = [](const std::string& text) { return std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()); };
    const struct {
        const char* name;
        std::function<bool()> use;  // true when the call succeeded
    } uses[] = {
        {"CreateFileW writing", [] {
             HANDLE h = open(u"C:\\OUTPUT\\SUB\\victim.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
             // A handle that does open is closed in the same expression, so success is reported
             // and nothing stays held.
             return h != INVALID_HANDLE_VALUE && CloseHandle(h);
         }},
        {"CreateFileW creating", [] {
             HANDLE h = open(u"C:\\OUTPUT\\SUB\\new.txt", GENERIC_WRITE, 0, CREATE_NEW);
             return h != INVALID_HANDLE_VALUE && CloseHandle(h);
         }},
        {"CreateFileW reading", [] {
             HANDLE h = open(u"C:\\OUTPUT\\SUB\\victim.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
             return h != INVALID_HANDLE_VALUE && CloseHandle(h);
         }},
        {"the atomic file", [&] { return dx::replaceFileContentsW(u"C:\\OUTPUT\\SUB\\victim.txt", bytes("replaced")); }},
        {"DeleteFileW", [] { return DeleteFileW(u"C:\\OUTPUT\\SUB\\victim.txt") != FALSE; }},
        {"MoveFileExW from it", [] { return MoveFileExW(u"C:\\OUTPUT\\SUB\\victim.txt", u"C:\\OUTPUT\\moved.txt", 0) != FALSE; }},
        {"MoveFileExW over it", [] {
             return MoveFileExW(u"C:\\OUTPUT\\mine.txt", u"C:\\OUTPUT\\SUB\\victim.txt", MOVEFILE_REPLACE_EXISTING) != FALSE;
         }},
        {"CopyFileW over it", [] { return CopyFileW(u"C:\\OUTPUT\\mine.txt", u"C:\\OUTPUT\\SUB\\victim.txt", FALSE) != FALSE; }},
        {"CopyFileW from it", [] { return CopyFileW(u"C:\\OUTPUT\\SUB\\victim.txt", u"C:\\OUTPUT\\copied.txt", FALSE) != FALSE; }},
        {"SetFileAttributesW", [] { return SetFileAttributesW(u"C:\\OUTPUT\\SUB\\victim.txt", FILE_ATTRIBUTE_READONLY) != FALSE; }},
        {"CreateDirectoryW", [] { return CreateDirectoryW(u"C:\\OUTPUT\\SUB\\made", nullptr) != FALSE; }},
        {"RemoveDirectoryW", [] { return RemoveDirectoryW(u"C:\\OUTPUT\\SUB\\empty") != FALSE; }},
        {"WritePrivateProfileStringW", [] { return WritePrivateProfileStringW(u"s", u"k", u"v", u"C:\\OUTPUT\\SUB\\victim.ini") != FALSE; }},
    };
    // Every file and folder below a host folder, with its bytes and mode.
    const auto tree = [](const fs::path& folder) {
        // Maps each relative path to content and mode, so a changed read-only bit shows as well as
        // changed bytes. The mode is written in decimal: a 0644 file holding "kept" becomes "kept
        // 420". Links to folders are not descended into.
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            found[fs::relative(entry.path(), folder).string()] =
                (entry.is_directory() ? std::string("folder") : readHost(entry.path())) + " " + std::to_string(permissionsOf(entry.path()));
        return found;
    };
    // The last folder swapped, or one on the way; the root's own path may
    // hold a link: it is followed, none below it is.
    for (const char* swapped : {"c/output/sub", "c/output"}) {
        for (const bool rootThroughALink : {false, true}) {
            // Each call gets its own root, because the swap cannot be undone for the next one and
            // a call that went through would spoil the comparison.
            for (const auto& u : uses) {
                SCOPED_TRACE(std::string(u.name) + ", " + swapped + " swapped" + (rootThroughALink ? ", the root through a link" : ""));
                dxtest::MachineRoot root;
                if (rootThroughALink) {
                    // The link lies inside the root and points back at it. The drive is then
                    // reached through self, while the files are the same ones the test plants by
                    // way of root.path().
                    fs::create_directory_symlink(root.path(), root.path() / "self");
                    dx::setMachineRoot((root.path() / "self").string());
                }
                fs::create_directories(root.path() / "c/output/sub/empty");
                writeHost(root.path() / "c/output/mine.txt", "mine");
                writeHost(root.path() / "c/output/sub/victim.txt", kept);
                // Rules out a hollow pass: if the name were refused even before the swap, the
                // calls below would fail for another reason.
                ASSERT_TRUE(dx::checkedFilePath(u"C:\\OUTPUT\\SUB\\victim.txt"));
                // Before the swap the name leads where it says.
                ASSERT_TRUE(dx::replaceFileContentsW(u"C:\\OUTPUT\\SUB\\control.txt", bytes("control")));
                ASSERT_EQ(readHost(root.path() / "c/output/sub/control.txt"), "control");
                EXPECT_FALSE(CreateDirectoryW(u"C:\\", nullptr));  // the drive's folder, right in the root
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
                const fs::path outside = root.path() / "elsewhere";
                // The copy gives the outside folder the same names, so a call that followed the
                // link would find its target. It has to be made before the rename moves the
                // original away to free the name for the link.
                fs::copy(root.path() / swapped, outside, fs::copy_options::recursive);
                fs::rename(root.path() / swapped, root.path() / "checked");
                fs::create_directory_symlink(outside, root.path() / swapped);
                // Taken after the swap and just before the call, so a difference can only come
                // from the call under test.
                const auto before = tree(outside);

                SetLastError(0);
                EXPECT_FALSE(u.use());
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
                // An error alone would not do: a call could fail after it had already changed
                // something behind the link.
                EXPECT_EQ(tree(outside), before);
            }
        }
    }
}
