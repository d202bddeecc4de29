// Enabled mods, their order, "mods.json", and the per-mod settings written
// by the saving thread, over mod folders made by the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "../fixtures/no_free_descriptors.h"
#include "file_size_limit.h"
#include "lock_holder.h"
#include "temp_name_squatters.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

class ModState : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_modstate_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "mods");
        fs::create_directories(dir_ / "mod_config");
        make_context();
    }
    void TearDown() override {
        context_.reset();
        fs::remove_all(dir_);
    }
    void make_context() {
        context_ = std::make_unique<ModContext>();
        context_->register_game("sfs");
        context_->set_mods_config_path(dir_ / "mods.json");
        context_->set_mod_config_directory(dir_ / "mod_config");
    }

    // A mod folder; `extra` members go into its manifest.
    void add_mod(const std::string& id, json extra = json::object()) {
        json manifest = {{"game_id", "sfs"},       {"id", id},          {"display_name", "Mod " + id},
                         {"version", "1.0.0"},     {"authors", {"me"}}, {"minimum_zrv_version", "0.1.0"}};
        manifest.update(extra);
        fs::create_directories(dir_ / "mods" / id);
        std::ofstream(dir_ / "mods" / id / "mod.json") << manifest.dump();
    }
    void write_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    void scan() {
        testing::internal::CaptureStdout();
        context_->scan_mod_folder(dir_ / "mods");
        testing::internal::GetCapturedStdout();
        context_->load_mods_config();
    }
    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        for (const ModDetails& d : context_->get_all_mod_details("")) ids.push_back(d.mod_id);
        return ids;
    }
    static json read_json(const fs::path& path) {
        std::ifstream in(path);
        return json::parse(in);
    }
    // Long enough for a write that would come: the quiet second and a half.
    static void wait_for_writes() { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }
    // The saving thread writes after its quiet second; on a loaded machine
    // later, so a write that must come is waited for up to 20 s.
    template <typename Done>
    static bool eventually(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::string text_of(const fs::path& path) const {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
    std::unique_ptr<ModContext> context_;
};

using Order = std::vector<std::string>;

TEST_F(ModState, WithoutStateFileOpeningOrderAndDefaultEnabled) {
    add_mod("a");
    add_mod("b", {{"enabled_by_default", false}});
    add_mod("c");
    scan();
    EXPECT_EQ(order(), (Order{"a", "b", "c"}));
    EXPECT_TRUE(context_->is_mod_enabled("a"));
    EXPECT_FALSE(context_->is_mod_enabled("b"));
    EXPECT_TRUE(context_->is_mod_enabled("c"));
}

TEST_F(ModState, StoredStateIsApplied) {
    struct Case {
        const char* name;
        std::string file;
        Order order;
        bool a_enabled, b_enabled, c_enabled;
        std::string latest;
    };
    const Case cases[] = {
        // New mods first, then the stored order; a listed mod not in the
        // enabled list stays off whatever its default.
        {"stored order", R"({"enabled_mods":["b"],"mod_order":["b","gone","a"],"latest_game_mode":"m"})",
         {"c", "b", "a"}, false, true, true, "m"},
        // A number in the order drops the whole list: all mods are new.
        {"mixed order", R"({"enabled_mods":["b"],"mod_order":["b",1],"latest_game_mode":2})", {"a", "b", "c"},
         true, true, true, ""},
        {"enabled not strings", R"({"enabled_mods":["a",1],"mod_order":["a","b","c"]})", {"a", "b", "c"}, false,
         false, false, "before"},
        {"not json", "{", {"a", "b", "c"}, true, false, true, "before"},
        {"not an object", "[1]", {"a", "b", "c"}, true, false, true, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "mods");
        make_context();  // the old one writes its state as it ends
        fs::remove(dir_ / "mods.json.bak");
        add_mod("a");
        add_mod("b", {{"enabled_by_default", false}});
        add_mod("c");
        write_file(dir_ / "mods.json", c.file);
        context_->set_latest_game_mode_id("before");
        testing::internal::CaptureStderr();
        scan();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(context_->is_mod_enabled("a"), c.a_enabled);
        EXPECT_EQ(context_->is_mod_enabled("b"), c.b_enabled);
        EXPECT_EQ(context_->is_mod_enabled("c"), c.c_enabled);
        EXPECT_EQ(context_->get_latest_game_mode_id(), c.latest);
    }
}

TEST_F(ModState, BackupIsReadWhenTheFileFails) {
    add_mod("a");
    add_mod("b");
    write_file(dir_ / "mods.json", "not json");
    write_file(dir_ / "mods.json.bak", R"({"enabled_mods":[],"mod_order":["b","a"]})");
    testing::internal::CaptureStderr();
    scan();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(order(), (Order{"b", "a"}));
    EXPECT_FALSE(context_->is_mod_enabled("a"));
}

TEST_F(ModState, MoveInOrder) {
    struct Case {
        const char* mod;
        size_t index;
        Order expected;
    };
    const Case cases[] = {{"a", 2, {"b", "c", "a", "d"}},
                          {"d", 0, {"d", "a", "b", "c"}},
                          {"b", 9, {"a", "c", "d", "b"}},
                          {"c", 2, {"a", "b", "c", "d"}}};
    for (const char* id : {"a", "b", "c", "d"}) add_mod(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + " to " + std::to_string(c.index));
        make_context();  // the old one writes its state as it ends
        fs::remove(dir_ / "mods.json");
        fs::remove(dir_ / "mods.json.bak");
        scan();
        context_->set_mod_order("", c.mod, c.index);
        EXPECT_EQ(order(), c.expected);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(context_->get_mod_order_index(c.expected[i]), int64_t(i));
        }
    }
}

