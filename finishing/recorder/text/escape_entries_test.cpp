// The escapes of a recorded job under the installed generator: job data,
// the settings escapes, the recorded standard escapes, SETCOPYCOUNT and
// DOWNLOADFACE, read back from whole journals. Inputs are exactly as long
// as each call says, so a read past one shows under the address sanitizer.
#include "job/document_test_support.h"
#include "job/job_state_life.h"
#include "job/recorder_entries.h"
#include "text/recorder_escapes.h"

#include <dxtest/engine_fonts.h>
#include <journal/walker.h>
#include <settings/bytes.h>
#include <settings/host_object.h>
#include <settings/model.h>
#include <win/devmode.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <array>
#include <cstring>
#include <memory>

using namespace jf_test;

namespace {

// Sends escapes to a job under the installed generator and checks two things: the immediate
// answer, and what the journal holds once it is read back and walked. The fixture starts the job,
// and its escape helper passes exact-size blocks and clears the last error first. The onePage
// helper wraps a callback in the calls that start a document, start and send a page and end the
// document. Tests that act before the first page make those calls themselves, because escapes
// recorded that early land in the header's block instead of among the records.
Bytes bytesOf(const std::u16string& text, bool terminated = false) {
    Bytes b((text.size() + (terminated ? 1 : 0)) * 2, 0);
    std::memcpy(b.data(), text.data(), text.size() * 2);
    return b;
}

// Copies the value in memory order, so on Windows dword(5) becomes the bytes 5, 0, 0, 0.
Bytes dword(DWORD v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

Bytes word(WORD v) {
    Bytes b(2);
    std::memcpy(b.data(), &v, 2);
    return b;
}

// The returned path ends in a backslash and n leaves out the terminator. Callers can therefore
// append a name directly, and a full path cut at folder.size() leaves the bare file name.
std::u16string temporaryFolder() {
    std::array<WCHAR, MAX_PATH + 1> folder{};
    const DWORD n = GetTempPathW(MAX_PATH, folder.data());
    return std::u16string(folder.data(), n);
}

// A unique number of 0 makes GetTempFileNameW pick a free name and create the file, so the
// returned path already exists on disk.
std::u16string temporaryFile(const char16_t* prefix) {
    std::array<WCHAR, MAX_PATH + 1> name{};
    EXPECT_NE(GetTempFileNameW(temporaryFolder().c_str(), prefix, 0, name.data()), 0u);
    return std::u16string(name.data());
}

// Keeps the journal's order and copies each escape, so the result does not depend on the records
// it came from.
std::vector<journal::Escape> escapesIn(const std::vector<Visited>& records) {
    std::vector<journal::Escape> out;
    for (const Visited& v : records)
        if (const auto* e = std::get_if<journal::Escape>(&v.record)) out.push_back(*e);
    return out;
}

class RecordedEscapes : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // An ASSERT that fails in the base SetUp merely returns from that function. Without this
        // check the job would start on a base that was never set up.
        if (HasFatalFailure()) return;
        job_ = startJob(false);
        ASSERT_NE(job_.state(), nullptr);
        // The application's PostScript escapes are permitted (an N-up
        // DEVMODE never keeps the setting, the live settings may).
        ds::hostView(*host_, job_.pdev()->pDevmode).write32(ds::devmodeCode("fPassThrough"), 1);
    }
    void TearDown() override {
        // The job goes before the base it was started on, the reverse of SetUp. GoogleTest also
        // calls TearDown after a fatal failure in SetUp, so job_ may still be in its default state
        // here.
        disableJob(job_);
        DocumentTest::TearDown();
    }
    // The escape with an input of exactly in's bytes (none when empty) and
    // an output of outSize bytes, kept in out.
    ULONG escape(ULONG e, const Bytes& in, ULONG outSize = 0, Bytes* out = nullptr) {
        // A heap block of its own, because a vector's spare capacity could hide a read past the
        // end. An empty input becomes a null pointer with size 0.
        std::unique_ptr<BYTE[]> input(in.empty() ? nullptr : new BYTE[in.size()]);
        if (!in.empty()) std::memcpy(input.get(), in.data(), in.size());
        // The trailing parentheses zero the block, so bytes the escape does not write read back as
        // 0. The settings test relies on that.
        std::unique_ptr<BYTE[]> output(outSize != 0 ? new BYTE[outSize]() : nullptr);
        // Clears what earlier calls left, so a GetLastError check after this helper sees no older
        // error.
        SetLastError(0);
        const ULONG answer = jfEscape(&job_.surface, e, static_cast<ULONG>(in.size()), input.get(), outSize, output.get());
        // Copies the whole buffer whatever the answer was: out has outSize bytes, not the number
        // the escape wrote.
        if (out != nullptr) out->assign(output.get(), output.get() + outSize);
        return answer;
    }
    // Asks twice, first without an output to learn the size in bytes and then with a buffer of
    // that size. A size of 14 gives 14 / 2 = 7 characters, with no terminator among them.
    std::u16string datum(ULONG get) {
        Bytes out;
        const ULONG size = escape(get, {}, 0, nullptr);
        escape(get, {}, size, &out);
        return std::u16string(reinterpret_cast<const char16_t*>(out.data()), out.size() / 2);
    }
    // One page with what the callback records, then the journal's records.
    template <class Draw>
    std::vector<Visited> onePage(Draw&& draw) {
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A
        // failed step is reported and the following ones still run.
        EXPECT_TRUE(startDoc(job_));
        EXPECT_TRUE(startPage(job_));
        draw();
        EXPECT_TRUE(sendPage(job_));
        EXPECT_TRUE(endDoc(job_));
        return walk(journalBytes(false));
    }
    RecordedJob job_;
};

