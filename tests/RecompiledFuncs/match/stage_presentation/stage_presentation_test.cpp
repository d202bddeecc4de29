// Background pieces built once as they come into view, the presentation
// sequence, the background actors, the stage sprites with their frame-script
// processes and the callbacks, against fakes of their callees.
#include <gtest/gtest.h>

#include <deque>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the recompiled stage routines on simulated guest memory and checks what they leave there,
// which callees they reach and with which arguments. The fakes listed here stand in for those
// callees: a test queues their answers with script(), hangs actions on them with on() and reads
// the recorded calls back afterwards. Routines that sleep in a loop are observed from the sleep
// fake and end through a no-return fake that throws GuestExit, or through the tick budget. The
// fixture's current process block carries inputs and results, with the process's object at +0x418.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_80002AD8)
// As the maker does, the object it answers becomes the current process's
// (+0x418).
ZRV_FAKE_DOING(func_8006DBC8) {
    // The queue is peeked, not popped: this body runs while the scripted answer is still at the
    // front, so the block gets the same object that the call then returns. With nothing queued it
    // stores 0.
    const std::deque<uint32_t>& next = fakes().results["func_8006DBC8"];
    zrv::mem_wu(rdram, zrv::mem_wu(rdram, addr::kProcessCurrent) + 0x418) = next.empty() ? 0 : next.front();
}
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8007FB4C)
ZRV_FAKE(func_80005760)

namespace {

// The tests lay process blocks 0x450 bytes apart, so block n after the current one is kBlock +
// 0x450 * n, and a field is reached by adding its offset to that.
constexpr uint32_t kBlock = 0x8012D328;
constexpr uint32_t kNewBlock = kBlock + 0x450;
constexpr uint32_t kObj = 0x80390000;
constexpr uint32_t kObj2 = 0x80391000;
constexpr uint32_t kAnim = 0x803A0000;
constexpr uint32_t kList = 0x80156A70;
constexpr uint32_t kCameraX = 0x8015D6D8;

class Stage : public testing::Test {
protected:
    // Recorded calls, queued answers and handlers live in fakes(), outside the fixture, so they
    // must be dropped before a test starts. Guest memory is a member of the fixture and begins
    // anew with it.
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        // Entry i of this table is the word with bit i alone set, for example 0x400 for i = 10.
        // The mask tests below expect exactly these values for the pieces.
        for (int i = 0; i < 32; ++i) {
            m.w(0x800A3320 + 4 * i) = 1u << i;
        }
    }
    GameMemory m;
    Caller c{m};
};

// A layout record at index i of the list at kLayout.
constexpr uint32_t kLayout = 0x80380000;
constexpr uint32_t kBits = 0x80381000;
// Records are 10 bytes long, so the graphic's address at +4 is not word aligned for odd i (record
// 1 has it at 14). It is therefore stored as two halfwords, high half first.
void layout(GameMemory& m, int i, int16_t x, int16_t y, uint32_t gfx, int16_t order) {
    const uint32_t r = kLayout + 10 * i;
    m.h(r) = x;
    m.h(r + 2) = y;
    m.hu(r + 4) = uint16_t(gfx >> 16);
    m.hu(r + 6) = uint16_t(gfx);
    m.h(r + 8) = order;
}

// The layer's map record at kMap: origin pair at kOrigin, selectors, the
// layout records and the mask words; the window pairs are {y, x}.
constexpr uint32_t kMap = 0x80382000;
constexpr uint32_t kOrigin = 0x80382100;
constexpr uint32_t kLayerList = 0x80156A90;
constexpr uint32_t kMin = 0x80382200;
constexpr uint32_t kMax = 0x80382204;

