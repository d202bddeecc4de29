// The program of the mod test game: the host's real entry with a game whose
// entry calls three of its functions, which mods may replace or hook, and
// prints what they gave.
#include <cstdio>
#include <cstdlib>

#include "guestmem/guest_memory.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "host/program.h"
#include "mod_game.h"
#include "test_game_program.h"
#include "zrv/forms.h"

ZRV_FUNC void mod_game_add(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4 + ctx->r5))); }
ZRV_FUNC void mod_game_double(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4) << 1)); }
ZRV_FUNC void mod_game_load(uint8_t* rdram, zrv_context* ctx) { ctx->r2 = zrv::mem_w(rdram, 0x80100000u); }
ZRV_FUNC void mod_game_negate(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(-int32_t(ctx->r4)); }
// A receive on an empty queue that nothing sends to: the thread waits until
// the run ends. game_wait is its caller, which a mod may hook.
ZRV_FUNC void mod_game_block(uint8_t* rdram, zrv_context*) {
    constexpr uint32_t kQueue = 0x80100100u;
    guestos::create_message_queue(rdram, kQueue, kQueue + 0x20, 1);
    guestos::receive_message(rdram, kQueue, 0, guestos::kMesgBlock);
}
ZRV_FUNC void mod_game_wait(uint8_t* rdram, zrv_context* ctx) { mod_game_block(rdram, ctx); }
// The idle thread, which runs while the waiter waits.
ZRV_FUNC void mod_game_idle(uint8_t* rdram, zrv_context*) { pause_self(rdram); }
// The entry of the guest thread that waits (MOD_GAME_WAITER).
ZRV_FUNC void mod_game_waiter(uint8_t* rdram, zrv_context* ctx) {
    constexpr uint32_t kIdleThread = 0x80100400u;
    guestos::create_thread(rdram, kIdleThread, 2, 0x80001090u, 0, 0x80270000u, 0);
    guestos::start_thread(rdram, kIdleThread);
    std::printf("[game] the waiter waits\n");
    std::fflush(stdout);
    mod_game_wait(rdram, ctx);
    std::printf("[game] the waiter woke\n");
}

namespace {

int32_t call(zrv_func_t* f, uint8_t* rdram, int32_t a0, int32_t a1 = 0) {
    zrv_context ctx{};
    ctx.r4 = int64_t(a0);
    ctx.r5 = int64_t(a1);
    ctx.r29 = int64_t(int32_t(0x80300000u));
    f(rdram, &ctx);
    return int32_t(ctx.r2);
}

extern "C" void mod_game_entry(uint8_t* rdram, zrv_context*) {
    std::printf("[game] entry\n");
    std::printf("[game] double 21 -> %d\n", call(mod_game_double, rdram, 21));
    std::printf("[game] add 2 3 -> %d\n", call(mod_game_add, rdram, 2, 3));
    std::printf("[game] hook saw %d\n", zrv::mem_w(rdram, 0x80100004u));
    std::printf("[game] negate 5 -> %d\n", call(mod_game_negate, rdram, 5));
    std::fflush(stdout);
    if (std::getenv("MOD_GAME_WAITER") != nullptr) {
        constexpr uint32_t kThread = 0x80100200u;
        guestos::create_thread(rdram, kThread, 1, 0x80001080u, 0, 0x80280000u, 10);
        guestos::start_thread(rdram, kThread);
    }
}

zrv::overlays::FuncEntry g_funcs[] = {
    {mod_game_add, 0x00, 8, false},
    {mod_game_double, 0x10, 8, false},
    {mod_game_load, 0x20, 16, false},
    {mod_game_negate, 0x30, 8, false},
    {mod_game_wait, 0x50, 0x1C, false},
    {mod_game_block, 0x70, 8, false},
    {mod_game_waiter, 0x80, 8, false},
    {mod_game_idle, 0x90, 8, false},
};
void register_sections() { test_game::register_main_section(g_funcs, 0x100); }

}  // namespace

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        mod_game::make_rom(),
        {mod_game::kInternalName, "Mod Test Game", mod_game::kGameId, mod_game::kShortId, mod_game::kSha1},
        mod_game_entry, register_sections);
    return host::program_main(argc, argv, g);
}
