// The fall service and the knock-off passes against fakes: landing ticks,
// the break into keyed pieces, the switch to knocking off, and the speeds
// of a knocked-off piece.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives a chain of game routines one link at a time: a fighter and an opponent, a copy that flies
// past, the break of an object into pieces and the fall of each piece. The links meet in process
// fields, which the tests fill by hand where an earlier routine would have done it. The contact
// leaves a speed at +0x3D8 of the opponent's process, the knock-off pass hands it to a new process
// at +0x444, and the falling piece reads it there. Time passes through the sleep fake, which
// counts ticks and lets a hook move objects between them. A hook registered with on() belongs
// after the reset that starts a round.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DAC4)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DE80)
ZRV_FAKE(func_8000DFA8)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8001A1F8)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8007F014)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8007F8F4)
ZRV_FAKE(func_8007F9E8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kChild = addr::kProcessPool + 5 * addr::kProcessSize;
constexpr uint32_t kOwn = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
// Script words are offsets from kBase, which SetUp stores at +0x58 of the object; kScript is where
// those words lie.
constexpr uint32_t kBase = 0x80400000;
constexpr uint32_t kScript = 0x80410000;
constexpr uint32_t kFloorY = 0x802576CE;


extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    // Selecting an animation has one effect that the routines under test depend on: the script
    // position at +0x41C. It goes to whichever process is current, so the fake also serves a
    // routine that switches processes.
    bursts::memory->w(bursts::memory->w(addr::kProcessCurrent) + 0x41C) = kScript;
    fakes().leave("func_8000F910", ctx);
}

class FallAndKnockOff : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        bursts::memory = &m;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kOwn + 0x58) = kBase;
        m.hu(kOwn + 0x38) = 7;
        m.w(addr::kObjectFreeList) = kFree;
        // The list needs more than the ten pieces of one break, because the break test visits
        // twice without refilling it and takes twenty.
        for (uint32_t i = 0; i < 24; ++i) {
            m.w(piece(i)) = i < 23 ? piece(i + 1) : 0;
        }
    }
    void script(uint32_t n) {
        // Writes n offsets 16 apart and a closing 0. For n = 3 they are 0x100, 0x110 and 0x120, so
        // the third piece is made from kBase + 0x120.
        for (uint32_t k = 0; k < n; ++k) {
            m.w(kScript + 4 * k) = 0x100 + 16 * k;
        }
        m.w(kScript + 4 * n) = 0;
    }
    static uint32_t piece(uint32_t k) { return kFree + k * addr::kObjectSize; }
    GameMemory m;
    Caller c{m};
};

TEST_F(FallAndKnockOff, FallLandsWhenFallingAtTheFloorLine) {
    struct Case {
        int32_t speed;
        int16_t y;
        uint64_t ticks;
    };
    // floor 200, height 20: landed from y 180 on.
    const Case cases[] = {
        {0x10000, 190, 1},    // below the line already: one tick
        {0x10000, 180, 1},    // on it
        {-0x30000, 190, 3},   // rising for two ticks, then at 0: landed
        {-0x30001, 190, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.speed);
        fakes().reset();
        m.h(kFloorY) = 200;
        m.h(kOwn + 0x48) = 20;
        m.h(kOwn + 0x18) = k.y;
        // A sideways speed is seeded to show that landing stops both directions, not just the
        // fall.
        m.w(kOwn + 0x0C) = 0x12345;
        c.call(func_80022F98, {uint32_t(k.speed), 0x10000});
        EXPECT_EQ(fakes().ticks, k.ticks);
        EXPECT_EQ(m.w(kOwn + 0x10), 0u);
        EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    }
    // Above the line it falls until the object reaches it (moved 5 a tick).
    fakes().reset();
    m.h(kOwn + 0x18) = 160;
    // From 160 the object passes 165, 170 and 175 and reaches the line of 180 on the fourth tick.
    // The landing test thus follows the object's stored position and not a path worked out from
    // the speed.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { m.h(kOwn + 0x18) += 5; });
    c.call(func_80022F98, {0x10000, 0x5199});
    EXPECT_EQ(fakes().ticks, 4u);
}

