// A test program for the game's controller reading and per-frame input on
// the real runtime: the host's real entry, headless, with a registration of
// its own whose code section holds the game's two controller threads at
// their guest addresses. Its main thread stands in for the game's
// initialisation and main loop (the input step once per retrace), and a
// scheduler thread arms the controller timer at every retrace, as the
// game's own do. Press events are printed with the retrace count.
#include <bit>
#include <cstdio>
#include <iterator>

#include "guestos/events.h"
#include "guestos/input.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "input_game.h"
#include "test_game_program.h"
#include "recompiled/funcs.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"

namespace {

using namespace input_game;

// The game's queues, thread records and stacks.
constexpr uint32_t kContQueue = 0x80169F00, kTimerQueue = 0x80169F50, kViQueue = 0x80169CF8;
constexpr uint32_t kFrameQueue = 0x80169E60;  // scheduler to main: one message per retrace
constexpr uint32_t kMsgOut = 0x80169A00;
constexpr uint32_t kViMode = 0x80200000;

void receive(uint8_t* rdram, uint32_t mq) {
    guestos::receive_message(rdram, mq, kMsgOut, guestos::kMesgBlock);
}

void set_float(uint8_t* rdram, uint32_t a, float f) {
    zrv::mem_w(rdram, a) = std::bit_cast<int32_t>(f);
}

extern "C" void input_game_scheduler(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        receive(rdram, kViQueue);
        func_80083944(rdram, ctx);
        guestos::send_message(rdram, kFrameQueue, 1, 0);
    }
}

extern "C" void input_game_main(uint8_t* rdram, zrv_context* ctx) {
    // What the game's initialisation sets before the controller threads run.
    const uint64_t rate = zrv::load_u64(rdram, 0x800F7D50);
    zrv::mem_w(rdram, 0x802AED28) = 60;
    zrv::store_u64(rdram, 0x802AED98, 13666 * rate / 1000000);
    guestos::create_message_queue(rdram, kContQueue, 0x80169F20, 10);
    guestos::create_message_queue(rdram, kTimerQueue, 0x80169F70, 10);
    guestos::create_message_queue(rdram, kViQueue, 0x80169D68, 40);
    guestos::create_message_queue(rdram, kFrameQueue, 0x80169ED0, 10);
    uint8_t pattern = 0;
    guestos::init_controllers(rdram, &pattern, 0x802AECD0);
    zrv::mem_bu(rdram, 0x802AECF8) = pattern;
    func_800832E8(rdram, ctx);
    for (uint32_t p = 0; p < 2; ++p) {
        set_float(rdram, 0x802AED10 + 4 * p, 0.125f);
        set_float(rdram, 0x802AED18 + 8 * p, 0.5f);
        set_float(rdram, 0x802AED1C + 8 * p, 0.5f);
    }
    guestos::set_event_message(guestos::kEventSi, kContQueue, 0);
    // A video mode (only its control word and width matter here) and a
    // framebuffer, so that retraces reach the game.
    for (uint32_t i = 0; i < guestos::vi_mode_field::size; i += 4) zrv::mem_w(rdram, kViMode + i) = 0;
    zrv::mem_w(rdram, kViMode + guestos::vi_mode_field::control) = 0x311E;
    zrv::mem_w(rdram, kViMode + guestos::vi_mode_field::width) = 320;
    guestos::set_vi_mode(rdram, kViMode);
    guestos::set_next_framebuffer(0x80396540);
    guestos::set_vi_event(kViQueue, 3, 1);
    guestos::create_thread(rdram, 0x802AB988, 4, kSchedulerEntry, 0, 0x802AC738, 90);
    guestos::start_thread(rdram, 0x802AB988);
    guestos::create_thread(rdram, 0x802AD970, 7, 0x80083CA4, 0, 0x802AE320, 70);
    guestos::start_thread(rdram, 0x802AD970);
    guestos::create_thread(rdram, 0x802AE320, 8, 0x80083BE0, 0, 0x802AECD0, 85);
    guestos::start_thread(rdram, 0x802AE320);
    std::printf("[game] players %d, ports %d %d\n", zrv::mem_w(rdram, 0x802AEDD0), zrv::mem_w(rdram, 0x802AEDD8),
                zrv::mem_w(rdram, 0x802AEDDC));

    for (uint32_t frame = 1;; ++frame) {
        receive(rdram, kFrameQueue);
        func_80083370(rdram, ctx);
        for (uint32_t p = 0; p < 2; ++p) {
            const uint32_t events = uint32_t(zrv::mem_w(rdram, 0x802AEDE8 + 4 * p)) & 0xFFFF;
            if (events != 0) {
                std::printf("[game] P%u press %04X at VI %u\n", p + 1, events, host::get_vi_count());
                ctx->r4 = p;
                ctx->r5 = events;
                func_800832A0(rdram, ctx);
            }
        }
        if (frame % 30 == 0) {
            const uint64_t delay = zrv::load_u64(rdram, 0x802AED98);
            std::printf("[game] delay %llu us\n", (unsigned long long)(delay * 1000000 / rate));
        }
        std::fflush(stdout);
    }
}

extern "C" void input_game_idle(uint8_t* rdram, zrv_context*) {
    guestos::create_thread(rdram, 0x802AA3F0, 2, kMainEntry, 0, 0x802AB1A0, 10);
    guestos::start_thread(rdram, 0x802AA3F0);
    pause_self(rdram);
}

extern "C" void input_game_entry(uint8_t* rdram, zrv_context*) {
    guestos::create_thread(rdram, 0x802578C0, 1, kIdleEntry, 0, 0x802AA3F0, 0);
    guestos::start_thread(rdram, 0x802578C0);
}

zrv::overlays::FuncEntry g_funcs[] = {
    {input_game_entry, kEntry - kCodeStart, 0x100},
    {input_game_idle, kIdleEntry - kCodeStart, 0x100},
    {input_game_main, kMainEntry - kCodeStart, 0x100},
    {input_game_scheduler, kSchedulerEntry - kCodeStart, 0x100},
    {func_80083BE0, 0x80083BE0 - kCodeStart, 0xC4},
    {func_80083CA4, 0x80083CA4 - kCodeStart, 0x74},
};
void register_sections() {
    test_game::register_main_section(g_funcs, 0x100000);
}

}  // namespace

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        make_rom(), {kInternalName, "Game Input Test", kGameId, "inputtest", ""}, input_game_entry, register_sections);
    g.entry.save_type = zrv::SaveType::None;
    return host::program_main(argc, argv, g);
}
