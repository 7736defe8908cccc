/*
 * Runs whole documents through the StartDoc, StartPage, SendPage and EndDoc slots on a JobPdev and
 * checks what comes out. Three traces are compared: the event numbers in the order they ran, the
 * printed text, where each event leaves its number in brackets, and the calls made to the output
 * hooks. Settings are changed by id before the step that reads them, and the last tests make the
 * hooks module fail to load.
 */
#include "jobctl/job_control.h"
#include "jobctl/job_test_pdev.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <win/errors.h>

namespace pscore {
namespace {

using testing::JobPdev;

using Events = std::vector<DWORD>;

// Ids for job.store. The macro and overlay ids are the ones templatesNeedHooks reads; the output
// destination decides epsOutput.
constexpr INT kMacroId = 1028, kMacroMode = 1029, kOutputDestination = 1036, kOverlayAsForm = 3204;

// The header waits for the first page, so EndDoc finds no setup sent and skips both the trailer
// and the job end. The hooks are bound at StartDoc all the same and see a complete, empty job.
TEST(JobControl, DocumentWithoutPagesWritesNothing) {
    JobPdev job;
    EXPECT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Empty"), 5));
    EXPECT_TRUE(pdlEndDoc(&job.surface, 0));
    EXPECT_EQ(job.printed(), "");
    EXPECT_TRUE(job.wire.printerBuffers.empty());
    EXPECT_TRUE(job.wire.hookBuffers.empty());
    EXPECT_TRUE(job.jobEvents.events.empty());
    EXPECT_EQ(job.wire.hookCalls, (std::vector<std::string>{"StartDoc 5", "EndDoc", "Close"}));
}

TEST(JobControl, HeaderAtFirstPageThenPagesThenTrailer) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Two pages"), 9));
    EXPECT_EQ(job.printed(), "") << "nothing is written at StartDoc";
    ASSERT_TRUE(pdlStartPage(&job.surface));
    // The first three events belong to the document setup; 2 and 32772 begin the page and are all
    // that a later page runs.
    EXPECT_EQ(job.jobEvents.events, (Events{32770, 32769, 0, 2, 32772}));
    EXPECT_EQ(job.pdev->fPageOpen, 1);
    ASSERT_TRUE(pdlWriteString(job.pdev, "page one\n", kModeGenerator));
    ASSERT_TRUE(pdlSendPage(&job.surface));
    EXPECT_EQ(job.pdev->fPageOpen, 0);
    // Clears only the event list, so that the next check sees the second page alone; the printed
    // text keeps growing until the end of the test.
    job.jobEvents.events.clear();
    ASSERT_TRUE(pdlStartPage(&job.surface));
    EXPECT_EQ(job.jobEvents.events, (Events{2, 32772})) << "a later page writes no header";
    ASSERT_TRUE(pdlSendPage(&job.surface));
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    // Each page ends with the N-up flag, then 32773 and 3. Events 1 and 32771 come from EndDoc,
    // the trailer before the job end.
    EXPECT_EQ(job.printed(),
              "[32770][32769][0][2][32772]page one\n/fNUpDone 1 def\r\n[32773][3]"
              "[2][32772]/fNUpDone 1 def\r\n[32773][3][1][32771]");
    EXPECT_EQ(job.wire.hookCalls, (std::vector<std::string>{"StartDoc 9", "StartPage", "EndPage", "StartPage",
                                                            "EndPage", "EndDoc", "Close"}));
}

TEST(JobControl, CountersFollowThePagesAndMirrorIntoSettings) {
    JobPdev job;
    EXPECT_EQ(job.stored(3109), 1);
    EXPECT_EQ(job.stored(3111), 1);
    EXPECT_EQ(job.stored(3114), 1);
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(pdlStartPage(&job.surface));
        ASSERT_TRUE(pdlSendPage(&job.surface));
    }
    // The counts hold finished pages, here 3, while iPhysicalPage and the stored settings hold the
    // number of the next page: they start at 1 and three pages bring them to 4.
    EXPECT_EQ(job.pdev->prefix.iPageCount, 3);
    EXPECT_EQ(job.pdev->iPagesEmitted, 3);
    EXPECT_EQ(job.pdev->iApplicationPage, 3);
    EXPECT_EQ(job.pdev->iPhysicalPage, 4);
    EXPECT_EQ(job.stored(3109), 4);
    EXPECT_EQ(job.stored(3111), 4);
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    // A new document starts its own page ordinal; the page numbers run on until the next enable.
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 2));
    EXPECT_EQ(job.pdev->iPagesEmitted, 0);
    EXPECT_EQ(job.pdev->prefix.iPageCount, 0);
    pdlResetPageCounters(job.pdev);
    EXPECT_EQ(job.pdev->iSavedJobPage, -1);
    EXPECT_EQ(job.stored(3109), 1);
    EXPECT_EQ(job.stored(3107), 0);
}