// ---- job data --------------------------------------------------------------

TEST_F(RecordedEscapes, JobDataAreSetAndGot) {
    // Seven characters and a terminator are 8 * 2 = 16 bytes taken in. The getter then reports 14,
    // because the terminator is not part of the datum.
    EXPECT_EQ(escape(jf::JFESC_SETDOCNAME, bytesOf(u"Minutes", true)), 16u);
    EXPECT_EQ(escape(jf::JFESC_GETDOCNAME, {}), 14u);  // no output: the size
    Bytes out;
    // Six bytes hold three characters, and no terminator is squeezed in.
    EXPECT_EQ(escape(jf::JFESC_GETDOCNAME, {}, 6, &out), 6u);  // a short output: what fits
    EXPECT_EQ(out, bytesOf(u"Min"));
    EXPECT_EQ(datum(jf::JFESC_GETDOCNAME), u"Minutes");
    // This input has no terminator, and its ten characters (20 bytes) still come back whole.
    EXPECT_EQ(escape(jf::JFESC_SETOUTPUTPORT, bytesOf(u"C:\\out.prn")), 20u);
    EXPECT_EQ(datum(jf::JFESC_GETOUTPUTPORT), u"C:\\out.prn");
    EXPECT_EQ(escape(jf::JFESC_SETDEVICENAME, bytesOf(u"Desk")), 8u);
    EXPECT_EQ(datum(jf::JFESC_GETDEVICENAME), u"Desk");
    // An empty input clears the datum.
    EXPECT_EQ(escape(jf::JFESC_SETOUTPUTPORT, {}), 0u);
    // A cleared datum answers 0 even though there is room for 8 bytes, and its text pointer is
    // null instead of pointing to an empty string.
    EXPECT_EQ(escape(jf::JFESC_GETOUTPUTPORT, {}, 8, &out), 0u);
    EXPECT_EQ(job_.state()->data[jf::kDatumOutputName].text, nullptr);
}