TEST_F(FallAndKnockOff, KnockedOffPieceFliesAtHalfThenQuarterSpeed) {
    // Both signs are needed because the shift rounds down: 681574 >> 2 is 170393, but -681574 >> 2
    // is -170394. A division by 4 would give -170393.
    for (int32_t pass : {681574, -681574}) {
        SCOPED_TRACE(pass);
        fakes().reset();
        std::vector<int32_t> speeds;
        m.h(kFloorY) = 0;  // every fall lands at its first falling tick
        m.w(kProc + 0x444) = uint32_t(pass);
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            // Records a speed when it differs from the last one, so a fall of several ticks leaves
            // a single entry. Sampling inside the tick matters, as the fall clears +0x0C when it
            // lands.
            if (speeds.empty() || speeds.back() != int32_t(m.w(kOwn + 0x0C))) speeds.push_back(int32_t(m.w(kOwn + 0x0C)));
        });
        EXPECT_EQ(c.run_to_exit(func_80022F04), "func_8005A69C");
        // 5.2 and 2.6 pixels a tick, the sign kept (arithmetic halving).
        EXPECT_EQ(speeds, (std::vector<int32_t>{pass >> 1, pass >> 2}));
        EXPECT_EQ(fakes().calls_of("func_800053E4").size(), 1u);
        // 0 then -111411 up at 20889 a tick: 1 tick and then 6.
        EXPECT_EQ(fakes().ticks, 1u + 6u);
    }
}

// Ten pieces leave +0x444 at 0: the next visit breaks the object again.
TEST_F(FallAndKnockOff, BreakKeysPiecesAndSwitchesToKnockingOff) {
    for (uint32_t n : {3u, 10u}) {
        SCOPED_TRACE(n);
        // Called again for each count, because the first round uses up free objects and the
        // expected addresses start at piece(0).
        SetUp();
        script(n);
        // The round with three pieces leaves 7 here. Without the 0 the next round would go
        // straight to knocking off.
        m.w(kProc + 0x444) = 0;
        EXPECT_EQ(c.run_to_exit(func_80022CD8), "func_8006D628");
        // The field starts at 10 for a break and drops by one for each piece, then serves as the
        // switch for the next visit: 7 after three pieces means knock off, 0 after ten means
        // break.
        EXPECT_EQ(m.w(kProc + 0x444), 10 - n);
        EXPECT_EQ(m.w(kProc + 0x3E0), piece(0));
        EXPECT_EQ(m.w(kProc + 0x440), kOwn);
        for (uint32_t k = 0; k < n; ++k) {
            // The same countdown gives the key at +0x1C, so the first piece gets 10, the second 9
            // and the tenth 1.
            EXPECT_EQ(m.h(piece(k) + 0x1C), int16_t(10 - k));
            EXPECT_EQ(m.hu(piece(k) + 0x38), 7u);
            // Pieces are chained through +4 in the order they were made, the last with 0; the
            // process keeps the head at +0x3E0.
            EXPECT_EQ(m.w(piece(k) + 4), k + 1 < n ? piece(k + 1) : 0u);
            EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(k).a[0], kBase + 0x100 + 16 * k);
        }
        fakes().reset();
        const std::string next = c.run_to_exit(func_80022CD8);
        if (n == 10) {
            EXPECT_EQ(next, "func_8006D628");
            // The log was cleared before this visit, so these are ten new pieces.
            EXPECT_EQ(fakes().calls_of("func_8006DBC8").size(), 10u);
        } else {
            EXPECT_EQ(next, "process_exec");
            // 0x80022EA4 is the knock-off pass that the next test enters directly.
            EXPECT_EQ(m.w(kProc + 8), 0x80022EA4u);
        }
    }
}

