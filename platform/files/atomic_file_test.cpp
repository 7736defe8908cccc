/*
 * Replaces files below a dxtest::MachineRoot and checks contents, mode, last error and the
 * directory's entries, where a leftover temporary would show up. Cases that change process-wide
 * state (umask, working folder, file size limit) or need a writer to die or wait run in a child
 * process, which reports through its exit code. Flush errors are injected through
 * setAtomicFileFlush(), with flushesToFail as the countdown shared between the test and
 * failingFlush().
 */
#include "dx/atomic_file.h"

#include "dxtest/child.h"
#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Counts one level only, temporaries included, since their names are ordinary ones to the host.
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
    // The path differs in case from the host name, so finding the new text in data.bin also shows
    // that it was mapped to the existing file.
    ASSERT_TRUE(dx::replaceFileContentsW(u"C:\\Windows\\DATA.BIN", bytesOf("second, longer")));
    EXPECT_EQ(readAll(file), "second, longer");
    // Under umask 022 a new file would get 0644, so 0640 must have been carried over from the old
    // file.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(entriesIn(root.path() / "c/windows"), 3u);  // system32, temp, data.bin: no leftovers
}

// A new file is made as open() would make it, under the process's umask.
TEST(AtomicFile, ANewFileRespectsTheUmask) {
    dxtest::MachineRoot root;
    for (mode_t mask : {mode_t{077}, mode_t{022}, mode_t{027}}) {
        // Each mask needs a name of its own, because a file already there would keep its mode. The
        // mask prints in decimal: 077 gives new-63.bin.
        const fs::path file = root.path() / ("c/windows/new-" + std::to_string(mask) + ".bin");
        // The umask belongs to the whole process, hence the child. Mask 027 must give 0666 & ~027
        // = 0640; exit code 2 means the write failed, 1 that the mode is wrong.
        EXPECT_EQ(dxtest::runInChild([&] {
                      ::umask(mask);
                      if (!dx::replaceFileContents(file.string(), bytesOf("job"))) return 2;
                      struct stat st {};
                      return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 07777) == (0666 & ~mask) ? 0 : 1;
                  }),
                  0)
            << std::oct << mask;
    }
}

// A host path the user typed may be a bare name or a name below the working
// folder (`dorvax sheet --output sheet`): it is written there.
TEST(AtomicFile, ARelativeNameIsWrittenBelowTheWorkingFolder) {
    dxtest::MachineRoot root;
    fs::create_directories(root.path() / "work/out");
    // chdir() would move the test process as well, so only the child changes folder; its exit code
    // tells which step failed.
    EXPECT_EQ(dxtest::runInChild([&] {
                  if (::chdir((root.path() / "work").c_str()) != 0) return 3;
                  if (!dx::replaceFileContents("bare.png", bytesOf("one"))) return 2;
                  if (!dx::replaceFileContents("out/below.png", bytesOf("two"))) return 1;
                  return 0;
              }),
              0);
    EXPECT_EQ(readAll(root.path() / "work/bare.png"), "one");
    EXPECT_EQ(readAll(root.path() / "work/out/below.png"), "two");
    // Cleared first so that an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(dx::replaceFileContents("", bytesOf("x")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(AtomicFile, RefusesReadOnlyFilesAndMissingDirectories) {
    dxtest::MachineRoot root;
    fs::path file = root.path() / "c/ro.txt";
    ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("keep")));
    ::chmod(file.c_str(), 0444);
    SetLastError(0);
    // A rename needs write permission on the folder, not on the file it replaces, so the refusal
    // comes from begin() testing the owner's write bit itself, before any temporary is made.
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
    // The signal setting and the size limit stay with the child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit makes the write fail part way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // The first write() stops at 4096 of the 100000 bytes; AtomicFile::write() loops for the
        // other 95904 and then gets the error. SIGXFSZ is ignored because it would otherwise kill
        // the child before write() could return.
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string big(100000, 'x');
        bool ok = dx::replaceFileContents(file.string(), bytesOf(big));
        // _exit() runs no destructors, so the child does not destroy its copy of root while the
        // parent still uses the folder.
        _exit(!ok && GetLastError() == ERROR_DISK_FULL ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(file), "old contents");
    // The temporary went when the AtomicFile inside replaceFileContents() was destroyed, before
    // the child's _exit().
    EXPECT_EQ(entriesIn(root.path() / "c"), 2u);  // windows, big.bin
}

// An I/O error at the n-th flush of a commit: the file's own flush first,
// then the directory's after the rename.
int flushesToFail = 0;
// With the counter at 1 the next flush fails, with 2 the one after it. Past zero it goes negative,
// and later flushes reach fsync().
int failingFlush(int fd) {
    if (--flushesToFail == 0) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

struct FlushFailure {
    const char* name;
    // Which flush of the commit fails, counted from 1.
    int failingFlush;
    const char* contentsAfter;
    // True when the rename had already happened, so that commit() fails although the new contents
    // are in place.
    bool replaced;
};

TEST(AtomicFile, AnIOErrorAtTheFlushSaysSoAndLeavesTheOldFileUnlessItWasReplaced) {
    for (const FlushFailure& c : {FlushFailure{"the new file's flush", 1, "old contents", false},
                                  FlushFailure{"the directory's flush after the rename", 2, "new contents", true}}) {
        SCOPED_TRACE(c.name);
        dxtest::MachineRoot root;
        const fs::path file = root.path() / "c/job.prn";
        ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("old contents")));
        flushesToFail = c.failingFlush;
        // Installed only after the old contents were written, so that the countdown sees no
        // flushes but those of `out`.
        const dx::FlushCall before = dx::setAtomicFileFlush(failingFlush);
        dx::AtomicFile out;
        ASSERT_TRUE(out.begin(file.string()));
        ASSERT_TRUE(out.write(bytesOf("new contents")));
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
        // The flush call is shared by the whole process and would otherwise stay in force for
        // later tests.
        dx::setAtomicFileFlush(before);
        EXPECT_EQ(out.replaced(), c.replaced);
        EXPECT_EQ(readAll(file), c.contentsAfter);
        EXPECT_EQ(entriesIn(root.path() / "c"), 2u) << "no new file is left beside it";  // windows, job.prn
    }
}