TEST_F(RecordedEscapes, OnlyTheInterfaceHalfsTemporaryFileBecomesTheJournalPath) {
    const std::u16string folder = temporaryFolder();
    const std::u16string own = temporaryFile(u"TQK");
    const std::u16string other = temporaryFile(u"ABC");
    // This file has the right prefix and folder and exists, so its refusal further down can come
    // only from the moment it is sent.
    const std::u16string anotherJobs = temporaryFile(u"TQK");
    // The file is created so that the first case is refused for its folder and not because nothing
    // is there.
    ASSERT_TRUE(writeWholeFile(u"C:\\OUTPUT\\TQK1.tmp", {}));
    const std::u16string name = own.substr(folder.size());
    // Listed after the test has made its own files. The same list at the end shows that recording
    // added no file and removed none.
    const std::vector<std::u16string> before = namesIn(folder);
    struct Case {
        const char* why;
        std::u16string path;
    };
    const Case refusedPaths[] = {
        {"another folder", u"C:\\OUTPUT\\TQK1.tmp"},
        {"a path through ..", folder + u"..\\" + folder.substr(3) + name},
        {"a quotation mark", folder + u"TQK\"1.tmp"},
        {"a missing file", folder + u"TQKFFFE.tmp"},
        {"another prefix", other},
        {"below the folder", folder + u"SUB\\" + name},
        {"a longer number", folder + u"TQK12345.tmp"},
        {"the folder itself", folder},
    };
    for (const Case& c : refusedPaths) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(escape(jf::JFESC_SETJOURNALPATH, bytesOf(c.path, true)), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(datum(jf::JFESC_GETJOURNALPATH), kJournalPath);  // the datum stays
    }
    // The answer counts the bytes taken, terminator included, while the datum read back has none.
    EXPECT_EQ(escape(jf::JFESC_SETJOURNALPATH, bytesOf(own, true)), (own.size() + 1) * 2);
    EXPECT_EQ(datum(jf::JFESC_GETJOURNALPATH), own);
    // The journal goes to that file, and nothing else is made.
    ASSERT_EQ(escape(jf::JFESC_SETFILEMODE, dword(1)), 1u);
    ASSERT_TRUE(startDoc(job_));
    // From the engine's StartDoc on the path is fixed: an application
    // naming another job's journal before the first page is refused too.
    EXPECT_EQ(escape(jf::JFESC_SETJOURNALPATH, bytesOf(anotherJobs, true)), 0u);
    EXPECT_EQ(datum(jf::JFESC_GETJOURNALPATH), own);
    ASSERT_TRUE(startPage(job_));
    // Even the path already in force is refused now, so the refusal depends on the job's state and
    // not on the path.
    EXPECT_EQ(escape(jf::JFESC_SETJOURNALPATH, bytesOf(own, true)), 0u);  // refused once running
    // The file mode is fixed at the same point: the answer is 0 and the mode stays 1.
    EXPECT_EQ(escape(jf::JFESC_SETFILEMODE, dword(0)), 0u);
    EXPECT_EQ(job_.state()->fileMode, 1u);
    ASSERT_TRUE(sendPage(job_));
    ASSERT_TRUE(endDoc(job_));
    EXPECT_EQ(namesIn(folder), before);
    const std::optional<Bytes> journal = readWholeFile(own.c_str());
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(walk(*journal).size(), 2u);  // the header and the page's end
    // With file mode 1 the journal went to the file, so nothing may have reached the spooler.
    EXPECT_TRUE(sink_.spooled.empty());
}

TEST_F(RecordedEscapes, FileModeTakesOnlyFourBytes) {
    // A two-byte input is answered with 1 as well but leaves the mode at 0. The answer does not
    // tell whether the mode was taken, which is why the state is checked each time.
    EXPECT_EQ(escape(jf::JFESC_SETFILEMODE, Bytes{1, 0}), 1u);
    EXPECT_EQ(job_.state()->fileMode, 0u);
    EXPECT_EQ(escape(jf::JFESC_SETFILEMODE, dword(1)), 1u);
    EXPECT_EQ(job_.state()->fileMode, 1u);
}

// ---- settings and the private counters ------------------------------------

