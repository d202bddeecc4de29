// The piece burst against fakes: pieces, keys and chain from the burst
// script, the flight of the first piece, the distance waits and the throw
// that ends in the opponent's burst.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs the burst from its parts up to the whole throw, with the game functions around it replaced
// by fakes. The burst script is turned into a chain of pieces, the first piece then flies, and the
// throw uses distance tests and waits to decide when the opponent's process is sent into its own
// burst. The fakes share the test's memory through bursts::memory, and keys_at_insertion records
// what an object looked like when it entered the display list. Hooks on the fakes stand in for
// motion, so the tick counts follow from the positions that the tests choose.
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80006138)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_80019D94)
ZRV_FAKE(func_80019F40)
ZRV_FAKE(func_8001A050)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80022F98)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006D9E8)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8006EC00)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(func_80019F60)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

// The two fighters have separate process and object slots, and the free objects start well past
// both, so a write to the wrong record shows up as a wrong value.
constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kOpponentProc = addr::kProcessPool + 4 * addr::kProcessSize;
constexpr uint32_t kOwn = addr::kObjectPool;
constexpr uint32_t kOpponent = addr::kObjectPool + addr::kObjectSize;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;  // free objects from here
constexpr uint32_t kBase = 0x80400000;    // the bursting object's animation data
constexpr uint32_t kScript = 0x80410000;  // the burst script (animation 81)


// Inserting records the key the object has at that moment.
std::vector<int16_t> keys_at_insertion;
extern "C" void func_8000126C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000126C", rdram, ctx);
    // Read before leave, straight from the object in a0. A key set later by the caller is not seen
    // here, and that order is what the first test checks.
    keys_at_insertion.push_back(bursts::memory->h(uint32_t(ctx->r4) + 0x1C));
    fakes().leave("func_8000126C", ctx);
}
// Selecting an animation sets the script position to the burst script.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    // Follows the current process, so the script position lands where the running routine will
    // read it.
    bursts::memory->w(bursts::memory->w(addr::kProcessCurrent) + 0x41C) = kScript;
    fakes().leave("func_8000F910", ctx);
}

// The process knows its opponent twice, as an object in +0x3BC and as a process in +0x3C0. Tests
// that burst more than once call SetUp again to rebuild the free list, as the maker takes objects
// off its head.
class PieceBurst : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        keys_at_insertion.clear();
        bursts::memory = &m;
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kOwn + 0x58) = kBase;
        m.w(kOwn + 0x5C) = 0x80420000;
        m.w(kOwn + 0x24) = 0x13;
        m.w(addr::kObjectFreeList) = kFree;
        // Twelve free objects linked in address order, the last one ending in zero, so the k-th
        // object made is piece(k).
        for (uint32_t i = 0; i < 12; ++i) {
            m.w(kFree + i * addr::kObjectSize) = i < 11 ? kFree + (i + 1) * addr::kObjectSize : 0;
        }
    }
    // A burst script of n piece entries (entry k at base + 0x100 + 16k).
    void script(uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            // The script holds offsets from the base, not addresses, and a zero ends it. Starting
            // at 0x100 keeps entry 0 from looking like that end. Entry 2, for example, has offset
            // 0x120 and lies at 0x80400120.
            const uint32_t e = 0x100 + 16 * k;
            m.w(kScript + 4 * k) = e;
            // Another offset from the base: func_80080538 must get kBase + 0x1000 + k.
            m.w(kBase + e) = 0x1000 + k;
            // The two halves change places in the piece: the one at +4 ends up in +0x2A and the
            // one at +6 in +0x28.
            m.h(kBase + e + 4) = int16_t(20 + k);
            m.h(kBase + e + 6) = int16_t(30 + k);
        }
        m.w(kScript + 4 * n) = 0;
    }
    static uint32_t piece(uint32_t k) { return kFree + k * addr::kObjectSize; }
    GameMemory m;
    Caller c{m};
};