// Pieces go in chain order; with none left the pass only idles.
TEST_F(FallAndKnockOff, KnockOffWalksTheChain) {
    // Builds by hand what a break leaves behind: the head in the process, the links at +4 and a
    // closing 0.
    m.w(piece(0) + 4) = piece(1);
    m.w(piece(1) + 4) = 0;
    m.w(kProc + 0x3E0) = piece(0);
    // The speed the contact stored in the opponent's process. Each new process must find it at
    // +0x444, where the routine at 0x80022F04 reads it.
    m.w(kProc + 0x3D8) = 681574;
    fakes().script("func_8005A380", {kChild, kChild});
    for (uint32_t k : {0u, 1u}) {
        EXPECT_EQ(c.run_to_exit(func_80022EA4), "func_8006D628");
        // The visit makes the piece it takes the process's own object and moves the head on by one
        // link.
        EXPECT_EQ(m.w(kProc + 0x418), piece(k));
        EXPECT_EQ(m.w(kChild + 0x444), 681574u);
    }
    EXPECT_EQ(m.w(kProc + 0x3E0), 0u);
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].a[0], 513u);
    EXPECT_EQ(starts[0].a[1], 0x80022F04u);
    EXPECT_EQ(c.run_to_exit(func_80022EA4), "func_8006D628");
    // The count is still two: a visit with an empty chain starts no process and keeps the last
    // piece as the own object.
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    EXPECT_EQ(m.w(kProc + 0x418), piece(1));
}

// At contact the opponent is sent to the break and given the copy's speed;
// the copy stops once it has left the view.
TEST_F(FallAndKnockOff, ContactHandsTheCopysSpeedToTheOpponent) {
    constexpr uint32_t kOpponentProc = addr::kProcessPool;
    m.w(kProc + 0x3C0) = kOpponentProc;
    // A negative speed shows that the sign reaches the opponent. It has to be read before the stop
    // below clears this field.
    m.w(kOwn + 0x0C) = uint32_t(-681574);
    m.w(kOwn + 0x10) = 5;
    // The first two answers keep the copy flying and the third ends the wait, one tick each; a
    // fixed 16 ticks follow.
    fakes().script("func_8007F8F4", {0x8000, 0x8000, 0x4000});
    c.call(func_80022C3C);
    // The opponent is sent to 0x80022CD8, the routine that breaks its object or switches to
    // knocking off.
    EXPECT_EQ(fakes().calls_of("func_8006D730").at(0).a[1], 0x80022CD8u);
    EXPECT_EQ(m.w(kOpponentProc + 0x3D8), uint32_t(-681574));
    EXPECT_EQ(fakes().ticks, 3u + 16u);
    EXPECT_EQ(m.w(kOwn + 0x0C), 0u);
    EXPECT_EQ(m.w(kOwn + 0x10), 0u);
}


// Object slot 2 and process slot 0 are distinct from the fighter's own slots, so a routine that
// mistakes one side for the other is caught.
constexpr uint32_t kOppObj = addr::kObjectPool + 2 * addr::kObjectSize;
constexpr uint32_t kOppProc = addr::kProcessPool;

// The calls of a run without the ticks, for comparing step orders.
std::vector<std::string> steps() {
    std::vector<std::string> out;
    for (const std::string& n : fakes().names()) {
        // Ticks are left out because their number is checked separately; a change in a wait then
        // does not disturb the expected step order.
        if (n != "func_8005A88C") out.push_back(n);
    }
    return out;
}

class PartnerRiseAndPasses : public FallAndKnockOff {
protected:
    void SetUp() override {
        // The base comes first because it resets the fakes; the two hooks are registered after it.
        FallAndKnockOff::SetUp();
        seen_current.clear();
        m.w(kProc + 0x3BC) = kOppObj;
        m.w(kProc + 0x3C0) = kOppProc;
        m.w(addr::kPlayer1Object) = kOwn;
        note_current("func_8006E0EC");
        note_current("func_80004FE4");
    }
    // The current process as `name` sees it.
    void note_current(const char* name) {
        // Some callees act on whatever process is current, so the routine has to switch to the
        // opponent for the call and back afterwards. This hook proves the first half and a check
        // of kProcessCurrent after the run proves the second.
        fakes().on(name, [this](uint8_t*, zrv_context*) { seen_current.push_back(m.w(addr::kProcessCurrent)); });
    }
    std::vector<uint32_t> seen_current;
};

