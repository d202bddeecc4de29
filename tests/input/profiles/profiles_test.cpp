/*
 * Exercises the process-wide store of binding profiles: adding and finding them, editing and
 * resetting their slots, and tying them to players and controllers. Profiles are addressed by
 * index, and a fresh store filled by create_builtin_profiles has the keyboard profile at 0 and the
 * controller one at 1, which many cases count on. Committed players are shared state too and
 * change what a reset does, so the fixture clears both before each case. The last two cases run a
 * reader thread against a writer to check that reads hold up while the store grows, is emptied or
 * is refilled.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "zrvinput/players.h"
#include "zrvinput/profiles.h"

namespace {
using namespace zrvinput;

const InputField key_w{InputType::Keyboard, 26};
const InputField up_arrow{InputType::Keyboard, 82};
// Neither Keyboard nor Controller: used to check how calls treat a device kind they don't know.
const auto no_kind = static_cast<InputDevice>(2);

void commit_nobody() {
    start_player_assignment();
    commit_player_assignment();
}

class Profiles : public ::testing::Test {
protected:
    void SetUp() override {
        clear_profile_store();
        // Without this, players left over from MultiplayerKeyboardProfiles would make their
        // keyboard profiles reset to empty instead of to the defaults.
        commit_nobody();
    }
};

ControllerIdentity identity(uint32_t vendor, uint32_t product, uint32_t version, uint32_t crc16,
                            std::string serial = "") {
    ControllerIdentity id;
    id.serial = std::move(serial);
    id.vendor = vendor;
    id.product = product;
    id.version = version;
    id.crc16 = crc16;
    id.hash = hash_controller_identity(id);
    return id;
}

TEST_F(Profiles, AddFindAndCustomLists) {
    EXPECT_EQ(get_sp_keyboard_profile_index(), -1);
    EXPECT_EQ(get_sp_controller_profile_index(), -1);
    create_builtin_profiles();
    EXPECT_EQ(find_profile_by_key("keyboard_sp"), 0);
    EXPECT_EQ(find_profile_by_key("controller_sp"), 1);
    EXPECT_EQ(get_profile_name(0), "Keyboard (SP)");
    EXPECT_EQ(get_profile_name(1), "Controller (SP)");
    EXPECT_EQ(get_sp_keyboard_profile_index(), 0);
    EXPECT_EQ(get_sp_controller_profile_index(), 1);
    // An untouched player slot reads 0, so it is the 1 for the controller that shows player 0 was
    // given the built-in profiles.
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Keyboard), 0);
    EXPECT_EQ(get_player_profile_index(0, InputDevice::Controller), 1);

    int c1 = add_profile("pad_a", "Pad A", InputDevice::Controller, true);
    int k1 = add_profile("keys_a", "Keys A", InputDevice::Keyboard, true);
    int c2 = add_profile("pad_b", "Pad B", InputDevice::Controller, true);
    add_profile("odd", "Odd", no_kind, true);  // custom of no kind: in no list
    // An existing key keeps its index and record.
    EXPECT_EQ(add_profile("pad_a", "Other", InputDevice::Keyboard, false), c1);
    EXPECT_EQ(get_profile_name(c1), "Pad A");
    EXPECT_EQ(get_profile_device(c1), InputDevice::Controller);
    EXPECT_TRUE(is_profile_custom(c1));
    // Two built-in profiles plus pad_a, keys_a, pad_b and odd; the repeated pad_a adds nothing.
    EXPECT_EQ(get_profile_count(), 6);
    EXPECT_EQ(get_custom_profiles(InputDevice::Controller), (std::vector<int>{c1, c2}));
    EXPECT_EQ(get_custom_profiles(InputDevice::Keyboard), (std::vector<int>{k1}));
    EXPECT_TRUE(get_custom_profiles(no_kind).empty());
    EXPECT_EQ(find_profile_by_key("missing"), -1);
    // A new profile has every slot empty.
    for (const auto& input : get_profile(c2).mappings) {
        EXPECT_EQ(input[0], InputField{});
        EXPECT_EQ(input[1], InputField{});
    }
}

TEST_F(Profiles, BindingAccessRules) {
    create_builtin_profiles();
    int p = get_sp_keyboard_profile_index();
    set_input_binding(p, GameInput::A, 1, key_w);
    EXPECT_EQ(get_input_binding(p, GameInput::A, 1), key_w);

    // Slots above 1 read a scratch binding and drop writes.
    set_input_binding(p, GameInput::A, 2, up_arrow);
    EXPECT_EQ(get_input_binding(p, GameInput::A, 2), InputField{});
    EXPECT_EQ(get_input_binding(p, GameInput::A, 0), InputField{});

    // Inputs above 23, negative ones too, and unknown profiles are refused.
    EXPECT_THROW(get_input_binding(p, GameInput::COUNT, 0), std::out_of_range);
    EXPECT_THROW(get_input_binding(p, static_cast<GameInput>(-1), 0), std::out_of_range);
    EXPECT_THROW(set_input_binding(p, GameInput::COUNT, 0, key_w), std::out_of_range);
    for (int bad : {-1, 2, 1000}) {
        EXPECT_THROW(get_input_binding(bad, GameInput::A, 0), std::out_of_range) << bad;
        EXPECT_THROW(set_input_binding(bad, GameInput::A, 0, key_w), std::out_of_range) << bad;
        EXPECT_THROW(get_profile(bad), std::out_of_range) << bad;
        EXPECT_THROW(reset_profile_bindings(bad, InputDevice::Keyboard), std::out_of_range) << bad;
    }
}

TEST_F(Profiles, ClearAndReset) {
    create_builtin_profiles();
    int kb = get_sp_keyboard_profile_index();
    // Both slots of all inputs are filled, so a slot that a clear or reset should empty can't pass
    // by having been empty before.
    for (int i = 0; i < num_game_inputs; i++) {
        set_input_binding(kb, static_cast<GameInput>(i), 0, key_w);
        set_input_binding(kb, static_cast<GameInput>(i), 1, key_w);
    }
    clear_profile_buttons(kb);
    // Stick directions are ids 0 to 3: X_AXIS_POS (3) is the last one kept, and A (4) the first
    // one emptied.
    EXPECT_EQ(get_input_binding(kb, GameInput::X_AXIS_POS, 1), key_w);  // stick kept
    EXPECT_EQ(get_input_binding(kb, GameInput::A, 0), InputField{});
    EXPECT_EQ(get_input_binding(kb, GameInput::TAB_RIGHT_MENU, 1), InputField{});

    // C_UP has one keyboard default but two slots. Filling slot 1 first shows that a reset empties
    // the slots its defaults don't reach.
    set_input_binding(kb, GameInput::C_UP, 1, key_w);
    reset_input_binding(kb, InputDevice::Keyboard, GameInput::C_UP);  // one default
    EXPECT_EQ(get_input_binding(kb, GameInput::C_UP, 0), up_arrow);
    EXPECT_EQ(get_input_binding(kb, GameInput::C_UP, 1), InputField{});

    // Unlike clear_profile_buttons, this does empty a stick direction. It also has to come before
    // the reset, because the default of Y_AXIS_POS is the same key_w the loop stored.
    clear_input_bindings(kb, GameInput::Y_AXIS_POS);
    EXPECT_EQ(get_input_binding(kb, GameInput::Y_AXIS_POS, 0), InputField{});
    reset_profile_bindings(kb, InputDevice::Keyboard);
    EXPECT_EQ(get_input_binding(kb, GameInput::Y_AXIS_POS, 0), key_w);
    EXPECT_EQ(get_input_binding(kb, GameInput::START, 0), (InputField{InputType::Keyboard, 40}));

    int pad = get_sp_controller_profile_index();
    apply_default_bindings(pad, InputDevice::Controller);
    EXPECT_EQ(get_input_binding(pad, GameInput::C_UP, 0), (InputField{InputType::ControllerAxis, -4}));
    EXPECT_EQ(get_input_binding(pad, GameInput::C_UP, 1), (InputField{InputType::ControllerButton, 8}));
    // A kind without defaults empties the profile.
    reset_profile_bindings(pad, no_kind);
    EXPECT_EQ(get_input_binding(pad, GameInput::C_UP, 0), InputField{});
}

TEST_F(Profiles, MultiplayerKeyboardProfiles) {
    create_builtin_profiles();
    // The key carries the zero-based player index, the name a number counted from one: player 1
    // gives "keyboard_mp_player_1" and "Keyboard (Player 2)".
    EXPECT_EQ(make_mp_keyboard_profile_key(1), "keyboard_mp_player_1");
    EXPECT_EQ(make_mp_keyboard_profile_name(1), "Keyboard (Player 2)");
    EXPECT_EQ(make_mp_keyboard_profile_name(0), "Keyboard (Player 1)");
    EXPECT_EQ(find_mp_keyboard_profile(1), -1);

    int p1 = get_or_create_mp_keyboard_profile(1);
    EXPECT_EQ(get_or_create_mp_keyboard_profile(1), p1);
    EXPECT_EQ(find_mp_keyboard_profile(1), p1);
    InputProfile rec = get_profile(p1);
    EXPECT_EQ(rec.key, "keyboard_mp_player_1");
    EXPECT_EQ(rec.name, "Keyboard (Player 2)");
    EXPECT_EQ(rec.device, InputDevice::Keyboard);
    EXPECT_FALSE(rec.custom);
    // Created empty, in contrast to get_or_create_controller_profile, whose new profiles come with
    // the default bindings.
    EXPECT_EQ(rec.mappings[static_cast<int>(GameInput::Y_AXIS_POS)][0], InputField{});

    // Not committed: a reset gives it the keyboard defaults.
    reset_profile_bindings(p1, InputDevice::Keyboard);
    EXPECT_EQ(get_input_binding(p1, GameInput::A, 0), (InputField{InputType::Keyboard, 44}));

    // Committed players 0 and 1 on the keyboard: their profiles reset empty.
    start_player_assignment();
    assign_keyboard_player();
    assign_keyboard_player();
    commit_player_assignment();
    ASSERT_EQ(get_committed_count(), 2u);
    EXPECT_EQ(get_player_profile_index(1, InputDevice::Keyboard), p1);
    int p0 = get_player_profile_index(0, InputDevice::Keyboard);
    EXPECT_EQ(get_profile(p0).key, "keyboard_mp_player_0");
    // The slot held key 44 from the reset above, so an empty result comes from this call: the same
    // reset now gives nothing because player 1 is committed on the keyboard.
    reset_profile_bindings(p1, InputDevice::Keyboard);
    EXPECT_EQ(get_input_binding(p1, GameInput::A, 0), InputField{});
    EXPECT_EQ(get_input_binding(p1, GameInput::Y_AXIS_POS, 0), InputField{});
    // The single-player keyboard profile still resets to the defaults.
    reset_profile_bindings(get_sp_keyboard_profile_index(), InputDevice::Keyboard);
    EXPECT_EQ(get_input_binding(get_sp_keyboard_profile_index(), GameInput::A, 0),
              (InputField{InputType::Keyboard, 44}));
}

TEST_F(Profiles, PlayerSlotsRefuseOutOfRange) {
    create_builtin_profiles();
    // Gets index 2, after the two built-in profiles, so 3 is the first profile index refused
    // further down.
    int extra = add_profile("x", "X", InputDevice::Controller, false);
    EXPECT_EQ(get_player_profile_index(5, InputDevice::Controller), 0);  // start value
    set_player_profile_index(5, extra, InputDevice::Controller);
    EXPECT_EQ(get_player_profile_index(5, InputDevice::Controller), extra);
    EXPECT_EQ(get_player_profile_index(5, InputDevice::Keyboard), 0);

    set_player_profile_index(5, 0, no_kind);  // no kind: nothing
    EXPECT_EQ(get_player_profile_index(5, no_kind), -1);
    EXPECT_EQ(get_player_profile_index(5, InputDevice::Controller), extra);

    // Player slots run from 0 to 127. Outside them a write is dropped and a read gives -1, where
    // the binding calls throw for a bad profile index.
    for (int player : {-1, 128, 100000}) {
        set_player_profile_index(player, extra, InputDevice::Keyboard);
        EXPECT_EQ(get_player_profile_index(player, InputDevice::Keyboard), -1) << player;
    }
    EXPECT_EQ(get_player_profile_index(127, InputDevice::Keyboard), 0);
    for (int profile : {-1, 3, 99}) {
        set_player_profile_index(5, profile, InputDevice::Controller);
        EXPECT_EQ(get_player_profile_index(5, InputDevice::Controller), extra) << profile;
    }
}

TEST_F(Profiles, ControllerKeysAndHash) {
    ControllerIdentity id = identity(1234, 5678, 1, 0);
    EXPECT_EQ(make_controller_profile_key(id), "SERIAL__VID_1234_PID_5678_VERSION_1_CRC16_0");
    // The numbers are written in decimal: 0x54C is 1356, 0xCE6 is 3302, 0x8111 is 33041 and 0xBEEF
    // is 48879. An empty serial, as above, leaves two underscores in a row.
    EXPECT_EQ(make_controller_profile_key(identity(0x54C, 0xCE6, 0x8111, 0xBEEF, "ab:cd")),
              "SERIAL_ab:cd_VID_1356_PID_3302_VERSION_33041_CRC16_48879");
    // Numbers print as signed 32-bit values.
    EXPECT_EQ(make_controller_profile_key(identity(0xFFFFFFFF, 0, 0, 0)),
              "SERIAL__VID_-1_PID_0_VERSION_0_CRC16_0");

    // Vendor, product, version and crc16 as four 32-bit little-endian numbers: 1234 is 0x04D2,
    // stored as D2 04 00 00, and 5678 is 0x162E, stored as 2E 16 00 00.
    const uint8_t bytes[16] = {0xD2, 0x04, 0, 0, 0x2E, 0x16, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(id.hash, XXH3_64bits(bytes, sizeof bytes));
    EXPECT_EQ(hash_controller_identity(identity(1234, 5678, 1, 0, "serial")), id.hash);
    EXPECT_NE(hash_controller_identity(identity(1234, 5678, 1, 1)), id.hash);
    EXPECT_NE(hash_controller_identity(identity(5678, 1234, 1, 0)), id.hash);
}

TEST_F(Profiles, ControllerRecordsAreKeyedByModel) {
    create_builtin_profiles();
    // The two differ only in the serial, which the hash leaves out but the profile key includes.
    // So they share one controller record, although their profile keys differ.
    ControllerIdentity a = identity(1234, 5678, 1, 0, "A1");
    ControllerIdentity b = identity(1234, 5678, 1, 0, "B2");
    EXPECT_EQ(find_controller_index(a), -1);

    int pa = get_or_create_controller_profile(a);
    EXPECT_EQ(get_or_create_controller_profile(a), pa);
    EXPECT_EQ(get_profile(pa).key, "SERIAL_A1_VID_1234_PID_5678_VERSION_1_CRC16_0");
    EXPECT_EQ(get_profile_name(pa), "Controller");
    EXPECT_EQ(get_profile_device(pa), InputDevice::Controller);
    EXPECT_EQ(get_input_binding(pa, GameInput::C_UP, 1), (InputField{InputType::ControllerButton, 8}));

    int ra = set_controller_profile(a, pa);
    EXPECT_EQ(ra, 0);
    EXPECT_EQ(find_controller_index(b), ra);  // same model, same record
    EXPECT_EQ(set_controller_profile(b, 1), ra);
    EXPECT_EQ(get_controller_count(), 1);
    KnownController rec = get_known_controller(ra);
    EXPECT_EQ(rec.identity.serial, "A1");  // first identity stays
    EXPECT_EQ(rec.profile, 1);
    EXPECT_EQ(get_controller_profile_index_at(ra), 1);

    // A bad profile index must leave no record behind, so the count stays at 1.
    EXPECT_EQ(set_controller_profile(identity(1, 2, 3, 4), 77), -1);  // no such profile
    EXPECT_EQ(get_controller_count(), 1);
    EXPECT_THROW(get_known_controller(1), std::out_of_range);
    EXPECT_THROW(get_controller_profile_index_at(-1), std::out_of_range);
}

TEST_F(Profiles, SdlControllers) {
    // No controller: an all-zero identity and no profile.
    ControllerIdentity none = get_controller_identity(nullptr);
    EXPECT_EQ(none.hash, 0u);
    EXPECT_EQ(none.vendor | none.product | none.version | none.crc16, 0u);
    EXPECT_TRUE(none.serial.empty());
    EXPECT_EQ(get_controller_profile_index(nullptr), -1);

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    // Zeroes the fields not set below, callbacks included, so SDL finds null pointers there and
    // not stack garbage. The version has to be filled in because SDL checks it when attaching.
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Test Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();

    ControllerIdentity id = get_controller_identity(pad);
    EXPECT_EQ(id.vendor, 0x1234u);
    EXPECT_EQ(id.product, 0x5678u);
    Uint16 v, p, ver, crc;
    // The description above sets no version or checksum, so the expected values are read from the
    // GUID SDL built for the device.
    SDL_GetJoystickGUIDInfo(SDL_JoystickGetDeviceGUID(index), &v, &p, &ver, &crc);
    EXPECT_EQ(id.version, ver);
    EXPECT_EQ(id.crc16, crc);
    EXPECT_TRUE(id.serial.empty());
    EXPECT_EQ(id.hash, hash_controller_identity(id));
    EXPECT_NE(id.hash, 0u);

    clear_profile_store();
    create_builtin_profiles();
    EXPECT_EQ(get_controller_profile_index(pad), -1);  // no record yet
    int profile = get_or_create_controller_profile(id);
    // Ties the profile to this controller model; the lookup through the SDL handle goes by that
    // record.
    set_controller_profile(id, profile);
    EXPECT_EQ(get_controller_profile_index(pad), profile);

    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

TEST_F(Profiles, GrowingStoreWhileAnotherThreadReads) {
    create_builtin_profiles();
    // Set before the thread starts, because the reader expects key_w from its first read on.
    set_input_binding(0, GameInput::A, 0, key_w);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            // A failing ASSERT returns from the lambda only, which ends the reader and lets the
            // join below finish.
            ASSERT_EQ(get_input_binding(0, GameInput::A, 0), key_w);
            ASSERT_EQ(get_player_profile_index(0, InputDevice::Keyboard), 0);
            get_profile_count();
        }
    });
    for (int i = 0; i < 2000; i++) {
        // The vendor number i makes each key new, so the store gains 2000 controller profiles and
        // has to grow under the reader. The keyboard profiles repeat after max_players steps and
        // are found again, so they add max_players to the final count as long as that is at most
        // 2000.
        get_or_create_controller_profile(identity(i, 1, 2, 3));
        get_or_create_mp_keyboard_profile(i % max_players);
    }
    done = true;
    reader.join();
    EXPECT_EQ(get_profile_count(), 2 + 2000 + max_players);
}

// Readers get copies: a name or binding read while another thread renames,
// rebinds or empties the store is never a reference into freed storage.
TEST_F(Profiles, ReadersRaceRenamesRebindsAndClears) {
    create_builtin_profiles();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) {
            // Caught inside the loop so that the reader keeps going; an exception leaving the
            // thread function would end the process.
            try {
                const std::string name = get_profile_name(0);
                const InputField binding = get_input_binding(0, GameInput::A, 0);
                // The store may change between the two reads, so name and binding are each checked
                // alone. The long name won't fit the inline buffer of common std::string
                // implementations, so it lives on the heap.
                EXPECT_TRUE(name == "Keyboard (SP)" || name == "Renamed keyboard profile with a long name") << name;
                EXPECT_TRUE(binding == InputField{} || binding == key_w);
            } catch (const std::out_of_range &) {
                // The store was empty at that moment.
            }
        }
    });
    for (int i = 0; i < 300; i++) {
        clear_profile_store();
        // Both branches put a keyboard profile at index 0 of the emptied store, so the writes
        // below find their profile and the reader sees one of two names.
        if (i % 2) {
            add_profile("keyboard_sp", "Renamed keyboard profile with a long name", InputDevice::Keyboard, false);
        } else {
            create_builtin_profiles();
        }
        set_input_binding(0, GameInput::A, 0, key_w);
        set_input_binding(0, GameInput::A, 0, InputField{});
    }
    done = true;
    reader.join();
}

}  // namespace
