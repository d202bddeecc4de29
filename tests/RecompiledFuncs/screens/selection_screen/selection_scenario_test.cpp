// A mode-0 selection screen from its entry to its return on the real
// scheduler and process fibers with the whole of the translated game code:
// a six-cell grid, both sides' selectors steered by scripted buttons, each
// moving once and confirming. Only the sound driver and the ROM bytes are
// fixtures; the data blocks of the previews are all taken, so the previews
// stay empty. Both choices are kept, the game state is 13, no process of
// the screen is left and every object and palette reference is accounted.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "call.h"
#include "game_memory.h"
#include "hooks/overlay_table.h"
#include "recompiled/function_table.h"
#include "recompiled/funcs.h"
#include "records.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;

namespace {

constexpr uint32_t kRomBase = 0x10000000;
std::vector<uint8_t> g_rom;
std::vector<uint32_t> g_sounds;
int g_voice_polls = 0;
uint32_t g_refs_after_reset = 0;
uint32_t g_free_after_reset = 0;

constexpr uint32_t kSlots = 0x8015D9F8;

uint32_t palette_references(uint8_t* rdram) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < 94; ++i) n += uint32_t(zrv::mem_h(rdram, kSlots + 8 * i + 4));
    return n;
}
uint32_t free_objects(uint8_t* rdram) {
    uint32_t n = 0;
    for (uint32_t o = zrv::mem_wu(rdram, 0x80156A68); o != 0 && n < 1000; o = zrv::mem_wu(rdram, o)) ++n;
    return n;
}

}  // namespace

extern "C" {
void __real_func_8006D380(uint8_t*, zrv_context*);

// The cartridge: bytes of the ROM fixture copied into place.
void __wrap_func_80082EE0(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t rom = uint32_t(ctx->r4) - kRomBase, ram = uint32_t(ctx->r5), n = uint32_t(ctx->r6);
    for (uint32_t i = 0; i < n && rom + i < g_rom.size(); ++i) zrv::mem_bu(rdram, ram + i) = g_rom[rom + i];
}
// The sound driver: starts recorded; a voice plays for two polls.
void __wrap_func_8008AA50(uint8_t*, zrv_context* ctx) {
    g_sounds.push_back(uint32_t(ctx->r4));
    g_voice_polls = 2;
    ctx->r2 = 1;
}
void __wrap_func_8008AAA0(uint8_t*, zrv_context* ctx) {
    ctx->r2 = g_voice_polls > 0 ? 3 : 1;
    if (g_voice_polls > 0) --g_voice_polls;
}
void __wrap_func_8008AA30(uint8_t*, zrv_context*) {}
void __wrap_func_8008AC9C(uint8_t*, zrv_context*) {}
void __wrap_func_8008B048(uint8_t*, zrv_context*) {}
void __wrap_func_8008B570(uint8_t*, zrv_context*) {}
void __wrap_func_8008B7B0(uint8_t*, zrv_context*) {}
void __wrap_func_8008B9FC(uint8_t*, zrv_context*) {}
void __wrap_func_8008C520(uint8_t*, zrv_context*) {}
void __wrap_func_8008CC1C(uint8_t*, zrv_context*) {}

// The display reset, observed: the counts it leaves are the screen's start.
void __wrap_func_8006D380(uint8_t* rdram, zrv_context* ctx) {
    __real_func_8006D380(rdram, ctx);
    g_refs_after_reset = palette_references(rdram);
    g_free_after_reset = free_objects(rdram);
}
}

