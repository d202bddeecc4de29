/*
 * Drives the live generator by hand or through recompile_function_live, then runs the finished
 * code on a Machine and checks registers and what the stubs recorded. Functions are emitted
 * between a start and an end call, and finish() then yields the output; a bad sequence shows
 * there, as good being false, so tests check it before calling code. Generated code reaches the
 * outside through the pointers and section tables in the inputs. Several tests change tables or
 * jump targets after generation and expect the code to follow.
 */
#include <gtest/gtest.h>

#include <functional>

#include "live_runtime.h"
#include "mips_elf.h"
#include "mips_recomp/recompiler.h"

#include <sstream>

namespace {

using namespace MipsRecomp;
using mips_test::LiveStubs;
using mips_test::Machine;

// An empty context for emit calls that take one as a parameter.
const Context kNoContext;

// One run of hand-made functions: body(gen) emits between start and the
// return of function 0.
LiveGeneratorOutput run_of(size_t num_funcs, const std::function<void(LiveGenerator&)>& body,
                           LiveGeneratorInputs inputs = LiveStubs::inputs()) {
    // Only function 0 is emitted, even when num_funcs is larger. With 2, index 1 is declared but
    // has no body, which the case calling a function never recompiled relies on.
    LiveGenerator gen(num_funcs, inputs);
    gen.emit_function_start("f", 0);
    body(gen);
    gen.emit_return(kNoContext, 0);
    gen.emit_function_end();
    return gen.finish();
}

// Each body is wrapped in an otherwise complete function, so the step it names is what spoils the
// run. The output must then have no code and no function list, leaving a caller nothing to run by
// mistake.
TEST(LiveGenerator, FailedRunsGiveNoCode) {
    const std::pair<const char*, std::function<void(LiveGenerator&)>> cases[] = {
        {"named call", [](LiveGenerator& g) { g.emit_named_function_call("static_0_80001000"); }},
        {"call to a function never recompiled", [](LiveGenerator& g) { g.emit_function_call(kNoContext, 1); }},
        {"two branch blocks open",
         [](LiveGenerator& g) {
             // The two closes balance the two opens, so the failure comes from the second block
             // being opened inside the first and not from a missing close.
             const auto& beq = conditional_branch_ops.at(InstrId::beq);
             InstructionContext ic;
             g.emit_branch_condition(beq, ic);
             g.emit_branch_condition(beq, ic);
             g.emit_branch_close();
             g.emit_branch_close();
         }},
        {"branch close without a block", [](LiveGenerator& g) { g.emit_branch_close(); }},
        {"goto to a label never placed", [](LiveGenerator& g) { g.emit_goto("L_80001000"); }},
        {"syscall without a handler", [](LiveGenerator& g) { g.emit_syscall(0x80001000); }},
        {"store with a HI16 relocation",
         [](LiveGenerator& g) {
             InstructionContext ic;
             ic.reloc_type = RelocType::R_MIPS_HI16;
             g.process_store_op(store_ops.at(InstrId::sw), ic);
         }},
        {"relocation against the import marker",
         [](LiveGenerator& g) {
             InstructionContext ic;
             ic.rt = 4;
             ic.reloc_type = RelocType::R_MIPS_HI16;
             ic.reloc_section_index = SectionImport;
             g.process_unary_op(unary_ops.at(InstrId::lui), ic);
         }},
        {"relocation past the section table",
         [](LiveGenerator& g) {
             InstructionContext ic;
             ic.rt = 4;
             ic.rs = 4;
             ic.reloc_type = RelocType::R_MIPS_LO16;
             // The stub inputs give a table of 8 sections, indices 0 to 7, so 8 is the first index
             // past it.
             ic.reloc_section_index = 8;
             g.process_binary_op(binary_ops.at(InstrId::addiu), ic);
         }},
    };
    for (const auto& [name, body] : cases) {
        const LiveGeneratorOutput out = run_of(2, body);
        EXPECT_FALSE(out.good) << name;
        EXPECT_EQ(out.code, nullptr) << name;
        EXPECT_TRUE(out.functions.empty()) << name;
    }
    // A goto to a label placed later in the function is fine.
    const LiveGeneratorOutput later = run_of(1, [](LiveGenerator& g) {
        g.emit_goto("L_80001000");
        g.emit_label("L_80001000");
    });
    EXPECT_TRUE(later.good);
    EXPECT_TRUE(later.string_literals.empty());
    EXPECT_TRUE(later.jump_tables.empty());
}

// A mod whose code has no functions recompiles to nothing, which is no failure.
TEST(LiveGenerator, ARunWithoutFunctionsIsGoodAndHasNoCode) {
    LiveGenerator gen(0, LiveStubs::inputs());
    const LiveGeneratorOutput out = gen.finish();
    EXPECT_TRUE(out.good);
    EXPECT_EQ(out.code, nullptr);
    EXPECT_TRUE(out.functions.empty());
}

// Emits an event, status reads and a status write in a function with both hooks. The stubs' lists
// are cleared by inputs() at the start, so they can be compared exactly.
TEST(LiveGenerator, EventsHooksAndStatusRegister) {
    LiveGeneratorInputs in = LiveStubs::inputs();
    // Added to the index the code triggers: event 2 arrives at the stub as 40 + 2 = 42.
    in.base_event_index = 40;
    // Keyed by function index; the value is the slot passed to run_hook. The expected order 5, 6
    // shows the entry hook running before the return hook.
    in.entry_func_hooks[0] = 5;
    in.return_func_hooks[0] = 6;
    const LiveGeneratorOutput out = run_of(
        1,
        [](LiveGenerator& g) {
            g.emit_trigger_event(2);
            g.emit_cop0_status_read(0);  // into register 0: nothing
            g.emit_cop0_status_write(0);
            // Follows the write, so r8 gets the cleared status and not the starting one.
            g.emit_cop0_status_read(8);
        },
        in);
    ASSERT_TRUE(out.good);
    Machine m;
    // Nonzero, so that the write of 0 is visible, and a read that wrongly landed in register 0
    // would show in the check of r0.
    m.ctx.cop0_status = 0x80000001;
    out.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(LiveStubs::events, std::vector<uint32_t>{42});
    EXPECT_EQ(LiveStubs::hooks, (std::vector<size_t>{5, 6}));
    EXPECT_EQ(m.ctx.cop0_status, 0u);  // mtc0 from register 0 writes 0
    EXPECT_EQ(m.ctx.r8, 0u);
    EXPECT_EQ(m.ctx.r0, 0u);
}

// Kept at namespace scope because the jump targets are plain function pointers and cannot capture
// a test's locals.
int import_calls = 0, reference_calls = 0;
uint8_t* seen_rdram = nullptr;
void import_target(uint8_t* rdram, zrv_context*) {
    import_calls++;
    seen_rdram = rdram;
}
void reference_target(uint8_t*, zrv_context* ctx) {
    reference_calls++;
    ctx->r2 += 1;
}

// Import calls are patched by symbol index: one populate call covers the three jumps to import 0.
// Reference calls are patched by position, so two calls to the same symbol are two jumps and need
// a target each.
TEST(LiveGenerator, ImportAndReferenceCallsArePatchedAfterGeneration) {
    LiveGeneratorOutput out = run_of(1, [](LiveGenerator& g) {
        for (int i = 0; i < 3; i++) g.emit_function_call_reference_symbol(kNoContext, SectionImport, 0, 0);
        g.emit_function_call_reference_symbol(kNoContext, 3, 0, 0x40);
        g.emit_function_call_reference_symbol(kNoContext, 3, 0, 0x40);
    });
    ASSERT_TRUE(out.good);
    EXPECT_EQ(out.import_jumps_by_index.count(0), 3u);
    ASSERT_EQ(out.num_reference_symbol_jumps(), 2u);
    for (size_t i = 0; i < 2; i++) {
        // Gives back the section 3 and offset 0x40 that the call was emitted with, which is how a
        // loader can tell what to resolve for each jump.
        EXPECT_EQ(out.get_reference_symbol(i), (std::pair<uint16_t, uint32_t>{3, 0x40}));
        out.set_reference_symbol_jump(i, reinterpret_cast<const void*>(&reference_target));
    }
    out.populate_import_symbol_jumps(0, reinterpret_cast<const void*>(&import_target));
    out.populate_import_symbol_jumps(7, reinterpret_cast<const void*>(&import_target));  // never called: nothing
    Machine m;
    // Reset because the counters outlive the test and would carry over if it were repeated in one
    // process.
    import_calls = reference_calls = 0;
    out.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(import_calls, 3);
    EXPECT_EQ(reference_calls, 2);
    EXPECT_EQ(m.ctx.r2, 2u);
    EXPECT_EQ(seen_rdram, m.rdram.data());
}

uint64_t shim_value = 0;
zrv_context* shim_ctx = nullptr;
void shim_target(uint8_t*, zrv_context* ctx, uint64_t value) {
    shim_value = value;
    shim_ctx = ctx;
}

// The shim is called with two arguments, as a recompiled function is, and passes them on with the
// 7 fixed when it was made, so the target receives three.
TEST(LiveGenerator, ShimCarriesItsValueIntoTheTarget) {
    ShimFunction shim(&shim_target, 7);
    ASSERT_NE(shim.function, nullptr);
    Machine m;
    shim.function(m.rdram.data(), &m.ctx);
    EXPECT_EQ(shim_value, 7u);
    EXPECT_EQ(shim_ctx, &m.ctx);
}

// Generates the same lui and addiu pair twice, once against the local section table and once
// against the reference table, then fills in the tables and runs both.
TEST(LiveGenerator, RelocatedAddressesReadTheSectionTablesAtRunTime) {
    auto lui_addiu = [](bool reference) {
        // Captures the flag by value, because the returned body runs after the outer lambda has
        // ended.
        return [reference](LiveGenerator& g) {
            InstructionContext ic;
            ic.rt = 4;
            ic.rs = 4;
            // The address to form is the table's entry 1 plus the offset 0x10 set on the next
            // line.
            ic.reloc_section_index = 1;
            ic.reloc_target_section_offset = 0x10;
            ic.reloc_tag_as_reference = reference;
            ic.reloc_type = RelocType::R_MIPS_HI16;
            g.process_unary_op(unary_ops.at(InstrId::lui), ic);
            ic.reloc_type = RelocType::R_MIPS_LO16;
            g.process_binary_op(binary_ops.at(InstrId::addiu), ic);
        };
    };
    const LiveGeneratorOutput local = run_of(1, lui_addiu(false));
    const LiveGeneratorOutput reference = run_of(1, lui_addiu(true));
    ASSERT_TRUE(local.good);
    ASSERT_TRUE(reference.good);
    // The low half 0x8008 is negative as the addiu adds it; the tables move after generation.
    LiveStubs::local_sections[1] = int32_t(0x80127FF8u);
    LiveStubs::reference_sections[1] = int32_t(0x80400000u);
    Machine m;
    local.functions[0](m.rdram.data(), &m.ctx);
    // 0x80127FF8 + 0x10 is 0x80128008. The low half counts as -0x7FF8, so lui must load 0x8013:
    // 0x80130000 - 0x7FF8 gives 0x80128008. Without the carry into the high half the result would
    // be 0x10000 too low.
    EXPECT_EQ(m.ctx.r4, 0xFFFFFFFF80128008ull);
    reference.functions[0](m.rdram.data(), &m.ctx);
    EXPECT_EQ(m.ctx.r4, 0xFFFFFFFF80400010ull);
}

}  // namespace

