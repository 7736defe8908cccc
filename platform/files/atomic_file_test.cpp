#include "dx/atomic_file.h"

#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::span<const BYTE> bytesOf(std::string_view s) { return {reinterpret_cast<const BYTE*>(s.data()), s.size()}; }

size_t entriesIn(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(AtomicFile, ReplacesContentsAndKeepsTheMode) {
    dxtest::MachineRoot root;
    fs::path file = root.path() / "c/windows/data.bin";
    ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("first")));
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(dx::replaceFileContentsW(u"C:\\Windows\\DATA.BIN", bytesOf("second, longer")));
    EXPECT_EQ(readAll(file), "second, longer");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(entriesIn(root.path() / "c/windows"), 3u);  // system32, temp, data.bin: no leftovers
}

TEST(AtomicFile, RefusesReadOnlyFilesAndMissingDirectories) {
    dxtest::MachineRoot root;
    fs::path file = root.path() / "c/ro.txt";
    ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("keep")));
    ::chmod(file.c_str(), 0444);
    SetLastError(0);
    EXPECT_FALSE(dx::replaceFileContents(file.string(), bytesOf("lost")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readAll(file), "keep");
    EXPECT_FALSE(dx::replaceFileContents((root.path() / "c/nowhere/x").string(), bytesOf("x")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile) {
    dxtest::MachineRoot root;
    fs::path file = root.path() / "c/big.bin";
    ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("old contents")));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit makes the write fail part way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string big(100000, 'x');
        bool ok = dx::replaceFileContents(file.string(), bytesOf(big));
        _exit(!ok && GetLastError() == ERROR_DISK_FULL ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(file), "old contents");
    EXPECT_EQ(entriesIn(root.path() / "c"), 2u);  // windows, big.bin
}

}  // namespace
