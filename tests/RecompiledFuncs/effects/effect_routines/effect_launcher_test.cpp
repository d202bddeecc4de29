// The effect launcher against a fake process creation: a creation that
// finds the pool empty gets nothing written, and the doubled copy is still
// created.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8005A380)

namespace {

constexpr uint32_t kCaller = 0x8012D328;  // first pool record
constexpr uint32_t kRecord = 0x8012D778;
constexpr uint32_t kEntry = 0x80042BB0;

TEST(EffectLauncher, AnEmptyPoolLosesOnlyThatCopy) {
    fakes().reset();
    GameMemory m;
    Caller c(m);
    m.w(addr::kProcessListHead) = kCaller;
    m.w(addr::kProcessCurrent) = kCaller;
    m.w(kCaller + proc::kNext) = 0;
    m.w(kCaller + fighter::kOpponent) = 0x80390000;
    m.w(0x800A7FE0 + 4 * 5) = kEntry;
    m.h(0x80169F48) = 1;
    fakes().script("func_8005A380", {0, kRecord});
    c.call(func_80042934, {5});
    const auto creations = fakes().calls_of("func_8005A380");
    ASSERT_EQ(creations.size(), 2u);
    for (const FakeCall& k : creations) {
        EXPECT_EQ(k.a[0], 0x201u);
        EXPECT_EQ(k.a[1], kEntry);
    }
    EXPECT_EQ(m.w(kRecord + fighter::kOpponent), 0x80390000u);
}

}  // namespace
