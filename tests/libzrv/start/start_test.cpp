// The runtime's start pieces that run without the OS layer's threads: the
// version text, the runtime's own options, the boot of guest memory and one
// round of the game entry thread; and one whole start and end with a
// stand-in renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "file_size_limit.h"
#include "guest_memory_fixture.h"
#include "own_process.h"
#include "guestmem/guest_memory.h"
#include "guestos/error_handling.h"
#include "guestos/renderer_context.h"
#include "zrv/config/config.h"
#include "zrv/heap.h"
#include "zrv/mods/mod_context.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"
#include "zrv/save.h"
#include "zrv/start.h"

namespace {
namespace fs = std::filesystem;

TEST(Version, FromString) {
    struct Case {
        const char* text;
        bool ok;
        int major, minor, patch;
        const char* suffix;
    };
    const Case cases[] = {
        {"1.2.3", true, 1, 2, 3, ""},         {"1.2.3-beta", true, 1, 2, 3, "-beta"},
        {"0.10.65535+b7", true, 0, 10, 65535, "+b7"},
        {"1.2", false, 0, 0, 0, ""},          {"1.2.3x", false, 0, 0, 0, ""},
        {"1.2.70000", false, 0, 0, 0, ""},    {"1..3", false, 0, 0, 0, ""},
        {"-1.2.3", false, 0, 0, 0, ""},       {"1.+2.3", false, 0, 0, 0, ""},
        {"1.2.", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        zrv::Version v{9, 9, 9, "keep"};
        EXPECT_EQ(zrv::Version::from_string(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.major, c.major) << c.text;
            EXPECT_EQ(v.minor, c.minor) << c.text;
            EXPECT_EQ(v.patch, c.patch) << c.text;
            EXPECT_EQ(v.suffix, c.suffix) << c.text;
        } else {
            EXPECT_EQ(v.major, 9) << c.text;  // unchanged on failure
            EXPECT_EQ(v.suffix, "keep") << c.text;
        }
    }
}

// Two registered games, one of them with a valid stored ROM.
class RuntimeGames : public ::testing::Test {
protected:
    static std::vector<uint8_t> rom_image() {
        std::vector<uint8_t> rom(0x102000, 0);
        const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
        std::copy(magic, magic + 4, rom.begin());
        for (uint32_t i = 0; i < 0x100; ++i) rom[0x1000 + i] = uint8_t(i);
        return rom;
    }

    static void entry(uint8_t* rdram, zrv_context* ctx) {
        if (at_entry != nullptr) at_entry(rdram);
        entered = true;
        heap_at_entry = zrv::heap_offset();
        fr_at_entry = ctx->fr_mode;
        f_odd_ok = ctx->f_odd == &ctx->f0.u32h;
    }
    static void init(uint8_t* rdram, zrv_context*) {
        init_saw_boot_word = uint32_t(zrv::mem_w(rdram, 0x80000318)) == 0x00800000u;
    }

    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zrv_start_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zrv::set_app_folder_path(dir_);
        std::vector<uint8_t> rom = rom_image();
        std::ofstream(dir_ / "test.withrom.z64", std::ios::binary)
            .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));

