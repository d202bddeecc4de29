// Debris bursts and spark rows against fakes of the burst, the process
// start, the sounds, the shake and the flash.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs burst and spark-row routines on a hand-filled process record and compares what they ask for
// with expected lists. The routines pass values to the calls through the current record: the own
// object at 0x418, the burst's centre at 0x41C, an offset or a count at 0x440. The fakes therefore
// copy those words into starts and bursts at the moment of the call, since a later read would show
// only the last value.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8002F358)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_80042934)

namespace {

constexpr uint32_t kProc = 0x8012D328;
// Every faked start returns this same record, so its words at 0x3BC and 0x3C0 show the last write,
// whichever start it followed.
constexpr uint32_t kChild = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kOpponent = 0x80391000;
constexpr uint32_t kOpponentProc = 0x80392000;
constexpr uint32_t kPiece = 0x80393000;

// What each process start and burst saw of the current process.
struct Start {
    uint32_t entry, offset, object;
    bool operator==(const Start&) const = default;
};
struct Burst {
    uint32_t table, centre;
    bool operator==(const Burst&) const = default;
};

class Bursts : public testing::Test {
protected:
    // Also called again between routines inside a test. It renews the fakes and the object and
    // opponent words but leaves starts, bursts and the word at 0x440 alone, so a test that reuses
    // the lists clears them itself.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.w(kProc + 0x3BC) = kOpponent;
        m.w(kProc + 0x3C0) = kOpponentProc;
        m.w(kChild + 0x3BC) = 0;
        m.w(kChild + 0x3C0) = 0;
        fakes().on("func_8005A380", [&](uint8_t*, zrv_context* ctx) {
            EXPECT_EQ(uint32_t(ctx->r4), 513u);
            starts.push_back({uint32_t(ctx->r5), m.w(kProc + 0x440), m.w(kProc + 0x418)});
            // Queued from inside the handler, one result per call, so a routine can start as many
            // processes as it likes.
            fakes().script("func_8005A380", {kChild});
        });
        // As the real burst: every piece made becomes the own object.
        fakes().on("func_8002F358", [&](uint8_t*, zrv_context* ctx) {
            EXPECT_EQ(uint32_t(ctx->r5), 0x800DC324u);
            EXPECT_EQ(uint32_t(ctx->r6), 0u);
            bursts.push_back({uint32_t(ctx->r4), m.w(kProc + 0x41C)});
            // A spark started after this without restoring 0x418 is recorded with kPiece as its
            // object.
            m.w(kProc + 0x418) = kPiece;
        });
    }
    // The casts to uint16_t keep a negative dx from sign-extending into dy's half: packed(-8, 4)
    // is 0x0004FFF8.
    static uint32_t packed(int16_t dx, int16_t dy) { return uint32_t(uint16_t(dy)) << 16 | uint16_t(dx); }
    std::vector<Start> sparks_on(uint32_t object, std::initializer_list<std::pair<int16_t, int16_t>> at) {
        std::vector<Start> out;
        for (const auto& [dx, dy] : at) {
            out.push_back({0x8002FFDC, packed(dx, dy), object});
        }
        return out;
    }

    GameMemory m;
    Caller c{m};
    std::vector<Start> starts;
    std::vector<Burst> bursts;
};

