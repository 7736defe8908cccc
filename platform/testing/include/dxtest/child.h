// Runs part of a test in a forked child process, as another process of the
// machine would: the child shares the machine root and nothing else.
#pragma once

#include <sys/types.h>

#include <functional>
#include <type_traits>

namespace dxtest {

// The exit code of a child whose body threw or recorded a gtest failure;
// the failure itself is printed by the child.
inline constexpr int kChildFailed = 100;

// Starts body in a child. Its answer (an int body's return value, 0 for a
// void body) is the child's exit code, kChildFailed when it threw or one of
// its EXPECT/ASSERTs failed. The child ends without running exit handlers.
pid_t startChildProcess(std::function<int()> body);

// Waits for the child: its exit code, 128 + the signal that ended it, or -1
// when pid is no child of this process.
int childExitCode(pid_t pid);

template <class Body>
pid_t startChild(Body&& body) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        return startChildProcess([&body] { return body(), 0; });
    } else {
        return startChildProcess([&body] { return static_cast<int>(body()); });
    }
}

// Runs body in a child and waits for it: its exit code, 0 on success.
template <class Body>
int runInChild(Body&& body) {
    return childExitCode(startChild(body));
}

}  // namespace dxtest
