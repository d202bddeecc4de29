// The windowed front end under SDL's offscreen video driver: controller
// mappings (with SDL's virtual joysticks), the window, the launcher's
// registration, the settings pages and the windowed input callbacks.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "guestos/events.h"
#include "guestos/renderer_context.h"
#include "host/config_pages.h"
#include "host/frontend.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/settings_tabs.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_engine.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "unreadable_files.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"
#include "zrvinput/game_input.h"
#include "zrvinput/players.h"

namespace {
namespace fs = std::filesystem;

// The field that closes the mapping strings compared below. The name comes from SDL_GetPlatform,
// so the same expectations hold on whatever system the tests run on; the string is built once and
// handed out by reference.
const std::string& platform_entry() {
    static const std::string e = std::string("platform:") + SDL_GetPlatform() + ",";
    return e;
}

// Checks the layout made up for a pad from nothing but its numbers of buttons, axes and hats. The
// GUID and name are passed in as plain text, so no device and no SDL start are needed here.
TEST(GenericPadMapping, EntriesFollowTheCounts) {
    struct Case {
        int buttons, axes, hats;
        std::string entries;  // after "guid,name,"
    };
    // The rows sit on either side of the thresholds. Seven buttons leave room for start but not
    // back, and eight have both. At nine, b8 stays unnamed; at ten, b6 and b7 become the triggers
    // and back and start move up to b8 and b9. Axes count in pairs: one gives no stick, three give
    // the left stick alone. Two hats give the same entries as one.
    const Case cases[] = {
        {8, 2, 1,
         "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,leftx:a0,lefty:a1,dpup:h0.1,"
         "dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"},
        {7, 0, 0, "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,start:b6,"},
        {9, 1, 0, "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"},
        {10, 3, 0,
         "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,back:b8,start:b9,"
         "leftx:a0,lefty:a1,"},
        {12, 4, 2,
         "a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,righttrigger:b7,back:b8,start:b9,"
         "leftstick:b10,rightstick:b11,leftx:a0,lefty:a1,rightx:a2,righty:a3,dpup:h0.1,dpright:h0.2,dpdown:h0.4,"
         "dpleft:h0.8,"},
        {3, 0, 0, "a:b0,b:b1,x:b2,"},
        {0, 0, 0, ""},
    };
    // With no buttons, axes or hats the entries are empty, and the mapping is still the GUID, the
    // name and the platform field.
    for (const Case& c : cases) {
        EXPECT_EQ(host::generic_pad_mapping("0300abcd", "Pad", c.buttons, c.axes, c.hats),
                  "0300abcd,Pad," + c.entries + platform_entry())
            << c.buttons << " buttons, " << c.axes << " axes, " << c.hats << " hats";
    }
}

// Checks the size and position chosen for a wanted 1600 x 900 window in a given usable area: never
// enlarged, shrunk with its shape kept if it doesn't fit, then centred in the area.
TEST(WindowPlacement, FitsTheUsableAreaKeepingTheAspect) {
    struct Case {
        int ux, uy, uw, uh;
        host::WindowPlace place;
    };
    // Sizes and offsets are cut to whole pixels, not rounded. For 1600 x 600 the height of 600
    // gives a width of 600 * 16 / 9 = 1066, and (1600 - 1066) / 2 = 267 is the left edge. For 1280
    // x 800 at 1920, 30 the height is 720, and the top is 30 + (800 - 720) / 2 = 70.
    const Case cases[] = {
        {0, 0, 1920, 1080, {160, 90, 1600, 900}},        // fits: the size, centred
        {0, 0, 1600, 900, {0, 0, 1600, 900}},            // exactly
        {0, 0, 1280, 800, {0, 40, 1280, 720}},           // too wide: the width decides
        {1920, 30, 1280, 800, {1920, 70, 1280, 720}},    // a second display, below a panel
        {0, 0, 1600, 600, {267, 0, 1066, 600}},          // too high: the height decides
        {0, 0, 800, 1280, {0, 415, 800, 450}},           // portrait
        {0, 0, 0, 0, {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 1600, 900}},  // no area known
    };
    for (const Case& c : cases) {
        const host::WindowPlace p = host::fit_window(1600, 900, c.ux, c.uy, c.uw, c.uh);
        // The tuples compare the four fields in one go; the message spells out the area and the
        // result, since a failing tuple doesn't say which case it came from.
        EXPECT_EQ(std::tie(p.x, p.y, p.width, p.height),
                  std::tie(c.place.x, c.place.y, c.place.width, c.place.height))
            << c.uw << " x " << c.uh << " at " << c.ux << ", " << c.uy << ": " << p.width << " x " << p.height
            << " at " << p.x << ", " << p.y;
    }
}

// Shared ground for the tests that run the host's start-up code: one data folder and one asset
// folder for the whole suite. SDL, the input layer and the registered pages are state of the
// process, so what one test leaves behind is there for the next.
class Frontend : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. The process id in the folder's name keeps runs at
    // the same time from sharing settings, and the variable has to be set before host code looks
    // for its data folder.
    static void SetUpTestSuite() {
        data_ = fs::temp_directory_path() / ("zrv_frontend_" + std::to_string(getpid()));
        fs::remove_all(data_);
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        // The front end's asset folder is next to the test program.
        assets_ = platform::program_folder() / "assets";
        // Assets left by an earlier run would include a controller database, and the first test
        // starts by expecting that there is none.
        fs::remove_all(assets_);
        // Compared again after the launcher's registration, to show that the registration leaves
        // the text of Z alone.
        z_description_before_ = zrvinput::get_input_description(zrvinput::GameInput::Z);
    }
    static void TearDownTestSuite() {
        fs::remove_all(data_);
        fs::remove_all(assets_);
    }
    // Pads of one name share a GUID, so each gets a name of its own.
    static int attach(SDL_JoystickType type, int axes, int buttons, int hats, const char* name) {
        // Zeroed first, so the fields not set here, the callbacks among them, are empty. The
        // result is the device's index, or negative when SDL refuses it.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        return SDL_JoystickAttachVirtualEx(&desc);
    }
    static inline fs::path data_, assets_;
    // Taken when the suite starts: the input layer's tables are made by its
    // own static initialisers, which need not have run before this file's.
    static inline std::string z_description_before_;
};