TEST_F(ModState, DependenciesAreAutoEnabled) {
    add_mod("a", {{"dependencies", {"b"}}, {"optional_dependencies", {"c"}}, {"enabled_by_default", false}});
    add_mod("b", {{"enabled_by_default", false}});
    add_mod("c", {{"enabled_by_default", false}});
    add_mod("d", {{"dependencies", {"b", "x"}}, {"enabled_by_default", false}});
    scan();
    context_->enable_mod("a", true, false);
    EXPECT_TRUE(context_->is_mod_auto_enabled("b"));
    EXPECT_FALSE(context_->is_mod_auto_enabled("c"));
    EXPECT_FALSE(context_->is_mod_enabled("b"));

    context_->enable_mod("d", true, false);
    EXPECT_TRUE(context_->is_mod_auto_enabled("x"));  // required, not installed
    context_->enable_mod("a", false, false);
    EXPECT_TRUE(context_->is_mod_auto_enabled("b"));  // d still needs it
    context_->enable_mod("d", false, false);
    EXPECT_FALSE(context_->is_mod_auto_enabled("b"));
    EXPECT_FALSE(context_->is_mod_auto_enabled("x"));
}

TEST_F(ModState, UnsupportedVersionsAndRunningGamesRefuse) {
    add_mod("a", {{"enabled_by_default", false}});
    add_mod("b", {{"enabled_by_default", false}});
    context_->register_unsupported_mod("a", UnsupportedModReason::KnownBadVersion, Version{1, 0, 0, ""});
    scan();
    context_->enable_mod("a", true, true);
    EXPECT_FALSE(context_->is_mod_enabled("a"));

    // A loaded game only lets runtime-toggleable mods of that game change.
    context_->set_active_game_index(1);
    context_->enable_mod("b", true, true);
    EXPECT_FALSE(context_->is_mod_enabled("b"));
    context_->set_active_game_index(0);
    context_->enable_mod("b", true, true);
    EXPECT_TRUE(context_->is_mod_enabled("b"));
    context_->set_active_game_index(-1);
    EXPECT_TRUE(eventually([&] { return fs::exists(dir_ / "mods.json"); }));  // the allowed change was saved
}

