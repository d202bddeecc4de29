// Preset libraries: their files (what loads, what is written, broken files),
// each kind's entries, the draw-call library's matching with its caches, and
// a closing frame of the real interpreter matched against a loaded library.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "dlr/display_lists/draw_call_preset.h"
#include "dlr/display_lists/interpreter.h"
#include "dlr/display_lists/scene_preset.h"
#include "flat_scene.h"
#include "state_fixture.h"
#include "temp_name_squatters.h"
#include "unreadable_files.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each test gets a folder named after the process id and the test, so test processes running side
// by side do not touch each other's files.
class PresetFilesTest : public testing::Test {
protected:
    fs::path folder;

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("zrv-presets-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an interrupted run may still be here.
        // Removing a path that does not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. An earlier file of the same name is replaced.
    fs::path write(const std::string &name, const std::string &text) {
        const fs::path path = folder / name;
        std::ofstream(path) << text;
        return path;
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison in the caller.
    static std::string read(const fs::path &path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Loads text into library, returning load's answer and what it printed.
    template <typename Library>
    std::pair<bool, std::string> load(Library &library, const std::string &text) {
        const fs::path path = write("library.json", text);
        // GoogleTest allows one stderr capture at a time, so a caller must not have its own
        // running around this helper.
        testing::internal::CaptureStderr();
        const bool loaded = library.load(path);
        return {loaded, testing::internal::GetCapturedStderr()};
    }
};

TEST_F(PresetFilesTest, EmptyFilesAndOrderOfWriting) {
    // A document without entries is a success and prints nothing, whether it is null, lacks
    // "presets" or has it null or empty.
    for (const char *text : {"null", "{}", "{\"presets\": null}", "{\"presets\": []}", "{\"other\": 1}"}) {
        DLR::PresetDrawCallLibrary library;
        const auto [loaded, printed] = load(library, text);
        EXPECT_TRUE(loaded) << text;
        EXPECT_TRUE(printed.empty()) << text;
        EXPECT_TRUE(library.presetMap.empty()) << text;
    }
    DLR::PresetDrawCallLibrary library;
    const fs::path path = folder / "saved.json";
    ASSERT_TRUE(library.save(path));
    // An empty library is saved as a bare null, the first of the texts loaded above, so it can be
    // read back.
    EXPECT_EQ(read(path), "null\n");

    // The names go in as b, A, a, so the order checked below cannot come from insertion. The test
    // on the first letter is case-sensitive: only "a" ends up disabled.
    for (const char *name : {"b", "A", "a"}) {
        library.presetMap[name].enabled = name[0] != 'a';
    }
    ASSERT_TRUE(library.save(path));
    const std::string text = read(path);
    const json document = json::parse(text);
    ASSERT_EQ(document["presets"].size(), 3u);
    // Names are ordered by byte value: 'A' is 65, 'a' 97 and 'b' 98.
    EXPECT_EQ(document["presets"][0]["name"], "A");
    EXPECT_EQ(document["presets"][1]["name"], "a");
    EXPECT_EQ(document["presets"][2]["name"], "b");
    EXPECT_EQ(document["presets"][1]["enabled"], false);
    // The 36 characters are 2 for the opening brace's line, 17 for the "presets" line, 10 for the
    // entry's brace and then 7 of the spaces that indent its first key.
    EXPECT_EQ(text.substr(0, 36), "{\n    \"presets\": [\n        {\n       ") << "four spaces a level";
    // find returns the first hit, so these compare positions inside the first entry: its keys are
    // in alphabetical order.
    EXPECT_LT(text.find("\"enabled\""), text.find("\"key\""));
    EXPECT_LT(text.find("\"mask\""), text.find("\"name\""));
    EXPECT_EQ(text.back(), '\n');
    // The suffix is appended to the whole file name, giving saved.json.temp. It is added to a
    // copy, so path itself is unchanged.
    EXPECT_FALSE(fs::exists(fs::path(path) += ".temp")) << "written through a temporary file";

    // What was written reads back as it was.
    DLR::PresetDrawCallLibrary again;
    ASSERT_TRUE(again.load(path));
    // The size is asserted first because operator[] below would quietly create a missing name, and
    // a created preset is enabled.
    ASSERT_EQ(again.presetMap.size(), 3u);
    EXPECT_FALSE(again.presetMap["a"].enabled);
    EXPECT_TRUE(again.presetMap["A"].enabled);
}

// A FIFO, a folder or a link at the name of a temporary file neither holds
// nor fails a save, and nothing is written through it.
TEST_F(PresetFilesTest, SavesMakeTheirTemporaryFilesNew) {
    DLR::PresetDrawCallLibrary library;
    library.presetMap["a"].enabled = false;
    const fs::path path = folder / "saved.json";
    zrvtest::writes_beside_squatters(path, [&] { return library.save(path); });
}

TEST_F(PresetFilesTest, EntriesAreNamedOnceAndNeedANonEmptyName) {
    DLR::PresetDrawCallLibrary library;
    // Naming the entry is enough to create it with default values; it must survive the load.
    library.presetMap["kept"];
    const auto [loaded, printed] = load(library, R"({"presets": [
        {"name": "x", "enabled": true, "materialPresetName": "first"},
        {"name": "", "enabled": true},
        {"enabled": true},
        {"name": "y"},
        {"name": "x", "enabled": true, "materialPresetName": "second"}]})");
    EXPECT_TRUE(loaded);
    // One entry was there before, and the five in the file add only x and y: the empty name and
    // the missing name are skipped without failing the load.
    ASSERT_EQ(library.presetMap.size(), 3u) << "the map is added to, not emptied";
    EXPECT_EQ(library.presetMap["x"].materialPresetName, "second") << "the later entry wins";
    // The reader's default differs from the constructor's: a missing "enabled" reads as false,
    // while a preset made in code starts enabled.
    EXPECT_FALSE(library.presetMap["y"].enabled) << "no \"enabled\": disabled";
    EXPECT_TRUE(DLR::PresetDrawCall().enabled) << "a new preset is enabled";

    // "presets" as an object: its member objects in key order, the keys no names.
    DLR::PresetDrawCallLibrary members;
    EXPECT_TRUE(load(members, R"({"presets": {"z": {"name": "p"}, "a": {"name": "q"}}})").first);
    EXPECT_EQ(members.presetMap.size(), 2u);
    EXPECT_TRUE(members.presetMap.count("p") == 1 && members.presetMap.count("q") == 1);
}

TEST_F(PresetFilesTest, AMissingFileIsReportedAndLeavesTheLibrary) {
    DLR::PresetSceneLibrary library;
    library.presetMap["old"];
    const fs::path path = folder / "missing.json";
    testing::internal::CaptureStderr();
    // The load fails before it touches the map, so "old" is still there afterwards.
    EXPECT_FALSE(library.load(path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file at " + path.string() + ".\n");
    EXPECT_EQ(library.presetMap.size(), 1u);

    testing::internal::CaptureStderr();
    // save does not create missing parent folders; it reports the path and returns false.
    EXPECT_FALSE(library.save(folder / "no-folder" / "x.json"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to save file to "), std::string::npos);
}

// A FIFO without a writer, a folder or a device is refused at once, with
// its reason.
TEST_F(PresetFilesTest, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    for (const auto& [kind, reason] : zrvtest::kUnreadableKinds) {
        const fs::path path = folder / (std::string(kind) + ".json");
        zrvtest::put_unreadable(path, kind);
        // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
        // opened the path would hang the whole run. The time limit is there for that case.
        zrvtest::ends_within(std::chrono::seconds(10), kind, [&] {
            DLR::PresetSceneLibrary library;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(library.load(path));
            // Here the path is followed by a colon and the reason, unlike the message for a
            // missing file, which ends after the path. The whole text is compared, so a second
            // line would fail too.
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "Unable to open file at " + path.string() + ": " + reason + ".\n");
        });
    }
}

TEST_F(PresetFilesTest, BrokenFilesGiveFalseAndOneLineAndKeepWhatWasRead) {
    // The empty description matters: a material entry without one is skipped, and the check that
    // "first" stays in the library would then fail.
    const std::string first = R"({"name": "first", "enabled": true, "description": {}})";
    const struct {
        const char *what;
        std::string text;
        const char *error;  // part of the JSON library's message
    } cases[] = {
        {"not JSON", "{\"presets\": [", "parse error"},
        {"comments", "// presets\nnull", "parse error"},
        {"a document of another type", "[1, 2]", "cannot use operator[] with a string argument with array"},
        {"an entry that is no object", "{\"presets\": [" + first + ", 7]}", "with number"},
        {"a name that is no string", "{\"presets\": [" + first + ", {\"name\": 3}]}", "type must be string"},
        {"a number of the wrong type", "{\"presets\": [" + first + R"(, {"name": "b", "lightScale": "x", "description": {}}]})",
         "type must be number"},
        {"enabled not a boolean", "{\"presets\": [" + first + R"(, {"name": "b", "enabled": 1, "description": {}}]})",
         "type must be boolean"},
        {"a description that is no object", "{\"presets\": [" + first + R"(, {"name": "b", "description": 2}]})",
         "cannot use value() with number"},
        {"a vector that is no array", "{\"presets\": [" + first + R"(, {"name": "b", "description": {"selfLight": 1}}]})",
         "cannot use at() with number"},
        {"a short vector", "{\"presets\": [" + first + R"(, {"name": "b", "description": {"specularColor": [1, 2]}}]})",
         "array index 2 is out of range"},
        {"a light name that is no string",
         "{\"presets\": [" + first + R"(, {"name": "b", "description": {}, "lightPresetName": false}]})",
         "type must be string"},
    };
    for (const auto &c : cases) {
        DLR::PresetMaterialLibrary library;
        // Starts as true so that an exception, which leaves the assignment undone, also fails the
        // check for false below.
        bool loaded = true;
        std::string printed;
        // std::tie assigns to variables declared outside the macro; structured bindings would be
        // confined to the block the macro opens.
        EXPECT_NO_THROW(std::tie(loaded, printed) = load(library, c.text)) << c.what;
        EXPECT_FALSE(loaded) << c.what;
        // The expected fragments are the JSON library's own wording, so they depend on its
        // messages staying as they are.
        EXPECT_NE(printed.find(c.error), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what;
        // The entry that fails must not be left half read in the map under its name.
        EXPECT_EQ(library.presetMap.count("b"), 0u) << c.what;
        // The first three texts hold no complete entry, so this applies only to the cases that put
        // a good entry ahead of the bad one.
        if (c.text.find("first") != std::string::npos) {
            EXPECT_EQ(library.presetMap.count("first"), 1u) << c.what << ": entries before the error stay";
        }
    }

    // The wrong types of the other two kinds.
    const struct {
        const char *what;
        const char *entry;
    } others[] = {
        {"key no object", R"({"name": "d", "key": 1})"},
        {"mask no object", R"({"name": "d", "mask": []})"},
        {"filter no object", R"({"name": "d", "filter": "x"})"},
        {"hashes no array", R"({"name": "d", "key": {"tmemHashes": 5}})"},
        {"a key word no number", R"({"name": "d", "key": {"combineL": "x"}})"},
        {"a material name no string", R"({"name": "d", "materialPresetName": 1})"},
    };
    // Each entry has a valid name and one value of the wrong type, so an empty map shows that this
    // value alone kept the entry out.
    for (const auto &c : others) {
        DLR::PresetDrawCallLibrary library;
        const auto [loaded, printed] = load(library, std::string("{\"presets\": [") + c.entry + "]}");
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(printed.find("type_error"), std::string::npos) << c.what << ": " << printed;
        EXPECT_TRUE(library.presetMap.empty()) << c.what;
    }
    // A key that is present but null is an error, although a missing key is not. The array [1, 2]
    // is too short rather than of the wrong type, so the loop asks only for some message, not for
    // a particular kind.
    for (const char *entry : {R"({"name": "s", "estimateAmbientLight": 1})", R"({"name": "s", "giDiffuseStrength": null})",
                              R"({"name": "s", "ambientBaseColor": 1})", R"({"name": "s", "ambientBaseColor": [1, 2]})"}) {
        DLR::PresetSceneLibrary library;
        const auto [loaded, printed] = load(library, std::string("{\"presets\": [") + entry + "]}");
        EXPECT_FALSE(loaded) << entry;
        EXPECT_FALSE(printed.empty()) << entry;
        EXPECT_TRUE(library.presetMap.empty()) << entry;
    }
}

// One entry read by the kind's reader.
template <typename Preset>
Preset readEntry(const char *text) {
    Preset preset;
    EXPECT_TRUE(preset.read(json::parse(text)));
    return preset;
}

TEST(DrawCallPresetTest, CurrentAndOlderEntries) {
    // Ten hashes are given and eight are kept; 9 and 10 are dropped. The attribute is 2^64 - 1,
    // which fits only if it is read as an unsigned 64-bit number.
    DLR::PresetDrawCall current = readEntry<DLR::PresetDrawCall>(R"({"enabled": true,
        "key": {"tmemHashes": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10], "combineL": 11, "combineH": 12,
                "otherModeL": 13, "otherModeH": 14, "geometryMode": 15},
        "mask": {"otherModeL": 16, "otherModeH": 17, "geometryMode": 18, "attribute": 18446744073709551615},
        "materialPresetName": "m"})");
    EXPECT_EQ(current.key.tmemHashes[7], 8u) << "the first eight hashes";
    EXPECT_EQ(current.key.combineH, 12u);
    EXPECT_EQ(current.key.geometryMode, 15u);
    EXPECT_EQ(current.mask.geometryMode, 18u);
    EXPECT_EQ(current.mask.attribute, ~uint64_t(0));
    EXPECT_EQ(current.materialPresetName, "m");

    // A short hash list is accepted, unlike a short vector in a material: the remaining hashes
    // stay 0.
    const DLR::PresetDrawCall one = readEntry<DLR::PresetDrawCall>(R"({"key": {"tmemHashes": [5]}})");
    EXPECT_EQ(one.key.tmemHashes[0], 5u);
    EXPECT_EQ(one.key.tmemHashes[1], 0u);
    EXPECT_EQ(one.mask, DLR::DrawCallMask()) << "no mask: nothing compared";

    // The older form has one "filter" in place of key and mask. Its 64-bit combine is split in
    // two: 4294967298 is 2^32 + 2, so the high word is 1 and the low word 2. An enabledAttributes
    // of -1 becomes all 64 bits set.
    const DLR::PresetDrawCall older = readEntry<DLR::PresetDrawCall>(
        R"({"filter": {"enabledAttributes": -1, "combine": 4294967298, "textureHashes": [1], "tmemHashes": [3],
                       "otherModeL": 7}})");
    EXPECT_EQ(older.mask.attribute, ~uint64_t(0));
    EXPECT_EQ(older.mask.otherModeL, 0xFFFFFFFFu);
    // The filter gives no geometryMode, yet its mask is full: the older form has no partial masks,
    // so these words are compared whole.
    EXPECT_EQ(older.mask.geometryMode, 0xFFFFFFFFu);
    EXPECT_EQ(older.key.combineL, 2u);
    EXPECT_EQ(older.key.combineH, 1u);
    EXPECT_EQ(older.key.otherModeL, 7u);
    for (uint64_t hash : older.key.tmemHashes) {
        EXPECT_EQ(hash, ~uint64_t(0)) << "older hashes match no real texture";
    }
    // 384 is 256 + 128, or 0x180: the attribute bits are carried over unchanged.
    EXPECT_EQ(readEntry<DLR::PresetDrawCall>(R"({"filter": {"enabledAttributes": 384}})").mask.attribute, 0x180u);

    // The older form is saved in the current one.
    json entry = json::object();
    ASSERT_TRUE(older.write(entry));
    EXPECT_FALSE(entry.contains("filter"));
    EXPECT_EQ(entry["key"]["tmemHashes"].size(), 8u);
    EXPECT_EQ(entry["key"]["combineL"], 2u);
    EXPECT_EQ(entry["mask"]["attribute"], ~uint64_t(0));
    // The dumped string is a temporary, but it lives until the end of the full expression, by
    // which time readEntry has parsed it.
    EXPECT_EQ(readEntry<DLR::PresetDrawCall>(entry.dump().c_str()).key, older.key);
}

TEST(ScenePresetTest, MissingKeysReadAsZeroAndValuesRoundTripBitForBit) {
    // Two missing values do not read as 0 or false: estimateAmbientLight comes back true and
    // ambientLightIntensity 0.03.
    const DLR::PresetScene bare = readEntry<DLR::PresetScene>(R"({"name": "s"})");
    EXPECT_FALSE(bare.enabled);
    EXPECT_TRUE(bare.estimateAmbientLight);
    EXPECT_EQ(bare.ambientLightIntensity, 0.03f);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(bare.ambientBaseColor[i], 0.0f);
        EXPECT_EQ(bare.ambientNoGIColor[i], 0.0f);
        EXPECT_EQ(bare.eyeLightDiffuseColor[i], 0.0f);
        EXPECT_EQ(bare.eyeLightSpecularColor[i], 0.0f);
    }
    for (float value : {bare.giDiffuseStrength, bare.giBackgroundStrength, bare.tonemapExposure, bare.tonemapWhite,
                        bare.tonemapBlack, bare.minLuminance, bare.luminanceRange, bare.lumaUpdateTime}) {
        EXPECT_EQ(value, 0.0f);
    }
    // A scene built in code and one read from a nearly empty entry differ: giDiffuseStrength is
    // 1.5 here but 0 above. Changing one set of defaults must not change the other.
    const DLR::PresetScene built;
    EXPECT_EQ(built.giDiffuseStrength, 1.5f) << "a new preset has the renderer's values";
    EXPECT_EQ(built.ambientBaseColor[1], 0.03f);

