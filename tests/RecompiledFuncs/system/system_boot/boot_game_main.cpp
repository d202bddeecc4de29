// The system-layer boot program: the host's real entry and runtime with the
// game's entry, boot, frame scheduler, DMA queue, controller threads and
// kept library routines, and the real audio start-up (no banks are loaded,
// so audio stays off). The main loop is a stand-in: it reads a block by
// DMA, loads a file and an overlay through the game's loaders, reports the
// threads and then builds an empty frame whenever a buffer is prepared,
// reporting how far the controller reads have come.
#include <cstdio>

#include "boot_game.h"
#include "empty_frames.h"
#include "test_game_program.h"
#include "host/program.h"
#include "recompiled/funcs.h"

namespace {

// Loads through the game's loader: the bytes at the destination are the
// ROM's, the 16 bytes on either side keep their fill.
bool loaded_exactly(uint8_t* rdram, zrv_context* ctx, zrv_func_t* loader, uint32_t index, uint32_t dest,
                    uint32_t size, uint8_t (*byte)(uint32_t)) {
    for (uint32_t i = 0; i < size + 32; ++i) {
        MEM_B(S32(i), S32(dest - 16)) = S32(0xEE);
    }
    ctx->r4 = S32(index);
    ctx->r5 = 0;
    loader(rdram, ctx);
    bool same = true;
    for (uint32_t i = 0; i < size + 32; ++i) {
        const uint8_t want = i < 16 || i >= size + 16 ? 0xEE : byte(i - 16);
        same = same && MEM_BU(S32(i), S32(dest - 16)) == want;
    }
    return same;
}

void report_thread(uint8_t* rdram, uint32_t record) {
    std::printf("[boot] thread %d priority %d queue 0x%08X\n", MEM_W(0x14, S32(record)), MEM_W(0x04, S32(record)),
                U32(MEM_W(0x08, S32(record))));
}

}  // namespace

ZRV_FUNC void func_80013EB8(uint8_t* rdram, zrv_context* ctx) {
    std::printf("[boot] main loop, a0 %d\n", S32(ctx->r4));
    ctx->r4 = S32(boot_game::kDataOffset);
    ctx->r5 = S32(boot_game::kDataRam);
    ctx->r6 = S32(boot_game::kDataSize);
    ctx->r7 = 0;
    func_80082EE0(rdram, ctx);
    bool same = true;
    for (uint32_t i = 0; i < boot_game::kDataSize; ++i) {
        same = same && MEM_BU(int32_t(i), S32(boot_game::kDataRam)) == boot_game::data_byte(i);
    }
    std::printf("[boot] dma %s\n", same ? "ok" : "mismatch");
    // File 0 to the top of side 0's area, overlay 0 to its address (the
    // tables are game data).
    MEM_W(0, S32(0x800A270C)) = S32(boot_game::kFileOffset);
    MEM_W(4, S32(0x800A270C)) = S32(boot_game::kFileOffset + boot_game::kFileSize);
    MEM_W(0, S32(0x800A27D4)) = S32(boot_game::kOverlayOffset);
    MEM_W(4, S32(0x800A27D4)) = S32(boot_game::kOverlayOffset + boot_game::kOverlaySize);
    MEM_W(8, S32(0x800A27D4)) = S32(boot_game::kOverlayRam);
    const uint32_t file_dest = (0x80326060u - boot_game::kFileSize) & ~7u;
    std::printf("[boot] file %s\n", loaded_exactly(rdram, ctx, func_80006138, 0, file_dest, boot_game::kFileSize,
                                                   boot_game::file_byte) && U32(ctx->r2) == file_dest
                                        ? "ok"
                                        : "mismatch");
    std::printf("[boot] overlay %s\n", loaded_exactly(rdram, ctx, func_800061DC, 0, boot_game::kOverlayRam,
                                                      boot_game::kOverlaySize, boot_game::overlay_byte)
                                           ? "ok"
                                           : "mismatch");
    for (uint32_t t : {0x802578C0u, 0x802AA3F0u, 0x802AC750u, 0x802AB988u, 0x802AD970u, 0x802AE320u}) {
        report_thread(rdram, t);
    }
    std::fflush(stdout);
    int32_t reads_left = 60;
    uint32_t reads = 0;
    for (uint32_t frame = 1;; ++frame) {
        boot_game::submit_empty_frame(rdram, ctx);
        // Each timer-paced read counts down the reads before the next query.
        if (MEM_W(0, S32(0x802AED28)) != reads_left) {
            reads_left = MEM_W(0, S32(0x802AED28));
            ++reads;
        }
        if (frame == 1 || frame % 60 == 0) {
            std::printf("[boot] frame %u submitted at retrace %u, %u controller reads\n", frame,
                        U32(MEM_W(0, S32(0x80169C5C))), reads);
            std::fflush(stdout);
        }
    }
}

int main(int argc, char** argv) {
    host::GameRegistration g = test_game::registration(
        boot_game::make_rom(),
        {boot_game::kInternalName, "System Layer Boot", boot_game::kGameId, boot_game::kShortId, ""}, func_80001000,
        boot_game::register_function_table);
    return host::program_main(argc, argv, g);
}
