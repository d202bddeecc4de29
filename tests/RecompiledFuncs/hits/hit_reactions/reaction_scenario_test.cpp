// A launch, a held and a flash reaction on the real scheduler and fibers:
// the attacker's move runs the attack step with the real hit test against
// the victim, whose clean-hit reaction comes from the tables in guest
// memory; each reaction runs through the real entry, flights, knockdown and
// get-up to the victim's return to control. The launch lands and gets up,
// the held victim is let go when the attacker's hold ends, the flash
// companion ends with its cycles, and the process pool holds what it held
// before. The main loop moves the objects by their speeds; sounds,
// effects, animations and the body box are fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "fighter_motion.h"
#include "flash_fakes.h"
#include "records.h"
#include "scheduler_runner.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Sounds, effects, animations, objects, palettes and the fighter services
// the reactions call: recorded only.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_80005140)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800052F4)
ZRV_FAKE(func_8000531C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005434)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8003EB54)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80046EEC)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8005A16C)
ZRV_FAKE(func_8005B8C0)
ZRV_FAKE(func_8006168C)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_800704D8)
ZRV_FAKE(func_8007F69C)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80082AE8)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8003DA98)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE_PLAYER_SPEED(func_8003DB80)
ZRV_FAKE_STOP(func_8003DB54)
ZRV_SCHEDULER_HOOK_STUBS()

namespace {

constexpr uint32_t kAttackerObject = 0x80390000;
constexpr uint32_t kVictimObject = 0x80391000;
constexpr uint32_t kIdle = 0x80410000;
constexpr uint32_t kAttackerEntry = 0x80410100;
constexpr uint32_t kAttackLists = 0x800AFDB0;
constexpr uint32_t kCleanReactions = 0x800A8AE0;
constexpr uint32_t kMoves = 0x80400000;        // the attacker's list of three moves
constexpr uint32_t kDescriptors = 0x80400100;  // 14 bytes each
constexpr uint32_t kLaunch = 0x80054EC8, kHeld = 0x80053554, kFlash = 0x80052EE0;
constexpr uint16_t kAttackerCharacter = 3;
constexpr uint32_t kInput = 0x80400800;    // no buttons held
constexpr uint32_t kAnimEnd = 0x80400900;  // a zero word: an animation's end
constexpr int16_t kFloor = 150;
constexpr int kHoldPasses = 30;

std::vector<std::string> g_log;
int g_pass = 0;
bool g_back = false;
uint32_t g_victim = 0;

inline uint32_t current(uint8_t* rdram) { return zrv::mem_wu(rdram, addr::kProcessCurrent); }

void log(const std::string& s) { g_log.push_back(s); }

}  // namespace

// Back in control: logged, then the fighter's own routine idles.
extern "C" void func_8004C13C(uint8_t* rdram, zrv_context* ctx) {
    log(current(rdram) == g_victim ? "victim back in control" : "attacker back in control");
    g_back = current(rdram) == g_victim;
    kit::sleeping_routine(rdram, ctx);
}

// The body box: 30 wide and 60 tall above the object's feet.
extern "C" void func_8000DE80(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = sx(uint32_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18) - 60));
}
extern "C" void func_8000DEB0(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = sx(uint32_t(int32_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x18))));
}
extern "C" void func_8000DEE4(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = sx(uint32_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14) - 15));
}
extern "C" void func_8000DF14(uint8_t* rdram, zrv_context* ctx) {
    ctx->r2 = sx(uint32_t(zrv::mem_h(rdram, uint32_t(ctx->r4) + 0x14) + 15));
}

// A new animation: the cursor at an end marker, so each plays out at once.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    zrv::mem_wu(rdram, current(rdram) + proc::kAnim) = kAnimEnd;
}

// The image object of the running process.
extern "C" void func_8006DBC8(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t image = 0x80393000;
    zrv::mem_wu(rdram, current(rdram) + proc::kOwner) = image;
    ctx->r2 = sx(image);
}

