// Arena section 8: when the flying object starts and when a press sets it
// off, the throw's speed by the fighter's x, the sequence without a group-8
// process, and the fall hook.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks the recompiled functions around a flying object and a throw, from the draw that starts
// the object's process to the hook that runs during the fall. The wait fake acts as the game's
// clock: its handlers move the object or fighter, change the buttons and raise the group-8
// process's signal, so the loops under test can reach their ends. The functions are joined by
// guest addresses, since the first test expects 0x803F0F30 to be started and the second runs that
// process, while the throw stores the hook 0x803F1410 that the last test calls directly. Results
// are read from guest memory and from the recorded calls.
ZRV_FAKE(func_800807B4)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8006FCC8)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8000BA94)
ZRV_FAKE(func_80026E84)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProcess = 0x8012DBC8;
constexpr uint32_t kGroup8 = 0x8012D778;
constexpr uint32_t kFighter = 0x8014C3F0;
constexpr uint32_t kObj = 0x8014C4D0;

class ArenaSection08 : public testing::Test {
protected:
    // Only the fakes and two pointers are renewed here. The group-8 process is not installed in
    // memory, so a test supplies it through the answer scripted for func_8005A614.
    void SetUp() override {
        fakes().reset();
        m.w(0x8014C31C) = kProcess;
        m.w(kProcess + 0x418) = kFighter;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ArenaSection08, FlyingObjectStartsOnlyInTwoPlayerEarlyRounds) {
    struct Case { uint32_t draw, players; uint16_t round; bool starts; };
    // Each row after the first changes one condition of the row that starts: the draw, the number
    // of players, or the round.
    const Case cases[] = {
        {0x8000, 2, 1, true}, {0x4000, 2, 1, false}, {0x8000, 1, 1, false}, {0x8000, 2, 2, false},
    };
    for (const Case& k : cases) {
        SetUp();
        // The word begins at 5 so that the cleared 0 after a start can be told from a word left
        // alone.
        m.hu(0x80169920) = 5;
        m.hu(0x802576A4) = k.round;
        fakes().script("func_8006E50C", {k.draw});
        fakes().script("func_8003A09C", {k.players});
        c.call(func_803F118C_s08);
        const auto starts = fakes().calls_of("func_8005A380");
        EXPECT_EQ(starts.size(), k.starts ? 1u : 0u);
        EXPECT_EQ(m.hu(0x80169920), k.starts ? 0u : 5u);
        if (k.starts) { EXPECT_EQ(starts[0].a[1], 0x803F0F30u); }
        EXPECT_EQ(fakes().calls_of("func_800807B4").at(0).a[2], 0x803F33E0u);
        EXPECT_EQ(fakes().calls_of("func_8006E50C").at(0).a[0], 100u);
    }
}

// The object moves 2 a frame here; a press held throughout sets it off at
// the first frame it is more than 20 in, and only once.
TEST_F(ArenaSection08, PressSetsOffTheObjectInsideTheWindowOnce) {
    // The buttons are held while the object's distance past the layer's x is at least from and
    // less than to.
    struct Case { uint16_t buttons; int from, to; bool fires; };
    const Case cases[] = {
        {0x100, 0, 400, true}, {0x100, 0, 20, false}, {0x100, 240, 400, false}, {0x80, 0, 400, false},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(0x8015D6D8) = 100;
        m.hu(0x80169920) = 0;
        // The scripted draw of 2 leads to the second word of the table at 0x803F1DD8, so the
        // descriptor pointer goes at +4. The process later holds that entry's address, 0x803F1DDC,
        // in +0x41C.
        m.w(0x803F1DD8 + 4) = 0x803F2000;
        m.w(0x803F2000) = 0x803F5000;  // the descriptor's image
        m.hu(kObj + 0x52) = 0xFFFF;
        fakes().script("func_8006E490", {2});
        fakes().script("func_8006DBC8", {kObj});
        // The creation call is faked, so its handler stores the second argument in the object's
        // +0x5C, which a plain scripted answer would leave unset.
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context* ctx) { m.w(kObj + 0x5C) = uint32_t(ctx->r5); });
        fakes().script("func_80080538", {37});
        fakes().tick_budget = 2000;
        int frame = 0;
        uint32_t fired_at = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context* ctx) {
            // Only waits of one frame move the object and refresh the buttons; longer waits pass
            // without either.
            if (ctx->r4 != 1) return;
            m.hu(kObj + 0x14) = uint16_t(m.hu(kObj + 0x14) + 2);
            // The cast to a signed value keeps a position left of the layer negative, so a window
            // that begins at 0 does not accept it.
            const int in = int16_t(m.hu(kObj + 0x14)) - 100;
            m.hu(0x8014C374) = in >= k.from && in < k.to ? k.buttons : 0;
            ++frame;
        });
        // The object goes on moving after it is set off, so its x has to be caught at the moment
        // of the call.
        fakes().on("func_8006FCC8", [&](uint8_t*, zrv_context*) { fired_at = m.hu(kObj + 0x14); });
        EXPECT_EQ(c.run_to_exit(func_803F0F30_s08), "func_8005A69C");
        EXPECT_EQ(m.w(kProcess + 0x41C), 0x803F1DDCu);
        EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(0).a[0], 0x803F2000u);
        // The object holds the texture slot of its image.
        const auto slot = fakes().calls_of("func_80080538");
        ASSERT_EQ(slot.size(), 1u);
        EXPECT_EQ(slot[0].a[0], 0x803F1CD8u);
        EXPECT_EQ(slot[0].a[1], 0x803F5000u);
        EXPECT_EQ(slot[0].a[2], 0xFFFFu);
        EXPECT_EQ(slot[0].a[3], 1u);
        EXPECT_EQ(m.hu(kObj + 0x52), 37u);
        const auto fires = fakes().calls_of("func_8006FCC8");
        EXPECT_EQ(fires.size(), k.fires ? 1u : 0u) << k.from << " " << k.to;
        if (k.fires) {
            EXPECT_EQ(fires[0].a[0], 0x803F33C0u);
            // The object moves in steps of 2 and 20 is not yet more than 20, so the first x that
            // counts is 100 + 22 = 122.
            EXPECT_EQ(fired_at, 100u + 22);
            EXPECT_EQ(m.hu(0x80169920), 1u);
        }
        EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[1], 0x80156A98u);
    }
}

