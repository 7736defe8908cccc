// The job queue: a job being written is seen by every handle and process,
// its size and pages growing; it is changed, paused, cancelled and deleted
// through SetJobW; AddJobW's spool files print at ScheduleJob; the info
// levels answer as Windows packs them.
#include "spooler_fixture.h"

#include "job_queue.h"

#include "dxtest/child.h"
#include "dx/registry.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/files.h"
#include "win/handleapi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

namespace spooltest {
namespace {

namespace fs = std::filesystem;

// An owned copy of what the tests compare from JOB_INFO_1W and JOB_INFO_2W, so a view outlives the
// buffer the call filled. At level 1 size stays 0 and devmode stays empty, since that level
// carries neither; a test on those two must read level 2.
struct JobView {
    DWORD id = 0;
    std::u16string document, datatype, printer, user;
    DWORD status = 0, priority = 0, position = 0, totalPages = 0, pagesPrinted = 0, size = 0;
    std::vector<BYTE> devmode;
};

// A null pointer becomes an empty string, so a view does not tell a missing string from an empty
// one.
std::u16string text(const WCHAR* value) { return value ? std::u16string(value) : std::u16string(); }

// Holds three separate handles on the one printer: writer spools, watcher looks on and has plain
// use access, and admin makes the changes that need the printer administered. Seeing the writer's
// job through watcher shows that the job's state is not kept in the writer's handle.
class JobQueue : public SpoolerTest {
protected:
    void SetUp() override {
        SpoolerTest::SetUp();
        // An ASSERT that fails inside addPortPrinter returns from that function alone. This
        // wrapper ends SetUp as well, so no handle is opened on a printer that was not made.
        ASSERT_NO_FATAL_FAILURE(addPortPrinter());
        writer = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        watcher = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        admin = openPrinter(kPrinter, PRINTER_ACCESS_ADMINISTER);
        ASSERT_TRUE(writer && watcher && admin);
    }
    void TearDown() override {
        for (HANDLE h : {writer, watcher, admin}) ClosePrinter(h);
        SpoolerTest::TearDown();
    }

    // Starts a document and answers its job id, 0 on failure. The names are copied because
    // DOC_INFO_1W takes pointers to writable text, and the copies live until the call returns.
    // Without an output the file pointer is null and the job goes to the printer's port; the null
    // data type reads back as RAW.
    static DWORD startDoc(HANDLE handle, const char16_t* document, const char16_t* output = nullptr) {
        std::u16string name = document, file = output ? output : u"";
        DOC_INFO_1W doc{name.data(), output ? file.data() : nullptr, nullptr};
        return StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    }

