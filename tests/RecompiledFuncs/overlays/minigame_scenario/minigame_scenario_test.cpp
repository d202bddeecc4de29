// The mini-game overlays brought in from a synthetic cartridge by the
// game's overlay loader and its DMA queue (the host's copy hook registers
// them), then played in a game process on the real scheduler and fibers,
// with the real object pool and random generator: each pass is a frame in
// which the test scripts the buttons. Sounds, palettes and image loading
// are fakes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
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
ZRV_FAKE(func_80005394)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_80035DA8)
ZRV_FAKE(func_80080538)
// Callees of the loader, the scene reset and the object pool.
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80082B24)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_80088624)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_800029A4)
ZRV_FAKE(func_80002EA8)
ZRV_FAKE(func_8000AEE4)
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
constexpr Section kShooter{30, 0x133820, 0x803E1540, 0x2A48};
constexpr uint32_t kPlayerArg = 0x80400004;  // a0 of the entry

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
    static std::array<zrv::overlays::FuncEntry, 59> s24{{
{func_803E1540_s24, 0x0, 504},
{func_803E1738_s24, 0x1F8, 40},
{func_803E1760_s24, 0x220, 108},
{func_803E17CC_s24, 0x28C, 40},
{func_803E17F4_s24, 0x2B4, 108},
{func_803E1860_s24, 0x320, 60},
{func_803E189C_s24, 0x35C, 20},
{func_803E18B0_s24, 0x370, 232},
{func_803E1998_s24, 0x458, 60},
{func_803E19D4_s24, 0x494, 164},
{func_803E1A78_s24, 0x538, 212},
{func_803E1B4C_s24, 0x60C, 104},
{func_803E1BB4_s24, 0x674, 76},
{func_803E1C00_s24, 0x6C0, 636},
{func_803E1E7C_s24, 0x93C, 80},
{func_803E1ECC_s24, 0x98C, 212},
{func_803E1FA0_s24, 0xA60, 192},
{func_803E2060_s24, 0xB20, 84},
{func_803E20B4_s24, 0xB74, 84},
{func_803E2108_s24, 0xBC8, 132},
{func_803E218C_s24, 0xC4C, 72},
{func_803E21D4_s24, 0xC94, 72},
{func_803E221C_s24, 0xCDC, 44},
{func_803E2248_s24, 0xD08, 44},
{func_803E2274_s24, 0xD34, 128},
{func_803E22F4_s24, 0xDB4, 324},
{func_803E2438_s24, 0xEF8, 64},
{func_803E2478_s24, 0xF38, 52},
{func_803E24AC_s24, 0xF6C, 76},
{func_803E24F8_s24, 0xFB8, 48},
{func_803E2528_s24, 0xFE8, 76},
{func_803E2574_s24, 0x1034, 192},
{func_803E2634_s24, 0x10F4, 192},
{func_803E26F4_s24, 0x11B4, 100},
{func_803E2758_s24, 0x1218, 84},
{func_803E27AC_s24, 0x126C, 160},
{func_803E284C_s24, 0x130C, 48},
{func_803E287C_s24, 0x133C, 192},
{func_803E293C_s24, 0x13FC, 40},
{func_803E2964_s24, 0x1424, 476},
{func_803E2B40_s24, 0x1600, 52},
{func_803E2B74_s24, 0x1634, 308},
{func_803E2CA8_s24, 0x1768, 508},
{func_803E2EA4_s24, 0x1964, 152},
{func_803E2F3C_s24, 0x19FC, 320},
{func_803E307C_s24, 0x1B3C, 68},
{func_803E30C0_s24, 0x1B80, 348},
{func_803E321C_s24, 0x1CDC, 68},
{func_803E3260_s24, 0x1D20, 256},
{func_803E3360_s24, 0x1E20, 148},
{func_803E33F4_s24, 0x1EB4, 200},
{func_803E34BC_s24, 0x1F7C, 136},
{func_803E3544_s24, 0x2004, 68},
{func_803E3588_s24, 0x2048, 540},
{func_803E37A4_s24, 0x2264, 672},
{func_803E3A44_s24, 0x2504, 340},
{func_803E3B98_s24, 0x2658, 420},
{func_803E3D3C_s24, 0x27FC, 308},
{func_803E3E70_s24, 0x2930, 280}
    }};
    lists[23] = s23;
    lists[24] = s24;
    hooks::overlays::register_overlay_sections(lists);
}

// The caller's process: the entry that the loaded section's lookup gives,
// then a mark and sleep.
void player_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = zrv::mem_w(rdram, kPlayerArg);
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

