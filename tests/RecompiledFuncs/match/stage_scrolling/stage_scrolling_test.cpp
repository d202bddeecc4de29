// The speed setters' factors, signs and rounding, the stop, the handler
// chosen from the threshold table, and the small helpers.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Checks the routines that fill the nine scroll speeds at 0x8015D694 from the nine base speeds
// reached through the pointer at 0x802576F4. The setters are compared with exact 64-bit
// arithmetic, and the handler choice is checked by planting two recording functions at guest
// addresses. The helpers are checked through the words they change and the calls they make.
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000F910)

extern "C" void handler_a(uint8_t* rdram, zrv_context* ctx) {
    // enter and leave log the call like a declared fake does, so that a function reached through
    // an address in guest memory also shows up in names().
    fakes().enter("handler_a", rdram, ctx);
    fakes().leave("handler_a", ctx);
}
extern "C" void handler_b(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("handler_b", rdram, ctx);
    fakes().leave("handler_b", ctx);
}

namespace {

constexpr uint32_t kBase = 0x80390000;
// The odd and negative values make the rounding visible, since halving 3 or -3 does not come out
// even; 0 and 0x12345 cover no speed and a fractional one.
const int32_t kBaseSpeeds[9] = {0x10000, -0x10000, 3, -3, 1, -1, 0, 0x7FFF, 0x12345};

class Scrolling : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(0x802576F4) = kBase;
        for (uint32_t i = 0; i < 9; ++i) {
            m.w(kBase + 4 * i) = uint32_t(kBaseSpeeds[i]);
        }
    }
    int32_t speed(uint32_t i) const { return int32_t(m.w(0x8015D694 + 4 * i)); }
    GameMemory m;
    Caller c{m};
};

TEST_F(Scrolling, SettersScaleNegateAndRoundTowardZero) {
    struct Setter { zrv_func_t* f; int64_t num, den; };
    // Each setter is described by its factor as a fraction, so 5/4 turns 0x10000 into 0x14000.
    const Setter setters[] = {{func_8000B84C, 1, 2}, {func_8000BA94, 1, 1}, {func_8000BBBC, 5, 4},
                              {func_8000BE4C, 3, 2}, {func_8000C0DC, 2, 1}, {func_8000C24C, 3, 1},
                              {func_8000C404, 7, 2}, {func_8000C8DC, 4, 1}, {func_8000C724, 5, 1}};
    for (const Setter& s : setters) {
        for (uint32_t direction : {0u, 1u}) {
            c.call(s.f, {direction});
            for (uint32_t i = 0; i < 9; ++i) {
                // The product is 64 bits wide and cannot overflow, and C++ division drops the
                // fraction toward zero: -3 * 7 / 2 gives -10.
                const int32_t expect = int32_t(kBaseSpeeds[i] * s.num / s.den);
                EXPECT_EQ(speed(i), direction ? -expect : expect) << s.num << "/" << s.den << " " << i;
            }
        }
    }
    c.call(func_8000B84C, {0});
    EXPECT_EQ(speed(2), 1);
    // A plain arithmetic shift right would turn -3 into -2, so this pins the rounding for negative
    // speeds.
    EXPECT_EQ(speed(3), -1);
    c.call(func_8000AEE4);
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(speed(i), 0);
    }
}

TEST_F(Scrolling, HandlerByTheLargerPlayerWord) {
    zrv::overlays::add_loaded_function(int32_t(0x80041000), handler_a);
    zrv::overlays::add_loaded_function(int32_t(0x80041100), handler_b);
    // The table holds pairs of limit and handler, ended by a limit of 0.
    m.w(0x800A3210) = 10;
    m.w(0x800A3214) = 0x80041000;
    m.w(0x800A3218) = 100;
    m.w(0x800A321C) = 0x80041100;
    m.w(0x800A3220) = 0;
    struct Case { int32_t p1, p2; const char* handler; };
    // The larger magnitude of the two words decides, sign ignored: 10 still falls under the first
    // limit and 11 does not. 500 is above both limits and gets the last handler.
    const Case cases[] = {{5, 0, "handler_a"}, {-10, 3, "handler_a"}, {11, 0, "handler_b"},
                          {0, -100, "handler_b"}, {0, 500, "handler_b"}};
    for (const Case& k : cases) {
        fakes().reset();
        m.w(0x80169984) = uint32_t(k.p1);
        m.w(0x80169C58) = uint32_t(k.p2);
        c.call(func_8000B764, {1});
        ASSERT_EQ(fakes().names(), std::vector<std::string>{k.handler}) << k.p1 << "," << k.p2;
        EXPECT_EQ(fakes().calls[0].a[0], 1u);
    }
    fakes().reset();
    m.w(0x80169984) = 0;
    m.w(0x80169C58) = 0;
    c.call(func_8000B764, {1});
    EXPECT_TRUE(fakes().names().empty());
    // With both words at 0 the table is not used, and 0x10000 * 5 / 4 = 0x14000 comes out negated.
    EXPECT_EQ(speed(0), -0x14000);  // the 5/4 setter, direction 1
}

TEST_F(Scrolling, SmallHelpers) {
    m.w(0x8025773C) = 1000;
    c.call(func_8000A62C, {0x500});
    // The first helper takes off 0x500 / 128 = 10, the second 0x500 / 256 = 5.
    EXPECT_EQ(m.w(0x8025773C), 990u);
    c.call(func_8000A64C, {0x500});
    EXPECT_EQ(m.w(0x8025773C), 985u);
    c.call(func_8000CDC0);
    c.call(func_8000CDE0);
    c.call(func_8000CE00);
    auto effects = fakes().calls_of("func_80005760");
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].a[0], 26u);
    EXPECT_EQ(effects[1].a[0], 28u);
    EXPECT_EQ(effects[2].a[0], 10u);

    m.w(addr::kProcessCurrent) = 0x80380000;
    for (int i = 0; i < 4; ++i) {
        c.call(func_8000CE20);
    }
    // The count in the current process goes up with each call, but func_8000F910 is reached in
    // just two of the four.
    EXPECT_EQ(m.w(0x80380000 + 0x3CC), 4u);
    auto selects = fakes().calls_of("func_8000F910");
    ASSERT_EQ(selects.size(), 2u);
    EXPECT_EQ(selects[0].a[0], 1u);
    EXPECT_EQ(selects[0].a[1], 0u);
}

}  // namespace