        zrv::GameEntry a;
        a.rom_hash = zrv::rom_hash(rom);
        a.display_name = "Game With ROM";
        a.game_id = "test.withrom";
        a.mod_game_id = "withrom";
        a.save_type = zrv::SaveType::Eep4k;
        a.entrypoint_address = 0x80001000;
        a.entrypoint = entry;
        a.on_init_callback = init;
        zrv::register_game(a);
        zrv::GameEntry b = a;
        b.rom_hash = 1;
        b.display_name = "Game Without ROM";
        b.game_id = "test.norom";
        b.mod_game_id = "norom";
        zrv::register_game(b);
        zrv::check_all_stored_roms();
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string options(std::vector<const char*> args) {
        args.insert(args.begin(), "prog");
        ::testing::internal::CaptureStderr();
        zrv::read_runtime_options(int(args.size()), args.data());
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path dir_;
    static inline bool entered = false, f_odd_ok = false, init_saw_boot_word = false;
    static inline uint32_t heap_at_entry = 0;
    static inline uint8_t fr_at_entry = 1;
    // What the game does once it runs, in a test that needs it.
    static inline void (*at_entry)(uint8_t* rdram) = nullptr;
};

const char* kList = "\"withrom\" (Game With ROM)\n\"norom\" (Game Without ROM) (No ROM)\n";

TEST_F(RuntimeGames, OptionMessagesStartNothing) {
    struct Case {
        std::vector<const char*> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--game"}, std::string("No argument was specified for the game. Possible options are:\n") + kList},
        {{"--game-mode", "x"}, ""},
        {{"--game-mode"},
         "No argument was specified for the game mode. The game must be specified first to show the options.\n"},
        {{"--game", "nosuch"}, std::string("Game \"nosuch\" is not available. Possible options are:\n") + kList},
        {{"--game", "norom"},
         std::string("Game \"norom\" does not have a valid ROM. Please select a ROM on the launcher first.\n"
                     "Game \"norom\" is not available. Possible options are:\n") +
             kList},
        {{"--game", "withrom", "--game-mode", "m"}, "Game mode \"m\" is not available. Possible options are:\n"},
        {{"--game", "withrom", "--game-mode"},
         "No argument was specified for the game mode. Possible options are:\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(options(c.args), c.err) << c.args[0];
        EXPECT_FALSE(zrv::is_game_started());
    }
}

// A started game and a quit stay for the rest of a process: each of the
// cases that make one runs in a process of its own.
TEST_F(RuntimeGames, GameOptionStartsTheGameAndItBoots) {
    zrvtest::in_own_process([this] {
        EXPECT_EQ(options({"--other", "--game", "withrom"}), "");
        ASSERT_TRUE(zrv::is_game_started());
        EXPECT_EQ(zrv::current_game_id(), "test.withrom");

        zrv::overlays::register_overlays(nullptr, 0, 0, nullptr, 0);
        zrv::test::GuestMemory mem;
        uint8_t* rdram = mem.rdram();
        zrv::mem_w(rdram, 0x8000030C) = 77;  // reset type: written as cold
        zrv_context ctx{};
        ctx.fr_mode = 1;
        EXPECT_TRUE(zrv::run_game(rdram, &ctx));
        EXPECT_TRUE(entered);
        EXPECT_TRUE(init_saw_boot_word);  // the boot comes before the callback
        EXPECT_TRUE(f_odd_ok);
        EXPECT_EQ(fr_at_entry, 0);
        // No mods were loaded: the heap starts right at the mod memory base.
        EXPECT_EQ(heap_at_entry, zrv::kModMemoryBase - zrv::kGuestBase);
        const std::pair<uint32_t, uint32_t> boot[] = {
            {0x80000300, 1}, {0x80000308, 0xB0000000}, {0x8000030C, 0}, {0x80000318, 0x00800000}};
        for (auto [address, value] : boot) {
            EXPECT_EQ(uint32_t(zrv::mem_w(rdram, address)), value) << std::hex << address;
        }
        // Code from ROM offset 0x1000 lies at the entry address.
        for (uint32_t i = 0; i < 0x100; ++i) {
            ASSERT_EQ(zrv::mem_bu(rdram, 0x80001000 + i), uint8_t(i)) << i;
        }
        EXPECT_EQ(zrv::get_save_type(), zrv::SaveType::Eep4k);
        zrv::quit();
        zrv::save::join_save_thread();
    });
}

TEST_F(RuntimeGames, StoredRomGoneAtGameStartEndsTheProgram) {
    zrvtest::in_own_process([this] {
        zrv::start_game("test.withrom", "");
        fs::remove(dir_ / "test.withrom.z64");
        zrv_context ctx{};
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(zrv::run_game(nullptr, &ctx));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error opening stored ROM! Please restart this program.\n");
        EXPECT_FALSE(entered);
        EXPECT_TRUE(zrv::exit_requested());
    });
}

// A start whose mods fail, with a window's error callback: the message
// goes to the callback once and is not printed beside it.
TEST_F(RuntimeGames, AFailedModLoadTakesTheHostsPathAlone) {
    zrvtest::in_own_process([this] {
        fs::create_directories(dir_ / "mods" / "needy");
        std::ofstream(dir_ / "mods" / "needy" / "mod.json")
            << R"({"game_id": "withrom", "id": "needy", "display_name": "Needy", "version": "1.0.0", )"
               R"("authors": ["me"], "minimum_zrv_version": "0.1.0", "dependencies": ["absent"]})";
        zrv::Version version;
        ASSERT_TRUE(zrv::Version::from_string("0.1.0", version));
        zrv::set_project_version(version);
        {
            std::lock_guard lock(zrv::mods::mod_context_mutex());
            zrv::mods::ModContext& context = zrv::mods::mod_context();
            context.register_game("withrom");
            context.set_mods_config_path(dir_ / "mods.json");
            context.set_mod_config_directory(dir_ / "mod_config");
            ::testing::internal::CaptureStdout();
            context.scan_mod_folder(dir_ / "mods");
            ::testing::internal::GetCapturedStdout();
            context.enable_mod("needy", true, false);
        }
        static std::vector<std::string> shown;
        guestos::error_handling::callbacks_t callbacks;
        callbacks.show_error_message = [](const std::string& text) { shown.push_back(text); };
        guestos::error_handling::set_callbacks(callbacks);
        zrv::overlays::register_overlays(nullptr, 0, 0, nullptr, 0);
        zrv::test::GuestMemory mem;
        zrv::start_game("test.withrom", "");
        zrv_context ctx{};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const bool started = zrv::run_game(mem.rdram(), &ctx);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(started);
        EXPECT_EQ(err, "");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "Error loading mods:\n\nNeedy: Missing dependency (absent)\n");
        EXPECT_FALSE(entered);
    });
}

TEST(RunGame, QuitBeforeAnyStartEndsTheEntryThread) {
    zrvtest::in_own_process([] {
        zrv::quit();
        zrv_context ctx{};
        EXPECT_TRUE(zrv::run_game(nullptr, &ctx));
        EXPECT_TRUE(zrv::is_game_started());  // Quitting counts as not waiting
    });
}

// The quit found the start under way (Started); the failed start must not
// leave the entry thread waiting for another.
TEST(RunGame, QuitDuringAStartThatFailsEndsTheEntryThread) {
    zrvtest::in_own_process([] {
        zrv::start_game("test.any", "");
        zrv::quit();
        EXPECT_EQ(zrv::game_start_state(), zrv::GameStartState::Started);
        zrv::abandon_game_start();
        ASSERT_EQ(zrv::game_start_state(), zrv::GameStartState::Quitting);  // else the run below waits
        zrv_context ctx{};
        EXPECT_TRUE(zrv::run_game(nullptr, &ctx));
    });
}

// The renderer's end held, as by a shader compile on its thread of the
// lowest priority on a busy machine: by then the last saves are in their
// files. The game writes its cartridge save and makes a settings save that
// fails on a full disk; the quit's end writes that save again, and the mods'
// saving thread writes mods.json with the game's start.
class HeldRendererEnd : public guestos::renderer::RendererContext {
public:
    static inline fs::path folder;
    static inline zrv::config::Config* store = nullptr;
    // What the held end found: each file that never held its save, or "".
    static inline std::string missing = "the renderer's end never came";

