// The output layer with a recording sink: how appends become writes, file
// and spool modes, the sticky error, and the object caches.
#include "job/journal_output.h"
#include "job/job_state_life.h"
#include "job/object_caches.h"

#include <finishing/private_heap.h>
#include <win/errors.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// What the sink saw, call by call.
struct Write {
    // Tells the two sink functions apart, which file mode calls in turn.
    char kind;  // 'F' WriteFile, 'P' WritePrinter
    Bytes bytes;
    bool operator==(const Write&) const = default;
};

// The script for one test: what was written, and which call is to go wrong. Calls count from 0, so
// the default of -1 matches none.
struct Recording {
    std::vector<Write> writes;
    int failAt = -1;    // the n-th call (from 0) answers FALSE
    int shortAt = -1;   // the n-th call reports one byte less
    DWORD failError = ERROR_DISK_FULL;
};
// The sink's functions are plain function pointers without a context argument, so they reach the
// running test's recording through this global.
Recording* recording = nullptr;

// A call is recorded even when it is told to fail, so the number of writes counts attempts, not
// successes.
BOOL record(char kind, const void* bytes, DWORD length, DWORD* written) {
    const int n = static_cast<int>(recording->writes.size());
    const auto* b = static_cast<const BYTE*>(bytes);
    recording->writes.push_back({kind, Bytes(b, b + length)});
    *written = length;
    if (n == recording->failAt) {
        SetLastError(recording->failError);
        *written = 0;
        return FALSE;
    }
    if (n == recording->shortAt) {
        // With the last error at 0, the output layer must supply ERROR_WRITE_FAULT itself.
        SetLastError(0);
        *written = length - 1;
    }
    return TRUE;
}
BOOL recordFile(HANDLE, const void* bytes, DWORD length, DWORD* written) noexcept {
    return record('F', bytes, length, written);
}
BOOL recordPrinter(HANDLE, void* bytes, DWORD length, DWORD* written) noexcept {
    return record('P', bytes, length, written);
}
constexpr jf::OutputSink kRecordingSink{recordFile, recordPrinter};

// Gives each test a fresh private heap, a job state on it and a device prefix that leads to that
// state. The order matters: the state comes from the heap, so it is made after jfHeapInit and
// freed before jfHeapTerm.
class JournalOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        jfHeapInit();
        recording = &sink;
        state = jf::newJobState();
        ASSERT_NE(state, nullptr);
        state->outputSink = &kRecordingSink;
        pdev.dwMagic = pscore::kPdlPdevMagic;
        pdev.pJfJobState = state;
        // An arbitrary non-null value; the recording sink ignores the handle.
        pdev.hPdevPrinter = reinterpret_cast<HANDLE>(7);
    }
    void TearDown() override {
        jf::freeJobState(state);
        recording = nullptr;
        jfHeapTerm();
    }
    DWORD append(const Bytes& b) { return jf::jfAppend(&pdev, b.data(), static_cast<DWORD>(b.size())); }
    // Successive byte values that wrap after 255. Different starting values let a test see which
    // block a byte came from.
    static Bytes counted(std::size_t n, BYTE from = 0) {
        Bytes b(n);
        std::iota(b.begin(), b.end(), from);
        return b;
    }
    std::vector<std::size_t> sizes() const {
        std::vector<std::size_t> s;
        for (const Write& w : sink.writes) s.push_back(w.bytes.size());
        return s;
    }

    Recording sink;
    jf::JfJobState* state = nullptr;
    pscore::PdlPdevPrefix pdev{};
};

TEST_F(JournalOutputTest, AppendsGoThroughTheBufferUpTo16384Bytes) {
    // 16383 + 1 bytes fill the buffer exactly, the edge at which nothing is sent yet.
    const Bytes a = counted(16383), b = counted(1, 9);
    EXPECT_EQ(append(a), 0u);
    EXPECT_EQ(append(b), 0u);
    EXPECT_TRUE(sink.writes.empty());  // exactly full: sent by the next append or flush
    EXPECT_EQ(state->journalOffset, 16384u);
    // No room is left, so the full buffer goes out first and these 16384 bytes then fill it again,
    // unsent until the flush.
    EXPECT_EQ(append(counted(16384, 3)), 0u);
    EXPECT_EQ(sizes(), std::vector<std::size_t>{16384});
    Bytes first = a;
    first.push_back(9);
    EXPECT_EQ(sink.writes[0], (Write{'P', first}));
    EXPECT_EQ(jf::jfFlush(&pdev), 0u);
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{16384, 16384}));
    EXPECT_EQ(sink.writes[1].bytes, counted(16384, 3));
    EXPECT_EQ(state->journalOffset, 32768u);
    EXPECT_EQ(jf::jfFlush(&pdev), 0u);  // nothing buffered: no call
    EXPECT_EQ(sink.writes.size(), 2u);
}