TEST_F(RecordedEscapes, SettingsAreGotAndSetWithinTheSettingsSize) {
    pscore::PdlPdevPrefix& p = *job_.pdev();
    const ULONG size = escape(pscore::PDLESC_GETSETTINGSSIZE, {});
    ASSERT_EQ(size, host_->iSettingsSize);
    Bytes settings;
    // The buffer has 40 bytes more than the settings need. The helper zeroed them, so a last byte
    // that is still 0 shows that the copy did not run on to the end of the buffer.
    EXPECT_EQ(escape(pscore::PDLESC_GETSETTINGS, {}, size + 40, &settings), 1u);
    EXPECT_TRUE(std::equal(p.pDevmode, p.pDevmode + p.iSettingsSize, settings.begin()));
    EXPECT_EQ(settings[size + 39], 0);  // limited to the settings' size
    EXPECT_EQ(escape(pscore::PDLESC_GETSETTINGS, {}), 1u);

    const DWORD copiesAt = offsetof(DEVMODEW, dmCopies);
    Bytes changed(settings.begin(), settings.begin() + size);
    ds::storeAt<SHORT>(changed.data(), copiesAt, 3);
    Bytes longer = changed;
    // Surplus bytes at the end do not make a blob unacceptable; the copy count of 3 is still taken
    // from it.
    longer.resize(size + 40, 0xEE);
    EXPECT_EQ(escape(pscore::PDLESC_SETSETTINGS, longer), 1u);
    EXPECT_EQ(ds::loadAt<SHORT>(p.pDevmode, copiesAt), 3);

    // A blob of another model, or a short one, changes nothing.
    Bytes otherModel = changed;
    // Five copies mark this blob: had any of it been applied, the count read at the end would no
    // longer be 3.
    ds::storeAt<SHORT>(otherModel.data(), copiesAt, 5);
    // Flipping the lowest bit gives an index that is sure to differ from the live one, whatever
    // that is.
    otherModel[ds::devmodeField("iPrinterIndex").offset] ^= 1;
    EXPECT_EQ(escape(pscore::PDLESC_SETSETTINGS, otherModel), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(escape(pscore::PDLESC_SETSETTINGS, Bytes(changed.begin(), changed.end() - 1)), 0u);
    EXPECT_EQ(ds::loadAt<SHORT>(p.pDevmode, copiesAt), 3);
}

TEST_F(RecordedEscapes, CancelAndThePhysicalPage) {
    EXPECT_EQ(escape(pscore::PDLESC_GETPAGECOUNT, {}), job_.state()->physicalPage);
    EXPECT_EQ(escape(jf::JFESC_CANCEL, {}), 1u);
    EXPECT_EQ(job_.pdev()->fCancelled, 1);
    // Put back so that TearDown does not disable a job marked as cancelled.
    job_.pdev()->fCancelled = 0;
}

TEST_F(RecordedEscapes, DeviceFontsAreCountedInWholeEntries) {
    // 150 bytes count as 2 entries; bytes that do not fill an entry add nothing. An empty input is
    // valid too and sets the count back to 0.
    EXPECT_EQ(escape(jf::JFESC_DEVICEFONTS, Bytes(150, 1)), 1u);
    EXPECT_EQ(job_.state()->deviceFontCount, 2u);
    EXPECT_EQ(escape(jf::JFESC_DEVICEFONTS, {}), 1u);
    EXPECT_EQ(job_.state()->deviceFontCount, 0u);
}

TEST_F(RecordedEscapes, AnInstructionPageHoldsPagesBack) {
    ASSERT_TRUE(startDoc(job_));
    EXPECT_EQ(escape(jf::JFESC_STARTPAGE, {}), 0u);
    EXPECT_EQ(escape(jf::JFESC_SENDPAGE, Bytes{1, 0}), jf::kEscapeNotHandled);  // short: refused before anything
    EXPECT_EQ(job_.state()->pagesEnded, 0u);
    // The answer 0 is no refusal here: the page is counted as ended, and 5 is kept as the
    // instruction page both in the state and in the job's configuration. The job's page number
    // does not go below 0.
    EXPECT_EQ(escape(jf::JFESC_SENDPAGE, dword(5)), 0u);
    EXPECT_EQ(job_.state()->pagesEnded, 1u);
    EXPECT_EQ(job_.state()->jobPage, 0u);  // stops at 0
    EXPECT_EQ(job_.state()->instructionPage, 5u);
    EXPECT_EQ(job_.state()->config.get<BYTE>(journal::cfg::kInstructionPages), 5);
    EXPECT_TRUE(endDoc(job_));
}

// ---- support and QUERYESCSUPPORT ------------------------------------------

TEST_F(RecordedEscapes, QueryEscapeSupportAnswersForTheRecorder) {
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(jf::JFESC_QUERYJOURNAL)), 1u);
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(jf::JFESC_SETJOURNALPATH)), 1u);
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(jf::JFESC_SETFILEMODE)), 1u);
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(pscore::PDLESC_GETSETTINGS)), 0u);  // handled, not reported
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(jf::JFESC_STARTPAGE)), 0u);
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(12345)), 0u);
    EXPECT_EQ(escape(QUERYESCSUPPORT, word(jf::JFESC_QUERYJOURNAL)), 0u);  // short
    // The query reports this escape as supported, yet sending it does nothing. Its presence is
    // learned from QUERYESCSUPPORT alone.
    EXPECT_EQ(escape(jf::JFESC_QUERYJOURNAL, {}), jf::kEscapeNotHandled);
    EXPECT_EQ(escape(QUERYESCSUPPORT, dword(PASSTHROUGH)), 1u);
    EXPECT_GT(escape(QUERYESCSUPPORT, dword(SETCOPYCOUNT)), 1u);  // the copy limit
    // The rendering host does not answer the support query: it is asked once.
    EXPECT_EQ(job_.state()->stopSupportQueries, 1u);
}