// Sorted because a directory iterator promises no order.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Starts a child that begins replacing `file`, writes part of it and then
// stops where the test says: killed (SIGKILL) or waiting for a byte on `hold`.
pid_t writerStoppedMidway(const fs::path& file, int hold = -1) {
    // SIGKILL ends the child before `out` is destroyed, so its temporary stays behind. With `hold`
    // the read blocks, the lock and the file stay in place, and returning afterwards runs the
    // destructor, which removes the file. Exit code 1 means the write never got going, 2 that no
    // byte came.
    return dxtest::startChild([&] {
        dx::AtomicFile out;
        if (!out.begin(file.string()) || !out.write(bytesOf("half of the new"))) return 1;
        if (hold < 0) ::raise(SIGKILL);
        char byte;
        return ::read(hold, &byte, 1) == 1 ? 0 : 2;
    });
}

TEST(AtomicFile, WhatAKilledWriterLeftIsRemovedByTheNextWriterToItsDirectory) {
    dxtest::MachineRoot root;
    fs::path dir = root.path() / "c/out", file = dir / "job.prn";
    fs::create_directories(dir);
    ASSERT_TRUE(dx::replaceFileContents(file.string(), bytesOf("the good old job")));
    pid_t killed = writerStoppedMidway(file);
    // The child must be reaped before the next write: processGone() needs ESRCH from kill(), and a
    // zombie does not give it. The code is 128 + 9 = 137.
    ASSERT_EQ(dxtest::childExitCode(killed), 128 + SIGKILL);
    EXPECT_EQ(readAll(file), "the good old job");
    // The temporary names its writer.
    std::vector<std::string> names = namesIn(dir);
    ASSERT_EQ(names.size(), 2u);
    std::string prefix = "job.prn:new-" + std::to_string(killed) + "-";
    // "job.prn" is a prefix of the temporary's name and sorts before it, so the temporary is
    // names[1].
    EXPECT_EQ(names[1].rfind(prefix, 0), 0u) << names[1];
    EXPECT_EQ(names[1].size(), prefix.size() + 6);
    EXPECT_EQ(readAll(dir / names[1]), "half of the new");

    // Names that only look like a temporary, and one that is a directory, stay.
    const std::vector<std::string> others = {":new-1-abcdef", "a:new-0-abcdef", "a:new-x1-abcdef", "a:new-1-abc",
                                             "a:new-ABCDEF", "d:new-999999999-abcdef"};
    // writerOf() refuses the first five: nothing before the mark, pid 0, a letter where the pid
    // starts, three letters instead of six, no pid at all. The sixth parses, and its pid is above
    // any Linux hands out, but it is a directory and fails the S_ISREG test.
    for (const std::string& name : others) {
        if (name[0] == 'd') fs::create_directory(dir / name);
        else std::ofstream(dir / name) << "kept";
    }
    // The target is a different file on purpose: the sweep in begin() covers the folder, not just
    // temporaries of the same target.
    ASSERT_TRUE(dx::replaceFileContents((dir / "other.prn").string(), bytesOf("another file")));
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"job.prn", "other.prn"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected);
    EXPECT_EQ(readAll(file), "the good old job");
}

TEST(AtomicFile, ALiveWritersNewFileIsLeftAlone) {
    dxtest::MachineRoot root;
    fs::path dir = root.path() / "c", file = dir / "job.prn";
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    pid_t writer = writerStoppedMidway(file, hold[0]);
    // The writer has begun once its new file is there.
    for (int i = 0; i < 500 && namesIn(dir).size() < 2; ++i) ::usleep(10000);
    // The loop above waits up to 500 x 10 ms = 5 s. job.prn itself does not exist, as the child
    // never commits.
    ASSERT_EQ(namesIn(dir).size(), 2u);  // windows and the writer's new file
    ASSERT_TRUE(dx::replaceFileContents((dir / "other.prn").string(), bytesOf("another file")));
    // The third entry is other.prn. The sweep passed over the temporary because its writer's pid
    // still answers kill().
    EXPECT_EQ(namesIn(dir).size(), 3u);
    // The byte ends the child's read(), so it returns 0 and its AtomicFile is destroyed.
    ASSERT_EQ(::write(hold[1], "g", 1), 1);
    EXPECT_EQ(dxtest::childExitCode(writer), 0);  // it abandons its file on the way out
    ::close(hold[0]);
    ::close(hold[1]);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"other.prn", "windows"}));
}

}  // namespace