    // Answers just the call's success; the count of bytes written is dropped. Inside the fixture's
    // tests this name hides the system call, which is why they spell ::write when they mean a
    // pipe.
    static BOOL write(HANDLE handle, const std::string& bytes) {
        DWORD written = 0;
        return WritePrinter(handle, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
    }

    // A file that is missing reads as an empty string, the same as an empty file, so tests that
    // care about the difference ask fs::exists.
    std::string contents(const char* relative) {
        std::ifstream in(root.path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A job through the two-call pattern at level 1 or 2; nothing when GetJobW fails.
    static std::optional<JobView> getJob(HANDLE handle, DWORD id, DWORD level = 2) {
        DWORD needed = 0;
        // The size query has to fail with ERROR_INSUFFICIENT_BUFFER. Any other outcome returns
        // here with GetJobW's last error untouched, and callers check that error after an empty
        // answer.
        if (GetJobW(handle, id, level, nullptr, 0, &needed)) return std::nullopt;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        std::vector<BYTE> buffer(needed);
        DWORD again = 0;
        if (!GetJobW(handle, id, level, buffer.data(), needed, &again)) return std::nullopt;
        EXPECT_EQ(again, needed);
        return viewOf(buffer.data(), level);
    }

    // Copies one structure out of a packed buffer. It goes through memcpy since a byte buffer
    // promises no alignment, and the strings are copied while the buffer they point into still
    // exists. Any level other than 1 is taken as level 2, so enumJobs must handle level 3 itself.
    static JobView viewOf(const BYTE* at, DWORD level) {
        JobView view;
        if (level == 1) {
            JOB_INFO_1W j;
            std::memcpy(&j, at, sizeof j);
            view = {j.JobId, text(j.pDocument), text(j.pDatatype), text(j.pPrinterName), text(j.pUserName),
                    j.Status, j.Priority, j.Position, j.TotalPages, j.PagesPrinted, 0, {}};
        } else {
            JOB_INFO_2W j;
            std::memcpy(&j, at, sizeof j);
            view = {j.JobId, text(j.pDocument), text(j.pDatatype), text(j.pPrinterName), text(j.pUserName),
                    j.Status, j.Priority, j.Position, j.TotalPages, j.PagesPrinted, j.Size, {}};
            if (j.pDevMode) {
                // The length of a DEVMODE is known from its own header: dmSize public bytes
                // followed by dmDriverExtra private ones. The fixed part is copied first to learn
                // both, then the whole run is taken.
                DEVMODEW dm;
                std::memcpy(&dm, j.pDevMode, sizeof dm);
                const BYTE* bytes = reinterpret_cast<const BYTE*>(j.pDevMode);
                view.devmode.assign(bytes, bytes + dm.dmSize + dm.dmDriverExtra);
            }
        }
        return view;
    }

    // Lists count jobs from the 0-based index first. The size query's result is ignored because an
    // empty queue needs no buffer, so that call may succeed with needed at 0; the second call must
    // succeed in either case.
    static std::vector<JobView> enumJobs(HANDLE handle, DWORD first = 0, DWORD count = 100, DWORD level = 1) {
        DWORD needed = 0, returned = 0;
        EnumJobsW(handle, first, count, level, nullptr, 0, &needed, &returned);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumJobsW(handle, first, count, level, buffer.data(), needed, &needed, &returned));
        std::vector<JobView> jobs;
        // The structures stand in a row at the start of the buffer, so entry i begins at i times
        // this size. A wrong size here would read the second entry from the middle of the first.
        DWORD size = level == 1 ? sizeof(JOB_INFO_1W) : level == 2 ? sizeof(JOB_INFO_2W) : sizeof(JOB_INFO_3);
        for (DWORD i = 0; i < returned; ++i) {
            if (level == 3) {
                JOB_INFO_3 j;
                std::memcpy(&j, buffer.data() + i * size, sizeof j);
                JobView view;
                view.id = j.JobId;
                // Level 3 has no status of its own to show, so the field carries the id of the
                // following job; 0 marks the last one.
                view.status = j.NextJobId;
                jobs.push_back(view);
            } else {
                jobs.push_back(viewOf(buffer.data() + i * size, level));
            }
        }
        return jobs;
    }

    HANDLE writer = nullptr, watcher = nullptr, admin = nullptr;
};

TEST_F(JobQueue, AJobIsSeenFromAnotherHandleWhileItIsWritten) {
    DWORD id = startDoc(writer, u"Quarterly report");
    ASSERT_NE(id, 0u);
    auto job = getJob(watcher, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->document, u"Quarterly report");
    EXPECT_EQ(job->printer, kPrinter);
    EXPECT_EQ(job->datatype, u"RAW");
    EXPECT_FALSE(job->user.empty());
    EXPECT_EQ(job->status, JOB_STATUS_SPOOLING);
    EXPECT_EQ(job->position, 1u);
    EXPECT_EQ(job->size, 0u);

    ASSERT_TRUE(StartPagePrinter(writer));
    ASSERT_TRUE(write(writer, "%!PS\n"));
    job = getJob(watcher, id);
    // The size follows the bytes spooled so far: "%!PS" and a newline make 5, and the 9 bytes of
    // the "showpage" line bring it to 14 below.
    EXPECT_EQ(job->size, 5u);
    // Starting a page raises totalPages at once, while pagesPrinted waits for EndPagePrinter, so
    // an open page shows as 1 and 0.
    EXPECT_EQ(job->totalPages, 1u);
    EXPECT_EQ(job->pagesPrinted, 0u);
    ASSERT_TRUE(write(writer, "showpage\n"));
    ASSERT_TRUE(EndPagePrinter(writer));
    job = getJob(watcher, id, 1);
    EXPECT_EQ(job->pagesPrinted, 1u);
    EXPECT_EQ(getJob(watcher, id)->size, 14u);

    auto jobs = enumJobs(watcher);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, id);
    ASSERT_TRUE(EndDocPrinter(writer));
    EXPECT_EQ(contents("c/out/port.prn"), "%!PS\nshowpage\n");
    // A printed job leaves the queue, and its spool file goes with it.
    EXPECT_TRUE(enumJobs(watcher).empty());
    // The lookup comes back empty with GetJobW's own error still set: a finished job answers like
    // an id that was never given out.
    EXPECT_FALSE(getJob(watcher, id));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(fs::is_empty(root.path() / "c/windows/system32/spool/printers"));
}

TEST_F(JobQueue, AnotherProcessSeesTheJobAndAJobOfADeadProcessIsDropped) {
    DWORD id = startDoc(writer, u"Shared");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(write(writer, "12345678"));
    EXPECT_EQ(dxtest::runInChild([&] {
                  HANDLE h = nullptr;
                  std::u16string name = kPrinter;
                  if (!OpenPrinterW(name.data(), &h, nullptr)) return 1;
                  auto job = getJob(h, id);
                  // The child's exit code names the step that failed: 1 for the open, 2 for a job
                  // not seen with its 8 bytes, 3 for the second document.
                  int answer = job && job->document == u"Shared" && job->size == 8 ? 0 : 2;
                  // A job the child leaves open when it dies.
                  if (startDoc(h, u"Orphan") == 0) answer = 3;
                  return answer;  // ends without closing: the job's writer is gone
              }),
              0);
    // Reading the queue drops the child's job, whose writer has ended, and keeps this process's
    // job, whose writer still runs. Both were spooling, so the writer alone makes the difference.
    auto jobs = enumJobs(watcher);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, id);
    ASSERT_TRUE(EndDocPrinter(writer));
}

// Only "no such process" means a writer is gone: a process whose /proc
// entry cannot be read for want of file descriptors still runs, and its
// jobs stay; a reaped process is gone.
// A store another process holds past the registry's wait gives no job id,
// and the error says the store is busy, not that the call went wrong.
TEST_F(JobQueue, AJobIdFromABusyStoreFailsBusy) {
    // Two pipes order the processes: ready tells the test that the child holds the store, and
    // release tells the child to let go. Without the first, nextJobId could run before the lock is
    // taken and succeed.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::string path = dx::registryDatabasePath();
    const pid_t holder = dxtest::startChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
        // BEGIN IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would wait for the
        // first statement that needs a lock, and the store would still be free when the child
        // reports ready.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 2;
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) return 3;
        if (::read(release[0], &c, 1) < 0) return 4;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    });
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // Clears the last error so that an ERROR_BUSY found below was set by nextJobId and is not left
    // from an earlier call.
    SetLastError(0);
    EXPECT_EQ(dx::spooler::nextJobId(), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    // Waits for the holder to end before asking again, so the transaction is rolled back by the
    // time the next id must succeed.
    EXPECT_EQ(dxtest::childExitCode(holder), 0);
    EXPECT_NE(dx::spooler::nextJobId(), 0u) << "the store is free again";
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(WriterGone, OnlyAMissingProcessIsGone) {
    const ULONGLONG start = dx::spooler::currentProcessStart();
    ASSERT_NE(start, 0u);
    EXPECT_TRUE(dx::spooler::processAlive(dx::spooler::currentProcess(), start));
    // The id is that of a running process but the start time differs by one, as it would if the
    // system had given a dead writer's id to another process. The pair must match, or a stranger
    // would keep the dead writer's job in the queue.
    EXPECT_FALSE(dx::spooler::processAlive(dx::spooler::currentProcess(), start + 1));
    EXPECT_EQ(dxtest::runInChild([&] {
                  // No descriptor left: every open fails with EMFILE.
                  rlimit limit{};
                  getrlimit(RLIMIT_NOFILE, &limit);
                  // A soft limit of 64 lets the loop below run out of descriptors quickly. It
                  // happens in a child because the limit and the descriptors it uses up would
                  // otherwise stay with the test process.
                  limit.rlim_cur = 64;
                  setrlimit(RLIMIT_NOFILE, &limit);
                  while (::open("/dev/null", O_RDONLY) >= 0) {
                  }
                  if (errno != EMFILE) return 2;
                  // The parent is surely running, as it waits for this child, so an answer of gone
                  // could come just from the failed open.
                  return dx::spooler::processAlive(static_cast<DWORD>(getppid()), 0) ? 0 : 1;
              }),
              0);
    const pid_t child = fork();
    // _exit leaves without running exit handlers or flushing the buffers copied from the test
    // process, which would otherwise act a second time.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child remains as a zombie and its id still exists. Reaping
    // it first makes the next check one on an id with no process behind it.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(dx::spooler::processAlive(static_cast<DWORD>(child), 0));
}

// Debris of killed processes: a record stuck "printing" that names no
// writer, a record whose writer died while printing, and a spool file no
// record names all go, files and records, when the queue is next read.
TEST_F(JobQueue, StuckRecordsAndOrphanSpoolFilesAreRemovedWhenTheQueueIsRead) {
    DWORD stuck = 0, killed = 0;
    ASSERT_EQ(dxtest::runInChild([&] {
                  HANDLE h = nullptr;
                  std::u16string name = kPrinter;
                  if (!OpenPrinterW(name.data(), &h, nullptr)) return 1;
                  DWORD first = startDoc(h, u"Stuck"), second = 0;
                  if (!first || !write(h, "stuck bytes")) return 2;
                  // The first job's handle is left behind open: a second handle starts the other.
                  HANDLE other = nullptr;
                  if (!OpenPrinterW(name.data(), &other, nullptr) || !(second = startDoc(other, u"Killed"))) return 3;
                  if (!write(other, "killed bytes")) return 4;
                  int ids[2] = {static_cast<int>(first), static_cast<int>(second)};
                  // The two ids travel in a file: the child's variables are its own copies, and an
                  // exit code holds no more than 8 bits.
                  std::ofstream(root.path() / "ids") << ids[0] << ' ' << ids[1];
                  return 0;  // dies with both jobs open
              }),
              0);
    std::ifstream(root.path() / "ids") >> stuck >> killed;
    ASSERT_TRUE(stuck && killed);
    // Builds the registry path of a job's record. The key name is the id padded to ten digits, so
    // 7 becomes "0000000007"; the largest DWORD, 4294967295, has ten digits too, so the width
    // always fits.
    auto jobKey = [](DWORD id) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%010u", id);
        return std::u16string(dx::kPrintKey) + u"\\Queues\\" + kPrinter + u"\\" + std::u16string(digits, digits + 10);
    };
    // Writes a value straight into the stored record, past the spooler's functions, to set up a
    // state that the calls used here do not leave behind.
    auto setNumber = [&](DWORD id, const char16_t* value, DWORD number) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, jobKey(id).c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), sizeof number), ERROR_SUCCESS);
        RegCloseKey(key);
    };
    // As a kill in the middle of printing left records before each job named its printer as its writer.
    setNumber(stuck, u"Writer Process", 0);
    setNumber(stuck, u"Status", JOB_STATUS_PRINTING);
    // This record keeps the id of its dead writer, so it must be dropped by the check on the
    // process, while the one above must go because it names no writer at all.
    setNumber(killed, u"Status", JOB_STATUS_PRINTING);
    fs::path spool = root.path() / "c/windows/system32/spool/printers";
    std::ofstream(spool / "04242.SPL") << "nobody's job";
    std::ofstream(spool / "notes.txt") << "not a spool file";
    // Four files: the two spool files the child left and the two just made. Counting them before
    // the queue is read shows that the child's files outlived it, so their removal below is the
    // work of the read.
    ASSERT_EQ(std::distance(fs::directory_iterator(spool), fs::directory_iterator()), 4);

    EXPECT_TRUE(enumJobs(watcher).empty());
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(spool)) left.push_back(entry.path().filename().string());
    // The unrelated file stays, so the sweep goes by what a spool file is named and does not empty
    // the directory.
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, jobKey(stuck).c_str(), 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, jobKey(killed).c_str(), 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
}

