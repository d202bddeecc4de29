/*
 * Runs Config's loading and saving against real files in scratch folders and checks the values,
 * the files left behind, the callbacks and the text on stderr. general_store builds the usual page
 * store, load_with puts texts at its file and backup and loads it with stderr captured, and
 * expect_values compares the outcome with a Values record. Most checks follow one path: write a
 * file or set a value, load or save, then read the result through the getters, the parsed file or
 * a second store on the same folder. The data folder and the save failure listener belong to the
 * whole process, so the tests that set them clear them again before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "config_test_util.h"
#include "file_size_limit.h"
#include "temp_name_squatters.h"
#include "unreadable_files.h"
#include "zrv/runtime.h"

namespace zrv::config {
namespace {

using nlohmann::json;
using test::read_text;
using test::ScratchFolder;
using test::write_text;
using Ctx = OptionChangeContext;
namespace fs = std::filesystem;

// The order of the add calls fixes the option indexes: window_mode is 0, player_name 2 and gamma
// 4. Tests that queue an update for index 2 or ask whether index 4 is disabled depend on it, so a
// new option belongs at the end. The defaults here must also stay equal to kDefaults.
Config general_store(const fs::path& folder, bool confirm = true) {
    Config c("General", "general", confirm);
    c.set_folder_path(folder);
    // The middle string of a choice is what the file stores: value 1 is written as "Fullscreen",
    // while "Full" never appears in the expected files.
    c.add_enum_option("window_mode", "Window mode", "", {{0, "Windowed", "Windowed"}, {1, "Fullscreen", "Full"}}, 0);
    // 20 and 240 are the limits, the 0 after the step is the precision and the last 60 is the
    // default. Precision 0 makes saves write an integer.
    c.add_number_option("refresh_rate", "Refresh rate", "", 20, 240, 1, 0, false, 60);
    c.add_string_option("player_name", "Name", "", "player");
    c.add_bool_option("rumble", "Rumble", "", true);
    c.add_number_option("gamma", "Gamma", "", 0.5, 2, 0.05, 2, false, 1.0);
    return c;
}

// The member types are the ones ConfigValue holds for each kind of option: uint32_t for an enum,
// double for a number. ConfigValue is a variant, so a comparison also needs the same alternative;
// an int 60 in place of a double would not do here.
struct Values {
    uint32_t window_mode;
    double refresh_rate;
    std::string player_name;
    bool rumble;
    double gamma;
};

// These three records mirror the defaults in general_store, kGoodFile and kGoodBak, so a change on
// one side needs the same change on the other.
const Values kDefaults{0, 60, "player", true, 1.0};
const Values kFileValues{1, 144, "Kim", false, 1.25};
// Refresh rate, name and gamma differ from kFileValues (120 against 144, for example), which shows
// whether a load took the file or its backup.
const Values kBakValues{1, 120, "Bak", false, 0.75};

const char* kGoodFile =
    R"({"window_mode": "Fullscreen", "refresh_rate": 144, "player_name": "Kim", "rumble": false, "gamma": 1.25})";
const char* kGoodBak =
    R"({"window_mode": "Fullscreen", "refresh_rate": 120, "player_name": "Bak", "rumble": false, "gamma": 0.75})";

// Checks the stored value and the temporary one of each option, as a load has to set both. Looping
// over member pointers works only while the two getters share one signature.
void expect_values(const Config& c, const Values& v) {
    for (auto get : {&Config::get_option_value, &Config::get_temp_option_value}) {
        EXPECT_EQ((c.*get)("window_mode"), ConfigValue(v.window_mode));
        EXPECT_EQ((c.*get)("refresh_rate"), ConfigValue(v.refresh_rate));
        EXPECT_EQ((c.*get)("player_name"), ConfigValue(v.player_name));
        EXPECT_EQ((c.*get)("rumble"), ConfigValue(v.rumble));
        EXPECT_EQ((c.*get)("gamma"), ConfigValue(v.gamma));
    }
}

// Loads a store whose file (and backup) hold the given texts; returns stderr.
std::string load_with(const fs::path& folder, Config& c, const std::optional<std::string>& file,
                      const std::optional<std::string>& bak) {
    // An absent text leaves the file out, while an empty string creates an empty file; the two are
    // separate cases in the table below.
    if (file) write_text(folder / "general.json", *file);
    if (bak) write_text(folder / "general.json.bak", *bak);
    // The capture covers the load alone. GoogleTest allows one stderr capture at a time, so it
    // must be ended here before a caller starts its own.
    testing::internal::CaptureStderr();
    bool loaded = c.load_config();
    std::string err = testing::internal::GetCapturedStderr();
    // A load counts as successful even when it had to fall back to the backup or the defaults;
    // what went wrong shows only in the returned text.
    EXPECT_TRUE(loaded);
    return err;
}

TEST(ConfigFile, BrokenFilesFallBackToBackupOrDefaults) {
    // The cut falls inside the third key, after "player_n, so window_mode and refresh_rate are
    // still complete in the text. The cases expect kDefaults all the same: nothing is taken from a
    // document that doesn't parse.
    const std::string truncated = std::string(kGoodFile).substr(0, 60);
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> bak;
        Values expected;
        // Number of stderr lines expected from the first load; 0 means it stays silent.
        size_t report_lines;
    };
    // There are two levels of damage. A document that can't be parsed or is no object is dropped
    // whole, for the backup if that is usable and else the defaults. In a readable document a bad
    // or missing member costs only that option, which takes its default and not the backup's
    // value: refresh_rate "144" beside kGoodBak gives 60, not 120. Two bad members still make one
    // line. The NUL case passes its length, 17, because a string built from the bare literal would
    // end at the NUL.
    const Case cases[] = {
        {"valid file", kGoodFile, kGoodBak, kFileValues, 0},
        {"text after the value is ignored", std::string(kGoodFile) + " trailing {", std::nullopt, kFileValues, 0},
        {"unknown members are ignored",
         R"({"old": 5, "window_mode": "Fullscreen", "refresh_rate": 144, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         std::nullopt, kFileValues, 0},
        {"corrupt beside a valid backup", "{not json", kGoodBak, kBakValues, 1},
        {"truncated without a backup", truncated, std::nullopt, kDefaults, 1},
        {"truncated file and backup", truncated, truncated, kDefaults, 1},
        {"empty file", "", kGoodBak, kBakValues, 1},
        {"comments are not JSON", std::string("// settings\n") + kGoodFile, std::nullopt, kDefaults, 1},
        {"array at the top", "[1, 2, 3]", kGoodBak, kBakValues, 1},
        {"number at the top", "42", std::nullopt, kDefaults, 1},
        {"file gone, backup present", std::nullopt, kGoodBak, kBakValues, 1},
        {"invalid UTF-8", "{\"player_name\": \"\xff\xfe\"}", kGoodBak, kBakValues, 1},
        {"NUL bytes", std::string("{\"rumble\"\0: true}", 17), std::nullopt, kDefaults, 1},
        {"deep nesting", std::string(100000, '['), std::nullopt, kDefaults, 1},
        {"string where a number belongs",
         R"({"window_mode": "Fullscreen", "refresh_rate": "144", "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         kGoodBak, {1, 60, "Kim", false, 1.25}, 1},
        {"unknown enum key",
         R"({"window_mode": "Exclusive", "refresh_rate": 144, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         kGoodBak, {0, 144, "Kim", false, 1.25}, 1},
        {"enum key in another case",
         R"({"window_mode": "fULLSCREEN", "refresh_rate": 144, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         std::nullopt, kFileValues, 0},
        {"enum stored as a number",
         R"({"window_mode": 1, "refresh_rate": 144, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         std::nullopt, {0, 144, "Kim", false, 1.25}, 1},
        {"number where a bool belongs",
         R"({"window_mode": "Fullscreen", "refresh_rate": 144, "player_name": "Kim", "rumble": 0, "gamma": 1.25})",
         std::nullopt, {1, 144, "Kim", true, 1.25}, 1},
        {"number outside the limits loads as it is",
         R"({"window_mode": "Fullscreen", "refresh_rate": 300, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         std::nullopt, {1, 300, "Kim", false, 1.25}, 0},
        {"fractions are not rounded to the step",
         R"({"window_mode": "Fullscreen", "refresh_rate": 59.9, "player_name": "Kim", "rumble": false, "gamma": 1.25})",
         std::nullopt, {1, 59.9, "Kim", false, 1.25}, 0},
        {"missing member",
         R"({"window_mode": "Fullscreen", "refresh_rate": 144, "player_name": "Kim", "rumble": false})", kGoodBak,
         {1, 144, "Kim", false, 1.0}, 1},
        {"null member and text where a bool belongs",
         R"({"window_mode": "Fullscreen", "refresh_rate": 144, "player_name": null, "rumble": "false", "gamma": 1.25})",
         std::nullopt, {1, 144, "player", true, 1.25}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchFolder dir;
        Config c = general_store(dir.path());
        std::string err = load_with(dir.path(), c, k.file, k.bak);
        expect_values(c, k.expected);
        // Both counts must match, so a report has to carry the prefix and name the file as well.
        EXPECT_EQ(test::count_lines_with(err, "[config]"), k.report_lines) << err;
        EXPECT_EQ(test::count_lines_with(err, "general.json"), k.report_lines) << err;
        // Values that came from the backup or the defaults don't count as changes waiting to be
        // saved.
        EXPECT_FALSE(c.has_pending_changes());
        // Loading again gives the same values: where nothing could be read
        // the defaults were written.
        Config again = general_store(dir.path());
        // A member that is still wrong may be reported again, so the output is caught and dropped;
        // only the values matter here.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(again.load_config());
        testing::internal::GetCapturedStderr();
        expect_values(again, k.expected);
    }
}

// A settings file that is no regular file (a FIFO without a writer, a
// folder, a device) is one that can't be read: the backup or the defaults,
// with the reason on its line, at once.
TEST(ConfigFile, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    for (const zrvtest::UnreadableKind& k : zrvtest::kUnreadableKinds) {
        for (bool with_backup : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (with_backup ? " with a backup" : " alone"));
            ScratchFolder dir;
            const fs::path file = dir.path() / "general.json";
            zrvtest::put_unreadable(file, k.name);
            // Opening a FIFO for reading normally blocks until a writer appears, so a load that
            // simply opened the file would hang. The time limit turns that into a failure of this
            // case.
            zrvtest::ends_within(std::chrono::seconds(10), k.name, [&] {
                Config c = general_store(dir.path());
                // No text is given for the file itself, as writing one would replace or block on
                // the special file just put there.
                const std::string err = load_with(dir.path(), c, std::nullopt,
                                                  with_backup ? std::optional<std::string>(kGoodBak) : std::nullopt);
                expect_values(c, with_backup ? kBakValues : kDefaults);
                // The whole line is compared: the path, the reason for this kind of file, and an
                // ending that tells whether the backup or the defaults were used.
                const std::string line = "[config] " + file.string() + ": " + k.reason +
                                         (with_backup ? "; read its backup copy instead\n"
                                                      : "; no usable backup copy, using the defaults\n");
                EXPECT_NE(err.find(line), std::string::npos) << err;
            });
        }
    }
}

TEST(ConfigFile, BadMembersAreNamedInOneLine) {
    ScratchFolder dir;
    Config c = general_store(dir.path());
    // Three members have a wrong type or choice and two are absent, which makes five complaints
    // that must share the single line counted below.
    std::string err = load_with(dir.path(), c, R"({"refresh_rate": "fast", "rumble": 1, "window_mode": "Big"})",
                                std::nullopt);
    EXPECT_EQ(test::count_lines_with(err, "[config]"), 1u) << err;
    for (const char* part : {"refresh_rate (not a number)", "rumble (not true or false)",
                             "window_mode (unknown choice \"Big\")", "gamma (missing)", "player_name (missing)"}) {
        EXPECT_NE(err.find(part), std::string::npos) << part << " in " << err;
    }
}

TEST(ConfigFile, DefaultsWrittenOverABrokenFileKeepItAsBackup) {
    ScratchFolder dir;
    Config c = general_store(dir.path());
    // The load finds no usable document, so it writes the defaults at once. The broken text has to
    // move to the backup first, or whatever could still be rescued from it by hand would be lost.
    load_with(dir.path(), c, "{\"refresh_rate\": 14", std::nullopt);
    EXPECT_EQ(read_text(dir.path() / "general.json.bak"), "{\"refresh_rate\": 14");
    // 60 is the default, not the 14 of the cut-off text.
    EXPECT_EQ(json::parse(read_text(dir.path() / "general.json")).at("refresh_rate"), 60);
}

TEST(ConfigFile, ExactTextForm) {
    ScratchFolder dir;
    Config c = general_store(dir.path());
    c.add_bool_option("secret", "Secret", "", false, true);  // hidden: stored like the others
    // A disabled option is stored too; gamma is in the expected text with its new value.
    c.set_option_disabled("gamma", true);
    c.set_option_value("player_name", std::string("Kim \"K\""));
    c.set_option_value("gamma", 1.25);
    ASSERT_TRUE(c.save_config());
    // Compared as text and not as parsed JSON, to pin the form: four spaces of indent, members
    // sorted by name and not in the order they were added, no line break at the end, and
    // refresh_rate as 60 and not 60.0.
    EXPECT_EQ(read_text(dir.path() / "general.json"),
              "{\n"
              "    \"gamma\": 1.25,\n"
              "    \"player_name\": \"Kim \\\"K\\\"\",\n"
              "    \"refresh_rate\": 60,\n"
              "    \"rumble\": true,\n"
              "    \"secret\": false,\n"
              "    \"window_mode\": \"Windowed\"\n"
              "}");
    EXPECT_FALSE(fs::exists(dir.path() / "general.json.temp"));
    // The first save found no earlier file, so there was nothing to keep as a backup.
    EXPECT_FALSE(fs::exists(dir.path() / "general.json.bak"));

    c.set_option_value("rumble", false);
    ASSERT_TRUE(c.save_config());
    // The second save moves the previous contents to the backup: rumble is true there and false in
    // the file.
    EXPECT_EQ(json::parse(read_text(dir.path() / "general.json.bak")).at("rumble"), true);
    EXPECT_EQ(json::parse(read_text(dir.path() / "general.json")).at("rumble"), false);
}

// With precision 0 a number is cut towards zero, so -59.9 gives -59 and not -60, and is held
// within the 32-bit integer range, so 1e12 gives 2147483647. With a higher precision it stays a
// floating-point number. NaN and infinity have no JSON form and are left out. The limits 20 and
// 240 play no part in this: values far outside them are set and written.
TEST(ConfigFile, NumberFormsByPrecision) {
    struct Case {
        int32_t precision;
        double value;
        const char* written;  // nullptr: no member
    };
    const Case cases[] = {
        {0, 59.9, "59"},
        {1, 59.9, "59.9"},
        {0, -59.9, "-59"},
        {0, 1e12, "2147483647"},
        {0, -1e12, "-2147483648"},
        {0, std::nan(""), nullptr},
        {2, std::nan(""), nullptr},
        {2, INFINITY, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "precision " << k.precision << " value " << k.value);
        Config c("P", "p", false);
        c.add_number_option("n", "N", "", 20, 240, 1, k.precision, false, 60);
        c.set_option_value("n", k.value);
        json doc = c.to_json();
        if (k.written) {
            EXPECT_EQ(doc.at("n").dump(), k.written);
            // Precision 0 must give a real JSON integer, not a float that happens to print without
            // a fraction.
            EXPECT_EQ(doc.at("n").is_number_integer(), k.precision == 0);
        } else {
            // The store's one member was left out, and a page store without members gives null,
            // not an empty object.
            EXPECT_TRUE(doc.is_null()) << doc.dump();
        }
    }
}

TEST(ConfigFile, EnumValueWithoutAChoiceIsLeftOut) {
    ScratchFolder dir;
    Config c = general_store(dir.path(), false);
    // The file stores a choice by its key and 7 has none, so there is nothing to write. The save
    // still succeeds, and the next load finds the member missing and takes the default 0.
    c.set_option_value("window_mode", uint32_t{7});
    ASSERT_TRUE(c.save_config());
    EXPECT_FALSE(json::parse(read_text(dir.path() / "general.json")).contains("window_mode"));
    Config again = general_store(dir.path(), false);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(again.load_config());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.get_option_value("window_mode"), ConfigValue(uint32_t{0}));
}

// Covers the first start, with neither a file nor a backup. That is no error, so stderr stays
// empty. A page store writes its defaults, which runs the save callback and not the load callback;
// a mod store leaves its folder empty.
TEST(ConfigFile, PageStoreWithoutFileWritesDefaultsModStoreNothing) {
    ScratchFolder dir;
    Config c = general_store(dir.path());
    c.add_option_disable_dependency("gamma", "rumble", {ConfigValue(true)});
    int saves = 0;
    int loads = 0;
    c.set_save_callback([&] { saves++; });
    c.set_load_callback([&] { loads++; });
    // Left in the queue on purpose: a load that goes through must clear it, as checked below.
    c.queue_option_update(0, ConfigOptionUpdateType::Value);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.load_config());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(loads, 0);
    // Index 4 is gamma, which the dependency disables while rumble is true, as it is by default.
    EXPECT_TRUE(c.is_option_disabled(4));
    EXPECT_TRUE(c.get_option_updates().empty());
    EXPECT_EQ(json::parse(read_text(dir.path() / "general.json")), c.to_json());

    // A default-constructed Config is a mod store; it gets its name from set_id.
    Config mod;
    mod.set_id("some_mod");
    mod.set_folder_path(dir.path() / "mod_config");
    fs::create_directories(dir.path() / "mod_config");
    mod.add_bool_option("on", "On", "", true);
    EXPECT_TRUE(mod.load_config());
    EXPECT_TRUE(fs::is_empty(dir.path() / "mod_config"));
}

// Options are loaded one at a time in the order they were added, each followed by its callback,
// and the load callback comes last. Sorted by name, refresh_rate would come first, so the recorded
// order tells the two apart.
TEST(ConfigFile, LoadRunsCallbacksInOptionOrder) {
    ScratchFolder dir;
    write_text(dir.path() / "general.json", R"({"window_mode": "Fullscreen", "refresh_rate": 60})");
    Config c = general_store(dir.path());
    c.set_option_value("refresh_rate", 100.0);  // before loading: pending 100
    std::vector<std::string> seen;
    c.set_option_change_callback("window_mode", [&](ConfigValue n, ConfigValue o, Ctx ctx) {
        // During a load the old value passed is the new one, not the value held before; for
        // refresh_rate both are 60 although 100 was pending.
        EXPECT_EQ(n, o);
        EXPECT_EQ(ctx, Ctx::Load);
        // A later option still holds its earlier value.
        EXPECT_EQ(c.get_temp_option_value("refresh_rate"), ConfigValue(100.0));
        seen.push_back("window_mode");
    });
    c.set_option_change_callback("refresh_rate", [&](ConfigValue n, ConfigValue o, Ctx ctx) {
        EXPECT_EQ(n, ConfigValue(60.0));  // the file holds the default: still called
        EXPECT_EQ(o, n);
        EXPECT_EQ(ctx, Ctx::Load);
        seen.push_back("refresh_rate");
    });
    c.set_load_callback([&] { seen.push_back("load"); });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.load_config());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen, (std::vector<std::string>{"window_mode", "refresh_rate", "load"}));
    // Loading leaves the set of modified options alone.
    EXPECT_TRUE(c.has_pending_changes());
}

// The loader sees the parsed document before any value is taken from it. When it returns false the
// load fails as a whole: kGoodFile's values are not used, no callback runs and the queued update
// stays, whereas a load that goes through empties the queue.
TEST(ConfigFile, LoaderThatRefusesChangesNothing) {
    ScratchFolder dir;
    write_text(dir.path() / "general.json", kGoodFile);
    Config c = general_store(dir.path());
    int calls = 0;
    c.set_option_change_callback("rumble", [&](ConfigValue, ConfigValue, Ctx) { calls++; });
    c.set_load_callback([&] { calls++; });
    c.queue_option_update(2, ConfigOptionUpdateType::Value);
    EXPECT_FALSE(c.load_config([](json& doc) { return doc.value("player_name", "") == "someone else"; }));
    expect_values(c, kDefaults);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c.get_option_updates().size(), 1u);
}

TEST(ConfigFile, ModStoreWrapsItsStorage) {
    ScratchFolder dir;
    const fs::path folder = dir.path() / "mod_config";
    fs::create_directories(folder);
    Config mod;
    mod.set_id("turbo");
    mod.set_mod_version("1.2.3");
    mod.set_zrv_version("0.1.0");
    mod.set_folder_path(folder);
    // A mod store puts its options under "storage", beside the mod's id and the versions. With no
    // options yet that member is null, while a page store's whole document is null.
    EXPECT_EQ(mod.to_json(), json::parse(R"({"mod_id": "turbo", "mod_version": "1.2.3", "zrv_version": "0.1.0",
                                             "storage": null})"));
    EXPECT_TRUE(Config("P", "p", false).to_json().is_null());

    mod.add_number_option("speed", "Speed", "", 1, 4, 1, 0, false, 2);
    mod.set_option_value("speed", 3.0);
    ASSERT_TRUE(mod.save_config());
    EXPECT_EQ(json::parse(read_text(folder / "turbo.json")).at("storage"), json::parse(R"({"speed": 3})"));

    // The mod system's loader accepts only its own mod's document.
    auto owned_by = [](std::string mod_id) {
        // The id is captured by value because the parameter is gone by the time the returned
        // loader runs.
        return [mod_id](json& doc) { return doc.value("mod_id", "") == mod_id; };
    };
    Config other;
    other.set_id("turbo");
    other.set_folder_path(folder);
    other.add_number_option("speed", "Speed", "", 1, 4, 1, 0, false, 2);
    // Both stores use turbo.json, so only the loader decides. Refused, the store keeps its default
    // 2; accepted, it takes the 3 from the file.
    EXPECT_FALSE(other.load_config(owned_by("nitro")));
    EXPECT_EQ(other.get_option_value("speed"), ConfigValue(2.0));
    EXPECT_TRUE(other.load_config(owned_by("turbo")));
    EXPECT_EQ(other.get_option_value("speed"), ConfigValue(3.0));

    // A "storage" that isn't an object counts as a broken file.
    write_text(folder / "turbo.json.bak", read_text(folder / "turbo.json"));
    write_text(folder / "turbo.json", R"({"mod_id": "turbo", "storage": [3]})");
    Config third;
    third.set_id("turbo");
    third.set_folder_path(folder);
    third.add_number_option("speed", "Speed", "", 1, 4, 1, 0, false, 2);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(third.load_config());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(test::count_lines_with(err, "\"storage\" is not a JSON object"), 1u) << err;
    EXPECT_EQ(third.get_option_value("speed"), ConfigValue(3.0));
}

// An id that is empty, a dot name or holds a separator or a colon gives an empty path, so both
// load and save fail before they touch the disk. Backslash and colon are refused even where the
// file system would allow them in a name.
TEST(ConfigFile, StoreIdMustBeOneSafeFileName) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "inner");
    for (const char* id : {"../escape", "a/b", "..", ".", "", "a\\b", "c:"}) {
        SCOPED_TRACE(id);
        Config c("Bad", id, false);
        c.set_folder_path(dir.path() / "inner");
        c.add_bool_option("x", "X", "", true);
        int saves = 0;
        c.set_save_callback([&] { saves++; });
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.load_config());
        EXPECT_FALSE(c.save_config());
        std::string err = testing::internal::GetCapturedStderr();
        // One line comes from the load and one from the save.
        EXPECT_EQ(test::count_lines_with(err, "can't name a file"), 2u) << err;
        // The save callback runs for the failed save; the failed load doesn't add a second call.
        EXPECT_EQ(saves, 1);
        EXPECT_TRUE(c.get_file_path().empty());
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "inner"));
    // "../escape" would land here, one level above the store's folder, so "inner" must still be
    // the only entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    Config unset;  // a mod store before set_id
    unset.set_folder_path(dir.path());
    EXPECT_TRUE(unset.get_file_path().empty());
    // This holds only while no data folder is set for the process.
    Config no_folder("P", "p", false);
    EXPECT_TRUE(no_folder.get_file_path().empty());
}

// Without set_folder_path a page store uses the data folder and a mod store
// its "mod_config"; a mod store's file names the program's version.
TEST(ConfigFile, StoresWithoutAFolderUseTheDataFolder) {
    ScratchFolder dir;
    fs::create_directories(dir.path() / "mod_config");
    zrv::set_app_folder_path(dir.path());
    Version version;
    ASSERT_TRUE(Version::from_string("2.5.1-beta", version));
    zrv::set_project_version(version);

    Config page("Page", "page", false);
    page.add_bool_option("x", "X", "", true);
    EXPECT_TRUE(page.load_config());  // no file yet: the defaults are written
    EXPECT_EQ(json::parse(read_text(dir.path() / "page.json")), json::parse(R"({"x": true})"));

    Config mod;
    mod.set_id("turbo");
    mod.add_bool_option("y", "Y", "", false);
    ASSERT_TRUE(mod.save_config());
    EXPECT_EQ(json::parse(read_text(dir.path() / "mod_config" / "turbo.json")).at("zrv_version"), "2.5.1-beta");
    // The setters still override both.
    mod.set_zrv_version("0.1.0");
    mod.set_folder_path(dir.path());
    ASSERT_TRUE(mod.save_config());
    EXPECT_EQ(json::parse(read_text(dir.path() / "turbo.json")).at("zrv_version"), "0.1.0");
    // Clears the folder for the whole process; it is about to be deleted, and
    // StoreIdMustBeOneSafeFileName expects a store without a folder to have no path.
    zrv::set_app_folder_path({});
}

TEST(ConfigFile, MembersOfRemovedOptionsGoAtTheNextSave) {
    ScratchFolder dir;
    write_text(dir.path() / "general.json", R"({"rumble": false, "removed_option": 3})");
    Config c = general_store(dir.path());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(c.load_config());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.get_option_value("rumble"), ConfigValue(false));
    // A save drops members that belong to no option, while a load merely ignores them.
    ASSERT_TRUE(c.save_config());
    json saved = json::parse(read_text(dir.path() / "general.json"));
    EXPECT_FALSE(saved.contains("removed_option"));
    EXPECT_EQ(saved.at("rumble"), false);
}

TEST(ConfigFile, CustomReadersAndWriters) {
    ScratchFolder dir;
    // Builds a fresh store each time, so that no case starts from a value loaded by an earlier
    // one. The choices have the values 1, 2 and 4, which are not their positions.
    auto make = [&] {
        Config c("Graphics", "graphics", true);
        c.set_folder_path(dir.path());
        c.add_enum_option("ds_option", "Downsampling", "", {{1, "Off", "Off"}, {2, "X2", "2x"}, {4, "X4", "4x"}}, 1);
        c.set_option_value_writer("ds_option", [](const ConfigValue& v) { return json(std::get<uint32_t>(v)); });
        // The reader replaces the usual lookup by key, so even the valid key "X4" is refused. What
        // it throws ends up in the report as the reason, and the option keeps its default 1. The
        // cast cuts fractions: 2.9 becomes 2.
        c.set_option_value_reader("ds_option", [](const json& j) -> ConfigValue {
            if (j.is_boolean()) return uint32_t{j.get<bool>() ? 2u : 1u};
            if (j.is_number()) return static_cast<uint32_t>(j.get<double>());
            throw std::runtime_error("expected a number");
        });
        return c;
    };
    struct Case {
        const char* file;
        uint32_t expected;
        size_t report_lines;
    };
    const Case cases[] = {
        {R"({"ds_option": 4})", 4, 0},
        {R"({"ds_option": 2.9})", 2, 0},
        {R"({"ds_option": true})", 2, 0},
        {R"({"ds_option": "X4"})", 1, 1},
        {R"({})", 1, 1},  // the reader sees null and refuses it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        write_text(dir.path() / "graphics.json", k.file);
        Config c = make();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.load_config());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.get_option_value("ds_option"), ConfigValue(k.expected));
        EXPECT_EQ(test::count_lines_with(err, "ds_option (rejected (expected a number))"), k.report_lines) << err;
    }
    Config c = make();
    c.set_option_value("ds_option", uint32_t{4});
    ASSERT_TRUE(c.save_config());
    EXPECT_EQ(json::parse(read_text(dir.path() / "graphics.json")), json::parse(R"({"ds_option": 4})"));
}

TEST(ConfigFile, FailedWriteKeepsValuesAndRunsTheSaveCallback) {
    ScratchFolder dir;
    // The folder is never created, and a save doesn't create it, so the write must fail.
    Config c = general_store(dir.path() / "not_there");
    int saves = 0;
    c.set_save_callback([&] { saves++; });
    c.set_option_value("rumble", false);
    EXPECT_FALSE(c.save_config());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(c.get_option_value("rumble"), ConfigValue(false));
    // The change counts as applied although it never reached the disk: the value stays and nothing
    // is pending, but the false result and the save callback still come.
    EXPECT_FALSE(c.has_pending_changes());
}

// A store whose file name is too long for "<file>.bak" beside it (a mod id
// that long): saves write the file and keep the old one as a backup under
// the name cut to fit, and a damaged file is read back from that backup.
TEST(ConfigFile, NamesTooLongForTheirBackupSaveAndAreReadBackFromIt) {
    // 255 is the usual limit for a file name in bytes. 252 is the shortest name for which ".bak"
    // no longer fits, as 252 + 4 = 256; 255 is the longest that can exist at all. The id is 5
    // shorter to leave room for ".json".
    for (const size_t length : {size_t(252), size_t(255)}) {
        SCOPED_TRACE(length);
        ScratchFolder dir;
        auto store = [&] {
            Config c("Long", std::string(length - 5, 'm'), false);
            c.set_folder_path(dir.path());
            c.add_string_option("player_name", "Name", "", "player");
            return c;
        };
        Config c = store();
        const fs::path path = dir.path() / (std::string(length - 5, 'm') + ".json");
        // It takes two saves to get a backup: the second moves the file with "Kim" aside before it
        // writes "Lee".
        for (const char* name : {"Kim", "Lee"}) {
            c.set_option_value("player_name", std::string(name));
            ASSERT_TRUE(c.save_config());
        }
        // 251 characters and ".bak" make exactly 255. For length 252 the cut takes only the final
        // "n" of ".json"; for 255 it leaves just the dot.
        const fs::path backup = dir.path() / (path.filename().string().substr(0, 251) + ".bak");
        EXPECT_EQ(json::parse(read_text(backup)), json::parse(R"({"player_name": "Kim"})"));
        write_text(path, "{");
        Config again = store();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(again.load_config());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("read its backup copy instead"), std::string::npos);
        EXPECT_EQ(again.get_option_value("player_name"), ConfigValue(std::string("Kim")));
    }
}

// Saves that fail tell the listener the file and why, once per file until
// a save of that file succeeds; saves that fail again tell nothing more.
TEST(ConfigFile, AFileThatCantBeSavedIsToldOnceUntilASaveOfItSucceeds) {
    ScratchFolder dir;
    std::vector<std::string> told;
    // The listener serves the whole process and refers to the local list, so it has to be removed
    // before this test returns.
    set_save_failure_listener([&](const fs::path& file, const std::string& why) {
        told.push_back(file.filename().string() + ": " + why);
    });
    Config general = general_store(dir.path(), false);
    Config sound("Sound", "sound", false);
    sound.set_folder_path(dir.path());
    sound.add_number_option("volume", "Volume", "", 0, 100, 1, 0, false, 100);
    const std::string full = ": the new contents can't be written (File too large)";
    auto fail = [&](Config& c, const char* id, const ConfigValue& value) {
        // Any of these documents is longer than 8 bytes, so the write stops with "File too large".
        // The limit lasts only for this call, which lets the later save of general succeed.
        zrvtest::FileSizeLimit limit(8);
        c.set_option_value(id, value);
        EXPECT_FALSE(c.save_config());
    };
    fail(general, "rumble", ConfigValue(false));
    fail(general, "rumble", ConfigValue(true));
    fail(sound, "volume", ConfigValue(50.0));
    // The second failure of general.json adds nothing, while sound.json is told on its own, since
    // the record is kept per file.
    EXPECT_EQ(told, (std::vector<std::string>{"general.json" + full, "sound.json" + full}));
    EXPECT_TRUE(general.save_config());
    // The save that succeeded makes general.json be told again; sound.json has had no such save
    // and stays silent.
    fail(general, "rumble", ConfigValue(false));
    fail(sound, "volume", ConfigValue(40.0));
    set_save_failure_listener({});
    EXPECT_EQ(told, (std::vector<std::string>{"general.json" + full, "sound.json" + full, "general.json" + full}));
}

// A FIFO, a folder or a link at the name of a temporary file neither holds
// nor fails a save, and nothing is written through it.
TEST(ConfigFile, SavesMakeTheirTemporaryFilesNew) {
    ScratchFolder dir;
    Config c = general_store(dir.path(), false);
    zrvtest::writes_beside_squatters(dir.path() / "general.json", [&] { return c.save_config(); });
}

TEST(ConfigFile, TextThatIsNotUtf8StillSaves) {
    ScratchFolder dir;
    Config c = general_store(dir.path(), false);
    // The byte 0xff can't occur in UTF-8, and the JSON library's dump throws on such text by
    // default. The save must go through instead, with the byte replaced by U+FFFD, which is EF BF
    // BD in the file.
    c.set_option_value("player_name", std::string("K\xffm"));
    ASSERT_TRUE(c.save_config());
    json saved = json::parse(read_text(dir.path() / "general.json"));
    EXPECT_EQ(saved.at("player_name"), "K\xef\xbf\xbdm");
}

// Two programs on one data folder each load a store, change another option
// and save, the first once more after the second: the file keeps both
// changes, in page stores with and without confirmation and in a mod store.
TEST(ConfigFile, TwoProgramsOnOneFolderKeepEachOthersChanges) {
    struct Case {
        const char* name;
        bool mod;
        bool confirm;
    };
    for (const Case& kind : {Case{"page", false, true}, Case{"page without confirmation", false, false},
                             Case{"mod", true, false}}) {
        SCOPED_TRACE(kind.name);
        ScratchFolder dir;
        auto program = [&] {
            if (!kind.mod) return general_store(dir.path(), kind.confirm);
            Config c;
            c.set_id("m");
            c.set_mod_version("1.0.0");
            c.set_folder_path(dir.path());
            c.add_number_option("refresh_rate", "Refresh rate", "", 20, 240, 1, 0, false, 60);
            c.add_string_option("player_name", "Name", "", "player");
            return c;
        };
        // Both stores load before either one changes anything, so each holds a value that the
        // other is about to replace.
        Config first = program(), second = program();
        ASSERT_TRUE(first.load_config());
        ASSERT_TRUE(second.load_config());
        first.set_option_value("refresh_rate", 95.0);
        ASSERT_TRUE(first.save_config());
        second.set_option_value("player_name", std::string("Lee"));
        // The second store still holds refresh_rate 60 from its load; writing out its full state
        // would undo the 95 just saved.
        ASSERT_TRUE(second.save_config());
        // This store has nothing new to save and still holds the old name, which must not replace
        // "Lee".
        ASSERT_TRUE(first.save_config());
        Config after = program();
        ASSERT_TRUE(after.load_config());
        EXPECT_EQ(after.get_option_value("refresh_rate"), ConfigValue(95.0));
        EXPECT_EQ(after.get_option_value("player_name"), ConfigValue(std::string("Lee")));
        // Back to the value first read: a change since its last save.
        first.set_option_value("refresh_rate", 60.0);
        ASSERT_TRUE(first.save_config());
        ASSERT_TRUE(after.load_config());
        EXPECT_EQ(after.get_option_value("refresh_rate"), ConfigValue(60.0));
    }
}

}  // namespace
}  // namespace zrv::config