// Character 31 takes index 0; everyone else the value.
extern "C" void func_80055154(uint8_t* rdram, zrv_context* ctx) {
    const uint32_t character = zrv::mem_hu(rdram, zrv::mem_wu(rdram, current(rdram) + proc::kOwner) + 0x38);
    ctx->r2 = character == 31 ? 0 : ctx->r4 & 0xFFFF;
}

// The attacker: three moves, each the attack step over ten frames; the
// second holds (action 288) for a while after it connects. Before each
// move it steps up to the victim; between moves it waits for the victim to
// be back in control. Its counters live in s0 and s1, which the process
// switch keeps.
ZRV_FUNC void attacker_routine(uint8_t* rdram, zrv_context* ctx) {
    ctx->r29 = ADD32(ctx->r29, -0x20);
    for (ctx->r16 = 0; ctx->r16 < 3; ctx->r16 = ctx->r16 + 1) {
        g_back = false;
        // Steps up to 50 left of the victim, facing it.
        MEM_W(0x14, S32(kAttackerObject)) = MEM_W(0x14, S32(kVictimObject)) - (50 << 16);
        MEM_HU(0x50, S32(kAttackerObject)) = MEM_HU(0x50, S32(kAttackerObject)) & ~0x10;
        ctx->r4 = 0;
        ctx->r5 = 0;
        ctx->r6 = ctx->r16 == 1 ? 288 : 265;
        ctx->r7 = S64(-1);
        MEM_W(0x10, ctx->r29) = 10;
        MEM_W(0x14, ctx->r29) = S32(ctx->r16);
        func_8003F298(rdram, ctx);
        log(std::string("move ") + std::to_string(ctx->r16) + (uint32_t(ctx->r2) == 0x8000 ? " connects" : " misses"));
        if (ctx->r16 == 1) {
            for (ctx->r17 = 0; ctx->r17 < kHoldPasses; ctx->r17 = ctx->r17 + 1) {
                ctx->r4 = 1;
                func_8005A88C(rdram, ctx);
            }
            MEM_HU(fighter::kActionCode, current(rdram)) = 0;
            log("hold ends");
        }
        while (!g_back) {
            ctx->r4 = 1;
            func_8005A88C(rdram, ctx);
        }
    }
    kit::sleeping_routine(rdram, ctx);
}

