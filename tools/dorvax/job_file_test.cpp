// The job's way to the user's file: a kill in the middle of the copy and a
// write that meets a file size limit both leave the old output as it was
// and nothing written beside it.
#include "job_file.h"

#include <dx/atomic_file.h>
#include <dxtest/child.h>
#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace dorvax {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a lost output fails the comparison it
// is used in.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class JobDelivery : public ::testing::Test {
protected:
    // The job lies outside the output's folder, so namesIn(out) lists the output and what a
    // delivery leaves beside it, nothing else. The big job is 19 + 262144 + 9 = 262172 bytes, far
    // above the 8192 byte limit used below.
    void SetUp() override {
        out = root.path() / "out";
        fs::create_directories(out);
        target = out / "job.prn";
        writeFile(target, "the good old job");
        job = root.path() / "job.tmp";
        bigJob = "\x1b%-12345X@PJL JOB\r\n" + std::string(256 * 1024, 'j') + "\x1b%-12345X";
    }
    dxtest::MachineRoot root;
    fs::path out, target, job;
    std::string bigJob;
};

TEST_F(JobDelivery, AWholeJobReplacesTheOutput) {
    writeFile(job, bigJob);
    std::string error;
    ASSERT_TRUE(deliverJobFile(job, target, error)) << error;
    EXPECT_EQ(fileBytes(target), bigJob);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
}

TEST_F(JobDelivery, AFileSizeLimitKeepsTheOldOutputAndSaysTheDiskIsFull) {
    writeFile(job, bigJob);
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    // The limit lowers the hard maximum too, which an ordinary process cannot raise again, so it
    // is set in a child and the test runner keeps its own. Exit code 0 means the delivery was
    // refused as expected, 1 that it went through, 3 that the message could not be sent.
    int code = dxtest::runInChild([&] {
        // Unless the signal is ignored, the write past 8192 bytes ends the child instead of
        // failing with an error that can be reported.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool ok = deliverJobFile(job, target, error);
        if (write(pipes[1], error.data(), error.size()) < 0) return 3;
        return ok ? 1 : 0;
    });
    close(pipes[1]);
    char buffer[512] = {};
    ssize_t got = read(pipes[0], buffer, sizeof buffer - 1);
    close(pipes[0]);
    EXPECT_EQ(code, 0);
    std::string said(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    EXPECT_NE(said.find("cannot write \"" + target.string() + "\": There is not enough space on the disk (error 112)"),
              std::string::npos)
        << said;
    EXPECT_EQ(fileBytes(target), "the good old job");
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
}

// An I/O error at the n-th flush: the new file's own, then its folder's
// after the rename.
int flushesToFail = 0;
// Counts down to the call that fails: with 1 the first flush fails; with 2 the first goes to the
// real fsync and the second fails. Later calls take the counter below zero and pass through.
int failingFlush(int fd) {
    if (--flushesToFail == 0) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

TEST_F(JobDelivery, AnIOErrorAtTheFlushKeepsTheOldOutputOrSaysTheNewOneIsInPlace) {
    struct Case {
        int failingFlush;
        std::string contents, said;
    };
    const std::string ioError = "A device attached to the system is not functioning (error 31)";
    // The first case fails before the rename, so the old bytes stay. The second fails after it, so
    // the call returns false although the new job is already in place.
    for (const Case& c : {Case{1, "the good old job", "cannot write \"" + target.string() + "\": " + ioError},
                          Case{2, bigJob, "the job is in \"" + target.string() + "\", but its folder could not be flushed"}}) {
        writeFile(target, "the good old job");
        writeFile(job, bigJob);
        flushesToFail = c.failingFlush;
        const dx::FlushCall before = dx::setAtomicFileFlush(failingFlush);
        std::string error;
        EXPECT_FALSE(deliverJobFile(job, target, error));
        dx::setAtomicFileFlush(before);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_NE(error.find(ioError), std::string::npos) << error;
        EXPECT_EQ(fileBytes(target), c.contents);
        EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
    }
}

TEST_F(JobDelivery, AKillDuringTheCopyKeepsTheOldOutput) {
    // The job comes through a pipe, so the child is surely in the middle of the copy when it is killed.
    ASSERT_EQ(mkfifo(job.c_str(), 0600), 0);
    pid_t child = dxtest::startChild([&] {
        std::string error;
        return deliverJobFile(job, target, error) ? 0 : 1;
    });
    int fifo = open(job.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    std::string half = bigJob.substr(0, bigJob.size() / 2);
    // The half is 131086 bytes and a Linux pipe holds 65536 by default, so this write returns only
    // after the child has read a good part of it. The write end stays open until the child is
    // dead: closing it sooner would look like the end of the job.
    ASSERT_EQ(write(fifo, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    close(fifo);
    EXPECT_EQ(fileBytes(target), "the good old job");
    // What it had begun beside the output names it, and the next delivery there removes it.
    std::vector<std::string> names = namesIn(out);
    // The names are sorted and "job.prn" comes before longer names that begin with it, so names[1]
    // is the unfinished file, which carries the child's process id.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("job.prn:new-" + std::to_string(child) + "-", 0), 0u) << names[1];
    // The pipe has to go first: opening it for writing would block, as nobody reads it any more.
    fs::remove(job);
    writeFile(job, bigJob);
    std::string error;
    ASSERT_TRUE(deliverJobFile(job, target, error)) << error;
    EXPECT_EQ(fileBytes(target), bigJob);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"job.prn"});
}

TEST_F(JobDelivery, OutputPathsAreCheckedByName) {
    std::string error;
    EXPECT_TRUE(checkOutputPath(target, error));
    EXPECT_FALSE(checkOutputPath(out, error));
    EXPECT_EQ(error, "the output \"" + out.string() + "\" is a directory; give a file name");
    EXPECT_FALSE(checkOutputPath(out / "missing" / "job.prn", error));
    EXPECT_EQ(error, "the output's directory \"" + (out / "missing").string() + "\" does not exist; create it first");
    EXPECT_FALSE(fs::exists(out / "missing"));
}

}  // namespace
}  // namespace dorvax
