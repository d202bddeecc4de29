/*
 * Checks that error text reaches stderr, the registered callback or both, and that a quick exit
 * reports where it happened. The callback tests share g_seen and the registered callbacks, so each
 * clears the registration when it ends.
 */
#include <gtest/gtest.h>

#include "guestos/error_handling.h"

namespace {

std::string g_seen;
void remember(const std::string& text) { g_seen = text; }

TEST(ErrorHandling, MessageGoesToStderrAndTheCallback) {
    testing::internal::CaptureStderr();
    guestos::error_handling::show_error_message("no callback yet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no callback yet\n");

    guestos::error_handling::callbacks_t cb;
    cb.show_error_message = remember;
    guestos::error_handling::set_callbacks(cb);
    testing::internal::CaptureStderr();
    guestos::error_handling::show_error_message("Failed to write to the save file.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to write to the save file.\n");
    EXPECT_EQ(g_seen, "Failed to write to the save file.");
    // Left registered, remember would also catch the next test's first message, which expects no
    // callback.
    guestos::error_handling::set_callbacks({});
}

// A message for one path: the host's callback when there is one, else stderr.
TEST(ErrorHandling, MessageThroughTheHostTakesOnePath) {
    // An earlier test in the same process may have left its text here, which would fail the empty
    // check below.
    g_seen.clear();
    testing::internal::CaptureStderr();
    guestos::error_handling::show_error_through_host("no callback");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no callback\n");
    EXPECT_EQ(g_seen, "");

    guestos::error_handling::callbacks_t cb;
    cb.show_error_message = remember;
    guestos::error_handling::set_callbacks(cb);
    testing::internal::CaptureStderr();
    guestos::error_handling::show_error_through_host("Failed to write to the save file.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_seen, "Failed to write to the save file.");
    guestos::error_handling::set_callbacks({});
}

void do_dma() { ZRV_QUICK_EXIT(); }

TEST(ErrorHandling, QuickExitNamesFunctionFileAndLine) {
    // The statement runs in a child process, so its exit doesn't end the test run; the pattern
    // accepts whatever line number do_dma sits on.
    EXPECT_EXIT(do_dma(), testing::ExitedWithCode(1),
                "^Exiting with exit status '1'. Function do_dma, at file .*error_handling_test.cpp:[0-9]+\n$");
}

}  // namespace
