// Live recompilation of a generated 256 KiB mod (table operations, loads,
// stores, branches and calls) against decoding the same words alone.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "mips_recomp/live_generator.h"
#include "mips_recomp/recompiler.h"

namespace {

using namespace MipsRecomp;

// Builds one fixed mod of random MIPS functions and times two passes over it: decoding its words,
// and recompiling them through the live generator. Both benchmarks take the mod from one context,
// built on the first call and then shared, so they read the same input and its construction stays
// out of their loops. Each counts the mod's full size as bytes processed per iteration, which
// makes their rates directly comparable.
constexpr uint32_t kBase = 0x80800000;
constexpr size_t kWordsPerFunction = 64;
// 262144 bytes / 4 / 64 = 1024 functions of 256 bytes each.
constexpr size_t kFunctions = 256 * 1024 / 4 / kWordsPerFunction;

// The fields are not masked: register numbers and sa must stay below 32, or they spill into the
// field above.
uint32_t r_type(uint32_t rs, uint32_t rt, uint32_t rd, uint32_t sa, uint32_t funct) {
    return (rs << 21) | (rt << 16) | (rd << 11) | (sa << 6) | funct;
}
uint32_t i_type(uint32_t op, uint32_t rs, uint32_t rt, uint16_t imm) { return (op << 26) | (rs << 21) | (rt << 16) | imm; }

// A function of 64 words: a random mix, a forward branch now and then, a
// call to another function, and jr $ra at the end.
std::vector<uint32_t> make_function(std::mt19937& rng, size_t index) {
    std::vector<uint32_t> w;
    // Registers 2 to 25 only, so the arithmetic and the loads leave alone the stack pointer (29),
    // which is the base of every load and store, and the return address (31).
    auto reg = [&] { return 2 + rng() % 24; };
    // Two words are kept for the closing jr and its delay slot. A case that does not fit pushes
    // nothing and the loop draws again, so w ends at exactly 62 words.
    while (w.size() < kWordsPerFunction - 2) {
        const size_t left = kWordsPerFunction - 2 - w.size();
        switch (rng() % 12) {
            case 0: w.push_back(r_type(reg(), reg(), reg(), 0, 0x21)); break;                   // addu
            case 1: w.push_back(i_type(9, reg(), reg(), uint16_t(rng()))); break;                // addiu
            case 2: w.push_back(i_type(35, 29, reg(), uint16_t(4 * (rng() % 16)))); break;       // lw
            case 3: w.push_back(i_type(43, 29, reg(), uint16_t(4 * (rng() % 16)))); break;       // sw
            case 4: w.push_back(r_type(0, reg(), reg(), rng() % 32, 0)); break;                  // sll
            case 5: w.push_back(r_type(reg(), reg(), reg(), 0, 0x2A)); break;                    // slt
            case 6: w.push_back(r_type(reg(), reg(), 0, 0, 0x18)); break;                        // mult
            case 7: w.push_back(i_type(49, 29, rng() % 32, uint16_t(4 * (rng() % 16)))); break;  // lwc1
            case 8: w.push_back(0x46000000 | ((rng() % 16) << 16) | ((rng() % 16) << 11) | ((rng() % 16) << 6)); break;  // add.s
            case 9:  // beq forward inside the function, nop in the delay slot
                if (left >= 4) {
                    // The offset counts from the delay slot. With left = 4 the branch is word 58
                    // and the offset 1, giving word 60; with left = 62 it is word 0 and the offset
                    // at most 59, again word 60. The target thus stays ahead of the closing jr.
                    w.push_back(i_type(4, reg(), reg(), uint16_t(1 + rng() % (left - 3))));
                    w.push_back(0);
                }
                break;
            case 10:  // jal to another function, nop in the delay slot
                if (left >= 2) {
                    const uint32_t target = kBase + uint32_t((rng() % kFunctions) * kWordsPerFunction * 4);
                    // jal holds the low 26 bits of the word address; the top four address bits
                    // come from the delay slot's address, and the whole mod shares them. Function
                    // 1 at 0x80800100 gives 0x0C200040.
                    w.push_back((3u << 26) | ((target >> 2) & 0x03FFFFFF));
                    w.push_back(0);
                }
                break;
            default: w.push_back(i_type(32, 29, reg(), uint16_t(rng() % 64))); break;  // lb
        }
    }
    w.push_back(0x03E00008);  // jr $ra
    w.push_back(0);
    (void)index;
    return w;
}

const Context& mod_context() {
    static const Context ctx = [] {
        disable_rabbitizer_pseudos();
        std::mt19937 rng(256);
        Context c;
        Section s;
        s.ram_addr = kBase;
        s.size = uint32_t(kFunctions * kWordsPerFunction * 4);
        c.sections.push_back(s);
        for (size_t i = 0; i < kFunctions; i++) {
            Function f;
            f.vram = kBase + uint32_t(i * kWordsPerFunction * 4);
            f.rom = uint32_t(i * kWordsPerFunction * 4);
            f.name = "mod_func_" + std::to_string(i);
            // Stored byte-swapped; DecodeOnly has to swap each word back before it decodes it.
            for (uint32_t word : make_function(rng, i)) f.words.push_back(__builtin_bswap32(word));
            c.functions_by_vram[f.vram].push_back(i);
            c.functions.push_back(std::move(f));
        }
        return c;
    }();
    return ctx;
}

void DecodeOnly(benchmark::State& state) {
    const Context& ctx = mod_context();
    for (auto _ : state) {
        size_t branches = 0;
        for (const Function& f : ctx.functions) {
            for (size_t i = 0; i < f.words.size(); i++) {
                branches += Instruction(__builtin_bswap32(f.words[i]), f.vram + 4 * uint32_t(i)).is_branch();
            }
        }
        benchmark::DoNotOptimize(branches);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFunctions * kWordsPerFunction * 4));
}

void LiveRecompile(benchmark::State& state) {
    const Context& ctx = mod_context();
    static int32_t sections[1] = {int32_t(kBase)};
    LiveGeneratorInputs inputs;
    inputs.local_section_addresses = sections;
    inputs.local_section_count = 1;
    for (auto _ : state) {
        // Each iteration starts with a fresh generator, so its setup and finish() count in the
        // measured time.
        LiveGenerator gen(ctx.functions.size(), inputs);
        for (size_t i = 0; i < ctx.functions.size(); i++) {
            std::ostringstream text;
            if (!recompile_function_live(gen, ctx, i, text, {}, true)) state.SkipWithError("recompilation failed");
        }
        LiveGeneratorOutput out = gen.finish();
        if (!out.good) state.SkipWithError("output not good");
        benchmark::DoNotOptimize(out.code);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFunctions * kWordsPerFunction * 4));
}

}  // namespace

BENCHMARK(DecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveRecompile)->Unit(benchmark::kMillisecond);
