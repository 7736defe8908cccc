/*
 * Tests grouped registry writes end to end: what commits, aborts, nesting, threads and root
 * changes leave in the store, and how damaged or locked stores are reported. Each test gets a
 * fresh machine root with one open key, and checks results both through the registry calls and
 * through separate SQLite connections, which see committed data only. To tell flushed commits from
 * unflushed ones, a wrapper around SQLite's default file layer counts sync calls. Tests that leave
 * the fixture's root switch back to it before they end.
 */
#include "dx/paths.h"
#include "dx/registry.h"
#include "dx/text.h"
#include "dxtest/child.h"
#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class RegistryGroups : public testing::Test {
protected:
    // Built before SetUp runs and destroyed after TearDown, so the key is created and closed while
    // this root exists.
    dxtest::MachineRoot root;
    HKEY key = nullptr;

    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key); }

    LONG set(const char16_t* name, DWORD value) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value));
    }
    // With all outputs null the query only tells whether the value exists.
    bool has(const char16_t* name) { return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; }

    // What another connection sees: only committed values.
    int committedValues() {
        sqlite3* db = nullptr;
        // Stays at -1 when opening or querying fails, so that a failure cannot pass for an empty
        // store.
        int count = -1;
        if (sqlite3_open_v2(dx::registryDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM registry_value", -1, &statement, nullptr);
            if (statement && sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        // Also needed after a failed open, since SQLite usually hands out a connection even then;
        // closing null does nothing.
        sqlite3_close(db);
        return count;
    }
};

// SQLite's default files with their syncs counted: a write is on disk when
// a sync of the store's files follows it.
struct CountedFile {
    // Must come first: SQLite hands back a sqlite3_file pointer, and realOf casts it to the whole
    // record.
    sqlite3_file base;
    sqlite3_file* real;  // right after this record
};

std::atomic<int> g_syncs{0};
sqlite3_vfs* g_realVfs = nullptr;
sqlite3_io_methods g_countedMethods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int countedOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    // SQLite allocates szOsFile bytes for each file; countSyncs asks for room for this record plus
    // the real file's, which begins directly behind it.
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    const int rc = g_realVfs->xOpen(g_realVfs, name, counted->real, flags, outFlags);
    if (rc != SQLITE_OK || !counted->real->pMethods) {
        // A null pMethods tells SQLite that there is no open file here to close.
        file->pMethods = nullptr;
        return rc;
    }
    // The table is built once, from the first file opened, and shared by all of them. Copying that
    // file's table first keeps its version number. Each callback goes through the methods of its
    // own real file, so files with different tables still reach the right functions.
    static const bool made = [&] {
        const sqlite3_io_methods* m = counted->real->pMethods;
        g_countedMethods = *m;
        g_countedMethods.xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
        g_countedMethods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); };
        g_countedMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
        };
        g_countedMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return realOf(f)->pMethods->xTruncate(realOf(f), n); };
        g_countedMethods.xSync = [](sqlite3_file* f, int flags) {
            // Counts syncs of every file opened through this layer, the database and its log
            // alike.
            ++g_syncs;
            return realOf(f)->pMethods->xSync(realOf(f), flags);
        };
        g_countedMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return realOf(f)->pMethods->xFileSize(realOf(f), n); };
        g_countedMethods.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
        g_countedMethods.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
        g_countedMethods.xCheckReservedLock = [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); };
        g_countedMethods.xFileControl = [](sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); };
        g_countedMethods.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        g_countedMethods.xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
        // A write-ahead log keeps its index in shared memory reached through these calls, so they
        // need forwarding as much as reads and writes do.
        g_countedMethods.xShmMap = [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
            return realOf(f)->pMethods->xShmMap(realOf(f), r, s, e, p);
        };
        g_countedMethods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); };
        g_countedMethods.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
        g_countedMethods.xShmUnmap = [](sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
        g_countedMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); };
        g_countedMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); };
        return true;
    }();
    (void)made;
    file->pMethods = &g_countedMethods;
    return rc;
}

