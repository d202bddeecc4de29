/*
 * Checks where the program keeps its data, how its identity is set and read, and how it reports
 * errors and dialog answers. Identity, environment variables and the dialog override are shared by
 * the whole process, so each test first sets the state it relies on.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>

#include "platform/file_dialog.h"
#include "zrvui/program_config.h"

namespace fs = std::filesystem;
using namespace zrvui;

namespace {

// Runs the test body in a fresh temporary working folder.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char name[] = "/tmp/zrv-folders-XXXXXX";
        folder = mkdtemp(name);
        fs::current_path(folder);
        // Puts the per-user location inside the temporary folder, where its path is known and it
        // is removed with the rest.
        setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, or the process would be left in a directory that
        // no longer exists.
        fs::current_path(previous);
        fs::remove_all(folder);
        unsetenv("XDG_DATA_HOME");
    }
    fs::path previous, folder;
};

}  // namespace

TEST_F(FolderTest, DataFolderIsPortableOrPerUser) {
    programconfig::set_program_id("SteelFistPC");
    EXPECT_EQ(programconfig::get_app_folder_path(), folder / "xdg" / "SteelFistPC");
    std::ofstream("portable.txt") << "";
    // Compared with current_path() rather than folder, since the two differ if /tmp is a symbolic
    // link.
    EXPECT_EQ(programconfig::get_app_folder_path(), fs::current_path());
    fs::remove("portable.txt");
    // A directory of that name switches to portable mode too: existence counts, not the kind of
    // entry.
    fs::create_directory("portable.txt");
    EXPECT_EQ(programconfig::get_app_folder_path(), fs::current_path());
    EXPECT_TRUE(programconfig::get_app_folder_path().is_absolute());
}

TEST(ProgramConfigTest, IdentityAndAssetPath) {
    // An empty ID counts as not set, which undoes whatever an earlier test stored.
    programconfig::set_program_id("");
    EXPECT_THAT([] { programconfig::get_program_id(); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    "Program ID has not been set. Run zrvui::programconfig::set_program_id(...) first."));
    programconfig::set_program_id("SteelFistPC");
    EXPECT_EQ(programconfig::get_program_id(), "SteelFistPC");
    // The setter has to cope with its own stored value coming back as the argument.
    programconfig::set_program_id(programconfig::get_program_id());
    EXPECT_EQ(programconfig::get_program_id(), "SteelFistPC");
    programconfig::set_program_name("");
    EXPECT_THAT([] { programconfig::get_program_name(); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    "Program name has not been set. Run zrvui::programconfig::set_program_name(...) first."));
    EXPECT_EQ(get_asset_path("zrv.rcss"), fs::path("assets/zrv.rcss"));
    EXPECT_TRUE(get_asset_path("zrv.rcss").is_relative());
}

// Its line, once: no copy of the box's text on stderr beside it.
TEST(ProgramConfigTest, MessageBoxWithoutANamePrintsItsLine) {
    programconfig::set_program_name("");
    unsetenv("DISPLAY");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    message_box(std::string("It broke"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] It broke\n");
}

TEST(ProgramConfigTest, FileDialogsReportTheAnswer) {
    // The fake answers a multiple choice with three paths and a single one with a default result,
    // which is a failure with no path.
    platform::set_file_dialog_for_testing([](bool multiple) {
        return multiple ? platform::FileDialogResult{true, {"/a", "/b", "/c"}} : platform::FileDialogResult{};
    });
    // Both start at the opposite of the expected answer, so a callback that never runs fails the
    // test.
    bool ok = true;
    fs::path chosen = "unchanged";
    open_file_dialog([&](bool success, const fs::path& path) { ok = success, chosen = path; });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(chosen.empty());
    std::list<fs::path> paths;
    open_file_dialog_multiple([&](bool success, const std::list<fs::path>& list) { ok = success, paths = list; });
    EXPECT_TRUE(ok);
    EXPECT_EQ(paths, (std::list<fs::path>{"/a", "/b", "/c"}));
    // An empty function takes the fake away, so the last call below goes through the real dialog
    // code.
    platform::set_file_dialog_for_testing({});

    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    open_file_dialog([&](bool success, const fs::path&) { ok = success; });
    EXPECT_FALSE(ok) << "no display counts as a failed dialog";
}
