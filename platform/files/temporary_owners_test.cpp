#include "dx/temporary_owners.h"

#include "dx/paths.h"
#include "dxtest/child.h"
#include "dxtest/root.h"
#include "win/sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::u16string windowsPath(const fs::path& host) { return dx::windowsPathOf(host.string()).value_or(u""); }

// Host names as the machine root keeps them: in lower case.
void makeFile(const fs::path& path) { std::ofstream(path) << "journal"; }

size_t marksOf(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path().filename().string().find(":owner-") != std::string::npos;
    return n;
}

// Who owns the item when the next job looks: each owner marks it in a child
// process that then ends (a killed job), or in this process (a living one).
struct OwnerCase {
    const char* name;
    bool folder;       // a player's folder with files in it, else a journal
    bool deadOwner;    // marked by an ended process
    bool livingOwner;  // marked by this process
    bool kept;
};

class TemporaryOwners : public testing::TestWithParam<OwnerCase> {};

TEST_P(TemporaryOwners, TheNextJobRemovesOnlyWhatEndedProcessesOwned) {
    const OwnerCase& c = GetParam();
    dxtest::MachineRoot root;
    const fs::path temp = root.path() / "c/temp";
    fs::create_directories(temp);
    const fs::path item = temp / (c.folder ? "dxf1234abcd" : "tqk1a.tmp");
    if (c.folder) {
        fs::create_directory(item);
        makeFile(item / "fnt1.tmp");
        makeFile(item / "fnt2.tmp");
    } else {
        makeFile(item);
    }
    const std::u16string path = windowsPath(item);
    ASSERT_FALSE(path.empty());
    // The dead owner hands the item to the living one before it ends, as
    // the application hands its journal to the player.
    if (c.deadOwner) {
        ASSERT_EQ(dxtest::runInChild([&] {
                      if (!dx::markTemporaryOwner(path, GetCurrentProcessId())) return 1;
                      if (c.livingOwner && !dx::markTemporaryOwner(path, static_cast<DWORD>(getppid()))) return 2;
                      if (c.livingOwner) dx::dropTemporaryOwner(path, GetCurrentProcessId());
                      return 0;
                  }),
                  0);
    } else if (c.livingOwner) {
        ASSERT_TRUE(dx::markTemporaryOwner(path, GetCurrentProcessId()));
    }
    // An unrelated file of the folder is never touched.
    makeFile(temp / "other.txt");

    EXPECT_EQ(dx::removeAbandonedTemporaries(windowsPath(temp)), c.kept ? 0 : 1);
    EXPECT_EQ(fs::exists(item), c.kept);
    EXPECT_TRUE(fs::exists(temp / "other.txt"));
    if (!c.kept) {
        EXPECT_EQ(marksOf(temp), 0u);
    }
    if (c.livingOwner) {
        dx::dropTemporaryOwner(path, 0);
        EXPECT_EQ(marksOf(temp), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TemporaryOwners,
                         testing::Values(OwnerCase{"KilledJournal", false, true, false, false},
                                         OwnerCase{"KilledPlayerFolder", true, true, false, false},
                                         OwnerCase{"LivingJournal", false, false, true, true},
                                         OwnerCase{"LivingPlayerFolder", true, false, true, true},
                                         OwnerCase{"HandedToLivingPlayer", false, true, true, true},
                                         OwnerCase{"Unmarked", false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemporaryOwnersMarks, ANewItemUnderAnAbandonedNameIsKept) {
    dxtest::MachineRoot root;
    const fs::path temp = root.path() / "c/temp";
    fs::create_directories(temp);
    const fs::path item = temp / "tqk2b.tmp";
    makeFile(item);
    const std::u16string path = windowsPath(item);
    ASSERT_EQ(dxtest::runInChild([&] { return dx::markTemporaryOwner(path, GetCurrentProcessId()) ? 0 : 1; }), 0);
    // Another file now stands under the name (made while the old one still
    // existed, so it cannot have the old one's inode): the old mark is not
    // the new file's.
    const fs::path next = temp / "next";
    makeFile(next);
    fs::rename(next, item);
    EXPECT_EQ(dx::removeAbandonedTemporaries(windowsPath(temp)), 0);
    EXPECT_TRUE(fs::exists(item));
    EXPECT_EQ(marksOf(temp), 0u);  // the stale mark itself goes
}

TEST(TemporaryOwnersMarks, NoMarkForAMissingItemOrAnEndedOwner) {
    dxtest::MachineRoot root;
    const fs::path temp = root.path() / "c/temp";
    fs::create_directories(temp);
    EXPECT_FALSE(dx::markTemporaryOwner(windowsPath(temp) + u"\\TQK3C.TMP", GetCurrentProcessId()));
    makeFile(temp / "tqk3c.tmp");
    const pid_t ended = dxtest::startChild([] {});
    ASSERT_EQ(dxtest::childExitCode(ended), 0);
    EXPECT_FALSE(dx::markTemporaryOwner(windowsPath(temp / "tqk3c.tmp"), static_cast<DWORD>(ended)));
    EXPECT_EQ(marksOf(temp), 0u);
}

}  // namespace
