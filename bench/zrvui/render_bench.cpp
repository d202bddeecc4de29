// Painting a settings-page-sized document (50 rows of text, rounded
// option boxes) through a render interface that only counts: a steady
// frame (glyphs, runs and atlases cached) against the first frame of the
// same document, in the same run. Goal: steady/first below 0.5.
#include <benchmark/benchmark.h>

#include <chrono>

#include "rml/core.h"
#include "rml/font.h"
#include "zrvui/counting_renderer.h"

namespace {

using zrvbench::CountingRenderer;

// A row takes at least 24px of line, 16px of padding and 8px of margin, so 50 rows ask for 2400px
// or more in a 1080px high context.
const char* const sheet = R"(
body { font-family: "DejaVu Sans Mono"; font-size: 20px; line-height: 24px; color: #e0e0e0; }
div { display: block; }
.page { display: flex; flex-direction: column; width: 100%; height: 100%; overflow-y: auto; }
.row { display: flex; flex-direction: row; align-items: center; padding: 8px; margin: 4px 0;
       background-color: #20202080; border-radius: 8px; }
.label { flex: 1 1 0%; }
.value { width: 200px; text-align: right; }
.option { display: inline-block; padding: 2px 6px; border: 1px #ffffff40; border-radius: 12px; }
scrollbarvertical { width: 12px; }
)";

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The two paints are timed by hand because the benchmark's own time covers both of them together;
// only the counters tell them apart.
void BM_SteadyFrameAgainstFirstFrame(benchmark::State& state) {
    Rml::Initialise();
    Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // Outlives every engine restart in the loop, and as a local it has to be detached before the
    // function returns.
    CountingRenderer renderer;
    Rml::SetRenderInterface(renderer.GetAdaptedInterface());
    Rml::Context* context = Rml::CreateContext("bench", {1920, 1080});
    double first_total = 0, steady_total = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh engine each round, so the first frame builds every cache.
        Rml::ElementDocument* document = context->CreateDocument();
        document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(sheet));
        std::string rml = "<div class='page'>";
        for (int i = 0; i < 50; ++i)
            rml += "<div class='row'><div class='label'>Setting number " + std::to_string(i) +
                   " with a description that wraps</div><div class='value'><div class='option'>Off</div>"
                   "<div class='option'>On</div></div></div>";
        document->SetInnerRML(rml + "</div>");
        document->Show();
        // Style and layout are settled here, off the clock, so the first Render below is charged
        // for painting alone.
        context->Update();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        context->Render();
        auto t1 = std::chrono::steady_clock::now();
        // No Update runs between the two paints, so the document is unchanged and this one can
        // reuse what the first one cached.
        context->Render();
        auto t2 = std::chrono::steady_clock::now();
        first_total += seconds(t1 - t0);
        steady_total += seconds(t2 - t1);
        ++rounds;
        state.PauseTiming();
        context->UnloadDocument(document);
        // Unloading only queues the document; this update is what destroys it.
        context->Update();
        Rml::SetRenderInterface(nullptr);  // drops the atlases' textures
        Rml::Shutdown();
        Rml::Initialise();
        Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        Rml::SetRenderInterface(renderer.GetAdaptedInterface());
        // Shutdown destroyed the old context, so the pointer has to be replaced before the next
        // round creates its document in it.
        context = Rml::CreateContext("bench", {1920, 1080});
        state.ResumeTiming();
    }
    state.counters["first_frame_us"] = first_total / rounds * 1e6;
    state.counters["steady_frame_us"] = steady_total / rounds * 1e6;
    // A ratio of totals, in which the round count cancels out: 8 ms first and 2 ms steady give
    // 0.25.
    state.counters["steady_over_first"] = steady_total / first_total;
    // The last round leaves a restarted engine with the renderer attached, so both are undone once
    // more here.
    Rml::SetRenderInterface(nullptr);
    Rml::Shutdown();
}
BENCHMARK(BM_SteadyFrameAgainstFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
