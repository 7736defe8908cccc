// Forked children: their answers, failures and deaths as the parent sees them.
#include "dxtest/child.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>

namespace {

TEST(ChildProcess, AnIntBodyAnswersTheExitCode) {
    // None of these codes is 100, which is kChildFailed and would read as a failed child.
    for (int code : {0, 1, 3, 99}) EXPECT_EQ(dxtest::runInChild([code] { return code; }), code);
}

TEST(ChildProcess, AVoidBodyThatRunsThroughAnswersZero) {
    int ran = 0;
    EXPECT_EQ(dxtest::runInChild([&] {
                  ran = 1;
                  EXPECT_EQ(ran, 1);
              }),
              0);
    EXPECT_EQ(ran, 0) << "the child has its own memory";
}

// The child's failure is printed by the child and reported through its exit code.
TEST(ChildProcess, AFailedCheckOrAnExceptionInTheChildFailsIt) {
    EXPECT_EQ(dxtest::runInChild([] { ADD_FAILURE() << "expected: a failure inside the child"; }),
              dxtest::kChildFailed);
    // The exception leaves the exit code at its starting value, kChildFailed.
    EXPECT_EQ(dxtest::runInChild([]() -> int { throw std::runtime_error("child"); }), dxtest::kChildFailed);
    // The body's own 0 is overridden, because a failure was recorded after the fork.
    EXPECT_EQ(dxtest::runInChild([] {
                  ADD_FAILURE() << "expected: a failure inside the child";
                  return 0;
              }),
              dxtest::kChildFailed);
}

TEST(ChildProcess, AKilledChildAnswersItsSignal) {
    const pid_t child = dxtest::startChild([] {
        pause();
        return 0;
    });
    // Stops the test when fork failed: kill with -1 would signal every process it may reach.
    ASSERT_GT(child, 0);
    kill(child, SIGKILL);
    EXPECT_EQ(dxtest::childExitCode(child), 128 + SIGKILL);
    // The child ends itself, so with SIGTERM as 15 the answer is 128 + 15 = 143.
    EXPECT_EQ(dxtest::runInChild([] { return kill(getpid(), SIGTERM); }), 128 + SIGTERM);
}

TEST(ChildProcess, WaitingForNoChildAnswersMinusOne) {
    EXPECT_EQ(dxtest::childExitCode(-1), -1);
    EXPECT_EQ(dxtest::childExitCode(0), -1);
    // The process is not its own child, so waitpid fails; the two values above are turned away
    // before waitpid is called.
    EXPECT_EQ(dxtest::childExitCode(getpid()), -1);
    const pid_t child = dxtest::startChild([] { return 0; });
    EXPECT_EQ(dxtest::childExitCode(child), 0);
    EXPECT_EQ(dxtest::childExitCode(child), -1) << "already waited for";
}

}  // namespace
