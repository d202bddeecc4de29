// The manifest reader over a table of broken manifests, and the fields and
// settings a good one gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zrv/mods/manifest.h"

namespace zrv::mods {
namespace {

using nlohmann::json;

// Leaves out the description, dependencies, libraries and settings, so what a test reads for them
// is the reader's own default. The game_id is one plain string here, and the reader gives it back
// as a list of one.
const char* kMinimal = R"({"game_id": "sfs", "id": "my_mod", "display_name": "My Mod", "version": "1.2.3",
                           "authors": [], "minimum_zrv_version": "0.1.0"})";

// The minimal manifest with members replaced or added.
std::vector<char> manifest_with(const json& changes) {
    // Changes work on top-level members only: a nested object in them takes the place of the old
    // member whole and is not merged into it.
    json m = json::parse(kMinimal);
    for (const auto& [k, v] : changes.items()) {
        // A null stands for "take this member out", which is how the "no game id" case gets its
        // missing field. For that reason no test can use this helper to hand the reader a member
        // whose value is JSON null.
        if (v.is_null()) m.erase(k);
        else m[k] = v;
    }
    const std::string text = m.dump();
    // The bytes end with the text, with no terminating zero after them, so the reader has to go by
    // the vector's size.
    return {text.begin(), text.end()};
}

// A config schema of these options (always an array, even of one).
json options(std::initializer_list<json> list) {
    json schema = json::object();
    schema["options"] = json::array();
    // Options go in one at a time because a braced list handed straight to json takes its shape
    // from what is in it: pairs that start with a string become an object's members. Pushing into
    // an array made beforehand keeps each option one element.
    for (const json& option : list) schema["options"].push_back(option);
    return schema;
}

TEST(Manifest, MinimalManifestIsComplete) {
    ModManifest m;
    std::string param;
    config::Config store;
    ASSERT_EQ(parse_manifest(m, manifest_with(json::object()), param, &store), ModOpenError::Good) << param;
    EXPECT_EQ(m.mod_game_ids, (std::vector<std::string>{"sfs"}));
    EXPECT_EQ(m.mod_id, "my_mod");
    EXPECT_EQ(m.display_name, "My Mod");
    EXPECT_TRUE(m.description.empty());
    EXPECT_EQ(m.version.to_string(), "1.2.3");
    // Absent from the manifest, this flag reads as true, while custom_gamemode reads as false.
    EXPECT_TRUE(m.enabled_by_default);
    EXPECT_FALSE(m.custom_gamemode);
    EXPECT_TRUE(m.dependencies.empty());
    EXPECT_TRUE(m.native_libraries.empty());
    EXPECT_TRUE(store.get_config_schema().options.empty());
}