    static std::string missing_saves() {
        std::string missing;
        const fs::path cartridge = folder / "saves" / "test.withrom.bin";
        std::ifstream in(cartridge, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() != 512 || std::count(bytes.begin(), bytes.end(), 0) == 512) missing += " " + cartridge.string();
        std::ifstream general(folder / "general.json");
        const nlohmann::json values = nlohmann::json::parse(general, nullptr, false);
        if (!values.is_object() || values.value("rumble", true)) missing += " general.json";
        if (!fs::exists(folder / "mods.json")) missing += " mods.json";
        return missing;
    }
    // What the end waits for, and what it does then (a change the UI makes
    // while it ends), in a test that needs it.
    static inline std::string (*awaited)() = missing_saves;
    static inline void (*then)() = nullptr;
    static std::unique_ptr<RendererContext> create(uint8_t*, guestos::renderer::WindowHandle, bool) {
        return std::make_unique<HeldRendererEnd>();
    }
    // The game started at once and run to its end with this renderer; what
    // the run wrote on stderr.
    static std::string run_game() {
        zrv::overlays::register_overlays(nullptr, 0, 0, nullptr, 0);
        const char* args[] = {"prog", "--game", "withrom"};
        zrv::Configuration config;
        config.argc = 3;
        config.argv = args;
        config.renderer.create_render_context = create;
        ::testing::internal::CaptureStderr();
        zrv::start(config);
        return ::testing::internal::GetCapturedStderr();
    }