TEST_F(ModState, StateFileListsOpenedModsOnly) {
    add_mod("a");
    add_mod("b", {{"enabled_by_default", false}});
    write_file(dir_ / "mods.json", R"({"enabled_mods":["a","gone"],"mod_order":["gone","b","a"]})");
    scan();
    context_->set_latest_game_mode_id("mode");
    const std::string expected = "{\n    \"enabled_mods\": [\n        \"a\"\n    ],\n    \"latest_game_mode\": \"mode\",\n"
                                 "    \"mod_order\": [\n        \"b\",\n        \"a\"\n    ]\n}";
    eventually([&] { return text_of(dir_ / "mods.json") == expected; });
    EXPECT_EQ(text_of(dir_ / "mods.json"), expected);
    EXPECT_TRUE(fs::exists(dir_ / "mods.json.bak"));  // the old file, through the safe replacement
}

// A scan short of descriptors opens neither the mods nor "mods.json": the
// file is not read as empty, and a later save leaves it as it is rather than
// drop the mods the scan missed.
TEST_F(ModState, AScanShortOfDescriptorsLeavesTheStateFileAsItIs) {
    add_mod("a");
    add_mod("b");
    write_file(dir_ / "mods.json", R"({"enabled_mods":["a","b"],"mod_order":["b","a"]})");
    const std::string stored = text_of(dir_ / "mods.json");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        zrv::test::NoFreeDescriptors none;
        context_->scan_mod_folder(dir_ / "mods");
        context_->load_mods_config();
    }
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((dir_ / "mods.json").string() + ": Too many open files; not read"), std::string::npos) << err;
    EXPECT_FALSE(context_->unread_files().empty());
    testing::internal::CaptureStderr();
    context_->set_latest_game_mode_id("mode");
    context_.reset();  // writes what is pending
    EXPECT_NE(testing::internal::GetCapturedStderr().find("mods.json not saved: "), std::string::npos);
    EXPECT_EQ(text_of(dir_ / "mods.json"), stored);
    EXPECT_FALSE(fs::exists(dir_ / "mods.json.bak"));
}

// A folder package whose manifest can't be opened for now is no package
// without a manifest: the file is there, and the scan counts it unread.
TEST_F(ModState, AFolderPackageShortOfDescriptorsIsUnreadNotWithoutAManifest) {
    add_mod("a");
    std::string param;
    ModOpenError error = ModOpenError::Good;
    {
        zrv::test::NoFreeDescriptors none;
        error = context_->open_mod_from_path(dir_ / "mods" / "a", param, {}, true);
    }
    EXPECT_EQ(error, ModOpenError::FileError);
    EXPECT_EQ(context_->unread_files(),
              std::vector<std::string>{(dir_ / "mods" / "a" / "mod.json").string() + ": Too many open files"});
}

// A FIFO, a folder or a link at the name of a temporary file of "mods.json"
// neither holds nor fails its write, and nothing is written through it.
TEST_F(ModState, StateFileIsWrittenBesideWhatStandsAtItsTemporaryNames) {
    zrvtest::writes_beside_squatters(dir_ / "mods.json", [&] {
        return write_mods_json(dir_ / "mods.json", "mode", {"a"}, {"b", "a"});
    });
}

class ModSettings : public ModState {
protected:
    void add_settings_mod(const std::string& id) {
        add_mod(id, {{"config_schema",
                      {{"options",
                        {{{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"precision", 1},
                          {"min", 0}, {"max", 100}, {"step", 0.1}, {"default", 1}},
                         {{"id", "on"}, {"name", "On"}, {"type", "Bool"}, {"default", false}}}}}}});
    }
    fs::path settings_file(const std::string& id) const { return dir_ / "mod_config" / (id + ".json"); }
};