TEST_F(Stage, PiecesInTheWindowAreBuiltOnce) {
    // 34 records at x = 10 i; the window is 130 to 430, the map's origin
    // (y 7, x 30) applies negated in x and as it is in y.
    for (int i = 0; i < 34; ++i) {
        layout(m, i, int16_t(10 * i), 5, 0x80240000 + 0x100 * i, 9);
    }
    // An x of 0x7FFF ends the list; the walk has no count to stop it, so a layout without this
    // record would run on into whatever follows.
    layout(m, 34, 0x7FFF, 0, 0, 0);
    m.w(0x80240000 + 0x100 * 10) = 0x80250000;  // palette of record 10
    m.w(kMap) = kOrigin;
    m.h(kOrigin) = 7;
    m.h(kOrigin + 2) = 30;
    // The halfwords at +4 and +6 select how the origin applies to y and x. Here 0 adds the 7 to y
    // and -0x8000 subtracts the 30 from x; -0x7FFF further down leaves x as it stands.
    m.h(kMap + 4) = 0;
    m.h(kMap + 6) = -0x8000;
    m.w(kMap + 8) = kLayout;
    m.w(kMap + 12) = kBits;
    m.h(kMin) = -20;
    m.h(kMin + 2) = 70;
    m.h(kMax) = 260;
    m.h(kMax + 2) = 370;
    std::vector<uint32_t> objects;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(0x80300000 + 0x70 * i);
        // 0xFFFF is the value the object holds at +0x52 before it gets a graphic. It is handed to
        // func_80080538 as the first argument, and the answer (44) replaces it.
        m.hu(objects.back() + 0x52) = 0xFFFF;
    }
    for (uint32_t o : objects) {
        fakes().script("func_80001208", {o});
    }
    fakes().script("func_80080538", {44});
    fakes().script("func_80002AD8", {12});
    // Window 70..370 less the offset -30: records 10..33 in map coordinates.
    c.call(func_80009A00, {kLayerList, kMap, 0x1234, kMin}, {kMax});
    // The window's left edge is 70 + 30 = 100 in map coordinates and its right edge 400, so record
    // 10 at x = 100 is the first inside and record 33 the last there is: 33 - 10 + 1 = 24.
    ASSERT_EQ(fakes().calls_of("func_80001208").size(), 24u);
    // Record i owns bit i % 32 of mask word i / 32. Records 10 to 31 fill the top 22 bits of the
    // first word, and records 32 and 33 give 0x3 in the second.
    EXPECT_EQ(m.w(kBits), 0xFFFFFC00u);
    EXPECT_EQ(m.w(kBits + 4), 0x3u);
    const uint32_t o = objects[0];
    // Positions are 16.16 fixed point with the whole pixels in the high half, so a piece at map x
    // 100 stands at 70 on this layer and y is 5 + 7 = 12.
    EXPECT_EQ(m.w(o + 0x14), uint32_t(100 - 30) << 16);
    EXPECT_EQ(m.w(o + 0x18), uint32_t(5 + 7) << 16);
    EXPECT_EQ(m.h(o + 0x1C), 9);
    EXPECT_EQ(m.w(o + 0x5C), 0x80240A00u);
    EXPECT_EQ(m.hu(o + 0x52), 44);
    EXPECT_EQ(m.hu(o + 0x40), 12);
    EXPECT_EQ(m.w(o + 4), kBits) << "the mask word the culling clears";
    EXPECT_EQ(m.w(o + 0x20), 1u << 10);
    // Object 23 belongs to record 33, which is 32 + 1: the second mask word and bit 1. The object
    // keeps both the word's address and the bit, so its own mark can be found again without the
    // record number.
    EXPECT_EQ(m.w(objects[23] + 4), kBits + 4);
    EXPECT_EQ(m.w(objects[23] + 0x20), 1u << 1);
    const FakeCall cache = fakes().calls_of("func_80080538").at(0);
    EXPECT_EQ(cache.a[0], 0xFFFFu);
    EXPECT_EQ(cache.a[1], 0x80240A00u);
    EXPECT_EQ(fakes().calls_of("func_80002AD8").at(0).a[0], 0x80250000u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[0], o);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[1], kLayerList) << "linked into the layer's list";

    // The window 20..200 with no x origin: records 10..20 stand already.
    fakes().reset();
    // reset() leaves guest memory alone, so the mask bits of the first call still stand. The
    // window now covers records 2 to 20, and those whose bit is set are passed over.
    m.h(kMin + 2) = 20;
    m.h(kMax + 2) = 200;
    m.h(kMap + 6) = -0x7FFF;
    c.call(func_80009A00, {kLayerList, kMap, 0, kMin}, {kMax});
    EXPECT_EQ(fakes().calls_of("func_80001208").size(), 8u) << "records 2..9 are new";
}

