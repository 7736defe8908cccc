// ResetPDEV of recorded PDEVs through the rendering host: what must match,
// when a changed layout is refused, and what the new PDEV takes over.
#include "job/job_state_life.h"
#include "job/recorder_entries.h"
#include "job/recorder_test_support.h"


#include <finishing/private_heap.h>
#include <win/access.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <array>
#include <cstring>

using namespace jf_test;

namespace {

constexpr int kModel = 6;
constexpr DWORD kMultiImage = ds::devmodeCode("iMultiImage");
// Differs from kNupJob in the compared layout, so a reset between the two has to go through the
// render query.
const std::vector<SettingValue> kFourUp = {{ds::devmodeCode("iJFOption"), 0}, {kMultiImage, 2}};

// The generator's table with slot 1 counted.
int resetCalls = 0;
// The shipped entry, saved by SetUp so that countedReset can still do the real work after
// counting.
PFN_DrvResetPDEV generatorReset = nullptr;
BOOL countedReset(DHPDEV oldPdev, DHPDEV newPdev) noexcept {
    ++resetCalls;
    return generatorReset(oldPdev, newPdev);
}

// The render query with kind 6 answered by a script.
LONG changeAnswer = 1;
// The host's own callback, kept for the query kinds the script does not answer and for restoring
// the host afterwards.
ds::HostCallback realQuery = nullptr;
// Stands in for the render query. For kind 6 it stores changeAnswer in the block and returns 1,
// which is what makes changeAccepted look at the stored value; with 0 the change is refused, with
// 1 it is accepted.
LONG scriptedQuery(ds::HostObject* host, void* pdev, BYTE* settings, LONG reserved, LONG kind, void* block) noexcept {
    if (kind == 6) {
        std::memcpy(block, &changeAnswer, sizeof changeAnswer);
        return 1;
    }
    using Query = LONG (*)(ds::HostObject*, void*, BYTE*, LONG, LONG, void*) noexcept;
    // The callback is stored under a general function type, so it must be cast back to its real
    // signature before the call.
    return reinterpret_cast<Query>(realQuery)(host, pdev, settings, reserved, kind, block);
}

// Puts a counting reset entry into a private copy of the generator's table, so that tests can tell
// whether jfResetPDEV got as far as the generator. The host points into this object meanwhile, so
// TearDown has to put the shipped table back before the array goes away.
class RecordedReset : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        host_ = hostOf(kModel);
        ASSERT_NE(host_, nullptr);
        shippedGenerator_ = host_->pPdlFuncTable;
        // Copies kPdlSlotCount pointers; the remaining slots keep working as shipped and only the
        // reset slot is replaced.
        std::memcpy(generator_.data(), shippedGenerator_, sizeof generator_);
        generatorReset = reinterpret_cast<PFN_DrvResetPDEV>(generator_[pscore::kSlotResetPDEV]);
        generator_[pscore::kSlotResetPDEV] = reinterpret_cast<PFN>(&countedReset);
        host_->pPdlFuncTable = generator_.data();
        realQuery = host_->pfnRenderQuery;
        // The counter and the answer are globals shared by the tests, so each test starts them
        // afresh.
        resetCalls = 0;
        changeAnswer = 1;
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped at its assertion, and then there is no host to
        // restore.
        if (host_ != nullptr) {
            host_->pfnRenderQuery = realQuery;
            host_->pPdlFuncTable = shippedGenerator_;
        }
        RecorderTest::TearDown();
    }
    EnabledPdev enableWith(const std::vector<SettingValue>& settings) {
        std::vector<BYTE> dm = devmode(kModel, settings);
        return enable(kModel, &dm);
    }

    ds::HostObject* host_ = nullptr;
    void* shippedGenerator_ = nullptr;
    std::array<PFN, pscore::kPdlSlotCount> generator_{};
};

