// Two scripted actions on the real scheduler and the process fibers, with
// the opening and closing steps, the reaction hand-over, the object pool,
// the display lists, the palette cache, placement and pushes linked for
// real: (1) the riding copy in the fighter's process and its reaction in
// the opponent's, with the reaction's sound process; (2) the bouncing
// carry with the seized opponent. Afterwards the pools are back where they
// started.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

#include "scenario_fakes.inc"

ZRV_SCHEDULER_HOOK_STUBS()

using namespace kit;

namespace {

constexpr uint32_t kOA = 0x80390000;  // the fighter's object (player 1)
constexpr uint32_t kOB = 0x80391000;  // the opponent's object
constexpr uint32_t kBase = 0x80520000;
constexpr uint32_t kScript = 0x80510000;
constexpr uint32_t kFrame = kBase + 0x40;
constexpr uint32_t kPaletteData = 0x80530000;
constexpr uint32_t kHelperTable = 0x800A5590;
constexpr uint32_t kHelperEntry = 0x80410000;
constexpr uint32_t kBaseRoutine = 0x8005C300;
constexpr uint32_t kIdleEntry = 0x80411000;
constexpr uint32_t kCarryEntry = 0x80412000;
constexpr uint32_t kPaletteSlots = 0x8015D9F8;
constexpr uint32_t kRing = 0x8015D6F0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

// A helper process's routine: ends at once.
void helper_routine(uint8_t* rdram, zrv_context* ctx) { func_8005A69C(rdram, ctx); }
// The base routine a fighter restarts at: stays, marked.
void base_routine(uint8_t* rdram, zrv_context* ctx) {
    zrv::mem_wu(rdram, current(rdram) + 0x420) = 0xBA5E;
    kit::sleeping_routine(rdram, ctx);
}
// Stands for the grab routine's path into the carry: the seized opponent in a0.
void carry_start(uint8_t* rdram, zrv_context* ctx) {
    ctx->r4 = int32_t(zrv::mem_wu(rdram, current(rdram) + 0x3BC));
    func_8001B338(rdram, ctx);
}

struct Traced {
    std::string name;
    uint32_t a0;
    uint32_t process;
};

class ActionScenario {
public:
    explicit ActionScenario(GameMemory& m) : m(m), runner(m) {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kHelperEntry), helper_routine);
        zrv::overlays::add_loaded_function(int32_t(kBaseRoutine), base_routine);
        zrv::overlays::add_loaded_function(int32_t(0x8006D628), func_8006D628);
        zrv::overlays::add_loaded_function(int32_t(0x8002A78C), func_8002A78C);
        zrv::overlays::add_loaded_function(int32_t(0x80017C34), func_80017C34);
        zrv::overlays::add_loaded_function(int32_t(0x80017D4C), func_80017D4C);
        zrv::overlays::add_loaded_function(int32_t(0x8001B23C), func_8001B23C);
        for (uint32_t i = 0; i < 64; ++i) {
            m.w(kHelperTable + 4 * i) = kHelperEntry;
        }
        // The object pool: every record free.
        std::vector<uint32_t> free_objects;
        for (uint32_t i = 2; i < addr::kObjectCount; ++i) {
            free_objects.push_back(object_record(i));
        }
        write_object_list(m, addr::kObjectFreeList, free_objects);
        m.w(kRing + 0x2F4) = kRing;  // the palette upload ring's read and write pointers
        m.w(kRing + 0x2FC) = kRing;
        // Both fighters' animation data: one frame with a palette.
        for (uint32_t o : {kOA, kOB}) {
            m.w(o + 0x58) = kBase;
            m.hu(o + 0x52) = 0xFFFF;
            m.hu(o + 0x40) = 0xFFFF;
        }
        m.w(kScript) = 0x40;
        write_frame(m, kFrame, {.image = 0x100, .h = 32, .w = 24, .palette = kPaletteData});
        m.w(addr::kPlayer1Object) = kOA;
        m.w(addr::kPlayer2Object) = kOB;
        m.h(0x802576CE) = 200;
    }

    // Both fighter processes, a starting at `entry`.
    void start(uint32_t entry, zrv_func_t* routine) {
        a = runner.start(1, entry, routine);
        b = runner.start(2, kIdleEntry, kit::sleeping_routine);
        write_fighter_pair(m, a, kOA, b, kOB);
        for (uint32_t p : {a, b}) {
            m.w(p + 0x41C) = kScript;
            m.h(p + 0x3F8) = 150;
        }
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        free_before = runner.caller().call(func_8005A534);
        objects_before = uint32_t(m.list(addr::kObjectFreeList).size());
        references_before = palette_references();
    }

    uint32_t palette_references() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 94; ++i) {
            n += uint32_t(m.h(kPaletteSlots + 8 * i + 4));
        }
        return n;
    }
    uint32_t free_processes() {
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        return runner.caller().call(func_8005A534);
    }
    // Whether the process is idling (its wait tag at 15).
    bool idle(uint32_t p) const { return m.hu(p + 0x414) == 15; }

    // Records the trace of the named fakes with the running process.
    void trace(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const std::string name = n;
            fakes().on(name, [this, name](uint8_t* rdram, zrv_context* ctx) {
                traced.push_back({name, uint32_t(ctx->r4), current(rdram)});
            });
        }
    }

    GameMemory& m;
    SchedulerRunner runner;
    uint32_t a = 0, b = 0;
    uint32_t free_before = 0, objects_before = 0, references_before = 0;
    std::vector<Traced> traced;
};