TEST_F(Stage, APieceThePoolCannotBuildComesLater) {
    layout(m, 0, 50, 0, 0x80240000, 1);
    layout(m, 1, 0x7FFF, 0, 0, 0);
    m.w(kMap) = kOrigin;
    m.w(kMap + 8) = kLayout;
    m.w(kMap + 12) = kBits;
    m.h(kMin + 2) = 0;
    m.h(kMax + 2) = 100;
    // An answer of 0 is the pool having no object left. The piece must not be marked as built
    // then, or it would be missing for as long as its bit stayed set.
    fakes().script("func_80001208", {0});
    c.call(func_80009A00, {kLayerList, kMap, 0, kMin}, {kMax});
    EXPECT_TRUE(fakes().calls_of("func_8000126C").empty());
    EXPECT_EQ(m.w(kBits), 0u) << "an empty pool leaves the bit clear";
    EXPECT_EQ(c.call(func_80009E6C, {kLayout, 0, 0, kLayerList}), 0u);

    fakes().reset();
    fakes().script("func_80001208", {0x80300000});
    // The same call with the same window now gets an object, links it and sets bit 0. The retry
    // needs no other state than the clear bit.
    c.call(func_80009A00, {kLayerList, kMap, 0, kMin}, {kMax});
    EXPECT_EQ(fakes().calls_of("func_8000126C").size(), 1u);
    EXPECT_EQ(m.w(kBits), 1u);
}

TEST_F(Stage, PresentationCrossesTheScreenThenHandsOverToTheCamera) {
    m.h(0x802576DC) = 200;
    m.hu(kBlock + 0x40C) = 300;
    // Three objects are made in turn and the third is the one that travels, so the samples below
    // read its x and not that of the first two.
    fakes().script("func_8006DBC8", {kObj, kObj2, kObj2 + 0x100});
    std::vector<int32_t> xs;
    // The sleep fake runs this once per frame, which records the whole-pixel part of x as each
    // frame ends.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        xs.push_back(int32_t(zrv::mem_wu(rdram, kObj2 + 0x100 + 0x14)) >> 16);
    });
    c.prepare();
    // This word is read as the next arena number and lands in the halfword at 0x80257684, so it
    // has to be in place before the routine runs.
    m.w(kBlock + 0x3E0) = 6;
    EXPECT_THROW(func_80009F94(m.rdram(), &c.ctx()), GuestExit);
    // One pixel a frame from -15 to 319 with both ends included makes 319 + 15 + 1 = 335 frames.
    ASSERT_EQ(xs.size(), 335u);
    EXPECT_EQ(xs.front(), -15);
    EXPECT_EQ(xs.back(), 319);
    const auto built = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(built[0].a[0], 0x800EB614u);
    EXPECT_EQ(built[0].a[1], 0x800EB5E4u);
    EXPECT_EQ(built[2].a[1], 0x800EB604u);
    EXPECT_EQ(m.w(kObj + 0x18), uint32_t(131) << 16);
    // The first argument comes from the halfword at +0x40C, set to 300 above, and is paired with
    // 0xFFFF.
    const auto kill = fakes().calls_of("func_8005A570").at(0);
    EXPECT_EQ(kill.a[0], 300u);
    EXPECT_EQ(kill.a[1], 0xFFFFu);
    const auto start = fakes().calls_of("func_8005A380").at(0);
    EXPECT_EQ(start.a[0], 8u);
    EXPECT_EQ(start.a[1], 0x8000B20Cu);
    EXPECT_EQ(fakes().calls_of("func_80001730").size(), 3u);
    EXPECT_EQ(m.hu(0x80257684), 6u) << "the new arena from +0x3E0";
    EXPECT_EQ(fakes().calls.back().name, "func_8005A69C");
}

TEST_F(Stage, RampedSpritesBounceBetweenTheirBounds) {
    m.w(kBlock + 0x3CC) = 0x80200000;
    m.w(kBlock + 0x3D0) = 0x80200010;
    m.w(kBlock + 0x3D4) = 0x80156A78;
    fakes().script("func_8006DBC8", {kObj, kObj2});
    // The routine loops without an exit of its own. Forty ticks are enough to see the value rise,
    // rest at the top, fall, rest at the bottom and start up again.
    fakes().tick_budget = 40;
    std::vector<uint32_t> values;
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        values.push_back(zrv::mem_wu(rdram, kObj + 0x10));
        // Both sprites must carry the same value in each frame, so they are compared inside the
        // sleep instead of after the run.
        EXPECT_EQ(zrv::mem_wu(rdram, kObj2 + 0x10), values.back());
    });
    c.prepare();
    EXPECT_THROW(func_8000A70C(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_EQ(m.w(kBlock + 0x418), kObj2) << "each maker call leaves its sprite there";
    EXPECT_EQ(m.w(kBlock + 0x444), kObj2);
    EXPECT_EQ(m.w(kBlock + 0x41C), 0x800F5A5Cu);
    EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], 10u);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(1).a[1], 0x80156A78u);
    // The value is stepped before the first sleep, so the first sample is already one step of 870
    // above the lower bound of 13926.
    EXPECT_EQ(values[0], 13926u + 870);
    EXPECT_EQ(values[15], 13926u + 16 * 870);  // just below the top
    // 13926 + 17 * 870 would be 28716, which is past the bound, so the value is cut to 27852 and
    // the direction turns for the next frame.
    EXPECT_EQ(values[16], 27852u);             // held at the bound
    EXPECT_EQ(values[17], 27852u - 870);
    EXPECT_EQ(values[32], 27852u - 16 * 870);
    // The way down mirrors it: 27852 - 17 * 870 would be 13062, below the lower bound, so this
    // frame shows 13926 and the next one climbs again.
    EXPECT_EQ(values[33], 13926u);
    EXPECT_EQ(values[34], 13926u + 870);
    EXPECT_EQ(fakes().calls_of("func_8000E184").size(), values.size());
}

