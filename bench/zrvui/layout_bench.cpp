// A settings-page-sized document (about 300 elements with text): the update
// after one hover change against the first full layout of the same
// document, in the same run. Goal: hover/first below 0.1.
#include <benchmark/benchmark.h>

#include <chrono>

#include "rml/core.h"
#include "rml/font.h"

namespace {

// Compares the cost of a small change on a page with the cost of laying that page out for the
// first time. Every iteration builds a fresh document from this sheet, times its first update,
// then times one update after a pointer move. The clock is read by hand around those two updates,
// so the result is in the counters; the benchmark's own time also includes building and unloading.
const char* const sheet = R"(
body { font-family: "DejaVu Sans Mono"; font-size: 20px; line-height: 24px; }
div { display: block; }
.page { display: flex; flex-direction: column; width: 100%; height: 100%; overflow-y: auto; }
.row { display: flex; flex-direction: row; align-items: center; padding: 8px; margin: 4px 0; }
.row:hover { background-color: #ffffff20; }
.label { flex: 1 1 0%; }
.value { width: 200px; text-align: right; }
.option { display: inline-block; padding: 2px 6px; }
.option:hover { opacity: 0.5; }
scrollbarvertical { width: 12px; }
)";

// The caller has to unload the returned document through the same context.
Rml::ElementDocument* build_page(Rml::Context* context) {
    Rml::ElementDocument* document = context->CreateDocument();
    document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(sheet));
    std::string rml = "<div class='page'>";
    for (int i = 0; i < 50; ++i) {
        rml += "<div class='row'><div class='label'>Setting number " + std::to_string(i) +
               " with a description that wraps</div><div class='value'><div class='option'>Off</div>"
               "<div class='option'>On</div></div></div>";
    }
    rml += "</div>";
    document->SetInnerRML(rml);
    document->Show();
    return document;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_HoverUpdateAgainstFirstLayout(benchmark::State& state) {
    Rml::Initialise();
    Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    Rml::Context* context = Rml::CreateContext("bench", {1920, 1080});
    double first_total = 0, hover_total = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        Rml::ElementDocument* document = build_page(context);
        auto t0 = std::chrono::steady_clock::now();
        context->Update();
        auto t1 = std::chrono::steady_clock::now();
        // This move and update settle an initial hover state first, so the timed update handles
        // just the second move.
        context->ProcessMouseMove(100, 300, 0);
        context->Update();
        context->ProcessMouseMove(100, 340, 0);
        auto t2 = std::chrono::steady_clock::now();
        context->Update();
        auto t3 = std::chrono::steady_clock::now();
        first_total += seconds(t1 - t0);
        hover_total += seconds(t3 - t2);
        ++rounds;
        context->UnloadDocument(document);
        // Lets the context finish the unloading before the next document is built.
        context->Update();
    }
    state.counters["first_layout_us"] = first_total / rounds * 1e6;
    state.counters["hover_update_us"] = hover_total / rounds * 1e6;
    // A first layout of 2,000 us and a hover update of 100 us give 0.05, which meets the goal.
    state.counters["hover_over_first"] = hover_total / first_total;
    Rml::Shutdown();
}
BENCHMARK(BM_HoverUpdateAgainstFirstLayout)->Unit(benchmark::kMillisecond);

}  // namespace
