// A settings file that can't be opened for now, because the process has no
// descriptor left, is neither taken for a missing one nor written over.
#include <gtest/gtest.h>

#include "../fixtures/no_free_descriptors.h"
#include "config_test_util.h"

namespace zrv::config {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ConfigOutOfDescriptors, TheFileKeepsItsValuesAndOnlyLaterChangesAreWritten) {
    test::ScratchFolder folder;
    const fs::path path = folder.path() / "general.json";
    const std::string stored = R"({"player_name": "Kim", "rumble": false})";
    test::write_text(path, stored);
    Config c("General", "general", false);
    c.set_folder_path(folder.path());
    c.add_string_option("player_name", "Name", "", "player");
    c.add_bool_option("rumble", "Rumble", "", true);

    testing::internal::CaptureStderr();
    bool loaded = true;
    {
        zrv::test::NoFreeDescriptors none;
        loaded = c.load_config();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(c.unread_reason(), path.string() + ": Too many open files");
    EXPECT_EQ(err, "[config] " + path.string() + ": Too many open files; not read, and left as it is\n");
    EXPECT_EQ(test::read_text(path), stored);
    EXPECT_FALSE(fs::exists(folder.path() / "general.json.bak"));

    // With descriptors again, a change goes over the file alone.
    c.set_option_value("player_name", ConfigValue(std::string("Lee")));
    ASSERT_TRUE(c.save_config());
    EXPECT_EQ(json::parse(test::read_text(path)), json::parse(R"({"player_name": "Lee", "rumble": false})"));
}

}  // namespace
}  // namespace zrv::config
