// Grab checks: close range, the full test step by step (reach, edge room,
// the opponent's escape) and the escaping opponent's routine.
#include <gtest/gtest.h>

#include <functional>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// The grab predicates run against scripted answers, where 0x8000 means yes and 0x4000 means no,
// both in the fakes and in the results. The fixture places two objects 40 pixels apart between two
// edges, and passing() scripts every answer that lets a grab through. Each case of the full test
// then spoils or shifts one condition, so a wrong result points at one check. The escape test
// calls the chance routine directly, then through the full test, and ends with the routine whose
// address an escape hands over.
ZRV_FAKE(func_8006CDCC)
ZRV_FAKE(func_80061654)
ZRV_FAKE(func_8006CD70)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8006CD14)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006D228)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8003EAD4)
ZRV_FAKE(func_8003FF90)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8004C13C)

namespace {

constexpr uint32_t kBlock = 0x8012D328;
// Process blocks are 0x450 bytes apart, so this is the block right after the grabber's.
constexpr uint32_t kOpponentBlock = kBlock + 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;

class Grabs : public testing::Test {
public:
    // Also called by hand between cases: the fixture object lives for a whole test, so whatever a
    // case changes has to be put back here. Memory not written here, such as the chance table,
    // survives the call.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x418) = kOwn;
        m.w(kBlock + 0x3BC) = kOpponent;
        m.w(kBlock + 0x3C0) = kOpponentBlock;
        // Own x is 200 and the opponent's 240, with the edges at 0 and 400, so distance and edge
        // room pass unless a case moves something.
        m.h(kOwn + 0x14) = 200;
        m.h(kOpponent + 0x14) = 240;
        m.h(0x802576EC) = 0;
        m.h(0x802576F0) = 400;
        // The halfwords that individual cases set to block a grab or an escape.
        for (uint32_t a : {0x8014C3E8u, 0x80257660u, 0x802576A8u, kOpponentBlock + 0x3FA, kOpponentBlock + 0x3F6}) {
            m.hu(a) = 0;
        }
        m.w(kOpponent + 0x24) = 0;
    }
    // Answers of the queries that let the full test pass.
    void passing() {
        fakes().script("func_80061654", {0x4000});
        fakes().script("func_8006CDCC", {0x4000});
        fakes().script("func_8006CD70", {0x8000});
        fakes().script("func_8007F628", {0x4000});
        fakes().script("func_8006CD14", {0x8000});  // a human opponent: no escape draw
        fakes().script("func_8006CD44", {0x4000});  // a computer grabber: no edge test
        fakes().script("func_8003E0F8", {0x4000});
    }
    // Public because the lambdas in the case table reach it through a Grabs reference, and a
    // derived test class may not use protected members that way.
    GameMemory m;
    Caller c{m};
};

TEST_F(Grabs, CloseRangeIsLessThanSixty) {
    // Own x is 200, so 259 and 141 are both 59 away, one on each side, and pass; 260 is exactly 60
    // and fails. The last row is near enough but the opponent is busy.
    const struct { int16_t x; uint32_t busy, v0; } cases[] = {
        {259, 0x4000, 0x8000}, {260, 0x4000, 0x4000}, {141, 0x4000, 0x8000}, {240, 0x8000, 0x4000}};
    for (const auto& k : cases) {
        // Both routines must give the same answers over the whole table.
        for (zrv_func_t* f : {func_8003EED4, func_8003EF38}) {
            m.h(kOpponent + 0x14) = k.x;
            fakes().script("func_8006CDCC", {k.busy});
            EXPECT_EQ(c.call(f), k.v0) << k.x;
        }
    }
}