    bool valid() override { return true; }
    bool update_config(const guestos::renderer::GraphicsConfig&, const guestos::renderer::GraphicsConfig&) override {
        return true;
    }
    void enable_instant_present() override {}
    void send_dl(const guestos::OSTask*) override {}
    void send_dummy_workload(uint32_t) override {}
    void update_screen() override {}
    // Held until the saves are in, for at most half a minute.
    void shutdown() override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!(missing = awaited()).empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (then != nullptr) then();
    }
    int32_t get_display_framerate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }
};

TEST_F(RuntimeGames, TheLastSavesComeBeforeTheRenderersEnd) {
    zrvtest::in_own_process([this] {
        HeldRendererEnd::folder = dir_;
        zrv::config::Config general("General", "general", false);
        general.set_folder_path(dir_);
        general.add_bool_option("rumble", "Rumble", "", true);
        ASSERT_TRUE(general.load_config());
        HeldRendererEnd::store = &general;
        at_entry = [](uint8_t* rdram) {
            {
                zrvtest::FileSizeLimit full(8);
                HeldRendererEnd::store->set_option_value("rumble", zrv::config::ConfigValue(false));
                EXPECT_FALSE(HeldRendererEnd::store->save_config());
            }
            for (uint32_t i = 0; i < 512; i += 4) zrv::mem_w(rdram, 0x80200000 + i) = 0x5A000000 | i;
            zrv::save::copy_guest_to_save(rdram, 0x80200000, 0, 512);
            zrv::quit();
        };
        const std::string err = HeldRendererEnd::run_game();
        EXPECT_TRUE(entered);
        EXPECT_EQ(HeldRendererEnd::missing, "") << "not saved while the renderer's end was held\n" << err;
        EXPECT_EQ(HeldRendererEnd::missing_saves(), "") << err;
    });
}

// The UI goes on while the renderer ends, after the mods' saving thread has
// ended: a change it makes then (here the latest game mode, which a mod's
// switch, its order and its settings share the queue with) is written.
TEST_F(RuntimeGames, AModsChangeWhileTheRendererEndsIsWritten) {
    zrvtest::in_own_process([this] {
        HeldRendererEnd::folder = dir_;
        HeldRendererEnd::awaited = [] {
            return fs::exists(HeldRendererEnd::folder / "mods.json") ? std::string() : std::string(" mods.json");
        };
        HeldRendererEnd::then = [] { zrv::mods::set_latest_game_mode_id("after_the_end"); };
        at_entry = [](uint8_t*) { zrv::quit(); };
        const std::string err = HeldRendererEnd::run_game();
        EXPECT_EQ(HeldRendererEnd::missing, "") << err;
        std::ifstream in(dir_ / "mods.json");
        const nlohmann::json mods = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(mods.is_object() ? mods.value("latest_game_mode", "") : "", "after_the_end") << mods << "\n" << err;
    });
}

}  // namespace