TEST_F(ModSettings, BurstIsWrittenOnceAfterAQuietSecond) {
    add_settings_mod("a");
    scan();
    for (int i = 0; i < 10; ++i) {
        context_->set_mod_config_value("a", "speed", 2.0 + i);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(fs::exists(settings_file("a")));
    ASSERT_TRUE(eventually([&] { return fs::exists(settings_file("a")); }));
    EXPECT_FALSE(fs::exists(with_suffix(settings_file("a"), ".bak")));  // one write, no earlier file
    const json file = read_json(settings_file("a"));
    EXPECT_EQ(file["mod_id"], "a");
    EXPECT_EQ(file["mod_version"], "1.0.0");
    EXPECT_EQ(file["storage"]["speed"], 11.0);
    EXPECT_FALSE(fs::exists(dir_ / "mods.json"));  // nothing asked for it
}

TEST_F(ModSettings, ValuesByIndexAndStoredValues) {
    add_settings_mod("a");
    add_settings_mod("b");
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"on":true,"speed":7}})");
    write_file(settings_file("b"), R"({"mod_id":"a","storage":{"on":true}})");  // another mod's file
    scan();
    EXPECT_EQ(context_->get_mod_config_value(0, "on"), config::ConfigValue(true));
    EXPECT_EQ(context_->get_mod_config_value_by_id("a", "speed"), config::ConfigValue(7.0));
    EXPECT_EQ(context_->get_mod_config_value_by_id("b", "on"), config::ConfigValue(false));
    EXPECT_EQ(context_->get_mod_config_value(2, "on"), config::ConfigValue());
    EXPECT_EQ(context_->get_mod_config_value_by_id("zz", "on"), config::ConfigValue());
    context_->set_mod_config_value_by_index(2, "on", true);  // ignored
    context_->set_mod_config_value_by_index(1, "on", true);
    EXPECT_EQ(context_->get_mod_config_value(1, "on"), config::ConfigValue(true));
}

TEST_F(ModSettings, OneBurstWritesEachFileOnce) {
    add_settings_mod("a");
    add_settings_mod("b");
    scan();
    context_->set_mod_config_value("a", "on", true);
    context_->set_mod_config_value("b", "on", true);
    context_->enable_mod("a", false, true);
    ASSERT_TRUE(eventually([&] {
        return fs::exists(settings_file("a")) && fs::exists(settings_file("b")) && fs::exists(dir_ / "mods.json");
    }));
    EXPECT_EQ(read_json(settings_file("a"))["storage"]["on"], true);
    EXPECT_EQ(read_json(settings_file("b"))["storage"]["on"], true);
    EXPECT_EQ(read_json(dir_ / "mods.json")["enabled_mods"], json({"b"}));
    for (const fs::path& p : {settings_file("a"), settings_file("b"), dir_ / "mods.json"}) {
        EXPECT_FALSE(fs::exists(with_suffix(p, ".bak"))) << p;
    }
}

TEST_F(ModSettings, RescanRemovingTheModWritesNothingForIt) {
    add_settings_mod("a");
    scan();
    context_->set_mod_config_value("a", "on", true);
    fs::remove_all(dir_ / "mods" / "a");
    scan();
    wait_for_writes();
    EXPECT_FALSE(fs::exists(settings_file("a")));
}

// Changes of the last second are written when the program ends: by its
// end's saves, before the settings saves left to threads are finished, or
// when the context goes.
TEST_F(ModSettings, EndingTheContextWritesPendingChanges) {
    for (const bool by_the_end : {true, false}) {
        SCOPED_TRACE(by_the_end ? "the end's saves" : "the context destroyed");
        fs::remove(settings_file("a"));
        fs::remove(dir_ / "mods.json");
        make_context();
        add_settings_mod("a");
        scan();
        context_->set_mod_config_value("a", "on", true);
        context_->set_mod_order("", "a", 0);
        if (by_the_end) {
            context_->finish_config_saves();
        } else {
            context_.reset();
        }
        EXPECT_EQ(read_json(settings_file("a"))["storage"]["on"], true);
        EXPECT_EQ(read_json(dir_ / "mods.json")["mod_order"], json({"a"}));
        context_.reset();
    }
}