TEST_F(PieceBurst, PiecesAreKeyedAfterInsertionAndChainedInOrder) {
    script(3);
    c.call(func_80018948);
    EXPECT_EQ(fakes().calls_of("func_80004FE4").at(0).a[0], 9u);
    // 0x13 becomes 0x23: the low 3 stays and 0x10 gives way to 0x20.
    EXPECT_EQ(m.w(kOwn + 0x24), 0x23u);
    // Making a piece replaces the object in +0x418, so the bursting object has to be kept
    // elsewhere to stay reachable.
    EXPECT_EQ(m.w(kProc + 0x440), kOwn);
    EXPECT_EQ(m.w(kProc + 0x3D0), piece(0));
    EXPECT_EQ(m.w(kProc + 0x418), piece(2));
    // The maker leaves the key at 0 and the pieces go in with it. Keys set before insertion would
    // be recorded here as 10, 9 and 8.
    EXPECT_EQ(keys_at_insertion, (std::vector<int16_t>{0, 0, 0}));
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m.h(piece(k) + 0x1C), int16_t(10 - k));
        // The chain runs through +4 in the order of the script, from the piece in +0x3D0 to a zero
        // in the last one.
        EXPECT_EQ(m.w(piece(k) + 4), k < 2 ? piece(k + 1) : 0u);
        EXPECT_EQ(m.h(piece(k) + 0x28), int16_t(30 + k));
        EXPECT_EQ(m.h(piece(k) + 0x2A), int16_t(20 + k));
        const FakeCall make = fakes().calls_of("func_8006DBC8").at(k);
        EXPECT_EQ(make.a[0], kBase + 0x100 + 16 * k);
        EXPECT_EQ(make.a[1], 0x80420000u);
        EXPECT_EQ(make.a[2], kBase);
        EXPECT_EQ(make.a[3], 0u);
        EXPECT_EQ(make.stack[0], 1u);
        EXPECT_EQ(fakes().calls_of("func_80080538").at(k).a[1], kBase + 0x1000 + k);
        EXPECT_EQ(fakes().calls_of("func_8006E02C").at(k).a[0], piece(k));
        EXPECT_EQ(fakes().calls_of("func_8006E02C").at(k).a[1], kOwn);
        EXPECT_EQ(fakes().calls_of("func_8000126C").at(k).a[1], 0x80156A70u);
    }
    // The key counter after three pieces: 10, 9 and 8 were given out, and 7 would be next.
    EXPECT_EQ(m.w(kProc + 0x444), 7u);
}

TEST_F(PieceBurst, EmptyScriptMakesNoPiece) {
    script(0);
    c.call(func_80018948);
    EXPECT_TRUE(fakes().calls_of("func_8006DBC8").empty());
    EXPECT_EQ(m.w(kProc + 0x418), kOwn);
    // The first piece is noted as the head of the free list before the maker is called. With an
    // empty script the word therefore names an object that is still free.
    EXPECT_EQ(m.w(kProc + 0x3D0), kFree);
}

// A lone piece would be linked to itself; its chain ends instead.
TEST_F(PieceBurst, LonePieceEndsItsChain) {
    script(1);
    c.call(func_80018948);
    EXPECT_EQ(m.w(piece(0) + 4), 0u);
    EXPECT_EQ(m.h(piece(0) + 0x1C), 10);
}

// The first piece's own facing mirrors the flight; the bursting object's does not.
TEST_F(PieceBurst, FlightMirroredByTheFirstPiecesFacing) {
    for (bool left : {false, true}) {
        SCOPED_TRACE(left);
        fakes().reset();
        m.w(kProc + 0x3D0) = piece(0);
        m.hu(piece(0) + 0x50) = left ? 0x10 : 0;
        // The bursting object gets the opposite facing, so reading the bit from the wrong object
        // would flip the sign of the speed.
        m.hu(kOwn + 0x50) = left ? 0 : 0x10;
        m.h(piece(0) + 0x1C) = 10;
        EXPECT_EQ(c.run_to_exit(func_80018AF8, {0xCCCC, 0xFFF93334}), "func_8006D628");
        EXPECT_EQ(m.w(kProc + 0x418), piece(0));
        EXPECT_EQ(m.w(piece(0) + 0x0C), left ? uint32_t(-0xCCCC) : 0xCCCCu);
        // The flight raises the key from 10 to 90.
        EXPECT_EQ(m.h(piece(0) + 0x1C), 90);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80022F98", "func_800053E4", "func_80022F98",
                                                             "func_800053E4", "func_8006D628"}));
        const auto falls = fakes().calls_of("func_80022F98");
        // The second fall starts at a quarter of the first rise: -445644 / 4 is -111411, which is
        // 0xFFFE4CCD. The other argument is the same for both, so the second hop is lower.
        EXPECT_EQ(falls[0].a[0], 0xFFF93334u);
        EXPECT_EQ(falls[1].a[0], 0xFFFE4CCDu);
        EXPECT_EQ(falls[0].a[1], 0x5199u);
        EXPECT_EQ(falls[1].a[1], 0x5199u);
    }
}