// The fighter loads block 23, runs its pose and replays the saved script
// position three times, with the opponent sent to rise in between.
TEST_F(PartnerRiseAndPasses, PartnerRiseFighterSide) {
    // The player 1 object decides the second argument of the load: 0 when the fighter is player 1
    // and 1 when the opponent is.
    for (uint32_t player1 : {kOwn, kOppObj}) {
        SCOPED_TRACE(player1);
        SetUp();
        m.w(addr::kPlayer1Object) = player1;
        fakes().script("func_80006138", {kBase + 0x1000});
        std::vector<uint32_t> positions;
        fakes().on("func_80005760", [&](uint8_t*, zrv_context*) { positions.push_back(m.w(kProc + 0x41C)); });
        // Each run moves the script on by 0x40. A round that forgot to restore the saved position
        // would therefore show 0x80 or 0xC0 in the list instead of 0x40.
        fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) { m.w(kProc + 0x41C) += 0x40; });
        EXPECT_EQ(c.run_to_exit(func_800225D8), "process_exec");
        EXPECT_EQ(steps(), (std::vector<std::string>{
                               "func_80026E34", "func_80006138", "func_8006E0EC", "func_8000F910", "func_8000E59C",
                               "func_8006D730", "func_80005760", "func_8000E59C", "func_80005760", "func_8000E59C",
                               "func_80005760", "func_8000E59C", "func_8000E59C", "func_8006D288", "func_80026FC4",
                               "process_exec"}));
        EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[0], 23u);
        EXPECT_EQ(fakes().calls_of("func_80006138")[0].a[1], player1 == kOwn ? 0u : 1u);
        // The log holds a single entry because func_80004FE4, the other hooked callee, does not
        // occur in this routine.
        EXPECT_EQ(seen_current, std::vector<uint32_t>{kOppProc});
        EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
        // Each round starts again from the position after the first run.
        EXPECT_EQ(positions, std::vector<uint32_t>(3, kScript + 0x40));
        std::vector<uint32_t> rates;
        for (const FakeCall& k : fakes().calls_of("func_8000E59C")) rates.push_back(k.a[0]);
        // The opening run has rate 4; three replays and one more run without a restore follow at
        // rate 5.
        EXPECT_EQ(rates, (std::vector<uint32_t>{4, 5, 5, 5, 5}));
        for (const FakeCall& k : fakes().calls_of("func_80005760")) EXPECT_EQ(k.a[0], 7u);
        const FakeCall sent = fakes().calls_of("func_8006D730").at(0);
        EXPECT_EQ(sent.a[0], 0u);
        // This is the opponent's half of the move, entered directly in the next test.
        EXPECT_EQ(sent.a[1], 0x8002271Cu);
        EXPECT_EQ(fakes().ticks, 64u);
        // The loaded block is at kBase + 0x1000, so finding kBase here shows that the object does
        // not keep it after the move.
        EXPECT_EQ(m.w(kOwn + 0x58), kBase);  // B0 back
        EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
    }
}