// Installs the counting files as SQLite's default, once per process.
void countSyncs() {
    // Static because SQLite keeps the pointer it is given and does not copy the record.
    static sqlite3_vfs counted = [] {
        g_realVfs = sqlite3_vfs_find(nullptr);
        // A copy of the default layer, so deleting, checking for files, time and randomness work
        // as before; only the name, the record size and xOpen differ.
        sqlite3_vfs v = *g_realVfs;
        v.zName = "counted-syncs";
        v.szOsFile = static_cast<int>(sizeof(CountedFile)) + g_realVfs->szOsFile;
        v.xOpen = countedOpen;
        return v;
    }();
    // The 1 makes this the default, so connections opened without naming a file layer use it from
    // now on.
    static const bool registered = sqlite3_vfs_register(&counted, 1) == SQLITE_OK;
    ASSERT_TRUE(registered);
}

// A transient group's commit is not flushed; every other write is, also
// the first after a transient group, and a transient group joined into a
// flushed one is flushed with it. Another process reads what either
// committed.
TEST_F(RegistryGroups, OnlyATransientGroupCommitsUnflushed) {
    countSyncs();
    dx::setMachineRoot("");  // the next call opens its connection through the counting files
    dx::setMachineRoot(root.path().string());
    // Switching the root ended the key that SetUp opened. Its handle can still be closed, but a
    // new one is needed for writing.
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    using D = dx::RegistryTransaction::Durability;
    const struct Case {
        const char* what;
        // Groups are opened in this order and committed in reverse. The expected results show that
        // the outermost level alone decides: Flushed then Transient syncs, Transient then Flushed
        // does not.
        std::vector<D> levels;  // outermost first
        bool flushed;
    } cases[] = {
        {"a plain write", {}, true},
        {"a flushed group", {D::Flushed}, true},
        {"a transient group", {D::Transient}, false},
        {"a plain write after a transient group", {}, true},
        {"a transient group in a flushed one", {D::Flushed, D::Transient}, true},
        {"a flushed group in a transient one", {D::Transient, D::Flushed}, false},
        {"a transient group again", {D::Transient}, false},
    };
    DWORD value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The connection opened again after the last case's fork, and
            // its log begun (a log's first frame is always flushed).
            dx::RegistryTransaction warm(D::Transient);
            // Uses the value before it is incremented, so that the reader's search below matches
            // one row: in the first case Warm holds 0 and Counted 1, in the second Warm holds 1
            // and Counted 2.
            ASSERT_EQ(set(u"Warm", value), ERROR_SUCCESS);
            ASSERT_EQ(warm.commit(), ERROR_SUCCESS);
        }
        std::vector<std::unique_ptr<dx::RegistryTransaction>> groups;
        for (D level : c.levels) {
            groups.push_back(std::make_unique<dx::RegistryTransaction>(level));
            ASSERT_EQ(groups.back()->status(), ERROR_SUCCESS);
        }
        // Taken after the groups are open, so only the write and the commits are measured.
        const int before = g_syncs;
        ASSERT_EQ(set(u"Counted", ++value), ERROR_SUCCESS);
        // Innermost first, as nesting requires; only the last commit here ends the outermost
        // group.
        while (!groups.empty()) {
            ASSERT_EQ(groups.back()->commit(), ERROR_SUCCESS);
            groups.pop_back();
        }
        // Compares only whether any sync happened, not how many, as the number may vary with the
        // state of the log.
        EXPECT_EQ(g_syncs > before, c.flushed);
        const std::string path = dx::registryDatabasePath();
        // The path is fetched before the child starts, so the child uses plain SQLite and never
        // calls into the registry it inherited.
        pid_t reader = dxtest::startChild([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM registry_value WHERE data = ?", -1, &statement, nullptr);
            // Binds the same four bytes that set stored, in the machine's own byte order.
            sqlite3_bind_blob(statement, 1, &value, sizeof value, SQLITE_STATIC);
            const int found = statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
            sqlite3_finalize(statement);
            sqlite3_close(db);
            // Exit code 1 means the store did not open, 2 that the value was missing or found more
            // than once.
            return found == 1 ? 0 : 2;
        });
        EXPECT_EQ(dxtest::childExitCode(reader), 0);
    }
}

