// The background clear, the frame's command list walk, the two combiner
// resets word by word and the presets.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE(func_80084510)
ZRV_FAKE(func_80001498)

extern "C" void list_routine(uint8_t* rdram, zrv_context* ctx) {
    // This stands for a routine named in the command list. It records its call so that its place
    // among the list drawings can be checked.
    fakes().enter("list_routine", rdram, ctx);
    fakes().leave("list_routine", ctx);
}

namespace {

constexpr uint32_t kRoutine = 0x80042100;
constexpr uint32_t kList = 0x80380000;
constexpr uint32_t kCommands = 0x80390000;

class FrameDrawing : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        // The walk knows the routine only by an address read from guest memory, so a host function
        // must be registered under that address before the walk runs.
        zrv::overlays::add_loaded_function(int32_t(kRoutine), list_routine);
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FrameDrawing, BackgroundClearUsesTheBackgroundColourUnlessResetPending) {
    m.hu(0x8025772A) = 0x7BDF;
    c.call(func_80013D80);
    auto clears = fakes().calls_of("func_80084510");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a[0], 0x7BDFu);
    EXPECT_EQ(clears[0].a[1], 0u);
    EXPECT_EQ(clears[0].a[2], 240u);

    fakes().reset();
    // A nonzero word here suppresses the clear altogether, rather than changing its colour.
    m.w(0x80169C04) = 1;
    c.call(func_80013D80);
    EXPECT_TRUE(fakes().names().empty());
}

TEST_F(FrameDrawing, CommandListCallsRoutinesAndDrawsListsUpToKindZero) {
    // Each command is two words. A first word of 0xFFFFFFFF calls the second as a routine, 0 ends
    // the walk, and other values here are a camera address paired with a list head. The pair after
    // the 0 must not run, hence the single list_routine call expected.
    const uint32_t pairs[][2] = {
        {0x8015D690, 0x80156A70}, {0xFFFFFFFF, kRoutine}, {0x8015D6B8, 0x80156A78}, {0, 0x12345678}, {0xFFFFFFFF, kRoutine}};
    for (uint32_t i = 0; i < std::size(pairs); ++i) {
        m.w(kCommands + 8 * i) = pairs[i][0];
        m.w(kCommands + 8 * i + 4) = pairs[i][1];
    }
    m.w(0x802576FC) = kCommands;
    c.call(func_8001465C);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80001498", "list_routine", "func_80001498"}));
    auto draws = fakes().calls_of("func_80001498");
    EXPECT_EQ(draws[0].a[0], 0x8015D690u);
    EXPECT_EQ(draws[0].a[1], 0x80156A70u);
    EXPECT_EQ(draws[1].a[0], 0x8015D6B8u);
    EXPECT_EQ(draws[1].a[1], 0x80156A78u);
    EXPECT_EQ(fakes().calls_of("list_routine")[0].a[1], kRoutine);

    fakes().reset();
    // A null command list is valid and draws nothing.
    m.w(0x802576FC) = 0;
    c.call(func_8001465C);
    EXPECT_TRUE(fakes().names().empty());
}

TEST_F(FrameDrawing, CombinerResetsAppendTheDefaultSetUpAndClearTheState) {
    for (zrv_func_t* reset : {func_80014580, func_800145F0}) {
        // The write pointer advances with each reset, so it is put back for the second function,
        // which must produce the same words.
        m.w(0x80169C54) = kList;
        m.hu(0x80169C88) = 0x8040;
        // A marker directly behind the six expected words shows whether a reset writes more than
        // its 24 bytes.
        m.w(kList + 24) = 0xAAAAAAAA;
        c.call(reset);
        const uint32_t words[] = {0xE7000000, 0, 0xFCFFFFFF, 0xFFFCF279, 0xFA000000, 0};
        for (uint32_t i = 0; i < std::size(words); ++i) {
            EXPECT_EQ(m.w(kList + 4 * i), words[i]) << i;
        }
        EXPECT_EQ(m.w(kList + 24), 0xAAAAAAAAu);
        EXPECT_EQ(m.w(0x80169C54), kList + 24);
        EXPECT_EQ(m.hu(0x80169C88), 0u);
    }
}

TEST_F(FrameDrawing, PresetsClearTheEffectsAndSuspendFlags) {
    m.hu(0x8025761C) = 1;
    m.hu(0x80257662) = 1;
    // This halfword directly follows 0x8025761C, so a clear that was a whole word wide would wipe
    // it.
    m.hu(0x8025761E) = 0x5555;
    c.call(func_80014950);
    EXPECT_EQ(m.hu(0x8025761C), 0u);
    EXPECT_EQ(m.hu(0x80257662), 0u);
    EXPECT_EQ(m.hu(0x8025761E), 0x5555u);
}

}  // namespace
