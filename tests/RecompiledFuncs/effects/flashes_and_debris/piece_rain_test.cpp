// The random message, the rain of pieces and the hopping pieces against
// fakes of the printer, the object, process and animation calls.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks three effects that build on guest linked lists and random draws: a printed message whose
// glyphs move to the object list, a burst of falling pieces, and pieces that hop before they end.
// The parent routines are checked by the child starts they ask for, and the child routines are
// then run by themselves with scripted draws. Speeds, heights and table indexes come from those
// draws, so the order of a script is part of what a test states. The fixture sets the floor
// halfword to 200, from which the expected heights follow.
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006DBC8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8006E02C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8006E1AC)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_8002FC54)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E4DC)

namespace {

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kChild = kProc + 0x450;
constexpr uint32_t kObject = 0x80390000;
constexpr uint32_t kPiece = 0x80391000;
constexpr uint32_t kGlyphs = 0x80392000;  // 0x70 apart
constexpr uint32_t kOld = 0x80393000;
constexpr uint32_t kGlyphList = 0x80156A78;
constexpr uint32_t kObjectList = 0x80156A70;

class Rain : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObject;
        m.h(0x802576CE) = 200;
        // A make turns the new piece into the process's object, so the source object must be
        // reached another way afterwards, such as through +0x440.
        fakes().on("func_8006DBC8", [&](uint8_t*, zrv_context*) {
            m.w(kProc + 0x418) = kPiece;
            fakes().script("func_8006DBC8", {kPiece});
        });
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Rain, MessageGlyphsGoOnTopOfTheObjectListWithTag521) {
    // A message without glyphs must leave the object list as it was, and three glyphs must keep
    // their order when they are moved.
    for (uint32_t glyphs : {0u, 3u}) {
        SetUp();
        // A draw of 3 picks index 2: the text pointer at 2 * 4 = 8 and the sound byte at 2.
        m.w(0x800A56CC + 8) = 0x80500000;
        m.bu(0x800A56E0 + 2) = 77;
        m.w(kGlyphList) = kOld;  // held before the print: stays there
        m.w(kOld) = 0;
        m.w(kObjectList) = kObject;
        m.w(kObject) = 0;
        fakes().script("func_8006E490", {3});
        fakes().on("func_80004448", [&](uint8_t*, zrv_context*) {
            // The old list has to be set aside before printing. Otherwise its glyphs would be
            // tagged and moved together with the new ones.
            EXPECT_EQ(m.w(kGlyphList), 0u);
            for (uint32_t i = 0; i < glyphs; ++i) {
                const uint32_t g = kGlyphs + 0x70 * i;
                // Links a glyph to the next and ends the chain with 0 at the last one.
                m.w(g) = i + 1 < glyphs ? g + 0x70 : 0;
            }
            m.w(kGlyphList) = glyphs ? kGlyphs : 0;
        });
        EXPECT_EQ(c.run_to_exit(func_8002A874), "func_8005A69C");
        EXPECT_EQ(m.hu(kProc + 0x40C), 521);
        EXPECT_EQ(m.w(kProc + 0x420), 2u);
        EXPECT_EQ(fakes().calls_of("func_800054A8")[0].a[0], 77u);
        const FakeCall print = fakes().calls_of("func_80004448")[0];
        EXPECT_EQ(print.a[0], 0x80500000u);
        EXPECT_EQ(print.a[1], 160u);
        EXPECT_EQ(print.a[2], 201u);
        EXPECT_EQ(m.w(kGlyphList), kOld);
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < glyphs; ++i) {
            expected.push_back(kGlyphs + 0x70 * i);
            EXPECT_EQ(m.hu(kGlyphs + 0x70 * i + 0x30), 521);
            EXPECT_EQ(m.h(kGlyphs + 0x70 * i + 0x1C), 4096);
        }
        // The old head of the object list follows the last glyph, so the glyphs are put in front
        // as one chain.
        expected.push_back(kObject);
        EXPECT_EQ(m.list(kObjectList, 10), expected);
        EXPECT_EQ(fakes().ticks, 133u);
        // The tag given here is the same 521 that the glyphs and the process carry.
        EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[0], 521u);
        EXPECT_EQ(fakes().calls_of("func_8006D45C")[0].a[1], 0xFFFFu);
    }
}

TEST_F(Rain, TwentyOnePiecesInOneTick) {
    EXPECT_EQ(c.run_to_exit(func_8002A980), "func_8005A69C");
    const auto starts = fakes().calls_of("func_8005A380");
    ASSERT_EQ(starts.size(), 21u);
    EXPECT_EQ(starts[0].a[0], 522u);
    EXPECT_EQ(starts[0].a[1], 0x8002A9F4u);
    // The starts are made in one go with no sleep between them, and the counter ends at 0.
    EXPECT_EQ(fakes().ticks, 0u);
    EXPECT_EQ(m.w(kProc + 0x438), 0u);
}

