#pragma once
// Runs a test body in a child process of its own, for what happens once per
// process (a quit, a game start, a first initialisation): the rest of the
// program keeps its fresh state in any test order. The child passes when
// the body records no failure; its failures print in its own output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zrvtest {

// after runs in the child once the body is over, even when an assertion
// left the body early (a fixture's tear-down, for what the child made).
template <typename Body, typename After>
void in_own_process(Body body, After after) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            after();
            // Threads the body started may still run: no exit handlers.
            std::fflush(nullptr);
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

template <typename Body>
void in_own_process(Body body) {
    in_own_process(body, [] {});
}

}  // namespace zrvtest
