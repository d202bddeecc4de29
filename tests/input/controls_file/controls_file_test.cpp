/*
 * Checks how the controls file is read into the process-wide store of input profiles and known
 * controllers, and how that store is written back. The tests mostly write a file by hand or by a
 * save, load it, change the store by profile index or key, save again, then empty the store and
 * load once more, so that the final checks see what reached the disk. One half is about contents:
 * odd, broken and older files, the written form, the order of entries. The other half is about
 * saves that can't be made for a moment, fail outright, wait behind a lock or meet changes another
 * process made to the same file. Captured stderr lines are compared where a load or save has to
 * explain itself.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "deadline.h"
#include "file_size_limit.h"
#include "lock_holder.h"
#include "no_free_descriptors.h"
#include "temp_name_squatters.h"
#include "unreadable_files.h"
#include "zrv/config/config.h"
#include "zrv/files.h"
#include "zrvinput/controls_file.h"
#include "zrvinput/players.h"
#include "zrvinput/profiles.h"

namespace {
using namespace zrvinput;
namespace fs = std::filesystem;
using nlohmann::json;

// What slot 0 of A holds after a profile takes its device's defaults. The tests look for these to
// tell "defaults used" from "binding read from the file" and from an empty slot.
const InputField kb_a_default{InputType::Keyboard, 44};
const InputField pad_a_default{InputType::ControllerButton, 0};
// Two keys that differ from the keyboard defaults checked here for A (44) and B (225), so finding
// one of them shows that a change or a file's own binding arrived.
const InputField key_w{InputType::Keyboard, 26};
const InputField key_x{InputType::Keyboard, 27};

// Reads the bytes unchanged, so saves can be compared exactly. A file that can't be opened gives
// an empty string, the same as an empty file, so a test that must tell them apart has to ask for
// the file's existence.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole contents. The stream is a temporary that closes at the end of the statement,
// so the text is in the file before the next call loads it.
void write_text(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The store belongs to the process and outlives a test object, so the fixture has to empty it as
// well as the folder before a test starts.
class ControlsFile : public ::testing::Test {
protected:
    fs::path dir;
    fs::path file;

    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("zrv_controls_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before its TearDown can have left a folder of this name, and a leftover
        // backup would change what a load finds.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "controls.json";
        reset();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Brings the store back to its state before a load, so that what a test finds afterwards came
    // from the file or the defaults and not from its own earlier calls. The player assignment is
    // opened and committed at once, with nothing done in between.
    void reset() {
        clear_profile_store();
        start_player_assignment();
        commit_player_assignment();
    }
};

// Slot of a profile found by key; a missing profile fails the test.
InputField slot_of(const std::string& key, GameInput input, int slot) {
    int p = find_profile_by_key(key);
    // A failed EXPECT doesn't leave the function, so the -1 of an unknown key is kept from the
    // store here, and the caller gets an empty binding to compare.
    EXPECT_GE(p, 0) << key;
    return p < 0 ? InputField{} : get_input_binding(p, input, slot);
}

// True when both slots of each input are empty. A missing profile gives false, so a test for
// emptiness can't pass just because the profile isn't there.
bool all_empty(const std::string& key) {
    int p = find_profile_by_key(key);
    if (p < 0) return false;
    for (const auto& input : get_profile(p).mappings) {
        if (input[0] != InputField{} || input[1] != InputField{}) return false;
    }
    return true;
}

// Wraps the two lists in a root object of version 3. Both arguments go in as raw JSON text, which
// lets a case pass a list with members of the wrong type.
std::string v3(const std::string& profiles, const std::string& controllers = "[]") {
    return R"({"version": 3, "profiles": )" + profiles + R"(, "controllers": )" + controllers + "}";
}

// The identity object of a controller entry. The serial is pasted without escaping, so it must
// hold no quote or backslash. The hash has no member here: a reader has to work it out from the
// others.
std::string guid(const std::string& serial, int vendor, int product, int version, int crc) {
    return R"({"serial": ")" + serial + R"(", "vendor": )" + std::to_string(vendor) + R"(, "product": )" +
           std::to_string(product) + R"(, "version": )" + std::to_string(version) + R"(, "crc16": )" +
           std::to_string(crc) + "}";
}

// Names A alone, and one slot of it, so a test can see the file's binding (type 3, a controller
// button, id 5) beside the defaults of the inputs left out.
const char* const pad_profile =
    R"({"key": "pad", "name": "Pad", "device": "Controller", "mappings": {"A": [{"input_type": 3, "input_id": 5}]}})";

// Each row gives the contents of the main file and its backup, and the state of the store that a
// load must leave. The rows share one folder and one store, so both are cleared between them.
TEST_F(ControlsFile, TableOfFiles) {
    struct Case {
        const char* name;
        // nullopt means that no file exists, which is a different case from "", a file of no
        // bytes.
        std::optional<std::string> main;
        std::optional<std::string> bak;
        std::function<void()> check;
        const char* warning = nullptr;  // a text the load must warn with
    };
    // The state after a load that found nothing usable: the two built-in profiles with their
    // bindings and no known controller. C_UP is checked in slot 1 to show that defaults can fill
    // the second slot too.
    auto defaults_only = [] {
        EXPECT_EQ(get_profile_count(), 2);
        EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), kb_a_default);
        EXPECT_EQ(slot_of("controller_sp", GameInput::A, 0), pad_a_default);
        EXPECT_EQ(slot_of("controller_sp", GameInput::C_UP, 1), (InputField{InputType::ControllerButton, 8}));
        EXPECT_EQ(get_controller_count(), 0);
    };
    // Its one profile has no mappings and so takes the keyboard defaults. Its key is found in no
    // main file that is meant to be unreadable, which is how a row knows that the backup was used.
    const std::string good_bak = v3(R"([{"key": "from_bak", "name": "B", "device": "Keyboard"}])");
    auto bak_loaded = [] {
        // The two built-in profiles, which the text doesn't list, and "from_bak".
        EXPECT_EQ(get_profile_count(), 3);
        EXPECT_EQ(slot_of("from_bak", GameInput::A, 0), kb_a_default);
    };
    auto pad_a = [] { return slot_of("pad", GameInput::A, 0); };

    // A row is name, main file, backup, checks and, for some, a piece of a warning. A row without
    // the last leaves the captured warnings unchecked.
    const Case cases[] = {
        {"no file, no backup", std::nullopt, std::nullopt, defaults_only},
        {"empty file", "", std::nullopt, defaults_only},
        {"not JSON, backup not JSON either", "{\"version\": 3,", "nope", defaults_only},
        {"not JSON, good backup", "{\"version\": 3, \"profiles\": [", good_bak, bak_loaded},
        {"comments are not JSON", "// hi\n" + good_bak, good_bak, bak_loaded},
        {"no file, good backup", std::nullopt, good_bak, bak_loaded},
        {"text after the value is not read", good_bak + " trailing {", std::nullopt, bak_loaded},
        {"older form with keyboard only",
         R"({"keyboard": {"A": [{"input_type": 1, "input_id": 26}, {"input_type": 1, "input_id": 27}]}})",
         std::nullopt,
         [] {
             // The older form has no version and no profile list, just mappings by device. What it
             // leaves out keeps the defaults: B of the keyboard (225) and the whole controller.
             EXPECT_EQ(get_profile_count(), 2);
             EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), key_w);
             EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 1), key_x);
             EXPECT_EQ(slot_of("keyboard_sp", GameInput::B, 0), (InputField{InputType::Keyboard, 225}));
             EXPECT_EQ(slot_of("controller_sp", GameInput::A, 0), pad_a_default);
         }},
        {"older form: a top-level array", "[1, 2]", std::nullopt, defaults_only},
        {"older form: mappings not an object", R"({"keyboard": 5, "controller": {}})", std::nullopt,
         [] {
             // The number 5 can't be read as mappings and the empty object names no input, and
             // both end in the defaults.
             EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), kb_a_default);
             EXPECT_EQ(slot_of("controller_sp", GameInput::A, 0), pad_a_default);
         }},
        {"version without profiles", R"({"version": 3, "controllers": [{"guid": )" + guid("", 1, 2, 3, 4) +
                                         R"(, "profile": "controller_sp"}]})",
         std::nullopt,
         [] {
             // The version member marks the current form, where a missing list leaves the built-in
             // profiles in place but without bindings, unlike a missing file, which gives the
             // defaults. The controller entry is dropped too, though its guid is whole and the
             // profile it names exists.
             EXPECT_EQ(get_profile_count(), 2);
             EXPECT_TRUE(all_empty("keyboard_sp"));
             EXPECT_TRUE(all_empty("controller_sp"));
             EXPECT_EQ(get_controller_count(), 0);
         }},
        {"profiles not an array", R"({"version": "x", "profiles": {"key": "a"}})", std::nullopt,
         [] {
             // A version that is not even a number still marks the current form: read as the older
             // one, this file would have left the keyboard its defaults.
             EXPECT_EQ(get_profile_count(), 2);
             EXPECT_TRUE(all_empty("keyboard_sp"));
         }},
        {"no keyboard_sp entry", v3(std::string("[") + pad_profile + "]"), std::nullopt,
         [&] {
             // A readable list that doesn't mention a built-in profile leaves it empty, not at its
             // defaults.
             EXPECT_TRUE(all_empty("keyboard_sp"));
             EXPECT_EQ(pad_a(), (InputField{InputType::ControllerButton, 5}));
             // Inputs the mappings object doesn't name get their defaults.
             EXPECT_EQ(slot_of("pad", GameInput::C_UP, 1), (InputField{InputType::ControllerButton, 8}));
         }},
        {"device Gamepad reads as controller",
         v3(R"([{"key": "gp", "name": "GP", "device": "Gamepad", "custom": true}])"), std::nullopt,
         [] {
             // The ASSERT leaves this lambda alone when it fails; the loop over the rows goes on
             // with the next one.
             int p = find_profile_by_key("gp");
             ASSERT_GE(p, 0);
             EXPECT_EQ(get_profile_device(p), InputDevice::Controller);
             EXPECT_EQ(get_custom_profiles(InputDevice::Controller), std::vector<int>{p});
             EXPECT_EQ(slot_of("gp", GameInput::A, 0), pad_a_default);  // no mappings: defaults
         }},
        {"entries without name, key or device are skipped",
         v3(R"([{"key": "n", "name": "", "device": "Keyboard"}, {"name": "K", "device": "Keyboard"},
                {"key": "d", "name": "D"}, {"key": "ok", "name": "OK", "device": "Keyboard"}])"),
         std::nullopt,
         [] {
             // Two built-in profiles and "ok". The skipped entries use up no index, so "ok" lands
             // at 2, directly after the built-in ones.
             EXPECT_EQ(get_profile_count(), 3);
             EXPECT_EQ(find_profile_by_key("n"), -1);
             EXPECT_EQ(find_profile_by_key("d"), -1);
             EXPECT_EQ(find_profile_by_key("ok"), 2);
         }},
        {"short, empty and odd binding arrays",
         v3(R"([{"key": "k", "name": "K", "device": "Keyboard", "mappings": {
                "A": [{"input_type": 1, "input_id": 26}], "B": [], "Z": 7,
                "L": [{"input_type": 1, "input_id": 26}, {"input_type": 1, "input_id": 27},
                      {"input_type": 1, "input_id": 28}]}}])"),
         std::nullopt,
         [] {
             // An array present in the file decides both slots: with one binding, slot 1 is empty
             // rather than a default, and a third binding is dropped. The 7 under Z is no array,
             // so Z counts as not named and gets its default, key 20.
             EXPECT_EQ(slot_of("k", GameInput::A, 0), key_w);
             EXPECT_EQ(slot_of("k", GameInput::A, 1), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::B, 0), InputField{});  // empty array: no defaults
             EXPECT_EQ(slot_of("k", GameInput::Z, 0), (InputField{InputType::Keyboard, 20}));
             EXPECT_EQ(slot_of("k", GameInput::L, 1), key_x);
         }},
        {"mappings not an object gives every input its defaults",
         v3(R"([{"key": "k", "name": "K", "device": "Keyboard", "mappings": [1]}])"), std::nullopt,
         [] { EXPECT_EQ(slot_of("k", GameInput::A, 0), kb_a_default); }},
        {"a built-in key keeps its record; the entry's kind picks the defaults",
         v3(R"([{"key": "keyboard_sp", "name": "Renamed", "device": "Controller", "custom": true}])"),
         std::nullopt,
         [] {
             // Name, device and custom flag of a built-in profile don't come from the file. The
             // entry has no mappings, though, and the defaults that fill it are those of the
             // device it states, so the keyboard profile ends up with controller button 0 on A.
             EXPECT_EQ(get_profile_name(0), "Keyboard (SP)");
             EXPECT_EQ(get_profile_device(0), InputDevice::Keyboard);
             EXPECT_FALSE(is_profile_custom(0));
             EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), pad_a_default);
         }},
        {"two entries for one model: the later one holds",
         v3(std::string("[") + pad_profile + "]",
            R"([{"guid": )" + guid("s1", 1, 2, 3, 4) + R"(, "profile": "pad"},
                {"guid": )" + guid("s2", 1, 2, 3, 4) + R"(, "profile": "controller_sp"},
                {"guid": )" + guid("", 9, 2, 3, 4) + R"(, "profile": "nobody"}])"),
         std::nullopt,
         [] {
             // The first two entries differ in serial but agree in vendor, product, version and
             // crc16, so they are one record: it keeps the first one's identity, "s1", and takes
             // the later one's profile. The third names an unknown profile and is dropped, which
             // leaves one record.
             ASSERT_EQ(get_controller_count(), 1);
             KnownController rec = get_known_controller(0);
             EXPECT_EQ(rec.identity.serial, "s1");
             EXPECT_EQ(rec.profile, find_profile_by_key("controller_sp"));
             // The file holds no hash, so the loader must compute it for later lookups to match.
             ControllerIdentity id = rec.identity;
             EXPECT_EQ(id.hash, hash_controller_identity(id));
         }},
        // Values of the wrong JSON type are skipped with a warning.
        {"a profile that is not an object", v3(R"([5, {"key": "ok", "name": "OK", "device": "Keyboard"}])"),
         std::nullopt, [] { EXPECT_EQ(find_profile_by_key("ok"), 2); }, "profile entry 0: not an object"},
        {"key of the wrong type", v3(R"([{"key": 5, "name": "N", "device": "Keyboard"}])"), std::nullopt,
         [] { EXPECT_EQ(get_profile_count(), 2); }, "\"key\" or \"name\" is not a string"},
        {"custom of the wrong type", v3(R"([{"key": "c", "name": "C", "device": "Keyboard", "custom": "yes"}])"),
         std::nullopt, [] { EXPECT_EQ(find_profile_by_key("c"), -1); }, "\"custom\" is not a boolean"},
        {"bindings of the wrong type",
         v3(R"([{"key": "k", "name": "K", "device": "Keyboard", "mappings": {
                "A": ["x", {"input_type": 1, "input_id": 27}],
                "B": [{"input_id": 27}, {"input_type": 1, "input_id": 1.5}],
                "Z": [{"input_type": -1, "input_id": 27}, {"input_type": 1, "input_id": 1099511627776}],
                "L": [{"input_type": "1", "input_id": 27}, {"input_type": 4, "input_id": -3}]}}])"),
         std::nullopt,
         [] {
             // A bad binding empties its own slot and takes no default, and its neighbour keeps
             // its position: key 27 stays in slot 1 behind the "x". Refused are a missing type, a
             // fractional id, a negative type, a type given as a string and an id of 2 to the
             // power 40, too large for 32 bits. A negative id is valid, as for axis -3.
             EXPECT_EQ(slot_of("k", GameInput::A, 0), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::A, 1), key_x);
             EXPECT_EQ(slot_of("k", GameInput::B, 0), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::B, 1), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::Z, 0), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::Z, 1), InputField{});
             EXPECT_EQ(slot_of("k", GameInput::L, 1), (InputField{InputType::ControllerAxis, -3}));
         },
         "mappings.A[0]: not a binding object"},
        {"controller entries of the wrong type",
         v3(std::string("[") + pad_profile + "]",
            R"([7, {"guid": "abc", "profile": "pad"}, {"guid": {}, "profile": 3},
                {"guid": {"serial": "", "vendor": 1, "product": 2, "version": 3}, "profile": "pad"},
                {"guid": {"serial": 0, "vendor": 1, "product": 2, "version": 3, "crc16": 4}, "profile": "pad"},
                {"guid": {"serial": "", "vendor": "1", "product": 2, "version": 3, "crc16": 4}, "profile": "pad"},
                {"guid": {"serial": "", "vendor": -1, "product": 2, "version": 3, "crc16": 4}, "profile": "pad"},
                {"guid": )" + guid("", 5, 6, 7, 8) + R"(, "profile": "pad"}])"),
         std::nullopt,
         [] {
             // Eight entries, of which the first seven each have one fault or more: no object, a
             // guid that is a string or empty, no crc16, a serial or vendor of the wrong type, a
             // negative vendor. The last, with vendor 5, must still be read after them.
             ASSERT_EQ(get_controller_count(), 1);
             EXPECT_EQ(get_known_controller(0).identity.vendor, 5u);
         },
         "\"guid\" lacks a member or holds the wrong type"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the profiles of the previous row would still be there, and a row that
        // expects two profiles would count more.
        reset();
        for (const char* suffix : {"", ".bak"}) {
            // A row with nullopt must not meet the file or the backup that an earlier row wrote.
            fs::remove(file.string() + suffix);
        }
        if (c.main) write_text(file, *c.main);
        if (c.bak) write_text(file.string() + ".bak", *c.bak);
        ::testing::internal::CaptureStderr();
        load_controls_config(file);
        std::string warnings = ::testing::internal::GetCapturedStderr();
        // Holds in all rows, whatever the file says: the built-in profiles exist and sit at
        // indices 0 and 1. Several checks below use those numbers directly.
        EXPECT_EQ(find_profile_by_key("keyboard_sp"), 0);
        EXPECT_EQ(find_profile_by_key("controller_sp"), 1);
        c.check();
        if (c.warning) {
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
        }
    }
}

// A controls file that is a FIFO without a writer, a folder or a device is
// one that can't be read: the backup is read instead, at once, with a line.
TEST_F(ControlsFile, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    for (const zrvtest::UnreadableKind& k : zrvtest::kUnreadableKinds) {
        SCOPED_TRACE(k.name);
        // An earlier kind can have left a folder at this name, so the entry is removed with
        // whatever it holds.
        fs::remove_all(file);
        zrvtest::put_unreadable(file, k.name);
        write_text(dir / "controls.json.bak", v3(std::string("[") + pad_profile + "]"));
        // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
        // time limit turns such a hang into a failure.
        zrvtest::ends_within(std::chrono::seconds(10), k.name, [&] {
            testing::internal::CaptureStderr();
            load_controls_config(file);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_GE(find_profile_by_key("pad"), 0);
            // Compares the whole output, so a second line, or a warning about the backup's
            // contents, fails as well.
            EXPECT_EQ(err, "[controls] " + file.string() + ": " + k.reason + "; read its backup copy instead\n");
        });
    }
}

TEST_F(ControlsFile, CustomProfilesKeepTheFileOrder) {
    write_text(file, v3(R"([{"key": "k2", "name": "K2", "device": "Keyboard", "custom": true},
                            {"key": "c1", "name": "C1", "device": "Controller", "custom": true},
                            {"key": "k1", "name": "K1", "device": "Keyboard", "custom": true}])"));
    load_controls_config(file);
    // "k2" stands before "k1" as in the file, so the list is not sorted by key, and the controller
    // profile between them is left out.
    EXPECT_EQ(get_custom_profiles(InputDevice::Keyboard),
              (std::vector<int>{find_profile_by_key("k2"), find_profile_by_key("k1")}));
}

TEST_F(ControlsFile, WrittenForm) {
    // There is no file yet, so this load fills the store with the defaults.
    load_controls_config(file);  // defaults
    int p = find_profile_by_key("keyboard_sp");
    // Cleared so that the text below shows how an empty binding is written: as an object with two
    // zeros, not left out.
    clear_input_bindings(p, GameInput::A);
    ASSERT_TRUE(save_controls_config(file));
    // The check after this uses rfind from position 0, which can match just at the beginning, so
    // it tests a prefix.
    std::string text = read_text(file);

    // Sorted member names, four-space indentation.
    EXPECT_EQ(text.rfind("{\n    \"controllers\": [],\n    \"profiles\": [\n        {\n            \"custom\": false,\n"
                         "            \"device\": \"Keyboard\",\n            \"key\": \"keyboard_sp\",\n"
                         "            \"mappings\": {\n                \"A\": [\n                    {\n"
                         "                        \"input_id\": 0,\n                        \"input_type\": 0\n",
                         0),
              0u)
        << text;
    // In sorted order "version" is the last member, so the root object closes right after it.
    EXPECT_NE(text.find("\"version\": 3\n}"), std::string::npos);

    json root = json::parse(text);
    ASSERT_EQ(root["profiles"].size(), 2u);
    EXPECT_EQ(root["profiles"][1]["key"], "controller_sp");
    EXPECT_EQ(root["profiles"][1]["device"], "Controller");
    const json& mappings = root["profiles"][0]["mappings"];
    // All inputs are written, bound or not, and with both slots each. A reader gives defaults to
    // inputs it doesn't find named, so leaving out an empty one would bring its default back at
    // the next load.
    EXPECT_EQ(mappings.size(), 24u);
    for (const auto& [name, slots] : mappings.items()) {
        EXPECT_EQ(slots.size(), 2u) << name;
    }
    EXPECT_EQ(mappings["C_UP"][0], (json{{"input_type", 1}, {"input_id", 82}}));
    EXPECT_EQ(mappings["C_UP"][1], (json{{"input_type", 0}, {"input_id", 0}}));
    // The temporary file has become the controls file by now and must not stay beside it.
    EXPECT_FALSE(fs::exists(file.string() + ".temp"));
}

TEST_F(ControlsFile, SaveThenLoadGivesTheSameStore) {
    load_controls_config(file);
    int custom = add_profile("shared", "Shared pad", InputDevice::Controller, true);
    // An axis binding with a negative id, whose sign has to survive the round trip.
    set_input_binding(custom, GameInput::R, 1, InputField{InputType::ControllerAxis, -6});
    ControllerIdentity a;
    a.serial = "ab:cd";
    a.vendor = 0x45E;
    a.product = 0x2EA;
    a.version = 0x408;
    a.crc16 = 0xBEEF;
    // The hash is worked out from the other members, so it is set after them.
    a.hash = hash_controller_identity(a);
    int pa = get_or_create_controller_profile(a);
    set_controller_profile(a, pa);
    // A copy with another product is a second model. It still carries a's hash until that is
    // computed again below, and would be taken for a with it.
    ControllerIdentity b = a;
    b.product = 1;
    b.serial = "";
    b.hash = hash_controller_identity(b);
    set_controller_profile(b, custom);
    get_or_create_mp_keyboard_profile(1);
    set_input_binding(find_mp_keyboard_profile(1), GameInput::A, 0, key_w);
    // A type number made by a cast, which must come back as the same number and not be dropped as
    // unknown.
    set_input_binding(0, GameInput::A, 0, InputField{static_cast<InputType>(2), 9});

    // Copies taken before the reset, since it empties the store they are read from. They are kept
    // by index because the order has to survive too.
    std::vector<InputProfile> profiles;
    for (int i = 0; i < get_profile_count(); i++) profiles.push_back(get_profile(i));
    std::vector<KnownController> records;
    for (int i = 0; i < get_controller_count(); i++) records.push_back(get_known_controller(i));
    ASSERT_TRUE(save_controls_config(file));

    reset();
    load_controls_config(file);
    // Stops the test on a different count, as the loop uses the same index for both lists.
    ASSERT_EQ(get_profile_count(), static_cast<int>(profiles.size()));
    for (int i = 0; i < get_profile_count(); i++) {
        InputProfile p = get_profile(i);
        SCOPED_TRACE(p.key);
        EXPECT_EQ(p.key, profiles[i].key);
        EXPECT_EQ(p.name, profiles[i].name);
        EXPECT_EQ(p.device, profiles[i].device);
        EXPECT_EQ(p.custom, profiles[i].custom);
        EXPECT_EQ(p.mappings, profiles[i].mappings);
    }
    ASSERT_EQ(get_controller_count(), 2);
    EXPECT_EQ(get_known_controller(1).identity.hash, records[1].identity.hash);
    EXPECT_EQ(get_known_controller(1).profile, records[1].profile);
    EXPECT_EQ(get_known_controller(0).profile, records[0].profile);
    EXPECT_EQ(find_controller_index(a), 0);
    // The profile made for a is not in this list: it was created for one controller and is not a
    // custom one.
    EXPECT_EQ(get_custom_profiles(InputDevice::Controller), std::vector<int>{custom});
}

TEST_F(ControlsFile, SerialThatIsNotUtf8) {
    load_controls_config(file);
    ControllerIdentity a;
    // The byte 0xff can't occur in UTF-8, and a JSON text can't hold it as it is.
    a.serial = "ab\xff";
    a.vendor = 7;
    a.hash = hash_controller_identity(a);
    int pa = get_or_create_controller_profile(a);
    set_controller_profile(a, pa);
    ASSERT_TRUE(save_controls_config(file));  // replaced, not fatal

    reset();
    load_controls_config(file);
    // The key is built from the identity, so it carries the replacement character as well, while
    // the numbers are in decimal and the unset ones are 0.
    EXPECT_EQ(get_profile(pa).key, "SERIAL_ab\uFFFD_VID_7_PID_0_VERSION_0_CRC16_0");
    // The lookup uses the identity with the raw byte, which no longer equals the stored serial. It
    // still finds the record, as serials don't tell two records of one model apart.
    EXPECT_EQ(get_controller_profile_index_at(find_controller_index(a)), pa);
}

TEST_F(ControlsFile, SavesReplaceSafely) {
    load_controls_config(file);
    ASSERT_TRUE(save_controls_config(file));
    std::string first = read_text(file);
    set_input_binding(0, GameInput::A, 0, key_w);
    ASSERT_TRUE(save_controls_config(file));
    // The backup is the previous save byte for byte, not a copy of the new one.
    EXPECT_EQ(read_text(file.string() + ".bak"), first);
    EXPECT_NE(read_text(file), first);
    EXPECT_FALSE(fs::exists(file.string() + ".temp"));

    // A broken main file loads the previous save.
    write_text(file, "{");
    reset();
    load_controls_config(file);
    // The binding of key_w was in the second save alone, which is now broken. The backup is one
    // save older and still has the default.
    EXPECT_EQ(get_input_binding(0, GameInput::A, 0), kb_a_default);

}

// A save that can't be made (no folder for its temporary file, a full disk)
// returns false, keeps the file and says so in one line with the path and
// the reason, like the settings stores.
TEST_F(ControlsFile, FailedSavesKeepTheFileAndSaySo) {
    load_controls_config(file);
    ASSERT_TRUE(save_controls_config(file));
    const std::string before = read_text(file);
    set_input_binding(0, GameInput::A, 0, key_w);
    // The folder "gone" is never made, so the temporary file beside this path has nowhere to go.
    const fs::path nowhere = dir / "gone" / "controls.json";
    struct Case {
        const char* name;
        fs::path path;
        rlim_t size_limit;  // 0: none; room for the captured line, not the file
        std::string line;
    } cases[] = {
        {"no folder", nowhere, 0,
         "[controls] Couldn't save " + nowhere.string() +
             ": the new file can't be created (No such file or directory)\n"},
        {"full disk", file, 512,
         "[controls] Couldn't save " + file.string() + ": the new contents can't be written (File too large)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        {
            // The limit makes the write fail as a full disk would, though with the reason "File
            // too large". It ends with the block, before the checks below run.
            std::optional<zrvtest::FileSizeLimit> limit;
            if (c.size_limit != 0) limit.emplace(c.size_limit);
            EXPECT_FALSE(save_controls_config(c.path));
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        // Checked in both cases: the failed save to the other path must leave this file alone too.
        EXPECT_EQ(read_text(file), before);
        // Looks for ".temp" anywhere in a name, so a temporary file with something added after it
        // is found as well.
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".temp"), std::string::npos) << entry.path();
        }
    }
}

// A save left to a thread while another program holds the file's lock,
// whose write then fails (a full disk), is not taken for made: the next
// save, with nothing changed since, writes its change. In a child, as the
// end of the deferred saves is for good.
TEST_F(ControlsFile, AFailedSaveBehindALockGoesWithTheNextSave) {
    zrvtest::ends_within(std::chrono::seconds(60), "saves", [&] {
        load_controls_config(file);
        ASSERT_TRUE(save_controls_config(file));
        const std::string before = read_text(file);
        // Takes the lock file beside the controls file, as another program that is saving would.
        zrvtest::LockHolder holder(zrv::with_suffix(file, ".lock"));
        ASSERT_TRUE(holder.held());
        set_input_binding(0, GameInput::A, 0, key_w);
        // True here means that the save was accepted and left to a thread, not that the file has
        // it.
        EXPECT_TRUE(save_controls_config(file));  // left to a thread
        {
            // The order matters: the limit must be in force before the lock is let go, or the
            // waiting thread could write the file in full. The last call then waits until the
            // thread has tried and failed.
            zrvtest::FileSizeLimit full(512);
            holder.let_go();
            zrv::finish_deferred_saves();
        }
        EXPECT_EQ(read_text(file), before);
        // Nothing has changed since the failed save, so a store that took that one for written
        // would skip this one, and the load below would find the default on A.
        EXPECT_TRUE(save_controls_config(file));
        reset();
        load_controls_config(file);
        EXPECT_EQ(get_input_binding(0, GameInput::A, 0), key_w);
    });
}

// A FIFO, a folder or a link at the name of a temporary file neither holds
// nor fails a save, and nothing is written through it.
TEST_F(ControlsFile, SavesMakeTheirTemporaryFilesNew) {
    load_controls_config(file);
    zrvtest::writes_beside_squatters(file, [&] { return save_controls_config(file); });
}

// A file that can't be opened for now, the process being out of
// descriptors, is read neither as its backup nor as defaults to write over
// it: a save then writes nothing, and later saves give the file only the
// changes made since, or nothing where its older form can't take them alone.
TEST_F(ControlsFile, AFileShortOfDescriptorsIsNeitherReadNorWrittenOver) {
    load_controls_config(file);
    // Makes the file differ from the defaults: A tells afterwards whether the file was read (26)
    // or not (44).
    set_input_binding(get_sp_keyboard_profile_index(), GameInput::A, 0, key_w);
    ASSERT_TRUE(save_controls_config(file));
    const std::string current_form = read_text(file);
    // Holds the same binding of A as the current form, so that the last checks fit both.
    const std::string older_form = R"({"keyboard": {"A": [{"input_type": 1, "input_id": 26}]}})";
    const std::string backup = v3(R"([{"key": "from_bak", "name": "B", "device": "Keyboard"}])");
    for (const std::string& stored : {current_form, older_form}) {
        const bool older = stored == older_form;
        SCOPED_TRACE(older ? "older form" : "current form");
        write_text(file, stored);
        write_text(file.string() + ".bak", backup);
        reset();
        testing::internal::CaptureStderr();
        // Kept outside the block below, because reading the captured text and the files needs
        // descriptors again. It starts as true so that the check depends on the save's own answer.
        bool saved = true;
        {
            zrv::test::NoFreeDescriptors none;
            load_controls_config(file);
            saved = save_controls_config(file);
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("[controls] " + file.string() + ": Too many open files; not read, and left as it is\n"),
                  std::string::npos) << err;
        EXPECT_NE(err.find("[controls] Couldn't save " + file.string() + ": what it holds can't be read first"),
                  std::string::npos) << err;
        EXPECT_FALSE(saved);
        // The backup is readable in itself but older than the file. Loading it here would let the
        // next save put old bindings over newer ones, so the store holds defaults in memory and
        // leaves both files as they are.
        EXPECT_LT(find_profile_by_key("from_bak"), 0);
        EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), kb_a_default);
        EXPECT_EQ(read_text(file), stored);
        EXPECT_EQ(read_text(file.string() + ".bak"), backup);

        // With descriptors again: a save without changes, then one with.
        testing::internal::CaptureStderr();
        // With nothing to write, the current form counts as saved. The older form is refused even
        // so, and the file stays as it was in both cases.
        EXPECT_EQ(save_controls_config(file), !older);
        EXPECT_EQ(read_text(file), stored);
        set_input_binding(get_sp_keyboard_profile_index(), GameInput::B, 0, key_x);
        EXPECT_EQ(save_controls_config(file), !older);
        err = testing::internal::GetCapturedStderr();
        reset();
        load_controls_config(file);
        // The store had the default 44 on A when it saved, yet the file keeps 26: the save put in
        // the changed input B and nothing else. With the whole store written, the user's binding
        // would be gone.
        EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), key_w);
        if (older) {
            EXPECT_EQ(read_text(file), stored);
            EXPECT_NE(err.find("[controls] Couldn't save " + file.string() + ": it wasn't read at the start"),
                      std::string::npos) << err;
        } else {
            EXPECT_EQ(slot_of("keyboard_sp", GameInput::B, 0), key_x);
        }
    }
}

// At the end only a save refused for now (out of descriptors) is tried
// again, and made; one refused for good (the older form, not read at the
// start, can't take only the changes) says so once and not again.
TEST_F(ControlsFile, TheEndTriesAgainOnlyWhatAPassingCauseRefused) {
    const std::string older_form = R"({"keyboard": {"A": [{"input_type": 1, "input_id": 26}]}})";
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older form, not read at the start" : "out of descriptors at the save");
        reset();
        if (older) {
            write_text(file, older_form);
            // The descriptors come back at the end of this branch, so the save below is refused
            // because the file was not read, and not for want of descriptors.
            zrv::test::NoFreeDescriptors none;
            load_controls_config(file);
        } else {
            fs::remove(file);
            load_controls_config(file);
            ASSERT_TRUE(save_controls_config(file));
        }
        const std::string before = read_text(file);
        set_input_binding(get_sp_keyboard_profile_index(), GameInput::B, 0, key_x);
        testing::internal::CaptureStderr();
        if (older) {
            EXPECT_FALSE(save_controls_config(file));
        } else {
            zrv::test::NoFreeDescriptors none;
            EXPECT_FALSE(save_controls_config(file));
        }
        EXPECT_EQ(read_text(file), before);
        // Does what the end of the program does with saves that were refused. The descriptors are
        // free again by now.
        zrv::config::write_failed_saves();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string refusal = "[controls] Couldn't save " + file.string() + ": ";
        // One line in both cases, for different reasons: the older form isn't tried a second time,
        // and the other save is tried and made, which adds no line.
        size_t lines = 0;
        for (size_t at = err.find(refusal); at != std::string::npos; at = err.find(refusal, at + 1)) lines++;
        EXPECT_EQ(lines, 1u) << err;
        if (older) {
            EXPECT_EQ(read_text(file), older_form);
        } else {
            reset();
            load_controls_config(file);
            // No other save was called after the refused one, so the binding can have come just
            // from the retry at the end.
            EXPECT_EQ(slot_of("keyboard_sp", GameInput::B, 0), key_x);
        }
    }
}

// The keys of the file's profiles, in its order.
std::vector<std::string> file_profile_keys(const fs::path& file) {
    std::vector<std::string> keys;
    const json root = json::parse(read_text(file));
    for (const json& profile : root["profiles"]) keys.push_back(profile.value("key", ""));
    return keys;
}

// A file that lacks the built-in profiles gets them back, first, at the
// first save; a reset of one keeps that order, and its bindings come back
// at the next start.
TEST_F(ControlsFile, AFileWithoutTheBuiltInProfilesGetsThemFirst) {
    write_text(file, v3(R"([{"key": "my_keys", "name": "My keys", "device": "Keyboard", "custom": true,
                            "mappings": {}},
                           {"key": "spare", "name": "Spare", "device": "Controller", "custom": true,
                            "mappings": {}}])"));
    // The file lists just the last two, so the first two have to be put in front of entries that
    // were there before.
    const std::vector<std::string> order = {"keyboard_sp", "controller_sp", "my_keys", "spare"};
    load_controls_config(file);
    ASSERT_TRUE(save_controls_config(file));
    EXPECT_EQ(file_profile_keys(file), order);

    reset_profile_bindings(get_sp_keyboard_profile_index(), InputDevice::Keyboard);
    ASSERT_TRUE(save_controls_config(file));
    EXPECT_EQ(file_profile_keys(file), order);
    reset();
    load_controls_config(file);
    // The reset wrote the defaults for the keyboard. The controller profile was missing from the
    // file, was added without bindings and was not reset, so it stays empty.
    EXPECT_EQ(slot_of("keyboard_sp", GameInput::A, 0), kb_a_default);
    EXPECT_TRUE(all_empty("controller_sp"));
}

// The file's order is this program's index order, built-in profiles first,
// and a key held twice is written once, under the first entry's name (the
// reader keeps it, taking only the later entry's bindings).
TEST_F(ControlsFile, BuiltInProfilesComeFirstAndATwiceHeldKeyKeepsItsFirstName) {
    write_text(file, v3(R"([{"key": "my_keys", "name": "My keys", "device": "Keyboard", "custom": true},
                            {"key": "keyboard_sp", "name": "Keyboard", "device": "Keyboard"},
                            {"key": "my_keys", "name": "Later", "device": "Keyboard", "custom": true,
                             "mappings": {"A": [{"input_type": 1, "input_id": 26}]}},
                            {"key": "controller_sp", "name": "Controller", "device": "Controller"}])"));
    load_controls_config(file);
    ASSERT_TRUE(save_controls_config(file));
    // The file had "my_keys" first and a second time between the built-in profiles. It comes out
    // once, after them, at its index 2.
    EXPECT_EQ(file_profile_keys(file), (std::vector<std::string>{"keyboard_sp", "controller_sp", "my_keys"}));
    const json root = json::parse(read_text(file));
    EXPECT_EQ(root["profiles"][2]["name"], "My keys");
    reset();
    load_controls_config(file);
    EXPECT_EQ(get_profile(find_profile_by_key("my_keys")).name, "My keys");
    // Key 26 comes from the entry named "Later", while the name above is the first entry's.
    EXPECT_EQ(slot_of("my_keys", GameInput::A, 0), key_w);
}

// Entries the reader skips for want of a key stay where the file has them,
// and the merge by key still keeps what another program added meanwhile.
TEST_F(ControlsFile, EntriesWithoutAKeyDontStopTheMerge) {
    const std::string pad = guid("S1", 1, 2, 3, 4);
    write_text(file, v3(R"([{"key": "keyboard_sp", "name": "Keyboard", "device": "Keyboard"},
                            {"key": "controller_sp", "name": "Controller", "device": "Controller"},
                            {"name": "No key", "device": "Keyboard"},
                            {"key": "my_keys", "name": "My keys", "device": "Keyboard", "custom": true}])",
                        R"([{"profile": "my_keys"}, {"guid": )" + pad + R"(, "profile": "my_keys"}])"));
    load_controls_config(file);
    // From here on the file is changed behind the store's back, as another program would do
    // between this one's load and its save.
    json other = json::parse(read_text(file));
    other["profiles"].push_back(json{{"key", "theirs"}, {"name", "Theirs"}, {"device", "Controller"},
                                     {"custom", true}});
    other["controllers"].push_back(json{{"guid", json::parse(guid("S2", 5, 6, 7, 8))}, {"profile", "theirs"}});
    write_text(file, other.dump());
    set_input_binding(find_profile_by_key("my_keys"), GameInput::B, 0, key_x);
    ASSERT_TRUE(save_controls_config(file));

    const json root = json::parse(read_text(file));
    // The empty string is the entry without a key, still third. "theirs" was not in the store at
    // the save and is kept from the file.
    EXPECT_EQ(file_profile_keys(file),
              (std::vector<std::string>{"keyboard_sp", "controller_sp", "", "my_keys", "theirs"}));
    // The entry without a guid, which is still first, the one of this program and the one added
    // meanwhile.
    ASSERT_EQ(root["controllers"].size(), 3u);
    EXPECT_FALSE(root["controllers"][0].contains("guid"));
    EXPECT_EQ(root["controllers"][2]["profile"], "theirs");
    reset();
    load_controls_config(file);
    EXPECT_EQ(slot_of("my_keys", GameInput::B, 0), key_x);
    EXPECT_GE(find_profile_by_key("theirs"), 0);
}

// Two programs on one data folder: each loads the controls, binds another
// input of one profile, adds a profile and saves (the second in a child
// process); the file then holds all four changes.
TEST_F(ControlsFile, TwoProgramsOnOneFolderKeepEachOthersChanges) {
    load_controls_config(file);
    ASSERT_TRUE(save_controls_config(file));
    // Both processes start from the same saved file, so each one's changes can be told from what
    // it read.
    load_controls_config(file);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The child inherits a copy of the parent's store. It empties that and loads the file
        // itself, as a program of its own would.
        reset();
        load_controls_config(file);
        set_input_binding(0, GameInput::A, 0, key_w);
        add_profile("theirs", "Theirs", InputDevice::Controller, true);
        // Ends the child at once, without the fixture's TearDown, which would remove the folder
        // the parent still uses. The exit status carries the result of the save.
        std::_Exit(save_controls_config(file) ? 0 : 1);
    }
    int status = 0;
    // The child's save is complete before the parent goes on, but the parent's store still dates
    // from before it: A is at its default there and "theirs" is unknown.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    set_input_binding(0, GameInput::B, 0, key_x);
    add_profile("mine", "Mine", InputDevice::Keyboard, true);
    ASSERT_TRUE(save_controls_config(file));

    // Copied now, as the reset below removes the profile that index 0 refers to.
    const std::string first = get_profile(0).key;
    reset();
    load_controls_config(file);
    // A comes from the child and B from the parent, in one profile, so the saves are merged by
    // input and not by whole profile.
    EXPECT_EQ(slot_of(first, GameInput::A, 0), key_w);
    EXPECT_EQ(slot_of(first, GameInput::B, 0), key_x);
    EXPECT_GE(find_profile_by_key("theirs"), 0);
    EXPECT_GE(find_profile_by_key("mine"), 0);
}

}  // namespace
