// The move-script services against fakes of the process system, the
// object pool and the animation and placement services.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each test calls one or two move-script services directly on guest memory, while the functions
// named here are fakes that record their arguments. The fixture makes kProc the current process,
// with kOwn as its own object at 0x418 and kMade at 0x440. A service finds its object either in
// its first argument or through that process, and the tests read the outcome from process words,
// object fields and the recorded calls. Where a service needs something its callee writes, the
// test gives the fake a body that writes it.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800504A0)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DF4C)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// Process records lie 0x450 bytes apart, so kProc is record 2 at 0x8012DBC8 and kChild is record
// 9. The bare base 0x8012D328, used below as the opponent's process, is record 0.
constexpr uint32_t kProc = 0x8012D328 + 2 * 0x450;
constexpr uint32_t kChild = 0x8012D328 + 9 * 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kMade = 0x80391000;
constexpr uint32_t kNew = 0x80392000;

using Names = std::vector<std::string>;

class MoveServices : public testing::Test {
protected:
    // Tests with several cases call this again before each one. It drops the recorded calls and
    // rewrites these fields, but m itself lives on, so a case must set any other field it depends
    // on.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x440) = kMade;
        m.w(kProc + 0x3BC) = 0x80395000;
        m.w(kProc + 0x3C0) = 0x8012D328;
        // Non-zero on purpose: the child test must see this word cleared, and the template test
        // must see it replaced by kNew.
        m.w(kProc + 0x3C4) = 0x80396000;
        m.hu(kProc + 0x3F6) = 0x55;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(MoveServices, BeginAMoveByMode) {
    // Only mode 1 stores the second argument, 41, at 0x3F6; the other modes must leave the 0x55 of
    // SetUp. The turn flag has to equal 1, not merely be non-zero: 0x10001 turns because its low
    // half is 1, while 2 in mode 3 makes no call at all.
    const struct { uint32_t mode; uint32_t turn; Names calls; uint16_t state; } cases[] = {
        {1, 0, {"func_80050420"}, 41},
        {2, 1, {"func_80050420", "func_8000E374"}, 0x55},
        {0, 0x10001, {"func_800504A0", "func_8000E374"}, 0x55},  // the turn flag's low half
        {3, 1, {"func_8000E374"}, 0x55},
        {3, 2, {}, 0x55},
    };
    for (const auto& k : cases) {
        SetUp();
        c.call(func_8007EEB4, {k.mode, 41, k.turn, kOwn});
        EXPECT_EQ(fakes().names(), k.calls) << k.mode;
        EXPECT_EQ(m.hu(kProc + 0x3F6), k.state) << k.mode;
        for (const FakeCall& call : fakes().calls) EXPECT_EQ(call.a[0], kOwn);
    }
}

TEST_F(MoveServices, WindingDown) {
    c.call(func_8007F860);
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
    // Cleared so that the second 0x604 can only come from func_8007EFDC, which also sleeps for the
    // ticks in its argument.
    m.hu(kProc + 0x3F6) = 0;
    c.call(func_8007EFDC, {9});
    EXPECT_EQ(m.hu(kProc + 0x3F6), 0x604u);
    EXPECT_EQ(fakes().ticks, 9u);
}

TEST_F(MoveServices, ChildDrivesTheObjectMadeLast) {
    for (uint16_t side : {1, 2}) {
        SetUp();
        m.hu(kOwn + 0x30) = side;
        // The child starts out with the creator's object, so the service has to overwrite this
        // word with kMade after the spawn.
        m.w(kChild + 0x418) = kOwn;  // as the spawn copies it
        m.w(kChild + 0x3B8) = 0x1234;
        fakes().script("func_8005A380", {kChild});
        EXPECT_EQ(c.call(func_8007F014, {0x8007A4DC}), kChild);
        const FakeCall spawn = fakes().calls_of("func_8005A380").at(0);
        // The halfword at 0x30 of the own object selects the kind of the child: 1 gives 0x700, 2
        // gives 0x800.
        EXPECT_EQ(spawn.a[0], side == 1 ? 0x700u : 0x800u);
        EXPECT_EQ(spawn.a[1], 0x8007A4DCu);
        EXPECT_EQ(m.w(kChild + 0x418), kMade);
        EXPECT_EQ(m.w(kChild + 0x3B8), 0u);
        // The child takes over the creator's words at 0x3BC and 0x3C0, so it faces the same
        // opponent object and opponent process.
        EXPECT_EQ(m.w(kChild + 0x3BC), 0x80395000u);
        EXPECT_EQ(m.w(kChild + 0x3C0), 0x8012D328u);
        EXPECT_EQ(m.w(kProc + 0x3C4), 0u);
    }
}

TEST_F(MoveServices, PushInTheFacingDirection) {
    // Bit 0x10 at object offset 0x50 negates the speed before it is stored at 0x0C. A negative
    // speed on a mirrored object therefore comes out positive, and zero stays zero.
    const struct { uint16_t flags; int32_t speed; int32_t vx; } cases[] = {
        {0, 0x20000, 0x20000}, {0x10, 0x20000, -0x20000}, {0x10, -0x20000, 0x20000}, {0x10, 0, 0}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x50) = k.flags;
        // The third argument counts as a halfword: 0x10FFF reaches func_8000E13C as 0xFFF.
        c.call(func_8007F27C, {kOwn, uint32_t(k.speed), 0x10FFF});
        EXPECT_EQ(int32_t(m.w(kOwn + 0x0C)), k.vx);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 0xFFFu);
    }
}

