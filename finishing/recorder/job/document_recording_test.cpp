// Whole recorded documents: the journal's header, pages, directory and tail
// byte for byte against checked-in journals, read back by the shared
// reader, in spool mode and in file mode; and what a document without pages,
// a lazy page and the page counters give.
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "job/document_test_support.h"
#include "job/job_state_life.h"
#include "job/pdev_access.h"

#include <journal/playback_marker.h>
#include <journal/walker.h>
#include <settings/bytes.h>
#include <settings/setting_codes.h>
#include <win/devmode.h>

#include <cstring>

using namespace jf_test;

namespace {

// The page counters are read back through these system setting codes, so the tests see what a
// settings reader sees and not only the fields of the job state.
constexpr DWORD kPhysicalPage = ds::systemCode("iPhysicalPageNumber");
constexpr DWORD kJobPage = ds::systemCode("iJobPageNumber");
constexpr DWORD kInstructionPage = ds::systemCode("iInstructionPageNumber");

// The PlaybackMarker is written over these DEVMODE fields. Taking them before and after recording
// shows whether the live DEVMODE got its own values back, since the marker belongs in the
// journal's copy only.
std::array<DWORD, 3> markedFields(const BYTE* dm) {
    return {ds::loadAt<DWORD>(dm, offsetof(DEVMODEW, dmFields)), ds::loadAt<DWORD>(dm, offsetof(DEVMODEW, dmDisplayFlags)),
            ds::loadAt<DWORD>(dm, offsetof(DEVMODEW, dmDisplayFrequency))};
}

// Each test runs twice, with false for spool mode and true for file mode. Both runs compare with
// the same golden journal name, so the two modes must give the same bytes.
class DocumentRecording : public DocumentTest, public ::testing::WithParamInterface<bool> {
protected:
    bool fileMode() const { return GetParam(); }
};

// The journal starts at the first page, so a document that ends before one has no header, no write
// and no file. The tail then answers false because no page ended, yet endDoc still has to succeed.
TEST_P(DocumentRecording, ADocumentWithoutPagesWritesNothing) {
    RecordedJob job = startJob(fileMode());
    ASSERT_NE(job.state(), nullptr);
    EXPECT_TRUE(startDoc(job));
    // iPageCount is the number of the page to come: 1 after startDoc, 2 once the first page is
    // sent.
    EXPECT_EQ(job.pdev()->iPageCount, 1);
    EXPECT_TRUE(endDoc(job));
    EXPECT_TRUE(sink_.spooled.empty());
    EXPECT_EQ(sink_.writes, 0);
    EXPECT_TRUE(folderNames().empty());
    disableJob(job);
}

TEST_P(DocumentRecording, OneEmptyPage) {
    RecordedJob job = startJob(fileMode());
    ASSERT_NE(job.state(), nullptr);
    const std::array<DWORD, 3> liveBefore = markedFields(job.pdev()->pDevmode);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    // Checked right after startPage because the header is written there, and the marker sits in
    // the live DEVMODE for as long as the copy takes.
    EXPECT_EQ(markedFields(job.pdev()->pDevmode), liveBefore);
    ASSERT_TRUE(sendPage(job));
    EXPECT_EQ(job.pdev()->iPageCount, 2);
    ASSERT_TRUE(endDoc(job));
    // The finished document must have let go of its file before the journal is read back from its
    // path.
    EXPECT_EQ(job.state()->journalFile, nullptr);
    const Bytes bytes = journalBytes(fileMode());
    expectGoldenJournal("one_empty_page", bytes);

    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->trailer.pageCount, 1u);
    // An offset of 0 says that there is no size table. It can't be mistaken for a real place,
    // because the journal begins with its header.
    EXPECT_EQ(tail->trailer.sizeTableOffset, 0u);
    EXPECT_EQ(tail->trailer.totalBytes, bytes.size());
    ASSERT_EQ(tail->pages.size(), 1u);
    const journal::PageEntry& entry = tail->pages[0].entry;
    // A page gets a DEVMODE record of its own only when its node holds one; here the header's
    // DEVMODE serves the page.
    EXPECT_FALSE(tail->pages[0].devmode.has_value());
    EXPECT_EQ(entry.pageNumber, 1);
    // An empty page is nothing but its end record, which is a single type byte, so firstRecord
    // points straight at kRecordEndPage.
    EXPECT_EQ(entry.pageBytes, 1u);
    // This has to stop the test on failure, because the next line uses the offset as an index.
    ASSERT_LT(entry.firstRecord, bytes.size());
    EXPECT_EQ(bytes[entry.firstRecord], journal::kRecordEndPage);
    EXPECT_EQ(entry.paperSize, ds::loadAt<WORD>(job.pdev()->pDevmode, offsetof(DEVMODEW, dmPaperSize)));
    EXPECT_EQ(tail->settings.config, job.state()->config);
    EXPECT_TRUE(tail->settings.covers.empty());

