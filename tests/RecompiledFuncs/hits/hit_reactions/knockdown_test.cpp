// The fall and the two knockdowns in order, the landing replay's count,
// the get-up of a computer fighter, the quick get-up, the get-up cut
// short by the buttons or played out, and the backward player.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Follows a fighter from the fall through the knockdown to the get-up, with a cursor in its
// process record standing for the animation. Three hand-written fakes move that cursor as well as
// recording the call, because the players under test read it back to find a frame or the end of a
// segment. Scripted answers choose between a computer and a person's fighter, and a halfword of
// buttons decides how a person's get-up ends. The checks cover call order, ticks, the code left
// for resuming and the restart block.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80058B18)
ZRV_FAKE(func_8003DACC)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000F9B0)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kO = 0x80390000;
constexpr uint32_t kButtons = 0x8014C376;
constexpr uint32_t kScript = 0x80400000;

// Reads the raw memory so that the fakes, which have no access to the fixture, can use it too.
uint32_t cursor(uint8_t* rdram) { return zrv::mem_wu(rdram, kA + 0x41C); }

}  // namespace

// Selects animation a1: the cursor at kScript + 0x100 * a1.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    // Gives every animation its own 0x100 bytes, room for 64 words: number 33 starts at kScript +
    // 0x2100. The mask keeps the low 16 bits of the argument.
    zrv::mem_wu(rdram, kA + 0x41C) = kScript + 0x100 * (uint32_t(ctx->r5) & 0xFFFF);
    fakes().leave("func_8000F910", ctx);
}

// One frame: the cursor a word on.
extern "C" void func_8000D408(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000D408", rdram, ctx);
    // Keeps the cursor from before the step in an unused slot of the call record; the backward
    // player's test reads the frames shown from there.
    fakes().calls.back().stack[0] = cursor(rdram);
    zrv::mem_wu(rdram, kA + 0x41C) += 4;
    fakes().leave("func_8000D408", ctx);
}

// The animation tick steps a frame every call.
extern "C" void func_8000E184(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000E184", rdram, ctx);
    // Without this step the get-up would never reach its end word and would run on.
    zrv::mem_wu(rdram, kA + 0x41C) += 4;
    fakes().leave("func_8000E184", ctx);
}

namespace {

class Knockdown : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter(m, kA, {.owner = kO, .input_ptr = kButtons});
        m.w(addr::kProcessCurrent) = kA;
        m.hu(kO + fobj::kCharacter) = 5;
        // The table holds one halfword for each character, so character 5 is at byte 10.
        m.hu(0x800A8D9C + 10) = 7;  // get-up frame period of character 5
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Knockdown, FallThenPlainKnockdownThenGetUp) {
    fakes().script("func_8006CD44", {0x4000});
    // A stale value that the fall has to clear before its flight.
    m.w(kA + 0x438) = 0x1234;
    EXPECT_EQ(c.run_to_exit(func_80058728), "process_exec");
    EXPECT_EQ(m.w(kA + 0x438), 0u);
    // No speed in either direction, only the downward pull, so the owner drops straight down.
    const FakeCall fall = fakes().calls_of("func_8006EC50").at(0);
    EXPECT_EQ((std::vector<uint32_t>{fall.a[0], fall.a[1], fall.a[2], fall.a[3], fall.stack[0], fall.stack[1]}),
              (std::vector<uint32_t>{kO, 0, 0, 0x6CCC, 5, 30}));
    // The order counts here: the landing follows the flight, and who controls the fighter is asked
    // last, just before the restart.
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8006EC50", "func_80058BA0", "func_8000D12C", "func_8000DB98", "func_8005A88C",
                                        "func_80058B18", "func_8003DACC", "func_8006C3B0", "func_8006CD44", "process_exec"}));
    EXPECT_EQ(fakes().calls_of("func_8000D12C")[0].a[0], 30u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 4u);
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(m.w(kA + 0x444), 0x800A8D9Cu);
    EXPECT_EQ(m.w(kA + 8), 0x80060D8Cu) << "a computer fighter's own get-up";
    EXPECT_EQ(m.w(kA + 12), kA + 0x3A0);
    // process_exec receives the address of the block inside the record, whose first two words were
    // checked above.
    EXPECT_EQ(fakes().calls.back().a[0], kA + 8);

    fakes().reset();
    fakes().script("func_8006CD44", {0x4000});
    m.hu(kButtons) = 0x4000;  // never read by a computer fighter
    EXPECT_EQ(c.run_to_exit(func_800587C0), "process_exec");
    // The second knockdown passes 3 where the first passed 4, and takes four ticks instead of
    // three.
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 3u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), 1u);
    EXPECT_EQ(fakes().ticks, 4u);
    // Selecting an animation belongs to a person's get-up; the held button must not lead a
    // computer fighter there.
    EXPECT_TRUE(fakes().calls_of("func_8000F910").empty());
}

