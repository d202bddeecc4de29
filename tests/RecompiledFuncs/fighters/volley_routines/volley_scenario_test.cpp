// The volley on the real scheduler with the real object pool, palette
// cache, image slots, animation scripts, placement and speeds: sixty
// projectile processes in sixty ticks, each ending on its own once it has
// reached its target's x and clung there for ten ticks, leaving no process,
// object or palette reference behind; a volley fired away from its target
// keeps flying.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Sounds: recorded only.
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_800053E4)
// Off this scenario's paths: the action's root and the opponent's
// reaction, and what the linked services call elsewhere.
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_800057C0)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8001A020)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_800271E8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_80081C4C)
ZRV_FAKE(func_80008E94)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kVolleyEntry = 0x8001DD64;
constexpr uint32_t kProjectileEntry = 0x8001DDFC;
constexpr uint32_t kBase = 0x80600000;  // the fighter's animation base

GameMemory* memory = nullptr;
int projectiles = 0;

void projectile_entry(uint8_t* rdram, zrv_context* ctx) {
    ++projectiles;
    func_8001DDFC(rdram, ctx);
}

// The fighter at x 100 and its target: animation 0 of the fighter's first
// table has four sections, the fourth showing the projectile's frame.
struct World {
    explicit World(GameMemory& m) : m(m), run(m) {
        memory = &m;
        projectiles = 0;
        run.caller().call(func_8006DE14);
        run.caller().call(func_800029EC);
        zrv::overlays::add_loaded_function(int32_t(kProjectileEntry), projectile_entry);
        const uint32_t script = kBase + 0x800, frame = kBase + 0x400;
        m.w(kBase) = script - kBase;
        const uint32_t words[] = {0x300, 0, 0x300, 0, 0x300, 0, frame - kBase, 0};
        for (uint32_t i = 0; i < std::size(words); ++i) {
            m.w(script + 4 * i) = words[i];
        }
        write_frame(m, frame, {.image = 0, .h = 12, .w = 20, .hx = 4, .hy = 6, .palette = 0x80310000});
        m.h(0x802576CE) = 200;
        fighter = run.caller().call(func_80001208);
        target = run.caller().call(func_80001208);
        m.w(fighter + 0x58) = kBase;
        m.w(fighter + 0x5C) = 0x80318000;
        m.h(fighter + 0x14) = 100;
        m.h(fighter + 0x18) = 150;
        m.h(target + 0x14) = 200;
        m.h(target + 0x18) = 150;
    }
    uint32_t start_volley() {
        const uint32_t p = run.start(513, kVolleyEntry, func_8001DD64);
        m.w(p + 0x418) = fighter;
        m.w(p + 0x444) = target;
        return p;
    }
    // The game's frame step for the objects: each moves by its speeds.
    void pass() {
        run.pass();
        for (uint32_t o : m.list(addr::kObjectLists, 400)) {
            m.w(o + 0x14) = m.w(o + 0x14) + m.w(o + 0x0C);
            m.w(o + 0x18) = m.w(o + 0x18) + m.w(o + 0x10);
        }
    }
    GameMemory& m;
    SchedulerRunner run;
    uint32_t fighter = 0, target = 0;
};

TEST(VolleyScenario, SixtyProjectilesEachClingTenTicksAndLeaveNothingBehind) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        World w(m);
        const size_t free_processes = m.list(addr::kProcessFreeList, 200).size();
        const size_t free_objects = m.list(addr::kObjectFreeList, 400).size();
        const int references = palette_references(m);
        const uint32_t volley = w.start_volley();
        // Per live projectile process: the pass its object came to rest at
        // the target and the last pass it was seen; closed when it ends.
        struct Life { int clung = -1, last = -1; };
        std::map<uint32_t, Life> live;
        std::vector<Life> ended;
        int passes = 0;
        for (; passes < 200; ++passes) {
            w.pass();
            std::map<uint32_t, Life> now;
            for (uint32_t r : m.list(addr::kProcessListHead, 200)) {
                if (r == volley || m.hu(r + 0x40C) != 513) {
                    continue;
                }
                Life life = live.count(r) ? live[r] : Life{};
                const uint32_t o = m.w(r + 0x418);
                const int gap = m.h(o + 0x14) - m.h(w.target + 0x14);
                if (life.clung < 0 && m.w(o + 0x0C) == 0 && gap >= -12 && gap <= 10) {
                    life.clung = passes;
                }
                life.last = passes;
                now[r] = life;
            }
            for (const auto& [r, life] : live) {
                if (now.count(r) == 0) {
                    ended.push_back(life);
                }
            }
            live = now;
            if (passes == 59) {
                EXPECT_EQ(projectiles, 60) << "sixty in sixty ticks";
            }
            if (passes == 60) {
                EXPECT_FALSE(w.run.active(volley));
            }
            if (passes > 60 && w.run.count(513) == 0) {
                break;
            }
        }
        EXPECT_LT(passes, 200);
        EXPECT_EQ(projectiles, 60);
        EXPECT_EQ(w.run.count(513), 0);
        EXPECT_EQ(m.list(addr::kObjectLists, 400).size(), 0u) << "every projectile out of object_list";
        EXPECT_EQ(m.list(addr::kProcessFreeList, 200).size(), free_processes);
        EXPECT_EQ(m.list(addr::kObjectFreeList, 400).size(), free_objects);
        EXPECT_EQ(palette_references(m), references);
        EXPECT_EQ(fakes().calls_of("func_80005204").size(), 30u);
        ASSERT_EQ(ended.size(), 60u);
        for (const Life& life : ended) {
            ASSERT_GE(life.clung, 0) << "ended without reaching the target";
            EXPECT_EQ(life.last - life.clung, 9) << "clung for ten ticks";
        }
    });
}

// Fired facing away from the target, the projectiles never come within 10
// pixels of its x: they keep flying and their processes stay.
TEST(VolleyScenario, ProjectilesThatMissKeepFlying) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        World w(m);
        m.hu(w.fighter + 0x50) = 0x10;
        w.start_volley();
        for (int pass = 0; pass < 150; ++pass) {
            w.pass();
        }
        EXPECT_EQ(projectiles, 60);
        EXPECT_EQ(w.run.count(513), 60);
        EXPECT_EQ(m.list(addr::kObjectLists, 400).size(), 60u);
    });
}

}  // namespace