    const journal::DocumentHeader header = headerOf(bytes);
    // The printer's fHideJFPlayer is 1 by default: the player stays hidden.
    EXPECT_EQ(header.flags, journal::kHeaderHidePlayer);
    EXPECT_TRUE(journal::carriesPlaybackMarker(header.devmode));
    EXPECT_EQ(markedFields(job.pdev()->pDevmode), liveBefore);
    const std::u16string document = u"Quarterly report";
    // String sizes in the header are byte lengths of 16-bit characters, without a terminator: the
    // 16 characters here give 32.
    EXPECT_EQ(header.strings[journal::kStringDocument].size(), document.size() * 2);
    EXPECT_EQ(std::memcmp(header.strings[journal::kStringDocument].data(), document.data(), document.size() * 2), 0);
    EXPECT_FALSE(header.strings[journal::kStringPrinter].empty());
    EXPECT_TRUE(header.strings[journal::kStringOutput].empty());

    const std::vector<Visited> records = walk(bytes);
    // The walk yields the header and the end record. The directory, settings and trailer are not
    // among the visited records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<journal::EndPage>(records[1].record));
    EXPECT_EQ(records[1].offset, entry.firstRecord);
    disableJob(job);
}

// A reset in the middle of a document hands the running journal to a second PDEV. The page numbers
// go on counting, and the changed DEVMODE is recorded once, at the first page that uses it.
TEST_P(DocumentRecording, ThreePagesWithAResetAfterTheFirst) {
    RecordedJob first = startJob(fileMode());
    ASSERT_NE(first.state(), nullptr);
    ASSERT_TRUE(startDoc(first));
    ASSERT_TRUE(startPage(first));
    ASSERT_TRUE(sendPage(first));
    // Like iPageCount, the physical page setting already names the next page, so it reads 2 after
    // one page and 4 after three.
    EXPECT_EQ(setting(first.pdev(), kPhysicalPage), 2);

    std::vector<BYTE> landscape = devmode(kDocumentModel, kNupJob);
    ds::storeAt<SHORT>(landscape.data(), offsetof(DEVMODEW, dmOrientation), DMORIENT_LANDSCAPE);
    RecordedJob second;
    second.e = enable(kDocumentModel, &landscape);
    // The surface has to name the new PDEV, since the page calls below are made through this
    // second job.
    second.surface.dhpdev = second.e.dh();
    ASSERT_TRUE(reset(first.e, second.e));
    jf::JfJobState* continuing = second.state();
    ASSERT_NE(continuing, nullptr);
    // The count of ended pages came over with the state. Had it started again at 0, the pages
    // recorded before the reset would be lost to the tail.
    EXPECT_EQ(continuing->pagesEnded, 1u);
    for (int page = 2; page <= 3; ++page) {
        ASSERT_TRUE(startPage(second));
        ASSERT_TRUE(sendPage(second));
    }
    EXPECT_EQ(setting(second.pdev(), kPhysicalPage), 4);
    EXPECT_EQ(setting(second.pdev(), kJobPage), 4);
    // Sending ordinary pages leaves the instruction page counter alone, while the physical and job
    // counters move together.
    EXPECT_EQ(setting(second.pdev(), kInstructionPage), 0);
    ASSERT_TRUE(endDoc(second));
    const Bytes bytes = journalBytes(fileMode());
    expectGoldenJournal("three_pages_reset", bytes);

    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes);
    ASSERT_TRUE(tail.has_value());
    ASSERT_EQ(tail->pages.size(), 3u);
    // Page 1 matches the header, page 2 brings the landscape DEVMODE, and page 3 has nothing new
    // to record after page 2.
    EXPECT_FALSE(tail->pages[0].devmode.has_value());
    ASSERT_TRUE(tail->pages[1].devmode.has_value());
    EXPECT_FALSE(tail->pages[2].devmode.has_value());
    const Bytes& changed = tail->pages[1].devmode->devmode;
    EXPECT_TRUE(journal::carriesPlaybackMarker(changed));
    EXPECT_EQ(ds::loadAt<SHORT>(changed.data(), offsetof(DEVMODEW, dmOrientation)), DMORIENT_LANDSCAPE);
    for (WORD page = 0; page < 3; ++page) {
        EXPECT_EQ(tail->pages[page].entry.pageNumber, page + 1);
        EXPECT_EQ(tail->pages[page].entry.orientation, page == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        EXPECT_EQ(tail->pages[page].entry.pageBytes, 1u);
    }
    // One header and three end records; the page DEVMODE is found through the directory and not in
    // the walk.
    EXPECT_EQ(walk(bytes).size(), 4u);
    disableJob(second);
    disableJob(first);
}

