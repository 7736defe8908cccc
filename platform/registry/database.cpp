#include "database.h"

#include "dx/paths.h"
#include "read_cache.h"
#include "win/errors.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_map>

namespace dx::registry {
namespace {

// A call waits at most this long, all its attempts together, for another
// process's write to end; then it fails with ERROR_BUSY.
constexpr int kBusyTimeoutMillis = 5000;
constexpr int kBeginAttempts = 3;
constexpr const char* kCheckpointPagesPragma = "PRAGMA wal_autocheckpoint=128";

constexpr const char* kSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS registry_key(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER,
    folded BLOB NOT NULL,
    spelling BLOB NOT NULL,
    class BLOB,
    written INTEGER NOT NULL,
    UNIQUE(parent, folded));
CREATE TABLE IF NOT EXISTS registry_value(
    key INTEGER NOT NULL,
    folded BLOB NOT NULL,
    spelling BLOB NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key, folded)) WITHOUT ROWID;
INSERT OR IGNORE INTO registry_key(id, parent, folded, spelling, class, written)
    VALUES (1, NULL, x'', x'', NULL, 0), (2, NULL, x'', x'', NULL, 0);
COMMIT;
)sql";

struct Connection {
    sqlite3* db = nullptr;
    std::string root;
    pid_t pid = 0;
    std::uint64_t serial = 0;
    std::unordered_map<const char*, sqlite3_stmt*> statements;
    ReadCache cache;
};

struct State {
    std::recursive_mutex* lock = new std::recursive_mutex;
    Connection connection;
    std::string lastRoot;
    std::uint64_t generation = 0;
    std::uint64_t serials = 0;
    ReadCache* activeCache = nullptr;  // while a read outside a group runs
    // A read outside a group takes its snapshot (SAVEPOINT read) only when
    // it first asks the store: one its cache answers whole asks no more
    // than the store's version.
    bool snapshotPending = false;
    bool snapshotOpen = false;
    // The store moved between the read's first look at its version and its
    // snapshot: what the cache answered before may belong to another version.
    bool snapshotMoved = false;
    std::int64_t readVersion = -1;  // the version the read's cache answers for
};

void (*snapshotHook)() = nullptr;

State& state() {
    static State* instance = new State;  // outlives static destructors that may still close keys
    return *instance;
}

struct Group {
    int depth = 0;
    bool transient = false;  // its commit is not flushed (synchronous=NORMAL while it is open)
    bool doomed = false;  // an inner level aborted
    bool lost = false;    // SQLite ended the transaction itself (a failed write it could not undo in part)
    LONG lostError = 0;   // the error of the write that lost it, answered by the calls after
    std::uint64_t serial = 0;
};
thread_local Group group;

std::atomic<unsigned long long> steps{0};