// ---- recorded standard escapes ---------------------------------------------

TEST_F(RecordedEscapes, PassThroughRecordsItsCountAndBytes) {
    // Two bytes of count and 65535 bytes of data make 65537. The count FF FF is the largest a WORD
    // can hold, so this is the longest input whose count still matches it.
    Bytes big(65537, 0x41);
    big[0] = 0xFF, big[1] = 0xFF;
    const std::vector<Visited> records = onePage([&] {
        EXPECT_EQ(escape(PASSTHROUGH, big), 65535u);
        // One byte fewer than the count announces must be refused as a whole, not recorded in
        // part.
        Bytes shorter = big;
        shorter.pop_back();
        EXPECT_EQ(escape(PASSTHROUGH, shorter), jf::kEscapeNotHandled);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // A single byte cannot even hold the count.
        EXPECT_EQ(escape(PASSTHROUGH, Bytes{5}), jf::kEscapeNotHandled);
        EXPECT_EQ(escape(POSTSCRIPT_DATA, Bytes{2, 0, 'h', 'i'}), 2u);
    });
    const std::vector<journal::Escape> escapes = escapesIn(records);
    // Four escapes were sent, and the two refused ones leave no record. The recorded data include
    // the two count bytes, although the answer does not count them.
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(escapes[0].escape, PASSTHROUGH);
    EXPECT_EQ(escapes[0].data.size(), 65537u);
    EXPECT_EQ(escapes[0].data, big);
    EXPECT_EQ(escapes[1], (journal::Escape{POSTSCRIPT_DATA, Bytes{2, 0, 'h', 'i'}}));
}

TEST_F(RecordedEscapes, TheSpecialPassThroughRecordsItsHeadAndBytes) {
    // Here the count stands at offset 4, behind four other bytes: 4 + 2 + 65535 = 65541. Unlike
    // PASSTHROUGH, the answer is the size of the whole input.
    Bytes big(65541, 0x42);
    big[4] = 0xFF, big[5] = 0xFF;
    const std::vector<Visited> records = onePage([&] {
        EXPECT_EQ(escape(SPCLPASSTHROUGH2, big), 65541u);
        EXPECT_EQ(escape(SPCLPASSTHROUGH2, Bytes(big.begin(), big.end() - 1)), jf::kEscapeNotHandled);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        // Five bytes end in the middle of the count, which takes up offsets 4 and 5.
        EXPECT_EQ(escape(SPCLPASSTHROUGH2, Bytes(5, 0)), jf::kEscapeNotHandled);
    });
    const std::vector<journal::Escape> escapes = escapesIn(records);
    ASSERT_EQ(escapes.size(), 1u);
    EXPECT_EQ(escapes[0].data.size(), 65541u);
}

