// The batch runner of the end-to-end tests on small jobs of known outcome.
#include "job_checks.h"

#include <dxtest/root.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace dorvax::e2e {
namespace {

// A job of `pages` pages of width x height points, then `tail`.
std::string job(int pages, int width, int height, const std::string& tail = "") {
    std::string text = "%!PS-Adobe-3.0\n<< /PageSize [" + std::to_string(width) + " " + std::to_string(height) +
                       "] >> setpagedevice\n";
    for (int i = 0; i < pages; ++i) text += "newpath 10 10 moveto 20 20 lineto stroke showpage\n";
    return text + tail + "%%EOF\n";
}

using Sizes = std::vector<std::pair<int, int>>;

class GhostscriptJobs : public ::testing::Test {
protected:
    std::filesystem::path scratch() const { return root.path(); }
    dxtest::MachineRoot root;
};

TEST_F(GhostscriptJobs, EachRunHasItsOwnPagesAndBothVariantsRun) {
    JobBatch batch = ghostscriptJobs({job(1, 612, 792), job(2, 420, 596)}, scratch());
    EXPECT_EQ(batch.status, 0) << batch.output;
    ASSERT_EQ(batch.jobs.size(), 2u);
    for (const Rendering* run : {&batch.jobs[0].plain, &batch.jobs[0].handled}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(run->pageSizes, (Sizes{{612, 792}}));
    }
    for (const Rendering* run : {&batch.jobs[1].plain, &batch.jobs[1].handled}) {
        EXPECT_EQ(run->status, 0) << run->output;
        EXPECT_EQ(run->pageSizes, (Sizes{{420, 596}, {420, 596}}));
    }
}

// An error ends its run only; what the run defined is gone for the next.
TEST_F(GhostscriptJobs, AnErrorIsReportedInItsRunAndLeavesNothingBehind) {
    const std::string leaks = "userdict /dxLeak true put\nnosuchname\n";
    const std::string checksLeak = "userdict /dxLeak known {leaked} if\n";
    JobBatch batch = ghostscriptJobs({job(1, 612, 792, leaks), job(1, 612, 792, checksLeak)}, scratch());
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
    const std::string handler = "/ErrHandler {brokenhandler} def\n/ErrHandler where {pop ErrHandler} if\n";
    JobBatch batch = ghostscriptJobs({job(1, 612, 792, handler)}, scratch());
    ASSERT_EQ(batch.jobs.size(), 1u);
    EXPECT_EQ(batch.jobs[0].plain.status, 0) << batch.jobs[0].plain.output;
    EXPECT_EQ(batch.jobs[0].handled.status, 1);
    EXPECT_NE(batch.jobs[0].handled.output.find("Error: /undefined"), std::string::npos);
}

// A job that ends the interpreter leaves its own and every later run unended.
TEST_F(GhostscriptJobs, RunsThatNeverEndedAnswerMinusOne) {
    JobBatch batch = ghostscriptJobs({job(1, 612, 792), job(0, 612, 792, "quit\n"), job(1, 612, 792)}, scratch());
    ASSERT_EQ(batch.jobs.size(), 3u);
    EXPECT_EQ(batch.jobs[0].handled.status, 0);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(batch.jobs[i].plain.status, -1) << i;
        EXPECT_EQ(batch.jobs[i].handled.status, -1) << i;
    }
}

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
    for (const Case& c : cases) EXPECT_EQ(dscBracketFaults(c.job), c.faults) << c.job;
}

}  // namespace
}  // namespace dorvax::e2e
