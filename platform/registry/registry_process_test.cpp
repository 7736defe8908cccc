// Several processes over one registry: each child opens its own connection.
#include "database.h"
#include "names.h"

#include "dx/registry.h"
#include "dx/text.h"
#include "dxtest/child.h"
#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Parent and children all work on this one key. Its parent, SYSTEM\Printers, is what the tests
// delete when the key has to vanish with its tree.
constexpr const char16_t* kKeyPath = u"SYSTEM\\Printers\\Shared";

// Creates the key or opens it if it is there, so it does not matter which process comes first. The
// status is dropped and a failure shows only as a null handle; a test that needs the error calls
// RegCreateKeyExW itself.
HKEY openShared() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

LONG setDword(HKEY key, const std::u16string& name, DWORD value) {
    return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value));
}

// The stored type is not asked for, so only the status tells whether value was filled. Callers
// look at it before they trust the number.
LONG getDword(HKEY key, const std::u16string& name, DWORD& value) {
    DWORD size = sizeof(value);
    return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
}

// The values as "name=number " in their order.
std::string dwordsOf(const std::vector<dx::RegistryValue>& values) {
    std::string seen;
    for (const dx::RegistryValue& v : values) {
        DWORD n = 0;
        // The size is checked before copying so that a short value cannot be read past its end.
        // Anything that is not a four-byte REG_DWORD shows as 0.
        if (v.type == REG_DWORD && v.data.size() == sizeof n) std::memcpy(&n, v.data.data(), sizeof n);
        seen += dx::utf16ToUtf8(v.name) + "=" + std::to_string(n) + " ";
    }
    return seen;
}

// The store's id of the shared key while it is the newest key.
constexpr char kSharedId[] = "(SELECT max(id) FROM registry_key)";

// Gives ChunkA for 0, ChunkB for 1 and ChunkH for 7, the last one used here.
std::u16string chunkName(int i) { return u"Chunk" + std::u16string(1, static_cast<char16_t>(u'A' + i)); }

class RegistryProcesses : public testing::Test {
protected:
    dxtest::MachineRoot root;
};