TEST_F(RecordedEscapes, FixedSizeInputsAreCheckedBeforeTheyAreRead) {
    struct Case {
        ULONG escape;
        std::size_t bytes;
        ULONG answer;
    };
    const Case cases[] = {
        {EPSPRINTING, 2, 1},           {POSTSCRIPT_IGNORE, 2, 1}, {pscore::PDLESC_EPSPRINTING, 2, 1},
        {CLIP_TO_PATH, 4, 1},    {pscore::PDLESC_WATERMARKMODE, 12, 1},
    };
    const std::vector<Visited> records = onePage([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.escape);
            // One byte too few is refused, while three too many are accepted and cut off. For a
            // size of 12, 11 bytes fail and 15 pass, and the record holds 12.
            EXPECT_EQ(escape(c.escape, Bytes(c.bytes - 1, 7)), jf::kEscapeNotHandled);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(escape(c.escape, Bytes(c.bytes + 3, 7)), c.answer);
        }
        EXPECT_EQ(escape(BEGIN_PATH, {}), 1u);
        EXPECT_EQ(escape(END_PATH, {}), 1u);
    });
    const std::vector<journal::Escape> escapes = escapesIn(records);
    // Five table entries plus BEGIN_PATH and END_PATH make seven records, so index 5 is
    // BEGIN_PATH. The refused short inputs add none.
    ASSERT_EQ(escapes.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(escapes[i], (journal::Escape{static_cast<WORD>(cases[i].escape), Bytes(cases[i].bytes, 7)}));
    EXPECT_EQ(escapes[5], (journal::Escape{static_cast<WORD>(BEGIN_PATH), {}}));
}

TEST_F(RecordedEscapes, BeforeThFirstPageAnEscapeGoesIntoTheHeadersBlock) {
    ASSERT_TRUE(startDoc(job_));
    // The document is not running yet, so recordEscape keeps this escape aside, and startPage
    // later writes the header that carries it.
    EXPECT_EQ(escape(BEGIN_PATH, {}), 1u);
    EXPECT_EQ(escape(CLIP_TO_PATH, dword(2)), 1u);
    ASSERT_TRUE(startPage(job_));
    ASSERT_TRUE(sendPage(job_));
    ASSERT_TRUE(endDoc(job_));
    const Bytes bytes = journalBytes(false);
    const journal::DocumentHeader header = headerOf(bytes);
    EXPECT_EQ(header.flags & journal::kHeaderOpenedByPassThrough, 0);
    ASSERT_EQ(header.escapes.size(), 2u);
    EXPECT_EQ(header.escapes[0], (journal::EscapeBlockEntry{false, static_cast<WORD>(BEGIN_PATH), {}}));
    EXPECT_EQ(header.escapes[1], (journal::EscapeBlockEntry{false, static_cast<WORD>(CLIP_TO_PATH), dword(2)}));
    // An escape carried by the header must not turn up among the records as well, or it would be
    // played twice.
    EXPECT_TRUE(escapesIn(walk(bytes)).empty());
}

TEST_F(RecordedEscapes, APassThroughBeforeTheFirstPageStartsTheJournal) {
    ASSERT_TRUE(startDoc(job_));
    EXPECT_EQ(escape(BEGIN_PATH, {}), 1u);
    // A pass-through does not wait for the first page. It brings the header out at once, with the
    // BEGIN_PATH held so far in its block, and then follows as an ordinary record.
    EXPECT_EQ(escape(PASSTHROUGH, Bytes{1, 0, 'x'}), 1u);
    EXPECT_TRUE(job_.state()->flags & jf::kDocumentRunning);
    ASSERT_TRUE(startPage(job_));
    ASSERT_TRUE(sendPage(job_));
    ASSERT_TRUE(endDoc(job_));
    const Bytes bytes = journalBytes(false);
    const journal::DocumentHeader header = headerOf(bytes);
    // The flag tells a header brought out by a pass-through from one written when the first page
    // starts.
    EXPECT_EQ(header.flags & journal::kHeaderOpenedByPassThrough, journal::kHeaderOpenedByPassThrough);
    ASSERT_EQ(header.escapes.size(), 1u);
    EXPECT_EQ(escapesIn(walk(bytes)), (std::vector<journal::Escape>{{PASSTHROUGH, Bytes{1, 0, 'x'}}}));
}

// ---- SETCOPYCOUNT -----------------------------------------------------------