namespace {

void write_move(GameMemory& m, uint32_t slot, uint8_t reaction) {
    const uint32_t d = kDescriptors + 16 * slot;
    m.w(kMoves + 4 * slot) = d;
    m.hu(d + 0x00) = 80;          // reach
    m.hu(d + 0x02) = uint16_t(-50);
    m.hu(d + 0x04) = 40;          // width
    m.hu(d + 0x06) = 30;          // height
    m.hu(d + 0x08) = uint16_t(reaction << 8);
    m.hu(d + 0x0A) = 10 << 8;     // clean damage
    m.hu(d + 0x0C) = 0;
    m.w(kCleanReactions + 4 * reaction) = reaction == 1 ? kLaunch : reaction == 2 ? kHeld : kFlash;
}

TEST(ReactionScenario, LaunchHeldAndFlashToTheVictimsReturn) {
    on_fresh_thread([] {
        fakes().reset();
        g_log.clear();
        g_pass = 0;
        zrv::overlays::add_loaded_function(int32_t(kLaunch), func_80054EC8);
        zrv::overlays::add_loaded_function(int32_t(kHeld), func_80053554);
        zrv::overlays::add_loaded_function(int32_t(kFlash), func_80052EE0);
        zrv::overlays::add_loaded_function(int32_t(0x80053164), func_80053164);
        zrv::overlays::add_loaded_function(int32_t(0x80052FA0), func_80052FA0);
        GameMemory m;
        SchedulerRunner runner(m);
        const uint32_t free_before = runner.caller().call(func_8005A534);
        g_victim = runner.start(2, kIdle, kit::sleeping_routine);
        const uint32_t attacker = runner.start(1, kAttackerEntry, attacker_routine);
        write_fighter(m, attacker, {.owner = kAttackerObject, .opponent = kVictimObject, .opponent_process = g_victim, .input_ptr = kInput,
                                    .kind = 1, .floor = uint16_t(kFloor), .control_bits = 0x0001});
        write_fighter(m, g_victim, {.owner = kVictimObject, .opponent = kAttackerObject, .opponent_process = attacker, .input_ptr = kInput,
                                    .kind = 2, .floor = uint16_t(kFloor), .control_bits = 0x0001});
        m.w(addr::kPlayer1Object) = kAttackerObject;
        m.w(addr::kPlayer2Object) = kVictimObject;
        m.w(attacker + proc::kAnim) = kAnimEnd;
        m.w(g_victim + proc::kAnim) = kAnimEnd;
        m.hu(kAttackerObject + 0x38) = kAttackerCharacter;
        m.w(kAttackLists + 4 * kAttackerCharacter) = kMoves;
        write_move(m, 0, 1);
        write_move(m, 1, 2);
        write_move(m, 2, 3);
        // Facing each other 50 apart on the floor.
        m.w(kAttackerObject + fobj::kX) = 100u << 16;
        m.w(kVictimObject + fobj::kX) = 150u << 16;
        for (uint32_t o : {kAttackerObject, kVictimObject}) {
            m.w(o + fobj::kY) = uint32_t(kFloor) << 16;
        }
        m.hu(0x8016998C) = 200;  // health
        m.hu(0x80169C60) = 200;

        // Damage dealt to the victim's side, by the step of the log it came in.
        std::vector<std::pair<size_t, int16_t>> damage;
        fakes().on("func_8003EB54", [&](uint8_t*, zrv_context* ctx) {
            if (ctx->r4 == 1) damage.push_back({g_log.size(), m.h(uint32_t(ctx->r5))});
        });
        const auto flashing = [&] {
            return runner.count(292) + runner.count(293) + runner.count(294) + runner.count(299);
        };
        int16_t launch_top = kFloor;
        int most_flashing = 0;
        for (g_pass = 1; g_pass <= 3000; ++g_pass) {
            runner.pass();
            for (uint32_t o : {kAttackerObject, kVictimObject}) {
                move_object(m, o);
            }
            if (g_log.size() == 1) launch_top = std::min(launch_top, int16_t(m.h(kVictimObject + fobj::kY)));
            most_flashing = std::max(most_flashing, flashing());
            if (g_log.size() >= 7 && flashing() == 0) {
                break;
            }
        }
        EXPECT_EQ(g_log, (std::vector<std::string>{"move 0 connects", "victim back in control", "move 1 connects",
                                                   "hold ends", "victim back in control", "move 2 connects",
                                                   "victim back in control"}));
        // The clean hit's 10 at the connect; the launch flew and landed on
        // the floor, and dealt its 32 there.
        EXPECT_LT(launch_top, kFloor - 20);
        EXPECT_EQ(m.h(kVictimObject + fobj::kY), kFloor);
        const auto dealt = [&](size_t step) {
            std::vector<int16_t> v;
            for (auto [s, d] : damage) if (s == step) v.push_back(d);
            return v;
        };
        EXPECT_EQ(dealt(0), (std::vector<int16_t>{10}));
        EXPECT_EQ(dealt(1), (std::vector<int16_t>{32}));
        // Held: 1 every two ticks while the attacker holds; the check after
        // the last one lets go.
        EXPECT_EQ(dealt(2), (std::vector<int16_t>{10}));
        std::vector<int16_t> held = dealt(3);
        const std::vector<int16_t> after = dealt(4);
        EXPECT_LE(after.size(), 1u);
        held.insert(held.end(), after.begin(), after.end());
        EXPECT_EQ(held, std::vector<int16_t>(kHoldPasses / 2, 1));
        EXPECT_EQ(dealt(5), (std::vector<int16_t>{10}));
        // The flash: a companion and its image came and went.
        EXPECT_GE(most_flashing, 2);
        EXPECT_EQ(flashing(), 0);
        EXPECT_EQ(m.w(kAttackerObject + fobj::kY), uint32_t(kFloor) << 16);
        EXPECT_EQ(runner.caller().call(func_8005A534), free_before - 2);
    });
}

}  // namespace