    // Numbers are read leniently: true becomes 1, an integer becomes a float, and a fourth vector
    // element is ignored.
    const DLR::PresetScene loose =
        readEntry<DLR::PresetScene>(R"({"giDiffuseStrength": true, "tonemapWhite": 2, "ambientBaseColor": [1, 2, 3, 4]})");
    EXPECT_EQ(loose.giDiffuseStrength, 1.0f);
    EXPECT_EQ(loose.tonemapWhite, 2.0f);
    EXPECT_EQ(loose.ambientBaseColor[2], 3.0f);

    json entry = json::object();
    ASSERT_TRUE(built.write(entry));
    // The float 0.03f is widened to double before it is printed, hence the long number. Narrowing
    // that double again gives exactly the same float.
    EXPECT_NE(entry.dump().find("\"ambientLightIntensity\":0.029999999329447746"), std::string::npos) << entry.dump();
    EXPECT_EQ(entry["ambientBaseColor"].size(), 3u);

    DLR::PresetScene odd;
    odd.enabled = false;
    odd.estimateAmbientLight = false;
    // Values that a careless text conversion would change: numbers below the smallest normal
    // float, the largest float, negative zero and fractions without an exact binary form.
    const float values[] = {1e-38f, 3.4028235e38f, -0.0f, 0.1f, 1.0f / 3.0f, 7.0e-45f, 123456.789f};
    float *fields[] = {&odd.ambientLightIntensity, &odd.giDiffuseStrength, &odd.giBackgroundStrength,
                       &odd.tonemapExposure, &odd.tonemapWhite, &odd.tonemapBlack, &odd.minLuminance,
                       &odd.ambientNoGIColor[1], &odd.eyeLightSpecularColor[2], &odd.lumaUpdateTime};
    // There are ten fields and seven values, so the index wraps: fields 7, 8 and 9 get values 0, 1
    // and 2 again.
    for (size_t i = 0; i < std::size(fields); i++) {
        *fields[i] = values[i % std::size(values)];
    }
    json written = json::object();
    ASSERT_TRUE(odd.write(written));
    const DLR::PresetScene back = readEntry<DLR::PresetScene>(json::parse(written.dump()).dump().c_str());
    EXPECT_FALSE(back.enabled);
    EXPECT_FALSE(back.estimateAmbientLight);
    for (size_t i = 0; i < std::size(fields); i++) {
        // The pointers in fields point into odd. Each one's byte offset from the start of odd
        // finds the same field in back, as both are of one type.
        const float *readBack = reinterpret_cast<const float *>(reinterpret_cast<const uint8_t *>(&back) +
                                                               (reinterpret_cast<uint8_t *>(fields[i]) -
                                                                reinterpret_cast<uint8_t *>(&odd)));
        // The bits are compared because == treats -0.0 and 0.0 as equal and would miss a lost
        // sign.
        EXPECT_EQ(std::memcmp(readBack, fields[i], 4), 0) << "value " << i;
    }
}

