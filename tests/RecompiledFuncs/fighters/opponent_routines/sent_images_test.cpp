// The routines that send an image at the opponent against fakes of the
// object, animation, speed and process calls.
#include <gtest/gtest.h>

#include <vector>

#include "routine_fixture.h"
#include "recompiled/funcs.h"

using namespace kit;
using namespace kit::routines;

ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D0B4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(process_exec)

namespace {

using Sent = RoutineTest;

// The slide closes in at 1.6 pixels a tick; on the first tick within 141
// the image is put on the opponent and moved 141 off.
TEST_F(Sent, SlideStopsWithin141AndSetsTheImage141Off) {
    m.w(kProc + 0x440) = kMade;
    m.w(kMade + 0x14) = uint32_t(-200) << 16;
    m.w(kOppObj + 0x14) = 100u << 16;
    m.w(kOppObj + 0x18) = 180u << 16;
    fakes().on("func_8007F27C", [&](uint8_t*, zrv_context* ctx) { m.w(uint32_t(ctx->r4) + 0x0C) = uint32_t(ctx->r5); });
    fakes().on("func_8000DD94", [&](uint8_t*, zrv_context* ctx) {
        m.w(uint32_t(ctx->r5) + 0x14) = m.w(uint32_t(ctx->r4) + 0x14);
        m.w(uint32_t(ctx->r5) + 0x18) = m.w(uint32_t(ctx->r4) + 0x18);
    });
    fakes().on("func_8000DD3C", [&](uint8_t*, zrv_context* ctx) {
        m.h(uint32_t(ctx->r4) + 0x14) = m.h(uint32_t(ctx->r4) + 0x14) + int16_t(ctx->r5);
    });
    uint64_t placed = 0;
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) {
        if (placed == 0) {
            placed = fakes().ticks;
        }
    });
    move_on_sleep({kMade});
    EXPECT_EQ(c.run_to_exit(func_800256AC), "func_8006D628");
    int32_t x = -200 << 16;
    uint64_t k = 0;
    do {
        ++k;
        x += 104857;
    } while (100 - int16_t(x >> 16) > 141);
    EXPECT_EQ(placed, k);
    EXPECT_EQ(m.h(kMade + 0x14), 100 - 141);
    EXPECT_EQ(m.w(kMade + 0x0C), 0u);
    EXPECT_EQ(m.h(kMade + 0x1C), 81);
    EXPECT_EQ(reactions(), (std::vector<uint32_t>{0x800257F0, 0x80025870}));
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kMade);
}

// After the arc, 16 ticks of a sixteenth of the distance each: the piece
// ends exactly on the opponent's x, 74 above the floor line.
TEST_F(Sent, HomingReachesTheTargetExactly) {
    for (int16_t target : {int16_t(1), int16_t(137), int16_t(-250), int16_t(999)}) {
        for (uint32_t side : {0x8000u, 0x4000u}) {
            reset();
            m.w(kProc + 0x440) = kMade;
            m.w(kMade + 0x18) = 100u << 16;
            m.h(kOppObj + 0x14) = target;
            fakes().script("func_8006D228", {side});
            move_on_sleep({kMade});
            int16_t x = 0, y = 0;
            fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) {
                x = m.h(kMade + 0x14);
                y = m.h(kMade + 0x18);
            });
            EXPECT_EQ(c.run_to_exit(func_80025B10), "func_8005A69C");
            EXPECT_EQ(x, target);
            EXPECT_EQ(y, 200 - 74);
            EXPECT_EQ(fakes().calls_of("func_8006D730")[0].a[1], 0x80025ED8u);
        }
    }
}

// The rise: a pull back each tick while the upward speed lasts; the first
// speed that is not negative carries over.
TEST_F(Sent, ThrowRiseStopsOnTheFirstSpeedThatIsNotNegative) {
    m.w(kProc + 0x440) = kMade;
    fakes().script("func_8006D228", {0x8000});
    std::vector<int32_t> vy, vx;
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        vy.push_back(int32_t(m.w(kMade + 0x10)));
        vx.push_back(int32_t(m.w(kMade + 0x0C)));
    });
    EXPECT_EQ(c.run_to_exit(func_80025B10), "func_8005A69C");
    int32_t v = -389939, h = 314572;
    size_t i = 0;
    EXPECT_EQ(vy[i++], v);
    for (;;) {
        h -= 26214;
        if (v + 13926 >= 0) {
            break;
        }
        v += 13926;
        EXPECT_EQ(vy[i], v) << i;
        EXPECT_EQ(vx[i], h) << i;
        ++i;
    }
    v += 13926;
    for (int32_t n = 10; n >= 1; --n) {
        EXPECT_EQ(vy[i], v) << i;  // the carried speed, then 27852 more a tick
        v += 27852;
        h += n;
        ++i;
    }
    EXPECT_EQ(vx[i - 1] + 1, h);
}

// The fighter and the piece step together until the fighter's script
// reaches a zero word; the piece takes the palette of its frame then.
TEST_F(Sent, LockstepFramesUntilTheFightersScriptEnds) {
    fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
        m.w(kProc + 0x418) = kMade;
        m.w(kMade + 0x58) = kBase;
        fakes().script("func_8006DBC8", {kMade});
    });
    for (uint32_t i = 0; i < 4; ++i) {
        m.w(kScript + 4 * i) = 0x100;
    }
    m.w(kScript + 16) = 0;
    m.w(kBase + 0x100 + 12) = 0x80123400;
    auto advance = [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) = m.w(kProc + 0x41C) + 4; };
    fakes().on("func_8000D408", advance);
    fakes().on("func_8000E20C", advance);
    fakes().script("func_8005A380", {kChild});
    EXPECT_EQ(c.run_to_exit(func_8002595C), "process_exec");
    EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 4u);
    EXPECT_EQ(fakes().calls_of("func_8000E20C").size(), 4u);
    EXPECT_EQ(m.w(kProc + 0x444), kScript + 16);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], 0x80123400u);
    EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[1], kMade);
    EXPECT_EQ(m.w(kProc + 0x440), kMade);
    EXPECT_EQ(starts(), (std::vector<std::pair<uint32_t, uint32_t>>{{256, 0x80025B10}}));
    EXPECT_EQ(m.w(kChild + 0x3BC), kOppObj);
    EXPECT_EQ(fakes().ticks, 4u * 4u + 144u);
}

}  // namespace