// A mod's settings write that failed, another program's change, a rescan
// (which reads the file again), that program's next change, then a save of
// another setting here: the save goes from what the rescan read, so the
// other program's newer value stays.
TEST_F(ModSettings, ARescanReadsAFailedWritesFileAgain) {
    add_settings_mod("a");
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":1,"on":false}})");
    scan();
    std::atomic<bool> failed{false};
    config::set_save_failure_listener([&](const fs::path&, const std::string&) { failed = true; });
    {
        zrvtest::FileSizeLimit full(8);
        context_->set_mod_config_value("a", "speed", 5.0);
        EXPECT_TRUE(eventually([&] { return failed.load(); })) << "the write never failed";
    }
    config::set_save_failure_listener({});
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":7,"on":false}})");
    scan();
    EXPECT_EQ(context_->get_mod_config_value_by_id("a", "speed"), config::ConfigValue(7.0));
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":9,"on":false}})");
    context_->set_mod_config_value("a", "on", true);
    ASSERT_TRUE(eventually([&] { return read_json(settings_file("a"))["storage"]["on"] == true; }));
    EXPECT_EQ(read_json(settings_file("a"))["storage"]["speed"], 9.0);
}

// The same with a save that waits for another program's lock through it
// all: the rescan's read takes the file's values over the waiting save's,
// so once the lock goes the other program's newer value stays.
TEST_F(ModSettings, ARescanReadsOverASaveWaitingForAnotherProgramsLock) {
    add_settings_mod("a");
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":1,"on":false}})");
    scan();
    const fs::path lock = with_suffix(settings_file("a"), ".lock");
    zrvtest::LockHolder holder(lock);
    ASSERT_TRUE(holder.held());
    context_->set_mod_config_value("a", "speed", 5.0);
    ASSERT_TRUE(eventually([&] { return !zrvtest::lock_waiters(lock).empty(); })) << "the save never waited";
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":7,"on":false}})");
    scan();
    EXPECT_EQ(context_->get_mod_config_value_by_id("a", "speed"), config::ConfigValue(7.0));
    write_file(settings_file("a"), R"({"mod_id":"a","storage":{"speed":9,"on":false}})");
    context_->set_mod_config_value("a", "on", true);
    holder.let_go();
    ASSERT_TRUE(eventually([&] { return read_json(settings_file("a"))["storage"]["on"] == true; }));
    EXPECT_EQ(read_json(settings_file("a"))["storage"]["speed"], 9.0);
}

// Two programs on one data folder: each changes another setting of one mod
// and switches another mod on; once both have ended, the mod's settings file
// and mods.json hold all four changes.
TEST_F(ModSettings, TwoProgramsOnOneFolderKeepEachOthersChanges) {
    add_settings_mod("a");
    add_mod("b", {{"enabled_by_default", false}});
    add_mod("c", {{"enabled_by_default", false}});
    scan();
    std::unique_ptr<ModContext> first = std::move(context_);
    make_context();
    scan();
    first->set_mod_config_value("a", "speed", 5.0);
    first->enable_mod("b", true, true);
    context_->set_mod_config_value("a", "on", true);
    context_->enable_mod("c", true, true);
    first.reset();
    context_.reset();
    const json storage = read_json(settings_file("a"))["storage"];
    EXPECT_EQ(storage["speed"], 5.0);
    EXPECT_EQ(storage["on"], true);
    EXPECT_EQ(read_json(dir_ / "mods.json")["enabled_mods"], json({"a", "b", "c"}));
}

}  // namespace
}  // namespace zrv::mods