TEST_F(MoveServices, PropertyEntryOfTheOwnCharacter) {
    // The lookup takes two steps. Character 7 picks the word at 0x800AFDB0 + 28, which is the
    // address of that character's table, and index 21 picks the word 84 bytes into it.
    m.hu(kOwn + 0x38) = 7;
    m.w(0x800AFDB0 + 4 * 7) = 0x80384000;
    m.w(0x80384000 + 4 * 21) = 0x80385550;
    c.call(func_8007F7A8, {21});
    EXPECT_EQ(m.w(kProc + 0x3B8), 0x80385550u);
}

TEST_F(MoveServices, ObjectFromATemplate) {
    for (uint16_t kind : {1, 2}) {
        SetUp();
        m.w(kOwn + 0x5C) = 0x80300000;
        m.w(kOwn + 0x58) = 0x80310000;
        m.hu(kOwn + 0x38) = 12;
        m.hu(kOwn + 0x30) = kind;
        m.w(kNew + 0x04) = 0xAAAA;
        // The new object arrives in the current process's own-object word, not in a return
        // register. The service must read it there and then put kOwn back, or the process would go
        // on driving the wrong object.
        fakes().on("func_8006DA14", [](uint8_t* rdram, zrv_context*) {
            zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418) = kNew;
        });
        EXPECT_EQ(c.call(func_8007F9E8, {kOwn}), kNew);
        const FakeCall create = fakes().calls_of("func_8006DA14").at(0);
        EXPECT_EQ(create.a[0], 0x80300000u);
        EXPECT_EQ(create.a[1], 0x80310000u);
        EXPECT_EQ(m.w(kProc + 0x418), kOwn);
        EXPECT_EQ(m.w(kProc + 0x440), kNew);
        EXPECT_EQ(m.w(kProc + 0x3C4), kNew);
        EXPECT_EQ(m.w(kNew + 0x04), 0u);
        EXPECT_EQ(m.hu(kNew + 0x38), 12u);
        EXPECT_EQ(m.hu(kNew + 0x1C), 81u);
        EXPECT_EQ(m.hu(kNew + 0x30), kind == 1 ? 0x700u : 0x800u);
        // The placement call takes the template object first and the new one second; swapped, it
        // would move the template.
        const FakeCall place = fakes().calls_of("func_8000DD94").at(0);
        EXPECT_EQ(place.a[0], kOwn);
        EXPECT_EQ(place.a[1], kNew);
    }
}

TEST_F(MoveServices, EffectObjectOfAMove) {
    m.w(kProc + 0x41C) = 0x80380010;
    // The animation call overwrites the word at 0x41C. The service keeps the new value at 0x444
    // and restores the old one, so the effect does not disturb the move's own animation.
    fakes().on("func_8000F910", [](uint8_t* rdram, zrv_context*) {
        zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x41C) = 0x80387670;
    });
    fakes().on("func_8006DA14", [](uint8_t* rdram, zrv_context*) {
        zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418) = kNew;
    });
    c.call(func_8007F7EC, {kOwn});
    const FakeCall anim = fakes().calls_of("func_8000F910").at(0);
    EXPECT_EQ(anim.a[0], 0u);
    EXPECT_EQ(anim.a[1], 67u);
    EXPECT_EQ(m.w(kProc + 0x444), 0x80387670u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80380010u);
    const FakeCall insert = fakes().calls_of("func_8000126C").at(0);
    EXPECT_EQ(insert.a[0], kNew);
    EXPECT_EQ(insert.a[1], addr::kObjectLists);
}

