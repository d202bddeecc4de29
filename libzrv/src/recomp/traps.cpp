// Runtime services translated code calls: traps and the status register.
#include <cstdio>
#include <cstdlib>

#include "zrv/forms.h"

namespace {

constexpr uint32_t kStatusFr = 0x04000000u;

// Flushes first so the message is out before exit runs handlers and static destructors.
[[noreturn]] void exit_after() {
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

extern "C" {

void switch_error(const char* func, uint32_t vram, uint32_t jtbl) {
    std::printf("Switch-case out of bounds in %s at 0x%08X for jump table at 0x%08X\n", func, vram, jtbl);
    exit_after();
}

void do_break(uint32_t vram) {
    std::printf("Encountered break at original vram 0x%08X\n", vram);
    exit_after();
}

void zrv_syscall_handler(uint8_t*, zrv_context*, int32_t vram) {
    std::printf("Encountered syscall at original vram 0x%08X\n", uint32_t(vram));
    exit_after();
}

uint32_t cop0_status_read(zrv_context* ctx) {
    return ctx->cop0_status;
}

// Only the FR bit may change; a change in any other bit ends the program. From status 0, writing
// 0x04000000 switches the register mode and is stored, while 0x04000001 leaves 0x00000001 in
// changed and exits.
void cop0_status_write(zrv_context* ctx, uint32_t value) {
    uint32_t changed = value ^ ctx->cop0_status;
    if (changed & kStatusFr) {
        const bool fr = (value & kStatusFr) != 0;
        // FR clear: odd registers are the high halves of the even ones.
        ctx->f_odd = fr ? &ctx->f1.u32l : &ctx->f0.u32h;
        ctx->fr_mode = fr ? 1 : 0;
        // FR has been dealt with, so what remains is the set of unsupported changes.
        changed &= ~kStatusFr;
    }
    if (changed != 0) {
        std::printf("Unhandled status register bits changed: 0x%08X\n", changed);
        exit_after();
    }
    ctx->cop0_status = value;
}

}  // extern "C"