LONG modelCopiesLimit(const ds::HostObject& host, BYTE* settings) {
    // The first row whose rule holds decides, so the order of the rows matters. A model without a
    // list, or with no matching row, allows one copy.
    for (const ds::RuleRow* row = host.pModelRecord->pCopiesList; row && row->value != ds::kListEnd; ++row)
        if (dsEvalRule(&host, row->rule, settings, nullptr, 0)) return row->value;
    return 1;
}

TEST_F(RecordedEscapes, TheCopyCountIsKeptToTheModelsLimitAndCarriedByTheNextPage) {
    BYTE* devmode = job_.pdev()->pDevmode;
    // dmCopies is a SHORT, so a model limit above 0x7FFF could not be stored there.
    const LONG limit = std::min<LONG>(modelCopiesLimit(*host_, devmode), 0x7FFF);
    // With a limit of 1, raising 0 and lowering 1000000 would give the same value, and the checks
    // below would prove little.
    ASSERT_GT(limit, 1);
    Bytes out;
    // A count of 0 is raised to 1. The count in force comes back in the output, here as a WORD and
    // below as a DWORD.
    EXPECT_EQ(escape(SETCOPYCOUNT, word(0), 2, &out), 1u);
    EXPECT_EQ(out, word(1));
    EXPECT_EQ(escape(SETCOPYCOUNT, dword(1000000), 4, &out), 1u);
    EXPECT_EQ(out, dword(static_cast<DWORD>(limit)));
    EXPECT_EQ(ds::loadAt<SHORT>(devmode, offsetof(DEVMODEW, dmCopies)), limit);
    EXPECT_EQ(escape(SETCOPYCOUNT, Bytes{2, 0, 0}), jf::kEscapeNotHandled);
    // Three bytes are refused for the output just as for the input, although the input is valid
    // this time. Having no output at all is accepted further down.
    EXPECT_EQ(escape(SETCOPYCOUNT, word(2), 3, &out), jf::kEscapeNotHandled);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(startDoc(job_));
    ASSERT_TRUE(startPage(job_));
    ASSERT_TRUE(sendPage(job_));
    // Sent between the two pages, so the new count belongs to the second one.
    EXPECT_EQ(escape(SETCOPYCOUNT, word(2), 0, nullptr), 1u);
    ASSERT_TRUE(startPage(job_));
    ASSERT_TRUE(sendPage(job_));
    ASSERT_TRUE(endDoc(job_));
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(journalBytes(false));
    ASSERT_TRUE(tail.has_value());
    ASSERT_EQ(tail->pages.size(), 2u);
    // The count set before the document began gives the first page no DEVMODE of its own; a change
    // made between pages does.
    EXPECT_FALSE(tail->pages[0].devmode.has_value());
    ASSERT_TRUE(tail->pages[1].devmode.has_value());
    EXPECT_EQ(ds::loadAt<SHORT>(tail->pages[1].devmode->devmode.data(), offsetof(DEVMODEW, dmCopies)), 2);
}

// ---- DOWNLOADFACE -----------------------------------------------------------

class DownloadFace : public RecordedEscapes {
protected:
    // The input is four bytes followed by room for 256 glyph handles, all left 0. An answer of 0
    // can come from the generator or from a font record that could not be made.
    ULONG download(FONTOBJ* font) {
        Bytes in(4 + 256 * sizeof(HGLYPH), 0);
        in[0] = 1;
        WORD out = 0;
        return jfFontManagement(&job_.surface, font, DOWNLOADFACE, static_cast<ULONG>(in.size()), in.data(), sizeof out,
                                &out);
    }
};