TEST_F(Stage, ActorsGetScriptsAndTheStageSprites) {
    // One script address per actor; entry i must end up at +0x41C of the i-th block that is
    // started.
    for (int i = 0; i < 3; ++i) {
        m.w(0x800F6944 + 4 * i) = 0x80270000 + i;
    }
    // One row in each of section 0's spawn tables.
    for (uint32_t table : {0x800A3438u, 0x800A34B0u}) {
        m.hu(table) = 7;
        m.w(table + 8) = 0x80280000;
        m.w(table + 12) = 0x80156A70;
        // Rows here are 20 bytes long, and an id of 0 in the second row's place ends the table
        // after one sprite.
        m.hu(table + 20) = 0;
    }
    m.w(0x80280000) = 0x80281000;
    const struct { uint32_t choice; int16_t sw; uint32_t routine, data; } cases[] = {
        {0, 0, 0x8000A924, 0x800A3438}, {1, 1, 0x8000A970, 0x800A34B0}};
    for (const auto& k : cases) {
        fakes().reset();
        m.h(0x80257684) = k.sw;
        // Four answers are needed because the three actors take the first three blocks and the
        // table's single row takes the fourth, at 3 * 0x450 = 0xCF0 past the first.
        fakes().script("func_8005A380", {kNewBlock, kNewBlock + 0x450, kNewBlock + 0x8A0, kNewBlock + 0xCF0});
        fakes().script("func_8006DBC8", {kObj});
        c.call(func_8000A7E4, {3, k.choice, 0x80200020});
        const auto starts = fakes().calls_of("func_8005A380");
        ASSERT_EQ(starts.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(starts[i].a[0], 10u);
            EXPECT_EQ(starts[i].a[1], k.routine);
            EXPECT_EQ(m.w(kNewBlock + 0x450 * i + 0x41C), 0x80270000u + i);
            EXPECT_EQ(m.w(kNewBlock + 0x450 * i + 0x444), 0x80200020u);
        }
        // The maker is given the word found at the row's script address, not that address itself;
        // the script address goes to the new block's +0x41C.
        EXPECT_EQ(fakes().calls_of("func_8006DBC8").at(0).a[0], 0x80281000u);
        EXPECT_EQ(starts[3].a[1], 0x8000AE80u);
        EXPECT_EQ(m.w(kNewBlock + 0xCF0 + 0x418), kObj);
        EXPECT_EQ(m.w(kNewBlock + 0xCF0 + 0x41C), 0x80280000u);
        EXPECT_EQ(m.w(kNewBlock + 0xCF0 + 0x440), 7u);
    }
}

