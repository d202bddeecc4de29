// The attack window by preparation mode and length, the dash gate, reset
// and consume with the suspend flags, the counter addresses and the dash
// start.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls the attack window func_8003F298 and the dash helpers directly; they return, so results are
// read from the return value, guest memory and the order of logged callees. The window prepares by
// mode, then repeats a hit test and a sleep until a hit or the end of its length. The dash helpers
// share one counter and one timer per player: the gate asks whether a dash is left, while consume
// and reset change the pair unless a suspend flag is up.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8003E620)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_8000507C)
ZRV_FAKE(func_80004FE4)

namespace {

constexpr uint32_t kBlock = 0x8012D328;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOther = 0x80391000;

class Window : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kOwn;
        m.w(addr::kPlayer1Object) = kOwn;
        m.hu(kOwn + 0x38) = 2;
        // Character 2 selects the third word of the table at 0x800AFDB0, hence the + 8. Entry 3 of
        // the table found there is what the hit test must receive.
        m.w(0x800AFDB0 + 8) = 0x80280000;
        m.w(0x80280000 + 4 * 3) = 0x80281000;
        m.hu(0x80156A74) = 0;
        m.hu(0x80257662) = 0;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Window, PreparationByMode) {
    struct Case {
        uint32_t mode, script;
        std::vector<std::string> trace;
        uint32_t table;
    };
    const std::string lead = "func_8000DB98", test = "func_8003E620";
    // A script of 0xFFFF, which is -1 as a signed half, makes modes 1 and 2 skip func_8000F910,
    // but mode 3 calls it even so. Mode 4 goes straight to the lead and the test.
    const Case cases[] = {
        {0, 5, {"func_80050420", lead, test}, 0},
        {1, 5, {"func_80050420", "func_8003E1A0", "func_8000F910", lead, test}, 0},
        {1, 0xFFFF, {"func_80050420", "func_8003E1A0", lead, test}, 0},
        {2, 5, {"func_80050420", "func_8000F910", lead, test}, 0},
        {2, 0xFFFF, {"func_80050420", lead, test}, 0},
        {3, 0xFFFF, {"func_80050420", "func_8000F910", lead, test}, 1},
        {4, 5, {lead, test}, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        fakes().script("func_8003E620", {0x8000});
        // The second list holds the fifth and sixth arguments: a length of 10 and table entry 3.
        EXPECT_EQ(c.call(func_8003F298, {k.mode, 2, 0x0215, k.script}, {10, 3}), 0x8000u);
        EXPECT_EQ(fakes().names(), k.trace) << k.mode;
        EXPECT_EQ(m.hu(kBlock + 0x3F6), 0x0215u);
        EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 2u);
        EXPECT_EQ(fakes().ticks, 0u) << "a hit on the first test sleeps not";
        if (!fakes().calls_of("func_8000F910").empty()) {
            EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[0], k.table);
            EXPECT_EQ(int16_t(fakes().calls_of("func_8000F910")[0].a[1]), int16_t(k.script));
        }
        if (!fakes().calls_of("func_80050420").empty()) {
            EXPECT_EQ(fakes().calls_of("func_80050420")[0].a[0], kOwn);
        }
    }
}

TEST_F(Window, LengthAndResults) {
    // n ticks: n tests and n sleeps; 0x8001 is no hit.
    fakes().script("func_8003E620", {0x8001, 0x4000, 0x4000});
    // Both of the last arguments count by their low half, so 0x10003 means 3 ticks and entry 3.
    // The answer 0x8001 has bit 0x8000 set and is still a miss, so the whole value is compared.
    EXPECT_EQ(c.call(func_8003F298, {4, 1, 0, 0}, {0x10003, 0x10003}), 0x4000u);
    const auto tests = fakes().calls_of("func_8003E620");
    ASSERT_EQ(tests.size(), 3u);
    EXPECT_EQ(tests[0].a[0], 0x80281000u);
    EXPECT_EQ(tests[0].a[1], 0u);
    EXPECT_EQ(fakes().ticks, 3u);
    fakes().reset();
    // A length of 0 is not an empty window: the 16-bit count wraps round and gives 65536 passes.
    EXPECT_EQ(c.call(func_8003F298, {4, 1, 0, 0}, {0, 3}), 0x4000u);
    EXPECT_EQ(fakes().calls_of("func_8003E620").size(), 65536u);
    EXPECT_EQ(fakes().ticks, 65536u);
}

