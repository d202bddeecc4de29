// The program for the synthetic test game: the host's real entry with a
// registration of its own. Its entry creates an idle thread, which creates
// the main thread; the main thread exchanges messages with a third thread,
// reads the ROM through DMA, writes a save, runs an audio task, queues a
// sound buffer and then submits a display list every retrace, reading
// controller 0 each frame, exchanging inputs with an online partner when a
// session runs. Built with SYNTHETIC_SCHEDULED_PAD it also
// drives a virtual pad on its test's schedule; built with
// SYNTHETIC_SCRIPTED_DISPLAY_LIST its display list draws a picture the
// renderer knows how to read, into the image a full video mode shows.
#include <cstdio>

#include "guestos/audio.h"
#include "guestos/events.h"
#include "guestos/input.h"
#include "guestos/message_queue.h"
#include "guestos/threads.h"
#include "hooks/hook_points.h"
#include "host/host_callbacks.h"
#include "host/program.h"
#include "synthetic_game.h"
#include "test_game_program.h"
#include "guestmem/guest_memory.h"
#include "zrv/overlays.h"
#include "zrv/pi.h"
#ifdef SYNTHETIC_SCHEDULED_PAD
#include "scheduled_pad.h"
#endif
#ifdef SYNTHETIC_SCRIPTED_DISPLAY_LIST
#include "scripted_display_list.h"
#endif