namespace {

constexpr uint32_t kScreenRoutine = 0x80410100;
constexpr uint32_t kSceneRoutine = 0x80410200;
constexpr uint32_t kJoinRoutine = 0x80410300;
constexpr uint32_t kReturned = 0x80411F00;
constexpr uint32_t kPalette = 0x80412000;      // a palette resource
constexpr uint32_t kCellFrame = 0x80412100;    // the cells' frame record
constexpr uint32_t kMarkFrame = 0x80412200;    // the cursor marks' frame record
constexpr uint32_t kCycle = 0x80412300;        // the palette cyclers' record
constexpr uint32_t kStarts = 0x80412400;       // the selectors' start records
constexpr uint32_t kGlyphs = 0x80412500;
constexpr uint32_t kLayerEnd = 0x80412600;
constexpr uint32_t kSceneOut = 0x80412700;
constexpr uint32_t kDescriptor = 0x803F63C8;
constexpr uint32_t kButtons1 = 0x8014C376, kButtons2 = 0x8014C374;
constexpr uint16_t kConfirm = 0x0080;

}  // namespace

// The scene's own set-up routine: two scene objects in the lists that the
// screen's process 10 slides, and the eight data blocks taken.
ZRV_FUNC void scene_routine(uint8_t* rdram, zrv_context* ctx) {
    for (uint32_t list : {0x80156AC0u, 0x80156AB8u}) {
        func_80001208(rdram, ctx);
        const uint32_t o = uint32_t(ctx->r2);
        zrv::mem_h(rdram, o + 0x14) = 100;
        ctx->r4 = sx(o);
        ctx->r5 = sx(list);
        func_8000126C(rdram, ctx);
    }
    for (uint32_t v = 100; v < 108; ++v) {
        ctx->r4 = v;
        ctx->r5 = 0;
        func_8000F52C(rdram, ctx);
    }
}

// A player's process that joins the screen for player 2.
ZRV_FUNC void join_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = sx(0x80169BD0);
    func_800063A8(rdram, ctx);
}

// Process 7: the screen, then a mark that it returned.
ZRV_FUNC void screen_routine(uint8_t* rdram, zrv_context* ctx) {
    func_80006720(rdram, ctx);
    zrv::mem_wu(rdram, kReturned) = 1;
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

namespace {

void rom_file(GameMemory& m, uint32_t table_entry, uint32_t dest_field, uint32_t dest, const std::vector<uint8_t>& bytes) {
    const uint32_t at = uint32_t(g_rom.size());
    g_rom.insert(g_rom.end(), bytes.begin(), bytes.end());
    m.w(table_entry) = kRomBase + at;
    m.w(table_entry + 4) = kRomBase + at + uint32_t(bytes.size());
    if (dest_field != 0) m.w(dest_field) = dest;
}

// A frame record as bytes: image, height, width, palette.
std::vector<uint8_t> frame_bytes(uint32_t image, uint16_t h, uint16_t w, uint32_t palette) {
    std::vector<uint8_t> b(16, 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i)); };
    put32(0, image);
    b[4] = uint8_t(h >> 8); b[5] = uint8_t(h);
    b[6] = uint8_t(w >> 8); b[7] = uint8_t(w);
    put32(12, palette);
    return b;
}

