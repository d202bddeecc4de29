// The semantics fixtures recompiled by the live generator and run natively.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "live_runtime.h"
#include "mips_elf.h"
#include "mips_recomp/recompiler.h"

namespace {

using namespace MipsRecomp;

// elf is initialised before the constructor's body runs, which reads its context. The object keeps
// both the image and the code, since run_live needs them together.
struct LiveSemantics {
    mips_test::ElfImage elf = mips_test::read_mips_elf(mips_test::fixture_path("semantics"));
    LiveGeneratorOutput output;

    LiveSemantics() {
        disable_rabbitizer_pseudos();
        LiveGenerator gen(elf.context.functions.size(), mips_test::LiveStubs::inputs());
        for (size_t i = 0; i < elf.context.functions.size(); i++) {
            std::ostringstream text;
            if (!recompile_function_live(gen, elf.context, i, text, {}, true)) {
                // Thrown from the constructor, this leaves the static in live() uninitialised, so
                // the next test that calls live() tries again and fails too, instead of using half
                // an output.
                throw std::runtime_error("recompiling " + elf.context.functions[i].name);
            }
        }
        output = gen.finish();
        if (!output.good) throw std::runtime_error("live output not good");
    }
};

LiveSemantics& live() {
    static LiveSemantics instance;
    return instance;
}

void run_live(const std::string& name, mips_test::Machine& m) {
    LiveSemantics& l = live();
    // Set on each run, because the stubs are shared and another test may have pointed them at its
    // own output.
    mips_test::LiveStubs::output = &l.output;
    mips_test::LiveStubs::context = &l.elf.context;
    l.output.functions[l.elf.function_index(name)](m.rdram.data(), &m.ctx);
}

}  // namespace

MIPS_SEMANTIC_TESTS(LiveSemantics, run_live)
