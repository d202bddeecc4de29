/*
 * Checks how option values move through a Config store and which callbacks and redraws each step
 * causes. In a store that asks for confirmation a set changes only the pending value, reported as
 * Temporary, until a commit or a save makes it current and reports it as Permanent; in one that
 * doesn't, a set is current at once. Recorder logs the callbacks in order, and tests clear that
 * log or the update queue before the step they look at, so earlier sets don't count.
 */
#include <gtest/gtest.h>

#include "config_test_util.h"

namespace zrv::config {
namespace {

using test::ScratchFolder;
using Ctx = OptionChangeContext;
using UT = ConfigOptionUpdateType;

struct Call {
    std::string id;
    ConfigValue new_value;
    ConfigValue old_value;
    Ctx context;
    // Compares all four members, so swapped old and new values or the wrong context fail a test.
    bool operator==(const Call&) const = default;
};

// Records every callback of the listed options.
struct Recorder {
    std::vector<Call> calls;
    void watch(Config& c, const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            // The callback keeps a pointer to this Recorder, which must stay in place while the
            // store can still call it. The id is copied because the list passed in may be a
            // temporary.
            c.set_option_change_callback(id, [this, id](ConfigValue n, ConfigValue o, Ctx ctx) {
                calls.push_back({id, std::move(n), std::move(o), ctx});
            });
        }
    }
};

// Indices are volume 0, mute 1 and output 2; the assertions on updates and disabled state use them
// as bare numbers.
Config sound_store(bool confirm) {
    Config c("Sound", "sound", confirm);
    c.add_percent_option("volume", "Volume", "", 80);
    c.add_bool_option("mute", "Mute", "", false);
    c.add_enum_option("output", "Output", "", {{0, "Stereo", "Stereo"}, {1, "Mono", "Mono"}}, 0);
    return c;
}

TEST(ConfigValues, SettingAndBackLeavesNothingPending) {
    Config c = sound_store(true);
    Recorder r;
    r.watch(c, {"volume"});
    c.set_option_value("volume", 50.0);
    EXPECT_TRUE(c.has_pending_changes());
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(80.0));
    EXPECT_EQ(c.get_temp_option_value("volume"), ConfigValue(50.0));
    // Equal to the current value, so the pending entry goes away instead of being kept as 80. The
    // callback still runs, with the earlier pending 50 as its old value.
    c.set_option_value("volume", 80.0);
    EXPECT_FALSE(c.has_pending_changes());
    EXPECT_EQ(r.calls, (std::vector<Call>{{"volume", 50.0, 80.0, Ctx::Temporary},
                                          {"volume", 80.0, 50.0, Ctx::Temporary}}));
    // Emptied so that only the revert's effects are seen: with nothing pending it runs no callback
    // but still queues all three options.
    r.calls.clear();
    c.clear_option_updates();
    c.revert_temp_config();
    EXPECT_TRUE(r.calls.empty());
    // Revert asks for every option to be redrawn.
    auto updates = c.get_option_updates();
    ASSERT_EQ(updates.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(updates[i].option_index, i);
        EXPECT_EQ(updates[i].types, (std::vector<UT>{UT::Value}));
    }
}

TEST(ConfigValues, RevertPutsPendingValuesBack) {
    Config c = sound_store(true);
    c.add_option_disable_dependency("volume", "mute", {ConfigValue(true)});
    Recorder r;
    r.watch(c, {"volume", "mute"});
    c.set_option_value("volume", 10.0);
    c.set_option_value("mute", true);
    EXPECT_TRUE(c.is_option_disabled(0));
    r.calls.clear();
    // Each dropped value is reported with the pending one as old (10 back to 80). Rules are
    // applied again too: mute returns to false, which is no trigger, so volume is enabled.
    c.revert_temp_config();
    EXPECT_FALSE(c.has_pending_changes());
    EXPECT_EQ(c.get_temp_option_value("volume"), ConfigValue(80.0));
    EXPECT_FALSE(c.is_option_disabled(0));
    EXPECT_EQ(r.calls, (std::vector<Call>{{"volume", 80.0, 10.0, Ctx::Temporary},
                                          {"mute", false, true, Ctx::Temporary}}));
}

TEST(ConfigValues, SaveAppliesPendingChangesAndWritesOnce) {
    ScratchFolder dir;
    Config c = sound_store(true);
    c.set_folder_path(dir.path());
    int saves = 0;
    c.set_save_callback([&] { saves++; });
    Recorder r;
    r.watch(c, {"volume", "mute", "output"});
    c.set_option_value("volume", 30.0);
    c.set_option_value("mute", true);
    r.calls.clear();
    ASSERT_TRUE(c.save_config());
    // The old values are the current ones from before the save, 80 and false, not the pending
    // ones. Output had no change and gets no call.
    EXPECT_EQ(r.calls, (std::vector<Call>{{"volume", 30.0, 80.0, Ctx::Permanent},
                                          {"mute", true, false, Ctx::Permanent}}));
    EXPECT_FALSE(c.has_pending_changes());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(30.0));
    // Both sides are parsed, so key order and layout don't matter, and 30 equals 30.0. The enum is
    // stored as text, not as its number 0.
    EXPECT_EQ(nlohmann::json::parse(test::read_text(dir.path() / "sound.json")),
              nlohmann::json::parse(R"({"mute": true, "output": "Stereo", "volume": 30})"));
}