namespace {

// A relocatable section's jump table is found through the section-address
// table, at the index section_table_indices gives.
TEST(LiveGenerator, JumpTableOfARelocatableSectionFollowsItsTableEntry) {
    disable_rabbitizer_pseudos();
    mips_test::ElfImage elf = mips_test::read_mips_elf(mips_test::fixture_path("translate"));
    for (auto& s : elf.context.sections) s.relocatable = true;
    LiveGeneratorInputs in = LiveStubs::inputs();
    // Sends all sections to entry 7, away from section 0's own index, so code that used the
    // section index directly would read a different entry.
    in.section_table_indices.assign(elf.context.sections.size(), 7);
    const size_t index = elf.function_index("table_classic");
    // Sized for all the fixture's functions though one is recompiled. The run is still expected to
    // be good, unlike one that calls a function left without code.
    LiveGenerator gen(elf.context.functions.size(), in);
    std::ostringstream text;
    ASSERT_TRUE(recompile_function_live(gen, elf.context, index, text, {}, true));
    // The address section 0 was linked at, filled in after the function is recompiled and before
    // it runs.
    LiveStubs::local_sections[7] = int32_t(elf.context.sections[0].ram_addr);
    LiveGeneratorOutput out = gen.finish();
    ASSERT_TRUE(out.good);
    for (uint64_t entry : {0u, 1u, 2u}) {
        Machine m;
        // The argument is the entry times 4, so inputs 0, 4 and 8 must return 10, 11 and 12.
        m.ctx.r4 = 4 * entry;
        out.functions[index](m.rdram.data(), &m.ctx);
        EXPECT_EQ(m.ctx.r2, 10 + entry);
    }
}

}  // namespace