int exec(sqlite3* db, const char* sql) {
    ++steps;
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void close(Connection& c) {
    for (auto& [sql, statement] : c.statements) sqlite3_finalize(statement);
    c.statements.clear();
    c.cache.clear();
    if (c.db) sqlite3_close_v2(c.db);
    c.db = nullptr;
}

// A connection inherited over fork belongs to the parent: the child leaves it alone.
void abandon(Connection& c) {
    c.statements.clear();
    c.cache.clear();
    c.db = nullptr;
}

using Clock = std::chrono::steady_clock;

// Gives the connection's busy handler what is left of the call's wait; false once nothing is.
bool waitLeft(sqlite3* db, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    sqlite3_busy_timeout(db, static_cast<int>(left));
    return true;
}

Clock::time_point waitDeadline() { return Clock::now() + std::chrono::milliseconds(kBusyTimeoutMillis); }

// SQLite's own check of the file's structure, answering SQLITE_CORRUPT
// when it finds a fault: a damaged store is never read or written.
int checkStructure(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* verdict = sqlite3_column_text(check, 0);
        rc = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    return rc;
}

int openAt(const std::string& path, sqlite3*& db) {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return rc;
    Clock::time_point deadline = waitDeadline();
    for (int attempt = 0; attempt < kBeginAttempts && waitLeft(db, deadline); ++attempt) {
        rc = checkStructure(db);
        if (rc == SQLITE_BUSY) continue;
        if (rc != SQLITE_OK) return rc;
        // A file system without shared memory keeps the rollback journal; that is safe too.
        rc = exec(db, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous=FULL");
        // A process that opens the store alone reads the whole log again to
        // index it: the log is copied into the store once it holds this many
        // pages (not SQLite's 1000, 4 MB read by every process).
        if (rc == SQLITE_OK) rc = exec(db, kCheckpointPagesPragma);
        if (rc == SQLITE_OK) rc = exec(db, kSchema);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        if (rc != SQLITE_BUSY) break;
    }
    return rc;
}

LONG connect() {
    State& s = state();
    Connection& c = s.connection;
    pid_t pid = getpid();
    std::string root = machineRoot();
    if (c.db && c.pid != pid) abandon(c);
    if (c.db && c.root != root) close(c);
    if (c.db) return ERROR_SUCCESS;
    if (root.empty()) return ERROR_CANTOPEN;
    if (root != s.lastRoot) {
        ++s.generation;
        s.lastRoot = root;
    }
    sqlite3* db = nullptr;
    int rc = openAt(root + "/registry.db", db);
    if (rc != SQLITE_OK) {
        // Read from the failed connection before it closes.
        LONG error = rc == SQLITE_CANTOPEN ? ERROR_CANTOPEN : errorFromSqlite(rc, true, db);
        sqlite3_close_v2(db);
        return error;
    }
    c.db = db;
    c.root = root;
    c.pid = pid;
    c.serial = ++s.serials;
    return ERROR_SUCCESS;
}

int beginImmediate(sqlite3* db) {
    int rc = SQLITE_BUSY;
    Clock::time_point deadline = waitDeadline();
    for (int attempt = 0; attempt < kBeginAttempts && rc == SQLITE_BUSY && waitLeft(db, deadline); ++attempt)
        rc = exec(db, "BEGIN IMMEDIATE");
    return rc;
}

LONG runBody(const std::function<LONG()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_GEN_FAILURE;
    }
}

void rollback(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
}

LONG commit(sqlite3* db) {
    int rc = exec(db, "COMMIT");
    if (rc == SQLITE_OK) return ERROR_SUCCESS;
    LONG error = errorFromSqlite(rc, true);  // before the rollback's own calls replace the system error
    rollback(db);
    return error;
}

// Whether the thread's group still has its transaction on the live connection.
bool groupAlive() {
    Connection& c = state().connection;
    if (!c.db || c.serial != group.serial || c.pid != getpid()) return false;
    if (sqlite3_get_autocommit(c.db)) group.lost = true;
    return !group.lost;
}

// Runs one of the connection's kept statements that answers no rows: the
// statements every call runs are parsed once per connection.
int run(const char* sql) {
    Statement statement(sql);
    int rc = statement.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The cache made valid for the store's version now (null when the version
// is unknown), and that version in `seen`.
ReadCache* cacheForVersion(Connection& c, std::int64_t& seen) {
    Statement version("PRAGMA data_version");
    if (version.step() != SQLITE_ROW) {
        c.cache.clear();
        seen = -1;
        return nullptr;
    }
    seen = version.integer(0);
    c.cache.validate(seen);
    return &c.cache;
}

// The snapshot of a read whose cache could not answer: its savepoint, and
// the version again. When another connection committed since the read's
// first look, the cache is dropped and the read is marked to run again
// whole inside the snapshot (inRead).
int openSnapshot(State& s) {
    s.snapshotPending = false;
    if (snapshotHook) snapshotHook();
    int rc = run("SAVEPOINT read");
    if (rc != SQLITE_OK) return rc;
    s.snapshotOpen = true;
    if (s.activeCache) {
        const std::int64_t before = s.readVersion;
        s.activeCache = cacheForVersion(s.connection, s.readVersion);
        s.snapshotMoved = !s.activeCache || s.readVersion != before;
    }
    return SQLITE_OK;
}

void prepareFork() {
    registryLock().lock();
    // A group open on the forking thread keeps its connection; the child abandons it.
    if (group.depth == 0) close(state().connection);
}

void parentAfterFork() { registryLock().unlock(); }

void childAfterFork() {
    // The parent's lock belongs to the parent's thread: start the child with a fresh one.
    state().lock = new std::recursive_mutex;
    group = Group{};
}

const bool kRegistered = [] {
    pthread_atfork(prepareFork, parentAfterFork, childAfterFork);
    onMachineRootChange([] {
        std::lock_guard guard(registryLock());
        close(state().connection);
    });
    return true;
}();

}  // namespace

std::recursive_mutex& registryLock() { return *state().lock; }

void setReadSnapshotHook(void (*hook)()) noexcept { snapshotHook = hook; }

std::uint64_t rootGeneration() { return state().generation; }

ReadCache* activeReadCache() { return state().activeCache; }

std::string databasePath() {
    std::string root = machineRoot();
    return root.empty() ? std::string() : root + "/registry.db";
}

namespace {

bool fullDiskErrno(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

// The system error of the last failed operation on one of the store's files.
int lastFileErrno(sqlite3_file* file) {
    int error = 0;
    if (!file || !file->pMethods || file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK) return 0;
    return error;
}

// Whether a failed write of `db` met a full disk, a quota or a file size
// limit. The connection's system error is not always set (a failed commit
// leaves it), so the store's file and its log answer too, each keeping the
// error of its own last failed operation.
bool metFullDisk(sqlite3* db) {
    if (fullDiskErrno(sqlite3_system_errno(db))) return true;
    sqlite3_file* store = nullptr;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &store) != SQLITE_OK) store = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) log = nullptr;
    return fullDiskErrno(lastFileErrno(store)) || fullDiskErrno(lastFileErrno(log));
}

}  // namespace