TEST(ConfigValues, WithoutConfirmationValuesAreCurrentAtOnce) {
    Config c = sound_store(false);
    Recorder r;
    r.watch(c, {"volume"});
    c.set_option_value("volume", 20.0);
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(20.0));
    // No pending values here: the pending view is the default.
    EXPECT_EQ(c.get_temp_option_value("volume"), ConfigValue(80.0));
    EXPECT_FALSE(c.has_pending_changes());
    EXPECT_EQ(r.calls, (std::vector<Call>{{"volume", 20.0, 80.0, Ctx::Permanent}}));
    // Nothing is pending, so committing must not put the default back.
    c.commit_temp_option_value("volume");
    c.revert_temp_config();
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(20.0));
    // Still the one call from the set: neither the commit nor the revert reported anything.
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST(ConfigValues, SameValueRunsNoCallbackButAppliesRules) {
    Config c = sound_store(false);
    c.add_option_disable_dependency("volume", "mute", {ConfigValue(false)});
    Recorder r;
    r.watch(c, {"mute"});
    // Mute is already false, so there is no change to report, but false is the rule's trigger and
    // volume must become disabled.
    c.set_option_value("mute", false);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(c.is_option_disabled(0));
}

TEST(ConfigValues, UnknownIdsAndValuesOfAnotherKindChangeNothing) {
    Config c = sound_store(true);
    Recorder r;
    r.watch(c, {"volume", "mute", "output"});
    c.set_option_value("nope", 1.0);
    // Values aren't converted between kinds: text isn't parsed as a number, 1 isn't taken as true,
    // 1.0 isn't taken as choice 1, and an empty value doesn't reset the option.
    c.set_option_value("volume", std::string("50"));
    c.set_option_value("mute", uint32_t{1});
    c.set_option_value("output", 1.0);
    c.set_option_value("volume", ConfigValue());
    EXPECT_TRUE(r.calls.empty());
    EXPECT_FALSE(c.has_pending_changes());
    EXPECT_EQ(c.get_temp_option_value("volume"), ConfigValue(80.0));
    // Reading an unknown id gives the empty value, whereas get_option throws for one.
    EXPECT_EQ(c.get_option_value("nope"), ConfigValue());
    EXPECT_EQ(c.get_temp_option_value("nope"), ConfigValue());
    EXPECT_EQ(c.get_option_default_value("nope"), ConfigValue());
    EXPECT_EQ(c.get_option_default_value("output"), ConfigValue(uint32_t{0}));
    // Nothing is compared for these two calls; they pass if they return without throwing.
    c.commit_temp_option_value("nope");
    c.set_option_change_callback("nope", [](ConfigValue, ConfigValue, Ctx) {});
}

TEST(ConfigValues, CommitOfOneOptionAppliesOnlyThatOption) {
    Config c = sound_store(true);
    c.add_option_disable_dependency("volume", "mute", {ConfigValue(true)});
    Recorder r;
    r.watch(c, {"volume", "mute"});
    c.set_option_value("mute", true);
    c.set_option_value("volume", 5.0);
    c.clear_option_updates();
    r.calls.clear();
    c.commit_temp_option_value("mute");
    EXPECT_EQ(c.get_option_value("mute"), ConfigValue(true));
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(80.0));
    EXPECT_TRUE(c.has_pending_changes());  // volume still pending
    EXPECT_EQ(r.calls, (std::vector<Call>{{"mute", true, false, Ctx::Permanent}}));
    // The commit queues no redraw, not even for volume, which depends on mute: the set queued its
    // updates before they were cleared, and the value shown doesn't change.
    EXPECT_TRUE(c.get_option_updates().empty());
    c.commit_temp_option_value("volume");
    EXPECT_FALSE(c.has_pending_changes());
}

// A value set by any caller (the page, the window-mode key) is redrawn by
// an open page, pending or current; a refused set queues nothing.
TEST(ConfigValues, RefreshQueuesTheValue) {
    for (bool confirm : {false, true}) {
        for (bool refresh : {false, true}) {
            SCOPED_TRACE(std::string(confirm ? "pending" : "current") + (refresh ? ", and refresh" : ""));
            Config c = sound_store(confirm);
            if (refresh) {
                c.set_option_value_and_refresh("mute", true);
            } else {
                c.set_option_value("mute", true);
            }
            // Both sets are refused, one for its kind and one for its id, so they must leave the
            // queue as it was.
            c.set_option_value("mute", 1.0);
            c.set_option_value("nope", true);
            auto updates = c.get_option_updates();
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(updates[0].option_index, 1u);
            // A single Value even with the refreshing setter, which must not queue the update
            // twice.
            EXPECT_EQ(updates[0].types, (std::vector<UT>{UT::Value}));
        }
    }
}

TEST(ConfigValues, CallbackMayReplaceItselfAndChangeOtherOptions) {
    Config c = sound_store(false);
    int first = 0;
    int second = 0;
    c.set_option_change_callback("mute", [&](ConfigValue n, ConfigValue, Ctx) {
        first++;
        // Replaces the callback that is running. The next line still reads its argument and
        // captures, so the store has to keep the running callback alive until it returns.
        c.set_option_change_callback("mute", [&](ConfigValue, ConfigValue, Ctx) { second++; });
        c.set_option_value("volume", std::get<bool>(n) ? 0.0 : 80.0);
    });
    c.set_option_value("mute", true);
    // Only the replacement runs now. It leaves volume alone, so volume stays at the 0.0 set by the
    // first callback instead of returning to 80.
    c.set_option_value("mute", false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(0.0));
}

TEST(ConfigValues, ExceptionsFromCallbacksPassThrough) {
    Config c = sound_store(false);
    c.set_option_change_callback("mute", [](ConfigValue, ConfigValue, Ctx) { throw std::runtime_error("boom"); });
    // The setter doesn't swallow the exception: whoever sets a value has to expect what its
    // callback throws.
    EXPECT_THROW(c.set_option_value("mute", true), std::runtime_error);
}

}  // namespace
}  // namespace zrv::config