TEST_F(RegistryProcesses, ValuesWrittenInOneProcessAreReadInAnother) {
    HKEY key = openShared();
    ASSERT_EQ(setDword(key, u"FromParent", 41), ERROR_SUCCESS);
    // The number the lambda returns becomes the child's exit code, a different one for each step
    // that can fail. The child does not use EXPECT, because a failure noted in its own copy of the
    // test state would never reach the parent.
    pid_t child = dxtest::startChild([] {
        HKEY key = openShared();
        DWORD value = 0;
        if (getDword(key, u"FromParent", value) != ERROR_SUCCESS || value != 41) return 1;
        if (setDword(key, u"FromChild", 42) != ERROR_SUCCESS) return 2;
        RegCloseKey(key);
        return 0;
    });
    ASSERT_EQ(dxtest::childExitCode(child), 0);
    DWORD value = 0;
    // Read through the handle opened before the child existed, so an open handle has to follow
    // what others write.
    ASSERT_EQ(getDword(key, u"FromChild", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 42u);
    RegCloseKey(key);
}

TEST_F(RegistryProcesses, AKeyDeletedByAnotherProcessAnswersKeyDeleted) {
    HKEY key = openShared();
    // Deletes the parent key, so the shared key goes as part of a tree while this process still
    // holds a handle on it.
    pid_t child =
        dxtest::startChild([] { return RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers") == ERROR_SUCCESS ? 0 : 1; });
    ASSERT_EQ(dxtest::childExitCode(child), 0);
    EXPECT_EQ(setDword(key, u"Late", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// What this process has read once and another process then changes, adds,
// removes, or deletes with its key is read as the other process left it.
// The other process is started first, so that this one reads all along over
// the connection it read over before.
TEST_F(RegistryProcesses, WhatAnotherProcessChangesAfterAReadIsReadAsChanged) {
    HKEY key = openShared();
    ASSERT_EQ(setDword(key, u"Changed", 1), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Removed", 1), ERROR_SUCCESS);
    // The parent writes to go and the child answers on done. One byte each way fixes the order of
    // the steps, so the test needs no sleeping.
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = dxtest::startChild([&] {
        char c;
        // Holds the child back until the parent has done all its first reads. Were it to write
        // earlier, the parent would have no older answers to give up.
        if (read(go[0], &c, 1) != 1) return 1;
        HKEY key = openShared(), sub = nullptr;
        if (setDword(key, u"Changed", 2) != ERROR_SUCCESS || setDword(key, u"Added", 3) != ERROR_SUCCESS) return 2;
        if (RegDeleteValueW(key, u"Removed") != ERROR_SUCCESS) return 3;
        if (RegCreateKeyExW(key, u"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) != ERROR_SUCCESS) return 4;
        RegCloseKey(sub);
        RegCloseKey(key);
        // Reports that the changes are in, then waits for a second byte, so that the parent can
        // check them before the whole tree is deleted.
        if (write(done[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) return 5;
        return RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers") == ERROR_SUCCESS ? 0 : 6;
    });
    // Gives only the status of the open and closes the handle at once, so that probing a path
    // leaves nothing open.
    auto opens = [](const char16_t* path) {
        HKEY opened = nullptr;
        LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &opened);
        if (opened) RegCloseKey(opened);
        return error;
    };
    DWORD value = 0;
    // The second round repeats reads already answered once, so remembered answers are in play
    // before the other process writes. This includes the answers that Added and Sub do not exist,
    // which must be given up later too.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(getDword(key, u"Changed", value), ERROR_SUCCESS);
        EXPECT_EQ(getDword(key, u"Removed", value), ERROR_SUCCESS);
        EXPECT_EQ(getDword(key, u"Added", value), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(opens(u"SYSTEM\\Printers\\Shared\\Sub"), ERROR_FILE_NOT_FOUND);
    }
    char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    // Waiting for the child's byte makes sure that its four changes are complete before they are
    // checked.
    ASSERT_EQ(read(done[0], &c, 1), 1);
    EXPECT_EQ(getDword(key, u"Changed", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(getDword(key, u"Removed", value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(getDword(key, u"Added", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(opens(u"SYSTEM\\Printers\\Shared\\Sub"), ERROR_SUCCESS);

    // Releases the child for the delete. Asking for its exit code then waits until it has ended,
    // so the key is gone before the next reads.
    ASSERT_EQ(write(go[1], &c, 1), 1);
    ASSERT_EQ(dxtest::childExitCode(child), 0);
    EXPECT_EQ(getDword(key, u"Changed", value), ERROR_KEY_DELETED);
    EXPECT_EQ(opens(kKeyPath), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
}

// A key's values read at once, twice (the second from the process's cache),
// then again after another process changed, added and removed one.
TEST_F(RegistryProcesses, AKeysValuesReadAtOnceFollowAnotherProcesssWrites) {
    HKEY key = openShared();
    ASSERT_EQ(setDword(key, u"Changed", 1), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, u"Removed", 1), ERROR_SUCCESS);
    // Reads the whole key in one call and turns it into one string, so a single comparison covers
    // names, numbers, order and any value too many.
    auto all = [&] {
        std::vector<dx::RegistryValue> values;
        EXPECT_EQ(dx::readRegistryValues(key, values), ERROR_SUCCESS);
        return dwordsOf(values);
    };
    // The child starts first: a fork closes this process's connection, and its cache with it.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t child = dxtest::startChild([&] {
        char c;
        // The child waits here until both reads of the parent are done, so that its writes meet a
        // filled cache.
        if (read(go[0], &c, 1) != 1) return 3;
        HKEY key = openShared();
        if (setDword(key, u"Changed", 2) != ERROR_SUCCESS || setDword(key, u"Added", 3) != ERROR_SUCCESS) return 1;
        return RegDeleteValueW(key, u"Removed") == ERROR_SUCCESS ? 0 : 2;
    });
    EXPECT_EQ(all(), "Changed=1 Removed=1 ");
    EXPECT_EQ(all(), "Changed=1 Removed=1 ");
    char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    ASSERT_EQ(dxtest::childExitCode(child), 0);
    for (int fd : go) close(fd);
    // The values come in name order, so Added, though written last, stands first.
    EXPECT_EQ(all(), "Added=3 Changed=2 ");
    HKEY readOnly = nullptr;
    // This handle may list subkeys but not query values, and reading all values at once has to
    // respect that as a single query does.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_ENUMERATE_SUB_KEYS, &readOnly), ERROR_SUCCESS);
    std::vector<dx::RegistryValue> values;
    EXPECT_EQ(dx::readRegistryValues(readOnly, values), ERROR_ACCESS_DENIED) << "the values need KEY_QUERY_VALUE";
    RegCloseKey(readOnly);
    RegCloseKey(key);
}

// The statements another connection commits at the read's hook, and how
// often the hook was called.
std::string commitAtSnapshot;
int snapshotsHooked = 0;

// The hook takes no arguments, so the statements come in and the count goes out through the two
// globals above. It opens the database file directly with SQLite, which makes it a separate
// connection although it runs in the middle of this process's own read. With several statements
// each commits by itself, and all are done before the hook returns.
void commitOnAnotherConnection() {
    ++snapshotsHooked;
    sqlite3* db = nullptr;
    if (sqlite3_open(dx::registry::databasePath().c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, commitAtSnapshot.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ADD_FAILURE() << "the other connection's commit: " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A value name as a blob literal of the store, folded or as spelt.
std::string blobOf(const std::string& bytes) {
    std::string hex = "x'";
    // The bytes are taken as unsigned, since a negative char would give a negative index after the
    // shift. The letter a, 0x61, becomes the digits 6 and 1.
    for (unsigned char c : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex + "'";
}

// One row for the INSERT: key id, folded name, name as spelt, type and data. The type 4 is
// REG_DWORD, and the data is given as hex bytes, lowest first, so 03000000 is read back as 3.
std::string valueRow(const std::u16string& name, const char* data) {
    return "(" + std::string(kSharedId) + ", " + blobOf(dx::registry::foldedBytes(name)) + ", " +
           blobOf(dx::registry::spellingBytes(name)) + ", 4, x'" + data + "')";
}

// Another connection commits after a read looked at the store's version
// and before its snapshot (the first lookup its cache cannot answer: the
// key itself was found in the cache). The read answers the store as that
// commit left it, whole: a key deleted then is deleted, never a key with
// no values.
TEST_F(RegistryProcesses, ACommitBeforeAReadsSnapshotIsSeenWhole) {
    // Rows are matched on the folded name, so the statements have to use the same folding as the
    // store does.
    const std::string changed = blobOf(dx::registry::foldedBytes(u"Changed"));
    const std::string removed = blobOf(dx::registry::foldedBytes(u"Removed"));
    // Each row holds what the other connection commits, the status the read must answer, and the
    // values it must return. The last row commits nothing and shows that the hook alone changes no
    // answer.
    const struct {
        const char* name;
        std::string commit;
        LONG error;
        std::string values;
    } rows[] = {
        {"the key deleted",
         std::string("DELETE FROM registry_value WHERE key = ") + kSharedId + "; DELETE FROM registry_key WHERE id = " + kSharedId + ";",
         ERROR_KEY_DELETED, ""},
        {"a value changed and one added",
         std::string("UPDATE registry_value SET data = x'02000000' WHERE key = ") + kSharedId + " AND folded = " + changed +
             "; INSERT INTO registry_value VALUES " + valueRow(u"Added", "03000000") + ";",
         ERROR_SUCCESS, "Added=3 Changed=2 Removed=1 "},
        {"a value removed", std::string("DELETE FROM registry_value WHERE key = ") + kSharedId + " AND folded = " + removed + ";",
         ERROR_SUCCESS, "Changed=1 "},
        {"nothing", "", ERROR_SUCCESS, "Changed=1 Removed=1 "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Opened anew for each row because the first row deletes the key. The key made in its
        // place is the newest again, which the id lookup by max(id) depends on.
        HKEY key = openShared();
        // Only the second row leaves this value behind, so in the other rows there is nothing to
        // remove and the status is ignored. The two writes below undo what the rows did to Changed
        // and Removed.
        RegDeleteValueW(key, u"Added");
        ASSERT_EQ(setDword(key, u"Changed", 1), ERROR_SUCCESS);
        ASSERT_EQ(setDword(key, u"Removed", 1), ERROR_SUCCESS);
        DWORD value = 0;
        ASSERT_EQ(getDword(key, u"Changed", value), ERROR_SUCCESS);  // the key is in the cache now, its values are not
        commitAtSnapshot = row.commit;
        snapshotsHooked = 0;
        // Set for this one read and cleared directly after it, so that neither the preparation of
        // the next row nor its cleanup sets off a commit.
        dx::registry::setReadSnapshotHook(commitOnAnotherConnection);
        std::vector<dx::RegistryValue> values;
        const LONG error = dx::readRegistryValues(key, values);
        dx::registry::setReadSnapshotHook(nullptr);
        // Exactly one call proves both that the commit fell inside the read and that the read took
        // a single snapshot. With two, it could mix the states before and after the commit.
        EXPECT_EQ(snapshotsHooked, 1);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(dwordsOf(values), row.values);
        RegCloseKey(key);
    }
}

TEST_F(RegistryProcesses, AWriteAnsweredBeforeAKillIsKept) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = dxtest::startChild([&] {
        HKEY key = openShared();
        // The result travels through the pipe because the exit code of a killed child tells only
        // about the kill.
        char signal = setDword(key, u"Written", 5) == ERROR_SUCCESS ? 'w' : 'f';
        if (write(ready[1], &signal, 1) != 1) return 1;
        // Keeps the child alive with its key open until the signal comes, so it ends without
        // closing anything.
        pause();
        return 0;
    });
    char signal = 0;
    // Returns once the child's write has been answered, so the kill cannot come before it.
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    kill(child, SIGKILL);
    // A child ended by a signal is reported as 128 plus its number, 137 for SIGKILL. Waiting here
    // also makes sure that the child is gone before the store is read.
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    EXPECT_EQ(signal, 'w');
    HKEY key = openShared();
    DWORD value = 0;
    EXPECT_EQ(getDword(key, u"Written", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 5u);
    RegCloseKey(key);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(RegistryProcesses, AChildKilledInsideAGroupLeavesNothingAndNoLock) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = dxtest::startChild([&] {
        HKEY key = openShared();
        // The group is never committed. All four writes answer success inside it, yet none may be
        // seen after the kill.
        if (dxRegBeginGroup() != ERROR_SUCCESS) return 1;
        for (int i = 0; i < 4; ++i)
            if (setDword(key, chunkName(i), 1) != ERROR_SUCCESS) return 2;
        char signal = 'g';
        if (write(ready[1], &signal, 1) != 1) return 3;
        pause();
        return 0;
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    HKEY key = openShared();
    DWORD value;
    // One chunk found here would mean that part of an unfinished group had reached the store.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(getDword(key, chunkName(i), value), ERROR_FILE_NOT_FOUND);
    // The dead writer's lock went with it.
    EXPECT_EQ(setDword(key, u"After", 1), ERROR_SUCCESS);
    RegCloseKey(key);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(RegistryProcesses, AChildKilledWhileRewritingGroupsLeavesOneWholeGeneration) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = dxtest::startChild([&] {
        HKEY key = openShared();
        // Runs until it is killed. Each round writes its number into all eight chunks within one
        // group, so the chunks can differ only if a group was kept in part.
        for (DWORD generation = 1;; ++generation) {
            dx::RegistryTransaction group;
            for (int i = 0; i < 8; ++i)
                if (setDword(key, chunkName(i), generation) != ERROR_SUCCESS) return 1;
            if (group.commit() != ERROR_SUCCESS) return 2;
            char signal = 'c';
            // Sent once, after the third commit. The parent therefore kills the child at some
            // unknown point after three whole generations, perhaps in the middle of a later group.
            if (generation == 3 && write(ready[1], &signal, 1) != 1) return 3;
        }
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    HKEY key = openShared();
    DWORD first = 0;
    ASSERT_EQ(getDword(key, chunkName(0), first), ERROR_SUCCESS);
    // Generation 3 was committed before the signal, so nothing older may come back. If the kill
    // hits during group 5, all chunks hold 4, or all hold 5 if its commit had gone through.
    EXPECT_GE(first, 3u);
    for (int i = 1; i < 8; ++i) {
        DWORD value = 0;
        ASSERT_EQ(getDword(key, chunkName(i), value), ERROR_SUCCESS);
        EXPECT_EQ(value, first) << "chunk " << i;
    }
    RegCloseKey(key);
    close(ready[0]);
    close(ready[1]);
}

TEST_F(RegistryProcesses, ConcurrentWritersFromTwoProcessesLoseNothing) {
    constexpr int kRounds = 40;
    // Builds the body for one child. The tag gives each its own value names, a-0 to a-39 and b-0
    // to b-39, so only Count is written by both.
    auto writer = [](char16_t tag) {
        return [tag] {
            HKEY key = openShared();
            for (int n = 0; n < kRounds; ++n) {
                // A grouped read-modify-write: the counter must count every round of both.
                dx::RegistryTransaction group;
                if (group.status() != ERROR_SUCCESS) return 1;
                DWORD count = 0;
                // The read has to be inside the group along with the write. Otherwise both
                // children could read 7 and both write 8, and one round would be lost. The first
                // round of all finds no Count and starts from 0.
                LONG error = getDword(key, u"Count", count);
                if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return 2;
                if (setDword(key, u"Count", count + 1) != ERROR_SUCCESS) return 3;
                if (setDword(key, std::u16string(1, tag) + u"-" + dx::utf8ToUtf16(std::to_string(n)), n) !=
                    ERROR_SUCCESS)
                    return 4;
                if (group.commit() != ERROR_SUCCESS) return 5;
            }
            RegCloseKey(key);
            return 0;
        };
    };
    HKEY key = openShared();
    pid_t a = dxtest::startChild(writer(u'a'));
    pid_t b = dxtest::startChild(writer(u'b'));
    EXPECT_EQ(dxtest::childExitCode(a), 0);
    EXPECT_EQ(dxtest::childExitCode(b), 0);
    DWORD count = 0, values = 0;
    ASSERT_EQ(getDword(key, u"Count", count), ERROR_SUCCESS);
    // Two children of 40 rounds make 80. A lower number would mean that one had overwritten the
    // other's count.
    EXPECT_EQ(count, 2u * kRounds);
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                               nullptr),
              ERROR_SUCCESS);
    // 40 values from each child and Count itself, 81 in all.
    EXPECT_EQ(values, 2u * kRounds + 1);
    RegCloseKey(key);
}


// A store whose files meet a file size limit (as a full disk would stop
// them) answers ERROR_DISK_FULL, on a write as on the first call of a process
// that has to index another's writes.
TEST_F(RegistryProcesses, AFileSizeLimitAnswersDiskFull) {
    // Runs the call in a child because the limit holds for the whole process, and lowering the
    // hard limit too cannot be taken back by an ordinary process. SIGXFSZ is ignored so that a
    // write past the limit fails with an error instead of ending the child.
    auto limited = [](rlim_t bytes, auto call) {
        return dxtest::runInChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            return call();
        });
    };
    HKEY key = openShared();
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(setDword(key, u"Small", 7), ERROR_SUCCESS);
    // A value of 1 MiB cannot fit into files limited to 256 KiB, while opening the key under the
    // same limit still has to work for the write to be reached.
    EXPECT_EQ(limited(256 * 1024, [] {
                  HKEY key = openShared();
                  std::vector<BYTE> big(1024 * 1024, 0x33);
                  LONG status = RegSetValueExW(key, u"TooBig", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
                  return status == ERROR_DISK_FULL ? 0 : 1;
              }),
              0);
    DWORD size = 0, value = 0;
    // The failed write must leave no trace, not even a name without data, and the value written
    // before it must be intact.
    EXPECT_EQ(RegQueryValueExW(key, u"TooBig", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(getDword(key, u"Small", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(key);

    // A process that wrote much and ended without closing leaves it all in the
    // store's log: the next one to open the store has to index it first.
    ASSERT_EQ(dxtest::runInChild([] {
                  HKEY key = openShared();
                  std::vector<BYTE> big(16384, 0x5a);
                  // Writes BigA to BigZ, 26 times 16 KiB or 416 KiB in all, and returns with the
                  // key still open.
                  for (int i = 0; i < 26; ++i)
                      if (RegSetValueExW(key, (u"Big" + std::u16string(1, char16_t(u'A' + i))).c_str(), 0, REG_BINARY,
                                         big.data(), static_cast<DWORD>(big.size())) != ERROR_SUCCESS)
                          return 1;
                  return 0;
              }),
              0);
    // At 16 KiB the limit is already met on the way in, before any value is written. The create is
    // called directly because its status is what counts here, and openShared would drop it.
    EXPECT_EQ(limited(16 * 1024, [] {
                  HKEY key = nullptr;
                  LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
                  return status == ERROR_DISK_FULL ? 0 : 1;
              }),
              0);
    // Without the limit the same store opens again and Small still holds 7, so the refused open
    // did no lasting harm.
    key = openShared();
    EXPECT_EQ(getDword(key, u"Small", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(key);
}

}  // namespace