LONG errorFromSqlite(int rc, bool writing, sqlite3* db) {
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_OUTOFMEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    case SQLITE_CANTOPEN:
        return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_TOOBIG:
        return ERROR_INVALID_PARAMETER;
    case SQLITE_IOERR:
        // A write that met a full disk or a file size limit says so.
        if (!db) db = state().connection.db;
        if (db && metFullDisk(db)) return ERROR_DISK_FULL;
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    default:
        return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    }
}

Statement::Statement(const char* sql) {
    Connection& c = state().connection;
    if (!c.db) {
        prepareResult_ = SQLITE_MISUSE;
        return;
    }
    auto found = c.statements.find(sql);
    if (found != c.statements.end()) {
        statement_ = found->second;
        return;
    }
    prepareResult_ = sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return;
    }
    c.statements.emplace(sql, statement_);
}

Statement::~Statement() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

Statement& Statement::bind(int index, sqlite3_int64 value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
}

Statement& Statement::bindBytes(int index, std::string_view bytes) {
    if (!statement_) return *this;
    // A zero-length blob, not NULL, for empty data.
    if (bytes.empty()) sqlite3_bind_zeroblob(statement_, index, 0);
    else sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (statement_) sqlite3_bind_null(statement_, index);
    return *this;
}

int Statement::step() {
    if (!statement_) return prepareResult_;
    State& s = state();
    if (s.snapshotPending) {
        int rc = openSnapshot(s);
        if (rc != SQLITE_OK) return rc;
    }
    ++steps;
    return sqlite3_step(statement_);
}

unsigned long long statementSteps() noexcept { return steps.load(); }