// The opponent: a partner from animation 79 played forward to its end and
// back to its second frame, then 62 ticks of rising together.
TEST_F(PartnerRiseAndPasses, PartnerRiseOpponentSide) {
    struct Case {
        uint32_t frames_run;  // where the forward run leaves the script, past A + 4
        uint32_t back_steps;
    };
    for (const Case& k : {Case{40, 4}, Case{16, 1}}) {
        SCOPED_TRACE(k.frames_run);
        // SetUp refills the free list in each round, which makes the partner kFree both times.
        SetUp();
        script(3);
        // The table is indexed by kind in halfwords and kind 7 comes from +0x38 of the object.
        // Three words are twelve bytes, so the step happens at kScript + 12.
        m.hu(0x800A52EC + 2 * 7) = 3;  // kind 7 skips three words
        m.h(kProc + 0x3F8) = 150;
        m.h(kOwn + 0x18) = 20;
        m.w(kOwn + 0x24) = 0x11;
        uint32_t stepped_at = 0;
        fakes().on("func_8000D408", [&](uint8_t*, zrv_context*) { stepped_at = m.w(kProc + 0x41C); });
        bool first_run = true;
        fakes().on("func_8000E59C", [&](uint8_t*, zrv_context*) {
            // The first run alone is given an end position; the second must leave the script as it
            // is, or the backward steps would have no fixed start to be measured from.
            if (first_run) m.w(kProc + 0x41C) = kScript + 4 + k.frames_run;
            first_run = false;
        });
        std::vector<uint32_t> back_at;
        fakes().on("func_8000E20C", [&](uint8_t*, zrv_context*) { back_at.push_back(m.w(kProc + 0x41C)); });
        // While rising the opponent's speed changes each tick; the partner copies it.
        std::vector<std::pair<uint32_t, uint32_t>> rise;
        bool rising = false;
        // The shake comes after the last backward step and opens the rise, so it serves to
        // separate the ticks of the two phases.
        fakes().on("func_8006D674", [&](uint8_t*, zrv_context*) { rising = true; });
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (!rising) return;
            // The pair is taken before the own speed changes. At tick t the partner must therefore
            // hold the value set one tick earlier, which is -1000 * t.
            rise.emplace_back(m.w(kOwn + 0x10), m.w(kFree + 0x10));
            m.w(kOwn + 0x10) = uint32_t(-1000 * int32_t(rise.size()));
        });

        EXPECT_EQ(c.run_to_exit(func_8002271C), "func_8006D628");
        std::vector<std::string> expected{"func_8000F910", "func_8000D408", "func_8000F910", "func_8006D9E8",
                                          "func_8000E374", "func_8000DD3C", "func_8000F9B0", "func_8006DBC8",
                                          "func_80080538", "func_8006E02C", "func_8001A1F8", "func_8000126C",
                                          "func_80005810", "func_8000E59C"};
        // The backward part repeats one call, so its number of entries depends on where the
        // forward run ended.
        expected.insert(expected.end(), k.back_steps, "func_8000E20C");
        expected.insert(expected.end(), {"func_8000E59C", "func_8006D674", "func_8003DB54", "func_8002A820",
                                         "func_8006D628"});
        EXPECT_EQ(steps(), expected);
        const auto f910 = fakes().calls_of("func_8000F910");
        EXPECT_EQ(f910[0].a[1], 37u);
        EXPECT_EQ(f910[1].a[1], 79u);
        EXPECT_EQ(stepped_at, kScript + 12);
        EXPECT_EQ(fakes().calls_of("func_8000D408")[0].a[0], kOwn);
        EXPECT_EQ(fakes().calls_of("func_8000E374")[0].a[0], kOwn);
        const FakeCall moved = fakes().calls_of("func_8000DD3C")[0];
        EXPECT_EQ(moved.a[0], kOwn);
        EXPECT_EQ(int32_t(moved.a[1]), -166);
        EXPECT_EQ(moved.a[2], 0u);
        EXPECT_EQ(m.h(kOwn + 0x18), 150);
        // M from the first word of animation 79, placed on O, keyed 81.
        EXPECT_EQ(fakes().calls_of("func_8006DBC8")[0].a[0], kBase + 0x100);
        const FakeCall placed = fakes().calls_of("func_8006E02C")[0];
        EXPECT_EQ(placed.a[0], kFree);
        EXPECT_EQ(placed.a[1], kOwn);
        EXPECT_EQ(m.h(kFree + 0x1C), 81);
        EXPECT_EQ(fakes().calls_of("func_8001A1F8")[0].a[0], 7u);
        EXPECT_EQ(fakes().calls_of("func_8001A1F8")[0].a[1], 0x800A5030u);
        EXPECT_EQ(fakes().calls_of("func_8000126C")[0].a[0], kFree);
        EXPECT_EQ(fakes().calls_of("func_80005810")[0].a[0], 8u);
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 8u);
        EXPECT_EQ(fakes().calls_of("func_8000E59C")[1].a[0], 4u);
        std::vector<uint32_t> back;
        // Steps back are 8 bytes and stop before kScript + 4. A forward run of 40 ends at +44 and
        // visits +36, +28, +20 and +12; a run of 16 ends at +20 and visits +12 alone.
        for (uint32_t s = 0; s < k.back_steps; ++s) back.push_back(kScript + 4 + k.frames_run - 8 - 8 * s);
        EXPECT_EQ(back_at, back);
        for (const FakeCall& e : fakes().calls_of("func_8000E20C")) EXPECT_EQ(e.a[0], kFree);
        const FakeCall shook = fakes().calls_of("func_8006D674")[0];
        EXPECT_EQ(shook.a[0], kFree);
        EXPECT_EQ((std::vector<uint32_t>{shook.a[1], shook.a[2], shook.a[3], shook.stack[0]}),
                  (std::vector<uint32_t>{2, 0, 16, 3}));
        // Each backward step is held for 4 ticks, so the two rounds take 16 + 62 = 78 and 4 + 62 =
        // 66 ticks.
        EXPECT_EQ(fakes().ticks, 4 * k.back_steps + 62);
        ASSERT_EQ(rise.size(), 62u);
        // Starts at 1 because the first pair was recorded before the hook had set any speed.
        for (size_t t = 1; t < rise.size(); ++t) EXPECT_EQ(rise[t].second, uint32_t(-1000 * int32_t(t))) << t;
        EXPECT_EQ(int32_t(m.w(kOwn + 0x08)), -6963);
        EXPECT_EQ(m.w(kFree + 0x10), 0u);
        // The partner is kept at +0x440 while +0x418 still names the opponent's own object. The 0
        // at +0x444 is the value with which the break routine starts on a new object.
        EXPECT_EQ(m.w(kProc + 0x440), kFree);
        EXPECT_EQ(m.w(kProc + 0x418), kOwn);
        EXPECT_EQ(m.w(kProc + 0x444), 0u);
        // From 0x11 to 0x21 the bit 0x10 gives way to 0x20 and the lowest bit is kept.
        EXPECT_EQ(m.w(kOwn + 0x24), 0x21u);
        EXPECT_EQ(fakes().calls_of("func_8003DB54")[0].a[0], kOwn);
        EXPECT_EQ(fakes().calls_of("func_8002A820")[0].a[0], 38u);
    }
}

