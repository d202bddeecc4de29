// The hand-written command checks: the close throws' distances and
// heights, the guarded commands and the crouch button test.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8004FDDC)
ZRV_FAKE_NORETURN(func_8004D20C)
ZRV_FAKE_NORETURN(func_8004DC88)
ZRV_FAKE(func_8004E964)
ZRV_FAKE(func_8004BFD4)
ZRV_FAKE(func_8007F628)
ZRV_FAKE(func_8004EA64)
ZRV_FAKE(func_8003E13C)
ZRV_FAKE(func_8006D7E0)
ZRV_FAKE(func_8004FECC)

namespace {

constexpr uint32_t kCommand = 0x8012D328 + 0x8A0;
constexpr uint32_t kOppMain = 0x8012D328 + 0xCF0;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
constexpr int16_t kGround = 200;

}  // namespace

// The opponent object's character is 30 or 31.
extern "C" void func_80061654(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80061654", rdram, ctx);
    const uint32_t ch = zrv::mem_hu(rdram, kOpp + 0x38);
    fakes().leave("func_80061654", ctx);
    ctx->r2 = ch == 30 || ch == 31 ? 0x8000 : 0x4000;
}

namespace {

class Checks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kCommand;
        m.w(kCommand + 0x418) = kOwn;
        m.w(kCommand + 0x3BC) = kOpp;
        m.w(kCommand + 0x3C0) = kOppMain;
        m.h(0x802576CE) = kGround;
        // Both high in the air (the heights are ground - y), close together.
        place(100, kGround - 140, 150, kGround - 160);
        m.hu(kOpp + 0x38) = 3;
        m.hu(kOppMain + 0x3F6) = 0;
        fakes().results["func_8007F628"].assign(4, 0x4000);
    }
    void place(int16_t own_x, int16_t own_y, int16_t opp_x, int16_t opp_y) {
        m.h(kOwn + 0x14) = own_x;
        m.h(kOwn + 0x18) = own_y;
        m.h(kOpp + 0x14) = opp_x;
        m.h(kOpp + 0x18) = opp_y;
    }
    std::string run(zrv_func_t* f) { return c.run_to_exit(f); }
    uint32_t routine() const { return fakes().calls_of("func_8004FDDC").at(0).a[1]; }
    GameMemory m;
    Caller c{m};
};

TEST_F(Checks, CloseThrowAAndB) {
    const struct {
        const char* what;
        int16_t dx, own_h, opp_h, dy_extra;
        uint16_t opp_character, opp_action;
        bool a, b;
    } cases[] = {
        {"close and high", 60, 140, 160, 0, 3, 0, true, true},
        {"dx 70", 70, 140, 160, 0, 3, 0, true, false},
        {"dx 71", 71, 140, 160, 0, 3, 0, false, false},
        {"own height 135", 20, 135, 160, 0, 3, 0, false, false},
        {"opponent height 155", 20, 140, 155, 0, 3, 0, false, false},
        {"opponent height 156", 20, 140, 156, 0, 3, 0, true, false},
        {"opponent height 157", 20, 140, 157, 0, 3, 0, true, true},
        {"dy 74", 20, 140, 214, 0, 3, 0, true, false},
        {"dy 75", 20, 140, 215, 0, 3, 0, false, false},
        {"opponent 31", 20, 140, 160, 0, 31, 0, false, false},
        {"opponent throwing", 20, 140, 160, 0, 3, 0x507, false, false},
    };
    for (const auto& k : cases) {
        SetUp();
        place(100, kGround - k.own_h, 100 + k.dx, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        EXPECT_EQ(run(func_8004D104), k.a ? "func_8004FDDC" : "func_8004D20C") << k.what;
        if (k.a) {
            EXPECT_EQ(routine(), 0x8003FF30u);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 1u);
        }
        SetUp();
        place(100 - k.dx, kGround - k.own_h, 100, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        EXPECT_EQ(run(func_8004DB80), k.a ? "func_8004FDDC" : "func_8004DC88") << k.what;
        if (k.a) {
            EXPECT_EQ(routine(), 0x80041D6Cu);
        }
        SetUp();
        place(100, kGround - k.own_h, 100 + k.dx, kGround - k.opp_h);
        m.hu(kOpp + 0x38) = k.opp_character;
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        EXPECT_EQ(run(func_8004D230), k.b ? "func_8004FDDC" : "func_8005A69C") << k.what;
    }
    // A blocking process of this fighter stops both.
    SetUp();
    fakes().results["func_8007F628"].assign(4, 0x8000);
    EXPECT_EQ(run(func_8004D104), "func_8004D20C");
    EXPECT_EQ(run(func_8004D230), "func_8005A69C");
}

TEST_F(Checks, StampGuardedCommand) {
    const struct { uint32_t frames; uint16_t opp_action; bool timed; } cases[] = {
        {64, 0, false}, {65, 0, true}, {1920, 0x10D, false}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8006D7E0", {k.frames});
        EXPECT_EQ(run(func_8004D428), "func_8005A69C");
        const auto timed = fakes().calls_of("func_8004E964");
        ASSERT_EQ(timed.size(), k.timed ? 1u : 0u) << k.frames;
        if (k.timed) {
            EXPECT_EQ(timed[0].a[0], 0u);
            EXPECT_EQ(timed[0].a[1], 0x8004EF20u);
            EXPECT_EQ(timed[0].a[2], 0x80257758u);
            EXPECT_EQ(timed[0].a[3], 80u);
            EXPECT_EQ(fakes().calls_of("func_8006D7E0").at(0).a[0], 0x80156BE8u);
        }
    }
}

TEST_F(Checks, InputCommands) {
    const struct {
        zrv_func_t* check;
        std::initializer_list<uint32_t> inputs;  // v0 of func_8004BFD4 in turn
        uint16_t opp_action;
        uint32_t mask, part, routine;  // of the first input test; the routine started (0: none)
    } cases[] = {
        {func_8004D558, {0x8000}, 0, 32, 0x800AB34C, 0x8004EF40},
        {func_8004D558, {0x8000}, 0x61A, 32, 0x800AB34C, 0},
        {func_8004D5EC, {0x8000}, 0, 128, 0x800AB368, 0x8004F464},
        {func_8004D884, {0x8000}, 0, 32, 0x800AB314, 0x8004EFE0},
        {func_8004D9C4, {0x8000}, 0, 248, 0x800AB410, 0x8004F020},
        {func_8004D9C4, {0x4000, 0x8000}, 0, 248, 0x800AB410, 0x8004F000},
        {func_8004D9C4, {0x4000, 0x4000}, 0, 248, 0x800AB410, 0},
        {func_8004DA44, {0x8000}, 0, 128, 0x800AB464, 0x8004F644},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8004BFD4", k.inputs);
        fakes().script("func_8004FECC", {0x4000});
        const std::string end = run(k.check);
        const FakeCall input = fakes().calls_of("func_8004BFD4").at(0);
        EXPECT_EQ(input.a[0], k.mask);
        EXPECT_EQ(input.a[1], k.mask);
        EXPECT_EQ(input.a[2], k.part);
        if (k.routine != 0) {
            EXPECT_EQ(end, "func_8004FDDC");
            EXPECT_EQ(routine(), k.routine);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 0u);
        } else {
            EXPECT_EQ(end, "func_8005A69C");
        }
    }
    // The opponent being 30 or 31 refuses func_8004D884's move.
    SetUp();
    m.hu(kOpp + 0x38) = 30;
    fakes().script("func_8004BFD4", {0x8000});
    EXPECT_EQ(run(func_8004D884), "func_8005A69C");
    SetUp();
    fakes().script("func_8004BFD4", {0x8000});
    fakes().script("func_8004FECC", {0x8000});
    EXPECT_EQ(run(func_8004DA44), "func_8005A69C");
}

