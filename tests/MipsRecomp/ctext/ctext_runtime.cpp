// Stub runtime services for the compiled C text.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "ctext_forms.h"
#include "semantic_cases.h"

namespace mips_test {

// Sections lie 0x1000 apart, so section 2 starts at 0x80012000. Reference sections count from
// another base, so a relocation that takes the wrong table gives a different address for the small
// indices of a test.
uint32_t section_address(uint32_t section_index) { return 0x80010000u + 0x1000u * section_index; }
uint32_t reference_section_address(uint32_t section_index) { return 0x80400000u + 0x1000u * section_index; }

// Searches the generated table in order and throws when nothing matches, so generated code never
// receives a null function to call.
zrv_func_t* lookup_function(uint32_t vram) {
    for (size_t i = 0; i < generated_function_count; i++) {
        if (generated_functions[i].vram == vram) return generated_functions[i].func;
    }
    throw std::runtime_error("no function at the looked-up address");
}

}  // namespace mips_test

extern "C" {
// Ends the whole process with a fixed status, which a parent process can tell apart.
void switch_error(const char* func, uint32_t vram, uint32_t jtbl) {
    std::fprintf(stderr, "switch_error %s 0x%08X 0x%08X\n", func, vram, jtbl);
    std::exit(mips_test::kSwitchErrorExit);
}
void do_break(uint32_t vram) { throw std::runtime_error("break"); }
void zrv_syscall_handler(uint8_t*, zrv_context*, int32_t) { throw std::runtime_error("syscall"); }
uint32_t cop0_status_read(zrv_context* ctx) { return ctx->cop0_status; }
void cop0_status_write(zrv_context* ctx, uint32_t value) { ctx->cop0_status = value; }
void zrv_trigger_event(uint8_t*, zrv_context*, uint32_t) {}
}

void pause_self(uint8_t*) { throw std::runtime_error("pause_self"); }
