// A save left to a thread while another program holds the file's lock, whose
// write then fails: its values are not taken for saved, and go with the
// next save of the store, or at the end.
#include <gtest/gtest.h>

#include <functional>

#include "config_test_util.h"
#include "deadline.h"
#include "file_size_limit.h"
#include "lock_holder.h"
#include "zrv/files.h"

namespace zrv::config {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ConfigDeferredSave, AFailedWriteBehindALockIsMadeByTheNextSaveOrAtTheEnd) {
    struct Case {
        const char* name;
        std::function<void(Config&)> after;
    } cases[] = {
        {"the next save, with no value changed", [](Config& c) { EXPECT_TRUE(c.save_config()); }},
        {"the end", [](Config&) { write_failed_saves(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The end of the deferred saves is for good: a child each.
        zrvtest::ends_within(std::chrono::seconds(60), k.name, [&] {
            test::ScratchFolder folder;
            const fs::path path = folder.path() / "general.json";
            test::write_text(path, R"({"player_name": "Kim", "rumble": true})");
            Config c("General", "general", false);
            c.set_folder_path(folder.path());
            c.add_string_option("player_name", "Name", "", "player");
            c.add_bool_option("rumble", "Rumble", "", true);
            ASSERT_TRUE(c.load_config());

            zrvtest::LockHolder holder(with_suffix(path, ".lock"));
            ASSERT_TRUE(holder.held());
            c.set_option_value("player_name", ConfigValue(std::string("Lee")));
            c.set_option_value("rumble", ConfigValue(false));
            EXPECT_TRUE(c.save_config());  // left to a thread
            {
                // A full disk by the time the other program lets go.
                zrvtest::FileSizeLimit full(8);
                holder.let_go();
                finish_deferred_saves();
            }
            EXPECT_EQ(json::parse(test::read_text(path)), json::parse(R"({"player_name": "Kim", "rumble": true})"));

            k.after(c);
            EXPECT_EQ(json::parse(test::read_text(path)), json::parse(R"({"player_name": "Lee", "rumble": false})"));
        });
    }
}

}  // namespace
}  // namespace zrv::config
