// A layout pass of the menus' shapes against the style pass of the same
// document, in the same run: the mods tab with 1,000 entries and the
// settings modal on its general page (a fixed-height column of a tab header,
// a body that grows and a page of options that scrolls, lengths in dp, each
// entry a few flex levels deep, about a dozen levels in all). The ratio
// layout/style shows what a pass costs beyond the cascade of the same
// elements. The opening of the mod menu's real entries (a thumbnail and a
// text box that clips, its height capped) is timed in its parts as well.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "rml/core.h"
#include "rml/font.h"

namespace {

const char* const sheet = R"(
body { font-family: "DejaVu Sans Mono"; font-size: 16dp; line-height: 20dp; }
div { display: block; }
.overlay { position: absolute; left: 0; top: 0; right: 0; bottom: 0; display: flex; align-items: center; }
.modal { display: flex; flex-direction: column; width: 1100dp; height: 640dp; margin: auto; padding: 8dp; }
.tabs { display: flex; flex-direction: row; height: auto; }
.tab { padding: 8dp 16dp; font-size: 1.2em; }
.body { display: flex; flex-direction: row; flex: 1 1 auto; width: 100%; }
.page { display: flex; flex-direction: column; flex: 1 1 100%; height: 100%; }
.half { display: flex; flex: 1 1 auto; width: 100%; }
.list { display: block; flex: 1 1 100%; height: 100%; overflow-y: auto; padding: 4dp; }
.entry { display: flex; flex-direction: row; align-items: center; padding: 6dp; margin: 2dp 0; border: 1dp #ffffff; }
.thumb { width: 48dp; height: 48dp; }
.texts { display: flex; flex-direction: column; flex: 1 1 0%; margin-left: 8dp; }
.name { font-size: 1.1em; }
.short { font-size: 0.85em; }
.option { display: flex; flex-direction: row; padding: 8dp; margin: 4dp 0; }
.label { flex: 1 1 0%; }
.choices { display: flex; flex-direction: row; width: 360dp; }
.choice { display: inline-block; padding: 2dp 6dp; margin-left: 4dp; }
.details { display: block; width: 320dp; padding: 8dp; }
.view { display: flex; flex-direction: row; width: 100%; padding: 4dp; border-left-width: 2dp; }
.picture { width: 120dp; height: 120dp; min-width: 120dp; min-height: 120dp; }
.clipped { margin-left: 16dp; padding-top: 8dp; padding-bottom: 8dp; max-height: 120dp; overflow-y: hidden; }
scrollbarvertical { width: 12dp; }
)";

std::string frame(const std::string& list, const std::string& side) {
    std::string rml = "<div class='overlay'><div class='modal'><div class='tabs'>";
    for (const char* tab : {"General", "Controls", "Graphics", "Sound", "Mods"})
        rml += std::string("<div class='tab'>") + tab + "</div>";
    return rml + "</div><div class='body'><div class='page'><div class='half'><div class='list'>" + list +
           "</div>" + side + "</div></div></div></div></div>";
}

// A list of entries beside the details, each the markup entry gives for its number.
template <typename Entry>
std::string mod_list(int entries, Entry entry) {
    std::string list;
    for (int i = 0; i < entries; ++i) list += entry(std::to_string(i));
    return frame(list, "<div class='details'>The selected mod's long description, shown beside the list.</div>");
}

std::string mod_menu(int entries) {
    return mod_list(entries, [](const std::string& n) {
        return "<div class='entry'><div class='thumb'/><div class='texts'><div class='name'>Mod number " + n +
               "</div><div class='short'>A short description of mod " + n + " that takes a line</div></div></div>";
    });
}

// As the menu builds them: a spacer before each entry, a view inside it.
std::string real_mod_menu(int entries) {
    return mod_list(entries, [](const std::string& n) {
        return "<div/><div><div class='view'><img class='picture'/><div class='clipped'><div class='name'>Mod " + n +
               "</div><div class='short'>A short description of mod " + n + "</div></div></div></div>";
    });
}

std::string settings_general() {
    std::string list;
    for (int i = 0; i < 16; ++i) {
        list += "<div class='option'><div class='label'>Option number " + std::to_string(i) +
                "</div><div class='choices'><div class='choice'>Off</div><div class='choice'>On</div>"
                "<div class='choice'>Auto</div></div></div>";
    }
    return frame(list, "<div class='details'>The focused option's description, a few lines of text that wrap in "
                       "the panel beside the options.</div>");
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void layout_against_style(benchmark::State& state, const std::string& rml) {
    Rml::Initialise();
    Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    Rml::Context* context = Rml::CreateContext("bench", {1280, 720});
    context->SetDensityIndependentPixelRatio(1.0f);
    Rml::ElementDocument* document = context->CreateDocument();
    document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(sheet));
    document->SetInnerRML(rml);
    document->Show();
    context->Update();
    context->Update();
    double layout_total = 0, style_total = 0;
    uint64_t layouts = 0, boxes = 0;
    for (auto _ : state) {
        // A style pass: every element's cascade again, which changes no
        // layout property.
        auto t0 = std::chrono::steady_clock::now();
        document->DirtyStyle();
        document->UpdateDocument();
        auto t1 = std::chrono::steady_clock::now();
        const uint64_t before = document->GetLayoutCount();
        const uint64_t boxes_before = document->GetBoxLayoutCount();
        document->DirtyLayout();
        document->UpdateDocument();
        auto t2 = std::chrono::steady_clock::now();
        layouts += document->GetLayoutCount() - before;
        boxes += document->GetBoxLayoutCount() - boxes_before;
        style_total += seconds(t1 - t0);
        layout_total += seconds(t2 - t1);
    }
    const double rounds = double(state.iterations());
    state.counters["style_ms"] = style_total / rounds * 1e3;
    state.counters["layout_ms"] = layout_total / rounds * 1e3;
    state.counters["layout_over_style"] = layout_total / style_total;
    state.counters["layouts_per_round"] = double(layouts) / rounds;
    state.counters["boxes_per_round"] = double(boxes) / rounds;
    Rml::Shutdown();
}

// The opening's parts, each round on a new document: making the elements,
// its first update (the cascade and the layout of every element), and then
// a style pass and a layout pass of the same document.
void BM_OpenRealModMenuThousandEntries(benchmark::State& state) {
    Rml::Initialise();
    Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    Rml::Context* context = Rml::CreateContext("bench", {1280, 720});
    context->SetDensityIndependentPixelRatio(1.0f);
    const std::string rml = real_mod_menu(1000);
    double create_total = 0, first_total = 0, style_total = 0, layout_total = 0;
    uint64_t boxes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Rml::ElementDocument* document = context->CreateDocument();
        document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(sheet));
        document->SetInnerRML(rml);
        document->Show();
        auto t1 = std::chrono::steady_clock::now();
        document->UpdateDocument();
        auto t2 = std::chrono::steady_clock::now();
        document->DirtyStyle();
        document->UpdateDocument();
        auto t3 = std::chrono::steady_clock::now();
        const uint64_t boxes_before = document->GetBoxLayoutCount();
        document->DirtyLayout();
        document->UpdateDocument();
        auto t4 = std::chrono::steady_clock::now();
        boxes += document->GetBoxLayoutCount() - boxes_before;
        create_total += seconds(t1 - t0);
        first_total += seconds(t2 - t1);
        style_total += seconds(t3 - t2);
        layout_total += seconds(t4 - t3);
        state.PauseTiming();
        document->Close();
        context->Update();
        state.ResumeTiming();
    }
    const double rounds = double(state.iterations());
    state.counters["create_ms"] = create_total / rounds * 1e3;
    state.counters["first_update_ms"] = first_total / rounds * 1e3;
    state.counters["style_ms"] = style_total / rounds * 1e3;
    state.counters["layout_ms"] = layout_total / rounds * 1e3;
    state.counters["layout_over_style"] = layout_total / style_total;
    state.counters["boxes_per_round"] = double(boxes) / rounds;
    Rml::Shutdown();
}

void BM_ModMenuThousandEntries(benchmark::State& state) { layout_against_style(state, mod_menu(1000)); }
void BM_SettingsModalGeneral(benchmark::State& state) { layout_against_style(state, settings_general()); }
BENCHMARK(BM_ModMenuThousandEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsModalGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRealModMenuThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