TEST_F(MoveServices, DestroyEndsTheDriverThenTheCurrentProcess) {
    m.w(kNew + 0x04) = kChild;
    m.hu(kNew + 0x40) = 17;
    // The service does not return: its last callee is a no-return fake that throws GuestExit, so
    // the function is called directly inside EXPECT_THROW.
    c.prepare({kNew});
    EXPECT_THROW(func_8007F75C(m.rdram(), &c.ctx()), GuestExit);
    // The object's driver, taken from its word at 0x04, ends before the object is released and
    // removed. Ending the current process has to come last, because nothing after that call runs.
    EXPECT_EQ(fakes().names(), (Names{"func_8005A488", "func_80002C14", "func_80001730", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls_of("func_8005A488").at(0).a[0], kChild);
    EXPECT_EQ(fakes().calls_of("func_80002C14").at(0).a[0], 17u);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], kNew);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[1], addr::kObjectLists);
}

TEST_F(MoveServices, Effect16AtAnOffset) {
    for (uint16_t flags : {0, 0x10}) {
        SetUp();
        m.hu(kOwn + 0x50) = flags;
        m.h(kOwn + 0x14) = 200;
        m.h(kOwn + 0x18) = 150;
        fakes().script("func_8002A820", {kChild});
        EXPECT_EQ(c.call(func_8007B7F4, {kOwn, 0xFFF6, 0xFFEC}), kChild);  // (-10, -20)
        EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 16u);
        // The offsets are packed with y in the high half and x in the low half. For (-10, -20)
        // that is 0xFFEC and 0xFFF6; on a mirrored object x becomes +10, so the low half is
        // 0x000A.
        EXPECT_EQ(m.w(kProc + 0x444), flags ? 0xFFEC000Au : 0xFFECFFF6u);
        EXPECT_EQ(m.w(kProc + 0x440), (150u << 16) | 200u);
    }
}

TEST_F(MoveServices, PlacedBesideTheOpponent) {
    m.h(kOwn + 0x18) = 120;
    // The two bodies act on the height in turn: placement sets 180, then the move adds -5, which
    // gives 175. In the other order the result would be 180.
    fakes().on("func_8006D9E8", [this](uint8_t*, zrv_context*) { m.h(kOwn + 0x18) = 180; });
    fakes().on("func_8000DD3C", [this](uint8_t*, zrv_context* ctx) {
        m.h(kOwn + 0x18) = int16_t(m.h(kOwn + 0x18) + int16_t(ctx->r6));
    });
    // 0xFFE0 and 0xFFFB are signed halfwords, passed on extended to 32 bits as -32 and -5.
    c.call(func_8007FAD8, {kOwn, 0xFFE0, 0xFFFB});
    EXPECT_EQ(fakes().names(), (Names{"func_8006D9E8", "func_8000E374", "func_8000DD3C"}));
    const FakeCall move = fakes().calls_of("func_8000DD3C").at(0);
    EXPECT_EQ(int32_t(move.a[1]), -32);
    EXPECT_EQ(int32_t(move.a[2]), -5);
    EXPECT_EQ(m.h(kOwn + 0x18), 175);
    fakes().reset();
    // This variant takes only a horizontal distance and passes a vertical move of 0.
    c.call(func_8007FA98, {kOwn, 40});
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[2]), 0);
    EXPECT_EQ(m.h(kOwn + 0x18), 175) << "the own height is kept";
}

TEST_F(MoveServices, RecoveryPoses) {
    c.call(func_8007CE38, {0x1234});
    EXPECT_EQ(fakes().names(), (Names{"func_80005760", "func_8000F910", "func_8000DB98"}));
    EXPECT_EQ(fakes().calls_of("func_80005760").at(0).a[0], 11u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[0], 1u);
    EXPECT_EQ(fakes().calls_of("func_8000F910").at(0).a[1], 0u);
    EXPECT_EQ(fakes().calls_of("func_8000DB98").at(0).a[0], 4u);
    fakes().reset();
    // Unlike the first pose, this one makes no func_80005760 call, and it ends in func_8000DF4C
    // instead of func_8000DB98.
    c.call(func_8007CECC, {0x1234});
    EXPECT_EQ(fakes().names(), (Names{"func_8000F910", "func_8000DF4C"}));
    EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[0], 4u);
    EXPECT_EQ(fakes().calls_of("func_8000DF4C").at(0).a[1], 0xFFFFu);
}

}  // namespace
