// A frame of the open mod menu (the settings modal on its mods tab, the
// real menu over the real mod context, mods as folders with their
// manifests) with 1,000 entries against the same menu with 20, in the same
// run: its updates, the engine's update with the pointer over the list and
// the paint through a render interface that only counts, with the first
// entry focused. Idle frames, and frames that each turn the wheel a notch
// (down, then up). Goal: 1,000 over 20 at most 1.5 for both. The first
// paint of the opened menu is shown too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "rml/core.h"
#include "rml/font.h"
#include "zrvui/counting_renderer.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/document.h"
#include "zrvui/menus/launcher.h"
#include "zrvui/menus/mod_menu.h"
#include "zrvui/menus/settings_modal.h"
#include "zrvui/menus/tabbed_modal.h"
#include "zrvui/theme.h"
#include "zrvui/ui_callbacks.h"
#include "zrvui/ui_context.h"
#include "zrvui/ui_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

using zrvbench::CountingRenderer;

// The engine, the UI's sheets and the settings modal open on its mods tab
// with mods folders for count mods; all of it gone with the object.
class OpenModMenu {
public:
    explicit OpenModMenu(int count) {
        folder = fs::temp_directory_path() / ("zrv-mod-menu-bench-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "mod_config");
        for (int i = 0; i < count; i++) {
            const std::string id = "mod" + std::to_string(1000 + i);
            fs::create_directories(folder / "mods" / id);
            std::ofstream(folder / "mods" / id / "mod.json")
                << R"({"game_id": "sfs", "id": ")" << id << R"(", "display_name": "Mod )" << i
                << R"(", "short_description": "A short description of mod )" << i
                << R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
        }
        zrvui::register_primary_font("DejaVuSansMono.ttf", "DejaVu Sans Mono");
        Rml::SetRenderInterface(renderer.GetAdaptedInterface());
        Rml::Initialise();
        zrvui::register_element_instancers();
        zrvui::register_color_property_parser();
        Rml::LoadFontFace(face);
        engine = zrvui::create_engine_context({1920, 1080});
        engine->SetDensityIndependentPixelRatio(1.0f);
        zrvui::load_style_sheets("/nonexistent/zrv.rcss");
        zrv::set_app_folder_path(folder);
        zrv::mods::register_game("sfs");
        zrvui::update_game_mod_id("sfs");
        // The scan says each mod it opens on the standard output.
        std::fflush(stdout);
        const int out = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        zrv::mods::scan_mods();
        std::fflush(stdout);
        dup2(out, STDOUT_FILENO);
        close(null);
        close(out);
        zrvui::config::create_mods_tab("Mods");
        zrvui::config::finalize();
        zrvui::config::init_modal();
        modal = zrvui::config::get_modal();
        modal->context.open();
        zrvui::config::open_tab("mods");
        modal->open();
        modal->context.close();
        frame();
        modal->context.get_rml_document()->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
        // The first paint of the shown menu, its layout done before.
        modal->context.open();
        modal->context.process_updates();
        modal->context.close();
        engine->Update();
        const auto t0 = std::chrono::steady_clock::now();
        engine->Render();
        first_paint = std::chrono::steady_clock::now() - t0;
        // The first entry focused, as a press on it leaves it, its outline
        // pulsing; the pointer over the middle of the list.
        zrvui::ModMenu* menu = zrvui::get_active_mod_menu();
        modal->context.open();
        menu->mod_entry_buttons[0]->focus();
        modal->context.close();
        Rml::Element* list = menu->list_scroll_container->get_rml_element();
        const Rml::Vector2f at = list->GetAbsoluteOffset(Rml::BoxArea::Border);
        const Rml::Vector2f size = list->GetBox().GetSize(Rml::BoxArea::Border);
        engine->ProcessMouseMove(int(at.x + size.x / 2), int(at.y + size.y / 2), 0);
        for (int i = 0; i < 5; i++) frame();
    }
    ~OpenModMenu() {
        zrvui::try_close_current_context();
        zrvui::destroy_all_contexts();
        zrvui::config::release_modal();
        zrvui::forget_mod_config_modal();
        zrvui::config::reset_for_testing();
        zrv::mods::clear_mods();
        Rml::Shutdown();
        Rml::SetRenderInterface(nullptr);
        zrvui::QueuedCallback drained;
        while (zrvui::ui_callback_queue().try_dequeue(drained)) {
        }
        fs::remove_all(folder);
    }

    // What the draw hook does for the shown modal.
    void frame() {
        modal->context.open();
        modal->context.process_updates();
        modal->context.close();
        engine->Update();
        engine->Render();
    }
    void wheel(float notches) { engine->ProcessMouseWheel(notches, 0); }

    CountingRenderer renderer;
    std::chrono::steady_clock::duration first_paint{};
    Rml::Context* engine = nullptr;
    zrvui::TabbedModal* modal = nullptr;
    fs::path folder;
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The mean seconds of a frame over the rounds: idle, or with a notch of
// the wheel before each (down, then up, so the list stays where it is).
double frames(OpenModMenu& menu, bool wheeling, int rounds) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) {
        if (wheeling) menu.wheel(i % 2 == 0 ? 1.0f : -1.0f);
        menu.frame();
    }
    return seconds(std::chrono::steady_clock::now() - t0) / rounds;
}

void BM_ModMenuFrameThousandAgainstTwenty(benchmark::State& state) {
    double idle[2] = {0, 0}, wheel[2] = {0, 0}, first[2] = {0, 0};
    int64_t rounds = 0;
    for (auto _ : state) {
        const int counts[2] = {20, 1000};
        for (int k = 0; k < 2; k++) {
            state.PauseTiming();
            auto menu = std::make_unique<OpenModMenu>(counts[k]);
            first[k] += seconds(menu->first_paint);
            state.ResumeTiming();
            idle[k] += frames(*menu, false, 200);
            wheel[k] += frames(*menu, true, 200);
            state.PauseTiming();
            menu.reset();
            state.ResumeTiming();
        }
        ++rounds;
    }
    state.counters["idle_20_us"] = idle[0] / rounds * 1e6;
    state.counters["idle_1000_us"] = idle[1] / rounds * 1e6;
    state.counters["idle_1000_over_20"] = idle[1] / idle[0];
    state.counters["wheel_20_us"] = wheel[0] / rounds * 1e6;
    state.counters["wheel_1000_us"] = wheel[1] / rounds * 1e6;
    state.counters["wheel_1000_over_20"] = wheel[1] / wheel[0];
    state.counters["first_paint_20_us"] = first[0] / rounds * 1e6;
    state.counters["first_paint_1000_us"] = first[1] / rounds * 1e6;
}
BENCHMARK(BM_ModMenuFrameThousandAgainstTwenty)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