// A recorded and a plain PDEV are refused in both directions before the generator is called, while
// two plain ones pass straight through to it.
TEST_F(RecordedReset, BothPdevsMustBeOfOneMode) {
    EnabledPdev recorded = enableWith(kNupJob), plain = enable(kModel, nullptr);
    ASSERT_NE(recorded.state(), nullptr);
    ASSERT_EQ(plain.state(), nullptr);
    for (auto [from, to] : {std::pair{recorded, plain}, std::pair{plain, recorded}}) {
        // Cleared before each attempt, so that the code read afterwards was set by this reset and
        // not by the previous one.
        SetLastError(0);
        EXPECT_FALSE(reset(from, to));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(resetCalls, 0);
    EnabledPdev other = enable(kModel, nullptr);
    // Two plain PDEVs have equal modes and no job state, so the generator's success is the result,
    // and the count goes from 0 to 1.
    EXPECT_TRUE(reset(plain, other));
    EXPECT_EQ(resetCalls, 1);
    for (const EnabledPdev& e : {recorded, plain, other}) disable(e);
}

// Covers the check made ahead of the generator's reset: a refusal must leave the count at 0 and
// the old PDEV with its state.
TEST_F(RecordedReset, ARefusedLayoutChangeOfARunningJournalNeverReachesTheGenerator) {
    EnabledPdev old = enableWith(kNupJob), fresh = enableWith(kFourUp), same = enableWith(kNupJob);
    ASSERT_NE(old.state(), nullptr);
    ASSERT_NE(fresh.state(), nullptr);
    // The flag is set by hand in place of a started document; without it the layout would not be
    // compared at all.
    old.state()->flags |= jf::kDocumentRunning;
    host_->pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&scriptedQuery);
    changeAnswer = 0;
    SetLastError(0);
    EXPECT_FALSE(reset(old, fresh));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(resetCalls, 0);
    EXPECT_EQ(old.pdev->pJfJobState, old.state());
    // An unchanged layout asks nothing.
    jf::JfJobState* running = old.state();
    // The script would still answer 0, so success here shows that equal layouts are accepted
    // without the query.
    EXPECT_TRUE(reset(old, same));
    EXPECT_EQ(resetCalls, 1);
    EXPECT_EQ(same.pdev->pJfJobState, running);
    for (const EnabledPdev& e : {old, fresh, same}) disable(e);
}

TEST_F(RecordedReset, AnAcceptedChangeLetsTheNewPdevContinueTheJournal) {
    EnabledPdev old = enableWith(kNupJob), fresh = enableWith(kFourUp);
    jf::JfJobState* running = old.state();
    jf::JfJobState* other = fresh.state();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(other, nullptr);
    running->flags |= jf::kDocumentRunning;
    // Three different numbers, so that a mix-up between the counters shows when they are read back
    // from the new DEVMODE.
    running->physicalPage = 4;
    running->jobPage = 3;
    running->instructionPage = 1;
    // A made-up handle that is only compared; finding it in the running state later proves that
    // the surfaces were exchanged along with the states.
    other->hdev = reinterpret_cast<HDEV>(0x77);
    EXPECT_TRUE(reset(old, fresh));  // the rendering host answers 1
    EXPECT_EQ(resetCalls, 1);
    EXPECT_EQ(fresh.pdev->pJfJobState, running);
    EXPECT_EQ(fresh.pdev->pDdiTable, running);
    EXPECT_EQ(old.pdev->pJfJobState, other);
    EXPECT_EQ(old.pdev->pDdiTable, other);
    EXPECT_EQ(running->hdev, reinterpret_cast<HDEV>(0x77));
    ASSERT_NE(running->devmodeSnapshot, nullptr);
    // Compares the public part of the DEVMODE only.
    EXPECT_EQ(0, std::memcmp(running->devmodeSnapshot, fresh.pdev->pDevmode, sizeof(DEVMODEW)));
    const ds::SettingsView settings = ds::hostView(*host_, fresh.pdev->pDevmode);
    EXPECT_EQ(settings.read32(ds::systemCode("iPhysicalPageNumber")), 4);
    EXPECT_EQ(settings.read32(ds::systemCode("iJobPageNumber")), 3);
    EXPECT_EQ(settings.read32(ds::systemCode("iInstructionPageNumber")), 1);
    EXPECT_EQ(settings.read32(ds::systemCode("iCopyNumber")), 1);
    EXPECT_EQ(settings.read32(ds::systemCode("iRepeatNumber")), 1);
    EXPECT_EQ(settings.read32(ds::systemCode("iTotalJobPages")), 0);
    // No document was really started, so the hand-set flag is taken off again before the PDEVs are
    // disabled.
    running->flags &= ~DWORD{jf::kDocumentRunning};
    disable(old);
    disable(fresh);
}

// Before the first page the job data and what was recorded so far go to the
// new PDEV. The test fills the lists itself, so the recorder runs in-process
// on a heap the test shares.
class ResetBeforeTheFirstPage : public RecordedReset, public ::testing::WithParamInterface<bool> {
protected:
    // The base comes first because it finds host_. The host then gets the table of the recorder
    // linked into the test, whose heap jfHeapAlloc in this file shares; blocks the test allocates
    // can thus be freed by the recorder.
    void SetUp() override {
        RecordedReset::SetUp();
        installedRecorder_ = host_->pJfFuncTable;
        host_->pJfFuncTable = const_cast<void*>(GetFuncTable());
    }
    // The installed table goes back before the in-process recorder is shut down, so the host is
    // not left with entries whose heap is gone.
    void TearDown() override {
        if (host_ != nullptr) host_->pJfFuncTable = installedRecorder_;
        jfDisableDriver();
        RecordedReset::TearDown();
    }
    // Only the link is filled in; the test compares node addresses and does not look at the rest
    // of the 32 bytes.
    static jf::ListNode* node() {
        auto* n = static_cast<jf::ListNode*>(jfHeapAlloc(32));
        n->next = nullptr;
        return n;
    }
    void* installedRecorder_ = nullptr;
};

