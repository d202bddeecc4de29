// The semantics fixtures, linked as the CPU model runs them, through the
// live output and through the compiled C text, against the model's results
// kept in the test data.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ctext_forms.h"
#include "e2e_cases.h"
#include "live_runtime.h"
#include "mips_recomp/mod_symbols.h"
#include "mips_recomp/recompiler.h"

namespace {

using namespace MipsRecomp;

// results[i] belongs to e2e_cases()[i]; data is the model's own data-area address, needed to
// translate pointers left in registers.
struct Model {
    uint64_t data = 0;
    std::vector<mips_test::E2EResult> results;
};

// Parsed once. A missing file reads as empty text, which the parser rejects; any rejection empties
// the results, so the size assertion in the tests fails instead of a partial set being compared.
const Model& model() {
    static const Model m = [] {
        Model out;
        std::ifstream in(std::string(ZRV_TEST_DATA_DIR) + "/mips_recomp/e2e.txt");
        std::stringstream text;
        text << in.rdbuf();
        if (!mips_test::parse_e2e_output(text.str(), out.data, out.results)) out.results.clear();
        return out;
    }();
    return m;
}

const mips_test::ElfImage& elf() {
    static const mips_test::ElfImage e = mips_test::read_mips_elf(ZRV_MIPS_E2E_ELF);
    return e;
}

// With the relocations that --emit-relocs kept: the sections are placed at
// run time as a mod's are.
const mips_test::ElfImage& relocatable_elf() {
    static const mips_test::ElfImage e = mips_test::read_mips_elf(ZRV_MIPS_E2E_ELF, {.relocatable = true});
    return e;
}

// The ELF's context through the symbol file writer and reader, as a mod's
// code reaches the recompiler.
struct RoundTrip {
    Context context;
    LiveGeneratorOutput output;
    // The table the generated code takes its section addresses from. It must live as long as the
    // code, and it has room for 8 sections.
    int32_t sections[8] = {};
};

// Built once on the heap and not freed, so the address of its sections array, handed to the
// generator, stays valid. A failed step returns early and leaves output as it was constructed.
RoundTrip& round_trip() {
    static RoundTrip* rt = [] {
        auto* r = new RoundTrip;
        const std::vector<uint8_t> symbols = write_mod_symbols(relocatable_elf().context);
        if (parse_mod_symbols(symbols, relocatable_elf().image, {}, r->context) != ModSymbolsError::Good) return r;
        r->context.rom = relocatable_elf().image;  // as the mod loader leaves it
        disable_rabbitizer_pseudos();
        LiveGeneratorInputs inputs = mips_test::LiveStubs::inputs();
        // The code runs where it was linked.
        for (size_t i = 0; i < r->context.sections.size() && i < 8; i++) r->sections[i] = int32_t(r->context.sections[i].ram_addr);
        inputs.local_section_addresses = r->sections;
        // The same limit of 8 as in the loop that fills the table, so the count does not reach
        // past the array.
        inputs.local_section_count = std::min<size_t>(8, r->context.sections.size());
        LiveGenerator gen(r->context.functions.size(), inputs);
        // Functions are generated under their index in the parsed context, and the live test later
        // uses that index to pick from output.functions.
        for (size_t i = 0; i < r->context.functions.size(); i++) {
            std::ostringstream text;
            if (!recompile_function_live(gen, r->context, i, text, {}, true)) return r;
        }
        r->output = gen.finish();
        return r;
    }();
    return *rt;
}

// Compares the context before and after writing and parsing: function addresses and words, then
// each section's relocations. The sizes are asserted first because the loops index both sides.
TEST(EndToEnd, SymbolFileRoundTripKeepsFunctionsAndRelocations) {
    const Context& original = relocatable_elf().context;
    const Context& back = round_trip().context;
    ASSERT_EQ(back.functions.size(), original.functions.size());
    for (size_t i = 0; i < original.functions.size(); i++) {
        EXPECT_EQ(back.functions[i].vram, original.functions[i].vram);
        EXPECT_EQ(back.functions[i].words, original.functions[i].words);
    }
    // Counted so that the test cannot pass with empty relocation lists on both sides.
    size_t relocs = 0;
    ASSERT_EQ(back.sections.size(), original.sections.size());
    for (size_t s = 0; s < original.sections.size(); s++) {
        EXPECT_EQ(back.sections[s].relocs, original.sections[s].relocs);
        relocs += back.sections[s].relocs.size();
    }
    EXPECT_GT(relocs, 0u);
}

TEST(EndToEnd, LiveOutputAgreesWithTheCpuModel) {
    ASSERT_EQ(model().results.size(), mips_test::e2e_cases().size()) << "regenerate the model's data";
    RoundTrip& rt = round_trip();
    ASSERT_TRUE(rt.output.good);
    // Set before a function runs, because the get_function stub searches the context and returns
    // an entry of the output; the two must come from the same run.
    mips_test::LiveStubs::output = &rt.output;
    mips_test::LiveStubs::context = &rt.context;
    for (size_t i = 0; i < mips_test::e2e_cases().size(); i++) {
        const auto& c = mips_test::e2e_cases()[i];
        mips_test::Machine m;
        mips_test::prepare_e2e(c, m);
        size_t index = SIZE_MAX;
        // Goes from name to address in elf(), then from address to index in the parsed context.
        // That index, not the one from elf(), is what fits rt.output.functions.
        const uint32_t vram = elf().context.functions[elf().function_index(c.func)].vram;
        for (size_t f = 0; f < rt.context.functions.size(); f++) {
            if (rt.context.functions[f].vram == vram) index = f;
        }
        ASSERT_NE(index, SIZE_MAX);
        rt.output.functions[index](m.rdram.data(), &m.ctx);
        mips_test::expect_e2e_equal(c, m, model().results[i], model().data);
    }
}

TEST(EndToEnd, CTextAgreesWithTheCpuModel) {
    ASSERT_EQ(model().results.size(), mips_test::e2e_cases().size()) << "regenerate the model's data";
    for (size_t i = 0; i < mips_test::e2e_cases().size(); i++) {
        const auto& c = mips_test::e2e_cases()[i];
        // A new Machine for each case keeps registers and memory of one run out of the next.
        mips_test::Machine m;
        mips_test::prepare_e2e(c, m);
        zrv_func_t* func = nullptr;
        for (size_t f = 0; f < mips_test::generated_function_count; f++) {
            // Wrapped in std::string so that the characters are compared, not the pointers.
            if (std::string(mips_test::generated_functions[f].name) == c.func) func = mips_test::generated_functions[f].func;
        }
        ASSERT_NE(func, nullptr) << c.func;
        func(m.rdram.data(), &m.ctx);
        mips_test::expect_e2e_equal(c, m, model().results[i], model().data);
    }
}

}  // namespace