// Each case changes one member of the minimal manifest, so the error can only come from that
// member. The param is part of the contract: for a missing or mistyped field it is the field's
// name, but for version and dependency strings it is the refused text itself, such as "1.0" or
// "a-b".
TEST(Manifest, BrokenManifests) {
    struct Case {
        const char* what;
        json changes;
        ModOpenError error;
        const char* param;
    };
    // Here percent is the number 1, which the reader refuses as a wrong type instead of taking it
    // as true.
    const json bad_number = {{"id", "n"}, {"name", "N"}, {"type", "Number"}, {"percent", 1}};
    // In these braces a list of pairs that start with a string is an object and anything else is
    // an array: {{"lib", "f"}} is {"lib": "f"}, while {"a", 3} is ["a", 3]. The ids of 128 and 129
    // bytes stand on both sides of the length limit, and the former is the table's one good
    // manifest. "Low" and "low" count as duplicates because choices are compared without regard to
    // case.
    const Case cases[] = {
        {"no game id", {{"game_id", nullptr}}, ModOpenError::MissingManifestField, "game_id"},
        {"numeric id", {{"id", 5}}, ModOpenError::IncorrectManifestFieldType, "id"},
        {"id with a slash", {{"id", "../evil"}}, ModOpenError::InvalidManifestSchema, "id"},
        {"id dot dot", {{"id", ".."}}, ModOpenError::InvalidManifestSchema, "id"},
        {"id of 129 bytes", {{"id", std::string(129, 'i')}}, ModOpenError::InvalidManifestSchema, "id"},
        {"id of 128 bytes", {{"id", std::string(128, 'i')}}, ModOpenError::Good, ""},
        {"version 1.0", {{"version", "1.0"}}, ModOpenError::InvalidVersionString, "1.0"},
        {"numeric version", {{"version", 1.0}}, ModOpenError::IncorrectManifestFieldType, "version"},
        {"author number", {{"authors", {"a", 3}}}, ModOpenError::IncorrectManifestFieldType, "authors"},
        {"bad minimum", {{"minimum_zrv_version", "x"}}, ModOpenError::InvalidMinimumZrvVersionString, "x"},
        {"string flag", {{"enabled_by_default", "yes"}}, ModOpenError::IncorrectManifestFieldType,
         "enabled_by_default"},
        {"digit dependency", {{"dependencies", {"1mod"}}}, ModOpenError::InvalidDependencyString, "1mod"},
        {"dash dependency", {{"dependencies", {"a-b"}}}, ModOpenError::InvalidDependencyString, "a-b"},
        {"bad dependency version", {{"optional_dependencies", {"a:1.x"}}}, ModOpenError::InvalidDependencyString,
         "a:1.x"},
        {"libraries array", {{"native_libraries", json::array()}}, ModOpenError::IncorrectManifestFieldType,
         "native_libraries"},
        {"library exports", {{"native_libraries", {{"lib", "f"}}}}, ModOpenError::IncorrectManifestFieldType,
         "native_libraries"},
        {"schema array", {{"config_schema", json::array()}}, ModOpenError::IncorrectManifestFieldType,
         "config_schema"},
        {"no options", {{"config_schema", json::object()}}, ModOpenError::MissingConfigSchemaField, "options"},
        {"options object", {{"config_schema", {{"options", json::object()}}}}, ModOpenError::IncorrectManifestFieldType,
         "options"},
        {"option no id", {{"config_schema", options({{{"name", "N"}}})}}, ModOpenError::MissingConfigSchemaField,
         "id"},
        {"option not object", {{"config_schema", options({1})}}, ModOpenError::MissingConfigSchemaField, "id"},
        {"lower-case type", {{"config_schema", options({{{"id", "b"}, {"name", "B"}, {"type", "bool"}}})}},
         ModOpenError::IncorrectConfigSchemaType, "type"},
        {"duplicate enum", {{"config_schema", options({{{"id", "e"}, {"name", "E"}, {"type", "Enum"},
                                                         {"options", {"Low", "low"}}}})}},
         ModOpenError::DuplicateEnumStrings, "options"},
        {"enum default", {{"config_schema", options({{{"id", "e"}, {"name", "E"}, {"type", "Enum"},
                                                       {"default", "x"}}})}},
         ModOpenError::InvalidConfigSchemaDefault, "default"},
        {"percent number", {{"config_schema", options({bad_number})}}, ModOpenError::IncorrectConfigSchemaType,
         "percent"},
        {"hidden from number",
         {{"config_schema", options({{{"id", "n"}, {"name", "N"}, {"type", "Number"}},
                                     {{"id", "b"}, {"name", "B"}, {"type", "Bool"},
                                      {"hidden_from", {{"id", "n"}, {"matches", true}}}}})}},
         ModOpenError::InvalidHiddenOptionDependency, "hidden_from"},
        {"disabled from nothing",
         {{"config_schema", options({{{"id", "b"}, {"name", "B"}, {"type", "Bool"},
                                      {"disabled_from", {{"id", "zz"}, {"matches", true}}}}})}},
         ModOpenError::InvalidDisableOptionDependency, "disabled_from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manifest, param and store for each case, so that nothing read by one case can
        // satisfy or upset the next.
        ModManifest m;
        std::string param;
        config::Config store;
        EXPECT_EQ(parse_manifest(m, manifest_with(c.changes), param, &store), c.error);
        // Checked for the good case too, where param has to stay empty.
        EXPECT_EQ(param, c.param);
    }
    ModManifest m;
    std::string param;
    const std::string text = "{not json";
    // Text that is no JSON and JSON whose root is no object are different errors: "[1]" parses,
    // and is then refused for its shape.
    EXPECT_EQ(parse_manifest(m, {text.begin(), text.end()}, param, nullptr), ModOpenError::FailedToParseManifest);
    const std::string array = "[1]";
    EXPECT_EQ(parse_manifest(m, {array.begin(), array.end()}, param, nullptr), ModOpenError::InvalidManifestSchema);
}

TEST(Manifest, DependenciesLibrariesAndSettings) {
    // Three values here are changed or matched loosely on reading: the default "ADVANCED" finds
    // the choice "Advanced", the precision 2.9 loses its fraction, and the matches list holds a
    // name that is no choice of "mode".
    const json schema = options({
        {{"id", "mode"}, {"name", "Mode"}, {"type", "Enum"}, {"options", {"Basic", "Advanced", "Expert"}},
         {"default", "ADVANCED"}},
        {{"id", "speed"}, {"name", "Speed"}, {"type", "Number"}, {"precision", 2.9}, {"min", 1}, {"max", 4.5},
         {"default", 2}},
        {{"id", "extra"}, {"name", "Extra"}, {"type", "Bool"},
         {"hidden_from", {{"id", "mode"}, {"matches", {"advanced", "nothing", "Expert"}}}}},
    });
    ModManifest m;
    std::string param;
    config::Config store;
    store.set_id("my_mod");
    ASSERT_EQ(parse_manifest(m,
                             manifest_with({{"dependencies", {"other_mod:1.2.0", "third"}},
                                            {"optional_dependencies", {"third"}},
                                            {"native_libraries", {{"zlib", json::array({"inflate"})}, {"extra", json::array()}}},
                                            {"config_schema", schema}}),
                             param, &store),
              ModOpenError::Good)
        << param;
    // Required dependencies come first, then the optional ones, and a name in both lists is kept
    // twice: other_mod is 0, the required third is 1 and the optional third is 2. The map by id
    // can hold only one index for "third".
    ASSERT_EQ(m.dependencies.size(), 3u);
    EXPECT_EQ(m.dependencies[0].version.to_string(), "1.2.0");
    // A dependency without ":version" gets 0.0.0.
    EXPECT_EQ(m.dependencies[1].version.to_string(), "0.0.0");
    EXPECT_TRUE(m.dependencies[2].optional);
    EXPECT_EQ(m.dependencies_by_id.at("third"), 1u);  // the required one
    ASSERT_EQ(m.native_libraries.size(), 2u);
    EXPECT_EQ(m.native_libraries[0].name, "extra");  // by name
    EXPECT_EQ(m.native_libraries[1].exports, (std::vector<std::string>{"inflate"}));

    // No value was set, so this is the default. An Enum is held as the index of its choice in a
    // uint32_t: Basic is 0, Advanced 1, Expert 2.
    EXPECT_EQ(store.get_option_value("mode"), config::ConfigValue(uint32_t(1)));
    // std::get throws if the option was not read as a Number, so this line checks the type as
    // well.
    const auto& speed = std::get<config::ConfigOptionNumber>(store.get_option("speed").payload);
    // Cut, not rounded: 2.9 gives 2 and not 3.
    EXPECT_EQ(speed.precision, 2);
    EXPECT_EQ(speed.max, 4.5);
    // The hidden rule took Advanced only (the scan stops at the unknown name).
    const auto& hidden = store.get_config_schema().hidden_dependencies;
    // The rules are kept under the index of the option that gets hidden, "extra", and not under
    // that of "mode", whose value decides.
    const size_t extra = store.get_config_schema().options_by_id.at("extra");
    ASSERT_EQ(hidden.trigger_values.count(extra), 1u);
    // Had the scan gone on past "nothing", Expert would have added a second value, 2.
    EXPECT_EQ(hidden.trigger_values.at(extra), (std::vector<config::ConfigValue>{uint32_t(1)}));

    // Without a store (the installer) dependency members are not examined.
    ModManifest check;
    const json broken = options({{{"id", "b"}, {"name", "B"}, {"type", "Bool"},
                                  {"hidden_from", {{"id", "none"}, {"matches", true}}}}});
    // The table's "disabled from nothing" case names an unknown option too and fails, because it
    // has a store. A manifest found good without a store can therefore still be refused when it is
    // read with one.
    EXPECT_EQ(parse_manifest(check, manifest_with({{"config_schema", broken}}), param, nullptr), ModOpenError::Good);
}

}  // namespace
}  // namespace zrv::mods
