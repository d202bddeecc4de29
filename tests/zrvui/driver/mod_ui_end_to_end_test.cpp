// A mod's UI end to end on lavapipe: mod code (native functions at guest
// addresses) builds a context through the real exports over guest memory,
// a click taken by the input layer's pump queues the mod's callback, the
// controller read's input poll runs it in guest code, and the read-back
// frames show its change and its texture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dlr/app/app_support.h"
#include "guest_memory_fixture.h"
#include "guestos/input.h"
#include "host/config_pages.h"
#include "host/frontend.h"
#include "hook_frames.h"
#include "render_fixture.h"
#include "rml/element.h"
#include "zrv/guest_call.h"
#include "zrv/os_replacements.h"
#include "zrv/overlays.h"
#include "zrv/runtime.h"
#include "zrvinput/devices.h"
#include "zrvinput/profiles.h"
#include "zrvinput/ui_hooks.h"
#include "zrvui/element.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/ui_api.h"
#include "zrvui/program_config.h"
#include "zrvui/ui_driver.h"
#include "zrvui/ui_engine.h"

namespace {

namespace fs = std::filesystem;
using ui_test::mouse;
using ui_test::pump;

// Two native functions, entered through the guest function table, play the mod and keep their
// handles in one global record that the test reads. The fixture brings up SDL, the input layer, a
// settings folder and the render hooks, and takes the hooks down first while the device still
// lives. The test lets the mod build its UI, draws until the layout and texture are there, clicks
// the button, and checks that the callback runs at the controller read and not before. The label's
// pixels before and after, and the image's centre, then show the result on screen.
constexpr rhi::RenderColor kClear{0.0f, 0.25f, 0.5f, 1.0f};
// These guest addresses have bit 31 set, so they go through int32_t before they are widened:
// 0x80200000 becomes 0xFFFFFFFF80200000 in a register.
constexpr uint32_t kStackTop = 0x80200000u;
constexpr uint32_t kTexts = 0x80100000u;
constexpr uint32_t kPixels = 0x80110000u;
constexpr uint32_t kModInit = 0x80600000u;
constexpr uint32_t kModClicked = 0x80600100u;

// What the mod keeps.
struct ModState {
    // Ids as the exports returned them in r2; zero until mod_init has run.
    uint32_t context = 0, label = 0, button = 0, image = 0, texture = 0;
    int clicks = 0;
};
// Global because a guest function receives nothing but the memory and the registers.
ModState mod;

// Mod code's calls: arguments in a0-a3, the export found by name.
uint32_t guest_call(uint8_t* rdram, zrv_context* ctx, const char* name, uint32_t a0 = 0, uint32_t a1 = 0,
                    uint32_t a2 = 0, uint32_t a3 = 0) {
    // A 32-bit value sits sign-extended in a 64-bit register. Floats travel the same way, as their
    // bit patterns.
    ctx->r4 = uint64_t(int64_t(int32_t(a0)));
    ctx->r5 = uint64_t(int64_t(int32_t(a1)));
    ctx->r6 = uint64_t(int64_t(int32_t(a2)));
    ctx->r7 = uint64_t(int64_t(int32_t(a3)));
    // The call works on the caller's own registers: r4 to r7 are already overwritten and r2 brings
    // the result, so a caller must read its own arguments before its first call.
    zrv::overlays::get_base_export(name)(rdram, ctx);
    return uint32_t(ctx->r2);
}
uint32_t put_text(uint8_t* rdram, uint32_t address, const std::string& text) {
    // The loop runs one past the text to write the terminating zero. Bytes within a guest word are
    // stored in reverse, hence the ^ 3: the word's first byte lands at index 3 and its fourth at
    // index 0.
    for (size_t i = 0; i <= text.size(); ++i)
        rdram[zrv::guest_offset(int64_t(int32_t(address + uint32_t(i)))) ^ 3] = i < text.size() ? text[i] : 0;
    return address;
}

// Every event of the button arrives here; the record's first word says which.
void mod_clicked(uint8_t* rdram, zrv_context* ctx) {
    // r5 holds the record's guest address. Events of other kinds must not count, since the test
    // expects exactly one click.
    if (zrv::mem_w(rdram, int32_t(ctx->r5)) != 1) return;
    ++mod.clicks;
    // Taken out first, because guest_call sets r6 to its own third argument, here 0.
    const uint32_t label = uint32_t(ctx->r6);  // the user data
    // Much longer than "Idle", so that the label's box changes visibly. The offset 0x100 keeps it
    // clear of the two texts written by mod_init.
    guest_call(rdram, ctx, "zrvui_set_text", label, put_text(rdram, kTexts + 0x100, "Pressed! Pressed! Pressed!"));
}

void mod_init(uint8_t* rdram, zrv_context* ctx) {
    // The root's id is asked for before the context is made and later serves as the parent inside
    // it.
    const uint32_t root = guest_call(rdram, ctx, "zrvui_context_root");
    mod.context = guest_call(rdram, ctx, "zrvui_create_context");
    guest_call(rdram, ctx, "zrvui_open_context", mod.context);
    // 100.0f goes in as the bits 0x42C80000; a plain conversion to integer would pass 100 instead.
    guest_call(rdram, ctx, "zrvui_set_padding", root, std::bit_cast<uint32_t>(100.0f), 0);
    mod.label = guest_call(rdram, ctx, "zrvui_create_label", mod.context, root, put_text(rdram, kTexts, "Idle"), 2);
    mod.button = guest_call(rdram, ctx, "zrvui_create_button", mod.context, root,
                            put_text(rdram, kTexts + 0x40, "Press"), 0);
    // The label's id is the user data, which comes back to mod_clicked in r6.
    guest_call(rdram, ctx, "zrvui_register_callback", mod.button, kModClicked, mod.label);
    // 8 x 8 pixels of one colour.
    for (uint32_t i = 0; i < 64; ++i) zrv::mem_w(rdram, int32_t(kPixels + 4 * i)) = int32_t(0xE04020FFu);
    // Each word written above reads R, G, B, A from its top byte: E0, 40, 20, FF. The test looks
    // for that colour at the image's centre.
    mod.texture = guest_call(rdram, ctx, "zrvui_create_texture_rgba32", kPixels, 8, 8);
    mod.image = guest_call(rdram, ctx, "zrvui_create_imageview", mod.context, root, mod.texture);
    guest_call(rdram, ctx, "zrvui_set_width", mod.image, std::bit_cast<uint32_t>(64.0f), 0);
    guest_call(rdram, ctx, "zrvui_set_height", mod.image, std::bit_cast<uint32_t>(64.0f), 0);
    guest_call(rdram, ctx, "zrvui_close_context", mod.context);
    guest_call(rdram, ctx, "zrvui_set_context_captures_input", mod.context, 1);
    guest_call(rdram, ctx, "zrvui_set_context_captures_mouse", mod.context, 1);
    guest_call(rdram, ctx, "zrvui_show_context", mod.context);
}

class ModUiEndToEnd : public rhi_test::VulkanTest {
protected:
    void SetUp() override {
        // Saved before anything can fail, because TearDown runs after a failed SetUp too and
        // returns to this folder.
        previous = fs::current_path();
        VulkanTest::SetUp();
        // A fatal assertion in the base class returns from its own SetUp and not from this one.
        if (HasFatalFailure()) return;
        // SDL picks its video driver during SDL_Init, so this has to come before it; the dummy
        // driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        zrvinput::reset_input_state();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        zrvinput::clear_profile_store();
        zrvinput::create_builtin_profiles();
        host::connect_input_layer();
        guestos::input::callbacks_t input;
        input.poll_input = host::frontend_poll_input;
        guestos::input::set_callbacks(input);
        // The input poll reads the general page, as the program builds it;
        // its files go to a folder of this run's own.
        std::string folder = (fs::path(testing::TempDir()) / "zrv-mod-ui-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder << ": " << std::strerror(errno);
        // Set once the folder exists, so an empty path tells TearDown that there is nothing to
        // remove.
        data_home = folder;
        // Has to precede the request for the app folder path below, or the files would go to the
        // user's own data folder.
        setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        zrvui::programconfig::set_program_id("ZrvModUiTest");
        zrv::set_app_folder_path(zrvui::programconfig::get_app_folder_path());
        zrvui::config::reset_for_testing();
        host::register_config_pages();

        fs::current_path(fs::path(ZRV_TEST_ASSETS).parent_path());
        zrvui::register_primary_font("inter/Inter-Regular.otf", "Inter Variable");
        zrvui::register_ui_exports();
        zrvui::programconfig::set_program_name("ZRV Test");
        // The getter on the next line returns what this registers, so the order is fixed.
        zrvui::set_render_hooks();
        DLR::getRenderHookInit()(renderInterface.get(), device.get());
        target = std::make_unique<ui_test::OffscreenTarget>(device.get(), 1920, 1080);
        // Guest code called from the host uses this as its stack pointer; the test checks that it
        // is unchanged afterwards.
        ctx.r29 = uint64_t(int64_t(int32_t(kStackTop)));
    }
    void TearDown() override {
        // SetUp may have stopped before the init hook ran. The UI gives up its GPU objects here,
        // while the device still exists.
        if (zrvui::ui_state_exists()) DLR::getRenderHookDeinit()();
        zrvinput::set_ui_hooks({});
        guestos::input::set_callbacks({});
        zrvui::config::reset_for_testing();
        SDL_Quit();
        target.reset();
        fs::current_path(previous);
        if (!data_home.empty()) {
            unsetenv("XDG_DATA_HOME");
            // With an error code a failed removal doesn't throw out of the teardown.
            std::error_code ec;
            fs::remove_all(data_home, ec);
        }
        VulkanTest::TearDown();
    }

    void frame() { ui_test::draw_hook_frame(*target, kClear); }

    struct Box {
        uint32_t x, y, w, h;
    };
    // An element's border box in the frame, read under the UI mutex.
    Box box_of(uint32_t resource) {
        std::lock_guard lock(zrvui::ui_mutex());
        zrvui::ContextId context{mod.context};
        context.open();
        Rml::Element* e = static_cast<zrvui::Element*>(zrvui::get_resource({resource}))->get_rml_element();
        const Rml::Vector2f at = e->GetAbsoluteOffset(Rml::BoxArea::Border);
        // Offsets and sizes are floats and are cut to whole pixels: 100.6 becomes 100.
        Box b{uint32_t(at.x), uint32_t(at.y), uint32_t(e->GetOffsetWidth()), uint32_t(e->GetOffsetHeight())};
        context.close();
        return b;
    }
    // Copies the box row by row from the last frame, so a later frame doesn't change the result.
    // The box must lie within the target.
    std::vector<ui_test::Rgba> pixels(const Box& b) {
        std::vector<ui_test::Rgba> out;
        for (uint32_t y = b.y; y < b.y + b.h; ++y)
            for (uint32_t x = b.x; x < b.x + b.w; ++x) out.push_back(target->at(x, y));
        return out;
    }

    zrv::test::GuestMemory memory;
    zrv_context ctx{};
    fs::path previous, data_home;
    std::unique_ptr<ui_test::OffscreenTarget> target;
};

// Counts pixels whose red, green or blue differs at all; alpha is left out, and the shorter list
// sets the end.
size_t differing(const std::vector<ui_test::Rgba>& a, const std::vector<ui_test::Rgba>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
    return n;
}

TEST_F(ModUiEndToEnd, AClickRunsTheModsCallbackWhichChangesTheLabel) {
    uint8_t* rdram = memory.rdram();
    // Puts native functions at guest addresses, where get_function and the queued callback find
    // them.
    zrv::overlays::add_loaded_function(int32_t(kModInit), mod_init);
    zrv::overlays::add_loaded_function(int32_t(kModClicked), mod_clicked);
    mod = {};
    get_function(int32_t(kModInit))(rdram, &ctx);

    frame();
    frame();  // the texture's bytes arrive while the first frame loads its name
    const Box label = box_of(mod.label);
    const Box button = box_of(mod.button);
    const Box image = box_of(mod.image);
    ASSERT_GT(label.w, 0u);
    // The same rectangle, measured with the short text, is read again after the click, so both
    // lists have equal length.
    const std::vector<ui_test::Rgba> before = pixels(label);

    // The frame in between lets the UI take the motion before the press arrives.
    pump({mouse(SDL_MOUSEMOTION, int(button.x + button.w / 2), int(button.y + button.h / 2))});
    frame();
    pump({mouse(SDL_MOUSEBUTTONDOWN, int(button.x + button.w / 2), int(button.y + button.h / 2)),
          mouse(SDL_MOUSEBUTTONUP, int(button.x + button.w / 2), int(button.y + button.h / 2))});
    frame();
    EXPECT_EQ(mod.clicks, 0);  // queued until the game side reads the controllers

    // The game's controller read: the host's input poll drains the queue.
    osContStartReadData_zrv(rdram, &ctx);
    EXPECT_EQ(mod.clicks, 1);
    // The callback ran on the game's registers and has to leave the stack pointer as it was.
    EXPECT_EQ(ctx.r29, uint64_t(int64_t(int32_t(kStackTop))));
    EXPECT_EQ(zrv::current_controller_read(), nullptr);

    frame();
    EXPECT_GT(differing(pixels(label), before), 20u);
    EXPECT_TRUE(ui_test::near(target->at(image.x + image.w / 2, image.y + image.h / 2), {0xE0, 0x40, 0x20, 255}, 3))
        << "image view at " << image.x << "," << image.y;
}

}  // namespace