// Follows the controller start-up in stages that build on each other: pads present before the
// start with no database, a pad plugged in afterwards, then start-ups with a readable and with
// several unreadable databases. The first stage needs the asset folder to be absent, so it can't
// be moved behind the others.
TEST_F(Frontend, PreInitLoadsTheDatabaseAndMapsUnknownPads) {
    // A pad that is there before the start, and a missing database.
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int unknown = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1, "Eight Button Pad");
    const int known = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0, "Known Pad");
    ASSERT_GE(unknown, 0) << SDL_GetError();
    // Both checks are preconditions: if SDL already had a mapping for the first pad, or none for
    // the second, the output examined below would prove nothing about the generic layout.
    ASSERT_FALSE(SDL_IsGameController(unknown));
    ASSERT_TRUE(SDL_IsGameController(known));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(host::frontend_pre_init(), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // No database is the normal case: nothing said about it.
    EXPECT_EQ(out.find("mappings loaded"), std::string::npos) << out;
    EXPECT_EQ(out.find("controller database"), std::string::npos) << out;
    EXPECT_EQ(err, "");
    SDL_JoystickGUID id = SDL_JoystickGetDeviceGUID(unknown);
    // Bytes 2 and 3 are digits five to eight of the printed GUID. The mapping line carries them as
    // zeros, so the expected text has to be built from the same cleared GUID.
    id.data[2] = id.data[3] = 0;  // the name checksum is left out
    char guid[64];
    SDL_JoystickGetGUIDString(id, guid, sizeof(guid));
    const std::string name = SDL_JoystickNameForIndex(unknown);
    const std::string mapping = std::string(guid) + "," + name +
                                ",a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,leftx:a0,"
                                "lefty:a1,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8," + platform_entry();
    // One line for the unknown pad only; then the device list, both as game controllers.
    EXPECT_NE(out.find("[controller] generic layout for unknown pad: " + mapping + "\n"), std::string::npos) << out;
    // Looks for a second occurrence by starting one character after the first. Finding none means
    // that the known pad got no generic layout.
    EXPECT_EQ(out.find("generic layout", out.find("generic layout") + 1), std::string::npos) << out;
    EXPECT_TRUE(SDL_IsGameController(unknown));
    EXPECT_NE(out.find("[controller] " + std::to_string(known) + ": "), std::string::npos) << out;
    EXPECT_EQ(out.find("joystick only"), std::string::npos) << out;

    // A pad plugged in while running: noted by the event watch, mapped at the next poll.
    const int later = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 12, 0, "Twelve Button Pad");
    SDL_PumpEvents();
    // The watch merely notes the index: the pad is still a plain joystick until
    // open_added_controllers maps it. The two pads attached before the start are not in the list.
    EXPECT_EQ(host::pending_added_devices(), std::vector<int>{later});
    EXPECT_FALSE(SDL_IsGameController(later));
    testing::internal::CaptureStdout();
    host::open_added_controllers();
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(SDL_IsGameController(later));
    EXPECT_NE(out.find("rightstick:b11,leftx:a0,lefty:a1,rightx:a2,righty:a3," + platform_entry()), std::string::npos)
        << out;
    // Opening the pads also empties the list, so a later poll doesn't handle the same pad twice.
    EXPECT_TRUE(host::pending_added_devices().empty());
    // Known pads and indices that can't be opened give nothing.
    testing::internal::CaptureStdout();
    host::add_generic_pad_mapping(known);
    host::add_generic_pad_mapping(99);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A database next to the program.
    fs::create_directories(assets_);
    std::ofstream(assets_ / "controllerdb.txt")
        << "# test\n03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1," << platform_entry() << "\n";
    // A database next to the program: read quietly, its count only when input is traced.
    // There but no file to read: a folder, a FIFO without a writer, a device.
    struct Case {
        // Whether input tracing is on, what stands in the database's place, and how the captured
        // output and error text must begin. An empty out means that no count is printed, not that
        // stdout is empty, as the device list may still be there.
        bool trace;
        const char* kind;
        std::string out, err;
    };
    // The messages name the database by its path relative to the program, while the test creates
    // it through the absolute assets_ path.
    const std::string db = (fs::path("assets") / "controllerdb.txt").string();
    const Case cases[] = {
        {true, "file", "[controller] 1 mappings loaded\n", ""},  // first: a mapping SDL has counts 0
        {false, "file", "", ""},
        {false, "folder", "", "[controller] The controller database " + db + " couldn't be read: it is a folder, not a file\n"},
        {false, "fifo", "", "[controller] The controller database " + db +
                                " couldn't be read: it is not a regular file (a pipe, socket or device)\n"},
        {false, "device", "", "[controller] The controller database " + db +
                                  " couldn't be read: it is not a regular file (a pipe, socket or device)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const fs::path file = assets_ / "controllerdb.txt";
        // The previous case may have left a folder or a special file under this name, which has to
        // go before the next kind can be put there.
        fs::remove_all(file);
        if (c.kind == std::string("file")) {
            std::ofstream(file) << "# test\n03000000aaaa0000bbbb000000000000,Test Pad,a:b0,b:b1," << platform_entry()
                                << "\n";
        } else {
            zrvtest::put_unreadable(file, c.kind);
        }
        if (c.trace) setenv("ZRV_TRACE_INPUT", "1", 1);
        // Takes out the watch from the start-up before, so that repeated start-ups in one process
        // don't leave several of them noting the same device.
        SDL_DelEventWatch(host::on_sdl_device_added, nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        alarm(10);  // a read that waits ends the test program instead of holding it
        host::frontend_pre_init();
        // Cancels the pending alarm; otherwise its signal would end the test program ten seconds
        // later, in whatever test was running by then.
        alarm(0);
        out = testing::internal::GetCapturedStdout();
        const std::string db_err = testing::internal::GetCapturedStderr();
        unsetenv("ZRV_TRACE_INPUT");
        // True when the count is absent exactly where no output is expected, so one line covers
        // the traced and the quiet cases.
        EXPECT_EQ(out.find("mappings loaded") == std::string::npos, c.out.empty()) << out;
        if (!c.out.empty()) {
            EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        }
        if (c.err.empty()) {
            EXPECT_EQ(db_err, "");
        } else {
            EXPECT_EQ(db_err.rfind(c.err, 0), 0u) << db_err;
            // One line of error output for a database that can't be read: the start-up neither
            // repeats the message nor adds a second one.
            EXPECT_EQ(std::count(db_err.begin(), db_err.end(), '\n'), 1) << db_err;
        }
    }
    fs::remove_all(assets_ / "controllerdb.txt");
    SDL_DelEventWatch(host::on_sdl_device_added, nullptr);
    // Detaching a device moves the indices above it down, so the loop goes from the last to the
    // first and no pad is skipped.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
}

TEST_F(Frontend, WindowIsCreatedWithItsTitleAndSize) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The ordinary window comes first, because the variable set for the second pass stays set
    // until the loop is over.
    for (bool offscreen : {false, true}) {
        if (offscreen) setenv("ZRV_TEST_OFFSCREEN", "", 1);
        guestos::renderer::WindowHandle handle = host::frontend_create_window(nullptr);
        // Without an X11 window the handle names the SDL window.
        SDL_Window* window = static_cast<SDL_Window*>(handle.window);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The handle also carries the creating thread, which here is the test's own.
        EXPECT_EQ(handle.thread_id, platform::current_thread_id());
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Steel Fist Saga PC");
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowPosition(window, &x, &y);
        const Uint32 flags = SDL_GetWindowFlags(window);
        EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
        EXPECT_EQ(bool(flags & SDL_WINDOW_SKIP_TASKBAR), offscreen);
        if (offscreen) {
            EXPECT_EQ(w, 1600);
            EXPECT_EQ(h, 900);
            EXPECT_EQ(x, 30000);
            EXPECT_EQ(y, 30000);
            EXPECT_STREQ(SDL_GetHint("SDL_WINDOW_NO_ACTIVATION_WHEN_SHOWN"), "1");
        } else {
            // On the display: inside its usable area (the offscreen driver's is smaller than 1600 x 900).
            SDL_Rect usable{};
            ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
            EXPECT_EQ(w, std::min(1600, usable.w)) << usable.w << " x " << usable.h;
            // Holds as long as the width is the limit. In a usable area of 1024 x 768, for
            // example, the window is 1024 wide and 1024 * 9 / 16 = 576 high, which fits.
            EXPECT_EQ(h, w * 9 / 16);
            EXPECT_GE(x, usable.x);
            EXPECT_GE(y, usable.y);
            EXPECT_LE(x + w, usable.x + usable.w);
            EXPECT_LE(y + h, usable.y + usable.h);
        }
        SDL_DestroyWindow(window);
    }
    unsetenv("ZRV_TEST_OFFSCREEN");
}

