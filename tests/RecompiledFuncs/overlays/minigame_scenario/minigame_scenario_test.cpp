// The mini-game overlays brought in from a synthetic cartridge by the
// game's overlay loader and its DMA queue (the host's copy hook registers
// them), then played in a game process on the real scheduler and fibers,
// with the real object pool and random generator: each pass is a frame in
// which the test scripts the buttons. Sounds, palettes and image loading
// are fakes.
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "call.h"
#include "cartridge.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "hooks/overlay_table.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_800847D0)
ZRV_FAKE(func_80093DF0)
// Callees of the loader, the scene reset and the object pool.
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80082B24)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_80088624)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_800029EC)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_800806E8)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_FAKE(osWritebackDCacheAll_zrv)
ZRV_FAKE(osInvalDCache_zrv)
ZRV_FAKE(osInvalICache_zrv)
ZRV_FAKE(osWritebackDCache_zrv)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
ZRV_CARTRIDGE_DMA()

namespace {

constexpr uint32_t kOverlayRecords = 0x800A1F60;
constexpr uint32_t kPlayer = 0x80410000;   // the caller's process body
constexpr uint32_t kReturned = 0x80400000; // set once the entry returned

struct Section {
    uint32_t record, rom, ram, size;
};
constexpr Section kBatAndBall{29, 0x100C80, 0x802B5B80, 0xC6C};

zrv_func_t* g_entry = nullptr;

void register_sections() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    static std::array<zrv::overlays::FuncEntry, 19> s23{{
        {func_802B5B80_s23, 0x0, 80},    {func_802B5BD0_s23, 0x50, 144},  {func_802B5C60_s23, 0xE0, 140},
        {func_802B5CEC_s23, 0x16C, 292}, {func_802B5E10_s23, 0x290, 64},  {func_802B5E50_s23, 0x2D0, 232},
        {func_802B5F38_s23, 0x3B8, 92},  {func_802B5F94_s23, 0x414, 88},  {func_802B5FEC_s23, 0x46C, 84},
        {func_802B6040_s23, 0x4C0, 84},  {func_802B6094_s23, 0x514, 692}, {func_802B6348_s23, 0x7C8, 44},
        {func_802B6374_s23, 0x7F4, 44},  {func_802B63A0_s23, 0x820, 168}, {func_802B6448_s23, 0x8C8, 56},
        {func_802B6480_s23, 0x900, 56},  {func_802B64B8_s23, 0x938, 192}, {func_802B6578_s23, 0x9F8, 416},
        {func_802B6718_s23, 0xB98, 212},
    }};
    static std::array<std::span<zrv::overlays::FuncEntry>, hooks::overlays::kNumCodeSections> lists{};
    lists[23] = s23;
    hooks::overlays::register_overlay_sections(lists);
}