TEST_F(Rain, RainPieceFallsFromAboveTheFloorOntoItsLine) {
    const uint32_t script = 0x80400000;
    m.w(kProc + 0x41C) = script;
    // An offset, not an address: added to the base 0x80410000 at the object's +0x58, it gives the
    // 0x80410120 expected as the first make argument.
    m.w(script) = 0x120;
    m.w(kObject + 0x58) = 0x80410000;
    m.w(kObject + 0x5C) = 0xABCD;
    m.w(kProc + 0x440) = kObject;
    // In order: the height above the floor, the depth of the landing line and the extra upward
    // speed. They give 200 - 40 - 53 = 107 for the start, 200 + 8 = 208 for the landing and
    // -(209715 + 314571) = -524286 for the speed.
    fakes().script("func_8006E490", {40, 8, 209715});
    fakes().script("func_8006E4DC", {uint32_t(-0x9FFFF)});
    EXPECT_EQ(c.run_to_exit(func_8002A9F4), "func_8005A69C");
    const FakeCall make = fakes().calls_of("func_8006DBC8")[0];
    EXPECT_EQ(make.a[0], 0x80410120u);
    EXPECT_EQ(make.a[1], 0xABCDu);
    EXPECT_EQ(make.a[2], 0x80410000u);
    EXPECT_EQ(make.stack[0], 1u);
    EXPECT_EQ(m.h(kPiece + 0x18), 200 - 40 - 53);
    EXPECT_EQ(m.h(kProc + 0x3F8), 208);
    EXPECT_EQ(int32_t(m.w(kPiece + 0x0C)), -0x9FFFF);
    const FakeCall fall = fakes().calls_of("func_8006E1AC")[0];
    EXPECT_EQ(fall.a[0], 5u);
    EXPECT_EQ(int32_t(fall.a[1]), -(209715 + 314571));
    EXPECT_EQ(fall.a[2], 20889u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C")[0].a[0], 5u);
    EXPECT_EQ(fakes().calls_of("func_80001730")[0].a[0], kPiece);
}

TEST_F(Rain, HoppingPiecesOneATickAndAnEmptyListMakesNone) {
    const uint32_t list = 0x800A56E8;
    // The list ends at a zero word, so a zero in front means no entries and no starts.
    m.w(list) = 0;
    EXPECT_EQ(c.run_to_exit(func_8002AB70), "func_8005A69C");
    EXPECT_TRUE(fakes().calls_of("func_8005A380").empty());

    SetUp();
    m.w(list) = 0x80400000;
    m.w(list + 4) = 0x80400100;
    m.w(list + 8) = 0;
    m.w(0x80400000) = 0x80410000;
    m.w(0x80400100) = 0x80410000;
    // The second start finds no record. Its entry is passed over without a store, yet it still
    // takes its tick, which gives two ticks for two entries.
    fakes().script("func_8005A380", {kChild, 0});
    // Cleared first so that the script address found below must come from this run.
    m.w(kChild + 0x41C) = 0;
    EXPECT_EQ(c.run_to_exit(func_8002AB70), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[0], 513u);
    EXPECT_EQ(fakes().calls_of("func_8005A380")[0].a[1], 0x8002ACBCu);
    EXPECT_EQ(m.w(kChild + 0x41C), 0x80400000u);
    EXPECT_EQ(m.w(kProc + 0x440), kObject);
    EXPECT_EQ(fakes().calls_of("func_8006E02C")[1].a[1], kObject);  // the fighter, not a piece
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C")[0].a[1]), -51);
    EXPECT_EQ(fakes().calls_of("func_8000DD3C")[0].a[2], 54u);
    EXPECT_EQ(fakes().ticks, 2u);
}

TEST_F(Rain, HopsLandHopLowAndHopHigh) {
    m.w(kProc + 0x418) = kPiece;
    // After the first draw come the two sideways pushes and then the two hops. The pushes are
    // -(32768 + 157286) = -190054 and -(13107 + 196608) = -209715.
    fakes().script("func_8006E490", {6, 0x26666, 0x30000, 55705, 222822});
    EXPECT_EQ(c.run_to_exit(func_8002ACBC), "func_8005A69C");
    EXPECT_EQ(m.h(kProc + 0x3F8), 200);
    const auto pushes = fakes().calls_of("func_8007F27C");
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].a[0], kPiece);
    EXPECT_EQ(int32_t(pushes[0].a[1]), -(0x8000 + 0x26666));
    EXPECT_EQ(pushes[0].a[2], 0xFFFFu);
    EXPECT_EQ(int32_t(pushes[1].a[1]), -(0x3333 + 0x30000));
    const auto hops = fakes().calls_of("func_8002FC54");
    ASSERT_EQ(hops.size(), 3u);
    // The first pass starts downward at 200 with no draw. The next two start upward at -83557 and
    // -445644, so the last hop is the high one.
    const int32_t down[] = {200, -(27852 + 55705), -(222822 + 222822)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hops[i].a[0], 13u);
        EXPECT_EQ(int32_t(hops[i].a[1]), down[i]);
        EXPECT_EQ(hops[i].a[2], 27852u);
        EXPECT_EQ(hops[i].a[3], 2u);
    }
    // Both speeds are cleared once the last hop is over, so the piece does not drift on.
    EXPECT_EQ(m.w(kPiece + 0x10), 0u);
    EXPECT_EQ(m.w(kPiece + 0x0C), 0u);
}

}  // namespace
