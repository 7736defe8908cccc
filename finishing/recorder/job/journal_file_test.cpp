// The journal file of file mode on the machine root: a journal holds the
// job's account number and PIN (the player prints them in the job's PJL
// header), so in TEMP, where a job's journal lives, only its owner may read it.
#include "job/journal_file.h"
#include "job/job_state_life.h"

#include <dxtest/root.h>
#include <finishing/private_heap.h>
#include <win/files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(JournalFileRights, AJournalInTempIsReadableByItsOwnerAlone) {
    dxtest::MachineRoot root;
    fs::create_directories(root.path() / "c/windows/temp");
    jfHeapInit();
    jf::JfJobState* state = jf::newJobState();
    ASSERT_NE(state, nullptr);
    std::u16string path = u"C:\\WINDOWS\\TEMP\\job.jnl";
    state->journalPath = path.data();
    ASSERT_TRUE(jf::openJournalFile(*state));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(state->journalFile, "SUSPENDKEY=73519", 16, &written, nullptr));
    ASSERT_TRUE(jf::commitJournalFile(*state));
    state->journalPath = nullptr;
    jf::freeJobState(state);
    jfHeapTerm();

    const fs::path journal = root.path() / "c/windows/temp/job.jnl";
    struct stat st {};
    ASSERT_EQ(::stat(journal.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(journal, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "SUSPENDKEY=73519");
}

}  // namespace
