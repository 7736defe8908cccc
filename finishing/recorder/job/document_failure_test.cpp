// A journal that cannot be written whole is never passed off as complete:
// after a failed write nothing more is recorded, the document's entries
// answer the failure, and in file mode the journal path keeps what it had.
#include "job/document_test_support.h"
#include "job/job_state_life.h"

#include <journal/walker.h>
#include <win/devmode.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <cstddef>
#include <cstring>

using namespace jf_test;

namespace {

const Bytes kInterfaceFile = {'I', 'N', 'T', 'E', 'R', 'F', 'A', 'C', 'E'};
// More than the output buffer holds: written directly, the write it needs fails at once.
constexpr DWORD kDirectBytes = 20000;

enum class FailAt { HeaderDevmode, Header, MidPage, Tail };

struct FailureCase {
    const char* name;
    FailAt at;
    int write;  // the failing write, from 0
};

const FailureCase kFailures[] = {
    // A long document name fills the buffer: it is sent while the DEVMODE is copied, marked.
    {"HeaderDevmode", FailAt::HeaderDevmode, 0},
    // A large escape in the header's block sends the header while it is written.
    {"Header", FailAt::Header, 0},
    // The header goes out with the large record, which then fails.
    {"MidPage", FailAt::MidPage, 1},
    // Page 1 goes out at its end; the tail's flush fails.
    {"Tail", FailAt::Tail, 1},
};

class FailedJournal : public DocumentTest, public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {
protected:
    const FailureCase& failure() const { return std::get<0>(GetParam()); }
    bool fileMode() const { return std::get<1>(GetParam()); }
};

TEST_P(FailedJournal, StopsRecordingAndLeavesNoJournal) {
    ASSERT_TRUE(writeWholeFile(kJournalPath, kInterfaceFile));
    RecordedJob job = startJob(fileMode());
    ASSERT_NE(job.state(), nullptr);
    sink_.failAt = failure().write;
    if (failure().at == FailAt::Header) {
        const Bytes big(kDirectBytes, 0x11);
        ASSERT_TRUE(jf::appendEarlyEscape(*job.state(), 19, big.data(), kDirectBytes, false));
    }
    if (failure().at == FailAt::HeaderDevmode) {
        ASSERT_TRUE(jf::setJobDatum(*job.state(), jf::kDatumDocumentName, std::u16string(7000, u'd')));
    }
    const Bytes liveBefore(job.pdev()->pDevmode, job.pdev()->pDevmode + job.pdev()->iSettingsSize);
    ASSERT_TRUE(startDoc(job));
    const BOOL started = startPage(job);
    // The PlaybackMarker went into the journal's copy only.
    const BYTE* dm = job.pdev()->pDevmode;
    for (std::size_t at : {offsetof(DEVMODEW, dmFields), offsetof(DEVMODEW, dmDisplayFlags), offsetof(DEVMODEW, dmDisplayFrequency)})
        EXPECT_EQ(std::memcmp(dm + at, liveBefore.data() + at, 4), 0) << at;
    const HANDLE file = job.state()->journalFile;
    EXPECT_EQ(file != nullptr, fileMode());
    const bool inHeader = failure().at == FailAt::Header || failure().at == FailAt::HeaderDevmode;
    EXPECT_EQ(started, inHeader ? FALSE : TRUE);
    if (failure().at == FailAt::MidPage) {
        EXPECT_EQ(drawingRecord(job, kDirectBytes), sink_.error);
    }
    const int writesBefore = sink_.writes;
    SetLastError(0);
    const BOOL sent = sendPage(job);
    EXPECT_EQ(sent, failure().at == FailAt::Tail ? TRUE : FALSE);
    if (!sent) {
        EXPECT_EQ(GetLastError(), sink_.error);
        EXPECT_EQ(sink_.writes, writesBefore) << "nothing is written after the failure";
    }
    SetLastError(0);
    EXPECT_FALSE(endDoc(job));
    EXPECT_EQ(GetLastError(), sink_.error);
    EXPECT_EQ(job.state()->stickyError, sink_.error);

    // Nothing but what was written before the failure; no trailer.
    EXPECT_FALSE(journal::readJournalTail(sink_.spooled).has_value());
    if (!inHeader && !fileMode()) {
        EXPECT_FALSE(sink_.spooled.empty());
    }
    EXPECT_EQ(readWholeFile(kJournalPath), kInterfaceFile);
    EXPECT_EQ(folderNames(), std::vector<std::u16string>{kJournalFileName});
    EXPECT_EQ(job.state()->journalFile, nullptr);
    EXPECT_EQ(job.state()->journalTempPath, nullptr);
    if (file != nullptr) {
        EXPECT_FALSE(CloseHandle(file)) << "the journal file stays open";
    }
    disableJob(job);
}

INSTANTIATE_TEST_SUITE_P(EachPoint, FailedJournal, ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "FileMode" : "SpoolMode");
                         });

class JournalFile : public DocumentTest {};

TEST_F(JournalFile, AFinishedJournalReplacesTheFileAtTheJournalPath) {
    ASSERT_TRUE(writeWholeFile(kJournalPath, Bytes(100000, 0xEE)));  // longer than the journal
    RecordedJob job = startJob(true);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    EXPECT_EQ(folderNames().size(), 2u);  // the journal path and the file being written
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));
    const std::optional<Bytes> journal = readWholeFile(kJournalPath);
    ASSERT_TRUE(journal.has_value());
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(*journal);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->trailer.totalBytes, journal->size());
    EXPECT_EQ(folderNames(), std::vector<std::u16string>{kJournalFileName});
    disableJob(job);
}

TEST_F(JournalFile, AnAbortedDocumentLeavesNoJournalFile) {
    RecordedJob job = startJob(true);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    EXPECT_EQ(drawingRecord(job), 0u);
    const HANDLE file = job.state()->journalFile;
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(endDoc(job, 1));
    EXPECT_NE(job.state()->flags & jf::kDocumentCancelled, 0u);
    EXPECT_TRUE(folderNames().empty());
    EXPECT_FALSE(CloseHandle(file));
    disableJob(job);
}

TEST_F(JournalFile, APdevDisabledMidDocumentLeavesNoJournalFile) {
    ASSERT_TRUE(writeWholeFile(kJournalPath, kInterfaceFile));
    RecordedJob job = startJob(true);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(sendPage(job));
    const HANDLE file = job.state()->journalFile;
    ASSERT_NE(file, nullptr);
    disableJob(job);
    EXPECT_EQ(readWholeFile(kJournalPath), kInterfaceFile);
    EXPECT_EQ(folderNames(), std::vector<std::u16string>{kJournalFileName});
    EXPECT_FALSE(CloseHandle(file));
}

TEST_F(JournalFile, AJournalFileThatCannotBeMadeFailsThePageAndWritesNothing) {
    RecordedJob job = startJob(true);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(jf::setJobDatum(*job.state(), jf::kDatumJournalPath, u"C:\\NO SUCH FOLDER\\JOURNAL.JNL"));
    ASSERT_TRUE(startDoc(job));
    EXPECT_FALSE(startPage(job));
    EXPECT_EQ(job.state()->journalFile, nullptr);
    EXPECT_EQ(sink_.writes, 0);
    EXPECT_FALSE(sendPage(job));
    EXPECT_FALSE(endDoc(job));
    EXPECT_EQ(sink_.writes, 0);
    disableJob(job);
}

}  // namespace
