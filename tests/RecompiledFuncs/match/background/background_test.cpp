// The scrolling background: the scroll step and its routine, the rows
// copied with their shifting offsets, and the top-of-background test.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_80093D50)

extern "C" void scroll_routine(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("scroll_routine", rdram, ctx);
    fakes().leave("scroll_routine", ctx);
}

namespace {

class Background : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(0x80042000), scroll_routine);
        m.w(0x8025776C) = 0x80042000;
        m.w(0x8012C65C) = 0x80380000;
        m.w(0x80380000) = 0x18000;          // 1.5 a frame
        m.w(0x80257744) = 0x00050000;       // 5.0
        m.w(0x8012C650) = 0x80400000;
        m.w(0x8025773C) = 0x8000;           // 0.5 a row
        m.h(0x80257754) = 2;                // 14 rows
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Background, ScrollsAndCopiesShiftedRows) {
    m.hu(0x80257736) = 1;
    m.h(0x8025774C) = 300;
    m.h(0x8015D690) = 60;   // 240 below: still copied
    c.call(func_80001B40);
    EXPECT_EQ(m.w(0x80257744), 0x00038000u);  // 3.5
    auto names = fakes().names();
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[0], "scroll_routine");
    auto copies = fakes().calls_of("func_80093D50");
    // Offsets 3.5, 4.0, 4.5, ...: whole parts 3, 4, 4, 5, ...
    const uint32_t shifts[] = {3, 4, 4, 5, 5, 6};
    for (uint32_t k = 0; k < std::size(shifts); ++k) {
        EXPECT_EQ(copies[k].a[0], 0x80156D10u + 320 * k);
        EXPECT_EQ(copies[k].a[1], 0x80400000u + 960 * k - shifts[k]) << k;
        EXPECT_EQ(copies[k].a[2], 320u);
    }
}

TEST_F(Background, NothingWhenStoppedAndFarBelow) {
    m.h(0x8025774C) = 301;
    m.h(0x8015D690) = 60;
    c.call(func_80001B40);
    EXPECT_TRUE(fakes().names().empty());
    EXPECT_EQ(m.w(0x80257744), 0x00050000u);
}

// Before the first scene set-up no image is loaded: no row is read
// through address 0.
TEST_F(Background, NoRowsBeforeAnImageIsLoaded) {
    m.w(0x8012C650) = 0;
    m.h(0x8025774C) = 0;
    m.h(0x8015D690) = 0;
    c.call(func_80001B40);
    EXPECT_TRUE(fakes().calls_of("func_80093D50").empty());
}

}  // namespace