TEST_F(PieceBurst, BurstRoutinesShakeSoundAndFly) {
    struct Case {
        zrv_func_t* routine;
        uint32_t shake;
        const char* sound;
        uint32_t rise;
    };
    for (const Case& k : {Case{func_800188B0, 8, "func_8000527C", 0xFFF93334},
                          Case{func_800188FC, 6, "func_800053E4", 0xFFFE4CCD}}) {
        SCOPED_TRACE(k.sound);
        SetUp();
        script(2);
        EXPECT_EQ(c.run_to_exit(k.routine), "func_8006D628");
        EXPECT_EQ(fakes().names().at(0), "func_8002A750");
        EXPECT_EQ(fakes().names().at(1), k.sound);
        EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[0], k.shake);
        EXPECT_EQ(fakes().calls_of("func_8002A750").at(0).a[1], 8u);
        EXPECT_EQ(fakes().calls_of("func_80042934").at(0).a[0], 1u);
        EXPECT_EQ(fakes().calls_of("func_80022F98").at(0).a[0], k.rise);
        EXPECT_EQ(m.w(piece(0) + 0x0C), 0xCCCCu);
        EXPECT_EQ(m.h(piece(0) + 0x1C), 90);
        // The flight changes the key of the first piece alone; the second keeps the 9 it got when
        // it was made.
        EXPECT_EQ(m.h(piece(1) + 0x1C), 9);
    }
}

// The tests compare signed 16-bit positions; the bounds are exact.
TEST_F(PieceBurst, DistanceTests) {
    struct Case {
        zrv_func_t* test;
        int16_t own;
        int16_t other;
        uint32_t v0;
    };
    // 0x8000 means the test is met. func_80018868 wants more than 228 between the two,
    // func_800187D8 more than 238, and func_80018820 at most 25, in either direction. The -32000
    // and 32000 pair is 64000 apart, more than a signed 16-bit number can hold, and still counts
    // as far.
    const Case cases[] = {
        {func_80018868, 229, 0, 0x8000}, {func_80018868, -100, 128, 0x4000}, {func_80018868, -100, 129, 0x8000},
        {func_800187D8, 0, 238, 0x4000}, {func_800187D8, 0, -239, 0x8000},   {func_800187D8, -32000, 32000, 0x8000},
        {func_80018820, 25, 0, 0x8000},  {func_80018820, -26, 0, 0x4000},    {func_80018820, 0, 0, 0x8000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.own << " " << k.other);
        m.h(kOwn + 0x14) = k.own;
        m.h(kOpponent + 0x14) = k.other;
        EXPECT_EQ(c.call(k.test), k.v0);
    }
    m.h(kProc + 0x3F8) = 200;
    // Met from three above the line downwards: with the line at 200, 197 passes and 196 does not.
    // There is no matching limit below, as 260 passes too.
    for (auto [y, v0] : {std::pair{196, 0x4000u}, {197, 0x8000u}, {260, 0x8000u}, {-32000, 0x4000u}}) {
        m.h(kOwn + 0x18) = int16_t(y);
        EXPECT_EQ(c.call(func_800187A0), v0) << y;
    }
}

TEST_F(PieceBurst, WaitCostsATickEvenWhenAlreadyMet) {
    // The wait receives its test as a game address, so the function has to be registered under
    // that address before the wait can call it.
    zrv::overlays::add_loaded_function(int32_t(0x80018868), func_80018868);
    m.h(kOwn + 0x14) = 300;
    c.call(func_80018BC4, {0x80018868});
    EXPECT_EQ(fakes().ticks, 1u);
    // The sleep comes before the test, which is why a distance of 300, already over 228, still
    // costs one tick.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", "func_8000E184"}));
    // Three ticks when the opponent moves away at 100 a tick from 0.
    fakes().reset();
    m.h(kOwn + 0x14) = 0;
    // The distance is 100, 200 and then 300 after successive ticks, and 300 is the first above
    // 228.
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) { m.h(kOpponent + 0x14) -= 100; });
    m.h(kOpponent + 0x14) = 0;
    c.call(func_80018B94, {0x80018868});
    EXPECT_EQ(fakes().ticks, 3u);
    EXPECT_EQ(fakes().calls_of("func_8003DB54").at(0).a[0], kOwn);
}

