#include "dxtest/child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace dxtest {
namespace {

// The failures recorded by the running test from its part `from` on.
bool failedSince(int from) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return false;
    const ::testing::TestResult* result = test->result();
    for (int i = from; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) return true;
    return false;
}

int partCount() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? test->result()->total_part_count() : 0;
}

}  // namespace

pid_t startChildProcess(std::function<int()> body) {
    // Output still buffered would be written twice, by both processes.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int before = partCount();
    int code = kChildFailed;
    try {
        code = body();
    } catch (...) {
    }
    if (failedSince(before)) code = kChildFailed;
    std::fflush(nullptr);
    _exit(code);
}

int childExitCode(pid_t pid) {
    if (pid <= 0) return -1;  // no child started; waitpid would take any
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace dxtest