TEST_F(DownloadFace, BeforeTheHeaderTheFontRecordTravelsInTheEscapeBlock) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    ASSERT_NE(font.fo(), nullptr);
    ASSERT_TRUE(startDoc(job_));
    EXPECT_NE(download(font.fo()), 0u);
    // The capture must be over when the call returns. A mode left on would keep later font records
    // out of the journal.
    EXPECT_EQ(job_.state()->captureMode, 0u);
    EXPECT_EQ(job_.state()->captureBuffer, nullptr);
    ASSERT_TRUE(startPage(job_));
    ASSERT_TRUE(sendPage(job_));
    ASSERT_TRUE(endDoc(job_));
    const journal::DocumentHeader header = headerOf(journalBytes(false));
    // One download makes two entries: the escape that announces the face, then the captured font
    // record as a raw entry. The first gives the length of the second.
    ASSERT_EQ(header.escapes.size(), 2u);
    const journal::EscapeBlockEntry& announce = header.escapes[0];
    EXPECT_EQ(announce.escape, DOWNLOADFACE);
    journal::ByteReader in(announce.data);
    journal::DownloadFaceData data;
    journal::readFixed(in, data);
    EXPECT_EQ(data.fontReference, 0u);
    EXPECT_EQ(data.outputValue, 1);
    EXPECT_EQ(data.fontRecordBytes, header.escapes[1].data.size());
    ASSERT_TRUE(header.escapes[1].raw);
    journal::ByteReader raw(header.escapes[1].data);
    journal::Record record;
    ASSERT_TRUE(journal::readRecord(raw, {}, record));
    const auto* f = std::get_if<journal::Font>(&record);
    ASSERT_NE(f, nullptr);
    // A captured record has no place in the journal, so its own offset is 0, and so is its
    // reference to a TrueType file.
    EXPECT_EQ(f->head.ownOffset, 0u);
    EXPECT_EQ(f->head.trueTypeFile, 0u);
    EXPECT_EQ(f->head.baseline[0], 0);
}

TEST_F(DownloadFace, InTheJournalTheFontRecordComesFirst) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    const std::vector<Visited> records = onePage([&] { EXPECT_NE(download(font.fo()), 0u); });
    // Stays 0 when no font record is found, which the assertion below catches.
    DWORD fontAt = 0;
    for (const Visited& v : records)
        if (std::holds_alternative<journal::Font>(v.record)) fontAt = v.offset;
    ASSERT_NE(fontAt, 0u);
    const std::vector<journal::Escape> escapes = escapesIn(records);
    ASSERT_EQ(escapes.size(), 1u);
    // The 12 bytes are the announcing data: the font record's offset in the first four, the output
    // value 1 at byte 4, and zeros after it because nothing was captured while the journal ran.
    Bytes expected(12, 0);
    std::memcpy(expected.data(), &fontAt, 4);
    expected[4] = 1;
    EXPECT_EQ(escapes[0], (journal::Escape{DOWNLOADFACE, expected}));
}

TEST_F(DownloadFace, EachDocumentEmbedsItsOwnTrueTypeFile) {
    dxtest::EngineFont font(dxtest::logFont(u"DejaVu Sans", -40));
    dxtest::EngineRun run({36, 37}, {{10, 10}, {30, 10}});
    BRUSHOBJ black{0, nullptr, 0};
    // Both rounds use the same font object. If what was cached for the first document outlived it,
    // the second journal would refer to a file record it does not contain.
    for (int document = 0; document < 2; ++document) {
        SCOPED_TRACE(document);
        // Without this the second walk would read the first document's bytes too.
        sink_.spooled.clear();
        const std::vector<Visited> records = onePage([&] {
            EXPECT_TRUE(jfTextOut(&job_.surface, run.so(), font.fo(), nullptr, nullptr, nullptr, &black, nullptr, nullptr,
                                  0x0D0D));
        });
        int files = 0;
        for (const Visited& v : records) files += std::holds_alternative<journal::TrueTypeFile>(v.record);
        EXPECT_EQ(files, 1);
    }
}

TEST_F(DownloadFace, AFontWithoutMetricsRecordsNothing) {
    // A zeroed FONTOBJ has iUniq 0, so the font cache is not asked about it. Whether the generator
    // or the recorder turns the face down, no early escape may remain and capture must be off.
    FONTOBJ bare{};
    ASSERT_TRUE(startDoc(job_));
    EXPECT_EQ(download(&bare), 0u);
    EXPECT_EQ(job_.state()->earlyEscapes, nullptr);
    EXPECT_EQ(job_.state()->captureMode, 0u);
    EXPECT_TRUE(endDoc(job_));
}

}  // namespace