// The fighter's pose, the opponent set idle and cleared for breaking, and
// the copy started on its own process.
TEST_F(PartnerRiseAndPasses, CopyPassFighterSide) {
    constexpr uint32_t kCopy = addr::kObjectPool + 4 * addr::kObjectSize;
    // Any value but 0 would send the opponent to knocking off at the first contact, so the fighter
    // has to clear it; the 5 makes that visible.
    m.w(kOppProc + 0x444) = 5;
    // The copy gets a slot of its own, away from the fighter's object and the free list, so the
    // move and the calls after it can be seen to act on the copy.
    fakes().script("func_8007F9E8", {kCopy});
    EXPECT_EQ(c.run_to_exit(func_800229C8), "process_exec");
    EXPECT_EQ(steps(), (std::vector<std::string>{"func_8006E0EC", "func_80026E34", "func_8000DAC4", "func_80005760",
                                                 "func_8000E59C", "func_8006D730", "func_8007F9E8", "func_8000DD3C",
                                                 "func_8000126C", "func_8007F014", "func_8000DFA8", "func_80026FC4",
                                                 "process_exec"}));
    EXPECT_EQ(seen_current, std::vector<uint32_t>{kOppProc});
    EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
    const auto arg = [](const char* f, int k) { return fakes().calls_of(f).at(0).a[k]; };
    EXPECT_EQ(arg("func_8000DAC4", 0), 0u);
    EXPECT_EQ(arg("func_8000DAC4", 1), 4u);
    EXPECT_EQ(arg("func_80005760", 0), 1u);
    EXPECT_EQ(arg("func_8000E59C", 0), 4u);
    EXPECT_EQ(arg("func_8006D730", 0), 0u);
    EXPECT_EQ(arg("func_8006D730", 1), 0x8006D628u);
    EXPECT_EQ(m.w(kOppProc + 0x444), 0u);
    EXPECT_EQ(arg("func_8007F9E8", 0), kOwn);
    EXPECT_EQ(arg("func_8000DD3C", 0), kCopy);
    EXPECT_EQ(arg("func_8000DD3C", 1), 51u);
    EXPECT_EQ(arg("func_8000DD3C", 2), 81u);
    EXPECT_EQ(arg("func_8000126C", 0), kCopy);
    // The copy's process begins at 0x80022AD8, the routine with four contacts that is tested
    // further down.
    EXPECT_EQ(arg("func_8007F014", 0), 0x80022AD8u);
    EXPECT_EQ(arg("func_8000DFA8", 0), 4u);
    EXPECT_EQ(arg("func_8000DFA8", 1), 4u);
    EXPECT_EQ(fakes().ticks, 16u + 192u);
    EXPECT_EQ(m.w(kProc + 8), 0x8005C300u);
}

