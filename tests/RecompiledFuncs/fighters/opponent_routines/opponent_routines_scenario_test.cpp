// The shrinking image and the long shake on the real scheduler and the
// process fibers, with the real opening and closing steps, cue processes,
// view shake, helper starts, object pool, shakes, placement and reaction
// start; animation steps and sounds are recorded only. A test mover adds
// the speeds of the listed objects once a pass.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "scheduler_runner.h"
#include "zrv/overlays.h"

using namespace kit;

// Animation steps (no sleeps), sounds, colours and state calls: recorded.
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_80005AF4)
ZRV_FAKE(func_80005650)
ZRV_FAKE(func_8008AA30)
ZRV_FAKE(func_80002474)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_80001DA0)
// Callees on paths these scenarios do not take.
ZRV_FAKE(func_800029EC)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80004614)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005630)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_80008E94)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E3CC)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8003DCC4)
ZRV_FAKE(func_8003EB54)
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_800745C4)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_800806E8)
ZRV_FAKE(func_8008074C)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMSET(func_80082AE8)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kFighterObj = 0x80390000;
constexpr uint32_t kOpponentObj = 0x80390100;
constexpr uint32_t kPool = 0x80440000;  // free objects, 0x70 apart
constexpr uint32_t kPoolSize = 8;
constexpr uint32_t kObjectFree = 0x80156A68;
constexpr uint32_t kObjectList = 0x80156A70;
constexpr uint32_t kBase = 0x80400000;
constexpr uint32_t kScript = 0x80410000;
constexpr uint32_t kHelpers = 0x800A5590;
constexpr uint32_t kEndAtOnce = 0x80031200;

GameMemory* memory = nullptr;

void end_at_once(uint8_t* rdram, zrv_context* ctx) {
    func_8005A69C(rdram, ctx);
}

// Selecting an animation puts the running process's script at kScript.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    memory->w(memory->w(addr::kProcessCurrent) + 0x41C) = kScript;
    fakes().leave("func_8000F910", ctx);
}

// The copy of an object into another, as its own Part says.
extern "C" void func_80004F50(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t from = uint32_t(ctx->r4), to = uint32_t(ctx->r5);
    fakes().enter("func_80004F50", rdram, ctx);
    for (uint32_t i = 0; i < 0x70; i += 4) {
        memory->w(to + i) = memory->w(from + i);
    }
    fakes().leave("func_80004F50", ctx);
}

// The frame record made the object's frame, its height taken.
extern "C" void func_8000E61C(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t frame = uint32_t(ctx->r5);
    fakes().enter("func_8000E61C", rdram, ctx);
    const uint32_t o = memory->w(memory->w(addr::kProcessCurrent) + 0x418);
    memory->w(o + 0x3C) = frame;
    memory->h(o + 0x48) = memory->h(frame + 4);
    fakes().leave("func_8000E61C", ctx);
}

class Scenario : public testing::Test {
protected:
    void fighters(SchedulerRunner& run, uint32_t fighter, uint32_t opponent) {
        GameMemory& m = *memory;
        m.w(fighter + 0x418) = kFighterObj;
        m.w(fighter + 0x3BC) = kOpponentObj;
        m.w(fighter + 0x3C0) = opponent;
        m.w(opponent + 0x418) = kOpponentObj;
        m.w(opponent + 0x3BC) = kFighterObj;
        m.w(opponent + 0x3C0) = fighter;
        m.w(kFighterObj + 0x58) = kBase;
        m.w(kOpponentObj + 0x58) = kBase;
        m.w(kScript) = 0x100;
        m.h(kBase + 0x100 + 4) = 80;
        m.h(kBase + 0x100 + 6) = 60;
        m.h(0x802576CE) = 200;
        for (uint32_t i = 0; i < kPoolSize; ++i) {
            m.w(kPool + 0x70 * i) = i + 1 < kPoolSize ? kPool + 0x70 * (i + 1) : 0;
        }
        m.w(kObjectFree) = kPool;
        m.w(kObjectList) = 0;
        for (uint32_t n : {20u, 33u}) {
            m.w(kHelpers + 4 * n) = kEndAtOnce;
        }
        zrv::overlays::add_loaded_function(int32_t(kEndAtOnce), end_at_once);
        zrv::overlays::add_loaded_function(int32_t(0x80002708), sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(0x8000AF50), end_at_once);
        zrv::overlays::add_loaded_function(int32_t(0x8000B058), end_at_once);
        (void)run;
    }
    // One pass, then the listed objects moved by their speeds.
    void pass(SchedulerRunner& run) {
        run.pass();
        for (uint32_t o : memory->list(kObjectList, 20)) {
            memory->w(o + 0x14) = memory->w(o + 0x14) + memory->w(o + 0x0C);
            memory->w(o + 0x18) = memory->w(o + 0x18) + memory->w(o + 0x10);
        }
    }
    void end_from_outside(SchedulerRunner& run, uint32_t record) {
        memory->w(addr::kProcessCurrent) = addr::kProcessListHead;
        run.caller().call(func_8005A488, {record});
    }
    size_t free_processes() const { return memory->list(addr::kProcessFreeList, 200).size(); }
    size_t free_objects() const { return memory->list(kObjectFree, 200).size(); }
};