// A process killed while it copies a job to its port leaves the port's old
// output whole; the new file it had begun beside it goes with the next job.
TEST_F(JobQueue, AKillWhilePrintingLeavesThePortsOutputAndTheNextJobRemovesWhatItBegan) {
    ASSERT_NE(startDoc(writer, u"Old"), 0u);
    ASSERT_TRUE(write(writer, "the good old job"));
    ASSERT_TRUE(EndDocPrinter(writer));
    const fs::path spool = root.path() / "c/windows/system32/spool/printers", out = root.path() / "c/out";
    pid_t child = dxtest::startChild([&] {
        HANDLE h = nullptr;
        std::u16string name = kPrinter;
        if (!OpenPrinterW(name.data(), &h, nullptr)) return 1;
        DWORD id = startDoc(h, u"Killed");
        if (!id || !write(h, "spooled bytes")) return 2;
        // The spool file becomes a pipe: the copy to the port waits on it, halfway.
        char file[16];
        std::snprintf(file, sizeof file, "%05u.spl", id);  // host names are lower case
        // A remove that finds nothing answers false, so a wrongly guessed file name ends the child
        // with 3 instead of leaving a pipe that nobody opens. Opening a pipe to read blocks until
        // a writer comes, which holds the copy at a known point.
        if (!fs::remove(spool / file) || mkfifo((spool / file).c_str(), 0600) != 0) return 3;
        EndDocPrinter(h);
        return 4;
    });
    fs::path fifo;
    // Polls for up to 500 rounds of 10 ms, about 5 seconds. The test does not know the child's job
    // id, so it finds the spool file by its type instead of its name.
    for (int i = 0; i < 500 && fifo.empty(); ++i, usleep(10000))
        for (const auto& entry : fs::directory_iterator(spool))
            if (entry.is_fifo()) fifo = entry.path();
    ASSERT_FALSE(fifo.empty());
    // Opens once the copy has opened it to read.
    int pipe = -1;
    // With O_NONBLOCK, opening a pipe to write fails while no reader has it open, so success
    // proves that the copy has begun. A blocking open would hang the test if the child ended
    // early.
    for (int i = 0; i < 500 && pipe < 0; ++i, usleep(10000)) pipe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    // Kills the child before the assertion, whose message asks for its exit code; a child still
    // blocked in the copy would have none to give.
    if (pipe < 0) kill(child, SIGKILL);
    ASSERT_GE(pipe, 0) << "the child ended with " << dxtest::childExitCode(child);
    ASSERT_EQ(::write(pipe, "half a jo", 9), 9);
    // The kill comes before the pipe is closed. Closing first would show the copy an end of file,
    // and it could finish the job and replace the old output.
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    close(pipe);
    EXPECT_EQ(contents("c/out/port.prn"), "the good old job");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    // Directory order is not defined. After sorting, "port.prn" comes first, being a prefix of the
    // other name, so index 1 is the unfinished file, which carries the killed child's process id.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind("port.prn:new-" + std::to_string(child) + "-", 0), 0u) << names[1];

    ASSERT_NE(startDoc(writer, u"Next"), 0u);
    ASSERT_TRUE(write(writer, "the next job"));
    ASSERT_TRUE(EndDocPrinter(writer));
    EXPECT_EQ(contents("c/out/port.prn"), "the next job");
    names.clear();
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    // One name is left: printing the next job put its output in place and also cleared the file of
    // the dead process.
    EXPECT_EQ(names, std::vector<std::string>{"port.prn"});
    // The killed job and its spool file go when the queue is next read.
    EXPECT_TRUE(enumJobs(watcher).empty());
    EXPECT_TRUE(fs::is_empty(spool));
}