TEST(MaterialPresetTest, DescriptionDefaultsAndWrittenFloats) {
    // With an empty description the colour, exponent and alpha multipliers read as 1 and the other
    // values checked here as 0. A preset built in code has 0 for the colour and exponent, as
    // checked further down.
    const DLR::PresetMaterial empty = readEntry<DLR::PresetMaterial>(R"({"description": {}})");
    const DLR::MaterialAttributes &d = empty.description;
    EXPECT_EQ(d.specularColor[0], 1.0f);
    EXPECT_EQ(d.specularColor[2], 1.0f);
    EXPECT_EQ(d.specularExponent, 1.0f);
    EXPECT_EQ(d.solidAlphaMultiplier, 1.0f);
    EXPECT_EQ(d.shadowAlphaMultiplier, 1.0f);
    EXPECT_EQ(d.uvDetailScale, 0.0f);
    EXPECT_EQ(d.shadowRayBias, 0.0f);
    EXPECT_EQ(d.lightGroupMaskBits, 0u);
    EXPECT_EQ(d.enabledAttributes, 0u);
    EXPECT_EQ(empty.lightScale, 1.0f);
    EXPECT_TRUE(empty.interpolationEnabled);
    EXPECT_FALSE(empty.enabled);
    const DLR::PresetMaterial built;
    EXPECT_EQ(built.description.specularColor[0], 0.0f) << "a new preset has every value 0";
    EXPECT_EQ(built.description.specularExponent, 0.0f);

    DLR::PresetMaterial untouched;
    // Without a description read returns false and takes nothing from the entry: lightScale stays
    // 1 although the text says 4.
    EXPECT_FALSE(untouched.read(json::parse(R"({"enabled": false, "lightScale": 4})")));
    EXPECT_EQ(untouched.lightScale, 1.0f);

    const DLR::PresetMaterial loose = readEntry<DLR::PresetMaterial>(
        R"({"description": {"specularColor": [0.2, 0.4, 0.6, 0.8], "lightGroupMaskBits": 4294967295,
                            "enabledAttributes": 4096}})");
    EXPECT_EQ(loose.description.specularColor[2], 0.6f);
    EXPECT_EQ(loose.description.lightGroupMaskBits, 0xFFFFFFFFu);

    DLR::PresetMaterial saved = loose;
    saved.description.reflectionFactor = 0.1f;
    json entry = json::object();
    ASSERT_TRUE(saved.write(entry));
    EXPECT_NE(entry.dump().find("\"reflectionFactor\":0.10000000149011612"), std::string::npos);
    EXPECT_EQ(entry["description"].size(), 19u) << "the unnamed value is not written";
    // 4096 is bit 12, which applies no value, but it must still survive saving and loading
    // unchanged.
    EXPECT_EQ(entry["description"]["enabledAttributes"], 4096u);
    const DLR::PresetMaterial back = readEntry<DLR::PresetMaterial>(entry.dump().c_str());
    EXPECT_EQ(back.description.reflectionFactor, 0.1f);
    EXPECT_EQ(back.description.enabledAttributes, 4096u);

    // A mask of bit 12 alone, or of bits past 18, changes nothing; bit 18 is the decal bias.
    DLR::MaterialAttributes call;
    const DLR::MaterialAttributes defaults;
    DLR::PresetMaterial odd = back;
    odd.description.depthDecalBias = 5.0f;
    // 0xFFF80000 covers bits 19 to 31, and 0x1000 is bit 12. Bit 18 is left out, so the decal bias
    // of 5 must not reach the call.
    odd.description.enabledAttributes = 0x1000 | 0xFFF80000;
    DLR::applyMaterialPreset(odd, call);
    // Comparing the bytes covers every field without naming it, so a stray write anywhere in the
    // struct is noticed.
    EXPECT_EQ(std::memcmp(&call, &defaults, sizeof(call)), 0);
    odd.description.enabledAttributes = 1u << 18;
    DLR::applyMaterialPreset(odd, call);
    EXPECT_EQ(call.depthDecalBias, 5.0f);
    // The one expected change is put back, so that the comparison can show nothing else moved.
    call.depthDecalBias = defaults.depthDecalBias;
    EXPECT_EQ(std::memcmp(&call, &defaults, sizeof(call)), 0) << "only the decal bias";
}

