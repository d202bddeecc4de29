// The screen sequence's order, its requests and wait, and the callback that
// its sub-screens install and remove.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks that func_80012300 runs its sub-screens in a fixed order, makes its requests and then
// waits 64 ticks. The sub-screens are fakes, so any change of the callback word between them is
// made by func_80012300 itself.
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800124BC)
ZRV_FAKE(func_80012F10)
ZRV_FAKE(func_80013390)
ZRV_FAKE(func_800139C8)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

TEST(ScreenSequence, RunsTheSubScreensInOrderWithTheCallbackBetween) {
    // With a zero word at 0x802576AC an extra request, 592, comes before the first sub-screen;
    // otherwise the closing 593 is the only one.
    for (uint32_t ladder : {0u, 0x80390000u}) {
        fakes().reset();
        GameMemory m;
        Caller c{m};
        m.w(0x802576AC) = ladder;
        std::vector<uint32_t> callbacks;
        for (const char* name : {"func_800124BC", "func_80012F10", "func_80013390"}) {
            // Reads the callback on entry to each sub-screen: it has to be in place for the second
            // and gone again for the third.
            fakes().on(name, [&](uint8_t*, zrv_context*) { callbacks.push_back(m.w(0x8015D638)); });
        }
        c.call(func_80012300);
        EXPECT_EQ(m.hu(0x802576C6), 34u);
        std::vector<std::string> expected = {"func_800124BC", "func_80012F10", "func_80013390", "func_800139C8",
                                             "func_80005A90", "func_8005A88C"};
        if (ladder == 0) {
            expected.insert(expected.begin(), "func_80005A90");
        }
        EXPECT_EQ(fakes().names(), expected);
        auto requests = fakes().calls_of("func_80005A90");
        EXPECT_EQ(requests.front().a[0], ladder == 0 ? 592u : 593u);
        EXPECT_EQ(requests.back().a[0], 593u);
        EXPECT_EQ(fakes().ticks, 64u);
        EXPECT_EQ(callbacks, (std::vector<uint32_t>{0, 0x800136F4, 0}));
    }
}

}  // namespace