TEST(JobControl, SecondCopyTakesThePageSettingsAndIsClearedAtEndDoc) {
    JobPdev job;
    // The second copy lies directly behind the live settings, so this size is both its length and
    // its offset.
    DWORD size = job.pdev->prefix.iSettingsSize;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    EXPECT_EQ(std::memcmp(job.live(), job.second(), size), 0) << "flag A copies at StartDoc";
    // Makes the two copies differ, so that the match after StartPage can only come from a new
    // copy.
    job.store(1002, 7);
    ASSERT_TRUE(pdlStartPage(&job.surface));
    EXPECT_EQ(std::memcmp(job.live(), job.second(), size), 0) << "and at each page begin";
    ASSERT_TRUE(pdlSendPage(&job.surface));
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    // The first and the last byte together show that the fill covers the copy from end to end.
    EXPECT_EQ(job.second()[0], 0xFF);
    EXPECT_EQ(job.second()[size - 1], 0xFF);
}

// With ED_ABORTDOC the trailer does not end the page text, so 32773 is missing from the output,
// and the hooks get Abort in place of EndPage and EndDoc.
TEST(JobControl, AbortStillWritesTheTrailerAndAbortsTheHooks) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 3));
    ASSERT_TRUE(pdlStartPage(&job.surface));
    ASSERT_TRUE(pdlEndDoc(&job.surface, ED_ABORTDOC));
    // The open page is finished as a partial sheet: a forced showpage, then the sheet end.
    EXPECT_EQ(job.printed(), "[32770][32769][0][2][32772]/fNUpDone 1 def\r\nshowpage\n[3][1][32771]");
    EXPECT_EQ(job.wire.hookCalls, (std::vector<std::string>{"StartDoc 3", "StartPage", "Abort", "Close"}));
}

// EPS output holds one page: the second StartPage and SendPage succeed but run no events. The
// showpage before the trailer is written by EndDoc, which adds it for EPS output even when no
// sheet is left partial.
TEST(JobControl, EpsOutputClosesThePageAfterTheFirst) {
    JobPdev job;
    job.store(kOutputDestination, 1);  // stored 1 reads as destination 2
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    ASSERT_TRUE(pdlStartPage(&job.surface));
    ASSERT_TRUE(pdlSendPage(&job.surface));
    job.jobEvents.events.clear();
    ASSERT_TRUE(pdlStartPage(&job.surface));
    ASSERT_TRUE(pdlSendPage(&job.surface));
    EXPECT_TRUE(job.jobEvents.events.empty()) << "no page setup or page text for a second EPS page";
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    EXPECT_EQ(job.printed(),
              "[32770][0]/showpage {} def\n0 0 moveto\n[2][32772]/fNUpDone 1 def\r\n[32773][3]showpage\n[1][32771]");
}

TEST(JobControl, ResetDuringTheDocumentKeepsTheJob) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Kept"), 4));
    ASSERT_TRUE(pdlStartPage(&job.surface));
    ASSERT_TRUE(pdlSendPage(&job.surface));
    // As after a reset inside the document: the record carries the job over.
    job.pdev->flags |= kJobResetInDocument;
    // With the reset flag set, StartDoc keeps the title, the page count and the hooks of job 4;
    // the new name and job id have no effect.
    ASSERT_TRUE(pdlStartDoc(&job.surface, const_cast<LPWSTR>(u"Other"), 5));
    EXPECT_EQ(job.pdev->iPagesEmitted, 1);
    EXPECT_STREQ(job.pdev->prefix.szTitle, "Kept");
    job.jobEvents.events.clear();
    ASSERT_TRUE(pdlStartPage(&job.surface));
    // No header events: the document setup went out before the reset and is not sent again.
    EXPECT_EQ(job.jobEvents.events, (Events{2, 32772}));
    EXPECT_EQ(job.pdev->flags & kJobResetInDocument, 0u) << "cleared when output next begins";
    ASSERT_TRUE(pdlSendPage(&job.surface));
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    EXPECT_EQ(job.wire.hookCalls.front(), "StartDoc 4");
    EXPECT_EQ(std::count(job.wire.hookCalls.begin(), job.wire.hookCalls.end(), "StartDoc 5"), 0);
}