TEST_F(PresetFilesTest, AnEntryWithoutDescriptionIsNotLoaded) {
    DLR::PresetMaterialLibrary library;
    // The skipped entry is not an error: load still returns true, and "c", which comes after it,
    // is read.
    EXPECT_TRUE(load(library, R"({"presets": [{"name": "a", "description": {}}, {"name": "b"},
                                               {"name": "c", "description": {}}]})").first);
    EXPECT_EQ(library.presetMap.size(), 2u);
    EXPECT_EQ(library.presetMap.count("b"), 0u);
}

// A draw-call preset matching calls by their combiner's first word.
DLR::PresetDrawCall byCombiner(uint32_t combineL, const char *material) {
    DLR::PresetDrawCall preset;
    preset.key.combineL = combineL;
    preset.mask.attribute = DLR::DrawCallMask::Combine;
    preset.materialPresetName = material;
    return preset;
}

DLR::DrawCallKey keyOf(uint32_t combineL) {
    DLR::DrawCallKey key;
    key.combineL = combineL;
    // The presets leave this word unset, so a match also shows that the second combiner word is
    // not compared.
    key.combineH = 0xABCD;
    return key;
}

TEST(DrawCallLibraryTest, MatchesInNameOrderAndCachesTheAnswerPerKey) {
    DLR::PresetMaterialLibrary materials;
    // The light scales serve as labels: they tell below which material a copy came from. No
    // draw-call preset refers to m0.
    materials.presetMap["m0"].lightScale = 0.5f;
    materials.presetMap["m1"].lightScale = 1.5f;
    materials.presetMap["m2"].lightScale = 2.5f;
    DLR::PresetDrawCallLibrary library;
    library.presetMap["b"] = byCombiner(1, "m2");
    library.presetMap["a"] = byCombiner(1, "m1");
    library.presetMap["c"] = byCombiner(2, "m1");
    library.presetMap["d"] = byCombiner(2, "m1");
    library.presetMap["e"] = byCombiner(2, "missing");
    library.presetMap["f"] = byCombiner(2, "");

    // The range holds indices into the library's own materialPresets, which are copies, not
    // positions in the materials passed in.
    auto range = library.findMaterialIndex(keyOf(1), materials);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 1.5f) << "a's material first";
    EXPECT_EQ(library.materialPresets[range[1]].lightScale, 2.5f);
    range = library.findMaterialIndex(keyOf(2), materials);
    // Four presets match this key. c and d both give m1, while e and f give nothing, which leaves
    // two equal indices.
    ASSERT_EQ(range.size(), 2u) << "an unknown or empty material adds nothing";
    EXPECT_EQ(range[0], range[1]) << "one copy per material";
    // The first key copied m1 and m2, and the second reused the copy of m1.
    EXPECT_EQ(library.materialPresets.size(), 2u);
    EXPECT_TRUE(library.findMaterialIndex(keyOf(3), materials).empty());

    // Until the caches are reset, the answers and copies stay as taken.
    materials.presetMap["m1"].lightScale = 9.0f;
    library.presetMap["a"].enabled = false;
    // Key 1 has been asked for before, so neither the disabled preset nor the new light scale
    // shows: the answer still has two entries, the first at 1.5.
    range = library.findMaterialIndex(keyOf(1), materials);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 1.5f);
    DLR::PresetMaterial edited = materials.presetMap["m1"];
    // The copy is overwritten in place, so the indices already handed out stay valid. m0 has no
    // copy yet, and updating it does not add one.
    library.updateMaterialPreset("m1", edited);
    library.updateMaterialPreset("m0", edited);  // not resolved: nothing
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 9.0f);
    EXPECT_EQ(library.materialPresets.size(), 2u);

    // The copies are dropped along with the answers, so earlier indices are void and the key must
    // be looked up again. Only b still matches, and its m2 has 2.5.
    library.resetCaches();
    EXPECT_TRUE(library.materialPresets.empty());
    range = library.findMaterialIndex(keyOf(1), materials);
    ASSERT_EQ(range.size(), 1u) << "the disabled preset no longer counts";
    EXPECT_EQ(library.materialPresets[range[0]].lightScale, 2.5f);
}

