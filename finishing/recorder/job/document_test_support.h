// Whole documents recorded through the installed rendering host's DDI
// entries, with the recorder running in-process (so that a test can set the
// job data on the recorder's heap and watch its output through a sink).
#pragma once

#include "job/journal_output.h"
#include "job/recorder_test_support.h"

#include <journal/records.h>
#include <win/errors.h>
#include <win/winddi.h>

#include <optional>
#include <string>
#include <vector>

namespace jf_test {

using Bytes = std::vector<BYTE>;

inline constexpr int kDocumentModel = 6;
inline constexpr const char16_t* kJournalFolder = u"C:\\OUTPUT";
inline constexpr const char16_t* kJournalPath = u"C:\\OUTPUT\\JOURNAL.JNL";
// The journal path's name as the folder lists it.
inline constexpr const char16_t* kJournalFileName = u"journal.jnl";

// What the journal's sink saw. A write of no bytes (file mode's touch of the
// spooled job) always succeeds and is not counted.
struct SinkRecord {
    Bytes spooled;   // spool mode: the bytes WritePrinter took
    int writes = 0;  // the writes with bytes so far
    int failAt = -1; // that write (from 0) fails
    DWORD error = ERROR_DISK_FULL;
};

// A recorded PDEV with its surface object.
struct RecordedJob {
    EnabledPdev e;
    SURFOBJ surface{};
    jf::JfJobState* state() const { return e.state(); }
    pscore::PdlPdevPrefix* pdev() const { return e.pdev; }
};

class DocumentTest : public RecorderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 2-up job of the test model (or other settings) with the journal path
    // and a document name set, its output through the sink; fileMode: the
    // journal file.
    RecordedJob startJob(bool fileMode, const std::vector<SettingValue>& settings = kNupJob, bool withPath = true);
    void disableJob(RecordedJob& job);

    BOOL startDoc(RecordedJob& job) { return startDoc_(&job.surface, const_cast<LPWSTR>(u"Quarterly report"), 7); }
    BOOL startPage(RecordedJob& job) { return startPage_(&job.surface); }
    BOOL sendPage(RecordedJob& job) { return sendPage_(&job.surface); }
    BOOL endDoc(RecordedJob& job, FLONG flags = 0) { return endDoc_(&job.surface, flags); }
    // A record of a drawing call: an escape record with `bytes` bytes of data.
    DWORD drawingRecord(RecordedJob& job, DWORD bytes = 4);

    // The journal as it left the recorder: the spooled bytes, or the journal file.
    Bytes journalBytes(bool fileMode) const;
    // The names in the journal's folder.
    std::vector<std::u16string> folderNames() const;

    ds::HostObject* host_ = nullptr;
    void* installedRecorder_ = nullptr;
    SinkRecord sink_;
    PFN_DrvStartDoc startDoc_ = nullptr;
    PFN_DrvStartPage startPage_ = nullptr;
    PFN_DrvSendPage sendPage_ = nullptr;
    PFN_DrvEndDoc endDoc_ = nullptr;
};

// The names in a folder (its path ending in a backslash).
std::vector<std::u16string> namesIn(const std::u16string& folder);

// Each record of a journal with its page and offset, as the reader walks it.
struct Visited {
    DWORD page;
    DWORD offset;
    journal::Record record;
};
std::vector<Visited> walk(const Bytes& bytes);
// The journal's document header, read alone.
journal::DocumentHeader headerOf(const Bytes& bytes);

// A whole file through the platform, or nothing when it cannot be read.
std::optional<Bytes> readWholeFile(const char16_t* path);
bool writeWholeFile(const char16_t* path, const Bytes& bytes);

// Checked-in journals beside the tests; JF_UPDATE_GOLDEN=1 rewrites them.
void expectGoldenJournal(const std::string& name, const Bytes& bytes);

}  // namespace jf_test