// Leaves a mark in the output, so that the test can see whether the return ran and that it came
// after the sheet end.
BOOL testReturnToDocumentDevice(PdlPdev* pdev) noexcept { return pdlWriteString(pdev, "[return]", kModeGenerator); }

// Pages compare their setup with the document's, the first page's settings:
// a page inside its own save gets the document's device back from its
// restore, any other sheet returns to it at its end.
TEST(JobControl, EveryPageStartsFromTheDocumentsDevice) {
    constexpr INT kDsc = 1103, kPerPage = 1107, kPaperSize = 1002;
    // pagesInOwnSave holds for the last two rows, by fDSC above 1 or by fPerPage, and their sheets
    // end without the return. fDSC 1 alone is not enough.
    struct Case {
        LONG dsc, perPage;
        const char* sheetEnd;
    } cases[] = {{0, 0, "[3][return]"}, {1, 0, "[3][return]"}, {2, 0, "[3]"}, {1, 1, "[3]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fDSC " << c.dsc << " fPerPage " << c.perPage);
        JobPdev job;
        // Changes one entry in a copy of the bound table, because a table with an entry missing is
        // refused at the binding.
        JobControlServices services = pdlJobControlServices();
        services.returnToDocumentDevice = testReturnToDocumentDevice;
        pdlSetJobControlServices(services);
        job.store(kDsc, c.dsc);
        job.store(kPerPage, c.perPage);
        const DWORD size = job.pdev->prefix.iSettingsSize;
        ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
        ASSERT_TRUE(pdlStartPage(&job.surface));
        ASSERT_TRUE(pdlSendPage(&job.surface));
        // Taken after the first page, whose settings are the document's. The paper size stored
        // next changes the live settings only, so a copy made at the second page would show up in
        // the comparison.
        std::vector<BYTE> document(job.second(), job.second() + size);
        job.store(kPaperSize, 9);
        ASSERT_TRUE(pdlStartPage(&job.surface));
        EXPECT_EQ(std::memcmp(job.second(), document.data(), size), 0) << "the second copy stays the document's";
        ASSERT_TRUE(pdlSendPage(&job.surface));
        ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
        const std::string sheet = std::string("/fNUpDone 1 def\r\n[32773]") + c.sheetEnd;
        EXPECT_EQ(job.printed(), "[32770][32769][0][2][32772]" + sheet + "[2][32772]" + sheet + "[1][32771]");
    }
}

TEST(JobControl, FirstWriteOfAStartedPageBeginsIt) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    ASSERT_TRUE(pdlStartPage(&job.surface));
    // One full page goes first, so the header is out of the way and the write below runs only the
    // two page events.
    ASSERT_TRUE(pdlSendPage(&job.surface));
    job.jobEvents.events.clear();
    // A page GDI started on a record that has not begun it (as after a reset):
    // the output core's first write begins it through pfnBeginPage.
    ASSERT_EQ(job.pdev->pfnBeginPage, &pdlBeginPage);
    ASSERT_TRUE(pdlWriteString(job.pdev, "drawing\n", kModeGenerator));
    EXPECT_EQ(job.jobEvents.events, (Events{2, 32772}));
    ASSERT_TRUE(pdlWriteString(job.pdev, "more\n", kModeGenerator));
    EXPECT_EQ(job.jobEvents.events.size(), 2u) << "begun once";
    ASSERT_TRUE(pdlSendPage(&job.surface));
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    // Searches for the second page's part alone, since the header and the first page stand before
    // it.
    EXPECT_NE(job.printed().find("[2][32772]drawing\nmore\n/fNUpDone 1 def\r\n"), std::string::npos) << job.printed();
}

// Drawing after the last SendPage begins a page no SendPage ends: EndDoc
// ends it whole, its page and sheet end programs before the trailer, and
// counts it; the hooks saw no page start, so they get no page end.
TEST(JobControl, EndDocEndsAPageDrawnAfterTheLastSendPage) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    ASSERT_TRUE(pdlStartPage(&job.surface));
    ASSERT_TRUE(pdlSendPage(&job.surface));
    ASSERT_TRUE(pdlWriteString(job.pdev, "late\n", kModeGenerator));
    // Not an abort, so EndDoc ends the late page through endPageText and 32773 appears, unlike in
    // the abort test.
    ASSERT_TRUE(pdlEndDoc(&job.surface, 0));
    EXPECT_EQ(job.printed(),
              "[32770][32769][0][2][32772]/fNUpDone 1 def\r\n[32773][3]"
              "[2][32772]late\n/fNUpDone 1 def\r\n[32773][3][1][32771]");
    // The stored number starts at 1 and each ended page adds one: 1 + 2 = 3.
    EXPECT_EQ(job.stored(3111), 3) << "two pages counted";
    EXPECT_EQ(job.wire.hookCalls,
              (std::vector<std::string>{"StartDoc 1", "StartPage", "EndPage", "EndDoc", "Close"}));
}

