// Stub runtime services and inputs for the live generator's tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mips_recomp/live_generator.h"
#include "semantic_cases.h"

namespace mips_test {

// Everything is static because the generator takes plain function pointers, which carry no object.
// Tests in one process therefore share this state, and what one leaves in the tables is there for
// the next.
struct LiveStubs {
    // Not owned. Both must be set, from the same run, before code that looks up a function by
    // address is called.
    static inline const MipsRecomp::LiveGeneratorOutput* output = nullptr;
    static inline const MipsRecomp::Context* context = nullptr;
    static inline std::vector<uint32_t> events;
    static inline std::vector<size_t> hooks;
    static inline int32_t local_sections[8] = {};
    static inline int32_t reference_sections[8] = {};

    // Ends the process with its own exit code, so a test can tell this from the aborts of the
    // other stubs.
    static void switch_error(const char* func, uint32_t vram, uint32_t jtbl) {
        std::fprintf(stderr, "switch_error %s 0x%08X 0x%08X\n", func, vram, jtbl);
        std::exit(kSwitchErrorExit);
    }
    static void do_break(uint32_t) { std::abort(); }
    // An index in the context is also the index in the output's function list. An address that
    // starts no function aborts.
    static zrv_func_t* get_function(uint32_t vram) {
        for (size_t i = 0; i < context->functions.size(); i++) {
            if (context->functions[i].vram == vram) return output->functions[i];
        }
        std::abort();
    }
    static void pause_self(uint8_t*) { std::abort(); }
    static void trigger_event(uint8_t*, zrv_context*, uint32_t index) { events.push_back(index); }
    // Sign-extends as a 64-bit register does: 0x80000001 reads as 0xFFFFFFFF80000001.
    static int64_t status_read(zrv_context* ctx) { return int32_t(ctx->cop0_status); }
    static void status_write(zrv_context* ctx, uint32_t value) { ctx->cop0_status = value; }
    static void run_hook(uint8_t*, zrv_context*, size_t slot) { hooks.push_back(slot); }

    // Also clears the recorded events and hooks, so call it before a run and not between the run
    // and its checks. The section tables, output and context keep their values.
    static MipsRecomp::LiveGeneratorInputs inputs() {
        MipsRecomp::LiveGeneratorInputs in;
        in.switch_error = &switch_error;
        in.do_break = &do_break;
        in.get_function = &get_function;
        in.pause_self = &pause_self;
        in.trigger_event = &trigger_event;
        in.cop0_status_read = &status_read;
        in.cop0_status_write = &status_write;
        in.run_hook = &run_hook;
        in.local_section_addresses = local_sections;
        in.local_section_count = 8;
        in.reference_section_addresses = reference_sections;
        in.reference_section_count = 8;
        events.clear();
        hooks.clear();
        return in;
    }
};

}  // namespace mips_test