TEST_F(ArenaSection08, ThrowSpeedAndTheMissingCameraProcess) {
    struct Case { int16_t x; uint32_t group8, speed; };
    // From 360 to 601 the speed is 0x19999, about 1.6 a frame; at 602 and at 359 it is 0x6666,
    // about 0.4. The last row also runs without a group-8 process.
    const Case cases[] = {
        {360, kGroup8, 0x19999}, {601, kGroup8, 0x19999}, {602, kGroup8, 0x6666}, {359, 0, 0x6666},
    };
    for (const Case& k : cases) {
        SetUp();
        m.hu(kFighter + 0x14) = uint16_t(k.x);
        m.hu(kProcess + 0x3F8) = 600;
        m.hu(kGroup8 + 0x414) = 15;
        m.w(0x8012D328 + 0x444) = 0x11111111;  // process 0's words stay
        fakes().script("func_8005A614", {k.group8});
        int frames = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // On the third wait the word at +0x414 changes from 15 to 20, as if the group-8
            // process had given its signal.
            if (++frames == 3) m.hu(kGroup8 + 0x414) = 20;
            // Nothing else moves the fighter while the launch is faked. Adding 20 to y at each
            // wait carries it down so that the landing can come.
            m.hu(kFighter + 0x18) = uint16_t(m.hu(kFighter + 0x18) + 20);
        });
        // In play the fall hook fills +0x444 from the fighter's +0x0C, as the last test shows. The
        // hook does not run under the faked launch, so a value is stored here instead.
        fakes().on("func_8006EC50", [&](uint8_t*, zrv_context*) { m.w(kProcess + 0x444) = 0x4444; });
        uint16_t landed_y = 0;
        fakes().on("func_8000DB98", [&](uint8_t*, zrv_context*) { landed_y = m.hu(kFighter + 0x18); });
        EXPECT_EQ(c.run_to_exit(func_803F1468_s08), "func_8006D628");
        EXPECT_EQ(m.hu(kProcess + 0x3F8), 50u);
        const auto launch = fakes().calls_of("func_8006EC50").at(0);
        EXPECT_EQ(launch.a[1], k.speed) << k.x;
        EXPECT_EQ(launch.a[2], 0xFFED4CCDu);
        EXPECT_EQ(launch.a[3], 24371u);
        EXPECT_EQ(m.w(kProcess + 0x438), 0x803F1410u);
        EXPECT_EQ(fakes().calls_of("func_8006D3B4").size(), k.group8 ? 1u : 0u);
        if (k.group8) {
            EXPECT_EQ(m.w(kGroup8 + 0x444), kFighter);
        } else {
            EXPECT_EQ(m.w(0x8012D328 + 0x444), 0x11111111u);
        }
        // The waits keep moving the fighter, so the result is compared with the y caught at
        // func_8000DB98 and not with the y at the end.
        EXPECT_EQ(m.hu(0x802576CE), uint16_t(landed_y + 136));
        // The floor is now 50, and the landing is taken only once y is at least 50 below it, at
        // 100 or more.
        EXPECT_GE(int16_t(landed_y) - 50, 50);
        const auto shake = fakes().calls_of("func_8006D674").at(0);
        EXPECT_EQ(shake.a[1], 5u);
        EXPECT_EQ(shake.a[3], 3u);
        EXPECT_EQ(shake.stack[0], 3u);
    }
}

TEST_F(ArenaSection08, FallHookCapsTheSpeed) {
    struct Case { uint32_t vy, want_vy, want_acc; };
    // Just under 0x6CCCC, about 6.8, nothing changes. On reaching it the speed is set to 0xF4CCC,
    // about 15.3, and the acceleration is cleared so that it grows no further. The comparison is
    // signed: 0xFFF00000 is -16, a rise, and is left alone.
    for (const Case& k : {Case{0x6CCCB, 0x6CCCB, 0x5000}, Case{0x6CCCC, 0xF4CCC, 0}, Case{0xFFF00000, 0xFFF00000, 0x5000}}) {
        m.w(kFighter + 0x0C) = 0x2222;
        m.w(kFighter + 0x10) = k.vy;
        m.w(kFighter + 0x08) = 0x5000;
        c.call(func_803F1410_s08);
        EXPECT_EQ(m.w(kProcess + 0x444), 0x2222u);
        EXPECT_EQ(m.w(kFighter + 0x10), k.want_vy);
        EXPECT_EQ(m.w(kFighter + 0x08), k.want_acc);
    }
}

}  // namespace