TEST_F(Stage, SpawnTablesGiveASpriteAndAProcessPerRow) {
    // Rows {id, x, y, -, script, list}; ids 0x8003 (mirrored) and 5.
    auto row = [&](uint32_t at, uint16_t id, int16_t x, int16_t y, uint32_t script, uint32_t list) {
        m.hu(at) = id;
        m.h(at + 2) = x;
        m.h(at + 4) = y;
        m.w(at + 8) = script;
        m.w(at + 12) = list;
    };
    // The two walkers differ in row length and in the id they pass on: func_8000CB70 drops the
    // mirror bit, so 0x8003 becomes 3, while func_8000CA4C stores 0x8003 unchanged.
    struct Table {
        zrv_func_t* func;
        uint32_t size, first_id;
    };
    for (const Table& k : {Table{func_8000CB70, 16, 3}, Table{func_8000CA4C, 20, 0x8003}}) {
        const uint32_t size = k.size;
        fakes().reset();
        const uint32_t t = 0x80200100;
        row(t, 0x8003, 12, 34, 0x80280000, 0x80156A78);
        row(t + size, 5, -8, 90, 0x80280100, 0x80156A70);
        m.hu(t + 2 * size) = 0;
        m.w(0x80280000) = 0x40;
        m.w(0x80280100) = 0x80;
        // Guest memory is kept between the two runs, so the 0x10 set by the first would still be
        // there and would hide a missing write in the second.
        m.hu(kObj + 0x50) = 0;
        m.hu(kObj2 + 0x50) = 0;
        fakes().script("func_8006DBC8", {kObj, kObj2});
        // A row whose process cannot be started still has its sprite made, placed and linked; the
        // answer 0 only means there is no block to fill in.
        fakes().script("func_8005A380", {kNewBlock, 0});  // no block for the second
        c.call(k.func, {t, 0x803B0000, 0x803C0000});
        const auto made = fakes().calls_of("func_8006DBC8");
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].a[0], 0x40u);
        EXPECT_EQ(made[0].a[1], 0x803B0000u);
        EXPECT_EQ(made[0].a[2], 0x803C0000u);
        EXPECT_EQ(made[1].a[0], 0x80u);
        // Reading a halfword at +0x14 gives the high half of the 16.16 position, which is where
        // the row's whole-pixel x belongs.
        EXPECT_EQ(m.h(kObj + 0x14), 12);
        EXPECT_EQ(m.h(kObj + 0x18), 34);
        // Bit 0x8000 of the row's id turns into flag 0x10 of the sprite. The second row has id 5
        // without that bit, so its flags stay 0.
        EXPECT_EQ(m.hu(kObj + 0x50), 0x10u);
        EXPECT_EQ(m.h(kObj2 + 0x14), -8);
        EXPECT_EQ(m.hu(kObj2 + 0x50), 0u);
        const auto links = fakes().calls_of("func_8000126C");
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].a[0], kObj);
        EXPECT_EQ(links[0].a[1], 0x80156A78u);
        EXPECT_EQ(links[1].a[1], 0x80156A70u);
        EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8000AE80u);
        EXPECT_EQ(m.w(kNewBlock + 0x418), kObj);
        EXPECT_EQ(m.w(kNewBlock + 0x41C), 0x80280000u);
        EXPECT_EQ(m.w(kNewBlock + 0x440), k.first_id);
    }
}

TEST_F(Stage, ActorPauseMovesAndEffect) {
    m.w(kBlock + 0x418) = kObj;
    m.hu(kBlock + 0x440) = 30;
    m.hu(kBlock + 0x442) = 17;
    // The two queues are consumed side by side: the first call sleeps for 12 and takes 0x4000 as
    // its speed, and the second gets a pause of 0.
    fakes().script("func_8006E490", {12, 0});
    fakes().script("func_8006E4DC", {0x4000, 0x8000});
    c.call(func_8000AC10);
    EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], 30u);
    EXPECT_EQ(fakes().ticks, 12u);
    EXPECT_EQ(m.w(kObj + 0x0C), 0x4000u);
    c.call(func_8000AC10);
    EXPECT_EQ(fakes().ticks, 12u) << "a pause of 0 does not sleep";

    m.w(kObj + 0x14) = 0x100000;
    m.w(kObj + 0x18) = 0x200000;
    m.w(kObj + 0x0C) = 0x8000;
    m.w(kObj + 0x10) = 0x10000;
    // The block remembers the camera of the previous frame as 16.16, here 0x50 in x, while the
    // camera's own x is a halfword of whole pixels.
    m.w(kBlock + 0x438) = 0x500000;
    m.h(kCameraX) = 0x52;  // the camera moved 2 pixels right
    m.w(kBlock + 0x43C) = 0;
    m.w(0x8015D690) = 0x30000;
    c.call(func_8000AD78);
    c.call(func_8000ADD0);
    // In x the sprite gets its speed 0x8000 plus the camera's 0x20000: 0x100000 + 0x28000 =
    // 0x128000. In y it gets 0x10000 + 0x30000. The remembered camera must then be brought up to
    // date, or the same shift would be added again next frame.
    EXPECT_EQ(m.w(kObj + 0x14), 0x128000u);
    EXPECT_EQ(m.w(kObj + 0x18), 0x240000u);
    EXPECT_EQ(m.w(kBlock + 0x438), 0x520000u);
    EXPECT_EQ(m.w(kBlock + 0x43C), 0x30000u);

    fakes().reset();
    c.prepare();
    EXPECT_THROW(func_8000AE28(m.rdram(), &c.ctx()), GuestExit);
    // The effect is played between two sleeps that add up to 60 ticks, with the number from +0x442
    // as its argument, and the process then ends.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A88C", "func_800054A8", "func_8005A88C",
                                                         "func_8005A69C"}));
    EXPECT_EQ(fakes().ticks, 60u);
    EXPECT_EQ(fakes().calls[1].a[0], 17u);
    EXPECT_EQ(fakes().calls[1].a[1], 0u);
    // The epilogue after it restores ra and sp of a 0x18 frame.
    c.ctx().r29 = sx(0x80200000);
    m.w(0x80200014) = 0x80001234;
    func_8000AE70(m.rdram(), &c.ctx());
    EXPECT_EQ(c.ctx().r29, sx(0x80200018));
    EXPECT_EQ(c.ctx().r31, sx(0x80001234));
}

