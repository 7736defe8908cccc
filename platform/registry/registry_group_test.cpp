#include "dx/paths.h"
#include "dx/registry.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "win/errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

class RegistryGroups : public testing::Test {
protected:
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
    bool has(const char16_t* name) { return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; }

    // What another connection sees: only committed values.
    int committedValues() {
        sqlite3* db = nullptr;
        int count = -1;
        if (sqlite3_open_v2(dx::registryDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM registry_value", -1, &statement, nullptr);
            if (statement && sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return count;
    }
};

TEST_F(RegistryGroups, DatabaseLivesInTheMachineRootWithAWriteAheadLog) {
    EXPECT_EQ(dx::registryDatabasePath(), root.path().string() + "/registry.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dx::registryDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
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
    EXPECT_EQ(committedValues(), 0);
    EXPECT_EQ(group.commit(), ERROR_SUCCESS);
    EXPECT_EQ(committedValues(), 3);
    EXPECT_EQ(group.commit(), ERROR_INVALID_FUNCTION);
}

TEST_F(RegistryGroups, AbortOrDestructionWritesNothing) {
    {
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
    EXPECT_EQ(dxRegCommitGroup(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(dxRegAbortGroup(), ERROR_INVALID_FUNCTION);
}

TEST_F(RegistryGroups, AFailedWriteInsideAGroupLeavesTheOthers) {
    dx::RegistryTransaction group;
    ASSERT_EQ(set(u"Settings0", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    HKEY bad;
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
    EXPECT_EQ(committedValues(), 0);
    EXPECT_EQ(dxRegCommitGroup(), ERROR_SUCCESS);
    EXPECT_EQ(committedValues(), 2);

    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
    ASSERT_EQ(set(u"Second", 1), ERROR_SUCCESS);
    ASSERT_EQ(dxRegBeginGroup(), ERROR_SUCCESS);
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
        started = true;
        otherResult = set(u"Other", 2);
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // give it the chance to slip into the group
    EXPECT_EQ(dxRegAbortGroup(), ERROR_SUCCESS);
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
    EXPECT_EQ(committedValues(), 2 * kValues);
}

TEST_F(RegistryGroups, WithoutAMachineRootNothingOpens) {
    std::string first = root.path().string();
    dx::setMachineRoot("");
    HKEY other;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &other), ERROR_CANTOPEN);
    EXPECT_EQ(dxRegBeginGroup(), ERROR_CANTOPEN);
    EXPECT_EQ(dxRegCommitGroup(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(dx::registryDatabasePath(), "");
    dx::setMachineRoot(first);
}

TEST_F(RegistryGroups, ADamagedDatabaseIsReportedAsSuch) {
    std::string first = root.path().string();
    {
        dxtest::MachineRoot damaged;
        std::ofstream(damaged.path() / "registry.db") << std::string(4096, 'x');
        HKEY other;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &other), ERROR_BADDB);
        EXPECT_EQ(set(u"Lost", 1), ERROR_BADDB);
    }
    dx::setMachineRoot(first);
}

TEST_F(RegistryGroups, ARootChangeEndsOpenKeysButKeepsTheData) {
    ASSERT_EQ(set(u"Kept", 7), ERROR_SUCCESS);
    std::string first = root.path().string();
    {
        dxtest::MachineRoot other;
        EXPECT_EQ(dx::registryDatabasePath(), other.path().string() + "/registry.db");
        HKEY missing;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    }
    dx::setMachineRoot(first);
    EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    HKEY reopened;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\Printers\\Queue", 0, KEY_READ, &reopened), ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(reopened, u"Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    RegCloseKey(reopened);
}

}  // namespace