TEST_F(Window, DashCounters) {
    // The gate: the controller by process id, the player by the object.
    const struct { uint16_t id, pad1, pad2; uint32_t object; uint16_t counter; uint32_t v0; uint16_t timer; } gates[] = {
        {1, 0x0004, 0, kOwn, 3, 0x8000, 0},
        {1, 0x0000, 4, kOwn, 3, 0x4000, 0},
        {2, 0x0004, 0, kOther, 3, 0x4000, 0},
        {2, 0x0000, 4, kOther, 3, 0x8000, 0},
        {2, 0x0000, 4, kOther, 0, 0x4000, 40},  // an empty counter rearms the timer
    };
    for (const auto& k : gates) {
        m.hu(kBlock + 0x40C) = k.id;
        m.hu(0x8014C376) = k.pad1;
        m.hu(0x8014C374) = k.pad2;
        m.hu(0x80169994) = 3;
        m.hu(0x80169C68) = k.counter;
        m.hu(0x80169EF8) = 0;
        EXPECT_EQ(c.call(func_8003F43C, {k.object}), k.v0) << k.id << " " << k.pad1;
        EXPECT_EQ(m.hu(0x80169EF8), k.timer);
        EXPECT_EQ(m.hu(0x80169C68), k.counter);
    }

    // Consume and reset by the process's own object; suspended: nothing.
    m.hu(0x80169994) = 2;
    // Two dashes are left, so two calls answer 1; the third finds the counter empty and answers 2.
    EXPECT_EQ(c.call(func_8003F5BC), 1u);
    EXPECT_EQ(c.call(func_8003F5BC), 1u);
    EXPECT_EQ(c.call(func_8003F5BC), 2u);
    EXPECT_EQ(m.hu(0x80169994), 0u);
    EXPECT_EQ(m.hu(0x80169B44), 40u);
    EXPECT_EQ(m.w(kBlock + 0x434), 0x80169994u);
    EXPECT_EQ(m.w(kBlock + 0x438), 0x80169B44u);
    for (uint32_t flag : {0x80156A74u, 0x80257662u}) {
        m.hu(flag) = 1;
        // An empty counter answers 2 when nothing is suspended, so the 1 below and the untouched 7
        // show that the call did nothing.
        m.hu(0x80169994) = 0;
        m.hu(0x80169B44) = 7;
        EXPECT_EQ(c.call(func_8003F5BC), 1u);
        m.hu(0x80169994) = 5;
        c.call(func_8003F558);
        EXPECT_EQ(m.hu(0x80169994), 5u);
        EXPECT_EQ(m.hu(0x80169B44), 7u);
        m.hu(flag) = 0;
    }
    // With another object as its own, the process moves to the second player's counter and timer.
    m.w(kBlock + 0x418) = kOther;
    m.hu(0x80169C68) = 9;
    c.call(func_8003F558);
    EXPECT_EQ(m.hu(0x80169C68), 0u);
    EXPECT_EQ(m.hu(0x80169EF8), 40u);
    EXPECT_EQ(m.w(kBlock + 0x434), 0x80169C68u);
}

TEST_F(Window, DashStart) {
    // Index 2 is the character from SetUp, and the 6 stored there must come out as the first
    // argument of func_8000E13C.
    m.bu(0x800A7E08 + 2) = 6;
    c.call(func_8003F4E0);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000F910", "func_8000E13C", "func_8006EC00",
                                                         "func_8000507C", "func_80004FE4"}));
    EXPECT_EQ(fakes().calls_of("func_8000F910")[0].a[1], 74u);
    EXPECT_EQ(fakes().calls_of("func_8000E13C")[0].a[0], 6u);
    const FakeCall push = fakes().calls_of("func_8006EC00")[0];
    EXPECT_EQ(push.a[0], kBlock);
    EXPECT_EQ(push.a[1], kOwn);
    EXPECT_EQ(push.a[2], 0x66666u);
    EXPECT_EQ(fakes().calls_of("func_8000507C")[0].a[0], 7u);
    EXPECT_EQ(fakes().calls_of("func_8000507C")[0].a[1], kOwn);
    EXPECT_EQ(fakes().calls_of("func_80004FE4")[0].a[0], 7u);
}

}  // namespace