TEST_F(JournalOutputTest, ALargerBlockFlushesAndIsWrittenDirectly) {
    EXPECT_EQ(append(counted(10)), 0u);
    // One byte over the buffer size takes the direct path: the 10 waiting bytes go first, then the
    // block in a single write, and the offset is 10 + 16385 = 16395.
    const Bytes big = counted(16385, 1);
    EXPECT_EQ(append(big), 0u);
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{10, 16385}));
    EXPECT_EQ(sink.writes[1].bytes, big);
    EXPECT_EQ(state->journalOffset, 16395u);
}

TEST_F(JournalOutputTest, SeveralBuffersInOneAppend) {
    EXPECT_EQ(append(counted(100)), 0u);
    // Each block is small enough for the buffer. The first brings it to 16100 bytes; the second
    // tops it up with 284, which causes one write, and leaves 15716 for the flush.
    const Bytes block = counted(16000, 5);
    EXPECT_EQ(append(block), 0u);
    EXPECT_EQ(append(block), 0u);
    EXPECT_EQ(jf::jfFlush(&pdev), 0u);
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{16384, 32100 - 16384}));
    Bytes all = counted(100);
    all.insert(all.end(), block.begin(), block.end());
    all.insert(all.end(), block.begin(), block.end());
    Bytes seen;
    for (const Write& w : sink.writes) seen.insert(seen.end(), w.bytes.begin(), w.bytes.end());
    EXPECT_EQ(seen, all);
    EXPECT_EQ(state->journalOffset, 32100u);
}