TEST_F(Stage, LoadedSpritePlaysItsScriptAndEnds) {
    m.w(kBlock + 0x440) = 6;
    m.w(kBlock + 0x444) = 0x80200040;
    fakes().script("func_8006DBC8", {kObj});
    m.w(kObj + 0x58) = kAnim;
    // The animation data begins with offsets relative to its own start, so the 0x80 here makes the
    // script address kAnim + 0x80.
    m.w(kAnim) = 0x80;
    c.prepare();
    EXPECT_THROW(func_8000CCCC(m.rdram(), &c.ctx()), GuestExit);
    // The order counts: func_80005BD0 runs with the id before the sprite is made, and the sprite
    // must exist before its animation pointer can be read for the script.
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80005BD0", "func_8006DBC8", "func_8000126C",
                                                         "func_8000E59C", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 6u);
    EXPECT_EQ(fakes().calls[1].a[0], 0x80200040u);
    EXPECT_EQ(m.w(kBlock + 0x418), kObj);
    EXPECT_EQ(m.w(kBlock + 0x41C), kAnim + 0x80);
    EXPECT_EQ(fakes().calls[3].a[0], 1u);
}

TEST_F(Stage, Callbacks) {
    m.w(kBlock + 0x418) = kObj;
    // The first and third callbacks work on the object at +0x418 and the second on the one at
    // +0x3C4, so different animation addresses show which was used.
    m.w(kBlock + 0x3C4) = kObj2;
    m.w(kObj + 0x58) = kAnim;
    m.w(kObj2 + 0x58) = kAnim + 0x1000;
    // The halfword at +0x38 picks a word of the offset table: index 3 is byte 12, whose 0x200
    // gives kAnim + 0x200.
    m.h(kObj + 0x38) = 3;
    m.w(kAnim + 12) = 0x200;
    c.call(func_8000CEB8);
    c.call(func_8000CF40);
    c.call(func_8000E770);
    const auto given = fakes().calls_of("func_8006D5DC");
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0].a[0], kAnim);
    EXPECT_EQ(given[0].a[1], kObj);
    EXPECT_EQ(given[1].a[0], kAnim + 0x1000);
    EXPECT_EQ(given[1].a[1], kObj2);
    EXPECT_EQ(given[2].a[0], kAnim + 0x200);
    EXPECT_EQ(given[2].a[1], kObj);
    EXPECT_EQ(m.hu(kBlock + 0x3FA), 0x20);

    // The pairs sit on both sides of the halfway mark. func_8000CF88 acts on 0x7FFF and not on
    // 0x8000, and func_8000CFC8 the other way round.
    const struct { zrv_func_t* f; uint32_t chance; const char* effect; } cases[] = {
        {func_8000CF88, 0x7FFF, "func_800054A8"}, {func_8000CF88, 0x8000, nullptr},
        {func_8000CFC8, 0x8000, "func_80005760"}, {func_8000CFC8, 0x7FFF, nullptr}};
    for (const auto& k : cases) {
        fakes().reset();
        fakes().script("func_8007FB4C", {k.chance});
        c.call(k.f);
        std::vector<std::string> want{"func_8007FB4C"};
        if (k.effect) {
            want.push_back(k.effect);
        }
        // A fatal check, because the argument check after it reads calls[1], which exists only if
        // the effect was really played.
        ASSERT_EQ(fakes().names(), want) << k.chance;
        if (k.effect) {
            EXPECT_EQ(fakes().calls[1].a[0], std::string(k.effect) == "func_800054A8" ? 2u : 5u);
        }
    }
}

}  // namespace
