// The developer tools' dialogs over the platform's: one callback per dialog
// with the chosen path or an empty one, the open flag around it, the filters
// handed on, and text that is not UTF-8 refused before anything opens.
#include <gtest/gtest.h>

#include <vector>

#include "dlr/common/utf8.h"
#include "dlr/display_lists/file_dialogs.h"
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
        EXPECT_FALSE(FileDialog::isOpen.load());
        FileDialog::saveFileDialog(filters, callback(save));
        FileDialog::openFolderDialog(callback(folder));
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

TEST_F(ScriptedDialogs, AnEmptyCallbackThrowsAndTheDialogIsClosedAgain) {
    EXPECT_THROW(FileDialog::openFolderDialog({}), std::bad_function_call);
    EXPECT_FALSE(FileDialog::isOpen.load());
}

}  // namespace