TEST_F(PieceBurst, ThrowCarriesTheOpponentAndMakesItBurst) {
    // The throw hands these four tests to its waits by address, so all of them must be registered
    // before it runs.
    for (auto [addr, f] : {std::pair<uint32_t, zrv_func_t*>{0x800187A0u, func_800187A0}, {0x800187D8u, func_800187D8},
                           {0x80018820u, func_80018820}, {0x80018868u, func_80018868}}) {
        zrv::overlays::add_loaded_function(int32_t(addr), f);
    }
    m.w(0x8016994C) = kOpponent;  // the thrower is player 2
    m.h(kProc + 0x3F8) = 180;
    // 300 apart from the start, so a wait for distance is met on its first tick.
    m.h(kOwn + 0x14) = 300;
    m.h(kOwn + 0x18) = 0;
    fakes().script("func_80006138", {0x80500000});
    // On the opponent's place (and near the standing line); after the
    // opponent bursts, the thrower moves away 100 a tick.
    bool moving = false;
    // Brings the thrower to the opponent's x and to 178, which is within three of the line at 180,
    // so the waits for being near and for standing are both met.
    fakes().on("func_8006D9E8", [&](uint8_t*, zrv_context*) {
        m.h(kOwn + 0x14) = m.h(kOpponent + 0x14);
        m.h(kOwn + 0x18) = 178;
    });
    fakes().on("func_8006D730", [&](uint8_t*, zrv_context*) {
        moving = true;
        // A speed that is easy to recognise, set before the throw goes on. It must turn up in the
        // opponent process's +0x3CC and in the second push.
        m.w(kOwn + 0x0C) = 0x80000;
    });
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        // Starts with the opponent's burst: from the same x, three steps of 100 are needed to pass
        // either distance limit, which gives the wait of three ticks.
        if (moving) m.h(kOwn + 0x14) += 100;
    });
    EXPECT_EQ(c.run_to_exit(func_800185A8), "func_80019F60");
    EXPECT_EQ(fakes().calls_of("func_80019F60").at(0).a[0], 0u);
    EXPECT_EQ(fakes().calls_of("func_80006138").at(0).a[0], 2u);
    EXPECT_EQ(fakes().calls_of("func_80006138").at(0).a[1], 1u);
    EXPECT_EQ(fakes().calls_of("func_80019D94").at(0).a[0], 18u);
    const auto d730 = fakes().calls_of("func_8006D730");
    ASSERT_EQ(d730.size(), 1u);
    EXPECT_EQ(d730[0].a[0], 0u);
    // The opponent's process is given func_800188FC, the burst with the weaker shake of 6 tested
    // above.
    EXPECT_EQ(d730[0].a[1], 0x800188FCu);
    EXPECT_EQ(m.w(kOpponentProc + 0x3CC), 0x80000u);
    const auto pushes = fakes().calls_of("func_8006EC00");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].a[2], 0x66666u);
    EXPECT_EQ(pushes[1].a[2], 0x80000u);
    const auto moves = fakes().calls_of("func_8000DD3C");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(int32_t(moves[0].a[1]), -319);
    EXPECT_EQ(int32_t(moves[0].a[2]), -54);
    EXPECT_EQ(int32_t(moves[1].a[1]), -76);
    EXPECT_EQ(int32_t(moves[1].a[2]), -239);
    // 1 + 1 + 3 ticks of waits and the sleep of 64; the last wait is met at once.
    EXPECT_EQ(fakes().ticks, 1u + 1u + 3u + 64u + 1u);
    EXPECT_EQ(m.w(kOwn + 0x10), 0x44000u);
    EXPECT_EQ(m.w(kOwn + 0x08), 0xFFFFE4CDu);
    EXPECT_EQ(m.w(kOwn + 0x24) & 0x400, 0x400u);
    // The thrower ends exactly on the line from +0x3F8, not at the 178 where the hook had put it.
    EXPECT_EQ(m.h(kOwn + 0x18), 180);
    // The thrower must finish with its own base, not the 0x80500000 that func_80006138 answered.
    EXPECT_EQ(m.w(kOwn + 0x58), kBase);
    EXPECT_EQ(fakes().calls_of("func_80005760").size(), 2u);
}

}  // namespace
