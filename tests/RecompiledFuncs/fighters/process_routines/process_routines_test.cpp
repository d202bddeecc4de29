// The small routines on the current process: animation periods, form and
// palette flags, the walk kind and the two walk starts.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Each routine runs on a block of guest memory that the fixture makes the current process, while
// the functions it calls are replaced by fakes that log their arguments. A test writes the input
// fields, makes the call and compares the fields and the log. The log is shared, so it is cleared
// before each test and each table row.
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FBF8)
ZRV_FAKE(func_8000FC90)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)

namespace {

constexpr uint32_t kBlock = 0x80380000;

class ProcessRoutines : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(ProcessRoutines, FlagsAndPalette) {
    // The rows show which bits each routine owns. With 0x0A01, func_8000FF5C drops 0x0800 and
    // 0x0200, sets 0x0020 and keeps bit 0, while func_800100B0 only adds 0x0020. The other two
    // swap 0x0800 and 0x0200 for each other.
    struct Case { zrv_func_t* f; uint16_t before, after; bool palette; };
    const Case cases[] = {
        {func_8000FF5C, 0x0A01, 0x0021, true},  {func_8000FF5C, 0x0020, 0x0020, true},
        {func_800100B0, 0x0A01, 0x0A21, true},  {func_800100B0, 0x0000, 0x0020, true},
        {func_80010028, 0x0821, 0x0221, false}, {func_80010028, 0x0200, 0x0200, false},
        {func_80010054, 0x0221, 0x0821, false}, {func_80010054, 0x0000, 0x0800, false},
    };
    for (const Case& k : cases) {
        fakes().reset();
        uint16_t seen = 0;
        // Reads the flags while the palette call runs; a store made after that call would leave
        // k.before here.
        fakes().on("func_8000F9B0", [&](uint8_t*, zrv_context*) { seen = m.hu(kBlock + 0x3FA); });
        m.hu(kBlock + 0x3FA) = k.before;
        c.call(k.f);
        EXPECT_EQ(m.hu(kBlock + 0x3FA), k.after) << std::hex << k.before;
        EXPECT_EQ(fakes().calls.size(), k.palette ? 1u : 0u);
        if (k.palette) {
            EXPECT_EQ(seen, k.after) << "flags set before the palette";
        }
    }
}

TEST_F(ProcessRoutines, AnimationPeriodsAndWalkKind) {
    // Marks on both sides of +0x3F2 reveal a store that is wider than a halfword or off by one
    // field.
    m.hu(kBlock + 0x3F0) = 0x1111;
    m.hu(kBlock + 0x3F4) = 0x2222;
    c.call(func_8000FF94);
    EXPECT_EQ(m.hu(kBlock + 0x3F2), 3u);
    c.call(func_80010080);
    EXPECT_EQ(m.hu(kBlock + 0x3F2), 5u);
    EXPECT_EQ(m.hu(kBlock + 0x3F0), 0x1111u);
    EXPECT_EQ(m.hu(kBlock + 0x3F4), 0x2222u);
    m.w(kBlock + 0x424) = 48;
    m.w(kBlock + 0x428) = 2;
    c.call(func_80010098);
    EXPECT_EQ(m.w(kBlock + 0x428), 0u);
    EXPECT_EQ(m.w(kBlock + 0x424), 48u);
    EXPECT_TRUE(fakes().calls.empty());
}

// Set-up, then its animation of the first table, then the period that the
// set-up left in +0x420.
TEST_F(ProcessRoutines, WalksSetUpSelectAndTime) {
    struct Case { zrv_func_t* f; const char* set_up; uint32_t animation, period; };
    const Case cases[] = {{func_8000FFAC, "func_8000FBF8", 1, 7}, {func_800100E0, "func_8000FC90", 2, 9}};
    for (const Case& k : cases) {
        fakes().reset();
        // The animation number comes from the set-up's return value, the period from memory it
        // writes.
        fakes().script(k.set_up, {k.animation});
        fakes().on(k.set_up, [&](uint8_t*, zrv_context*) { m.w(kBlock + 0x420) = k.period; });
        c.call(k.f);
        EXPECT_EQ(fakes().names(), (std::vector<std::string>{k.set_up, "func_8000F910", "func_8000E13C"}));
        auto select = fakes().calls_of("func_8000F910").at(0);
        EXPECT_EQ(select.a[0], 0u);
        EXPECT_EQ(select.a[1], k.animation);
        EXPECT_EQ(fakes().calls_of("func_8000E13C").at(0).a[0], k.period);
    }
}

}  // namespace