TEST_F(Bursts, SparkRowsAtTheirOffsets) {
    struct Case {
        zrv_func_t* routine;
        std::vector<std::pair<int16_t, int16_t>> at;
        uint32_t burst;  // 0: none
    } cases[] = {
        {func_8002AEC4, {{0, 0}, {32, 0}, {-32, 0}}, 0x800A5814},
        {func_8002BCE8, {{-16, 0}, {32, 0}}, 0},
        {func_8002BD48, {{0, 112}, {16, 112}, {32, 112}, {48, 112}}, 0},
        {func_8002B69C, {{-32, 112}, {-16, 112}, {0, 112}, {16, 112}, {32, 112}, {48, 112}}, 0},
        {func_8002BA74, {{0, 16}, {0, 32}, {0, 48}}, 0},
        {func_8002BC44, {{0, 0}, {0, 24}, {0, 48}}, 0},
    };
    // 0x440 holds whatever the previous case left, so these rows must set their first offset
    // themselves.
    for (const Case& t : cases) {
        SetUp();
        starts.clear();
        bursts.clear();
        EXPECT_EQ(c.run_to_exit(t.routine), "func_8005A69C");
        std::vector<Start> expected;
        for (const auto& [dx, dy] : t.at) {
            expected.push_back({0x8002FFDC, packed(dx, dy), kObject});
        }
        EXPECT_EQ(starts, expected);
        EXPECT_EQ(fakes().ticks, 0u);  // a row is made in one tick
        if (t.burst) {
            EXPECT_EQ(bursts, (std::vector<Burst>{{t.burst, kObject}}));
        }
    }
}

TEST_F(Bursts, RowFromElsewhereStartsAtThePresentOffset) {
    // For this routine 0x440 is an input: dx stays -8 and dy goes on from 4 in steps of 24, to 28
    // and 52.
    m.w(kProc + 0x440) = packed(-8, 4);
    EXPECT_EQ(c.run_to_exit(func_8002BC6C), "func_8005A69C");
    EXPECT_EQ(starts, sparks_on(kObject, {{-8, 4}, {-8, 28}, {-8, 52}}));
}

TEST_F(Bursts, ShakenBurstEndsWithASparkAtTheOffsetFoundOnEntry) {
    m.w(kProc + 0x440) = packed(16, 24);
    // Replaces the handler from SetUp and also spoils 0x440, so the spark at (16, 24) can only
    // come from an offset saved before the burst.
    fakes().on("func_8002F358", [&](uint8_t*, zrv_context* ctx) {
        bursts.push_back({uint32_t(ctx->r4), m.w(kProc + 0x41C)});
        m.w(kProc + 0x418) = kPiece;
        m.w(kProc + 0x440) = 0x12345678;
    });
    EXPECT_EQ(c.run_to_exit(func_8002ADC8), "func_8005A69C");
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A56FC, kObject}}));
    EXPECT_EQ(starts, sparks_on(kObject, {{16, 24}}));
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 12u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 18u);
    EXPECT_EQ(fakes().names()[0], "func_800054A8");
}

TEST_F(Bursts, DoubleBurstPlacesItsSparksOnTheOpponent) {
    EXPECT_EQ(c.run_to_exit(func_8002BB30), "func_8005A69C");
    // Both bursts use one list and only the centre changes. The opponent then stays the own
    // object, so the three sparks are placed on it and 0x418 still names it at the exit.
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A5964, kObject}, {0x800A5964, kOpponent}}));
    EXPECT_EQ(starts, sparks_on(kOpponent, {{0, 32}, {0, 64}, {0, 96}}));
    EXPECT_EQ(m.w(kProc + 0x418), kOpponent);
    EXPECT_EQ(fakes().calls_of("func_8002FDD4").size(), 1u);
}

TEST_F(Bursts, BurstsWithTheirOwnObjectRestored) {
    EXPECT_EQ(c.run_to_exit(func_8002B77C), "func_8005A69C");
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A5964, kObject}}));
    EXPECT_EQ(m.w(kProc + 0x418), kObject);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[0], 6u);
    EXPECT_EQ(fakes().calls_of("func_8002A750")[0].a[1], 16u);
    EXPECT_EQ(fakes().names().back(), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8002FDD4").size(), 1u);

    for (auto [routine, table] : {std::pair<zrv_func_t*, uint32_t>{func_8002AE7C, 0x800A57A4u}, {func_8002B994, 0x800A5A0Cu}}) {
        SetUp();
        bursts.clear();
        EXPECT_EQ(c.run_to_exit(routine), "func_8005A69C");
        EXPECT_EQ(bursts, (std::vector<Burst>{{table, kObject}}));
    }
    // The row process is started before the burst.
    SetUp();
    bursts.clear();
    starts.clear();
    EXPECT_EQ(c.run_to_exit(func_8002AF74), "func_8005A69C");
    // 0x8002BC44 is a row routine from the table above; it is only started here, not run, so its
    // sparks do not appear in starts.
    EXPECT_EQ(starts, (std::vector<Start>{{0x8002BC44, 0, kObject}}));
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A58BC, kObject}}));
}

