/*
 * Stores each printer's job queue as registry keys, one per job, shared by the processes that
 * print. A job takes its id from nextJobId, its first contents from newJobRecord and its place
 * from addJobRecord; later edits go through updateJobRecord or moveJob in a registry transaction.
 * Records name the process writing them, and readJobRecord and readQueue drop jobs whose writer
 * has died, so a read can also delete. Running page counts stay in this process's memory and are
 * laid over records as they load. Spool files left without a record are swept away.
 */
#include "job_queue.h"

#include "dx/paths.h"
#include "dx/registry.h"
#include "dx/spooler.h"
#include "printer_changes.h"
#include "printer_store.h"
#include "registry_key.h"
#include "win/sync.h"
#include "win/sysinfo.h"
#include "win/time.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <mutex>
#include <sstream>
#include <tuple>
#include <unordered_map>

namespace dx::spooler {

namespace {

// A job's record lives no longer than the processes that print it: its
// writes are not flushed to disk one by one (a crash of the machine ends
// the job anyway; the next reader drops a record whose writer is gone).
constexpr auto kJobRecords = dx::RegistryTransaction::Durability::Transient;

// A Windows path, as the job records hold it; it goes through dx::hostPath before a file is
// touched.
constexpr std::u16string_view spoolDirectory() { return u"C:\\WINDOWS\\system32\\spool\\PRINTERS"; }

std::u16string queuesKey() { return std::u16string(kPrintKey) + u"\\Queues"; }
std::u16string queueKey(std::u16string_view printer) { return joinKey(queuesKey(), printer); }

// Job keys are named by the id in fixed-width decimal, so the registry's order is the ids' order.
std::u16string jobKeyName(DWORD id) {
    // Ten digits hold the largest DWORD, so id 42 becomes "0000000042"; idOfKey accepts exactly
    // this form.
    char text[16];
    std::snprintf(text, sizeof text, "%010u", id);
    return std::u16string(text, text + std::strlen(text));
}

std::u16string jobKey(std::u16string_view printer, DWORD id) { return joinKey(queueKey(printer), jobKeyName(id)); }

// The fixed-size values, each a little-endian block of its own.
template <class T>
std::optional<T> readBlock(const RegistryKey& key, std::u16string_view name) {
    auto bytes = key.readBinary(name);
    // A value of another size is treated as absent, which keeps the copy below within the bytes
    // read.
    if (!bytes || bytes->size() != sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

// This table and kNumbers drive both storeRecord and loadRecord, so a row added here is saved and
// loaded alike. The names are the stored format: after a rename, values under the old name are no
// longer found.
const std::pair<const char16_t*, std::u16string JobRecord::*> kStrings[] = {
    {u"Document", &JobRecord::document},     {u"Datatype", &JobRecord::datatype},
    {u"User", &JobRecord::userName},         {u"Machine", &JobRecord::machineName},
    {u"Output", &JobRecord::outputPath},     {u"Spool File", &JobRecord::spoolPath},
};

const std::pair<const char16_t*, DWORD JobRecord::*> kNumbers[] = {
    {u"Status", &JobRecord::status},          {u"Priority", &JobRecord::priority},
    {u"Order", &JobRecord::order},            {u"Total Pages", &JobRecord::totalPages},
    {u"Pages Printed", &JobRecord::pagesPrinted}, {u"Writer Process", &JobRecord::writerProcess},
    {u"Owner Process", &JobRecord::ownerProcess},
};

// The first failed write stops the rest and its status is returned; addJobRecord and
// updateJobRecord then leave without committing.
LONG storeRecord(const RegistryKey& key, const JobRecord& record) {
    LONG status = ERROR_SUCCESS;
    for (const auto& [name, member] : kStrings)
        if (status == ERROR_SUCCESS) status = key.writeString(name, record.*member);
    for (const auto& [name, member] : kNumbers)
        if (status == ERROR_SUCCESS) status = key.writeDword(name, record.*member);
    if (status == ERROR_SUCCESS) status = key.writeDword(u"Added For Caller", record.addedForCaller ? 1 : 0);
    if (status == ERROR_SUCCESS) status = key.writeBinary(u"Submitted", &record.submitted, sizeof record.submitted);
    if (status == ERROR_SUCCESS) status = key.writeBinary(u"Submitted Ticks", &record.submittedTicks, sizeof(ULONGLONG));
    if (status == ERROR_SUCCESS) status = key.writeBinary(u"Writer Start", &record.writerStart, sizeof(ULONGLONG));
    if (status == ERROR_SUCCESS) status = key.writeBinary(u"Owner Start", &record.ownerStart, sizeof(ULONGLONG));
    if (status == ERROR_SUCCESS)
        status = key.writeBinary(u"DevMode", record.devmode.data(), static_cast<DWORD>(record.devmode.size()));
    return status;
}

// The running page counts, by job id (ids are unique on the machine).
struct RunningPages {
    std::mutex mutex;
    std::unordered_map<DWORD, std::pair<DWORD, DWORD>> counts;  // total, printed
};

// Built on first use, which the language makes safe when several threads arrive at once.
RunningPages& runningPages() {
    static RunningPages pages;
    return pages;
}

// Counts held here win over the stored ones. As updateJobRecord loads through this and then stores
// the whole record, any update made in this process also writes its current counts to the
// registry.
void applyRunningPages(JobRecord& record) {
    RunningPages& pages = runningPages();
    std::lock_guard lock(pages.mutex);
    auto found = pages.counts.find(record.id);
    if (found != pages.counts.end()) std::tie(record.totalPages, record.pagesPrinted) = found->second;
}

std::optional<JobRecord> loadRecord(const RegistryKey& key, DWORD id) {
    JobRecord record;
    record.id = id;
    // Status marks a key as a job record, since storeRecord writes it for every job. Other missing
    // values fall back to empty or 0 instead of rejecting the record.
    if (!key.readDword(u"Status")) return std::nullopt;
    for (const auto& [name, member] : kStrings) record.*member = key.stringOr(name);
    for (const auto& [name, member] : kNumbers) record.*member = key.readDword(name).value_or(0);
    record.addedForCaller = key.readDword(u"Added For Caller").value_or(0) != 0;
    record.submitted = readBlock<SYSTEMTIME>(key, u"Submitted").value_or(SYSTEMTIME{});
    record.submittedTicks = readBlock<ULONGLONG>(key, u"Submitted Ticks").value_or(0);
    record.writerStart = readBlock<ULONGLONG>(key, u"Writer Start").value_or(0);
    record.ownerStart = readBlock<ULONGLONG>(key, u"Owner Start").value_or(0);
    record.devmode = key.readBinary(u"DevMode").value_or(std::vector<BYTE>{});
    applyRunningPages(record);
    return record;
}

// The reverse of jobKeyName, refusing any other name. Ten digits can reach 9999999999, beyond a
// DWORD, so the sum is kept in 64 bits and checked at the end; 0 is never a job's id.
std::optional<DWORD> idOfKey(const std::u16string& name) {
    if (name.size() != 10) return std::nullopt;
    ULONGLONG id = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return std::nullopt;
        id = id * 10 + (c - u'0');
    }
    if (id == 0 || id > 0xffffffffull) return std::nullopt;
    return static_cast<DWORD>(id);
}

bool writerGone(const JobRecord& record) {
    // Writer 0 means that nobody is working on the job, as endSpooling leaves a paused one. That
    // is fine while it waits, but a job marked as spooling or printing must have a writer.
    if (record.writerProcess == 0) return (record.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) != 0;
    // The start time is checked with the id because the system reuses process ids; a newer process
    // under the same number must not keep a dead job alive.
    return !processAlive(record.writerProcess, record.writerStart);
}

std::u16string userName() {
    WCHAR name[257];
    DWORD size = 257;
    // On success the size includes the terminating null, hence the minus one. A failed call leaves
    // the name empty.
    return GetUserNameW(name, &size) && size > 0 ? std::u16string(name, size - 1) : std::u16string();
}

std::u16string machineName() {
    WCHAR name[64];
    DWORD size = 64;
    // Unlike GetUserNameW, this call answers a length without the terminating null, so it is used
    // as it is.
    return GetComputerNameW(name, &size) ? u"\\\\" + std::u16string(name, size) : std::u16string();
}

// Drops the records of writers that died, with their spool files.
void dropAbandoned(std::u16string_view printer, const std::vector<JobRecord>& gone);

// Removes the spool files whose job has no record in any queue.
void removeOrphanSpoolFiles();

}  // namespace

DWORD nextJobId() {
    // The store's own answer is the caller's error: a busy store is said as
    // busy, a damaged one as damaged.
    auto failed = [](LONG status) {
        // A return of 0 always comes with a real error code, even if the status passed in were
        // ERROR_SUCCESS.
        SetLastError(static_cast<DWORD>(status != ERROR_SUCCESS ? status : ERROR_CAN_NOT_COMPLETE));
        return DWORD{0};
    };
    dx::RegistryTransaction group(kJobRecords);
    if (group.status() != ERROR_SUCCESS) return failed(group.status());
    RegistryKey key;
    if (const LONG status = key.create(kPrintKey); status != ERROR_SUCCESS) return failed(status);
    // The first job on a machine finds no counter and gets 1. After 0xffffffff the sum wraps to 0,
    // which means failure here and no job elsewhere, so it is skipped.
    DWORD id = key.readDword(u"LastJobId").value_or(0) + 1;
    if (id == 0) id = 1;
    if (const LONG status = key.writeDword(u"LastJobId", id); status != ERROR_SUCCESS) return failed(status);
    if (const LONG status = group.commit(); status != ERROR_SUCCESS) return failed(status);
    return id;
}

// Fills what is known before the job is queued. The id, output path and spool path are left to the
// caller, which must set them before addJobRecord stores the record.
JobRecord newJobRecord(const PrinterRecord& printer, const std::vector<BYTE>& handleDevmode, std::u16string datatype) {
    JobRecord job;
    job.datatype = std::move(datatype);
    job.userName = userName();
    job.machineName = machineName();
    // The DEVMODE given with the handle goes before the printer's default.
    job.devmode = handleDevmode.empty() ? printer.defaultDevmode : handleDevmode;
    job.priority = printer.defaultPriority ? printer.defaultPriority : DEF_PRIORITY;
    GetSystemTime(&job.submitted);
    job.submittedTicks = nowMillis();
    // Owner and writer begin as the same process; takeOverJob later changes the writer alone.
    job.writerProcess = job.ownerProcess = currentProcess();
    job.writerStart = job.ownerStart = currentProcessStart();
    return job;
}

ULONGLONG nowMillis() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts units of 100 nanoseconds, 10000 to the millisecond. Being wall-clock time,
    // the result can be compared between processes.
    return ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

std::u16string spoolFilePath(DWORD id) {
    char name[16];
    // Five digits are a minimum: id 42 gives "00042.SPL", while the largest id gives 14
    // characters, which with the null still fit the 16.
    std::snprintf(name, sizeof name, "%05u.SPL", id);
    return std::u16string(spoolDirectory()) + u"\\" + std::u16string(name, name + std::strlen(name));
}

// Changes only the record in memory; callers do it inside an updateJobRecord edit, which stores
// it. The owner stays, so the process that started the job keeps its rights to it.
void takeOverJob(JobRecord& job) {
    job.writerProcess = currentProcess();
    job.writerStart = currentProcessStart();
}

LONG addJobRecord(std::u16string_view printer, JobRecord& record) {
    dx::RegistryTransaction group(kJobRecords);
    if (group.status() != ERROR_SUCCESS) return group.status();
    // Last in the queue.
    DWORD order = 0;
    // One past the highest order in use: orders 0, 1 and 5 give 6, and an empty queue gives 0.
    // Gaps left by finished jobs do no harm, since only the comparison counts.
    for (const JobRecord& other : readQueue(printer)) order = std::max(order, other.order + 1);
    record.order = order;
    RegistryKey key;
    LONG status = key.create(jobKey(printer, record.id));
    if (status == ERROR_SUCCESS) status = storeRecord(key, record);
    if (status != ERROR_SUCCESS) return status;
    noteChange(printer, PRINTER_CHANGE_ADD_JOB);
    return group.commit();
}

// Touches memory only, so a page count can change often without a registry write.
void setRunningPages(DWORD id, DWORD totalPages, DWORD pagesPrinted) {
    RunningPages& pages = runningPages();
    std::lock_guard lock(pages.mutex);
    pages.counts[id] = {totalPages, pagesPrinted};
}

void forgetRunningPages(DWORD id) {
    RunningPages& pages = runningPages();
    std::lock_guard lock(pages.mutex);
    pages.counts.erase(id);
}

// Removes the record but not the spool file; discardJob and dropAbandoned unlink that first. The
// answer is false when there was no such record or the store refused.
bool removeJobRecord(std::u16string_view printer, DWORD id) {
    forgetRunningPages(id);
    dx::RegistryTransaction group(kJobRecords);
    RegistryKey queue;
    if (group.status() != ERROR_SUCCESS) return false;
    std::u16string name = jobKeyName(id);
    if (queue.open(queueKey(printer), KEY_ALL_ACCESS) != ERROR_SUCCESS ||
        RegDeleteTreeW(queue.get(), name.c_str()) != ERROR_SUCCESS) {
        group.commit();  // nothing written
        return false;
    }
    noteChange(printer, PRINTER_CHANGE_DELETE_JOB);
    return group.commit() == ERROR_SUCCESS;
}

std::optional<JobRecord> readJobRecord(std::u16string_view printer, DWORD id) {
    RegistryKey key;
    if (id == 0 || key.open(jobKey(printer, id)) != ERROR_SUCCESS) return std::nullopt;
    auto record = loadRecord(key, id);
    // A job whose writer died is removed here, file and record, and the caller sees it as not
    // found.
    if (record && writerGone(*record)) {
        dropAbandoned(printer, {*record});
        return std::nullopt;
    }
    return record;
}

// Reads a single value without checking the writer or dropping anything. printSpooledJob uses it
// to learn whether the job was deleted while its output was being copied.
std::optional<DWORD> readJobStatus(std::u16string_view printer, DWORD id) {
    RegistryKey key;
    if (id == 0 || key.open(jobKey(printer, id)) != ERROR_SUCCESS) return std::nullopt;
    return key.readDword(u"Status");
}

// Loads, edits and stores a record within one transaction. The edit answers the change to
// announce, or nothing to leave the record as it was. It runs while the transaction is open, so
// callers only set a flag in it and print after this returns.
LONG updateJobRecord(std::u16string_view printer, DWORD id, const std::function<std::optional<DWORD>(JobRecord&)>& edit) {
    dx::RegistryTransaction group(kJobRecords);
    if (group.status() != ERROR_SUCCESS) return group.status();
    RegistryKey key;
    auto record = id && key.open(jobKey(printer, id), KEY_ALL_ACCESS) == ERROR_SUCCESS ? loadRecord(key, id) : std::nullopt;
    // ERROR_INVALID_PARAMETER stands for a job that is not there, including id 0; endSpooling
    // relies on it to report a cancelled job.
    if (!record) return group.commit(), ERROR_INVALID_PARAMETER;
    std::optional<DWORD> change = edit(*record);
    if (!change) return group.commit();
    if (LONG status = storeRecord(key, *record)) return status;
    noteChange(printer, *change);
    return group.commit();
}

std::vector<JobRecord> readQueue(std::u16string_view printer) {
    RegistryKey queue;
    if (queue.open(queueKey(printer)) != ERROR_SUCCESS) return {};
    std::vector<JobRecord> jobs, gone;
    for (const std::u16string& name : queue.subkeys()) {
        auto id = idOfKey(name);
        RegistryKey key;
        // Skips keys that are not named like a job, and those removed since the names were listed.
        if (!id || key.open(joinKey(queueKey(printer), name)) != ERROR_SUCCESS) continue;
        auto record = loadRecord(key, *id);
        if (!record) continue;
        (writerGone(*record) ? gone : jobs).push_back(std::move(*record));
    }
    // Once per process, and whenever a dead writer's job was dropped, the spool files nobody owns go too.
    static std::atomic<bool> swept = false;
    if (!gone.empty()) dropAbandoned(printer, gone);
    // The exchange comes first so that it runs on every call, and only the first caller in the
    // process sees false.
    if (!swept.exchange(true) || !gone.empty()) removeOrphanSpoolFiles();
    // Equal orders fall back to the id, so the older job goes first.
    std::stable_sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    return jobs;
}

// Positions count from 1. With jobs A, B, C and D, moving D to position 2 takes it out, inserts it
// at index 1 and gives A, D, B, C. A position past the end puts the job last.
LONG moveJob(std::u16string_view printer, DWORD id, DWORD position) {
    dx::RegistryTransaction group(kJobRecords);
    if (group.status() != ERROR_SUCCESS) return group.status();
    std::vector<JobRecord> jobs = readQueue(printer);
    auto found = std::find_if(jobs.begin(), jobs.end(), [&](const JobRecord& j) { return j.id == id; });
    if (found == jobs.end()) return group.commit(), ERROR_INVALID_PARAMETER;
    // Copied before the erase, which invalidates the iterator.
    JobRecord moved = *found;
    jobs.erase(found);
    size_t place = std::min<size_t>(position - 1, jobs.size());
    jobs.insert(jobs.begin() + static_cast<std::ptrdiff_t>(place), moved);
    // Orders are renumbered from 0 without gaps, and only jobs whose number changed are written.
    // In the example above A keeps 0, while D, B and C get 1, 2 and 3.
    for (DWORD i = 0; i < jobs.size(); ++i) {
        if (jobs[i].order == i) continue;
        jobs[i].order = i;
        RegistryKey key;
        if (key.open(jobKey(printer, jobs[i].id), KEY_ALL_ACCESS) != ERROR_SUCCESS) return ERROR_INVALID_PARAMETER;
        if (LONG status = key.writeDword(u"Order", i)) return status;
    }
    noteChange(printer, PRINTER_CHANGE_SET_JOB);
    return group.commit();
}

// Deletes the printer's whole queue key with its records. The spool files stay behind and, having
// no record, fall to a later removeOrphanSpoolFiles.
void removeQueue(std::u16string_view printer) {
    RegistryKey queues;
    if (queues.open(queuesKey(), KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    // RegDeleteTreeW needs a null-terminated name, which a view does not promise.
    std::u16string name(printer);
    RegDeleteTreeW(queues.get(), name.c_str());
}

namespace {

void dropAbandoned(std::u16string_view printer, const std::vector<JobRecord>& gone) {
    for (const JobRecord& record : gone) {
        // The file before the record: a kill between the two leaves a record the next reader drops.
        if (auto host = dx::hostPath(record.spoolPath)) std::remove(host->c_str());
        removeJobRecord(printer, record.id);
    }
}

// The ids of "NNNNN.SPL" names.
std::optional<DWORD> idOfSpoolFile(const std::string& name) {
    // One to ten digits and the extension make 5 to 14 characters. The length is tested first, so
    // that the position given to compare cannot go below zero.
    if (name.size() < 5 || name.size() > 14 || name.compare(name.size() - 4, 4, ".SPL") != 0) return std::nullopt;
    ULONGLONG id = 0;
    for (size_t i = 0; i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        id = id * 10 + static_cast<ULONGLONG>(name[i] - '0');
    }
    if (id == 0 || id > 0xffffffffull) return std::nullopt;
    return static_cast<DWORD>(id);
}

void removeOrphanSpoolFiles() {
    auto directory = dx::hostPath(std::u16string(spoolDirectory()));
    if (!directory) return;
    // The files are listed before the records are read: a job's record is
    // stored before its spool file is made, so every file listed whose job
    // lives has its record among those read after.
    std::vector<std::pair<std::filesystem::path, DWORD>> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(*directory, ec), end; !ec && it != end; it.increment(ec))
        if (auto id = idOfSpoolFile(it->path().filename().string())) files.emplace_back(it->path(), *id);
    if (files.empty()) return;
    // Ids are collected over all printers, because their spool files share one directory.
    std::set<DWORD> recorded;
    RegistryKey queues;
    LONG status = queues.open(queuesKey());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return;  // unreadable: keep everything
    for (const std::u16string& printer : status == ERROR_SUCCESS ? queues.subkeys() : std::vector<std::u16string>{}) {
        RegistryKey queue;
        // One unreadable queue ends the sweep: its jobs would be missing from the set and their
        // files would look orphaned.
        if (queue.open(queueKey(printer)) != ERROR_SUCCESS) return;
        for (const std::u16string& name : queue.subkeys())
            if (auto id = idOfKey(name)) recorded.insert(*id);
    }
    // A file that cannot be removed is passed over and remains for a later sweep.
    for (const auto& [path, id] : files)
        if (!recorded.count(id)) std::filesystem::remove(path, ec);
}

}  // namespace

DWORD currentProcess() { return GetCurrentProcessId(); }

// Stored beside the process id in records, so that writerGone and ownsJob can tell a process from
// a later one with the same id.
ULONGLONG currentProcessStart() {
    // Asked each time: a forked child is another process.
    return dx::processStart(GetCurrentProcessId());
}

}  // namespace dx::spooler