TEST_P(ResetBeforeTheFirstPage, MovesTheJobDataAndRecordsAndDisablesCleanly) {
    EnabledPdev old = enableWith(kNupJob), fresh = enableWith(kNupJob);
    jf::JfJobState* a = old.state();
    jf::JfJobState* b = fresh.state();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(jf::setJobDatum(*a, jf::kDatumDocumentName, u"Quarterly report"));
    ASSERT_TRUE(jf::setJobDatum(*a, jf::kDatumJournalPath, u"C:\\WINDOWS\\TEMP\\JOURNAL.TMP"));
    // Both states already have a printer name from enabling, so these two must change places,
    // while the document name, set in a alone, must leave null behind.
    const WCHAR* aPrinter = a->data[jf::kDatumPrinterName].text;
    const WCHAR* bPrinter = b->data[jf::kDatumPrinterName].text;
    // One font in 70 bytes against two in 140, so the pointers and the counts can be seen to move
    // together.
    a->deviceFonts = static_cast<BYTE*>(jfHeapAlloc(70));
    a->deviceFontCount = 1;
    a->covers = node();
    a->earlyEscapes = node();
    // A second node makes this a real list, so freeing has to follow the link.
    a->earlyEscapes->next = node();
    a->escapeBlockLength = 24;
    b->deviceFonts = static_cast<BYTE*>(jfHeapAlloc(140));
    b->deviceFontCount = 2;
    b->earlyEscapes = node();
    b->escapeBlockLength = 12;
    HANDLE file = CreateFileW(u"C:\\WINDOWS\\TEMP\\JOURNAL.TMP", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    a->journalFile = file;
    a->fileMode = 1;
    // Remembered now, since the fields themselves change hands in the reset.
    BYTE* aFonts = a->deviceFonts;
    BYTE* bFonts = b->deviceFonts;
    jf::ListNode* aCovers = a->covers;
    jf::ListNode* aEscapes = a->earlyEscapes;
    jf::ListNode* bEscapes = b->earlyEscapes;

    EXPECT_TRUE(reset(old, fresh));
    EXPECT_EQ(resetCalls, 1);
    EXPECT_EQ(old.state(), a);  // the job states stay, their contents move
    EXPECT_EQ(fresh.state(), b);
    EXPECT_EQ(std::u16string(b->data[jf::kDatumDocumentName].text), u"Quarterly report");
    // The length is in bytes without a terminator: 16 characters of two bytes each make 32.
    EXPECT_EQ(b->data[jf::kDatumDocumentName].bytes, 32u);
    // journalPath points to the same text as the job datum, so it has to follow the datum to the
    // new state.
    EXPECT_EQ(b->journalPath, b->data[jf::kDatumJournalPath].text);
    EXPECT_EQ(a->data[jf::kDatumDocumentName].text, nullptr);
    EXPECT_EQ(a->journalPath, nullptr);
    EXPECT_EQ(b->data[jf::kDatumPrinterName].text, aPrinter);
    EXPECT_EQ(a->data[jf::kDatumPrinterName].text, bPrinter);
    EXPECT_EQ(b->deviceFonts, aFonts);
    EXPECT_EQ(b->deviceFontCount, 1u);
    EXPECT_EQ(a->deviceFonts, bFonts);
    EXPECT_EQ(a->deviceFontCount, 2u);
    EXPECT_EQ(b->covers, aCovers);
    EXPECT_EQ(a->covers, nullptr);
    EXPECT_EQ(b->earlyEscapes, aEscapes);
    EXPECT_EQ(b->escapeBlockLength, 24u);
    EXPECT_EQ(a->earlyEscapes, bEscapes);
    EXPECT_EQ(a->escapeBlockLength, 12u);
    EXPECT_EQ(b->journalFile, file);
    EXPECT_EQ(a->journalFile, nullptr);
    EXPECT_EQ(b->fileMode, 1u);

    // Either order of disabling frees each list once; the journal file is
    // closed with the job state that holds it.
    const bool oldFirst = GetParam();
    disable(oldFirst ? old : fresh);
    disable(oldFirst ? fresh : old);
    // Closing fails because disabling the PDEV that took over the file has already closed the
    // handle.
    EXPECT_FALSE(CloseHandle(file));
}

// Runs the test twice, with the old PDEV disabled last and then first.
INSTANTIATE_TEST_SUITE_P(EitherOrder, ResetBeforeTheFirstPage, ::testing::Bool());

}  // namespace
