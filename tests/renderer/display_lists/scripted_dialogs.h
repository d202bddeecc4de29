// The platform's dialogs answered by the test: every request is kept and
// each gets `answer`; the real dialogs come back when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/file_dialog.h"

namespace dlr_test {

struct ScriptedDialogs : ::testing::Test {
    std::vector<platform::FileDialogRequest> requests;
    platform::FileDialogResult answer;

    void SetUp() override {
        platform::set_file_dialog_provider([this](const platform::FileDialogRequest &request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { platform::set_file_dialog_provider({}); }
};

}  // namespace dlr_test
