// Arena section 2 brought in from a synthetic cartridge by the game's
// overlay loader and its DMA queue (the host's copy hook registers it), then
// its special sequence run by a fighter process on the real scheduler and
// fibers, entered through the function lookup: the column is built, the
// camera process is restarted at the section's climb, the per-frame hook
// fires once the fighter is 40 above the base and the fighter parks. The
// cartridge and the PI are the test's; the section-0 object, sound, effect
// and flight routines are fakes, the flight moving the fighter by its
// speeds and calling the hook every frame.
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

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

// Section 0 services the column, the hook and the camera climb call.
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE_NORETURN(func_80002C9C)
// Callees of the loader, the process services and the other sections on
// paths this scenario does not take.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000A7E4)
ZRV_FAKE(func_8000CA4C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_800807B4)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_80082B24)
ZRV_FAKE(func_80088624)
// The cache calls of the DMA queue.
ZRV_FAKE(osWritebackDCacheAll_zrv)
ZRV_FAKE(osInvalDCache_zrv)
ZRV_FAKE(osInvalICache_zrv)
ZRV_FAKE(osWritebackDCache_zrv)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
ZRV_CARTRIDGE_DMA()

namespace {

constexpr uint32_t kFighterObject = 0x80390000;
constexpr uint32_t kPieces = 0x80392000;  // 14 objects of 0x70
constexpr uint32_t kCameraIdle = 0x80410000;
constexpr uint32_t kSequence = 0x803F18B4;
constexpr uint32_t kHook = 0x803F1744;
constexpr uint32_t kClimb = 0x803F1488;
constexpr uint32_t kArenaRam = 0x803F0F30;
constexpr uint32_t kOverlayRecords = 0x800A1F60;
constexpr uint32_t kBase = 0x802576DC;
constexpr uint32_t kCameraHeight = 0x8015D690;
constexpr uint32_t kCameraSpeed = 0x8015D650;
constexpr uint32_t kLayer = 0x8015D6D0;
constexpr uint32_t kZeroStart = 0x803F6000, kZeroEnd = 0x803F6100;
constexpr uint32_t kNullWord = 0x80000444;  // where a write through process 0 lands
constexpr int16_t kBaseHeight = 200;

struct Block {
    uint32_t record, rom, size;
};
constexpr Block kSection1{1, 0x184130, 0x10A0};
constexpr Block kSection2{3, 0x196470, 0x4E00};

std::vector<int16_t> g_flight_y;  // the fighter's height on each flight frame
int16_t g_y_at_hook = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

// Each new object is the next piece record, and the current process's.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    static uint32_t next = 0;
    const uint32_t o = kPieces + 0x70 * (next++ % 14);
    zrv::mem_wu(rdram, current(rdram) + proc::kOwner) = o;
    ctx->r2 = sx(o);
}

// The flight: every frame the object moves by its speed, gravity adds to
// the speed, the process's hook runs, and a pass goes by; it ends once the
// object falls back to the floor.
extern "C" void func_8006EC50(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006EC50", rdram, ctx);
    const uint32_t object = uint32_t(ctx->r4);
    int32_t vy = int32_t(ctx->r6);
    const int32_t gravity = int32_t(ctx->r7);
    const uint32_t self = current(rdram);
    const int16_t floor = zrv::mem_h(rdram, self + fighter::kFloor);
    for (int frame = 0; frame < 1000; ++frame) {
        zrv::mem_wu(rdram, object + 0x18) = zrv::mem_wu(rdram, object + 0x18) + uint32_t(vy);
        vy += gravity;
        g_flight_y.push_back(zrv::mem_h(rdram, object + 0x18));
        const uint32_t hook = zrv::mem_wu(rdram, self + fighter::kEdgeDistRight);
        if (hook != 0) {
            get_function(int32_t(hook))(rdram, ctx);
        }
        if (vy > 0 && zrv::mem_h(rdram, object + 0x18) >= floor) {
            return;
        }
        ctx->r4 = 1;
        func_8005A88C(rdram, ctx);
    }
    ADD_FAILURE() << "the flight never landed";
}