void lay_out(GameMemory& m) {
    g_rom.assign(16, 0);
    // The ROM: overlay 12 holds the logo's frame, overlay 8 the cursor's.
    rom_file(m, 0x800A27D4 + 24 * 12, 0x800A27D4 + 24 * 12 + 8, 0x803E1540,
             frame_bytes(0x80420000, 40, 160, kPalette));
    rom_file(m, 0x800A27D4 + 24 * 8, 0x800A27D4 + 24 * 8 + 8, 0x803F4050,
             frame_bytes(0x80420100, 10, 12, kPalette));
    // Data blocks of values 100..107: empty files, each its own block.
    for (uint32_t v = 0; v < 108; ++v) m.bu(0x800A3770 + v) = uint8_t(v + 1);

    // Sounds: both tables with plain entries.
    m.w(0x800A1CE0) = 0x800A1AA8 + 2 * 200;
    m.w(0x800A1CE4) = 0x800A1C20 + 2 * 32;
    for (uint32_t i = 0; i < 32; ++i) m.hu(0x800A1C20 + 2 * i) = uint16_t(500 + i);
    for (uint32_t i = 0; i < 100; ++i) m.hu(0x800A1AA8 + 2 * i) = uint16_t(i);
    m.hu(0x801B3D08) = 0;

    // The scene: colour and view kept, the set-up routine, no entries, no
    // background; no layer.
    m.hu(kDescriptor) = 444;
    m.h(kDescriptor + 6) = -2;
    m.w(kDescriptor + 12) = kSceneRoutine;
    m.w(kDescriptor + 24) = kSceneOut;
    m.w(kDescriptor + 28) = 0xFFFF;
    m.w(kDescriptor + 32) = 0;
    m.bu(0x800A2260 + 44) = 0xFF;
    m.bu(0x80257668) = 0xFF;
    m.w(0x800A3280 + 16) = kLayerEnd;
    m.w(kLayerEnd) = 0xFFFFFFFF;

    // The grid: 3 x 2 cells of values 0..5; moves within it, edges around.
    m.w(kCellFrame) = 0x80420200;
    m.hu(kCellFrame + 4) = 30;
    m.hu(kCellFrame + 6) = 28;
    m.w(kCellFrame + 12) = kPalette;
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t e = 0x800A2940 + 12 * i;
        m.w(e) = kCellFrame;
        m.h(e + 4) = int16_t(57 + 34 * (i % 3));
        m.h(e + 6) = int16_t(14 + 45 * (i / 3));
        m.hu(e + 8) = uint16_t(i);
        m.hu(0x800A2DCC + 2 * i) = uint16_t(i >= 3 ? i - 3 : i);  // up
        m.hu(0x800A2E04 + 2 * i) = uint16_t(i < 3 ? i + 3 : i);   // down
        m.hu(0x800A2E3C + 2 * i) = uint16_t(i % 3 ? i - 1 : i);   // left
        m.hu(0x800A2E74 + 2 * i) = uint16_t(i % 3 < 2 ? i + 1 : i);  // right
        m.w(0x800A2EAC + 4 * i) = kPalette;
        m.h(0x800A2CB4 + 4 * i) = int16_t(-50 + 34 * (i % 3));
        m.h(0x800A2CB4 + 4 * i + 2) = int16_t(-60 + 45 * (i / 3));
    }
    m.w(0x800A2940 + 12 * 6) = 0;
    const uint16_t edges[4][4] = {{0, 1, 2, 0xFFFF}, {3, 4, 5, 0xFFFF}, {0, 3, 0xFFFF, 0}, {2, 5, 0xFFFF, 0}};
    const uint32_t edge_lists[4] = {0x800A2D94, 0x800A2DA4, 0x800A2DB4, 0x800A2DC0};
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t i = 0; i < 4; ++i) m.hu(edge_lists[k] + 2 * i) = edges[k][i];
    }
    for (uint32_t i = 0; i < 14; ++i) {
        m.hu(0x800A2D24 + 8 * i) = uint16_t(50 + i);
        m.hu(0x800A2D24 + 8 * i + 2) = 10;
        m.hu(0x800A2D24 + 8 * i + 4) = 34;
        m.hu(0x800A2D24 + 8 * i + 6) = 2;
    }

    // The selectors: player 1 from cell 0, player 2 from cell 2.
    m.w(kCycle) = 0x800B8E7C;
    m.hu(kCycle + 4) = 4;
    m.hu(kCycle + 6) = 0x1234;
    m.hu(kCycle + 8) = 0;
    m.w(0x800A1890) = kGlyphs;
    write_frame(m, kMarkFrame, {0x80420300, 8, 8, 0, 0, kPalette});
    m.w(kGlyphs + 60 + 4) = kMarkFrame;
    m.w(kGlyphs + 60 + 8) = kMarkFrame;
    for (uint32_t side = 0; side < 2; ++side) {
        const uint32_t e = side == 0 ? 0x800A2AAC : 0x800A2ADC;
        const uint32_t start = kStarts + 16 * side;
        m.h(start + 4) = int16_t(side == 0 ? 0 : 2);
        m.h(start + 6) = 0;
        m.hu(start + 8) = uint16_t(side == 0 ? 0 : 2);
        m.w(e + 0x04) = kCycle;
        m.w(e + 0x08) = side == 0 ? kButtons1 : kButtons2;
        m.w(e + 0x0C) = side == 0 ? 0x8016997C : 0x80169C20;
        m.w(e + 0x10) = 0;
        m.w(e + 0x14) = 0x80008258;
        m.w(e + 0x18) = start;
        m.hu(e + 0x1C) = kConfirm;
        m.w(e + 0x20) = kPalette;
        m.hu(e + 0x24) = uint16_t(0x811 + side);
        m.hu(e + 0x26) = 20;
        m.hu(e + 0x28) = uint16_t(0x802 + side);
        m.hu(e + 0x2A) = uint16_t(side == 0 ? 40 : 240);
        m.hu(e + 0x2C) = 60;
        m.h(e + 0x2E) = 0;
    }
    m.hu(0x800A2F0E + 2 * 13) = 1;
    m.hu(0x800A2F0E + 2 * 14) = 2;

    // Mode 0, both sides in.
    m.hu(0x8015D610) = 0;
    m.hu(0x80169938) = 1;
    m.hu(0x80169BD0) = 1;
    m.h(0x8015D6D8) = 0;
}