namespace unwinding {

// A type of its own, so the catch in call_and_catch takes this exception and lets others through
// to the test framework.
struct GuestThreadEnd {};
int events_after_the_throw = 0;
void end_the_thread(uint8_t*) { throw GuestThreadEnd{}; }
void count_event(uint8_t*, zrv_context*, uint32_t) { events_after_the_throw++; }

// Values kept in callee-saved registers across the call: the unwinder must
// give them back as the generated frames saved them.
__attribute__((noinline)) int64_t call_and_catch(zrv_func_t* f, Machine& m, int64_t given, bool& caught) {
    // The volatile read keeps the compiler from working out the values below in advance, so they
    // have to be held somewhere during the call.
    const volatile int64_t kept = given;
    const int64_t seed = kept;
    const int64_t a = seed * 3, b = seed ^ 0x5555, c = seed + 77, d = seed * seed, e = seed - 9;
    try {
        f(m.rdram.data(), &m.ctx);
    } catch (const GuestThreadEnd&) {
        caught = true;
    }
    // Uses all five values after the call. The different weights make a lost or exchanged register
    // very likely to change the sum.
    return a + 2 * b + 3 * c + 5 * d + 7 * e;
}

}  // namespace unwinding

// A guest thread that ends in a wait reached from generated code (a branch to
// itself, two generated frames deep) ends by an exception that passes the
// generated frames to the C++ code around them, whose registers are whole.
TEST(LiveGenerator, AnExceptionFromAServiceUnwindsThroughTheGeneratedFrames) {
    LiveGeneratorInputs in = LiveStubs::inputs();
    // Replaces the stub that aborts, so the pause throws from inside "inner" while "outer" is
    // still waiting for its call to return.
    in.pause_self = &unwinding::end_the_thread;
    in.trigger_event = &unwinding::count_event;
    LiveGenerator gen(2, in);
    gen.emit_function_start("outer", 0);
    // Calls function 1 before it has been emitted; the output is still good because its body
    // follows before finish().
    gen.emit_function_call(kNoContext, 1);
    // Reached only if the call returns. The count staying 0 shows that the exception left "outer"
    // at the call and did not resume it.
    gen.emit_trigger_event(0);
    gen.emit_return(kNoContext, 0);
    gen.emit_function_end();
    gen.emit_function_start("inner", 1);
    gen.emit_pause_self();
    gen.emit_return(kNoContext, 1);
    gen.emit_function_end();
    LiveGeneratorOutput out = gen.finish();
    ASSERT_TRUE(out.good);
    EXPECT_FALSE(out.unwind_frames.empty());
    // The largest seed still fits: 2^30 squared is 2^60, and five times that is below 2^63, so the
    // sum does not overflow.
    for (int64_t seed : {int64_t(12345), int64_t(-7), int64_t(1) << 30}) {
        Machine m;
        bool caught = false;
        const int64_t a = seed * 3, b = seed ^ 0x5555, c = seed + 77, d = seed * seed, e = seed - 9;
        EXPECT_EQ(unwinding::call_and_catch(out.functions[0], m, seed, caught), a + 2 * b + 3 * c + 5 * d + 7 * e);
        EXPECT_TRUE(caught) << seed;
    }
    EXPECT_EQ(unwinding::events_after_the_throw, 0);
    // Moved and released, the frames go with the code.
    LiveGeneratorOutput moved = std::move(out);
    // The moved-from output must give up its frames, so that the two objects do not both hold them
    // and release them twice.
    EXPECT_TRUE(out.unwind_frames.empty());
    EXPECT_FALSE(moved.unwind_frames.empty());
}