TEST_F(Bursts, OnlyTheRowOfTheSoundedPassGetsTheOpponent) {
    c.call(func_8002B930);
    EXPECT_EQ(m.w(kChild + 0x3BC), kOpponent);
    EXPECT_EQ(m.w(kChild + 0x3C0), kOpponentProc);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 36u);
    EXPECT_EQ(fakes().calls_of("func_800054A8")[1].a[0], 37u);

    // Words left by the first call would hide what func_8002BA2C does. bursts is not cleared, so
    // the single entry expected below also says that func_8002B930 made no burst.
    m.w(kChild + 0x3BC) = 0;
    m.w(kChild + 0x3C0) = 0;
    starts.clear();
    c.call(func_8002BA2C);
    EXPECT_EQ(m.w(kChild + 0x3BC), 0u);
    EXPECT_EQ(m.w(kChild + 0x3C0), 0u);
    EXPECT_EQ(starts, (std::vector<Start>{{0x8002BA74, 0, kObject}}));
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A5A98, kObject}}));
}

TEST_F(Bursts, TwoPassesEachBurstAtTheObjectFoundOnEntry) {
    EXPECT_EQ(c.run_to_exit(func_8002B9DC), "func_8005A69C");
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A5A98, kObject}, {0x800A5A98, kObject}}));
    EXPECT_EQ(fakes().ticks, 24u);
    // The second column is placed on the object again, not on a piece.
    EXPECT_EQ(starts[1].object, kObject);
}

TEST_F(Bursts, DelayedChildrenAreHandedTheOpponentAndCountDown) {
    EXPECT_EQ(c.run_to_exit(func_8002B800), "func_8005A69C");
    // Here 0x440 is a pass counter, not an offset: the 0x8002B994 children are started while it
    // reads 2 and then 1, and it ends at 0.
    EXPECT_EQ(starts, (std::vector<Start>{{0x8002B8D8, 0, kObject}, {0x8002B994, 2, kObject},
                                          {0x8002B994, 1, kObject}}));
    EXPECT_EQ(fakes().ticks, 72u);
    EXPECT_EQ(m.w(kChild + 0x3BC), kOpponent);
    EXPECT_EQ(m.w(kChild + 0x3C0), kOpponentProc);
    EXPECT_EQ(m.w(kProc + 0x440), 0u);

    SetUp();
    starts.clear();
    // The first child's routine, now run by itself; its ticks and sounds are counted from the
    // reset in SetUp.
    EXPECT_EQ(c.run_to_exit(func_8002B8D8), "func_8005A69C");
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(fakes().ticks, 40u);
    EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 6u);
}

TEST_F(Bursts, EffectPassesCountDownBeforeTheBurst) {
    std::vector<uint32_t> counts;
    fakes().on("func_80042934", [&](uint8_t*, zrv_context* ctx) {
        EXPECT_EQ(uint32_t(ctx->r4), 1u);
        // Sampled inside the call: 2 then 1 means the count drops after each effect start;
        // dropping it first would give 1 then 0.
        counts.push_back(m.w(kProc + 0x440));
    });
    EXPECT_EQ(c.run_to_exit(func_8002C074), "func_8005A69C");
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(bursts, (std::vector<Burst>{{0x800A5964, kObject}}));
}

}  // namespace
