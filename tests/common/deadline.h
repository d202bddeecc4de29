#pragma once
// Runs a test body in a forked child that must end by a deadline, for code
// that could wait for ever (an open of a FIFO without a writer): a hang then
// fails the test instead of holding the suite. The child passes when the
// body records no failure; its failures print in its own output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace zrvtest {

template <typename Body>
void ends_within(std::chrono::seconds deadline, const std::string& what, Body body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        std::fflush(nullptr);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << what << ": still running after " << deadline.count() << " s (it waits)";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": failed in the child (see above)";
}

}  // namespace zrvtest
