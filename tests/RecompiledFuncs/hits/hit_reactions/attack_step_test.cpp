// The attack step's call order and script conditions, and the hit-box
// display: its switches, the deletion of older boxes, the box from either
// corner order, and an exhausted object pool.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives two routines for one fighter: the attack step, checked by the order of its calls, and the
// hit-box display, checked by the fields it writes into a newly allocated object. The fakes'
// scripted answers steer both, one saying whether the attack hit and one handing out the object or
// 0. Switches, the script table and the corner points are written straight into guest memory
// before each call.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8003F298)
ZRV_FAKE(func_8003E170)
ZRV_FAKE(func_8005CFBC)
ZRV_FAKE(func_800762E0)
ZRV_FAKE(func_800017D4)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)

namespace {

constexpr uint32_t kA = 0x8012D328;
constexpr uint32_t kO = 0x80390000;
constexpr uint32_t kBox = 0x80391000;
constexpr uint32_t kC1 = 0x80380000, kC2 = 0x80380004;

class AttackStep : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter(m, kA, {.owner = kO});
        m.w(addr::kProcessCurrent) = kA;
        // The character number indexes the script table below: entry 3 lies at 0x800A8F28 + 12.
        m.hu(kO + fobj::kCharacter) = 3;
    }
    GameMemory m;
    Caller c{m};
};

// The script runs with a non-zero table entry, a zero block halfword and the player's own switch
// on. Each failing case breaks one of these; the second does so by making the fighter someone
// other than player 1, whose switch is off.
TEST_F(AttackStep, ScriptOnlyWhenAllThreeHold) {
    struct Case {
        uint32_t script;
        int16_t block;
        uint16_t mode;
        bool player1;
        uint32_t hit;
        bool runs;
    } cases[] = {
        {0x80420000, 0, 1, true, 0x8000, true},  {0x80420000, 0, 1, false, 0x4000, false},
        {0x80420000, 0, 0, true, 0x4000, false}, {0x80420000, 1, 1, true, 0x4000, false},
        {0, 0, 1, true, 0x4000, false},
    };
    for (const Case& k : cases) {
        fakes().reset();
        m.w(addr::kPlayer1Object) = k.player1 ? kO : 0x80395000;
        m.hu(0x8025766A) = k.mode;  // player 1's switch
        m.hu(0x8025766E) = 0;
        m.w(0x800A8F28 + 4 * 3) = k.script;
        m.h(0x80169FA8) = k.block;
        fakes().script("func_8003F298", {k.hit});
        c.call(func_8005CC80);
        std::vector<std::string> want{"func_80050420", "func_8003F298"};
        if (k.runs) {
            want.insert(want.end(), {"func_8003E170", "func_8005CFBC"});
        }
        // The sleep depends on the attack's answer 0x8000, and it comes after the script and
        // before the closing call, which is made in all cases.
        if (k.hit == 0x8000) {
            want.push_back("func_8005A88C");
        }
        want.push_back("func_800762E0");
        EXPECT_EQ(fakes().names(), want);
        EXPECT_EQ(fakes().calls_of("func_80050420")[0].a[0], kO);
        // The attack takes six arguments; the last two travel on the stack.
        const FakeCall attack = fakes().calls_of("func_8003F298")[0];
        EXPECT_EQ((std::vector<uint32_t>{attack.a[0], attack.a[1], attack.a[2], attack.a[3], attack.stack[0], attack.stack[1]}),
                  (std::vector<uint32_t>{2, 1, 265, 19, 1, 14}));
        if (k.runs) {
            EXPECT_EQ(fakes().calls_of("func_8005CFBC")[0].a[0], k.script);
            EXPECT_EQ(fakes().ticks, 15u);
        }
        EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x601u);
        const FakeCall end = fakes().calls_of("func_800762E0")[0];
        EXPECT_EQ(end.a[0], 0u);
        EXPECT_EQ(end.a[1], 6u);
    }
}

TEST_F(AttackStep, HitBoxesOnlyWithTheSwitchInAFight) {
    m.h(kC1) = 50;
    m.h(kC1 + 2) = 100;
    m.h(kC2) = 20;
    m.h(kC2 + 2) = 130;
    // One pair has the switch off in mode 2, the others have it on in modes 1 and 3. None may
    // touch the object pool.
    for (auto [debug, mode] : {std::pair{0, 2}, {1, 1}, {1, 3}}) {
        fakes().reset();
        m.hu(0x8014C390) = uint16_t(debug);
        m.hu(0x80169924) = uint16_t(mode);
        c.call(func_8005B8C0, {kC1, kC2, 0});
        EXPECT_TRUE(fakes().calls.empty()) << debug << " " << mode;
    }
    m.hu(0x8014C390) = 1;
    m.hu(0x80169924) = 2;
    // a2 = 0 first deletes the older boxes and a2 = 1 adds to them. The corners are swapped for
    // the second round, so the size is also taken from a negative difference.
    for (uint32_t a2 : {0u, 1u}) {
        fakes().reset();
        m.hu(kBox + 0x50) = 0x0100;
        fakes().script("func_80001208", {kBox});
        c.call(func_8005B8C0, {a2 ? kC2 : kC1, a2 ? kC1 : kC2, a2});
        std::vector<std::string> want{"func_80001208", "func_8000126C"};
        if (a2 == 0) {
            want.insert(want.begin(), "func_800017D4");
            const FakeCall del = fakes().calls_of("func_800017D4")[0];
            EXPECT_EQ((std::vector<uint32_t>{del.a[0], del.a[1], del.a[2]}), (std::vector<uint32_t>{0x800, 0xFFFF, 0x80156A78}));
        }
        EXPECT_EQ(fakes().names(), want);
        EXPECT_EQ(m.hu(kBox + 0x30), 0x800u);
        EXPECT_EQ(m.h(kBox + 0x18), a2 ? 20 : 50) << "corner 1's place";
        EXPECT_EQ(m.h(kBox + 0x14), a2 ? 130 : 100);
        // The size is the absolute difference of the corners, |50 - 20| and |100 - 130|, so both
        // rounds give 30.
        EXPECT_EQ(m.hu(kBox + 0x48), 30u);
        EXPECT_EQ(m.hu(kBox + 0x4A), 30u);
        // The bits 0x8003 are added to the 0x0100 that the object already held.
        EXPECT_EQ(m.hu(kBox + 0x50), 0x8103u);
        EXPECT_EQ(m.hu(kBox + 0x42), a2 ? 0xF800u : 0x3Cu);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[0], kBox);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[1], 0x80156A78u);
    }
    // No object free: nothing is written through object 0 or linked.
    fakes().reset();
    fakes().script("func_80001208", {0});
    // a2 = 1 skips the deletion, which leaves the failed allocation as the single call in the log.
    c.call(func_8005B8C0, {kC1, kC2, 1});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80001208"}));
}

// Both routines just return; neither may reach a fake.
TEST_F(AttackStep, EmptyRoutines) {
    c.call(func_8005B8B0);
    c.call(func_8005B8B8);
    EXPECT_TRUE(fakes().calls.empty());
}

}  // namespace