TEST_F(Checks, HeightCommandAndBlockingProcess) {
    const struct { uint32_t input; int16_t height; uint32_t blocking; bool starts; } cases[] = {
        {0x8000, 136, 0x4000, true}, {0x8000, 135, 0x4000, false}, {0x4000, 200, 0x4000, false},
        {0x4000, 0, 0x8000, true}};
    for (const auto& k : cases) {
        SetUp();
        place(100, kGround - k.height, 150, kGround);
        fakes().script("func_8004BFD4", {k.input});
        fakes().results["func_8007F628"] = {k.blocking};
        EXPECT_EQ(run(func_8004DAAC), k.starts ? "func_8004FDDC" : "func_8005A69C") << k.height;
        if (k.starts) {
            EXPECT_EQ(routine(), 0x8004F0A0u);
            EXPECT_EQ(fakes().calls_of("func_8004FDDC").at(0).a[0], 1u);
        }
    }
    // The timed jump needs height 150.
    for (int16_t h : {150, 149}) {
        SetUp();
        place(100, kGround - h, 150, kGround);
        fakes().script("func_8004BFD4", {0x8000});
        EXPECT_EQ(run(func_8004D808), "func_8005A69C");
        const auto timed = fakes().calls_of("func_8004E964");
        ASSERT_EQ(timed.size(), h == 150 ? 1u : 0u);
        if (h == 150) {
            EXPECT_EQ(timed[0].a[0], 1u);
            EXPECT_EQ(timed[0].a[1], 0x8004F624u);
            EXPECT_EQ(timed[0].a[2], 0x80156A50u);
            EXPECT_EQ(timed[0].a[3], 48u);
        }
    }
    SetUp();
    EXPECT_EQ(run(func_8004DD5C), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8004E964").at(0).a[1], 0x8004EE20u);
}

TEST_F(Checks, CrouchButtonTest) {
    const struct { uint32_t exact; uint16_t opp_action; uint32_t crouch; uint32_t v0; bool asks_crouch; } cases[] = {
        {0x8000, 0, 0x8000, 0x8000, true}, {0x8000, 0, 0x4000, 0x4000, true},
        {0x4000, 0, 0x8000, 0x4000, false}, {0x8000, 0x506, 0x8000, 0x4000, false},
        {0x8000, 0x600, 0x8000, 0x4000, false}};
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOppMain + 0x3F6) = k.opp_action;
        fakes().script("func_8004EA64", {k.exact});
        fakes().script("func_8003E13C", {k.crouch});
        EXPECT_EQ(c.call(func_8004D71C), k.v0);
        const FakeCall exact = fakes().calls_of("func_8004EA64").at(0);
        EXPECT_EQ(exact.a[0], kOwn);
        EXPECT_EQ(exact.a[1], 0x88u);
        EXPECT_EQ(exact.a[2], 0x88u);
        ASSERT_EQ(fakes().calls_of("func_8003E13C").size(), k.asks_crouch ? 1u : 0u);
        if (k.asks_crouch) {
            EXPECT_EQ(fakes().calls_of("func_8003E13C").at(0).a[0], kCommand);
            EXPECT_EQ(fakes().calls_of("func_8003E13C").at(0).a[1], 0x4000u);
        }
    }
    SetUp();
    fakes().script("func_8004EA64", {0x8000});
    fakes().script("func_8003E13C", {0x8000});
    EXPECT_EQ(run(func_8004D668), "func_8004FDDC");
    EXPECT_EQ(routine(), 0x8004EDE0u);
}

}  // namespace