TEST(JobControl, NoOutputFailsThePage) {
    JobPdev job;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    // Set after StartDoc, so that the refusal is the page begin's own; it comes before any event
    // runs.
    job.pdev->flags |= kJobNoOutput;
    EXPECT_FALSE(pdlStartPage(&job.surface));
    EXPECT_EQ(job.pdev->fPageOpen, 0);
    EXPECT_TRUE(job.jobEvents.events.empty());
}

// StartDoc runs no event and still succeeds; the failure first shows when StartPage sends the
// header.
TEST(JobControl, FailedHeaderFailsStartPage) {
    JobPdev job;
    job.jobEvents.failEvents = true;
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    EXPECT_FALSE(pdlStartPage(&job.surface));
}

TEST(JobControl, SlotsRefuseASurfaceWithoutPdev) {
    // Zeroed, so its dhpdev is null. The slots have to refuse this as well as a null surface.
    SURFOBJ none{};
    // Clears the last error, so that the code checked below must come from the call.
    SetLastError(0);
    EXPECT_FALSE(pdlStartDoc(&none, nullptr, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(pdlStartPage(nullptr));
    EXPECT_FALSE(pdlSendPage(&none));
    EXPECT_FALSE(pdlEndDoc(&none, 0));
}

// The hooks module cannot be bound: documents whose templates need it fail
// at their first page, others print as a plain stream.
struct LackingHooksCase {
    const char* name;
    // An id of 0 stores nothing and leaves the settings as JobPdev made them.
    INT id;
    LONG value;
    bool refused;
};

// The refused rows take the three conditions of templatesNeedHooks one at a time: mode 1, a form
// setting other than 0, and a macro id while the mode is 0.
constexpr LackingHooksCase kLackingHooksCases[] = {
    {"plain document prints", 0, 0, false},
    {"capture of an overlay", kMacroMode, 1, true},
    {"overlay sent as a form", kOverlayAsForm, 1, true},
    {"overlay inserted on each page", kMacroId, 3, true},
};

class LackingHooks : public ::testing::TestWithParam<LackingHooksCase> {};

TEST_P(LackingHooks, FirstPageFailsOnlyWhenTheTemplatesNeedThem) {
    const LackingHooksCase& c = GetParam();
    JobPdev job;
    // Has to be set before StartDoc, which does the binding. StartDoc still answers TRUE, and the
    // refusal waits for the first page.
    job.wire.loadFails = true;
    if (c.id) job.store(c.id, c.value);
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 1));
    SetLastError(0);
    BOOL started = pdlStartPage(&job.surface);
    if (!c.refused) {
        EXPECT_TRUE(started);
        EXPECT_TRUE(pdlSendPage(&job.surface));
        EXPECT_TRUE(pdlEndDoc(&job.surface, 0));
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(job.printed().rfind("[32770]", 0), 0u) << "the plain stream carries the job";
        EXPECT_TRUE(job.wire.hookBuffers.empty());
        return;
    }
    EXPECT_FALSE(started);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The refusal lasts for the whole document: writes, page calls and EndDoc all fail. EndDoc
    // then clears it, which lets the document below print.
    EXPECT_FALSE(pdlWriteString(job.pdev, "drawing\n", kModeGenerator));
    EXPECT_FALSE(pdlSendPage(&job.surface));
    EXPECT_FALSE(pdlStartPage(&job.surface));
    EXPECT_FALSE(pdlEndDoc(&job.surface, 0));
    EXPECT_EQ(job.printed(), "") << "nothing of the document goes out";
    EXPECT_TRUE(job.jobEvents.events.empty());
    // The next document binds again.
    job.wire.loadFails = false;
    // Puts the setting back to 0, so the next document is a plain one.
    job.store(c.id, 0);
    ASSERT_TRUE(pdlStartDoc(&job.surface, nullptr, 2));
    EXPECT_TRUE(pdlStartPage(&job.surface));
    EXPECT_TRUE(pdlSendPage(&job.surface));
    EXPECT_TRUE(pdlEndDoc(&job.surface, 0));
    EXPECT_FALSE(job.printed().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, LackingHooks, ::testing::ValuesIn(kLackingHooksCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names: "capture of an overlay" becomes "capture_of_an_overlay".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace pscore
