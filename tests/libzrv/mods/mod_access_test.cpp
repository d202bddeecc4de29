/*
 * Asks the process-wide mod functions about a mod that no test here opens, then checks the texts
 * for reason numbers and what starting a game records. There is no fixture to reset that shared
 * state, so the game started by the last test stays started for whatever runs after it in the same
 * process.
 */
#include <gtest/gtest.h>

#include "zrv/mods/mods.h"
#include "zrv/runtime.h"

namespace {

TEST(ModAccess, UnknownModsAnswerAsAbsent) {
    EXPECT_EQ(zrv::mods::get_mod_order_index("nobody"), -1);
    EXPECT_FALSE(zrv::mods::get_mod_details("nobody").second);
    EXPECT_TRUE(zrv::mods::get_mod_file_path("nobody").empty());
    EXPECT_TRUE(zrv::mods::get_all_mod_details("sfs").empty());
    EXPECT_FALSE(zrv::mods::is_mod_enabled("nobody"));
    EXPECT_EQ(zrv::mods::get_mod_config("nobody"), nullptr);
    EXPECT_TRUE(zrv::mods::get_mod_config_schema("nobody").options.empty());
    // An unknown mod gives the empty alternative of the value, not a zero or an empty string that
    // could pass for a setting.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(zrv::mods::get_mod_config_value(0, "x")));
}

// Reasons 1 to 3 have texts of their own; 0 and 4, just outside them, share the fallback.
TEST(ModAccess, UnsupportedReasonTexts) {
    EXPECT_EQ(zrv::mods::get_mod_error_text(0), "Reason is unknown");
    EXPECT_EQ(zrv::mods::get_mod_error_text(1), "This mod has already been integrated into the game");
    EXPECT_EQ(zrv::mods::get_mod_error_text(2), "This version of the mod is known to cause issues. Please update it");
    EXPECT_EQ(zrv::mods::get_mod_error_text(3), "This mod is known to cause issues. Please uninstall it");
    EXPECT_EQ(zrv::mods::get_mod_error_text(4), "Reason is unknown");
}

TEST(ModAccess, GameStartRecordsTheLatestGameMode) {
    zrv::start_game("sfs.test", "mode-x");
    EXPECT_EQ(zrv::mods::get_latest_game_mode_id(), "mode-x");
    EXPECT_TRUE(zrv::is_game_started());
    EXPECT_EQ(zrv::current_game_id(), "sfs.test");
}

}  // namespace
