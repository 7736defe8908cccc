// The registry's one SQLite connection per process, over <root>/registry.db.
//
// The database runs in WAL mode with synchronous=FULL: WAL lets readers of
// other processes go on while one process writes, and FULL syncs the log at
// every commit, so a write that was answered ERROR_SUCCESS survives a crash
// of the process and of the machine (NORMAL would only survive the former).
// A transient group alone commits with NORMAL.
//
// Every call holds registryLock() while it touches the connection. The
// connection is reopened when the machine root changes, and closed before a
// fork so that a child never inherits it.
#pragma once

#include "win/types.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace dx::registry {

using KeyId = sqlite3_int64;
inline constexpr KeyId kMachineKeyId = 1;  // HKEY_LOCAL_MACHINE
inline constexpr KeyId kUserKeyId = 2;     // HKEY_CURRENT_USER

std::recursive_mutex& registryLock();

// Counts the machine roots this process has opened; a key handle from
// another root is stale.
std::uint64_t rootGeneration();

// The Windows error for an SQLite result of `db`, by default the open connection.
LONG errorFromSqlite(int rc, bool writing, sqlite3* db = nullptr);

// One cached statement of the open connection, reset when it goes out of scope.
class Statement {
public:
    explicit Statement(const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, sqlite3_int64 value);
    Statement& bindBytes(int index, std::string_view bytes);
    Statement& bindNull(int index);

    // SQLITE_ROW, SQLITE_DONE, or an error (also when the statement did not prepare).
    int step();

    sqlite3_int64 integer(int column) const;
    std::string_view bytes(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

// Runs body as one write transaction (joining the thread's group if one is
// open, as a savepoint that a failing body undoes). The body answers a
// Windows error; any failure undoes what it wrote.
LONG inWrite(const std::function<LONG()>& body) noexcept;

// Runs body over one consistent snapshot of the store.
LONG inRead(const std::function<LONG()>& body) noexcept;

// For tests: a call made by a read outside a group between its look at the
// store's version and the opening of its snapshot (null for none).
void setReadSnapshotHook(void (*hook)()) noexcept;

// Grouped writes on this thread (see dx/registry.h).
// A transient group's commit is not flushed to disk: a crash of the
// machine may lose the group (whole, never a part of it); a crash of the
// process does not. For records that do not outlive the processes that
// keep them.
LONG beginGroup(bool transient = false) noexcept;
LONG commitGroup() noexcept;
LONG abortGroup() noexcept;

// Writes the log into the database file (RegFlushKey).
LONG checkpoint() noexcept;

std::string databasePath();

// The statements stepped and exec'd on this process's connections.
unsigned long long statementSteps() noexcept;

}  // namespace dx::registry
