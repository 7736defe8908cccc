#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"

#include "dx/handles.h"
#include "dxtest/root.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

void writeHost(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

HANDLE open(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
}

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
        dxtest::MachineRoot root;
        fs::path host = root.path() / "c/data/file.txt";
        fs::create_directories(host.parent_path());
        if (c.exists) writeHost(host, "old");
        SetLastError(12345);
        HANDLE h = open(u"C:\\Data\\FILE.TXT", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " exists " << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists " << c.exists;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(fs::exists(host) ? readHost(host) : "-", c.contentAfter) << c.disposition << " exists " << c.exists;
    }
}

TEST(CreateFile, MissingDirectoryIsPathNotFoundAndLeavingTheRootIsRefused) {
    dxtest::MachineRoot root;
    SetLastError(0);
    EXPECT_EQ(open(u"C:\\nowhere\\x.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    for (const char16_t* bad : {u"C:\\..\\escape.txt", u"C:\\windows\\..\\..\\escape.txt", u"\\\\server\\share\\x"}) {
        SetLastError(0);
        EXPECT_EQ(open(bad, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    }
    EXPECT_FALSE(fs::exists(root.path().parent_path() / "escape.txt"));
    EXPECT_EQ(CreateFileA("C:\\..\\escape.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST(CreateFile, ReadWriteSeekAndSize) {
    dxtest::MachineRoot root;
    HANDLE h = open(u"C:\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buffer, "world");
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER to{}, now{};
    to.QuadPart = 5;
    EXPECT_TRUE(SetFilePointerEx(h, to, &now, FILE_BEGIN));
    EXPECT_EQ(now.QuadPart, 5);
    EXPECT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    FILETIME written{};
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    FILETIME old{0xd53e8000u, 0x01a8e79fu};  // 1 Jan 2000
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    EXPECT_EQ(written.dwHighDateTime, old.dwHighDateTime);
    EXPECT_EQ(written.dwLowDateTime, old.dwLowDateTime);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(readHost(root.path() / "c/f.bin"), "hello");
}

TEST(CreateFile, AccessIsChecked) {
    dxtest::MachineRoot root;
    writeHost(root.path() / "c/r.txt", "data");
    HANDLE reader = open(u"C:\\r.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);
    SetLastError(0);
    EXPECT_EQ(open(u"C:\\r.txt", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A directory is no file.
    SetLastError(0);
    EXPECT_EQ(open(u"C:\\windows", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Bad handles.
    SetLastError(0);
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &n, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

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
    const auto childTriesWhileHeld = [](bool hold) {
        int go[2];
        if (pipe(go) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            char byte = 0;
            if (read(go[0], &byte, 1) != 1) _exit(3);
            HANDLE h = CreateFileW(u"C:\\lock.tmp", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            _exit(h == INVALID_HANDLE_VALUE ? (GetLastError() == ERROR_SHARING_VIOLATION ? 1 : 2) : 0);
        }
        HANDLE held = hold ? CreateFileW(u"C:\\lock.tmp", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr)
                           : INVALID_HANDLE_VALUE;
        const char byte = 1;
        const bool told = write(go[1], &byte, 1) == 1;
        int status = 0;
        waitpid(child, &status, 0);
        close(go[0]);
        close(go[1]);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        return told && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childTriesWhileHeld(true), 1);
    EXPECT_EQ(childTriesWhileHeld(false), 0) << "free once closed";
}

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
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    char buffer[4] = {};
    EXPECT_TRUE(ReadFile(h, buffer, 3, &n, nullptr));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(fs::exists(host));
    CloseHandle(h);

    // Shared for deletion: others may open it; it goes with the last handle.
    HANDLE first = open(u"C:\\WINDOWS\\TEMP\\TQK2.tmp", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
                        FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = open(u"C:\\WINDOWS\\TEMP\\TQK2.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(first);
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
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS}) {
        SetLastError(0);
        EXPECT_EQ(open(u"C:\\ro.txt", GENERIC_WRITE, 0, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"C:\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"C:\\ro.txt"));
}

}  // namespace

namespace {

// Every permission bit of a host file.
mode_t permissionsOf(const fs::path& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

}  // namespace

// A file made in TEMP is its creator's alone (a job's journal holds the
// job's PIN); one made elsewhere is readable by all. Read-only keeps that.
TEST(CreateFile, FilesMadeInTempAreTheirOwnersAlone) {
    struct Case {
        const char16_t* path;
        const char* host;
        DWORD flags;
        mode_t mode;
    } cases[] = {
        {u"C:\\WINDOWS\\TEMP\\journal.tmp", "c/windows/temp/journal.tmp", FILE_ATTRIBUTE_NORMAL, 0600},
        {u"C:\\Windows\\Temp\\sub\\j.tmp", "c/windows/temp/sub/j.tmp", FILE_ATTRIBUTE_NORMAL, 0600},
        {u"C:\\WINDOWS\\TEMP\\kept.tmp", "c/windows/temp/kept.tmp", FILE_ATTRIBUTE_READONLY, 0400},
        {u"C:\\WINDOWS\\TEMPLATES.TXT", "c/windows/templates.txt", FILE_ATTRIBUTE_NORMAL, 0644},
        {u"C:\\DATA\\file.txt", "c/data/file.txt", FILE_ATTRIBUTE_NORMAL, 0644},
    };
    dxtest::MachineRoot root;
    for (const char* dir : {"c/windows/temp/sub", "c/data"}) fs::create_directories(root.path() / dir);
    const mode_t mask = ::umask(0);
    for (const auto& c : cases) {
        HANDLE h = open(c.path, GENERIC_WRITE, 0, CREATE_NEW, c.flags);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.host;
        CloseHandle(h);
        EXPECT_EQ(permissionsOf(root.path() / c.host), c.mode) << c.host;
    }
    ::umask(mask);
}
