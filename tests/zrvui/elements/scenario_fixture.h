/*
 * Drives real widgets with SDL events and reads the result back as pixels. A test feeds input
 * through send(), which hands each event to the SDL glue, then calls frame(), which runs the
 * pending updates, lays out, renders into the recorder and rasterises an image. SetUp makes the
 * recorder the engine's render interface and TearDown removes it, so the frames of one test share
 * one recorder. The rgba() overloads bring theme and pulse colours into the four-integer form that
 * near() compares with a pixel.
 */
#pragma once
// A page of widgets through the real engine: input fed as SDL events through
// the SDL glue, frames drawn by the CPU rasteriser, and the pixel probes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/recording_renderer.h"
#include "widget_probes.h"
#include "zrvui/container.h"
#include "zrvui/sdl_glue.h"

namespace zrvtest {

using Pixel = std::array<int, 4>;

class ScenarioTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Rml::SetRenderInterface(recorder.GetAdaptedInterface());
        ms = 100;
        // The process id and the test's name together keep test processes running side by side,
        // and tests within one process, out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("zrv-widgets-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        icon_path = (folder / "dot.svg").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a widget can open the icon.
        std::ofstream(icon_path) << "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
                                    "<rect width='32' height='32' fill='currentColor'/></svg>";
    }
    void TearDown() override {
        // The base fixture comes down while the recorder is still installed, so anything the
        // engine releases on the way still finds a render interface.
        WidgetTest::TearDown();
        Rml::SetRenderInterface(nullptr);
        std::filesystem::remove_all(folder);
    }

    void send(const SDL_Event& e) { zrvui::process_sdl_event(engine, e); }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        send(e);
        // Only the type changes, so the release carries the same key as the press.
        e.type = SDL_KEYUP;
        send(e);
    }
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Text too long for the event's fixed array is cut, and the result is still
        // null-terminated.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        send(e);
    }
    void mouse_to(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x, e.motion.y = y;
        send(e);
    }
    void click_at(int x, int y) {
        // The motion goes first because the engine sends a button press to whatever the pointer is
        // already over.
        mouse_to(x, y);
        SDL_Event b{};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.x = x, b.button.y = y;
        send(b);
        b.type = SDL_MOUSEBUTTONUP;
        send(b);
    }
    // One presented frame: the context's updates, layout and drawing.
    RecordingRenderer::Image frame(const char* name) {
        id.process_updates();
        engine->Update();
        // Clearing just before Render leaves one frame's drawing in the recorder, not a pile of
        // earlier ones.
        recorder.clear();
        engine->Render();
        auto image = recorder.rasterise(1000, 800);
        // ZRV_WIDGET_PICTURES=<folder> keeps the pictures for a look.
        if (const char* keep = std::getenv("ZRV_WIDGET_PICTURES")) image.write_png(std::string(keep) + "/" + name + ".png");
        return image;
    }
    static Pixel rgba(zrvui::theme::ThemeColor c, int alpha = -1) {
        zrvui::Color t = themed(c, alpha);
        return {t.r, t.g, t.b, t.a};
    }
    static Pixel rgba(uint32_t pulse) {
        zrvui::Color t = from_pulse(pulse);
        return {t.r, t.g, t.b, t.a};
    }
    static std::string describe(const Pixel& p) {
        return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]) + ")";
    }
    // The tolerance is inclusive and applies to each channel, alpha too: with 3, 100 matches 103
    // but not 104.
    static bool near(const Pixel& a, const Pixel& b, int tolerance = 3) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(a[k] - b[k]) > tolerance) return false;
        return true;
    }
    zrvui::Container* column() {
        using namespace zrvui;
        Container* c = id.create_element<Container>(root, FlexDirection::Column, JustifyContent::FlexStart, 0u);
        // Children keep their own width instead of being stretched to the column's.
        c->set_align_items(AlignItems::FlexStart);
        c->set_width(600, Unit::Px);
        c->set_padding(40, Unit::Px);
        c->set_gap(30, Unit::Px);
        return c;
    }

    RecordingRenderer recorder;
    std::filesystem::path folder;
    std::string icon_path;
};

}  // namespace zrvtest