// The code sections with only sections 1 and 2 translated here.
void register_sections() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    static std::array<zrv::overlays::FuncEntry, 1> s1{{{func_803F0F30_s01, 0, 96}}};
    static std::array<zrv::overlays::FuncEntry, 16> s2{{
        {func_803F0F30_s02, 0x000, 76},  {func_803F0F7C_s02, 0x04C, 64},  {func_803F0FBC_s02, 0x08C, 472},
        {func_803F1194_s02, 0x264, 8},   {func_803F119C_s02, 0x26C, 88},  {func_803F11F4_s02, 0x2C4, 168},
        {func_803F129C_s02, 0x36C, 92},  {func_803F12F8_s02, 0x3C8, 156}, {func_803F13B0_s02, 0x480, 24},
        {func_803F13C8_s02, 0x498, 192}, {func_803F1488_s02, 0x558, 156}, {func_803F1524_s02, 0x5F4, 336},
        {func_803F1674_s02, 0x744, 208}, {func_803F1744_s02, 0x814, 368}, {func_803F18B4_s02, 0x984, 156},
        {func_803F1950_s02, 0xA20, 56},
    }};
    static std::array<std::span<zrv::overlays::FuncEntry>, hooks::overlays::kNumCodeSections> lists{};
    lists[1] = s1;
    lists[2] = s2;
    hooks::overlays::register_overlay_sections(lists);
}

// The overlay record the loader reads: ROM start and end, load address and
// the area it clears.
void write_record(GameMemory& m, const Block& b) {
    const uint32_t r = kOverlayRecords + 24 * b.record;
    m.w(r + 0x00) = b.rom;
    m.w(r + 0x04) = b.rom + b.size;
    m.w(r + 0x08) = kArenaRam;
    m.w(r + 0x10) = kZeroStart;
    m.w(r + 0x14) = kZeroEnd;
}

bool block_in_place(GameMemory& m, const Block& b) {
    for (uint32_t i = 0; i < b.size; ++i) {
        if (m.bu(kArenaRam + i) != Cartridge::byte(b.rom + i)) {
            return false;
        }
    }
    for (uint32_t a = kZeroStart; a < kZeroEnd; a += 4) {
        if (m.w(a) != 0) {
            return false;
        }
    }
    return true;
}

// Through the loader, over an area the load must clear.
void load(GameMemory& m, Caller& c, const Block& b) {
    for (uint32_t a = kZeroStart; a < kZeroEnd; a += 4) {
        m.w(a) = 0xDEADBEEF;
    }
    c.call(func_80005BD0, {b.record});
}

struct Outcome {
    bool parked_fighter = false;
    bool parked_camera = false;
    uint32_t camera_owner = 0;
};