// Escapes that arrive before the journal exists are queued in the job state, then written as a
// block in the header. The order, the empty escape and the raw entry all have to survive the trip.
TEST_P(DocumentRecording, TheEscapesBeforeTheFirstPageEndInTheHeader) {
    RecordedJob job = startJob(fileMode());
    ASSERT_NE(job.state(), nullptr);
    const Bytes data = {1, 2, 3};
    // A font captured before the first page: its DOWNLOADFACE entry announces the raw record after it.
    journal::Font font;
    font.head.familyChars = 5;
    font.family = u"Arial";
    // 64 bytes is only room to write in; the record is cut to what the writer used, because its
    // exact size is announced in the entry before it.
    Bytes fontRecord(64);
    journal::ByteWriter out(fontRecord);
    ASSERT_TRUE(journal::writeRecord(out, font));
    fontRecord.resize(out.position());
    Bytes announce(12);
    journal::ByteWriter face(announce);
    journal::writeFixed(face, journal::DownloadFaceData{0, 1, 0, static_cast<DWORD>(fontRecord.size())});
    ASSERT_TRUE(jf::appendEarlyEscape(*job.state(), 4096, nullptr, 0, false));
    ASSERT_TRUE(jf::appendEarlyEscape(*job.state(), 19, data.data(), 3, false));
    ASSERT_TRUE(jf::appendEarlyEscape(*job.state(), journal::kEscapeDownloadFace, announce.data(), 12, false));
    ASSERT_TRUE(jf::appendEarlyEscape(*job.state(), 0, fontRecord.data(), static_cast<DWORD>(fontRecord.size()), true));
    // An ordinary entry costs a 6-byte head plus its data: 6 + 0, 6 + 3 and 6 + 12. A raw entry
    // has no head and adds its own bytes only.
    EXPECT_EQ(job.state()->escapeBlockLength, 6u + 9u + 18u + fontRecord.size());
    ASSERT_TRUE(startDoc(job));
    // Starting the journal by escape writes the header now, with the pass-through flag. The
    // startPage below finds the journal running and must not write a second header.
    ASSERT_TRUE(jf::startJournal(job.pdev(), true));
    // Writing the header empties the queue, so the same escapes can't go out again with a later
    // document.
    EXPECT_EQ(job.state()->earlyEscapes, nullptr);
    EXPECT_EQ(job.state()->escapeBlockLength, 0u);
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));
    const journal::DocumentHeader header = headerOf(journalBytes(fileMode()));
    EXPECT_EQ(header.flags, journal::kHeaderOpenedByPassThrough | journal::kHeaderHidePlayer);
    const std::vector<journal::EscapeBlockEntry> expected = {
        {false, 4096, {}}, {false, 19, data}, {false, journal::kEscapeDownloadFace, announce}, {true, 0, fontRecord}};
    EXPECT_EQ(header.escapes, expected);
    disableJob(job);
}

INSTANTIATE_TEST_SUITE_P(SpoolAndFile, DocumentRecording, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FileMode" : "SpoolMode"; });

class PageRecording : public DocumentTest {};

// A page is opened by its first record and not by startPage. A record made after sendPage
// therefore belongs to the next page, and the startPage that follows must not open another one.
TEST_F(PageRecording, ARecordBetweenSendPageAndStartPageOpensTheNextPage) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    jf::JfJobState& state = *job.state();
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(sendPage(job));
    EXPECT_EQ(state.pageOpen, 0u);
    // Taken before the record is written: this is where page 2 has to begin in the directory.
    const DWORD recordAt = state.journalOffset;
    EXPECT_EQ(drawingRecord(job), 0u);
    EXPECT_EQ(state.pageOpen, 1u);
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));
    const Bytes bytes = journalBytes(false);
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(bytes);
    ASSERT_TRUE(tail.has_value());
    ASSERT_EQ(tail->pages.size(), 2u);
    EXPECT_EQ(tail->pages[1].entry.firstRecord, recordAt);
    // The escape record is a type byte, a 6-byte head and 4 data bytes; the page's end record adds
    // 1, which makes 12.
    EXPECT_EQ(tail->pages[1].entry.pageBytes, 1u + 6u + 4u + 1u);
    const std::vector<Visited> records = walk(bytes);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].page, 2u);
    EXPECT_TRUE(std::holds_alternative<journal::Escape>(records[2].record));
    disableJob(job);
}

