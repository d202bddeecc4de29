// How the document engine's costs grow: each case against a small one of
// the same shape, in the same run.
// - a long descendant selector that fails over a deep chain (101 steps over
//   100 levels) against 11 steps over 10 levels: matching costs steps x
//   depth, so about 90 times as much; goal below 10 ms a match;
// - a sheet of 200,000 rules against one of 2,000: about 100; goal below 1 s;
// - 200,000 elements in chains 200 deep, built in code and laid out, against
//   2,000: about 100; and a chain of 200,000 levels asked for, which stops at
//   the depth cap. Goal below 2 s each.
#include <benchmark/benchmark.h>

#include <chrono>

#include "rml/core.h"
#include "rml/font.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double timed(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return seconds(std::chrono::steady_clock::now() - t0);
}

// Refused appends past the depth cap each log a line; the bench keeps quiet.
class Quiet : public Rml::SystemInterface {
public:
    bool LogMessage(Rml::Log::Type, const Rml::String&) override { return true; }
};

struct Engine {
    Quiet quiet;
    Rml::Context* context;
    Engine() {
        Rml::SetSystemInterface(&quiet);
        Rml::Initialise();
        Rml::LoadFontFace("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        context = Rml::CreateContext("bench", {1920, 1080});
    }
    ~Engine() { Rml::Shutdown(); }
};

Rml::Element* chain(Rml::Element* top, int levels) {
    Rml::Element* e = top;
    for (int i = 0; i < levels && e; ++i) {
        Rml::Element* next = e->AppendChild(e->GetOwnerDocument()->CreateElement("div"));
        if (!next) break;
        e = next;
    }
    return e;
}

std::vector<Rml::ComplexSelector> failing_selector(int divs) {
    Rml::String text = "p";
    for (int i = 0; i < divs; ++i) text += " div";
    text += " span";
    std::vector<Rml::ComplexSelector> out;
    Rml::ParseSelectorList(text, out);
    return out;
}

void BM_LongSelectorOverDeepChain(benchmark::State& state) {
    Engine engine;
    Rml::ElementDocument* document = engine.context->CreateDocument();
    Rml::Element* shallow = chain(document, 10)->AppendChild(document->CreateElement("span"));
    Rml::Element* deep = chain(document, 100)->AppendChild(document->CreateElement("span"));
    auto small = failing_selector(9), large = failing_selector(99);
    double small_s = 0, large_s = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        small_s += timed([&] { benchmark::DoNotOptimize(small[0].Matches(*shallow)); });
        large_s += timed([&] { benchmark::DoNotOptimize(large[0].Matches(*deep)); });
        ++rounds;
    }
    state.counters["small_us"] = small_s / rounds * 1e6;
    state.counters["large_us"] = large_s / rounds * 1e6;
    state.counters["large_over_small"] = large_s / small_s;
}
BENCHMARK(BM_LongSelectorOverDeepChain)->Unit(benchmark::kMicrosecond);

Rml::String sheet_of(int rules) {
    Rml::String text;
    for (int i = 0; i < rules; ++i) text += ".rule" + std::to_string(i) + " > div { width: " + std::to_string(i % 500) + "px; }\n";
    return text;
}

void BM_SheetOfManyRules(benchmark::State& state) {
    Engine engine;
    const Rml::String small = sheet_of(2000), large = sheet_of(200000);
    double small_s = 0, large_s = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        Rml::StyleSheetContainer a, b;
        small_s += timed([&] { a.LoadStyleSheetContainer(small, "small"); });
        large_s += timed([&] { b.LoadStyleSheetContainer(large, "large"); });
        ++rounds;
    }
    state.counters["small_ms"] = small_s / rounds * 1e3;
    state.counters["large_ms"] = large_s / rounds * 1e3;
    state.counters["large_over_small"] = large_s / small_s;
}
BENCHMARK(BM_SheetOfManyRules)->Unit(benchmark::kMillisecond)->Iterations(3);

// Builds the chains in a fresh document and lays it out; seconds taken.
double build_and_update(Rml::Context* context, int chains, int depth) {
    Rml::ElementDocument* document = context->CreateDocument();
    document->SetStyleSheetContainer(Rml::Factory::InstanceStyleSheetString(
        "body { font-family: \"DejaVu Sans Mono\"; font-size: 20px; } div { display: block; padding-left: 1px; }"));
    document->Show();
    double s = timed([&] {
        for (int i = 0; i < chains; ++i) chain(document, depth);
        context->Update();
    });
    context->UnloadDocument(document);
    context->Update();
    return s;
}

void BM_TreesBuiltInCode(benchmark::State& state) {
    Engine engine;
    double small_s = 0, large_s = 0, attempt_s = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        small_s += build_and_update(engine.context, 10, 200);
        large_s += build_and_update(engine.context, 1000, 200);
        attempt_s += build_and_update(engine.context, 1, 200000);
        ++rounds;
    }
    state.counters["small_ms"] = small_s / rounds * 1e3;
    state.counters["large_ms"] = large_s / rounds * 1e3;
    state.counters["large_over_small"] = large_s / small_s;
    state.counters["deep_200k_asked_ms"] = attempt_s / rounds * 1e3;
}
BENCHMARK(BM_TreesBuiltInCode)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