TEST_F(RegistryGroups, DatabaseLivesInTheMachineRootWithAWriteAheadLog) {
    EXPECT_EQ(dx::registryDatabasePath(), root.path().string() + "/registry.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dx::registryDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Write-ahead mode is recorded in the database file itself, so an unrelated connection reports
    // it too.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(RegistryGroups, CommitWritesEveryChunkAtOnce) {
    dx::RegistryTransaction group;
    ASSERT_EQ(group.status(), ERROR_SUCCESS);
    for (const char16_t* chunk : {u"Settings0", u"Settings1", u"Settings2"}) ASSERT_EQ(set(chunk, 1), ERROR_SUCCESS);
    EXPECT_TRUE(has(u"Settings1"));  // this thread sees its own group
    // SetUp creates keys but no values, so the count starts at 0 and any other number would be a
    // leak from the open group.
    EXPECT_EQ(committedValues(), 0);
    EXPECT_EQ(group.commit(), ERROR_SUCCESS);
    EXPECT_EQ(committedValues(), 3);
    // The first commit ended the group, so there is nothing left to commit.
    EXPECT_EQ(group.commit(), ERROR_INVALID_FUNCTION);
}

TEST_F(RegistryGroups, AbortOrDestructionWritesNothing) {
    {
        // Left without a commit, so the destructor at the end of this block has to undo the value
        // and the new key together.
        dx::RegistryTransaction group;
        ASSERT_EQ(set(u"Settings0", 1), ERROR_SUCCESS);
        HKEY child;
        ASSERT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
        RegCloseKey(child);
    }
    EXPECT_FALSE(has(u"Settings0"));
    HKEY child;
    EXPECT_EQ(RegOpenKeyExW(key, u"Child", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Settings0", 1), ERROR_SUCCESS);
    EXPECT_EQ(dxRegAbortGroup(), ERROR_SUCCESS);
    EXPECT_FALSE(has(u"Settings0"));
    // The abort closed the only group, so both calls must now find none open.
    EXPECT_EQ(dxRegCommitGroup(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(dxRegAbortGroup(), ERROR_INVALID_FUNCTION);
}

// Values this process read are read as it then wrote them, or as they were
// when the group that wrote them was undone; a group reads its own writes.
TEST_F(RegistryGroups, WhatThisProcessWritesAfterAReadIsReadAsWritten) {
    // Folds value and error into one number: a stored 2 gives 2, a missing value gives minus
    // ERROR_FILE_NOT_FOUND. This works because the values used here are small and positive.
    auto get = [&](const char16_t* name) {
        DWORD value = 0, size = sizeof value;
        LONG error = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        return error == ERROR_SUCCESS ? static_cast<LONG>(value) : -error;
    };
    ASSERT_EQ(set(u"Kept", 1), ERROR_SUCCESS);
    ASSERT_EQ(get(u"Kept"), 1);
    // A failed lookup is an answer the read cache can keep as well; the later write of Added must
    // displace it.
    ASSERT_EQ(get(u"Added"), -ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(set(u"Kept", 2), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Added", 3), ERROR_SUCCESS);
    EXPECT_EQ(get(u"Kept"), 2);
    EXPECT_EQ(get(u"Added"), 3);
    ASSERT_EQ(RegDeleteValueW(key, u"Added"), ERROR_SUCCESS);
    EXPECT_EQ(get(u"Added"), -ERROR_FILE_NOT_FOUND);
    // The reads after the first abort can fill the cache again, so the second round checks that a
    // new group does not get those older answers.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
        ASSERT_EQ(set(u"Kept", 4), ERROR_SUCCESS);
        ASSERT_EQ(set(u"Added", 5), ERROR_SUCCESS);
        EXPECT_EQ(get(u"Kept"), 4);
        EXPECT_EQ(get(u"Added"), 5);
        EXPECT_EQ(dxRegAbortGroup(), ERROR_SUCCESS);
        EXPECT_EQ(get(u"Kept"), 2) << round;
        EXPECT_EQ(get(u"Added"), -ERROR_FILE_NOT_FOUND) << round;
    }
}

TEST_F(RegistryGroups, AFailedWriteInsideAGroupLeavesTheOthers) {
    dx::RegistryTransaction group;
    ASSERT_EQ(set(u"Settings0", 1), ERROR_SUCCESS);
    // Four bytes are announced but the pointer is null, so the call fails before anything is
    // stored.
    EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    HKEY bad;
    // The literal spells A\\B; splitKeyPath meets an empty name between the two backslashes and
    // refuses the path.
    EXPECT_EQ(RegCreateKeyExW(key, u"A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr), ERROR_BAD_PATHNAME);
    ASSERT_EQ(group.commit(), ERROR_SUCCESS);
    EXPECT_TRUE(has(u"Settings0"));
}

TEST_F(RegistryGroups, NestedGroupsCommitOnceAndAnInnerAbortCancelsAll) {
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Outer", 1), ERROR_SUCCESS);
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Inner", 1), ERROR_SUCCESS);
    EXPECT_EQ(dxRegCommitGroup(), ERROR_SUCCESS);
    // The inner commit only closes its own level; nothing reaches the store until the outer one,
    // which writes both values at once.
    EXPECT_EQ(committedValues(), 0);
    EXPECT_EQ(dxRegCommitGroup(), ERROR_SUCCESS);
    EXPECT_EQ(committedValues(), 2);

    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Second", 1), ERROR_SUCCESS);
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    // The inner abort itself succeeds, but it dooms the whole group: the outer commit answers
    // ERROR_CANCELLED and Second is lost, leaving the two values from before.
    EXPECT_EQ(dxRegAbortGroup(), ERROR_SUCCESS);
    EXPECT_EQ(dxRegCommitGroup(), ERROR_CANCELLED);
    EXPECT_FALSE(has(u"Second"));
    EXPECT_EQ(committedValues(), 2);
}

TEST_F(RegistryGroups, OtherThreadsWaitOutsideTheGroup) {
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Grouped", 1), ERROR_SUCCESS);
    std::atomic<bool> started{false};
    LONG otherResult = -1;
    std::thread other([&] {
        // Shows only that the thread is running, not that it has reached the write, hence the
        // sleep further down.
        started = true;
        otherResult = set(u"Other", 2);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // give it the chance to slip into the group
    // Had the other write joined this group it would be undone here, and the check for Other below
    // would fail.
    EXPECT_EQ(dxRegAbortGroup(), ERROR_SUCCESS);
    // otherResult is not atomic; the join is what makes it fine to read afterwards.
    other.join();
    EXPECT_EQ(otherResult, ERROR_SUCCESS);
    EXPECT_FALSE(has(u"Grouped"));
    EXPECT_TRUE(has(u"Other"));
}

TEST_F(RegistryGroups, ThreadsWriteSideBySide) {
    constexpr int kValues = 50;
    auto writer = [&](char16_t tag) {
        for (int i = 0; i < kValues; ++i) {
            std::u16string name = std::u16string(1, tag) + dx::utf8ToUtf16(std::to_string(i));
            EXPECT_EQ(set(name.c_str(), i), ERROR_SUCCESS);
        }
    };
    std::thread a(writer, u'a'), b(writer, u'b');
    a.join();
    b.join();
    // Names a0 to a49 and b0 to b49 do not overlap, so a write lost between the threads shows as
    // fewer than 100.
    EXPECT_EQ(committedValues(), 2 * kValues);
}

TEST_F(RegistryGroups, WithoutAMachineRootNothingOpens) {
    std::string first = root.path().string();
    dx::setMachineRoot("");
    HKEY other;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &other), ERROR_CANTOPEN);
    EXPECT_EQ(dxRegBeginGroup(), ERROR_CANTOPEN);
    // A begin that failed must not leave a group open, so the commit finds none.
    EXPECT_EQ(dxRegCommitGroup(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(dx::registryDatabasePath(), "");
    dx::setMachineRoot(first);
}

TEST_F(RegistryGroups, ADamagedDatabaseIsReportedAsSuch) {
    std::string first = root.path().string();
    {
        dxtest::MachineRoot damaged;
        // Written before any registry call under this root, because the store is opened at first
        // use and would otherwise be created there.
        std::ofstream(damaged.path() / "registry.db") << std::string(4096, 'x');
        HKEY other;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &other), ERROR_REGISTRY_CORRUPT);
        // The fixture's key belongs to another root, yet the damage is what gets reported: the
        // store has to open before the handle's generation can be compared.
        EXPECT_EQ(set(u"Lost", 1), ERROR_REGISTRY_CORRUPT);
    }
    dx::setMachineRoot(first);
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string randomBytes(std::string s) {
    // A fixed sequence (0, 138, 25 and so on) rather than real randomness, so a failure repeats.
    // It overwrites the file header too.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7919 % 251);
    return s;
}
// The header survives but describes more pages than the file now has.
std::string cutToOnePage(std::string s) { return s.substr(0, 4096); }
// Whole pages halve to a multiple of 2048, so adding 100 always ends inside a page: 40960 bytes
// become 20580, five pages and 100 bytes.
std::string cutMidPage(std::string s) { return s.substr(0, s.size() / 2 + 100); }
// Every b-tree page's type byte and cell count made nonsense.
std::string pageHeadersFlipped(std::string s) {
    std::vector<char> bytes(s.begin(), s.end());
    // Starts at the second page, so the file still has a valid header and the damage shows only
    // when a later page is read.
    for (size_t page = 4096; page + 8 < bytes.size(); page += 4096) {
        // A table leaf's type 0x0d becomes 0x57, which is no page type.
        bytes[page] = static_cast<char>(bytes[page] ^ 0x5a);
        // The high byte of the cell count: a count below 256 becomes at least 32512, more than a
        // page can hold.
        bytes[page + 3] = static_cast<char>(bytes[page + 3] ^ 0x7f);
    }
    return std::string(bytes.begin(), bytes.end());
}

struct Damage {
    const char* what;
    std::string (*apply)(std::string);
};

// A store of a few hundred values, each way it is damaged, fails every call
// with ERROR_REGISTRY_CORRUPT and is left byte for byte as it was found.
TEST_F(RegistryGroups, EveryDamagedStoreFailsEveryCallAndStaysAsFound) {
    for (int i = 0; i < 300; ++i) ASSERT_EQ(set(dx::utf8ToUtf16("Value" + std::to_string(i)).c_str(), i), ERROR_SUCCESS);
    // Moves the log into the database file; the bytes read below come from that file alone and
    // would otherwise lack recent writes.
    ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    std::filesystem::path store = dx::registryDatabasePath();
    std::string first = root.path().string();
    dx::setMachineRoot("");
    std::string sound = fileBytes(store);
    // More than two pages, so that cutting the file or changing its later pages really damages
    // something.
    ASSERT_GT(sound.size(), 8192u);
    const Damage damages[] = {
        {"random bytes", randomBytes},
        {"cut to a page", cutToOnePage},
        {"cut mid-page", cutMidPage},
        {"page headers flipped", pageHeadersFlipped},
    };
    for (const Damage& damage : damages) {
        dxtest::MachineRoot damaged;
        std::filesystem::path copy = damaged.path() / "registry.db";
        std::string bytes = damage.apply(sound);
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the registry opens it.
        std::ofstream(copy, std::ios::binary) << bytes;
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, KEY_READ, &opened), ERROR_REGISTRY_CORRUPT)
            << damage.what;
        HKEY created = nullptr;
        // Creating takes the write path, which must refuse the store just as the read above did.
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_REGISTRY_CORRUPT)
            << damage.what;
        EXPECT_EQ(fileBytes(copy), bytes) << damage.what;
        // Leaves the damaged store before its directory goes away at the end of the round.
        dx::setMachineRoot("");
    }
    dx::setMachineRoot(first);
}

// A write held open by another process for longer than the registry waits
// fails with ERROR_BUSY after the bounded wait, and nothing is written.
TEST_F(RegistryGroups, AStoreLockedTooLongFailsBusyInBoundedTime) {
    // ready tells the parent that the lock is held; release tells the child to let go. Both are
    // made before the child starts, so that it inherits them.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    std::string path = dx::registryDatabasePath();
    pid_t holder = dxtest::startChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
        // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first write.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 2;
        char c = 1;
        if (write(ready[1], &c, 1) != 1) return 3;
        if (read(release[0], &c, 1) < 0) return 4;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    });
    char c = 0;
    // Blocks until the child holds the lock; without this the write below could get in first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(set(u"Waited", 1), ERROR_BUSY);
    auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the registry really waited rather than failing at once, the upper
    // one that it gave up.
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_LE(waited, std::chrono::seconds(8));
    ASSERT_EQ(write(release[1], &c, 1), 1);
    EXPECT_EQ(dxtest::childExitCode(holder), 0);
    EXPECT_FALSE(has(u"Waited"));
    // With the lock gone the same connection must write again, so the timeout left no transaction
    // behind.
    EXPECT_EQ(set(u"Later", 2), ERROR_SUCCESS);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(RegistryGroups, ARootChangeEndsOpenKeysButKeepsTheData) {
    ASSERT_EQ(set(u"Kept", 7), ERROR_SUCCESS);
    std::string first = root.path().string();
    {
        dxtest::MachineRoot other;
        EXPECT_EQ(dx::registryDatabasePath(), other.path().string() + "/registry.db");
        HKEY missing;
        // The new root has a store of its own, without the key SetUp created in the first.
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    }
    dx::setMachineRoot(first);
    // Going back to the first root does not revive the handle: each switch moves the generation,
    // and the handle keeps the one it was opened under.
    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    HKEY reopened;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, KEY_READ, &reopened), ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(reopened, u"Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(reopened);
}

}  // namespace
