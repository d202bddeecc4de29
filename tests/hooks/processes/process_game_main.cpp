// The synthetic test game with game processes: its main guest thread runs
// the scheduler game for 600 frames, giving the turn away between frames,
// then prints what the processes did and how many fibers it took.
#include <cstdio>

#include "guestos/threads.h"
#include "hooks/hook_points.h"
#include "hooks/processes.h"
#include "host/program.h"
#include "scheduler_game.h"
#include "synthetic_game.h"
#include "test_game_program.h"
#include "zrv/overlays.h"

namespace {

namespace sg = scheduler_game;

constexpr uint32_t kIdleThread = 0x80210000, kMainThread = 0x80210100;

extern "C" void process_game_main(uint8_t* rdram, zrv_context* ctx) {
    sg::set_up(rdram);
    // Guest addresses sit in registers sign-extended from 32 bits: 0x80210100 would become
    // 0xFFFFFFFF80210100.
    ctx->r4 = gpr(int64_t(int32_t(sg::kSchedulerBlock)));
    // Must come before the first scheduler call: it turns this thread into a fiber and ties it to
    // the scheduler's block, which processes switch back to.
    process_save(rdram, ctx);
    for (int frame = 0; frame < sg::kFrames; ++frame) {
        game_yield(rdram);
        sg::sg_scheduler(rdram, ctx);
        // Closes the frame's part of the log, so an empty frame still leaves a mark.
        sg::run_log() += "| ";
    }
    const auto stats = hooks::processes::process_stats();
    std::printf("[game] processes: %s\n", sg::run_log().c_str());
    std::printf("[game] fibers created %zu deleted %zu live %zu\n", stats.fibers_created, stats.fibers_deleted,
                stats.records);
    // The launching test polls the output file and ends this program by a signal, so text left in
    // the stdio buffer would never reach it.
    std::fflush(stdout);
    pause_self(rdram);
}

extern "C" void process_game_idle(uint8_t* rdram, zrv_context*) {
    // The entry address is the section base 0x80001000 plus 0x200, the offset of process_game_main
    // in g_funcs; moving a function there means changing it here too.
    guestos::create_thread(rdram, kMainThread, 2, 0x80001200, 0, 0x80380000, 10);
    guestos::start_thread(rdram, kMainThread);
    pause_self(rdram);
}

extern "C" void process_game_entry(uint8_t* rdram, zrv_context*) {
    guestos::create_thread(rdram, kIdleThread, 1, 0x80001100, 0, 0x80280000, 1);
    guestos::start_thread(rdram, kIdleThread);
}

// Offsets count from 0x80001000, hence the subtraction for the scheduler game's absolute
// addresses.
zrv::overlays::FuncEntry g_funcs[] = {
    {process_game_entry, 0x000, 0x100},  {process_game_idle, 0x100, 0x100},
    {process_game_main, 0x200, 0x100},   {sg::sg_proc_a, sg::kFuncA - 0x80001000, 0x100},
    {sg::sg_proc_b, sg::kFuncB - 0x80001000, 0x100}, {sg::sg_proc_c, sg::kFuncC - 0x80001000, 0x100},
};
void register_sections() {
    test_game::register_main_section(g_funcs, 0x100000);
}

}  // namespace

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        synthetic::make_rom(),
        {synthetic::kInternalName, "Synthetic Test Game", synthetic::kGameId, synthetic::kShortId, synthetic::kSha1},
        process_game_entry, register_sections);
    return host::program_main(argc, argv, g);
}