// Registers the launcher once and then checks what that set up: the game record, the pages, the
// input layer's texts and bindings, the files in the data folder and the input callbacks. The
// later parts use the configuration built by that one call.
TEST_F(Frontend, LauncherRegistrationBuildsThePages) {
    fs::create_directories(assets_);
    std::ofstream(assets_ / "thumbnail.png", std::ios::binary) << "PNG!";
    // The thumbnail and the application folder have to be in place before register_launcher, which
    // fills in the record's picture and writes its settings below this folder.
    zrv::set_app_folder_path(data_ / "SteelFistPC");
    zrv::GameEntry record;
    record.game_id = "zrv.test.launcher";
    record.mod_game_id = "zrvt";
    record.display_name = "Launcher Test";
    host::register_launcher(record);

    EXPECT_EQ(zrvui::programconfig::get_program_name(), "Steel Fist Saga PC");
    EXPECT_EQ(zrvui::programconfig::get_program_id(), "SteelFistPC");
    // The registration fills in the caller's record. The four bytes are no real picture, so this
    // shows that the file is taken over as it is, without being decoded.
    EXPECT_EQ(std::string(record.thumbnail.begin(), record.thumbnail.end()), "PNG!");
    ASSERT_EQ(host::launcher_games().size(), 1u);
    EXPECT_EQ(host::launcher_games()[0].game_id, "zrv.test.launcher");
    EXPECT_EQ(zrvui::get_primary_font_file(), "inter/Inter-Regular.otf");
    EXPECT_EQ(zrvui::get_primary_font_family(), "Inter Variable");
    EXPECT_NE(zrv::overlays::get_base_export("zrvui_create_context"), nullptr);
    EXPECT_TRUE(zrvinput::is_single_player());

    // The launcher this registration builds is tested with the UI's
    // launcher (tests/zrvui/menus/launcher_test.cpp).


    // The pages, in order, and the host's option.
    std::vector<std::string> tabs;
    for (const zrvui::config::RegisteredTab& tab : zrvui::config::registered_tabs())
        tabs.push_back(tab.label + " " + tab.id);
    EXPECT_EQ(tabs, (std::vector<std::string>{"General general", "Graphics graphics", "Controls controls",
                                              "Sound sound", "Mods mods"}));
    const zrv::config::ConfigOption& two = zrvui::config::get_general_config().get_option("two_players");
    EXPECT_EQ(two.name, "Two-player mode");
    EXPECT_EQ(two.description.rfind("Lets a second controller play as player 2 on this PC. After turning it on, open "
                                    "<zrv-color primary>Controls</zrv-color>",
                                    0),
              0u);
    // std::get throws if the option is not an enumeration. The default is index 0 and "On" is
    // index 1, so a fresh installation starts with one player.
    const auto& choices = std::get<zrv::config::ConfigOptionEnum>(two.payload);
    ASSERT_EQ(choices.options.size(), 2u);
    EXPECT_EQ(choices.options[1].key, "On");
    EXPECT_EQ(choices.default_value, 0u);
    // Once the registration is through, finalising the pages again is an error, so tabs and
    // options have to be in place by then.
    EXPECT_THROW(zrvui::config::finalize(), std::runtime_error);

    // Descriptions and default bindings given to the input layer.
    using zrvinput::GameInput;
    EXPECT_EQ(zrvinput::get_input_description(GameInput::B), "High Punch.");
    EXPECT_EQ(zrvinput::get_input_description(GameInput::DPAD_LEFT), "Moves the fighter, and moves through the menus.");
    EXPECT_EQ(zrvinput::get_input_description(GameInput::R), "Block.");
    EXPECT_EQ(zrvinput::get_input_description(GameInput::START), "Confirms in menus, joins a fight, pauses.");
    EXPECT_EQ(zrvinput::get_input_description(GameInput::Z), z_description_before_);
    using zrvinput::InputDevice;
    using zrvinput::InputField;
    using zrvinput::InputType;
    EXPECT_EQ(zrvinput::get_default_mappings(InputDevice::Controller, GameInput::B),
              (std::vector<InputField>{{InputType::ControllerButton, 3}}));
    EXPECT_EQ(zrvinput::get_default_mappings(InputDevice::Controller, GameInput::L),
              (std::vector<InputField>{{InputType::ControllerAxis, 5}}));
    EXPECT_EQ(zrvinput::get_default_mappings(InputDevice::Keyboard, GameInput::L),
              (std::vector<InputField>{{InputType::Keyboard, 225}}));
    EXPECT_EQ(zrvinput::get_default_mappings(InputDevice::Keyboard, GameInput::DPAD_RIGHT),
              (std::vector<InputField>{{InputType::Keyboard, 79}}));
    // Default bindings are closed to changes as well after the registration.
    EXPECT_THROW(zrvinput::set_default_keyboard_mapping(GameInput::B, {}), std::runtime_error);

    // The one-time frame-rate reset of a fresh data folder.
    const fs::path folder = data_ / "SteelFistPC";
    // The marker file records that the reset was done. Its text is compared whole, while
    // graphics.json is searched for the one setting, including the space after the colon.
    std::ifstream marker(folder / "zrv_framerate_v1", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "frame rate set to Original\n");
    std::ifstream graphics(folder / "graphics.json");
    std::string json((std::istreambuf_iterator<char>(graphics)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"rr_option\": \"Original\""), std::string::npos) << json;
    // The running configuration has to agree with the saved file: index 0 here goes with
    // "Original" there.
    EXPECT_EQ(guestos::renderer::get_graphics_config().rr_option, 0);

    // Two-player mode follows the option and committed players.
    zrv::config::Config& general = zrvui::config::get_general_config();
    struct Step {
        uint32_t option;
        bool commit_two;
        bool single;
    };
    // The order matters, since players committed in the second step stay committed. The third step
    // needs them to leave single-player mode, and the fourth shows that turning the option off
    // wins over them.
    const Step steps[] = {
        {1, false, true},   // on, nobody assigned: still one controller
        {0, true, true},    // off: committed players are ignored
        {1, false, false},  // on with committed players
        {0, false, true},   // off again
    };
    for (const Step& s : steps) {
        general.set_option_value("two_players", zrv::config::ConfigValue(s.option));
        if (s.commit_two) {
            zrvinput::start_player_assignment();
            // Called twice to fill both places from the keyboard, so two players can be committed
            // without a controller attached.
            zrvinput::assign_keyboard_player();
            zrvinput::assign_keyboard_player();
            zrvinput::commit_player_assignment();
        }
        // The new option value is taken over by the poll, so the checks come after it.
        host::frontend_poll_input();
        EXPECT_EQ(zrvinput::is_single_player(), s.single)
            << "option " << s.option << " committed " << zrvinput::get_committed_count();
        EXPECT_EQ(host::two_player_mode_enabled(), s.option == 1);
        if (!s.single) {
            EXPECT_EQ(zrvinput::get_player_count(), 2u);
        }
    }

    // Which controllers the game sees.
    auto seen = [](int c) {
        guestos::input::ConnectedDeviceInfo d = host::frontend_controller_connected(c);
        return std::pair<uint32_t, uint32_t>{d.connected_device, d.connected_pak};
    };
    using P = std::pair<uint32_t, uint32_t>;
    // The last step left two-player mode off, so the game sees the first controller alone.
    EXPECT_EQ(seen(0), P(1, 1));
    EXPECT_EQ(seen(1), P(0, 0));
    // The two players from the steps above are still committed, so turning the option on is enough
    // to make the second controller appear. The third stays absent.
    general.set_option_value("two_players", zrv::config::ConfigValue(uint32_t(1)));
    host::frontend_poll_input();
    EXPECT_EQ(seen(0), P(1, 1));
    EXPECT_EQ(seen(1), P(1, 1));
    EXPECT_EQ(seen(2), P(0, 0));
    // Starts at a nonzero value, so that a callback that wrote nothing would be noticed. For a
    // controller beyond the two players the call still succeeds and reports no buttons.
    uint16_t buttons = 1;
    float x = 1, y = 1;
    EXPECT_TRUE(host::frontend_get_input(3, &buttons, &x, &y));
    EXPECT_EQ(buttons, 0);
}

}  // namespace

// The tests bring their own main because SDL picks its drivers when a subsystem starts, so both
// variables have to be set before any test runs. They overwrite values from the caller's
// environment, and the tests need neither a display nor a sound device.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