TEST_F(Grabs, FullTestStepByStep) {
    struct Case {
        const char* what;
        std::function<void(Grabs&)> change;
        uint32_t v0;
    };
    const Case cases[] = {
        {"all pass", [](Grabs&) {}, 0x8000},
        {"reach 51 at 51", [](Grabs& t) { t.m.h(kOpponent + 0x14) = 251; }, 0x8000},
        {"reach 51 at 52", [](Grabs& t) { t.m.h(kOpponent + 0x14) = 252; }, 0x4000},
        {"opponent 30 or 31", [](Grabs&) { fakes().results["func_80061654"] = {0x8000}; }, 0x4000},
        {"grab lock", [](Grabs& t) { t.m.hu(0x8014C3E8) = 1; }, 0x4000},
        {"no grabs", [](Grabs& t) { t.m.hu(0x80257660) = 1; }, 0x4000},
        {"cannot be grabbed", [](Grabs& t) { t.m.w(kOpponent + 0x24) = 8; }, 0x4000},
        {"opponent busy", [](Grabs&) { fakes().results["func_8006CDCC"] = {0x8000}; }, 0x4000},
        {"not facing", [](Grabs&) { fakes().results["func_8006CD70"] = {0x4000}; }, 0x4000},
        {"partner process", [](Grabs&) { fakes().results["func_8007F628"] = {0x8000}; }, 0x4000},
        {"opponent flag 0x40", [](Grabs& t) { t.m.hu(kOpponentBlock + 0x3FA) = 0x40; }, 0x4000},
        {"opponent action 0x304", [](Grabs& t) { t.m.hu(kOpponentBlock + 0x3F6) = 0x304; }, 0x4000},
        {"held away", [](Grabs&) { fakes().results["func_8003E0F8"] = {0x8000}; }, 0x4000},
        // A human grabber: the edge room, 90 fails and 91 passes.
        {"edge room 90", [](Grabs& t) {
             // The edge test runs only for a human grabber, so that answer is switched on as well.
             // The next answer picks the edge to measure from: 0x8000 the left one, 0x4000 the
             // right one. Here the room is 200 - 110 = 90.
             fakes().results["func_8006CD44"] = {0x8000};
             fakes().results["func_8006D228"] = {0x8000};
             t.m.h(0x802576EC) = 110;
         }, 0x4000},
        {"edge room 91", [](Grabs& t) {
             fakes().results["func_8006CD44"] = {0x8000};
             fakes().results["func_8006D228"] = {0x8000};
             t.m.h(0x802576EC) = 109;
         }, 0x8000},
        {"right edge room 90", [](Grabs& t) {
             fakes().results["func_8006CD44"] = {0x8000};
             fakes().results["func_8006D228"] = {0x4000};
             t.m.h(0x802576F0) = -29;  // 200 - (-29) - 319 = -90
         }, 0x4000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The order matters: SetUp undoes the previous case, passing() scripts the good answers,
        // and the change then overwrites one of them.
        SetUp();
        passing();
        k.change(*this);
        EXPECT_EQ(c.call(func_8003EF9C, {kOwn, 51}), k.v0);
    }
    // The opponent's direction is asked of its own process.
    SetUp();
    passing();
    c.call(func_8003EF9C, {kOwn, 51});
    EXPECT_EQ(fakes().calls_of("func_8003E0F8").at(0).a[0], kOpponentBlock);
}

TEST_F(Grabs, ComputerOpponentsEscapeByChance) {
    // Index 2 into a table of halfwords, hence the offset of 4 bytes. The 250 found there must
    // arrive as the argument of the draw, which is checked further down.
    m.hu(0x80257694) = 2;
    m.hu(0x800A7DF4 + 4) = 250;
    // The draw fails, the winner code is 3, or the action is 0x0610: no escape.
    const struct { uint32_t draw; uint16_t winner, action; } stays[] = {
        {0x4000, 0, 0}, {0x8000, 3, 0}, {0x8000, 0, 0x0610}};
    for (const auto& k : stays) {
        SetUp();
        // Set after SetUp, which clears both halfwords.
        m.hu(0x802576A8) = k.winner;
        m.hu(kOpponentBlock + 0x3F6) = k.action;
        fakes().script("func_8006E50C", {k.draw});
        fakes().script("func_8007F628", {0x4000});
        c.call(func_8003F1CC, {kOwn});
        EXPECT_TRUE(fakes().calls_of("func_8003EAD4").empty());
        // Winner code 3 stops the routine before the draw, while action 0x0610 is refused although
        // a draw was made.
        EXPECT_EQ(fakes().calls_of("func_8006E50C").size(), k.winner == 3 ? 0u : 1u);
    }
    SetUp();
    fakes().script("func_8006E50C", {0x8000});
    fakes().script("func_8007F628", {0x4000});
    c.prepare({kOwn});
    // A successful escape does not return to its caller. The exit is caught by hand, since
    // EXPECT_THROW would not let its name and argument be checked.
    try {
        func_8003F1CC(m.rdram(), &c.ctx());
        ADD_FAILURE() << "returned";
    } catch (const GuestExit& e) {
        EXPECT_EQ(e.name, "func_8004C13C");
        EXPECT_EQ(e.a0, kOwn);
    }
    EXPECT_EQ(fakes().calls_of("func_8006E50C").at(0).a[0], 250u);
    // The address handed over is that of func_8003F268, the routine run at the end of this test.
    EXPECT_EQ(fakes().calls_of("func_8003EAD4").at(0).a[0], 0x8003F268u);
    EXPECT_EQ(fakes().ticks, 4u);

    // A computer opponent in the full test is given the chance.
    SetUp();
    passing();
    // Replaces the answer for a human opponent. The draw then fails, so the grab still succeeds,
    // but exactly one draw must have been made.
    fakes().results["func_8006CD14"] = {0x4000};
    fakes().script("func_8006E50C", {0x4000});
    EXPECT_EQ(c.call(func_8003EF9C, {kOwn, 51}), 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8006E50C").size(), 1u);

    // The escaping opponent's routine.
    SetUp();
    c.prepare();
    EXPECT_THROW(func_8003F268(m.rdram(), &c.ctx()), GuestExit);
    // The full call log is compared, so the order counts and no other faked call may occur.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8003FF90", "func_8004C13C"}));
    EXPECT_EQ(fakes().calls_of("func_8004C13C").at(0).a[0], kOwn);
}

}  // namespace
