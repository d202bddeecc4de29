// The stagger entries as call traces, the rocking's frames, ticks and
// cursor (one rock, several, and a count of 0), the recoil choice of
// character 11 by its cursor and of the others, and the hand-back of
// control to the computer's or the player's routine.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the stagger routines on guest memory with their callees faked, then checks what they
// called, how long they slept and what they left behind. The hooks set by arm keep the animation
// cursor at proc::kAnim moving, and trace and frames turn the recorded calls into lists that can
// be compared. The recorder is shared, so a test resets it for each case and arms the hooks again
// where the routine under test needs a live cursor. Guest memory belongs to the fixture and
// carries over from case to case.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_80057F94)
ZRV_FAKE(func_8005A88C)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_800051DC)
ZRV_FAKE(func_80005204)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CD44)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kScript = 0x80400000;

using Trace = std::vector<std::string>;

class Stagger : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        arm();
    }
    // Animation n starts at kScript + 0x100 * n (v0 = the cursor), its first
    // segment's last frame is 0x10 further; a frame step moves a word on, a
    // sleep records the wait tag it sleeps under and counts its ticks.
    void arm() {
        fakes().on("func_8000F910", [this](uint8_t*, zrv_context* ctx) {
            // Only the low halfword of a1 picks the animation: 6 puts the cursor at 0x80400600, 12
            // at 0x80400C00.
            m.w(kA + proc::kAnim) = kScript + 0x100 * (uint32_t(ctx->r5) & 0xFFFF);
            fakes().results["func_8000F910"].assign(1, m.w(kA + proc::kAnim));
        });
        fakes().on("func_8000D244", [this](uint8_t*, zrv_context*) { m.w(kA + proc::kAnim) += 0x10; });
        fakes().on("func_8000D408", [this](uint8_t*, zrv_context*) {
            // The cursor is saved before it moves on, in a stack slot of the call record that
            // frames reads later. After the += 4 it would name the next frame.
            fakes().calls.back().stack[0] = m.w(kA + proc::kAnim);
            m.w(kA + proc::kAnim) += 4;
        });
        fakes().on("func_8005A88C", [this](uint8_t*, zrv_context* ctx) {
            // The tag must be caught during the sleep: the routine clears it afterwards, so a
            // check at the end would see only 0.
            fakes().calls.back().stack[0] = m.hu(kA + proc::kWaitTag);
            fakes().ticks += uint32_t(ctx->r4);
        });
    }
    // Frames shown, relative to the animation's start.
    std::vector<uint32_t> frames(uint32_t animation) const {
        std::vector<uint32_t> out;
        for (const FakeCall& f : fakes().calls_of("func_8000D408")) {
            out.push_back(f.stack[0] - (kScript + 0x100 * animation));
        }
        return out;
    }
    Trace trace() const {
        Trace out;
        for (const FakeCall& f : fakes().calls) {
            char text[64];
            if (f.name == "func_80057538") {
                snprintf(text, sizeof text, "entry %u %X %u %X", f.a[0], f.a[1], f.a[2], f.a[3]);
            } else if (f.name == "func_8006EBB0") {
                snprintf(text, sizeof text, "speed %X", f.a[2]);
            } else if (f.name == "func_8002A750") {
                snprintf(text, sizeof text, "shake %u %u", f.a[0], f.a[1]);
            } else if (f.name == "func_8000F910") {
                snprintf(text, sizeof text, "anim %u", f.a[1]);
            } else if (f.name == "func_8000D408" || f.name == "func_8005A88C" || f.name == "func_8006D038" ||
                       f.name == "func_8006C3B0" || f.name == "func_8006CD44" || f.name == "func_8003DB54") {
                // Skipped so that frame steps, sleeps and queries do not swamp the order of the
                // other calls. Rocking, RecoilChoice and EndHandsControlBack look at calls of this
                // group directly.
                continue;
            } else {
                // Any other call goes in under its raw name, so an unexpected fake shows up as a
                // mismatch.
                snprintf(text, sizeof text, "%s", f.name.c_str());
            }
            out.push_back(text);
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Stagger, TheEntries) {
    // The last number of an entry line is the routine address passed in a3, or 0. Close relatives
    // differ in one step: 334 and 378 expect the same calls except for the leading func_80005204.
    struct Case {
        zrv_func_t* f;
        const char* name;
        Trace want;
        uint64_t ticks;  // 2 * rocks * ticks per frame
    } cases[] = {
        {func_80058148, "148", {"func_800051DC", "shake 4 4", "entry 1 0 0 80057370", "speed 33333", "anim 6", "process_exec"}, 16},
        {func_800581B0, "1B0", {"entry 1 0 0 0", "func_800051DC", "speed 4CCCC", "anim 12", "func_80057F94"}, 12},
        {func_80058224, "224", {"func_800051DC", "entry 1 0 0 80057330", "shake 4 4", "speed 19999", "anim 6", "process_exec"}, 12},
        {func_80058250, "250", {"func_800051DC", "entry 1 0 0 0", "shake 4 4", "speed 19999", "anim 6", "process_exec"}, 12},
        {func_80058278, "278", {"entry 1 0 0 0", "shake 4 4", "speed 19999", "anim 6", "process_exec"}, 12},
        {func_800582F4, "2F4", {"func_80005204", "entry 1 0 0 0", "anim 6", "process_exec"}, 12},
        {func_80058334, "334", {"func_80005204", "entry 1 0 0 80057350", "anim 6", "process_exec"}, 12},
        {func_80058378, "378", {"entry 1 0 0 80057350", "anim 6", "process_exec"}, 12},
        {func_800583B4, "3B4", {"func_80005204", "entry 1 0 0 80057308", "anim 6", "process_exec"}, 8},
    };
    for (const Case& k : cases) {
        fakes().reset();
        arm();
        // This answer makes the recoil choice return animation 6, hence "anim 6" in the traces;
        // 1B0 shows 12 all the same.
        fakes().script("func_8006D038", {0x8000});
        fakes().script("func_8006CD44", {0x4000});
        EXPECT_NE(c.run_to_exit(k.f), "returned") << k.name;
        EXPECT_EQ(trace(), k.want) << k.name;
        EXPECT_EQ(fakes().ticks, k.ticks) << k.name;
        // The entries from 2F4 on set no speed. An empty record stands in for them, and the
        // argument checks are skipped.
        const FakeCall speed = fakes().calls_of("func_8006EBB0").empty() ? FakeCall{} : fakes().calls_of("func_8006EBB0")[0];
        if (!speed.name.empty()) {
            EXPECT_EQ(speed.a[0], kA);
            EXPECT_EQ(speed.a[1], kOA);
        }
    }
    // The entry with its pre-routine in a0.
    fakes().reset();
    arm();
    c.prepare({0x80051234});
    // The routine ends in a no-return fake, which unwinds as a GuestExit. It is caught here so
    // that the recorded entry can still be examined.
    try {
        func_80058298(m.rdram(), &c.ctx());
    } catch (const GuestExit&) {
    }
    EXPECT_EQ(fakes().calls_of("func_80057538").at(0).a[3], 0x80051234u);
    // The push-back tail of 1B0 at 0x33333.
    EXPECT_EQ(m.w(kA + fighter::kScratchValue), 0x33333u);
}

TEST_F(Stagger, Rocking) {
    struct Case {
        uint32_t rocks, ticks;
        // One rock is two frames, so 3 rocks at 2 ticks make 6 frames and 12 ticks. A count of 0
        // gives 65536 rocks, as a 16-bit counter does when it is decremented before it is tested.
        size_t frames;
    } cases[] = {{1, 3, 2}, {3, 2, 6}, {0, 1, 131072}};
    for (const Case& k : cases) {
        fakes().reset();
        arm();
        // With the cursor cleared, the frames can only come out right if the routine loads
        // animation 12 itself.
        m.w(kA + proc::kAnim) = 0;
        c.call(func_80058628, {12, k.rocks, k.ticks});
        const std::vector<uint32_t> shown = frames(12);
        ASSERT_EQ(shown.size(), k.frames) << k.rocks;
        for (size_t i = 0; i < shown.size(); ++i) {
            // A rock shows offsets 4 and 8, which leaves the cursor at 0xC; stepping back two
            // words returns it to 4 for the next rock.
            ASSERT_EQ(shown[i], i % 2 == 0 ? 4u : 8u) << k.rocks << " frame " << i;
        }
        EXPECT_EQ(fakes().ticks, k.frames * k.ticks);
        EXPECT_EQ(m.w(kA + proc::kAnim), kScript + 0x100 * 12 + 4) << "two frames back";
        EXPECT_EQ(fakes().calls.back().name, "func_8003DB54");
        EXPECT_EQ(fakes().calls.back().a[0], kOA);
    }
    // Each frame is held under wait tag 18, cleared afterwards.
    for (const FakeCall& s : fakes().calls_of("func_8005A88C")) {
        ASSERT_EQ(s.stack[0], 18u);
    }
    EXPECT_EQ(m.hu(kA + proc::kWaitTag), 0u);
}

TEST_F(Stagger, RecoilChoice) {
    const uint32_t s = kScript + 0x600;  // animation 6; its first segment's last frame at s + 0x10
    struct Case {
        uint32_t cursor, want;
    } cases[] = {{s - 4, 12}, {s, 6}, {s + 0x18, 6}, {s + 0x1C, 12}, {0, 12}};
    m.hu(kOA + fobj::kCharacter) = 11;
    for (const Case& k : cases) {
        fakes().reset();
        arm();
        fakes().script("func_8006D038", {0x8000});
        m.w(kA + proc::kAnim) = k.cursor;
        EXPECT_EQ(c.call(func_80058554), k.want) << std::hex << k.cursor;
        // Loading animation 6 to find its bounds moves the cursor, so the old value has to be put
        // back before returning.
        EXPECT_EQ(m.w(kA + proc::kAnim), k.cursor);
        EXPECT_TRUE(fakes().calls_of("func_8006D038").empty());
    }
    m.hu(kOA + fobj::kCharacter) = 10;
    for (uint32_t answer : {0x8000u, 0x4000u}) {
        fakes().reset();
        // Characters other than 11 go by func_8006D038 alone: 0x8000 gives 6, 0x4000 gives 12, and
        // no animation is loaded.
        fakes().script("func_8006D038", {answer});
        EXPECT_EQ(c.call(func_80058554), answer == 0x8000 ? 6u : 12u);
        EXPECT_TRUE(fakes().calls_of("func_8000F910").empty());
    }
}

TEST_F(Stagger, EndHandsControlBack) {
    struct Case {
        // A controller of 0x4000 is the computer, 0x8000 a player. Only the player's rows expect a
        // resume code, 20 or 21 by the facing answer.
        uint32_t controller, facing, ra, resume;
    } cases[] = {
        {0x4000, 0x8000, 0x80060B64, 0},
        {0x8000, 0x8000, 0x8003C45C, 20},
        {0x8000, 0x4000, 0x8003C45C, 21},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8006CD44", {k.controller});
        fakes().script("func_8006D038", {k.facing});
        m.hu(kA + fighter::kComboHits) = 5;
        m.hu(kA + fighter::kSecondHits) = 3;
        m.hu(kA + fighter::kResumeCode) = 0;
        EXPECT_EQ(c.run_to_exit(func_80058438), "process_exec");
        EXPECT_EQ(m.hu(kA + fighter::kComboHits), 0u);
        EXPECT_EQ(m.hu(kA + fighter::kSecondHits), 0u);
        EXPECT_EQ(fakes().calls.front().name, "func_8006C3B0");
        EXPECT_EQ(fakes().calls.back().a[0], kA + 8);
        const ProcessBlock b = read_block(m, kA);
        EXPECT_EQ(b.ra, k.ra);
        // The routine starts over rather than returning: ra and a fixed sp are written into the
        // process block before process_exec gets kA + 8.
        EXPECT_EQ(b.sp, kA + 0x3A0);
        EXPECT_EQ(m.hu(kA + fighter::kResumeCode), k.resume);
    }
}

}  // namespace