TEST_F(Knockdown, LandingReplayCount) {
    // The last pair proves that the count is not cut to 16 bits, where 0x10000 would become 0. The
    // first argument is cut: 0x10002 plays as 2.
    for (auto [n, plays] : {std::pair{1u, 1u}, {3u, 3u}, {0x10000u, 65536u}}) {
        fakes().reset();
        fakes().on("func_8000D12C", [](uint8_t* rdram, zrv_context*) { zrv::mem_wu(rdram, kA + 0x41C) = kScript; });
        fakes().on("func_8000DB98", [](uint8_t* rdram, zrv_context*) {
            EXPECT_EQ(cursor(rdram), kScript) << "restored before each play";
            // Each play leaves the cursor 12 bytes on, so a replay that did not restore it would
            // fail the check above on its second pass.
            zrv::mem_wu(rdram, kA + 0x41C) += 12;
        });
        c.call(func_80058C78, {0x10002, n});
        EXPECT_EQ(fakes().calls_of("func_8000DB98").size(), plays);
        EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 2u);
        // The start is kept in the process record, where it survives the plays that move the live
        // cursor.
        EXPECT_EQ(m.w(kA + 0x444), kScript);
    }
}

TEST_F(Knockdown, QuickGetUpHoldingDown) {
    fakes().script("func_8006CD44", {0x8000});
    // Held before the routine starts, which selects the quick way; the next test presses only
    // after the first sleep.
    m.hu(kButtons) = 0x4000;
    EXPECT_EQ(c.run_to_exit(func_800587FC, {33}), "process_exec");
    // Animation 4 replaces the 33 that was asked for.
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 4u);
    EXPECT_EQ(fakes().calls_of("func_8006C3B0").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8000D244").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000D408").at(0).a[0], kO);
    EXPECT_TRUE(fakes().calls_of("func_8000E13C").empty()) << "no get-up animation";
    EXPECT_EQ(m.hu(kA + fighter::kResumeCode), 18u);
    EXPECT_EQ(m.w(kA + 8), 0x8003C45Cu);
}

TEST_F(Knockdown, GetUpCutShortOrPlayedOut) {
    // The get-up animation: five frames, then the end word.
    for (uint32_t i = 0; i < 5; ++i) {
        m.w(kScript + 0x100 * 33 + 4 * i) = 1;
        m.w(kScript + 0x100 * 34 + 4 * i) = 1;
    }
    struct Case {
        uint16_t animation, buttons_at_2;
        std::string exit;
        uint16_t resume;
        uint64_t ticks;
    } cases[] = {
        {33, 0x5000, "process_exec", 17, 1},  // down tested before up
        {33, 0x1000, "process_exec", 16, 1},
        {33, 0x0000, "func_8004C13C", 0, 4 + 2},
        {34, 0x5000, "func_8004C13C", 0, 4 + 2},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.hu(kA + fighter::kResumeCode) = 0;
        // Nothing may be held at the start, or the quick get-up would be taken instead.
        m.hu(kButtons) = 0;
        fakes().script("func_8006CD44", {0x8000});
        // The press arrives during the first sleep, so a cut get-up has used exactly one tick.
        fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) { zrv::mem_hu(rdram, kButtons) = k.buttons_at_2; });
        EXPECT_EQ(c.run_to_exit(func_800587FC, {k.animation}), k.exit) << k.animation << " " << k.buttons_at_2;
        EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], k.animation);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 7u);
        EXPECT_EQ(fakes().calls_of("func_80053AE8").size(), 1u);
        // Played out, the code stays at the 0 set above; it is written only when the buttons cut
        // in.
        EXPECT_EQ(m.hu(kA + fighter::kResumeCode), k.resume);
        EXPECT_EQ(fakes().ticks, k.ticks);
        if (k.exit == "func_8004C13C") {
            EXPECT_EQ(fakes().calls.back().a[0], kO);
        } else {
            EXPECT_EQ(fakes().calls_of("func_8000F9B0").size(), 1u);
        }
    }
}

TEST_F(Knockdown, BackwardPlayer) {
    // Animation 9: frames at +0 .. +16, the segment's end at +20; the last
    // frame position from func_8000D244 is +16.
    fakes().on("func_8000D244", [](uint8_t* rdram, zrv_context*) { zrv::mem_wu(rdram, kA + 0x41C) = kScript + 0x900 + 16; });
    // Three ticks a frame of animation 9: the four frames shown take the 12 ticks checked below.
    c.call(func_80058BCC, {3, 9});
    std::vector<uint32_t> shown;
    for (const FakeCall& f : fakes().calls_of("func_8000D408")) {
        // Turns each recorded address into an offset from the start of animation 9. Showing a
        // frame moves the cursor 4 forward, so the player has to go back 8 to reach the frame
        // before.
        shown.push_back(f.stack[0] - (kScript + 0x900));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{12, 8, 4, 0})) << "second-to-last down to the first";
    EXPECT_EQ(fakes().ticks, 12u);
}

}  // namespace