// Zero in the job page counter means that it is not counting. Ending a page must leave it there,
// while the physical counter still goes from 1 to 2.
TEST_F(PageRecording, AJobPageCounterAtZeroStaysZero) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    job.state()->jobPage = 0;
    ASSERT_TRUE(sendPage(job));
    EXPECT_EQ(job.state()->jobPage, 0u);
    EXPECT_EQ(job.state()->physicalPage, 2u);
    EXPECT_EQ(setting(job.pdev(), kJobPage), 0);
    EXPECT_EQ(setting(job.pdev(), kPhysicalPage), 2);
    EXPECT_TRUE(endDoc(job));
    disableJob(job);
}

// The length field is 16 bits wide, so at most 65535 / 2 = 32767 characters fit. The last of those
// would be the first half of a surrogate pair, so it is dropped as well: 32766 characters, 65532
// bytes.
TEST_F(PageRecording, AHeaderStringTooLongForItsLengthIsCutAtAWholeCharacter) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    std::u16string name(40000, u'n');
    name[32766] = 0xD83D;  // a surrogate pair across the cut
    name[32767] = 0xDE00;
    ASSERT_TRUE(jf::setJobDatum(*job.state(), jf::kDatumDocumentName, name));
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));
    const journal::DocumentHeader header = headerOf(journalBytes(false));
    EXPECT_EQ(header.strings[journal::kStringDocument].size(), 32766u * 2);
    disableJob(job);
}

// The job is refused at startDoc with the cancel error. That error sticks, so the later calls fail
// too and nothing reaches the spooler.
TEST_F(PageRecording, WithoutAJournalPathTheJobIsCancelled) {
    RecordedJob job = startJob(false, kNupJob, false);
    ASSERT_NE(job.state(), nullptr);
    // Cleared first, so that the error read below can only come from startDoc.
    SetLastError(0);
    EXPECT_FALSE(startDoc(job));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(job.state()->stickyError, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_NE(job.state()->flags & jf::kDocumentCancelled, 0u);
    EXPECT_FALSE(startPage(job));
    EXPECT_FALSE(endDoc(job));
    EXPECT_TRUE(sink_.spooled.empty());
    disableJob(job);
}

// Two documents on one PDEV, without a reset between them: the stamp has to change with the
// document and not with the job.
TEST_F(PageRecording, EachDocumentHasItsOwnStamp) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    ASSERT_TRUE(startDoc(job));
    const DWORD first = job.state()->documentStamp;
    ASSERT_TRUE(endDoc(job));
    ASSERT_TRUE(startDoc(job));
    EXPECT_NE(job.state()->documentStamp, first);
    EXPECT_NE(job.state()->documentStamp, 0u);
    ASSERT_TRUE(endDoc(job));
    disableJob(job);
}

// The second copy keeps the settings a page started with. It is filled with 0xFF at the document's
// end, so old settings can't pass for the start of a later page.
TEST_F(PageRecording, TheSecondSettingsCopyHoldsThePageStartAndIsFilledAtTheEnd) {
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    pscore::PdlPdevPrefix& p = *job.pdev();
    const BYTE* second = jf::secondSettings(p);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(startDoc(job));
    ASSERT_TRUE(startPage(job));
    EXPECT_EQ(std::memcmp(second, p.pDevmode, p.iSettingsSize), 0);
    ASSERT_TRUE(sendPage(job));
    ASSERT_TRUE(endDoc(job));
    EXPECT_EQ(Bytes(second, second + p.iSettingsSize), Bytes(p.iSettingsSize, 0xFF));
    disableJob(job);
}

// The page's paper and orientation in its directory entry, with a
// FinishingModelTable of the test's own and kind 24 answered by a script.
LONG bookletPaperAnswer = 0;
// Stands in for the host's query callback. It answers kind 24 only, and puts the value in the
// block's third DWORD. A script value of 0 returns 0, which the caller sees as no answer.
LONG answerBookletPaper(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void* block) noexcept {
    if (kind != 24 || bookletPaperAnswer == 0) return 0;
    static_cast<DWORD*>(block)[2] = static_cast<DWORD>(bookletPaperAnswer);
    return 1;
}

// One layout with the paper and orientation its directory entry should carry. When pagePaper is
// false, the expected paper follows from booklet and remapped.
struct PaperCase {
    const char* name;
    WORD booklet;
    bool scaled;
    WORD layoutMode;
    LONG answer;  // kind 24's value; 0: no answer
    bool remapped;  // the remap list holds the page's paper
    bool pagePaper;  // the entry's paper is the page paper getter's
    WORD orientation;
};