namespace {

// Drives the emulated OS from host functions that run as guest threads and share fixed addresses
// in guest RAM. Control passes from main() to the host program, then through synthetic_entry and
// synthetic_idle to synthetic_main, which sets up the queues before it starts synthetic_ping. From
// there each asynchronous step is paired with a blocking receive on its own queue, so a completion
// that never arrives stops the run at that step and the later "[game]" lines are not printed.
constexpr uint32_t kIdleThread = 0x80210000, kMainThread = 0x80210100, kPingThread = 0x80210200;
constexpr uint32_t kQueueA = 0x80200000, kQueueB = 0x80200020, kQueueDma = 0x80200040, kQueueSp = 0x80200060,
                   kQueueDp = 0x80200080, kQueueVi = 0x802000A0;
constexpr uint32_t kMsgOut = 0x80200300, kViMode = 0x80200500;
constexpr uint32_t kDmaBuffer = 0x80220000, kSaveBuffer = 0x80221000;
constexpr uint32_t kGfxTask = 0x80230000, kAudioTask = 0x80230040;
constexpr uint32_t kSoundBuffer = 0x80240000, kSoundBytes = 0x400;
constexpr uint32_t kDisplayList = 0x80260000, kVertices = 0x80261000;

// Blocks until mq has a message. Both the main and the ping thread receive through the one kMsgOut
// word, so the value is read back straight after the call.
uint32_t receive(uint8_t* rdram, uint32_t mq) {
    guestos::receive_message(rdram, mq, kMsgOut, guestos::kMesgBlock);
    return uint32_t(zrv::mem_w(rdram, kMsgOut));
}

// Message storage sits 0x1000 above the queue, so kQueueB at 0x80200020 keeps its messages at
// 0x80201020. Queues are 0x20 apart, which leaves room for eight four-byte messages; a larger
// count would run into the next queue's storage.
void make_queue(uint8_t* rdram, uint32_t mq, int32_t count) {
    guestos::create_message_queue(rdram, mq, mq + 0x1000, count);
}

// Clears all 64 bytes first, so fields not set here read as zero and any earlier change to the
// task is lost.
void write_task(uint8_t* rdram, uint32_t at, uint32_t type, uint32_t data_ptr, uint32_t data_size) {
    for (uint32_t i = 0; i < 64; i += 4) zrv::mem_w(rdram, at + i) = 0;
    zrv::mem_w(rdram, at + 0x00) = int32_t(type);
    zrv::mem_w(rdram, at + 0x10) = int32_t(0x80270000);
    zrv::mem_w(rdram, at + 0x18) = int32_t(0x80270100);
    zrv::mem_w(rdram, at + 0x30) = int32_t(data_ptr);
    zrv::mem_w(rdram, at + 0x34) = int32_t(data_size);
}

// One triangle: a vertex load of three vertices into slots 0-2, then it.
void write_display_list(uint8_t* rdram) {
    const int16_t verts[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    for (uint32_t v = 0; v < 3; ++v) {
        for (uint32_t c = 0; c < 3; ++c) {
            // A vertex takes 16 bytes; only its first three halfwords, the position, are written.
            zrv::mem_hu(rdram, kVertices + 16 * v + 2 * c) = uint16_t(verts[v][c]);
        }
    }
    // The load word holds the count 3 and the end slot doubled (3 * 2 = 6); the triangle word
    // holds slots 0, 1, 2 doubled as 00, 02, 04. The last pair ends the list.
    const uint32_t words[] = {0x01003006, kVertices, 0x05000204, 0, 0xDF000000, 0};
    for (uint32_t i = 0; i < 6; ++i) zrv::mem_w(rdram, kDisplayList + 4 * i) = int32_t(words[i]);
}

extern "C" void synthetic_ping(uint8_t* rdram, zrv_context*) {
    for (;;) {
        // Replies with the number plus 100, so 1 comes back as 101.
        uint32_t m = receive(rdram, kQueueA);
        guestos::send_message(rdram, kQueueB, m + 100, guestos::kMesgBlock);
    }
}

extern "C" void synthetic_main(uint8_t* rdram, zrv_context*) {
    // The queues must exist before the ping thread starts, because its first act is to wait on
    // kQueueA.
    for (uint32_t q : {kQueueA, kQueueB, kQueueSp, kQueueDp}) make_queue(rdram, q, 4);
    // One slot is enough: each DMA is received before the next one starts.
    make_queue(rdram, kQueueDma, 1);
    make_queue(rdram, kQueueVi, 8);
    // 0x80001300 is the section base 0x80001000 plus synthetic_ping's offset in g_funcs.
    guestos::create_thread(rdram, kPingThread, 3, 0x80001300, 0, 0x80380000, 20);
    guestos::start_thread(rdram, kPingThread);
    for (uint32_t k = 1; k <= 3; ++k) {
        guestos::send_message(rdram, kQueueA, k, guestos::kMesgBlock);
        std::printf("[game] ping %u -> %u\n", k, receive(rdram, kQueueB));
    }

    zrv::do_dma(rdram, kQueueDma, kDmaBuffer, zrv::kRomRegionStart + synthetic::kDataOffset, synthetic::kDataSize, 0);
    // The buffer may be compared only after the completion message has arrived.
    receive(rdram, kQueueDma);
    bool same = true;
    for (uint32_t i = 0; i < synthetic::kDataSize; ++i) {
        same = same && zrv::mem_bu(rdram, kDmaBuffer + i) == synthetic::data_byte(i);
    }
    std::printf("[game] dma %s\n", same ? "ok" : "mismatch");

    for (uint32_t i = 0; i < synthetic::kSaveBytes; ++i) zrv::mem_bu(rdram, kSaveBuffer + i) = synthetic::save_byte(i);
    // The last argument gives the direction: 1 writes RAM out to the save, where the ROM read
    // above passes 0.
    zrv::do_dma(rdram, kQueueDma, kSaveBuffer, zrv::kSaveRegionStart, synthetic::kSaveBytes, 1);
    receive(rdram, kQueueDma);
    std::printf("[game] save written\n");

    // Both events are bound before any task is submitted, since the waits below depend on their
    // messages.
    guestos::set_event_message(guestos::kEventSp, kQueueSp, 1);
    guestos::set_event_message(guestos::kEventDp, kQueueDp, 2);
    write_task(rdram, kAudioTask, guestos::kAudioTask, 0x80250000, 0x10);
    guestos::submit_rsp_task(rdram, kAudioTask);
    receive(rdram, kQueueSp);
    // Word n holds n in its upper half and 2n in its lower, so n = 3 gives 0x00030006. The last, n
    // = 255, gives 0x00FF01FE, so the lower half never carries into the upper.
    for (uint32_t i = 0; i < kSoundBytes; i += 4) zrv::mem_w(rdram, kSoundBuffer + i) = int32_t(0x00010002u * (i / 4));
    guestos::queue_audio_buffer(rdram, kSoundBuffer, kSoundBytes);
    std::printf("[game] audio queued\n");

    uint8_t pattern = 0;
    guestos::init_controllers(rdram, &pattern, 0x80200400);
    write_display_list(rdram);
    // 0x18 bytes are the six words of the display list.
    write_task(rdram, kGfxTask, guestos::kGraphicsTask, kDisplayList, 0x18);
    // A video mode of its own (only its control word matters here).
    for (uint32_t i = 0; i < guestos::vi_mode_field::size; i += 4) zrv::mem_w(rdram, kViMode + i) = 0;
    zrv::mem_w(rdram, kViMode + guestos::vi_mode_field::control) = 0x311E;
    zrv::mem_w(rdram, kViMode + guestos::vi_mode_field::width) = 320;
#ifdef SYNTHETIC_SCRIPTED_DISPLAY_LIST
    scripted_display_list::write(rdram);
    // Has to follow write_task, which would clear these pointers; the task type and data size set
    // there stay in force.
    zrv::mem_w(rdram, kGfxTask + 0x10) = int32_t(scripted_display_list::kText);
    zrv::mem_w(rdram, kGfxTask + 0x18) = int32_t(scripted_display_list::kData);
    zrv::mem_w(rdram, kGfxTask + 0x30) = int32_t(scripted_display_list::kList);
    for (uint32_t i = 0; i < guestos::vi_mode_field::size; i += 4) {
        zrv::mem_w(rdram, kViMode + i) = int32_t(scripted_display_list::kVideoMode[i / 4]);
    }
#endif
    guestos::set_vi_mode(rdram, kViMode);
    guestos::set_next_framebuffer(0x80400000);
    // Asks for message 3 on every retrace, which paces the frame loop.
    guestos::set_vi_event(kQueueVi, 3, 1);
    bool reported_a = false;
    for (uint32_t frame = 0;; ++frame) {
        receive(rdram, kQueueVi);
        guestos::submit_rsp_task(rdram, kGfxTask);
        // Both completions are taken before the loop goes round, so the same task is not submitted
        // again while still in progress and neither queue fills up.
        receive(rdram, kQueueSp);
        receive(rdram, kQueueDp);
        online_exchange_inputs(rdram);  // a no-op unless a session runs
        guestos::start_controller_read();
        guestos::ControllerReadRecord pads[4];
        guestos::get_controller_read_data(pads);
        // 0x8000 is the A button; reported_a keeps the line to a single print however long it is
        // held.
        if (!reported_a && (pads[0].buttons & 0x8000)) {
            reported_a = true;
            std::printf("[game] A held at VI %u\n", host::get_vi_count());
        }
        if (frame == 0) {
            std::printf("[game] first frame, controllers 0x%02X\n", pattern);
        }
    }
}

// Runs at priority 1, below the main thread's 10 and the ping thread's 20.
extern "C" void synthetic_idle(uint8_t* rdram, zrv_context*) {
    guestos::create_thread(rdram, kMainThread, 2, 0x80001200, 0, 0x80300000, 10);
    guestos::start_thread(rdram, kMainThread);
    pause_self(rdram);
}

extern "C" void synthetic_entry(uint8_t* rdram, zrv_context*) {
    std::printf("[game] entry\n");
    guestos::create_thread(rdram, kIdleThread, 1, 0x80001100, 0, 0x80280000, 1);
    guestos::start_thread(rdram, kIdleThread);
}

// Produces no sound: it prints the address and reports a normal end, leaving guest memory
// untouched.
zrv::rsp::RspExitReason synthetic_audio_ucode(uint8_t*, uint32_t ucode) {
    std::printf("[game] audio ucode 0x%08X\n", ucode);
    return zrv::rsp::RspExitReason::NormalEnd;
}

// Offsets count from 0x80001000, so they must agree with the addresses given to create_thread, and
// synthetic_entry must stay at 0 to match the registered entry point. The section keeps a pointer
// to this table, so it has static storage.
zrv::overlays::FuncEntry g_funcs[] = {
    {synthetic_entry, 0x000, 0x100},
    {synthetic_idle, 0x100, 0x100},
    {synthetic_main, 0x200, 0x100},
    {synthetic_ping, 0x300, 0x100},
};
void register_sections() {
    // From ROM 0x1000 this size reaches 0x101000, exactly where the DMA data block begins.
    test_game::register_main_section(g_funcs, 0x100000);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SYNTHETIC_SCHEDULED_PAD
    scheduled_pad::start();
#endif
#ifdef SYNTHETIC_SCRIPTED_DISPLAY_LIST
    scripted_display_list::registerMicrocode();
#endif
    host::GameRegistration g = test_game::registration(synthetic::make_rom(),
                                {synthetic::kInternalName, "Synthetic Test Game", synthetic::kGameId,
                                 synthetic::kShortId, synthetic::kSha1},
                                synthetic_entry, register_sections);
    g.audio_microcode = synthetic_audio_ucode;
#ifdef SYNTHETIC_UNHASHED
    // Overrides the hash that registration() computed from the image, marking it as unknown.
    g.entry.rom_hash = 0;
    g.rom_hash_known = false;
#endif
    return host::program_main(argc, argv, g);
}