// The one-player shooter through the lookup, with a scripted player that
// first seeks a bomb, then shoots at the invaders while keeping clear of
// bombs. The test's pass stands in for the game's per-frame object update
// (every object of the main list moves by its speeds).
TEST(MinigameScenario, OnePlayerShooterFromTheLoadedSection) {
    register_sections();
    on_fresh_thread([] {
        GameMemory m;
        SchedulerRunner runner(m);
        Caller& c = runner.caller();
        load(m, c, kShooter);
        ASSERT_EQ(get_function(int32_t(0x803E37A4)), func_803E37A4_s24);
        EXPECT_EQ(get_function(int32_t(0x803E3B98)), func_803E3B98_s24);
        g_entry = get_function(int32_t(0x803E37A4));
        // Descriptors {image, height, width}: ships 16 x 8, explosions 16 x 16,
        // invaders 10 x 8; the formation 6 rows of 7, 20 apart.
        auto descriptor = [&](uint32_t at, uint32_t image, int16_t h, int16_t w) {
            m.w(at) = image;
            m.h(at + 4) = h;
            m.h(at + 6) = w;
        };
        for (uint32_t d = 0x803F3470; d <= 0x803F3520; d += 0x10) descriptor(d, 0x803F4000 + d % 0x1000, 16, 16);
        for (uint32_t d : {0x803F34F0u, 0x803F3500u}) descriptor(d, 0x803F4100, 8, 16);
        descriptor(0x803F3530, 0x803F4200, 8, 10);
        for (uint32_t i = 0; i < 42; ++i) {
            const uint32_t row = 0x803E3F90 + 8 * i;
            m.h(row) = int16_t(20 * (i % 7));
            m.h(row + 2) = int16_t(14 * (i / 7));
            m.w(row + 4) = 0x803F3530;
        }
        m.w(0x803E40F8) = 3004;
        m.w(0x803E40FC) = 3192;
        m.w(kPlayerArg) = 0;  // the first player's buttons
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        const uint32_t caller = runner.start(0x8001, kPlayer, player_routine);

        int frame = 0, hit_frame = -1, respawn_frame = -1, turns = 0, killed = 0;
        int16_t fleet_y = 16, direction = 1;
        bool fired = false;
        runner.run_until(
            [&] {
                ++frame;
                if (m.w(kReturned) != 0) return true;
                // The per-frame object update.
                for (uint32_t o : m.list(0x80156A70, 400)) {
                    m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
                    m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
                }
                const uint32_t ship = m.w(0x801B3D1C);
                if (ship == 0 && hit_frame < 0 && frame > 2) hit_frame = frame;
                if (ship != 0 && hit_frame >= 0 && respawn_frame < 0) respawn_frame = frame;
                if (m.h(0x80257636) != fleet_y) {
                    EXPECT_EQ(m.h(0x80257636), fleet_y + 12);
                    EXPECT_EQ(m.h(0x803E4224), -direction);
                    fleet_y = m.h(0x80257636);
                    direction = m.h(0x803E4224);
                    ++turns;
                }
                killed = 42 - m.hu(0x80257644);
                if (ship == 0) {
                    m.hu(0x8014C376) = 0;
                    return false;
                }
                // Steer: to the lowest bomb until the first hit, then away
                // from bombs above the ship, else under an invader.
                const int sx = m.h(ship + 0x14) + 8;
                int target = sx, bomb_x = -1000, bomb_y = -1000;
                for (uint32_t o : m.list(0x80156A70, 400)) {
                    if (m.hu(o + 0x42) == 0xE011 && m.h(o + 0x18) > bomb_y) {
                        bomb_y = m.h(o + 0x18);
                        bomb_x = m.h(o + 0x14);
                    }
                }
                if (hit_frame < 0 && bomb_x > -1000) {
                    target = bomb_x;
                } else if (bomb_x > -1000 && std::abs(bomb_x - sx) < 20) {
                    target = bomb_x < sx ? sx + 30 : sx - 30;
                } else {
                    target = (frame / 40) % 2 ? 120 : 200;
                }
                uint16_t buttons = target < sx - 1 ? 0x8000 : target > sx + 1 ? 0x2000 : 0;
                fired = !fired;
                if (fired) buttons |= 0x10;
                m.hu(0x8014C376) = buttons;
                return false;
            },
            8000);
        ASSERT_NE(m.w(kReturned), 0u) << "the game never ended";
        const uint32_t result = m.w(kReturned) & 0xFFFF;
        EXPECT_EQ(result, m.h(0x801B3D0A) > 0 ? 0x8000u : 0x4000u);
        EXPECT_GT(killed, 0);
        EXPECT_GT(turns, 0);
        ASSERT_GE(hit_frame, 0) << "no bomb hit the ship";
        ASSERT_GE(respawn_frame, 0);
        EXPECT_GE(respawn_frame - hit_frame, 50);
        EXPECT_LE(respawn_frame - hit_frame, 52);
        EXPECT_EQ(m.hu(0x801B3D08), 0u);
        // Only the caller (its group has bit 0x8000) is left.
        const auto left = m.list(addr::kProcessListHead, addr::kProcessCount + 1);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0], caller);
    });
}

}  // namespace
