// Effects on the real scheduler, process pool, object pool, palette cache
// and image slots: three emitters and a burst started by number run to
// their ends and leave no process, object or palette reference behind; a
// burst at the budget's edge gets one child and no partner piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Sounds: recorded only.
ZRV_FAKE(func_800053BC)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
// Off this scenario's paths: the scene reset, frame display of scripted
// objects, the unpacker and the shower's cursor step.
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }
inline uint32_t owner(uint8_t* rdram) { return zrv::mem_wu(rdram, current(rdram) + 0x418); }

}  // namespace

// The animation and placement services as their texts have them, for the
// all-zero scripts of this scenario: a script run ends at once, steps over
// its end word and sleeps once; a step past a zero word; the mirror toggle;
// a move by (dx, dy); a speed; a placement on the source.
extern "C" void func_8000E59C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t ticks = uint32_t(ctx->r4) & 0xFFFF;
    zrv::mem_wu(rdram, current(rdram) + 0x41C) += 4;
    ctx->r4 = ticks;
    func_8005A88C(rdram, ctx);
}
extern "C" void func_8000D1A4(uint8_t* rdram, zrv_context* ctx) {
    uint32_t at = zrv::mem_wu(rdram, current(rdram) + 0x41C);
    while (zrv::mem_wu(rdram, at) != 0) {
        at += 4;
    }
    zrv::mem_wu(rdram, current(rdram) + 0x41C) = at + 4;
    ctx->r2 = 0;
}
extern "C" void func_8000E13C(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_hu(rdram, current(rdram) + 0x3F2) = uint16_t(ctx->r4);
    zrv::mem_hu(rdram, current(rdram) + 0x3F4) = 1;
}
extern "C" void func_8000E184(uint8_t*, zrv_context*) {}
extern "C" void func_8000E564(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_hu(rdram, uint32_t(ctx->r4) + 0x50) ^= 0x10;
}
extern "C" void func_8000DD3C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4);
    const int16_t dx = int16_t(ctx->r5);
    zrv::mem_h(rdram, o + 0x14) += (zrv::mem_hu(rdram, o + 0x50) & 0x10) != 0 ? -dx : dx;
    zrv::mem_h(rdram, o + 0x18) += int16_t(ctx->r6);
}
extern "C" void func_8007F27C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4);
    const uint32_t s = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, o + 0x0C) = (zrv::mem_hu(rdram, o + 0x50) & 0x10) != 0 ? 0u - s : s;
    ctx->r4 = ctx->r6;
    func_8000E13C(rdram, ctx);
}
extern "C" void func_8006E02C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t o = uint32_t(ctx->r4), s = uint32_t(ctx->r5);
    zrv::mem_wu(rdram, o + 0x14) = zrv::mem_wu(rdram, s + 0x14);
    zrv::mem_wu(rdram, o + 0x18) = zrv::mem_wu(rdram, s + 0x18);
    zrv::mem_hu(rdram, o + 0x50) = (zrv::mem_hu(rdram, o + 0x50) & ~0x10) | (zrv::mem_hu(rdram, s + 0x50) & 0x10);
}