// The caller's process: the entry that the loaded section's lookup gives,
// then a mark and sleep.
void player_routine(uint8_t* rdram, zrv_context* ctx) {
    g_entry(rdram, ctx);
    zrv::mem_wu(rdram, kReturned) = uint32_t(ctx->r2) | 0x10000;
    for (;;) {
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
}

// Fresh cartridge and memory; the section loaded through the loader.
void load(GameMemory& m, Caller& c, const Section& s) {
    fakes().reset();
    cartridge().fill(0x180000);
    zrv::overlays::init_overlays();
    on_rom_dma(0, 0x80000000u, 0x7FFFFFFFu);
    const uint32_t r = kOverlayRecords + 24 * s.record;
    m.w(r + 0x00) = s.rom;
    m.w(r + 0x04) = s.rom + s.size;
    m.w(r + 0x08) = s.ram;
    m.w(r + 0x10) = s.ram + s.size;
    m.w(r + 0x14) = s.ram + s.size;
    c.call(func_80005BD0, {s.record});
    ASSERT_EQ(hooks::overlays::loaded_overlays().size(), 1u);
    EXPECT_EQ(hooks::overlays::loaded_overlays()[0].rom, s.rom);
    EXPECT_EQ(m.bu(s.ram + 0x10), Cartridge::byte(s.rom + 0x10));
}

TEST(MinigameScenario, BatAndBallPlaysToSevenWithTheScoresTheExitsGive) {
    register_sections();
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner runner(m);
        Caller& c = runner.caller();
        load(m, c, kBatAndBall);
        g_entry = get_function(int32_t(0x802B6718));
        ASSERT_EQ(g_entry, func_802B6718_s23);
        // The tables the section's data would hold: patterns, segments, digits.
        for (uint32_t s = 0; s < 8; ++s) m.hu(0x802B67F0 + 2 * s) = uint16_t(0x7F | (1u << (7 + s % 7)));
        for (uint32_t s = 0; s < 7; ++s) {
            m.h(0x802B6810 + 8 * s) = int16_t(s);
            m.h(0x802B6812 + 8 * s) = int16_t(2 * s);
            m.h(0x802B6814 + 8 * s) = 4;
            m.h(0x802B6816 + 8 * s) = 2;
        }
        for (uint32_t d = 0; d < 4; ++d) {
            m.h(0x802B6848 + 4 * d) = int16_t(60 + 50 * d);
            m.h(0x802B684A + 4 * d) = 4;
        }
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        runner.start(1, kPlayer, player_routine);

        int points = 0, frames = 0;
        uint32_t ball = 0;
        int32_t next_x = 0;
        uint16_t left = 0, right = 0;
        runner.run_until(
            [&] {
                ++frames;
                if (m.w(kReturned) != 0) return true;
                const uint16_t l = m.hu(0x802B6860), r = m.hu(0x802B6862);
                if (ball != 0 && l + r < 14 && (l != left || r != right)) {
                    // A point exactly when the ball's step took it past an edge.
                    EXPECT_EQ(l - left + r - right, 1);
                    EXPECT_EQ(l > left, next_x > 318) << frames;
                    EXPECT_EQ(r > right, next_x < -12) << frames;
                    ++points;
                } else if (ball != 0 && l + r < 14 && l < 7 && r < 7) {
                    EXPECT_TRUE(next_x >= -12 && next_x <= 318) << next_x;
                }
                left = l;
                right = r;
                ball = m.w(0x802B6864);
                if (ball == 0) return false;
                const uint32_t x = m.w(ball + 0x14);
                next_x = int16_t((x + m.w(0x802B6868)) >> 16);
                // The first player's bat follows the ball; the second holds still.
                const uint32_t bat = m.w(0x802B6870);
                const int ball_y = m.h(ball + 0x18), bat_y = m.h(bat + 0x18) + 19;
                m.hu(0x8014C376) = ball_y < bat_y - 4 ? 0x1000 : ball_y > bat_y + 4 ? 0x4000 : 0;
                m.hu(0x8014C374) = 0;
                return false;
            },
            200000);
        ASSERT_NE(m.w(kReturned), 0u) << "the game never ended";
        EXPECT_TRUE(left == 7 || right == 7) << left << ":" << right;
        EXPECT_LT(left + right, 14);
        EXPECT_EQ(points, left + right);
        // The speed-up process was ended, the court is still up.
        EXPECT_EQ(runner.count(30), 0);
        EXPECT_EQ(m.h(0x802576C6), -1);
        EXPECT_EQ(m.hu(0x8014C3E4), 1u);
        EXPECT_EQ(m.h(m.w(0x802B6870) + 0x14), 12);
        // The final scores' segments: pattern bit k on segment k.
        const uint16_t pattern = m.hu(0x802B67F0 + 2 * left);
        for (uint32_t k = 0; k < 14; ++k) {
            EXPECT_EQ(m.w(m.w(0x802B6888 + 4 * k) + 0x24), (pattern >> k) & 1 ? 1u : 0x21u);
        }
    });
}

}  // namespace
