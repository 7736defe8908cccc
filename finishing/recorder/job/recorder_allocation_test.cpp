// The recorder under a heap that fails on demand: whatever allocation
// fails, the job's sticky error becomes ERROR_OUTOFMEMORY, the call that
// met it fails with it, and no journal with a trailer comes out of it.
#include "job/document_test_support.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/object_caches.h"

#include <finishingtest/failing_heap.h>
#include <finishing/private_heap.h>
#include <journal/walker.h>

using namespace jf_test;

namespace {

using finishing::testing::gHeapAllocationsLeft;

// The output layer alone, on a job state of its own.
class OutputAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        jfHeapInit();
        state_ = jf::newJobState();
        ASSERT_NE(state_, nullptr);
        pdev_.dwMagic = pscore::kPdlPdevMagic;
        pdev_.pJfJobState = state_;
    }
    void TearDown() override {
        gHeapAllocationsLeft = -1;
        jf::freeJobState(state_);
        jfHeapTerm();
    }
    jf::JfJobState* state_ = nullptr;
    pscore::PdlPdevPrefix pdev_{};
};

TEST_F(OutputAllocation, AnOutputBufferThatCannotBeHadStopsTheJournal) {
    gHeapAllocationsLeft = 0;
    const BYTE bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(jf::jfAppend(&pdev_, bytes, 4), static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(state_->stickyError, static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(state_->journalOffset, 0u);
    gHeapAllocationsLeft = -1;
    EXPECT_EQ(jf::jfAppend(&pdev_, bytes, 4), static_cast<DWORD>(ERROR_OUTOFMEMORY)) << "the error stays";
    EXPECT_EQ(state_->outputBuffer, nullptr);
}

TEST_F(OutputAllocation, ACaptureThatCannotGrowStopsTheJournal) {
    state_->captureMode = 1;
    const BYTE bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(jf::jfAppend(&pdev_, bytes, 4), 0u);
    gHeapAllocationsLeft = 0;
    EXPECT_EQ(jf::jfAppend(&pdev_, bytes, 4), static_cast<DWORD>(ERROR_OUTOFMEMORY));
    EXPECT_EQ(state_->captureLength, 4u) << "what was captured stays as it was";
    EXPECT_EQ(state_->stickyError, static_cast<DWORD>(ERROR_OUTOFMEMORY));
}

TEST_F(OutputAllocation, ACacheTableOrEntryThatCannotBeHadStopsTheJournal) {
    const BYTE clip[jf::kClipCompareBytes] = {};
    // The table, then its entry, then the entry's copy of the compared data.
    for (long left = 0; left < 3; ++left) {
        jf::freeCaches(*state_);
        state_->stickyError = 0;
        gHeapAllocationsLeft = left;
        EXPECT_FALSE(jf::cacheInsert(*state_, jf::kCacheClips, 7, clip, sizeof clip, 100)) << left;
        EXPECT_EQ(state_->stickyError, static_cast<DWORD>(ERROR_OUTOFMEMORY)) << left;
        gHeapAllocationsLeft = -1;
        EXPECT_EQ(jf::cacheFind(*state_, jf::kCacheClips, 7, clip, sizeof clip), 0u) << left;
    }
    state_->stickyError = 0;
    EXPECT_TRUE(jf::cacheInsert(*state_, jf::kCacheClips, 7, clip, sizeof clip, 100));
    EXPECT_EQ(jf::cacheFind(*state_, jf::kCacheClips, 7, clip, sizeof clip), 100u);
}

// Whole documents with their covers answered, the heap failing at each of
// the document's allocations in turn.
LONG answerCovers(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void*) noexcept { return kind == 25 ? 1 : 0; }

class DocumentAllocation : public DocumentTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        gHeapAllocationsLeft = -1;
        if (host_ != nullptr && realQuery_ != nullptr) host_->pfnRenderQuery = realQuery_;
        DocumentTest::TearDown();
    }
    // The document; false when one of its calls failed, with that call's last error.
    bool record(RecordedJob& job, DWORD& error) {
        const auto failed = [&] {
            error = GetLastError();
            endDoc(job);
            return false;
        };
        if (!startDoc(job)) return failed();
        for (int page = 0; page < 2; ++page) {
            if (!startPage(job)) return failed();
            if (drawingRecord(job) != 0) {
                SetLastError(job.state()->stickyError);
                return failed();
            }
            if (!sendPage(job)) return failed();
        }
        return endDoc(job) ? true : failed();
    }
    ds::HostCallback realQuery_ = nullptr;
};

TEST_P(DocumentAllocation, EachFailingAllocationLeavesNoCompleteJournal) {
    const bool fileMode = GetParam();
    realQuery_ = host_->pfnRenderQuery;
    host_->pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&answerCovers);
    bool completed = false;
    Bytes whole;
    long failedRuns = 0;
    for (long n = 0; n < 40 && !completed; ++n) {
        sink_ = {};
        RecordedJob job = startJob(fileMode);
        ASSERT_NE(job.state(), nullptr);
        gHeapAllocationsLeft = n;
        DWORD error = 0;
        completed = record(job, error);
        gHeapAllocationsLeft = -1;
        if (completed) {
            whole = journalBytes(fileMode);
        } else {
            ++failedRuns;
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_OUTOFMEMORY)) << n;
            EXPECT_FALSE(journal::readJournalTail(sink_.spooled).has_value()) << n;
            EXPECT_TRUE(folderNames().empty()) << n;
            EXPECT_EQ(job.state()->journalFile, nullptr) << n;
        }
        disableJob(job);
        EXPECT_TRUE(folderNames().size() <= 1u);
    }
    ASSERT_TRUE(completed);
    // Four cover nodes, the output buffer, two page nodes; in file mode the new file's name.
    EXPECT_EQ(failedRuns, fileMode ? 8 : 7);
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(whole);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->pages.size(), 2u);
    EXPECT_EQ(tail->settings.covers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(SpoolAndFile, DocumentAllocation, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FileMode" : "SpoolMode"; });

}  // namespace
