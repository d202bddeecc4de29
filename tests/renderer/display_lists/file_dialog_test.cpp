// The developer tools' dialogs over the platform's, on its dialog thread: one
// callback per dialog with the chosen path or an empty one, the open flag
// around it, one dialog at a time, the filters handed on, and text that is
// not UTF-8 refused before anything opens.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dlr/common/utf8.h"
#include "dlr/display_lists/file_dialogs.h"
#include "platform/dialog_thread.h"
#include "platform/file_dialog.h"
#include "scripted_dialogs.h"

namespace {

namespace fs = std::filesystem;
using DLR::FileDialog;

using dlr_test::ScriptedDialogs;

TEST_F(ScriptedDialogs, EachDialogCallsBackOnceWhileItIsOpen) {
    struct Seen {
        int calls = 0;
        fs::path path;
        bool openInside = false;
    };
    auto callback = [](Seen &seen) {
        return [&seen](const fs::path &path) {
            seen.calls++;
            seen.path = path;
            seen.openInside = FileDialog::isOpen.load();
        };
    };
    const std::vector<DLR::FileFilter> filters = {DLR::FileFilter("DLZ Files", "dlz"), DLR::FileFilter("Images", "png,dds")};
    struct Case {
        platform::FileDialogResult answer;
        fs::path expected;
    };
    const Case cases[] = {
        {{}, {}},                                        // cancelled
        {{true, {}}, {}},                                // accepted with nothing chosen
        {{true, {"/packs/a.dlz", "/packs/b.dlz"}}, "/packs/a.dlz"},
    };
    for (const Case &c : cases) {
        answer = c.answer;
        Seen open, save, folder;
        FileDialog::openFileDialog(filters, callback(open));
        platform::wait_for_dialogs();
        EXPECT_FALSE(FileDialog::isOpen.load());
        FileDialog::saveFileDialog(filters, callback(save));
        platform::wait_for_dialogs();
        FileDialog::openFolderDialog(callback(folder));
        platform::wait_for_dialogs();
        EXPECT_FALSE(FileDialog::isOpen.load());
        for (const Seen *seen : {&open, &save, &folder}) {
            EXPECT_EQ(seen->calls, 1);
            EXPECT_EQ(seen->path, c.expected);
            EXPECT_TRUE(seen->openInside);
        }
    }
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[0].kind, platform::FileDialogKind::Open);
    EXPECT_EQ(requests[1].kind, platform::FileDialogKind::Save);
    EXPECT_EQ(requests[2].kind, platform::FileDialogKind::Folder);
    ASSERT_EQ(requests[1].filters.size(), 2u);
    EXPECT_EQ(requests[1].filters[1].name, "Images");
    EXPECT_EQ(requests[1].filters[1].extensions, "png,dds");
    EXPECT_TRUE(requests[2].filters.empty());
}

TEST_F(ScriptedDialogs, TextOutsideTheCodePageReachesBothSidesUnchanged) {
    // "été" and an emoji outside the basic plane, as UTF-8 bytes.
    const std::string name = "Paquets \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
    answer = {true, {fs::path("/packs/" + name + ".dlz")}};
    fs::path chosen;
    FileDialog::openFileDialog({DLR::FileFilter(name, "dlz")}, [&](const fs::path &path) { chosen = path; });
    platform::wait_for_dialogs();
    EXPECT_EQ(chosen, answer.paths[0]);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filters[0].name, name);
}

TEST_F(ScriptedDialogs, FilterTextThatIsNotUtf8ThrowsBeforeAnyDialogOpens) {
    auto openWith = [](const char *description, const char *extensions) {
        FileDialog::openFileDialog({DLR::FileFilter(description, extensions)}, [](const fs::path &) {});
    };
    EXPECT_THROW(openWith("DLZ \xC3", "dlz"), win32::Utf8ConversionException);
    EXPECT_THROW(openWith("DLZ Files", "dl\xFFz"), win32::Utf8ConversionException);
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(FileDialog::isOpen.load());
}

// While a dialog is open (here still waiting behind another job on the
// dialog thread) a second is refused and never calls back; a quit's close
// that drops the waiting one answers it as cancelled, on the dialog thread;
// a dialog asked for later opens.
TEST_F(ScriptedDialogs, OneDialogAtATimeAndADroppedOneAnswersCancelled) {
    answer = {true, {"/packs/a.dlz"}};
    std::atomic<bool> held{false}, release{false};
    std::thread::id dialogThread;
    platform::run_on_dialog_thread([&] {
        dialogThread = std::this_thread::get_id();
        held = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (!held) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    int firstCalls = 0, secondCalls = 0;
    fs::path firstPath = "/unset";
    std::thread::id firstOn;
    FileDialog::openFileDialog({}, [&](const fs::path &path) {
        firstCalls++;
        firstPath = path;
        firstOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(FileDialog::isOpen.load());
    FileDialog::saveFileDialog({}, [&](const fs::path &) { secondCalls++; });
    FileDialog::openFolderDialog([&](const fs::path &) { secondCalls++; });
    platform::close_dialogs();
    release = true;
    platform::wait_for_dialogs();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(firstPath, fs::path());
    EXPECT_EQ(firstOn, dialogThread);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_TRUE(requests.empty()) << "a dropped or refused dialog opened";
    EXPECT_FALSE(FileDialog::isOpen.load());

    FileDialog::openFolderDialog([&](const fs::path &path) { firstPath = path; });
    platform::wait_for_dialogs();
    EXPECT_EQ(firstPath, fs::path("/packs/a.dlz"));
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(ScriptedDialogs, AnEmptyCallbackThrowsAndTheDialogIsClosedAgain) {
    EXPECT_THROW(FileDialog::openFolderDialog({}), std::bad_function_call);
    EXPECT_FALSE(FileDialog::isOpen.load());
}

}  // namespace