TEST_F(JobQueue, ACancelFromAnotherHandleFailsTheWriterAndLeavesNoOutput) {
    for (DWORD command : {JOB_CONTROL_CANCEL, JOB_CONTROL_DELETE}) {
        SCOPED_TRACE(command);
        DWORD id = startDoc(writer, u"Doomed", u"C:\\OUT\\doomed.ps");
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(write(writer, "some bytes"));
        // The writer's own process owns the job: a handle for use may delete it.
        ASSERT_TRUE(SetJobW(watcher, id, 0, nullptr, command));
        // The cancel came through another handle, so the writer learns of it at its next call; the
        // write and then EndDocPrinter both fail with the same error.
        EXPECT_FALSE(write(writer, "more"));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
        EXPECT_FALSE(EndDocPrinter(writer));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
        EXPECT_FALSE(fs::exists(root.path() / "c/out/doomed.ps"));
        EXPECT_TRUE(enumJobs(watcher).empty());
        // The handle takes a new document afterwards.
        ASSERT_NE(startDoc(writer, u"Next"), 0u);
        // Ends the extra document so that the second round of the loop starts with an empty queue.
        ASSERT_TRUE(AbortPrinter(writer));
    }
}

TEST_F(JobQueue, AnotherProcessNeedsToAdministerThePrinterToChangeAJob) {
    DWORD id = startDoc(writer, u"Mine");
    ASSERT_NE(id, 0u);
    // The child did not start the job, so it has no owner's right to it. Its plain handle is
    // refused, and the one opened with PRINTER_ACCESS_ADMINISTER succeeds on the same job.
    EXPECT_EQ(dxtest::runInChild([&] {
                  HANDLE user = nullptr, adminHandle = nullptr;
                  std::u16string name = kPrinter;
                  PRINTER_DEFAULTSW asAdmin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
                  if (!OpenPrinterW(name.data(), &user, nullptr) || !OpenPrinterW(name.data(), &adminHandle, &asAdmin))
                      return 1;
                  if (SetJobW(user, id, 0, nullptr, JOB_CONTROL_PAUSE) || GetLastError() != ERROR_ACCESS_DENIED) return 2;
                  if (!SetJobW(adminHandle, id, 0, nullptr, JOB_CONTROL_PAUSE)) return 3;
                  return 0;
              }),
              0);
    // Pausing adds its bit beside the spooling one and does not replace it: the job is still being
    // written.
    EXPECT_EQ(getJob(watcher, id)->status, JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED);
    ASSERT_TRUE(AbortPrinter(writer));
}