namespace {

constexpr uint32_t kCaller = 0x80410000;
constexpr uint32_t kFighter = 0x80410010;
constexpr uint32_t kRoutineTable = 0x800A7FE0;
constexpr uint32_t kCharacterPalettes = 0x800A8034;
constexpr uint32_t kParticleScripts = 0x800A8024;

const std::pair<uint32_t, zrv_func_t*> kEntries[] = {
    {0x800429F4, func_800429F4}, {0x80042AE4, func_80042AE4}, {0x80042BB0, func_80042BB0},
    {0x80042C7C, func_80042C7C}, {0x80042DE8, func_80042DE8}, {0x80042E98, func_80042E98},
    {0x80042F80, func_80042F80}, {0x80043064, func_80043064}, {0x80043120, func_80043120},
    {0x80043250, func_80043250}, {0x800432DC, func_800432DC}, {0x8004335C, func_8004335C},
    {0x80043464, func_80043464}, {0x800434CC, func_800434CC}, {0x800435D4, func_800435D4},
    {0x8004363C, func_8004363C}, {0x80043730, func_80043730}, {0x800437B4, func_800437B4},
    {0x80043864, func_80043864}, {0x80043914, func_80043914}, {0x80043990, func_80043990},
    {0x80043A0C, func_80043A0C}, {0x80043AD0, func_80043AD0}, {0x80043B74, func_80043B74},
    {0x80043C18, func_80043C18}, {0x80043CB8, func_80043CB8}, {0x80043D50, func_80043D50},
    {0x80043DF0, func_80043DF0}, {0x80043EF8, func_80043EF8}, {0x80043F60, func_80043F60},
    {0x8004402C, func_8004402C}, {0x80044148, func_80044148}, {0x800441B0, func_800441B0},
    {0x80044230, func_80044230}, {0x80044344, func_80044344}, {0x80044470, func_80044470},
    {0x80044548, func_80044548}, {0x800447E8, func_800447E8}, {0x80044860, func_80044860},
    {0x800448D4, func_800448D4}, {0x80044C24, func_80044C24}, {0x80044DC0, func_80044DC0},
    {0x80044E3C, func_80044E3C}};

std::vector<uint32_t> g_effects;  // what the caller starts

ZRV_FUNC void launching_caller(uint8_t* rdram, zrv_context* ctx) {
    for (uint32_t n : g_effects) {
        ctx->r4 = int32_t(n);
        func_80042934(rdram, ctx);
    }
    func_8005A69C(rdram, ctx);
}

// The game's set-up around the effects: pools reset, the fighter object
// the effects start at standing on the floor, the routine table, the
// palette table and the particle scripts (all-zero scripts).
struct World {
    explicit World(GameMemory& m) : m(m), run(m) {
        run.caller().call(func_8006DE14);
        run.caller().call(func_800029EC);
        m.w(0x800DB96C + 0x0C) = 0x80318000;
        m.w(0x800DB97C + 0x0C) = 0x80318000;
        for (const auto& [address, f] : kEntries) {
            zrv::overlays::add_loaded_function(int32_t(address), f);
        }
        const uint32_t routines[17] = {0x800429F4, 0x80042BB0, 0x80042DE8, 0x80043064, 0x800432DC, 0x800434CC,
                                       0x8004363C, 0x800437B4, 0x80043864, 0x80043CB8, 0x80043D50, 0x80043DF0,
                                       0x8004402C, 0x80044230, 0x80044344, 0x80044548, 0x80044DC0};
        for (uint32_t k = 0; k < 17; ++k) {
            m.w(kRoutineTable + 4 * k) = routines[k];
        }
        for (uint32_t c = 0; c < 32; ++c) {
            m.w(kCharacterPalettes + 4 * c) = 0x80310000 + 0x200 * c;
        }
        for (uint32_t k = 0; k < 4; ++k) {
            m.w(kParticleScripts + 4 * k) = 0x80320000;
        }
        m.h(0x802576CE) = 150;
        fighter = run.caller().call(func_80001208);
        m.h(fighter + 0x14) = 160;
        m.h(fighter + 0x18) = 160;
        m.hu(fighter + 0x38) = 4;
    }
    uint32_t start_caller(const std::vector<uint32_t>& effects) {
        g_effects = effects;
        const uint32_t p = run.start(0x101, kCaller, launching_caller);
        m.w(p + 0x418) = fighter;
        m.w(p + 0x440) = fighter;
        m.w(p + fighter::kOpponent) = fighter;
        return p;
    }
    size_t effect_processes() const { return size_t(run.count(0x201)); }
    GameMemory& m;
    SchedulerRunner run;
    uint32_t fighter = 0;
};

TEST(EffectScenario, EmittersAndABurstLeaveNothingBehind) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        World w(m);
        const size_t free_processes = m.list(addr::kProcessFreeList, 200).size();
        const size_t free_objects = m.list(addr::kObjectFreeList, 400).size();
        const int references = palette_references(m);
        // Pair emitter, scatter, single piece and a burst emitter.
        w.start_caller({2, 13, 15, 9});
        size_t most = 0;
        const int passes = w.run.run_until(
            [&] {
                most = std::max(most, w.effect_processes());
                return w.effect_processes() == 0;
            },
            2000);
        EXPECT_LT(passes, 2000);
        EXPECT_GT(passes, 40);
        EXPECT_GT(most, 10u);
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), free_processes);
        EXPECT_EQ(m.list(addr::kObjectFreeList, 400).size(), free_objects);
        EXPECT_EQ(palette_references(m), references);
        EXPECT_TRUE(m.list(addr::kObjectLists, 400).empty());
        EXPECT_FALSE(fakes().calls_of("func_800053BC").empty());
    });
}

TEST(EffectScenario, ABurstAtTheBudgetsEdgeGetsOneChildAndNoPartner) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        World w(m);
        zrv::overlays::add_loaded_function(int32_t(0x80410020), kit::sleeping_routine);
        std::vector<uint32_t> before;
        for (int i = 0; i < 37; ++i) {
            before.push_back(w.run.start(0x201, 0x80410020, kit::sleeping_routine));
        }
        const uint32_t burst = w.run.start(0x201, 0x80043120, func_80043120);
        m.w(burst + 0x418) = w.fighter;
        m.w(burst + 0x440) = 0;
        before.push_back(burst);
        w.run.pass();
        std::vector<uint32_t> added;
        for (uint32_t r : m.list(addr::kProcessListHead, 200)) {
            if (std::find(before.begin(), before.end(), r) == before.end()) {
                added.push_back(r);
            }
        }
        ASSERT_EQ(added.size(), 1u);
        // The pair child (it has already run into its flight).
        EXPECT_EQ(m.hu(added[0] + proc::kKind), 0x201);
        EXPECT_EQ(m.w(added[0] + 0x3DC), 0x00810001u);
        EXPECT_EQ(w.effect_processes(), 39u);
        EXPECT_TRUE(w.run.active(burst));
    });
}

}  // namespace