// The fighter shrinks, its copy drops onto the line, the opponent is turned,
// shaken and posed; both end idle and the records go back when they end.
TEST_F(Scenario, ShrinkingImageRunsBothSidesToTheirEnds) {
    on_fresh_thread([this] {
        fakes().reset();
        GameMemory m;
        memory = &m;
        SchedulerRunner run(m);
        const size_t processes_at_start = free_processes();
        const uint32_t fighter = run.start(1, 0x80023A84, func_80023A84);
        const uint32_t opponent = run.start(2, 0x80031300, sleeping_routine);
        zrv::overlays::add_loaded_function(int32_t(0x80023DC8), func_80023DC8);
        zrv::overlays::add_loaded_function(int32_t(0x80023D58), func_80023D58);
        zrv::overlays::add_loaded_function(int32_t(0x80026F7C), func_80026F7C);
        zrv::overlays::add_loaded_function(int32_t(0x80026F08), func_80026F08);
        zrv::overlays::add_loaded_function(int32_t(0x8002A78C), func_8002A78C);
        fighters(run, fighter, opponent);
        m.h(kFighterObj + 0x14) = 100;
        const size_t objects_at_start = free_objects();

        for (int i = 0; i < 400; ++i) {
            pass(run);
        }
        EXPECT_EQ(m.hu(fighter + 0x414), 15);  // idling after its closing step
        EXPECT_EQ(m.hu(opponent + 0x414), 15);
        const uint32_t copy = m.w(fighter + 0x418);
        EXPECT_EQ(copy, kPool);
        EXPECT_EQ(m.h(copy + 0x18), 200 - 80);  // the floor line less the frame height
        EXPECT_EQ(m.w(copy + 0x10), 0u);
        EXPECT_EQ(m.w(kFighterObj + 0x4C), 0x00540054u);
        EXPECT_EQ(m.w(kOpponentObj + 0x24) & 0x30, 0x20u);
        EXPECT_EQ(m.list(kObjectList, 20), std::vector<uint32_t>{copy});
        EXPECT_EQ(m.hu(0x802575D8), 0xFFFF);  // the closing step took the cue
        // The opponent's horizontal shake: 9 moves of 4 and back, 3 ticks each.
        size_t shakes = 0;
        for (const FakeCall& k : fakes().calls_of("func_80004FE4")) {
            shakes += k.a[0] == 9 ? 1 : 0;
        }
        EXPECT_EQ(shakes, 1u);

        end_from_outside(run, fighter);
        end_from_outside(run, opponent);
        run.pass();
        EXPECT_EQ(free_processes(), processes_at_start);
        EXPECT_EQ(free_objects(), objects_at_start - 1);  // the copy stays shown
        EXPECT_TRUE(fakes().calls_of("func_80082B24").empty());
    });
}

// The long shake runs until its process is ended from outside.
TEST_F(Scenario, LongShakeEndsOnlyFromOutside) {
    on_fresh_thread([this] {
        fakes().reset();
        GameMemory m;
        memory = &m;
        SchedulerRunner run(m);
        const size_t processes_at_start = free_processes();
        const uint32_t fighter = run.start(1, 0x80031300, sleeping_routine);
        const uint32_t opponent = run.start(2, 0x80026480, func_80026480);
        fighters(run, fighter, opponent);
        m.h(kOpponentObj + 0x18) = 150;
        std::vector<int16_t> ys;
        for (int i = 0; i < 600; ++i) {
            pass(run);
            ys.push_back(m.h(kOpponentObj + 0x18));
        }
        EXPECT_TRUE(run.active(opponent));
        // Past the two short shakes (5 and 10 cycles): cycles of 6 ticks,
        // three at y + 5 and three back on the line.
        for (size_t i = 200; i + 6 < 600; ++i) {
            EXPECT_EQ(ys[i + 6], ys[i]) << i;
            int down = 0;
            for (size_t k = i; k < i + 6; ++k) {
                down += ys[k] == 155 ? 1 : 0;
                EXPECT_TRUE(ys[k] == 150 || ys[k] == 155) << k;
            }
            EXPECT_EQ(down, 3) << i;
        }
        EXPECT_EQ(m.w(kOpponentObj + 0x24) & 0x400, 0x400u);
        end_from_outside(run, opponent);
        run.pass();
        EXPECT_FALSE(run.active(opponent));
        end_from_outside(run, fighter);
        run.pass();
        EXPECT_EQ(free_processes(), processes_at_start);
    });
}

}  // namespace
