/*
 * Checks the options of a Config store and the state kept beside them: payloads and defaults,
 * lookups, availability flags, the redraw queue, and the rules that tie one option's state to
 * another's value. Many cases start from the same five-option store, so the bare indices in their
 * assertions are positions in that store. Setters add to the store's queue of updates as they run,
 * so a case that compares the queue depends on the calls made before it, refused ones included.
 * The trigger rules are checked twice, on an OptionDependencyTable alone and then through a
 * store's setters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "zrv/config/config.h"

namespace zrv::config {
namespace {

using UT = ConfigOptionUpdateType;

// The numbers equal the positions in the list, so a 2 in a test means Borderless whether it is
// read as a value or as a position.
std::vector<ConfigOptionEnumOption> three_choices() {
    return {{0, "Windowed", "Windowed"}, {1, "Fullscreen", "Full screen"}, {2, "Borderless", "Borderless"}};
}

// Five options: 0 mode (Enum), 1 scale (Number), 2 name (String),
// 3 vsync (Bool), 4 volume (percent, hidden).
Config five_option_store(bool confirm = false) {
    // The order of the calls below fixes the indices 0 to 4 used by the tests; an option inserted
    // anywhere but at the end shifts them.
    Config c("Graphics", "graphics", confirm);
    c.add_enum_option("mode", "Mode", "", three_choices(), 1);
    // The last argument is the default, which reads back as the double 2.0.
    c.add_number_option("scale", "Scale", "", 1, 8, 1, 0, false, 2);
    c.add_string_option("name", "Name", "", "player");
    c.add_bool_option("vsync", "VSync", "", true);
    // The final true is the option's own hidden flag, which a later set_option_hidden("volume",
    // false) can't undo.
    c.add_percent_option("volume", "Volume", "", 80, true);
    return c;
}

TEST(ConfigSchema, IdentityOfPageAndModStores) {
    Config page("General", "general", true);
    EXPECT_EQ(page.get_name(), "General");
    // The file name is built from the id, not from the display name: "general" gives
    // "general.json".
    EXPECT_EQ(page.get_file_name(), "general.json");
    EXPECT_FALSE(page.is_mod_config_store());
    EXPECT_TRUE(page.requires_confirmation_to_apply());

    // A store built without arguments is the mod kind. Its id starts empty, and an empty id gives
    // an empty file name rather than a bare ".json".
    Config mod;
    EXPECT_EQ(mod.get_name(), "Mod Config");
    EXPECT_EQ(mod.get_id(), "");
    EXPECT_EQ(mod.get_file_name(), "");
    EXPECT_TRUE(mod.is_mod_config_store());
    EXPECT_FALSE(mod.requires_confirmation_to_apply());
    mod.set_id("abc");
    EXPECT_EQ(mod.get_file_name(), "abc.json");
}

TEST(ConfigSchema, KindNamesAreExact) {
    const auto& names = config_option_type_names();
    // ConfigOptionType also has None, which has no entry here: the four names below are the whole
    // table.
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at("Enum"), ConfigOptionType::Enum);
    EXPECT_EQ(names.at("Number"), ConfigOptionType::Number);
    EXPECT_EQ(names.at("String"), ConfigOptionType::String);
    EXPECT_EQ(names.at("Bool"), ConfigOptionType::Bool);
    // Lookup is case-sensitive, so a lower-case kind name isn't found.
    EXPECT_EQ(names.count("bool"), 0u);
}

TEST(ConfigSchema, AddHelpersBuildTheirPayloadsAndDefaults) {
    Config c = five_option_store();
    ASSERT_EQ(c.get_config_schema().options.size(), 5u);
    // The percent helper is given only a default and the hidden flag; the range 0 to 100, the step
    // and the precision are filled in for it.
    const auto& percent = std::get<ConfigOptionNumber>(c.get_option("volume").payload);
    EXPECT_EQ(percent.min, 0);
    EXPECT_EQ(percent.max, 100);
    EXPECT_EQ(percent.step, 1);
    EXPECT_EQ(percent.precision, 0);
    EXPECT_TRUE(percent.percent);
    EXPECT_TRUE(c.get_option("volume").hidden);
    EXPECT_EQ(c.get_option("mode").type, ConfigOptionType::Enum);
    EXPECT_EQ(std::get<ConfigOptionEnum>(c.get_option("mode").payload).options.size(), 3u);

    // Values compare by kind as well as contents, so each expectation needs the exact type:
    // uint32_t for an Enum, double for a Number even when it is whole.
    EXPECT_EQ(c.get_option_value("mode"), ConfigValue(uint32_t{1}));
    EXPECT_EQ(c.get_option_value("scale"), ConfigValue(2.0));
    EXPECT_EQ(c.get_option_value("name"), ConfigValue(std::string("player")));
    EXPECT_EQ(c.get_option_value("vsync"), ConfigValue(true));
    EXPECT_EQ(c.get_option_value("volume"), ConfigValue(80.0));
}

TEST(ConfigSchema, UnknownIdAndIndexThrowWithTheirTexts) {
    Config c = five_option_store();
    EXPECT_TRUE(c.has_option("scale"));
    EXPECT_FALSE(c.has_option("x"));
    // The message is checked too, so the exception is caught by hand; ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
        c.get_option("x");
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option ID not found: x");
    }
    try {
        // With five options, 5 is the first index past the end and 4, checked last, is the highest
        // valid one.
        c.get_option_by_index(5);
        ADD_FAILURE() << "no throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option index out of range: 5");
    }
    EXPECT_EQ(c.get_option_by_index(4).id, "volume");
}

TEST(ConfigSchema, DuplicateIdResolvesToTheLaterOption) {
    Config c("P", "p", true);
    c.add_number_option("x", "First", "", 0, 10, 1, 0, false, 3);
    // The store asks for confirmation, so 7.0 is only pending. It is there to show that adding the
    // second "x" leaves no trace of it: the pending view below is true, not 7.0.
    c.set_option_value("x", 7.0);
    c.add_bool_option("x", "Second", "", true);
    // Both options stay in the list, while the id maps to index 1 alone, so lookups, values and
    // the JSON see only the second.
    ASSERT_EQ(c.get_config_schema().options.size(), 2u);
    EXPECT_EQ(c.get_option("x").name, "Second");
    EXPECT_EQ(c.get_config_schema().options_by_id.at("x"), 1u);
    EXPECT_EQ(c.get_option_value("x"), ConfigValue(true));
    EXPECT_EQ(c.get_temp_option_value("x"), ConfigValue(true));
    EXPECT_EQ(c.to_json(), nlohmann::json::parse(R"({"x": true})"));
}

TEST(ConfigSchema, PayloadOfTheWrongKindThrowsAndAddsNothing) {
    Config c("P", "p", false);
    // The type says Bool but the payload is the String one. The throw must come before anything is
    // stored, or the id or the list entry checked below would remain.
    ConfigOption bad{"b", "B", "", false, ConfigOptionType::Bool, ConfigOptionString{"s"}};
    EXPECT_THROW(c.add_option(bad), std::bad_variant_access);
    EXPECT_FALSE(c.has_option("b"));
    EXPECT_TRUE(c.get_config_schema().options.empty());

    // A None option carries no value.
    c.add_option(ConfigOption{"n", "N", "", false, ConfigOptionType::None, ConfigOptionBool{}});
    // The Bool payload is ignored for this type: the value is the empty one, not false.
    EXPECT_EQ(c.get_option_value("n"), ConfigValue());
}

TEST(ConfigSchema, AvailabilitySettersQueueAsDocumented) {
    Config c = five_option_store();
    // By index here and by id in the next call, both reaching option 1, so the second call finds
    // the flag already set.
    c.set_option_disabled(size_t{1}, true);
    c.set_option_disabled("scale", true);  // no change: not queued again
    EXPECT_TRUE(c.is_option_disabled(1));
    c.set_option_disabled_reason("scale", "No GPU support");
    c.set_option_disabled_reason("scale", "No GPU support");  // always queued
    EXPECT_EQ(c.get_option_disabled_reason(1), "No GPU support");
    EXPECT_EQ(c.get_option_disabled_reason(2), "");

    // The option's own hidden flag wins: nothing changes, nothing queued.
    c.set_option_hidden("volume", false);
    EXPECT_TRUE(c.is_option_hidden(4));
    c.set_option_hidden(size_t{3}, true);
    EXPECT_TRUE(c.is_option_hidden(3));
    EXPECT_FALSE(c.is_option_hidden(2));

    EXPECT_FALSE(c.is_enum_option_value_disabled(0, 2));
    c.set_enum_option_value_disabled("mode", 2, true);
    EXPECT_TRUE(c.is_enum_option_value_disabled(0, 2));
    EXPECT_FALSE(c.is_enum_option_value_disabled(0, 1));
    // Enabling the choice again is a change as well, so "mode" ends up with two EnumDisabled
    // entries.
    c.set_enum_option_value_disabled("mode", 2, false);
    EXPECT_FALSE(c.is_enum_option_value_disabled(0, 2));

    c.set_option_description("name", "Shown in online play");
    EXPECT_EQ(c.get_option("name").description, "Shown in online play");

    // Unknown ids and indices change nothing.
    c.set_option_disabled("nope", true);
    c.set_option_disabled(size_t{99}, true);
    c.set_option_hidden("nope", true);
    c.set_option_disabled_reason("nope", "x");
    c.set_enum_option_value_disabled("nope", 1, true);
    c.set_option_description("nope", "x");
    // These getters answer false for an index past the end, where get_option_by_index throws.
    EXPECT_FALSE(c.is_option_disabled(99));
    EXPECT_FALSE(c.is_option_hidden(99));

    auto updates = c.get_option_updates();
    // Entries stand in the order in which options were first queued: scale, vsync, mode, name.
    // Volume is missing because its call was refused, and the unknown ids and index 99 added
    // nothing.
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_EQ(updates[0].option_index, 1u);
    EXPECT_EQ(updates[0].types, (std::vector<UT>{UT::Disabled, UT::DisabledReason, UT::DisabledReason}));
    EXPECT_EQ(updates[1].option_index, 3u);
    EXPECT_EQ(updates[1].types, (std::vector<UT>{UT::Hidden}));
    EXPECT_EQ(updates[2].option_index, 0u);
    EXPECT_EQ(updates[2].types, (std::vector<UT>{UT::EnumDisabled, UT::EnumDisabled}));
    EXPECT_EQ(updates[3].option_index, 2u);
    EXPECT_EQ(updates[3].types, (std::vector<UT>{UT::Description}));
    c.clear_option_updates();
    EXPECT_TRUE(c.get_option_updates().empty());
}

TEST(ConfigSchema, RedrawQueueKeepsFirstUseOrderAndRepeats) {
    Config c = five_option_store();
    c.queue_option_update(3, UT::Value);
    c.queue_option_update(1, UT::Disabled);
    c.queue_option_update(3, UT::Value);
    auto updates = c.get_option_updates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].option_index, 3u);
    // The calls came as 3, 1, 3: the second update of 3 joins its first entry instead of making a
    // third, and the repeated type is kept.
    EXPECT_EQ(updates[0].types, (std::vector<UT>{UT::Value, UT::Value}));
    EXPECT_EQ(updates[1].option_index, 1u);
    EXPECT_EQ(updates[1].types, (std::vector<UT>{UT::Disabled}));
}

TEST(ConfigSchema, DependentHasOneTriggerListWhateverItsSource) {
    OptionDependencyTable table;
    table.add_dependency(5, 1, {ConfigValue(uint32_t{1})});
    // The arguments are dependent, source, trigger values. This call replaces the values of
    // dependent 5, so only 2 triggers it from here on, yet source 1 still leads to it: source 1
    // gives false at 1 and true at 2.
    table.add_dependency(5, 2, {ConfigValue(uint32_t{2})});
    EXPECT_EQ(table.evaluate(1, uint32_t{1}), (std::map<size_t, bool>{{5, false}}));
    EXPECT_EQ(table.evaluate(1, uint32_t{2}), (std::map<size_t, bool>{{5, true}}));
    EXPECT_EQ(table.evaluate(2, uint32_t{2}), (std::map<size_t, bool>{{5, true}}));
    // A source without dependents gives an empty map, not an error.
    EXPECT_TRUE(table.evaluate(7, uint32_t{2}).empty());
}

TEST(ConfigSchema, TriggerValuesCompareByKindAndContents) {
    struct Case {
        ConfigValue trigger;
        ConfigValue value;
        bool hit;
    };
    // NaN never equals itself, so it can't trigger even its own value, while two empty values do
    // match. A 1 held as uint32_t matches neither true nor 1.0.
    const Case cases[] = {
        {ConfigValue(std::nan("")), ConfigValue(std::nan("")), false},
        {ConfigValue(), ConfigValue(), true},
        {ConfigValue(uint32_t{1}), ConfigValue(true), false},
        {ConfigValue(uint32_t{1}), ConfigValue(1.0), false},
        {ConfigValue(std::string("On")), ConfigValue(std::string("on")), false},
        {ConfigValue(std::string("on")), ConfigValue(std::string("on")), true},
        {ConfigValue(0.5), ConfigValue(0.5), true},
    };
    for (const Case& k : cases) {
        OptionDependencyTable table;
        table.add_dependency(1, 0, {k.trigger});
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index; a copy would break it.
        EXPECT_EQ(table.evaluate(0, k.value).at(1), k.hit) << "case " << (&k - cases);
    }
}

TEST(ConfigSchema, RulesFollowTheEffectiveValue) {
    // With confirmation the sets below stay pending, and the rules must act on them just the same,
    // without waiting for a commit.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "with confirmation" : "without confirmation");
        Config c = five_option_store(confirm);
        c.add_option_disable_dependency("scale", "mode", {ConfigValue(uint32_t{2})});
        c.add_option_hidden_dependency("name", "vsync", {ConfigValue(false)});
        c.add_option_hidden_dependency("name", "nope", {ConfigValue(false)});  // ignored

        // Mode 2 is the trigger that disables scale, vsync false hides name, and mode 0 matches no
        // trigger, so scale is enabled again.
        c.set_option_value("mode", uint32_t{2});
        EXPECT_TRUE(c.is_option_disabled(1));
        c.set_option_value("vsync", false);
        EXPECT_TRUE(c.is_option_hidden(2));
        c.set_option_value("mode", uint32_t{0});
        EXPECT_FALSE(c.is_option_disabled(1));

        // Each set redraws its option's value, then its dependents' state.
        auto updates = c.get_option_updates();
        ASSERT_EQ(updates.size(), 4u);
        EXPECT_EQ(updates[0].option_index, 0u);
        EXPECT_EQ(updates[0].types, (std::vector<UT>{UT::Value, UT::Value}));
        EXPECT_EQ(updates[1].option_index, 1u);
        EXPECT_EQ(updates[1].types, (std::vector<UT>{UT::Disabled, UT::Disabled}));
        EXPECT_EQ(updates[2].option_index, 3u);
        EXPECT_EQ(updates[2].types, (std::vector<UT>{UT::Value}));
        EXPECT_EQ(updates[3].option_index, 2u);
        EXPECT_EQ(updates[3].types, (std::vector<UT>{UT::Hidden}));
    }
}

TEST(ConfigSchema, StoresCopyAndMoveWhole) {
    Config c = five_option_store(true);
    int calls = 0;
    // The callback refers to the local counter and travels with the store when it is moved, so the
    // counter must outlive the moved store.
    c.set_option_change_callback("mode", [&](ConfigValue, ConfigValue, OptionChangeContext) { calls++; });
    c.set_option_disabled("scale", true);
    Config moved = std::move(c);
    moved.set_option_value("mode", uint32_t{0});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(moved.is_option_disabled(1));
    EXPECT_TRUE(moved.has_pending_changes());
    ConfigSchema copy = moved.get_config_schema();
    EXPECT_EQ(copy.options.size(), 5u);
}

}  // namespace
}  // namespace zrv::config
