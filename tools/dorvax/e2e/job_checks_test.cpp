// The batch runner of the end-to-end tests on small jobs of known outcome.
#include "job_checks.h"

#include <zlib.h>

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace dorvax::e2e {
namespace {

// A job of `pages` pages of width x height points, then `tail`.
std::string job(int pages, int width, int height, const std::string& tail = "") {
    // The page size is set once, ahead of the loop, so every page of the job shares it.
    std::string text = "%!PS-Adobe-3.0\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) +
                       "] >> setpagedevice\n";
    // Each showpage ends one page, so a run that gets through this text reports `pages` sizes.
    // With 0 pages only the page size request comes before the tail.
    for (int i = 0; i < pages; ++i) text += "newpath 10 10 moveto 20 20 lineto stroke showpage\n";
    // The tail runs after the last showpage, so an error in it comes when all the pages have
    // already ended. It must close its own last line, or "%%EOF" would not start a line.
    return text + tail + "%%EOF\n";
}

using Sizes = std::vector<std::pair<int, int>>;

// GoogleTest builds a new fixture object for each test, so every test has a machine root of its
// own to hold its Ghostscript scratch files.
class GhostscriptJobs : public ::testing::Test {
protected:
    std::filesystem::path scratch() const { return root.path(); }
    dxtest::MachineRoot root;
};

TEST_F(GhostscriptJobs, EachRunHasItsOwnPagesAndBothVariantsRun) {
    // The jobs differ in both page count and page size, so a page counted to the wrong run shows
    // up as a wrong list rather than passing by chance.
    JobBatch batch = ghostscriptJobs({job(1, 612, 792), job(2, 420, 596)}, scratch());
    EXPECT_EQ(batch.status, 0) << batch.output;
    // An assertion that ends the test, because the loops below index into jobs.
    ASSERT_EQ(batch.jobs.size(), 2u);
    for (const Rendering* run : {&batch.jobs[0].plain, &batch.jobs[0].handled}) {
        EXPECT_EQ(run->status, 0) << run->output;
        // The extra parentheses keep the macro from splitting its argument at the commas inside
        // the braces.
        EXPECT_EQ(run->pageSizes, (Sizes{{612, 792}}));
    }
    for (const Rendering* run : {&batch.jobs[1].plain, &batch.jobs[1].handled}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(run->pageSizes, (Sizes{{420, 596}, {420, 596}}));
    }
}

// An error ends its run only; what the run defined is gone for the next.
TEST_F(GhostscriptJobs, AnErrorIsReportedInItsRunAndLeavesNothingBehind) {
    // The entry goes into userdict before the undefined name raises the error, so the run fails
    // with something left to undo.
    const std::string leaks = "userdict /dxLeak true put\nnosuchname\n";
    // If the entry were still there, this would execute `leaked`, itself an undefined name, and
    // the second job's run would end with status 1.
    const std::string checksLeak = "userdict /dxLeak known {leaked} if\n";
    JobBatch batch = ghostscriptJobs({job(1, 612, 792, leaks), job(1, 612, 792, checksLeak)}, scratch());
    // A failed run does not fail the batch: the process goes on to the later runs and still exits
    // with 0.
    EXPECT_EQ(batch.status, 0) << batch.output;
    ASSERT_EQ(batch.jobs.size(), 2u);
    for (const Rendering* run : {&batch.jobs[0].plain, &batch.jobs[0].handled}) {
        EXPECT_EQ(run->status, 1);
        EXPECT_TRUE(run->errorReported());
        EXPECT_NE(run->output.find("Error: /undefined"), std::string::npos) << run->output;
        EXPECT_EQ(run->pageSizes.size(), 1u) << "the page before the error";
    }
    for (const Rendering* run : {&batch.jobs[1].plain, &batch.jobs[1].handled}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_FALSE(run->errorReported());
    }
}

// The job's error handler call is left out of the plain run only.
TEST_F(GhostscriptJobs, OnlyTheHandledRunCallsTheErrorHandler) {
    // The handler's body is an undefined name, so defining it is harmless and only calling it
    // raises an error. `where` leaves the dictionary it found on the stack, hence the pop before
    // the call.
    const std::string handler = "/ErrHandler {brokenhandler} def\n/ErrHandler where {pop ErrHandler} if\n";
    JobBatch batch = ghostscriptJobs({job(1, 612, 792, handler)}, scratch());
    ASSERT_EQ(batch.jobs.size(), 1u);
    EXPECT_EQ(batch.jobs[0].plain.status, 0) << batch.jobs[0].plain.output;
    EXPECT_EQ(batch.jobs[0].handled.status, 1);
    EXPECT_NE(batch.jobs[0].handled.output.find("Error: /undefined"), std::string::npos);
}

// A job that ends the interpreter leaves its own and every later run unended.
TEST_F(GhostscriptJobs, RunsThatNeverEndedAnswerMinusOne) {
    // Job 0 finishes both its runs before job 1 starts. The quit in job 1's plain run then stops
    // the process, so its handled run and both runs of job 2 never begin.
    JobBatch batch = ghostscriptJobs({job(1, 612, 792), job(0, 612, 792, "quit\n"), job(1, 612, 792)}, scratch());
    // Jobs that were never reached still have their entry, so results keep the index of the job
    // they belong to.
    ASSERT_EQ(batch.jobs.size(), 3u);
    EXPECT_EQ(batch.jobs[0].handled.status, 0);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(batch.jobs[i].plain.status, -1) << i;
        EXPECT_EQ(batch.jobs[i].handled.status, -1) << i;
    }
}

// Line numbers in the faults count from 1 over the whole text. A bracket left open to the end is
// reported without a line, after the faults met on the way. An (atend) promise belongs to its
// page: the next "%%Page:" or the end of the text breaks it, and a later page's list cannot keep
// it.
TEST(DscBracketFaults, BracketsAndPagePromises) {
    struct Case {
        const char* job;
        std::vector<std::string> faults;
    } cases[] = {
        {"%!PS-Adobe-3.0\n%%BeginResource: procset A\n%%EndResource\n%%EndProlog\n%%Page: 1 1\n%%Trailer\n", {}},
        {"%!PS-Adobe-3.0\n%%BeginResource: procset A\n%%EndProlog\n",
         {"%%EndProlog inside %%BeginResource (line 3)", "%%BeginResource never ended"}},
        {"%!PS-Adobe-3.0\n%%EndResource\n", {"%%EndResource without its %%BeginResource (line 2)"}},
        {"%!PS-Adobe-3.0\n%%EndProlog\n%%Page: 1 1\n%%BeginDocument: eps\n%!PS-Adobe-3.0 EPSF-3.0\n%%EndComments\n"
         "%%EndDocument\n%%Trailer\n",
         {}},
        {"%!PS-Adobe-3.0\n%%EndProlog\n%%BeginDocument: eps\n%%Page: 1 1\n%%EndDocument\n",
         {"%%Page: 1 1 inside %%BeginDocument (line 4)"}},
        {"%%Page: 1 1\n%%PageResources: (atend)\n%%PageTrailer\n%%PageResources: procset A\n"
         "%%Page: 2 2\n%%PageResources: (atend)\n%%PageTrailer\n%%PageResources: procset A\n%%Trailer\n",
         {}},
        {"%%Page: 1 1\n%%PageResources: (atend)\n%%Page: 2 2\n%%PageResources: (atend)\n%%PageTrailer\n",
         {"%%PageResources: (atend) without its list in a %%PageTrailer (line 2)",
          "%%PageResources: (atend) without its list in a %%PageTrailer (line 4)"}},
        // A list before the page trailer does not keep the promise.
        {"%%Page: 1 1\n%%PageResources: (atend)\n%%PageResources: procset A\n%%PageTrailer\n%%Trailer\n",
         {"%%PageResources: (atend) without its list in a %%PageTrailer (line 2)"}},
    };
    // The whole list is compared, so an extra fault, a different order or a changed wording fails
    // the case too.
    for (const Case& c : cases) EXPECT_EQ(dscBracketFaults(c.job), c.faults) << c.job;
}

// The structure a DSC reader relies on beyond the brackets: comments at
// their lines' starts, supplied lists equal to what the job defines, pages
// naming what they use.
TEST(DscStructureFaults, LinesListsAndPageResources) {
    // The 9 stated bytes are "di", a line feed and "%%Page", so the data holds something like a
    // DSC comment at a line start that must be skipped by count. Font F stands in both supplied
    // lists, as "font F" among the resources and as plain "F" among the fonts.
    const std::string sound =
        "%!PS-Adobe-3.0\n%%DocumentSuppliedResources: (atend)\n%%EndComments\n"
        "%%BeginResource: procset A 1 0\n%%EndResource\n%%EndProlog\n"
        "%%Page: 1 1\n%%PageResources: (atend)\n/F addfontnm tsg\n%%BeginFont: F\n%%EndFont\n"
        "%%BeginData: 9 Binary Bytes\ndi\n%%Page\n%%EndData\n"
        "%%PageTrailer\n%%PageResources: procset A 1 0\n%%+ font F\n"
        "%%Trailer\n%%DocumentNeededResources:\n%%DocumentSuppliedResources: procset A 1 0\n%%+ font F\n"
        "%%DocumentSuppliedFonts:\n%%+ F\n%%EOF\n";
    // Names in a fault are sorted, so F comes before F_000 although it is defined later. A
    // supplied list that the job does not have at all is not compared: several cases define a font
    // without "%%DocumentSuppliedFonts:" and expect no fault for that.
    struct Case {
        std::string job;
        std::vector<std::string> faults;
    } cases[] = {
        {sound, {}},
        {"%!PS-Adobe-3.0\n[0 1] 3 bi %%BeginData: 9 Binary Bytes\nimsk\n",
         {"a DSC comment inside a line: [0 1] 3 bi %%BeginData: 9 Binary Bytes"}},
        {"%!PS-Adobe-3.0\n%%BeginFont: F_000\n%%EndFont\n%%BeginFont: F\n%%EndFont\n%%Trailer\n"
         "%%DocumentSuppliedFonts:\n%%+ F\n",
         {"%%DocumentSuppliedFonts: {F} but the job defines {F, F_000}"}},
        {"%!PS-Adobe-3.0\n%%BeginFont: F\n%%EndFont\n%%Trailer\n%%DocumentSuppliedResources:\n",
         {"%%DocumentSuppliedResources: {} but the job defines {font F}"}},
        // An included document's own resources are not the job's.
        {"%!PS-Adobe-3.0\n%%BeginDocument: eps\n%%BeginFont: E\n%%EndFont\n%%EndDocument\n%%Trailer\n"
         "%%DocumentSuppliedResources:\n",
         {}},
        {"%!PS-Adobe-3.0\n%%Page: 1 1\n%%BeginFont: F\n%%EndFont\n%%PageTrailer\n%%PageResources: procset A\n"
         "%%Trailer\n%%DocumentNeededResources: procset A\n%%DocumentSuppliedResources: font F\n",
         {"%%Page: 1 1 uses font F but its %%PageResources: do not name it"}},
        {"%!PS-Adobe-3.0\n%%Page: 1 1\n%%PageTrailer\n%%PageResources: font G\n%%Trailer\n"
         "%%DocumentNeededResources: procset A\n%%DocumentSuppliedResources:\n",
         {"%%Page: 1 1 names font G, which the job neither supplies nor needs"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dscStructureFaults(c.job), c.faults) << c.job;
}

// A Flate stretch reads as its text; the data of a stated length not at all.
TEST(DscStructureFaults, CompressedStretchesReadAsTheirText) {
    const std::string page = "%%BeginFont: F\n%%EndFont\n";
    // compress needs room for its worst case, which compressBound gives; the result may be longer
    // than so short an input.
    std::string packed(compressBound(page.size()), '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    uLongf size = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(page.data()),
                       page.size()),
              Z_OK);
    // Drops the unused end of the buffer, whose zero bytes would otherwise follow the stream into
    // the job and into the ASCII85 groups.
    packed.resize(size);
    const std::string job = "%!PS-Adobe-3.0\n\ncurrentfile /FlateDecode filter cvx exec\n" + packed +
                            "\n%%Trailer\n%%DocumentSuppliedFonts:\n";
    EXPECT_NE(dscReadableText(job).find("\n%%BeginFont: F\n"), std::string::npos);
    // The font is defined only inside the compressed stretch and the supplied list is empty, so
    // this fault can appear only if the stretch was decoded.
    EXPECT_EQ(dscStructureFaults(job), std::vector<std::string>{"%%DocumentSuppliedFonts: {} but the job defines {F}"});
    // The same stretch in ASCII85, as the ASCII protocol sends it.
    std::string ascii;
    // ASCII85 takes four bytes as one big-endian number and writes it as five base-85 digits
    // counted from '!'.
    for (std::size_t i = 0; i < packed.size(); i += 4) {
        unsigned long long group = 0;
        const std::size_t n = std::min<std::size_t>(4, packed.size() - i);
        // A short last group is filled up with zero bytes. The cast keeps bytes above 127 from
        // being sign-extended over the rest of the group.
        for (std::size_t k = 0; k < 4; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(packed[i + k]) : 0);
        char digits[5];
        // Digits come out lowest first, so they are filled in from the back.
        for (int k = 4; k >= 0; --k, group /= 85) digits[k] = static_cast<char>('!' + group % 85);
        // A group of n bytes needs n + 1 digits. A single last byte 1 gives 16777216, with digits
        // 0, 27, 27, 9, 1, of which "!<" is written.
        ascii.append(digits, n + 1);
    }
    // The filters are named in decoding order, ASCII85 first and Flate on its output; "~>" marks
    // the end of the ASCII85 data.
    const std::string asciiJob = "%!PS-Adobe-3.0\n\ncurrentfile /ASCII85Decode filter /FlateDecode filter cvx exec\n" +
                                 ascii + "~>\n%%Trailer\n%%DocumentSuppliedFonts:\n";
    EXPECT_EQ(dscStructureFaults(asciiJob),
              std::vector<std::string>{"%%DocumentSuppliedFonts: {} but the job defines {F}"});
}

}  // namespace
}  // namespace dorvax::e2e