// The real interpreter closes a frame of two triangles drawn with two
// combiners; a library loaded from a file picks the first by its key.
class PresetFrameTest : public dlr_test::StateFixture {};

TEST_F(PresetFrameTest, TheClosingFrameCarriesTheMatchedMaterial) {
    using namespace dlr_test::flat_scene;
    using dlr_test::ListWriter;
    namespace f3dex2 = dlr_test::f3dex2;
    constexpr uint32_t ListAddress = 0x40000, ColorImage = 0x100000, DepthImage = 0x200000;
    // These must differ from the scene's own combiner words; otherwise the second triangle would
    // match the preset too.
    constexpr uint32_t OtherCombine0 = 0xFC000000u | 1u << 20, OtherCombine1 = 0x12345678u;
    uint8_t *rdram = memory.rdram();
    std::unique_ptr<DLR::Interpreter> interpreter = setUp(rdram);
    interpreter->setState(&state);
    DLR::UserConfiguration user;
    DLR::EmulatorConfiguration emulator;
    emulator.framebuffer.renderToRAM = false;
    // The context holds pointers to these two locals, so they have to outlive the processing of
    // the list.
    state.context.userConfig = &user;
    state.context.emulatorConfig = &emulator;
    const uint8_t green[4] = {0, 255, 0, 255};
    // i / 3 is 0 for vertices 0 to 2 and 1 for 3 to 5, one value per triangle, while i % 2
    // alternates within each.
    for (uint32_t i = 0; i < 6; i++) {
        writeVertex(rdram, i, int16_t(i % 2), int16_t(i / 3), green);
    }
    ListWriter writer{rdram, ListAddress};
    // The last word packs the scissor's lower right corner in quarter pixels: 320 * 4 = 1280 above
    // bit 12 and 240 * 4 = 960 below it.
    writer.cmd(dlr_test::imageW0(0xFF, 0, 2, 320), ColorImage).cmd(0xFE000000, DepthImage).cmd(0xED000000, (320u * 4) << 12 | (240u * 4));
    // The change of combiner between the triangles keeps them in separate draw calls. The full
    // sync must come before the end of the list, since it closes the frame.
    openScene(writer, 6)
        .cmd(f3dex2::tri1(0, 1, 2))
        .cmd(OtherCombine0, OtherCombine1)
        .cmd(f3dex2::tri1(3, 4, 5))
        .cmd(0xE9000000)
        .cmd(f3dex2::EndDisplayList);

    const fs::path folder = fs::temp_directory_path() / ("zrv-preset-frame-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "draw calls.json";
    std::ofstream(file) << json{{"presets", {{{"name", "first"}, {"enabled", true}, {"materialPresetName", "rough"},
                                              {"key", {{"combineL", ShadeCombine0}, {"combineH", ShadeCombine1}}},
                                              {"mask", {{"attribute", 0x80}}}}}}}
                                .dump();
    ASSERT_TRUE(state.drawCallPresets.load(file));
    // The library keeps the entries it has read, so the file is no longer needed when the calls
    // are matched.
    fs::remove_all(folder);
    // The draw-call preset knows this material only by name. It is resolved when a call is
    // matched, so it may be filled in after the library is loaded but must be there before the
    // list runs.
    DLR::PresetMaterial &rough = state.materialPresets.presetMap["rough"];
    rough.description.roughnessFactor = 0.625f;
    // Bit 4 lets the roughness through; without it the value would be ignored.
    // interpolationEnabled needs no such bit, as the first call shows below.
    rough.description.enabledAttributes = 1u << 4;
    rough.interpolationEnabled = false;

    interpreter->loadMicrocode(F3DEX2Text, F3DEX2Data, true);
    // The list is given twice, as an address in the emulated memory and as a host pointer to the
    // same place.
    interpreter->processDisplayLists(ListAddress, reinterpret_cast<DLR::DisplayList *>(rdram + ListAddress));
    // Asserted because the workload read next is the one left behind by this advance; the counts
    // below likewise guard the indexing.
    ASSERT_EQ(queue.advances, 1u) << "the full sync closed the frame";
    const DLR::Workload &w = queue.previousWorkload();
    ASSERT_EQ(w.framebufferPairCount, 1u);
    const DLR::Projection &projection = w.framebufferPairs[0].projections[0];
    ASSERT_EQ(projection.drawCallCount, 2u);
    const DLR::DrawCall &first = projection.drawCalls[0], &second = projection.drawCalls[1];
    EXPECT_EQ(DLR::DrawCallKey(first, w.drawTiles).combineL, ShadeCombine0);
    EXPECT_EQ(first.material.roughnessFactor, 0.625f);
    // The material is held both in the draw call and in the workload's array at the call's uid,
    // and the two must agree.
    EXPECT_EQ(w.materials[first.uid].roughnessFactor, 0.625f);
    EXPECT_FALSE(first.interpolationEnabled);
    // The second call matched nothing and keeps the defaults: roughness 0 and interpolation on.
    EXPECT_EQ(second.material.roughnessFactor, 0.0f);
    EXPECT_TRUE(second.interpolationEnabled);
    const DLR::DrawCallKey secondKey(second, w.drawTiles);
    EXPECT_TRUE(state.drawCallPresets.findMaterialIndex(secondKey, state.materialPresets).empty());
    // Only "rough" was ever copied; looking up the second key found no match and added nothing.
    EXPECT_EQ(state.drawCallPresets.materialPresets.size(), 1u);
}

}  // namespace