// The copy waits until it is within 8 pixels of the opponent, either side.
TEST_F(PartnerRiseAndPasses, CopyPassContactWithinEightPixels) {
    struct Case {
        std::vector<int16_t> xs;  // the copy's x after each tick
        uint64_t approach_ticks;
    };
    // With the opponent at 100, distances of 20 and 9 keep the copy waiting and 8 ends the wait,
    // so 108 and 92 are the outermost contacts. The last row shows that distance 0 counts as well.
    m.h(kOppObj + 0x14) = 100;
    const Case cases[] = {
        {{120, 109, 108}, 3},
        {{60, 91, 92}, 3},
        {{100}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xs.size());
        fakes().reset();
        seen_current.clear();
        // Registered again because the reset above starts the round afresh.
        note_current("func_80004FE4");
        size_t t = 0;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) {
            if (t < k.xs.size()) m.h(kOwn + 0x14) = k.xs[t++];
        });
        // The start is 100 pixels away, so contact cannot come from the position left by the round
        // before.
        m.h(kOwn + 0x14) = 0;
        c.call(func_80022BB4);
        // The contact: one tick until out of view, then 16.
        EXPECT_EQ(fakes().ticks, k.approach_ticks + 1 + 16);
        EXPECT_EQ(fakes().calls_of("func_8006D730").size(), 1u);
        EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 9u);
        // The callee runs with the opponent as the current process, and the fighter's process must
        // be back afterwards.
        EXPECT_EQ(seen_current, std::vector<uint32_t>{kOppProc});
        EXPECT_EQ(m.w(addr::kProcessCurrent), kProc);
    }
}

// Three passes back: flipped, moving again, at heights 13, 40 and 81 below
// the opponent's top; four contacts in all, then the process ends.
TEST_F(PartnerRiseAndPasses, CopyPassRunsFourContacts) {
    m.h(kOppObj + 0x14) = 100;
    // The copy already stands on the opponent and nothing moves it here, so each approach takes a
    // single tick and the test can look at the order of passes alone.
    m.h(kOwn + 0x14) = 100;
    m.h(kOwn + 0x18) = 7;
    // One answer for each return pass; the first pass does not ask, since it flies at the height
    // the copy already has.
    fakes().script("func_8000DE80", {50, 60, 70});
    std::vector<int16_t> heights;
    // The height is sampled at the moment the opponent is sent to the break, after the pass has
    // placed the copy.
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) { heights.push_back(m.h(kOwn + 0x18)); });
    EXPECT_EQ(c.run_to_exit(func_80022AD8), "func_8005A69C");
    EXPECT_EQ(steps(), (std::vector<std::string>{
                           "func_8007F27C", "func_8006D730", "func_80005760", "func_8007F8F4", "func_80004FE4",
                           "func_8000E374", "func_8007F27C", "func_8000DE80", "func_8006D730", "func_80005760",
                           "func_8007F8F4", "func_80004FE4",
                           "func_8000E374", "func_8007F27C", "func_8000DE80", "func_8006D730", "func_80005760",
                           "func_8007F8F4", "func_80004FE4",
                           "func_8000E374", "func_8007F27C", "func_8000DE80", "func_8006D730", "func_80005760",
                           "func_8007F8F4", "func_80004FE4", "func_8005A69C"}));
    // The first is the starting height of 7; then 50 + 13 = 63, 60 + 40 = 100 and 70 + 81 = 151.
    EXPECT_EQ(heights, (std::vector<int16_t>{7, 63, 100, 151}));
    // The speed argument is the same positive number in each pass, although the copy is flipped
    // between them.
    for (const FakeCall& k : fakes().calls_of("func_8007F27C")) {
        EXPECT_EQ((std::vector<uint32_t>{k.a[0], k.a[1], k.a[2]}), (std::vector<uint32_t>{kOwn, 681574, 4095}));
    }
    for (const FakeCall& k : fakes().calls_of("func_8000E374")) EXPECT_EQ(k.a[0], kOwn);
    for (const FakeCall& k : fakes().calls_of("func_8000DE80")) EXPECT_EQ(k.a[0], kOppObj);
    for (const FakeCall& k : fakes().calls_of("func_8006D730")) EXPECT_EQ(k.a[1], 0x80022CD8u);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").size(), 4u);
    // Each contact takes one tick of approach, one until the copy is out of view and 16 of
    // waiting, 72 in all.
    EXPECT_EQ(fakes().ticks, 4u * (1 + 1 + 16));
}

}  // namespace