TEST_F(JobQueue, APausedJobWaitsInTheQueueUntilItIsResumed) {
    DWORD id = startDoc(writer, u"Held");
    ASSERT_TRUE(write(writer, "held job"));
    ASSERT_TRUE(SetJobW(watcher, id, 0, nullptr, JOB_CONTROL_PAUSE));
    // Ending a paused document succeeds without printing. The spooling bit goes and the paused one
    // remains, so the job waits with its 8 bytes still in the spool file.
    ASSERT_TRUE(EndDocPrinter(writer));
    EXPECT_FALSE(fs::exists(root.path() / "c/out/port.prn"));
    auto job = getJob(watcher, id);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->status, JOB_STATUS_PAUSED);
    EXPECT_EQ(job->size, 8u);
    ASSERT_TRUE(SetJobW(watcher, id, 0, nullptr, JOB_CONTROL_RESTART));
    ASSERT_TRUE(SetJobW(watcher, id, 0, nullptr, JOB_CONTROL_RESUME));
    // The output is read straight after the resume with no wait, so the resuming call itself must
    // have printed the job before it returned.
    EXPECT_EQ(contents("c/out/port.prn"), "held job");
    EXPECT_TRUE(enumJobs(watcher).empty());
}

// A writer's page counts are its own until the job's next change stores
// them: a process killed after it paused and ended its job leaves the job
// in the queue with the counts that change stored.
TEST_F(JobQueue, AKilledWritersPausedJobKeepsItsStoredPageCounts) {
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t child = dxtest::startChild([&] {
        HANDLE h = nullptr;
        std::u16string printer = kPrinter;
        if (!OpenPrinterW(printer.data(), &h, nullptr)) return 1;
        DWORD id = startDoc(h, u"Counted");
        if (!id || !write(h, "three pages")) return 2;
        for (int page = 0; page < 3; ++page)
            if (!StartPagePrinter(h) || !EndPagePrinter(h)) return 3;
        // The pause and the end come after the three pages, so these changes are what carry the
        // counts of 3 into the stored record.
        if (!SetJobW(h, id, 0, nullptr, JOB_CONTROL_PAUSE) || !EndDocPrinter(h)) return 4;
        // The id is sent only after EndDocPrinter has succeeded. The parent kills as soon as it
        // has read it, so the kill cannot come before the counts are stored.
        if (::write(started[1], &id, sizeof id) != sizeof id) return 5;
        pause();  // killed here, its handle open
        return 6;
    });
    DWORD id = 0;
    ASSERT_EQ(::read(started[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    auto jobs = enumJobs(watcher);
    // The job outlives its writer because a job waiting paused names none; were it still spooling
    // or printing, this read would have dropped it.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, id);
    EXPECT_EQ(jobs[0].status, JOB_STATUS_PAUSED);
    EXPECT_EQ(jobs[0].totalPages, 3u);
    EXPECT_EQ(jobs[0].pagesPrinted, 3u);
    // The job's owner was the killed child, so this process needs the administering handle to
    // delete it.
    ASSERT_TRUE(SetJobW(admin, id, 0, nullptr, JOB_CONTROL_DELETE));
    for (int fd : started) ::close(fd);
}

TEST_F(JobQueue, Levels1And2ChangeTheFieldsACallerMay) {
    DWORD first = startDoc(writer, u"First");
    HANDLE second = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    DWORD next = startDoc(second, u"Second");
    ASSERT_TRUE(first && next);

    std::u16string renamed = u"Renamed";
    // The other fields stay null or 0 and ask for no change. Position 0 in particular is no move,
    // which is why the plain watcher handle may make this call.
    JOB_INFO_1W one{};
    one.pDocument = renamed.data();
    one.Priority = 42;
    ASSERT_TRUE(SetJobW(watcher, first, 1, reinterpret_cast<LPBYTE>(&one), 0));
    auto job = getJob(watcher, first, 1);
    EXPECT_EQ(job->document, u"Renamed");
    EXPECT_EQ(job->priority, 42u);

    // Moving a job needs the printer administered; then the queue is reordered.
    JOB_INFO_2W two{};
    two.Position = 1;
    EXPECT_FALSE(SetJobW(watcher, next, 2, reinterpret_cast<LPBYTE>(&two), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(SetJobW(admin, next, 2, reinterpret_cast<LPBYTE>(&two), 0));
    auto jobs = enumJobs(watcher);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, next);
    EXPECT_EQ(jobs[0].position, 1u);
    EXPECT_EQ(jobs[1].id, first);
    EXPECT_EQ(jobs[1].position, 2u);
    auto linked = enumJobs(watcher, 0, 100, 3);
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0].status, first);  // level 3: the next job of the queue (kept in status here)
    // The first entry points to the job after it and the last has 0, so the ids form a chain in
    // queue order.
    EXPECT_EQ(linked[1].status, 0u);
    // The first index is 0-based although positions count from 1: index 1 is the job at position
    // 2. An index past the end is a success with no entries.
    EXPECT_EQ(enumJobs(watcher, 1, 1).size(), 1u);
    EXPECT_EQ(enumJobs(watcher, 1, 1)[0].id, first);
    EXPECT_TRUE(enumJobs(watcher, 5, 1).empty());

    // Clears the name set earlier, so the priority is the one thing wrong with this structure.
    one = JOB_INFO_1W{};
    one.Priority = MAX_PRIORITY + 1;
    std::u16string emf = u"NT EMF 1.008";
    JOB_INFO_1W badType{};
    badType.pDatatype = emf.data();
    // Each row has one fault, and the calls go through the admin handle so that missing rights
    // cannot be the reason for a refusal. Level 0 with command 0 is refused because it asks for
    // nothing.
    const struct {
        DWORD id, level;
        void* data;
        DWORD command, error;
    } bad[] = {
        {first, 1, &one, 0, ERROR_INVALID_PRIORITY},
        {first, 1, &badType, 0, ERROR_INVALID_DATATYPE},
        {first, 3, &two, 0, ERROR_INVALID_LEVEL},
        {first, 0, nullptr, 0, ERROR_INVALID_PARAMETER},
        {first, 1, nullptr, 0, ERROR_INVALID_PARAMETER},
        {first, 0, nullptr, 99, ERROR_INVALID_PARAMETER},
        {424242, 0, nullptr, JOB_CONTROL_PAUSE, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(SetJobW(admin, c.id, c.level, static_cast<LPBYTE>(c.data), c.command));
        EXPECT_EQ(GetLastError(), c.error);
    }
    AbortPrinter(writer);
    // The second document is still open here, and closing its handle takes the job away, so the
    // queue is empty without an AbortPrinter.
    ClosePrinter(second);
    EXPECT_TRUE(enumJobs(watcher).empty());
}

TEST_F(JobQueue, ShortBuffersBadLevelsAndBadIds) {
    DWORD id = startDoc(writer, u"Sized");
    ASSERT_NE(id, 0u);
    for (DWORD level : {1u, 2u, 3u}) {
        SCOPED_TRACE(level);
        DWORD needed = 0;
        EXPECT_FALSE(GetJobW(watcher, id, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> buffer(needed);
        DWORD short_ = 0;
        // Tries the boundary: one byte less than asked for must fail and name the same size again,
        // and exactly the size asked for must succeed further down.
        EXPECT_FALSE(GetJobW(watcher, id, level, buffer.data(), needed - 1, &short_));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(short_, needed);
        // Starts at 7 so that the 0 expected below proves the failing call wrote the count.
        DWORD count = 7;
        EXPECT_FALSE(EnumJobsW(watcher, 0, 1, level, buffer.data(), needed - 1, &short_, &count));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(count, 0u);
        EXPECT_TRUE(GetJobW(watcher, id, level, buffer.data(), needed, &short_));
    }
    BYTE buffer[512];
    DWORD needed = 0, count = 0;
    EXPECT_FALSE(GetJobW(watcher, id, 4, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    EXPECT_FALSE(EnumJobsW(watcher, 0, 1, 0, buffer, sizeof buffer, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    // Two ids that name no job: 0, which stands for failure where ids are handed out, and one well
    // beyond the id just given.
    for (DWORD bad : {0u, id + 1000}) {
        EXPECT_FALSE(GetJobW(watcher, bad, 1, buffer, sizeof buffer, &needed));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    ASSERT_TRUE(AbortPrinter(writer));
}

TEST_F(JobQueue, AnAddedJobPrintsItsSpoolFileWhenScheduled) {
    DWORD needed = 0;
    EXPECT_FALSE(AddJobW(writer, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(enumJobs(watcher).empty());  // a size query adds nothing
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(AddJobW(writer, 1, buffer.data(), needed, &needed)) << GetLastError();
    ADDJOB_INFO_1W added;
    std::memcpy(&added, buffer.data(), sizeof added);
    // Path points into the buffer, which a later AddJobW call fills again, so the text is copied
    // out now.
    std::u16string path = added.Path;
    EXPECT_EQ(path.rfind(u"C:\\WINDOWS\\system32\\spool\\PRINTERS\\", 0), 0u);
    // Recorded as a started document's job is: its user and the printer's priority.
    const std::optional<JobView> spooling = getJob(watcher, added.JobId);
    ASSERT_TRUE(spooling);
    EXPECT_EQ(spooling->status, JOB_STATUS_SPOOLING);
    EXPECT_FALSE(spooling->user.empty());
    EXPECT_EQ(spooling->priority, DWORD(DEF_PRIORITY));

    // Share mode 0 keeps others from opening the file while this handle lives, so it is closed
    // before ScheduleJob has to read the bytes.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "added job", 9, &written, nullptr));
    CloseHandle(file);

    // Only the handle that added it schedules it.
    EXPECT_FALSE(ScheduleJob(watcher, added.JobId));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_ADDJOB));
    ASSERT_TRUE(ScheduleJob(writer, added.JobId)) << GetLastError();
    EXPECT_EQ(contents("c/out/port.prn"), "added job");
    EXPECT_TRUE(enumJobs(watcher).empty());
    EXPECT_FALSE(fs::exists(root.path() / "c/windows/system32/spool/printers/" /
                            dx::utf16ToUtf8(path.substr(path.rfind(u'\\') + 1))));
    // Scheduling uses up the added job: a second try with the same id answers as if the handle had
    // added none.
    EXPECT_FALSE(ScheduleJob(writer, added.JobId));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_ADDJOB));

    // One never scheduled goes when its handle closes.
    ASSERT_TRUE(AddJobW(watcher, 1, buffer.data(), needed, &needed));
    EXPECT_EQ(enumJobs(admin).size(), 1u);
    ClosePrinter(watcher);
    // Opens the handle again because TearDown closes watcher; the old value would be a closed
    // handle.
    watcher = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    EXPECT_TRUE(enumJobs(admin).empty());
    EXPECT_FALSE(AddJobW(writer, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(JobQueue, AddJobNeedsAPortThatIsAFile) {
    // Closes just the handle that addPrinter gives back; the printer stays and is opened again
    // below with use access.
    ClosePrinter(addPrinter(u"To File", kDriver, u"FILE:"));
    HANDLE toFile = openPrinter(u"To File", PRINTER_ACCESS_USE);
    BYTE buffer[256];
    DWORD needed = 0;
    EXPECT_FALSE(AddJobW(toFile, 1, buffer, sizeof buffer, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    ClosePrinter(toFile);
}

TEST_F(JobQueue, ResetPrinterSetsTheDefaultsOfTheNextDocument) {
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    // Orientation 2 is landscape, and dmFields marks it as set. It serves as a mark that can be
    // recognized in the job's DEVMODE later.
    devmode.dmOrientation = 2;
    devmode.dmFields = DM_ORIENTATION;
    std::u16string raw = u"RAW";
    PRINTER_DEFAULTSW defaults{raw.data(), &devmode, 0};
    ASSERT_TRUE(ResetPrinterW(writer, &defaults));
    DWORD id = startDoc(writer, u"Landscape");
    auto job = getJob(watcher, id);
    // dmDriverExtra is 0 here, so the stored DEVMODE is exactly the size of the structure.
    ASSERT_EQ(job->devmode.size(), sizeof(DEVMODEW));
    DEVMODEW seen;
    std::memcpy(&seen, job->devmode.data(), sizeof seen);
    EXPECT_EQ(seen.dmOrientation, 2);
    ASSERT_TRUE(AbortPrinter(writer));

    // A data type this spooler does not print is refused, and the defaults stay.
    std::u16string emf = u"NT EMF 1.008";
    PRINTER_DEFAULTSW bad{emf.data(), nullptr, 0};
    EXPECT_FALSE(ResetPrinterW(writer, &bad));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATATYPE));
    EXPECT_FALSE(ResetPrinterW(writer, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    id = startDoc(writer, u"Still landscape");
    std::memcpy(&seen, getJob(watcher, id)->devmode.data(), sizeof seen);
    // The refused call carried a null DEVMODE, which on its own would ask for the printer's
    // settings. Landscape surviving shows that the bad data type stopped the whole call before any
    // part took effect.
    EXPECT_EQ(seen.dmOrientation, 2);
    ASSERT_TRUE(AbortPrinter(writer));

    // OpenPrinterW's defaults are the handle's first ones.
    HANDLE opened = nullptr;
    std::u16string name = kPrinter;
    ASSERT_TRUE(OpenPrinterW(name.data(), &opened, &defaults));
    id = startDoc(opened, u"Opened");
    std::memcpy(&seen, getJob(watcher, id)->devmode.data(), sizeof seen);
    EXPECT_EQ(seen.dmOrientation, 2);
    // Null asks for the printer's own again.
    PRINTER_DEFAULTSW printerOwn{nullptr, nullptr, 0};
    ASSERT_TRUE(AbortPrinter(opened));
    ASSERT_TRUE(ResetPrinterW(opened, &printerOwn));
    id = startDoc(opened, u"Printer's own");
    auto own = getJob(watcher, id);
    EXPECT_EQ(own->datatype, u"RAW");
    // The printer may have no DEVMODE of its own, which also shows that landscape is gone; the
    // bytes are copied only when there are some.
    if (!own->devmode.empty()) {
        std::memcpy(&seen, own->devmode.data(), sizeof seen);
        EXPECT_NE(seen.dmOrientation, 2);
    }
    ClosePrinter(opened);
}

// A handle on one job of the test printer ("Printer,Job N"); null on failure.
HANDLE openJob(DWORD id) {
    // For id 12 the name is the printer's followed by ",Job 12". A caller gets null with
    // OpenPrinterW's last error still set.
    std::u16string name = std::u16string(kPrinter) + u",Job " + dx::utf8ToUtf16(std::to_string(id));
    HANDLE job = nullptr;
    return OpenPrinterW(name.data(), &job, nullptr) ? job : nullptr;
}

TEST_F(JobQueue, AJobHandleReadsTheSpooledBytes) {
    DWORD id = startDoc(writer, u"Readable");
    ASSERT_TRUE(write(writer, "first part;"));
    HANDLE job = openJob(id);
    ASSERT_NE(job, nullptr) << GetLastError();
    char buffer[64];
    DWORD read = 0;
    // The read answers with the 11 bytes there are and does not wait to fill all 64. The handle
    // keeps its place, so the next read begins at "second".
    ASSERT_TRUE(ReadPrinter(job, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "first part;");
    ASSERT_TRUE(write(writer, "second"));
    ASSERT_TRUE(ReadPrinter(job, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "second");
    ASSERT_TRUE(EndDocPrinter(writer));
    // The job has been printed and has left the queue, yet the handle on it still works: its end
    // is a success with 0 bytes, not an error.
    ASSERT_TRUE(ReadPrinter(job, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);  // the job ended
    EXPECT_FALSE(StartDocPrinterW(job, 1, nullptr));
    ClosePrinter(job);

    // A printer handle has nothing to read: its port only takes data.
    EXPECT_FALSE(ReadPrinter(watcher, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    // Covers an id of 0, one that is no number, one with no job behind it, and a suffix other than
    // a job; all must fail as a bad printer name.
    for (const char16_t* bad : {u"Test Printer,Job 0", u"Test Printer,Job x", u"Test Printer,Job 99999", u"Test Printer,Port"}) {
        std::u16string n = bad;
        EXPECT_FALSE(OpenPrinterW(n.data(), &job, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    }
}

TEST_F(JobQueue, AReaderWaitingOnAJobWhoseWriterDiesGetsToItsEnd) {
    int started[2], go[2];
    ASSERT_EQ(pipe(started), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t child = dxtest::startChild([&] {
        HANDLE h = nullptr;
        std::u16string printer = kPrinter;
        if (!OpenPrinterW(printer.data(), &h, nullptr)) return 1;
        DWORD id = startDoc(h, u"Orphan");
        if (!id || !write(h, "orphan")) return 2;
        if (::write(started[1], &id, sizeof id) != sizeof id) return 3;
        char c;
        // Holds the child, with its job open, until the parent has read the first bytes, so the
        // first read meets a living writer and the second one a writer that is ending.
        if (::read(go[0], &c, 1) != 1) return 4;
        return 0;  // dies with the job open
    });
    DWORD id = 0;
    ASSERT_EQ(::read(started[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    HANDLE job = openJob(id);
    ASSERT_NE(job, nullptr) << GetLastError();
    char buffer[64];
    DWORD read = 0;
    ASSERT_TRUE(ReadPrinter(job, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), "orphan");
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    ASSERT_TRUE(ReadPrinter(job, buffer, sizeof buffer, &read));  // waits until the writer is gone
    // A writer that dies counts as the end of the data: the read succeeds with 0 bytes, so a
    // reader's loop stops as it would after a finished job.
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(dxtest::childExitCode(child), 0);
    EXPECT_TRUE(enumJobs(admin).empty());
    ClosePrinter(job);
    for (int fd : {started[0], started[1], go[0], go[1]}) ::close(fd);
}

TEST_F(JobQueue, BadHandlesAreRefusedFirst) {
    HANDLE closed = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    ClosePrinter(closed);
    BYTE buffer[64];
    // read starts at 5 so that the 0 checked at the end shows that ReadPrinter clears the count
    // even when it refuses the handle.
    DWORD needed = 0, count = 0, read = 5;
    std::u16string raw = u"RAW";
    PRINTER_DEFAULTSW defaults{raw.data(), nullptr, 0};
    // Wraps the calls in one signature so that a single loop can try them all.
    // WaitForPrinterChange answers change bits, 0 on failure, so its result fits the same check as
    // the others.
    const std::function<BOOL(HANDLE)> calls[] = {
        [&](HANDLE h) { return EnumJobsW(h, 0, 1, 1, buffer, sizeof buffer, &needed, &count); },
        [&](HANDLE h) { return GetJobW(h, 1, 1, buffer, sizeof buffer, &needed); },
        [&](HANDLE h) { return SetJobW(h, 1, 0, nullptr, JOB_CONTROL_PAUSE); },
        [&](HANDLE h) { return AddJobW(h, 1, buffer, sizeof buffer, &needed); },
        [&](HANDLE h) { return ScheduleJob(h, 1); },
        [&](HANDLE h) { return ReadPrinter(h, buffer, sizeof buffer, &read); },
        [&](HANDLE h) { return ResetPrinterW(h, &defaults); },
        [&](HANDLE h) { return static_cast<BOOL>(WaitForPrinterChange(h, PRINTER_CHANGE_ALL)); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        // Tries a null handle and one that was valid until it was closed; the second would slip
        // through a check for null alone.
        for (HANDLE bad : {HANDLE(nullptr), closed}) {
            EXPECT_FALSE(calls[i](bad));
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        }
    }
    EXPECT_EQ(read, 0u);
}

}  // namespace
}  // namespace spooltest