TEST(ActionScenario, RidingCopyHandsItsReactionToTheOpponentsProcessAndBothEnd) {
    on_fresh_thread([] {
        GameMemory m;
        ActionScenario s(m);
        zrv::overlays::add_loaded_function(int32_t(0x80017A1C), func_80017A1C);
        s.start(0x80017A1C, func_80017A1C);
        s.trace({"func_8000D12C", "func_8000E13C", "func_80004FE4", "func_80042934", "func_800054A8",
                 "func_8000E184"});
        size_t most_shown = 0;
        uint32_t most_references = 0;
        const int passes = s.runner.run_until(
            [&] {
                most_shown = std::max(most_shown, m.list(addr::kObjectLists).size());
                most_references = std::max(most_references, s.palette_references());
                return s.idle(s.a) && s.idle(s.b) && s.runner.count(256) == 0;
            },
            2000);
        EXPECT_LT(passes, 2000);
        EXPECT_GT(passes, 192 + 320 / 2);
        EXPECT_EQ(most_shown, 1u) << "the copy was shown";
        EXPECT_EQ(most_references, s.references_before + 1) << "with a palette slot of its own";
        // The opponent's reaction, in the opponent's process.
        std::vector<std::string> reaction;
        uint32_t ticks = 0, particles = 0;
        for (const auto& t : s.traced) {
            if (t.process != s.b) {
                continue;
            }
            if (t.name == "func_8000E184") {
                ++ticks;
            } else if (t.name == "func_80042934") {
                EXPECT_EQ(t.a0, 5u);
                ++particles;
            } else {
                reaction.push_back(t.name + ":" + std::to_string(t.a0));
            }
        }
        EXPECT_EQ(reaction, (std::vector<std::string>{"func_8000D12C:32", "func_8000E13C:4", "func_80004FE4:9"}));
        EXPECT_EQ(ticks, 320u);
        EXPECT_EQ(particles, 64u);
        // Its sound process: six pairs, then it ended.
        uint32_t sounds = 0;
        for (const auto& t : s.traced) {
            sounds += t.process != s.a && t.process != s.b && t.name == "func_800054A8" ? 1 : 0;
        }
        EXPECT_EQ(sounds, 12u);
        // The fighter rode 192 ticks and idles with its own object again.
        EXPECT_EQ(m.w(s.a + 0x418), kOA);
        EXPECT_EQ(m.w(s.b + 0x418), kOB);
        EXPECT_EQ(s.free_processes(), s.free_before);
        EXPECT_EQ(m.list(addr::kObjectFreeList).size(), s.objects_before);
        EXPECT_EQ(s.palette_references(), s.references_before);
        EXPECT_EQ(m.w(addr::kObjectLists), 0u) << "the copy left the display list";
    });
}

TEST(ActionScenario, BouncingCarryHoldsTheSeizedOpponentAtItsOffsetToTheEnd) {
    on_fresh_thread([] {
        GameMemory m;
        ActionScenario s(m);
        s.start(kCarryEntry, carry_start);
        m.w(kOA + 0x14) = 100u << 16;
        m.w(kOA + 0x18) = 150u << 16;
        m.w(kOB + 0x14) = 130u << 16;
        m.w(kOB + 0x18) = 120u << 16;
        int bad_ticks = 0, ticks = 0;
        const int passes = s.runner.run_until(
            [&] {
                // The object update: positions move by their speeds.
                for (uint32_t o : {kOA, kOB}) {
                    m.w(o + 0x14) += m.w(o + 0x0C);
                    m.w(o + 0x18) += m.w(o + 0x10);
                }
                if (m.hu(s.b + 0x414) != 15 && m.w(s.a + 0x420) != 0xBA5E) {
                    ++ticks;
                    const int vx = int16_t(m.w(kOA + 0x0C) >> 16);
                    bad_ticks += m.h(kOB + 0x14) - (m.h(kOA + 0x14) + 30) != vx ? 1 : 0;
                    bad_ticks += m.h(kOA + 0x18) - m.h(kOB + 0x18) != 30 ? 1 : 0;
                }
                return m.w(s.a + 0x420) == 0xBA5E && s.idle(s.b) && s.runner.count(256) == 0;
            },
            5000);
        EXPECT_LT(passes, 5000);
        EXPECT_GT(ticks, 7 * 40);
        EXPECT_EQ(bad_ticks, 0) << "the seized opponent kept its offset";
        EXPECT_EQ(m.h(kOA + 0x18), 150) << "on its standing line";
        EXPECT_EQ(m.w(kOA + 0x24) & 0x80, 0x80u);
        EXPECT_EQ(m.w(kOB + 0x24) & 0x130, 0x120u) << "dropped and marked";
        EXPECT_EQ(m.h(kOB + 0x18), 150);
        EXPECT_EQ(fakes().calls_of("func_80026FC4").size(), 0u) << "the closing step is real";
        EXPECT_EQ(s.free_processes(), s.free_before);
        EXPECT_EQ(m.list(addr::kObjectFreeList).size(), s.objects_before);
        EXPECT_EQ(s.palette_references(), s.references_before);
    });
}

}  // namespace