class PagePaper : public PageRecording, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PagePaper, TheDirectoryEntryCarriesTheLaidOutPaper) {
    const PaperCase& c = GetParam();
    RecordedJob job = startJob(false);
    ASSERT_NE(job.state(), nullptr);
    pscore::PdlPdevPrefix& p = *job.pdev();
    const WORD paper = ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmPaperSize));
    ASSERT_EQ(ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmOrientation)), DMORIENT_PORTRAIT);
    const ds::FinishingModelTable* shipped = jf::finishingModel(host_);
    ASSERT_NE(shipped, nullptr);
    // A copy of the shipped table, so that only the remap list differs and the shared table stays
    // untouched.
    ds::FinishingModelTable own = *shipped;
    // Both lists end with the 0xFFFF entry. The first turns the page's portrait paper into paper
    // 70 in landscape; the second is keyed to another paper number and never matches.
    const ds::PaperRemapEntry remap[] = {{paper, DMORIENT_PORTRAIT, 70, DMORIENT_LANDSCAPE}, {0xFFFF, 0, 0, 0}};
    const ds::PaperRemapEntry other[] = {{static_cast<WORD>(paper + 1), DMORIENT_PORTRAIT, 70, 1}, {0xFFFF, 0, 0, 0}};
    own.paperRemap = c.remapped ? remap : other;
    journal::JobFinishingConfig& config = job.state()->config;
    config.setWord(journal::cfg::kBooklet, c.booklet);
    config.setFlag(journal::kFlagScaledLayout, c.scaled);
    config.setWord(journal::cfg::kLayoutMode, c.layoutMode);
    const WORD pagePaper = jf::FinishingSettings(*host_, own, p.pDevmode).pagePaper(c.layoutMode);
    // If the page paper were 70 too, the test could not tell a remapped paper from the page paper.
    ASSERT_NE(pagePaper, 70);
    bookletPaperAnswer = c.answer;
    const void* installedTable = host_->pFinishingModel;
    const ds::HostCallback installedQuery = host_->pfnRenderQuery;
    host_->pFinishingModel = &own;
    host_->pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&answerBookletPaper);
    // These are EXPECTs on purpose: a failed ASSERT would leave the function before the host gets
    // its own table and callback back, and the host would keep a pointer to a local.
    EXPECT_TRUE(startDoc(job));
    EXPECT_TRUE(startPage(job));
    EXPECT_TRUE(sendPage(job));
    EXPECT_TRUE(endDoc(job));
    host_->pFinishingModel = installedTable;
    host_->pfnRenderQuery = installedQuery;
    const std::optional<journal::JournalTail> tail = journal::readJournalTail(journalBytes(false));
    ASSERT_TRUE(tail.has_value());
    const journal::PageEntry& entry = tail->pages.at(0).entry;
    // The page paper wins, then paper 70 for a booklet found in the list; otherwise the paper
    // stays as the DEVMODE has it.
    const WORD expected = c.pagePaper ? pagePaper : c.booklet && c.remapped ? 70 : paper;
    EXPECT_EQ(entry.paperSize, expected);
    EXPECT_EQ(entry.orientation, c.orientation);
    disableJob(job);
}

// The two scaled booklets in the remap list differ only in the answer: with 1 the entry has the
// page paper, with 0 it has paper 70. The last row has a matching list too, but without a booklet
// or scaling it keeps its paper.
const PaperCase kPaperCases[] = {
    {"BookletRemapped", 1, false, 1, 0, true, false, DMORIENT_LANDSCAPE},
    {"BookletNotInTheList", 1, false, 1, 0, false, false, DMORIENT_PORTRAIT},
    {"ScaledBookletTurnsThePage", 1, true, 2, 0, false, false, DMORIENT_LANDSCAPE},
    {"ScaledBookletRemappedToThePagePaper", 1, true, 2, 1, true, true, DMORIENT_LANDSCAPE},
    {"ScaledBookletWithAZeroAnswer", 1, true, 2, 0, true, false, DMORIENT_LANDSCAPE},
    {"FitToPageTakesThePagePaper", 0, true, 2, 0, true, true, DMORIENT_PORTRAIT},
    {"NupKeepsThePaper", 0, false, 3, 0, true, false, DMORIENT_PORTRAIT},
};
INSTANTIATE_TEST_SUITE_P(Layouts, PagePaper, ::testing::ValuesIn(kPaperCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