// Section 2 loaded over section 1, then its sequence run by a fighter
// process; with `camera`, a kind-8 process waits to be restarted.
Outcome run_sequence(bool camera) {
    Outcome out;
    on_fresh_thread([&] {
        fakes().reset();
        g_flight_y.clear();
        cartridge().fill(0x1A0000);
        g_y_at_hook = 0;
        zrv::overlays::init_overlays();
        on_rom_dma(0, 0x80000000u, 0x7FFFFFFFu);
        GameMemory m;
        SchedulerRunner runner(m);
        Caller& c = runner.caller();

        write_record(m, kSection1);
        write_record(m, kSection2);
        load(m, c, kSection1);
        EXPECT_TRUE(block_in_place(m, kSection1));
        EXPECT_EQ(get_function(int32_t(kArenaRam)), func_803F0F30_s01);
        load(m, c, kSection2);
        EXPECT_TRUE(block_in_place(m, kSection2));
        EXPECT_EQ(get_function(int32_t(kArenaRam)), func_803F0F30_s02);
        EXPECT_EQ(get_function(int32_t(kSequence)), func_803F18B4_s02);
        ASSERT_EQ(hooks::overlays::loaded_overlays().size(), 1u);
        EXPECT_EQ(hooks::overlays::loaded_overlays()[0].rom, kSection2.rom);

        m.hu(kBase) = uint16_t(kBaseHeight);
        m.w(kCameraHeight) = uint32_t(kBaseHeight) << 16;
        m.hu(kLayer) = 10;
        // Both players hold the 0x4000 button: the hook's drop needs no draw.
        m.hu(0x8014C374) = 0x4000;
        m.hu(0x8014C376) = 0x4000;
        m.w(kNullWord) = 0x11111111;
        fakes().on("func_800053E4", [&](uint8_t*, zrv_context*) {
            if (g_y_at_hook == 0) {
                g_y_at_hook = m.h(kFighterObject + 0x18);
            }
        });
        uint32_t cam = 0;
        if (camera) {
            cam = runner.start(8, kCameraIdle, kit::sleeping_routine);
        }
        // The fighter's process starts at the sequence's guest address.
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        const uint32_t f = c.call(func_8005A380, {1, kSequence});
        write_fighter(m, f, {.owner = kFighterObject, .kind = 1, .floor = uint16_t(kBaseHeight)});
        m.w(kFighterObject + 0x18) = uint32_t(kBaseHeight) << 16;

        // The main loop: a pass, then the camera moves by its speed.
        runner.run_until(
            [&] {
                m.w(kCameraHeight) = m.w(kCameraHeight) + m.w(kCameraSpeed);
                return m.hu(f + proc::kWaitTag) == 15 && (!camera || m.hu(cam + proc::kWaitTag) == 15);
            },
            2000);
        out.parked_fighter = m.hu(f + proc::kWaitTag) == 15;
        if (camera) {
            out.parked_camera = m.hu(cam + proc::kWaitTag) == 15 && m.w(kCameraSpeed) == 0;
            out.camera_owner = m.w(cam + proc::kWord444);
            const int16_t climb = int16_t(m.h(kCameraHeight) - kBaseHeight);
            EXPECT_TRUE(climb <= -40) << climb;
        }
        EXPECT_EQ(m.w(kNullWord), 0x11111111u);
        // The column: seven pairs, the tops 56 apart from 324.
        const auto inserts = fakes().calls_of("func_8000126C");
        EXPECT_EQ(inserts.size(), 14u);
        for (uint32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(m.hu(kPieces + 0x70 * (2 * i) + 0x14), 324 + 56 * i);
        }
        EXPECT_EQ(m.w(f + proc::kOwner), kFighterObject);
    });
    return out;
}

TEST(ArenaScenario, SectionTwoSequenceWithTheCameraProcess) {
    register_sections();
    const Outcome r = run_sequence(true);
    EXPECT_TRUE(r.parked_fighter);
    EXPECT_TRUE(r.parked_camera);
    EXPECT_EQ(r.camera_owner, kFighterObject);
    // The hook fired on the first frame 40 above the base, not before.
    ASSERT_FALSE(g_flight_y.empty());
    size_t first = 0;
    while (first < g_flight_y.size() && g_flight_y[first] >= kBaseHeight - 39) ++first;
    ASSERT_LT(first, g_flight_y.size());
    EXPECT_GT(first, 0u);
    EXPECT_EQ(g_y_at_hook, g_flight_y[first]);
    // The launch, then the hook's drop.
    const auto flights = fakes().calls_of("func_8006EC50");
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0].a[2], 0xFFF4199Au);
    EXPECT_EQ(flights[1].a[2], 0x1B333u);
    EXPECT_EQ(fakes().calls_of("func_80058BA0").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000AEE4").size(), 1u);
}

TEST(ArenaScenario, SectionTwoSequenceWithoutACameraProcess) {
    register_sections();
    const Outcome r = run_sequence(false);
    EXPECT_TRUE(r.parked_fighter);
    EXPECT_EQ(fakes().calls_of("func_8000AEE4").size(), 0u);
    EXPECT_EQ(fakes().calls_of("func_80058BA0").size(), 1u);
}

}  // namespace
