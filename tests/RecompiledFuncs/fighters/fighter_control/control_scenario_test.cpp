// A controller-steered fighter on the real scheduler and the process
// fibers, driven by a scripted controller halfword: it walks, crouches,
// guards while crouched, stands up and starts the diagonal jump from its
// walk; the end of each action restarts the control routine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000FBF8)
ZRV_FAKE(func_8003F43C)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006E554)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_80076414)
ZRV_FAKE(func_80076470)
ZRV_FAKE(func_800763C0)
ZRV_FAKE(func_80076328)
// Not reached in this scenario.
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000FC90)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8003EED4)
ZRV_FAKE(func_8003EF38)
ZRV_FAKE(func_8003EF9C)
ZRV_FAKE(func_8003F4E0)
ZRV_FAKE(func_8003F5BC)
ZRV_FAKE(func_8004ECA0)
ZRV_FAKE(func_8004ECC0)
ZRV_FAKE(func_8004ECE0)
ZRV_FAKE(func_8004ED00)
ZRV_FAKE(func_8004ED20)
ZRV_FAKE(func_8004ED40)
ZRV_FAKE(func_8004ED60)
ZRV_FAKE(func_8004ED80)
ZRV_FAKE(func_8004FF24)
ZRV_FAKE(func_8004FF50)
ZRV_FAKE(func_8005BDC4)
ZRV_FAKE(func_8005C08C)
ZRV_FAKE(func_8005C130)
ZRV_FAKE(func_8005CC80)
ZRV_FAKE(func_8005CDBC)
ZRV_FAKE(func_800617A8)
ZRV_FAKE(func_80061A7C)
ZRV_FAKE(func_80069430)
ZRV_FAKE(func_800694C8)
ZRV_FAKE(func_80069CAC)
ZRV_FAKE(func_80069F58)
ZRV_FAKE(func_8006A128)
ZRV_FAKE(func_8006A5E0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_80072020)
ZRV_FAKE(func_800764A4)
ZRV_FAKE(func_80076608)
ZRV_FAKE(func_800766E8)
ZRV_FAKE(func_80076DA0)
ZRV_FAKE(func_8008074C)

namespace {

constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
constexpr uint32_t kPad = 0x8014C376;
constexpr uint32_t kControl = 0x8003C45C;

}  // namespace

// The diagonal jump: recorded, then the process ends (the flight is not
// part of this scenario).
extern "C" void func_8003DD84(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8003DD84", rdram, ctx);
    func_8005A69C(rdram, ctx);
}

// Characters 30 and 31 answer 0x8000.
extern "C" void func_8006168C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006168C", rdram, ctx);
    const uint32_t character = zrv::mem_hu(rdram, zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418) + 0x38);
    fakes().leave("func_8006168C", ctx);
    ctx->r2 = character == 30 || character == 31 ? 0x8000 : 0x4000;
}

namespace {

TEST(ControlScenario, WalkCrouchGuardStandAndDiagonalJumpInOrder) {
    on_fresh_thread([] {
        fakes().reset();
        GameMemory m;
        SchedulerRunner runner(m);
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(addr::kPlayer2Object) = kOpp;
        m.h(kOwn + 0x14) = 100;  // left of the opponent, facing it
        m.h(kOpp + 0x14) = 200;
        m.h(kOwn + 0x18) = 180;
        m.h(0x802576CE) = 180;
        m.hu(0x802575EC) = 1;
        const uint32_t p = runner.start(1, kControl, func_8003C45C);
        ASSERT_NE(p, 0u);
        m.w(p + 0x418) = kOwn;
        m.w(p + 0x3BC) = kOpp;
        m.w(p + 0x3B8) = kPad;
        m.hu(p + 0x3F8) = 180;
        m.hu(p + 0x412) = 0;
        m.w(p + 0x424) = 0x20000;  // the walking speed the walk set-up leaves

        struct Phase { uint16_t pad; int passes; };
        const Phase phases[] = {{0, 3}, {0x2000, 5}, {0, 3}, {0x4000, 5}, {0x4008, 5}, {0x4000, 3}, {0, 3}, {0x3000, 6}};
        struct Seen { uint16_t pad, action; uint32_t status, push; };
        std::vector<Seen> seen;
        for (const Phase& ph : phases) {
            for (int i = 0; i < ph.passes && runner.active(p); ++i) {
                m.hu(kPad) = ph.pad;
                runner.pass();
                seen.push_back({ph.pad, m.hu(p + 0x3F6), m.w(0x80169954), m.w(0x80169984)});
            }
        }
        // The phases in the order they showed.
        std::vector<std::string> order;
        auto note = [&](const std::string& s) {
            if (order.empty() || order.back() != s) {
                order.push_back(s);
            }
        };
        for (const Seen& s : seen) {
            if (s.pad == 0x2000 && s.action == 0x0000 && s.push == 0x20000) {
                note("walk");
            } else if (s.pad == 0x4000 && s.action == 0x0302 && s.status == 0x800A7DB8) {
                note("crouch");
            } else if (s.pad == 0x4008 && s.action == 0x0701) {
                note("guard");
            } else if (s.pad == 0 && s.action == 0x0301) {
                note("stand up");
            }
        }
        if (!fakes().calls_of("func_8003DD84").empty()) {
            note("diagonal jump");
        }
        EXPECT_EQ(order, (std::vector<std::string>{"walk", "crouch", "guard", "crouch", "stand up", "diagonal jump"}));
        const auto jump = fakes().calls_of("func_8003DD84");
        ASSERT_EQ(jump.size(), 1u);
        EXPECT_EQ(jump[0].a[0], 27u);
        EXPECT_EQ(jump[0].a[1], 26u);
        EXPECT_EQ(jump[0].a[2], 0x33333u);
        EXPECT_EQ(jump[0].a[3], 0x59999u);
        EXPECT_FALSE(runner.active(p));
        // The walk's end cleared the push word; the jump came from the walk.
        EXPECT_EQ(m.hu(p + 0x3F6), 0x0000u);
    });
}

}  // namespace