TEST_F(JournalOutputTest, AFailedOrShortWriteStopsEverythingAfterIt) {
    struct Case {
        const char* name;
        bool shortWrite;
        DWORD error;
    };
    for (const Case& c : {Case{"failed", false, ERROR_DISK_FULL}, Case{"short", true, ERROR_WRITE_FAULT}}) {
        // Each case needs a state without a sticky error and an empty recording, so the fixture is
        // taken down and set up again inside the test.
        TearDown();
        sink = {};
        SetUp();
        (c.shortWrite ? sink.shortAt : sink.failAt) = 2;
        // This fills the buffer without a call. The next append makes call 0, the flush, and call
        // 1, its own 20000 bytes; the one after that makes call 2, which goes wrong.
        EXPECT_EQ(append(counted(16384)), 0u);
        EXPECT_EQ(append(counted(20000)), 0u) << c.name;  // the flush of the full buffer succeeds, then...
        EXPECT_EQ(append(counted(20000)), c.error) << c.name;
        EXPECT_EQ(state->stickyError, c.error) << c.name;
        // 16384 + 20000 = 36384: the failed block was not counted, and nothing after it may move
        // the offset.
        const DWORD offset = state->journalOffset;
        EXPECT_EQ(append(counted(5)), c.error) << c.name;
        EXPECT_EQ(jf::jfBeginRecord(&pdev, 20), c.error) << c.name;
        EXPECT_EQ(jf::jfFlush(&pdev), c.error) << c.name;
        EXPECT_EQ(state->journalOffset, offset) << c.name;
        EXPECT_EQ(sink.writes.size(), 3u) << c.name;
        // Cleared so that the value read below can only come from jobFailed.
        SetLastError(0);
        EXPECT_TRUE(jf::jobFailed(*state));
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

TEST_F(JournalOutputTest, FileModeWritesTheFileThenAnEmptyWritePrinter) {
    state->fileMode = 1;
    state->journalFile = reinterpret_cast<HANDLE>(9);
    // Large enough to be written at once, as one file write and one empty printer write. The 3
    // bytes that follow wait for the flush and make the second pair.
    EXPECT_EQ(append(counted(20000)), 0u);
    EXPECT_EQ(append(counted(3)), 0u);
    EXPECT_EQ(jf::jfFlush(&pdev), 0u);
    ASSERT_EQ(sink.writes.size(), 4u);
    EXPECT_EQ(sink.writes[0].kind, 'F');
    EXPECT_EQ(sink.writes[0].bytes.size(), 20000u);
    EXPECT_EQ(sink.writes[1], (Write{'P', {}}));
    EXPECT_EQ(sink.writes[2], (Write{'F', counted(3)}));
    EXPECT_EQ(sink.writes[3], (Write{'P', {}}));
    // freeJobState closes a journal file that is still set, so the invented value must be gone
    // before TearDown.
    state->journalFile = nullptr;  // not a real handle
}

TEST_F(JournalOutputTest, FileModeWithoutAFileIsCancelled) {
    state->fileMode = 1;
    // A small append would only be buffered and succeed; 20000 bytes force a send, which finds no
    // file and reaches neither sink function.
    EXPECT_EQ(append(counted(20000)), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_TRUE(sink.writes.empty());
}

TEST_F(JournalOutputTest, FileModeFailsWhenTheEmptyWritePrinterFails) {
    state->fileMode = 1;
    state->journalFile = reinterpret_cast<HANDLE>(9);
    // Call 0 is the file write, which succeeds; call 1 is the empty printer write after it.
    sink.failAt = 1;
    EXPECT_EQ(append(counted(20000)), static_cast<DWORD>(ERROR_DISK_FULL));
    state->journalFile = nullptr;
}

TEST_F(JournalOutputTest, CaptureModeKeepsBytesAndTheOffset) {
    // These bytes are buffered before capture begins, so the offset must still be 7 afterwards.
    EXPECT_EQ(append(counted(7)), 0u);
    state->captureMode = 1;
    EXPECT_EQ(append(counted(3, 50)), 0u);
    // Longer than the output buffer, yet neither split nor sent: capture is chosen before the size
    // is looked at.
    EXPECT_EQ(append(counted(20000, 60)), 0u);
    EXPECT_EQ(state->journalOffset, 7u);
    ASSERT_EQ(state->captureLength, 20003u);
    EXPECT_EQ(Bytes(state->captureBuffer, state->captureBuffer + 3), counted(3, 50));
    EXPECT_EQ(Bytes(state->captureBuffer + 3, state->captureBuffer + 20003), counted(20000, 60));
    EXPECT_TRUE(sink.writes.empty());
}

TEST_F(JournalOutputTest, NothingIsWrittenForNoBytes) {
    EXPECT_EQ(jf::jfAppend(&pdev, nullptr, 5), 0u);
    EXPECT_EQ(jf::jfAppend(&pdev, "x", 0), 0u);
    EXPECT_EQ(state->journalOffset, 0u);
    // Not even the buffer is allocated for an append without bytes.
    EXPECT_EQ(state->outputBuffer, nullptr);
}

TEST_F(JournalOutputTest, OffsetsNeverPass4GiB) {
    // Set directly, since writing 4 GiB is not practical. 0xFFFFFFF0 + 15 is exactly the largest
    // offset, so the next single byte has no room left.
    state->journalOffset = 0xFFFFFFF0u;
    EXPECT_EQ(append(counted(15)), 0u);
    EXPECT_EQ(state->journalOffset, 0xFFFFFFFFu);
    EXPECT_EQ(append(counted(1)), static_cast<DWORD>(ERROR_ARITHMETIC_OVERFLOW));
    EXPECT_EQ(state->journalOffset, 0xFFFFFFFFu);
    EXPECT_EQ(state->stickyError, static_cast<DWORD>(ERROR_ARITHMETIC_OVERFLOW));
}

TEST_F(JournalOutputTest, TheFirstErrorStaysSticky) {
    EXPECT_EQ(jf::setStickyError(*state, ERROR_PRINT_CANCELLED), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    // The second error is dropped, and the answer is the one already set.
    EXPECT_EQ(jf::setStickyError(*state, ERROR_DISK_FULL), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
}

TEST_F(JournalOutputTest, CachesFindTheNewestEntry) {
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheFontsByFace, 5, nullptr, 0), 0u);
    ASSERT_TRUE(jf::cacheInsert(*state, jf::kCacheFontsByFace, 5, nullptr, 0, 100));
    // 94 % 89 = 5, so all three entries share a chain, newest first: 300, 200, 100. Looking up 94
    // has to pass the entry for key 5 at its head.
    ASSERT_TRUE(jf::cacheInsert(*state, jf::kCacheFontsByFace, 5 + 89, nullptr, 0, 200));  // the same bucket
    ASSERT_TRUE(jf::cacheInsert(*state, jf::kCacheFontsByFace, 5, nullptr, 0, 300));
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheFontsByFace, 5, nullptr, 0), 300u);
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheFontsByFace, 94, nullptr, 0), 200u);
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheEscapeSupport, 5, nullptr, 0), 0u);  // tables are apart
}

TEST_F(JournalOutputTest, ARejectingCompareFindsNothing) {
    // The two differ only in their third byte and are stored under the same key, so only the data
    // comparison can tell them apart.
    BYTE bounds[jf::kClipCompareBytes] = {1, 2, 3};
    BYTE other[jf::kClipCompareBytes] = {1, 2, 4};
    ASSERT_TRUE(jf::cacheInsert(*state, jf::kCacheClips, 7, bounds, sizeof bounds, 1000));
    ASSERT_TRUE(jf::cacheInsert(*state, jf::kCacheClips, 7, other, sizeof other, 2000));
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheClips, 7, other, sizeof other), 2000u);
    // The newest entry rejects: the older one with equal data is not examined.
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheClips, 7, bounds, sizeof bounds), 0u);
    jf::freeCaches(*state);
    EXPECT_EQ(state->clips, nullptr);
    // With the table gone, a look-up answers 0 as for any unknown key.
    EXPECT_EQ(jf::cacheFind(*state, jf::kCacheClips, 7, other, sizeof other), 0u);
}

}  // namespace