uint32_t record_of(GameMemory& m, uint16_t kind) {
    for (uint32_t r : m.list(0x8014C324, 200)) {
        if (m.hu(r + 0x40C) == kind) return r;
    }
    return 0;
}

int count_kinds(SchedulerRunner& run, std::initializer_list<uint16_t> kinds) {
    int n = 0;
    for (uint16_t k : kinds) n += run.count(k);
    return n;
}

void register_game() {
    static bool done = false;
    if (!done) {
        hooks::overlays::register_overlay_sections(recompiled::function_lists());
        zrv::overlays::init_overlays();
        zrv::overlays::load_overlays(0x1000, int32_t(0x80001000), 0x100000);
        done = true;
    }
}

// The screen from its entry to its return. With `join`, player 2 is out at
// the start and joins once player 1's selector waits for input.
void run_screen(bool join) {
    g_sounds.clear();
    GameMemory m;
    SchedulerRunner run(m);
    // The state a previous screen leaves: palette cache, image slots and
    // the object pool reset.
    run.caller().call(func_800029EC);
    run.caller().call(func_80080330);
    run.caller().call(func_8006D380);
    lay_out(m);
    if (join) m.hu(0x80169BD0) = 0;
    zrv::overlays::add_loaded_function(int32_t(kSceneRoutine), scene_routine);
    zrv::overlays::add_loaded_function(int32_t(kJoinRoutine), join_routine);
    const uint32_t screen = run.start(7, kScreenRoutine, screen_routine);
    ASSERT_NE(screen, 0u);

    int selecting = 0;
    int joined = 0;
    bool previews_seen = false;
    for (int passes = 0; passes < 4000 && m.w(kReturned) == 0; ++passes) {
        // Once the selectors wait for input: a move each, then the confirms.
        const uint32_t s1 = record_of(m, 13), s2 = record_of(m, 14);
        if (join && joined == 0 && s1 != 0 && m.hu(s1 + 0x414) == 14) {
            EXPECT_EQ(s2, 0u);
            joined = passes;
            run.start(30, kJoinRoutine, join_routine);
        }
        if (joined != 0 && passes == joined + 10) {
            // The join restarted only the missing selector, with 320 more steps.
            EXPECT_EQ(run.count(13), 1);
            EXPECT_EQ(run.count(14), 1);
            EXPECT_EQ(record_of(m, 13), s1);
            EXPECT_EQ(m.hu(0x80169BD0), 3);
            EXPECT_GE(m.w(screen + 0x444), 316u);
            EXPECT_EQ(run.count(30), 0);
        }
        if (selecting == 0 && s1 != 0 && s2 != 0 && m.hu(s1 + 0x414) == 14 && m.hu(s2 + 0x414) == 14) {
            selecting = passes;
        }
        uint16_t b1 = 0, b2 = 0;
        if (selecting != 0) {
            const int t = passes - selecting;
            if (t >= 40 && t < 43) { b1 = 0x2000; b2 = 0x4000; }
            if (t >= 70 && t < 73) { b1 = kConfirm; }
            if (t >= 110 && t < 113) { b2 = kConfirm; }
        }
        m.hu(kButtons1) = b1;
        m.hu(kButtons2) = b2;
        previews_seen = previews_seen || (run.count(0x802) == 1 && run.count(0x803) == 1);
        run.pass();
        run.caller().call(func_80002F10);  // the main loop's palette uploads
    }
    ASSERT_EQ(m.w(kReturned), 1u) << "the screen did not return";
    EXPECT_NE(selecting, 0);
    EXPECT_EQ(joined != 0, join);
    EXPECT_TRUE(previews_seen);
    EXPECT_EQ(m.hu(0x8016997C), 1);  // right from cell 0
    EXPECT_EQ(m.hu(0x80169C20), 5);  // down from cell 2
    EXPECT_EQ(m.hu(0x80169924), 13);
    EXPECT_EQ(m.hu(0x80169938), 1);
    EXPECT_EQ(m.hu(0x80169BD0), 1);
    EXPECT_EQ(m.hu(0x800FA612), 0);
    // Process 10 slid the scene objects back (2 pixels past their places).
    EXPECT_EQ(m.h(m.w(0x80156AC0) + 0x14), 102);
    EXPECT_EQ(m.h(m.w(0x80156AB8) + 0x14), 98);
    // Both choices announced, in the order of the confirms.
    std::vector<uint32_t> voices;
    for (uint32_t v : g_sounds) {
        if (v >= 500) voices.push_back(v);
    }
    EXPECT_EQ(voices, (std::vector<uint32_t>{501, 505}));
    // Only the screen's process is left.
    EXPECT_EQ(count_kinds(run, {13, 14, 15, 16, 17, 18, 0x802, 0x803, 264, 256, 10, 12, 30}), 0);
    EXPECT_TRUE(run.active(screen));
    EXPECT_EQ(m.list(0x8014C324).size(), 1u);
    EXPECT_EQ(m.list(0x8014C32C).size(), 114u);
    // Objects: free, or in the grid and scene lists (cells, frames and the
    // two scene objects); none in the main and text lists.
    size_t listed = 0;
    uint32_t held = 0;
    for (uint32_t k = 0; k < 12; ++k) {
        for (uint32_t o : m.list(0x80156A70 + 8 * k)) {
            ++listed;
            held += m.hu(o + 0x40) != 0xFFFF ? 1 : 0;
        }
    }
    EXPECT_TRUE(m.list(0x80156A70).empty());
    EXPECT_TRUE(m.list(0x80156A78).empty());
    EXPECT_EQ(m.list(0x80156AB0).size(), 6u + 14u);
    EXPECT_EQ(listed, 6u + 14u + 2u);
    EXPECT_EQ(free_objects(m.rdram()), g_free_after_reset - 2u - 6u - 14u);
    EXPECT_EQ(free_objects(m.rdram()) + listed, 380u);
    // Palette references: the reset's, plus one per listed object that
    // holds a slot (the cells).
    EXPECT_EQ(held, 6u);
    EXPECT_EQ(palette_references(m.rdram()), g_refs_after_reset + held);
}

TEST(SelectionOnTheScheduler, ModeZeroBothSidesChooseAndTheScreenCloses) {
    register_game();
    on_fresh_thread([] { run_screen(false); });
}

TEST(SelectionOnTheScheduler, ASideJoinsWhileTheOtherSelects) {
    register_game();
    on_fresh_thread([] { run_screen(true); });
}

}  // namespace