sqlite3_int64 Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view Statement::bytes(int column) const {
    const void* data = sqlite3_column_blob(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    if (!data || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

LONG inWrite(const std::function<LONG()>& body) noexcept {
    try {
        std::lock_guard guard(registryLock());
        // The store changes under this connection's cache, which only learns
        // of other connections' commits.
        state().connection.cache.clear();
        if (group.depth > 0) {
            Connection& c = state().connection;
            if (!groupAlive()) return group.lostError ? group.lostError : ERROR_CANTWRITE;
            int rc = exec(c.db, "SAVEPOINT write");
            if (rc != SQLITE_OK) return errorFromSqlite(rc, true);
            LONG result = runBody(body);
            if (result != ERROR_SUCCESS) exec(c.db, "ROLLBACK TO write");
            exec(c.db, "RELEASE write");
            if (!groupAlive()) {
                if (result != ERROR_SUCCESS && !group.lostError) group.lostError = result;
                return result != ERROR_SUCCESS ? result : ERROR_CANTWRITE;
            }
            return result;
        }
        LONG error = connect();
        if (error != ERROR_SUCCESS) return error;
        sqlite3* db = state().connection.db;
        int rc = beginImmediate(db);
        if (rc != SQLITE_OK) return errorFromSqlite(rc, true);
        LONG result = runBody(body);
        if (result != ERROR_SUCCESS) {
            rollback(db);
            return result;
        }
        return commit(db);
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

LONG inRead(const std::function<LONG()>& body) noexcept {
    try {
        std::lock_guard guard(registryLock());
        if (group.depth == 0) {
            LONG error = connect();
            if (error != ERROR_SUCCESS) return error;
        } else if (!groupAlive()) {
            return ERROR_CANTREAD;
        }
        State& s = state();
        Connection& c = s.connection;
        if (!c.db) return ERROR_CANTREAD;
        // A read inside a read is part of it.
        if (s.activeCache || s.snapshotPending || s.snapshotOpen) return runBody(body);
        if (group.depth > 0) {
            // A group's reads see its own writes, which it may still undo: they pass the cache by.
            int rc = run("SAVEPOINT read");
            if (rc != SQLITE_OK) return errorFromSqlite(rc, false);
            LONG result = runBody(body);
            run("RELEASE read");
            return result;
        }
        s.activeCache = cacheForVersion(c, s.readVersion);
        s.snapshotPending = true;
        s.snapshotMoved = false;
        LONG result = runBody(body);
        // Answers of two versions, or a key found in one and read in the
        // next: the whole read again, inside the snapshot now open.
        if (s.snapshotMoved) {
            s.snapshotMoved = false;
            result = runBody(body);
        }
        s.activeCache = nullptr;
        s.snapshotPending = false;
        if (s.snapshotOpen) {
            s.snapshotOpen = false;
            run("RELEASE read");
        }
        return result;
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

// The connection's sync at commit, which SQLite lets change only outside a
// transaction: FULL for every write but a transient group's. A connection
// that cannot be set back is closed, so that the next call opens one
// that syncs.
void setSync(Connection& c, bool full) {
    if (!c.db) return;
    if (exec(c.db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL") != SQLITE_OK && full) close(c);
}

// A transient group's connection syncs again once the group is over.
void endGroup() {
    const bool transient = group.transient;
    group = Group{};
    if (transient) setSync(state().connection, true);
}

LONG beginGroup(bool transient) noexcept {
    std::recursive_mutex& lock = registryLock();
    lock.lock();  // held until the group ends
    if (group.depth > 0) {
        ++group.depth;  // the outermost level decides whether it is transient
        return ERROR_SUCCESS;
    }
    LONG error = ERROR_OUTOFMEMORY;
    try {
        error = connect();
    } catch (...) {
    }
    if (error == ERROR_SUCCESS) {
        if (transient) setSync(state().connection, false);
        int rc = beginImmediate(state().connection.db);
        error = errorFromSqlite(rc, true);
    }
    if (error != ERROR_SUCCESS) {
        if (transient) setSync(state().connection, true);
        lock.unlock();
        return error;
    }
    group = Group{1, transient, false, false, 0, state().connection.serial};
    return ERROR_SUCCESS;
}

LONG commitGroup() noexcept {
    if (group.depth == 0) return ERROR_INVALID_FUNCTION;
    std::recursive_mutex& lock = registryLock();
    if (--group.depth > 0) {
        lock.unlock();
        return ERROR_SUCCESS;
    }
    Connection& c = state().connection;
    LONG result;
    if (!groupAlive()) {
        if (c.db && c.serial == group.serial) rollback(c.db);
        result = group.lostError ? group.lostError : ERROR_CANTWRITE;
    } else if (group.doomed) {
        rollback(c.db);
        result = ERROR_CANCELLED;
    } else {
        result = commit(c.db);
    }
    endGroup();
    lock.unlock();
    return result;
}

LONG abortGroup() noexcept {
    if (group.depth == 0) return ERROR_INVALID_FUNCTION;
    std::recursive_mutex& lock = registryLock();
    if (--group.depth > 0) {
        group.doomed = true;
        lock.unlock();
        return ERROR_SUCCESS;
    }
    Connection& c = state().connection;
    if (c.db && c.serial == group.serial) rollback(c.db);
    endGroup();
    lock.unlock();
    return ERROR_SUCCESS;
}

LONG checkpoint() noexcept {
    std::lock_guard guard(registryLock());
    if (group.depth > 0) return ERROR_SUCCESS;  // the group's commit syncs it
    Connection& c = state().connection;
    if (!c.db) return ERROR_SUCCESS;
    int rc = sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Another process reading the log keeps the checkpoint from finishing; the log is durable anyway.
    return rc == SQLITE_BUSY ? ERROR_SUCCESS : errorFromSqlite(rc, true);
}

}  // namespace dx::registry
