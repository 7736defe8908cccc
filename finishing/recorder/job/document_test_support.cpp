/*
 * Runs whole documents through the host's driver entries while catching the recorder's output in
 * memory or in a journal file. SetUp puts the in-process recorder's function table into the host,
 * startJob enables a PDEV and points its job state at the sink, and the page calls then write
 * through that sink. The sink functions reach the current test through one shared pointer, which
 * is valid only between SetUp and TearDown. The remaining helpers read the result back as bytes,
 * walked records, folder names or a comparison with a stored journal.
 */
#include "job/document_test_support.h"

#include "job/job_state_life.h"
#include "job/recorder_entries.h"

#include <finishing/private_heap.h>
#include <journal/record_parts.h>
#include <journal/walker.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace jf_test {
namespace {

// The sink functions get no context argument, so just one test's record can be active at a time.
SinkRecord* activeSink = nullptr;

// Counts the write and compares its old number: with failAt 1 the second write fails and later
// ones succeed again. The default of -1 matches no write.
bool failsNow() { return activeSink->writes++ == activeSink->failAt; }

BOOL sinkFile(HANDLE file, const void* bytes, DWORD length, DWORD* written) noexcept {
    *written = 0;
    // The length test comes first so that an empty write does not use up a number in the failure
    // count.
    if (length != 0 && failsNow()) {
        SetLastError(activeSink->error);
        return FALSE;
    }
    return WriteFile(file, bytes, length, written, nullptr);
}

// Stands in for the spooler: the bytes are collected in order and the printer handle is ignored.
// On a scripted failure nothing is kept and the last error is set before returning, as a Win32
// caller expects.
BOOL sinkPrinter(HANDLE, void* bytes, DWORD length, DWORD* written) noexcept {
    *written = 0;
    if (length == 0) return TRUE;
    if (failsNow()) {
        SetLastError(activeSink->error);
        return FALSE;
    }
    const auto* b = static_cast<const BYTE*>(bytes);
    activeSink->spooled.insert(activeSink->spooled.end(), b, b + length);
    *written = length;
    return TRUE;
}

constexpr jf::OutputSink kSink{sinkFile, sinkPrinter};

}  // namespace

void DocumentTest::SetUp() {
    RecorderTest::SetUp();
    if (HasFatalFailure()) return;
    host_ = hostOf(kDocumentModel);
    ASSERT_NE(host_, nullptr);
    // The installed table is kept for TearDown, since the host object outlives the exchange.
    installedRecorder_ = host_->pJfFuncTable;
    host_->pJfFuncTable = const_cast<void*>(GetFuncTable());
    activeSink = &sink_;
    startDoc_ = driverEntry<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    startPage_ = driverEntry<PFN_DrvStartPage>(INDEX_DrvStartPage);
    sendPage_ = driverEntry<PFN_DrvSendPage>(INDEX_DrvSendPage);
    endDoc_ = driverEntry<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    ASSERT_TRUE(startDoc_ && startPage_ && sendPage_ && endDoc_);
}

void DocumentTest::TearDown() {
    // The host gets its own table back before the in-process driver is disabled, so it is not left
    // pointing at a recorder that has shut down.
    if (host_ != nullptr) host_->pJfFuncTable = installedRecorder_;
    jfDisableDriver();
    activeSink = nullptr;
    RecorderTest::TearDown();
}

// Enables the PDEV first, because the job state exists only after that, and then sets sink, mode
// and job data before any document call can write. Without a state it returns early, so callers
// have to check job.state().
RecordedJob DocumentTest::startJob(bool fileMode, const std::vector<SettingValue>& settings, bool withPath) {
    RecordedJob job;
    std::vector<BYTE> dm = devmode(kDocumentModel, settings);
    job.e = enable(kDocumentModel, &dm);
    // The driver entries receive only the surface, so it must carry the PDEV's handle.
    job.surface.dhpdev = job.e.dh();
    jf::JfJobState* state = job.state();
    EXPECT_NE(state, nullptr);
    if (state == nullptr) return job;
    state->outputSink = &kSink;
    state->fileMode = fileMode ? 1 : 0;
    if (withPath) {
        EXPECT_TRUE(jf::setJobDatum(*state, jf::kDatumJournalPath, kJournalPath));
    }
    EXPECT_TRUE(jf::setJobDatum(*state, jf::kDatumDocumentName, u"Quarterly report"));
    return job;
}

void DocumentTest::disableJob(RecordedJob& job) {
    if (job.e.pdev == nullptr) return;
    disable(job.e);
    // Clearing the pointer makes a second disableJob on the same job do nothing.
    job.e.pdev = nullptr;
}

DWORD DocumentTest::drawingRecord(RecordedJob& job, DWORD bytes) {
    jf::jfBeginRecord(job.pdev(), journal::kRecordEscape);
    // The head announces the same byte count that is appended below; a reader relies on the two
    // agreeing.
    jf::appendFixed(job.pdev(), journal::EscapeHead{4096, bytes});
    const Bytes data(bytes, 0x5A);
    return jf::jfAppend(job.pdev(), data.data(), bytes);
}

Bytes DocumentTest::journalBytes(bool fileMode) const {
    if (!fileMode) return sink_.spooled;
    // A journal file that is absent or cannot be read gives no bytes, the same as an empty one.
    return readWholeFile(kJournalPath).value_or(Bytes{});
}

std::vector<std::u16string> DocumentTest::folderNames() const { return namesIn(std::u16string(kJournalFolder) + u"\\"); }

std::vector<std::u16string> namesIn(const std::u16string& folder) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + u"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already delivered one entry, so the loop handles it before asking for the
    // next.
    do {
        const std::u16string name(found.cFileName);
        if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::vector<Visited> walk(const Bytes& bytes) {
    std::vector<Visited> records;
    std::string why;
    const bool ok = journal::walkJournal(
        bytes,
        [&](DWORD page, DWORD offset, const journal::Record& r) {
            records.push_back({page, offset, r});
            // Returning true goes on to the next record. If the walk fails, the records seen up to
            // then are still returned beside the test failure.
            return true;
        },
        &why);
    EXPECT_TRUE(ok) << why;
    return records;
}

journal::DocumentHeader headerOf(const Bytes& bytes) {
    journal::ByteReader in(bytes);
    journal::Record record;
    EXPECT_TRUE(journal::readRecord(in, {}, record));
    // A first record of another kind gives an empty header rather than an exception.
    const auto* header = std::get_if<journal::DocumentHeader>(&record);
    return header ? *header : journal::DocumentHeader{};
}

std::optional<Bytes> readWholeFile(const char16_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    Bytes bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    // An empty file needs no read and gives an empty vector, which callers can tell from nothing.
    const BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // A short read counts as a failure, so no partial content is returned.
    if (!ok || read != bytes.size()) return std::nullopt;
    return bytes;
}

bool writeWholeFile(const char16_t* path, const Bytes& bytes) {
    // CREATE_ALWAYS empties an existing file, so no old tail stays behind shorter content.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

void expectGoldenJournal(const std::string& name, const Bytes& bytes) {
    const std::string path = std::string(JF_TESTDATA_DIR) + "/" + name + ".jnl";
    // In update mode the file is rewritten and nothing is compared, so such a run proves nothing
    // about the bytes.
    if (std::getenv("JF_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Compared as a bool so that a mismatch prints the two sizes instead of both byte vectors. A
    // missing golden file reads as empty and fails against any recorded journal with content.
    EXPECT_TRUE(golden == bytes) << "golden " << path << ": " << golden.size() << " bytes, recorded " << bytes.size();
}

}  // namespace jf_test
