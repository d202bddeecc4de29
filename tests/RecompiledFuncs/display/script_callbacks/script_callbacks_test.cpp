// Each callback's one effect, and the frame-script process's restarts.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks small display callbacks by running each one on a prepared process block and looking at
// the single faked call, or the single memory write, that it leaves behind. SetUp plants pointers
// in the block, and the case table expects them to come back as call arguments. The frame-script
// test drives a process function that loops, so an exception thrown from a fake is what brings
// control back to the test.
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_80002BC4)
ZRV_FAKE(func_8000E59C)

namespace {

constexpr uint32_t kBlock = 0x80380000;
constexpr uint32_t kCompanion = 0x80390000;
constexpr uint32_t kOther = 0x80391000;
constexpr uint32_t kAnimated = 0x80392000;

struct Stop {};

class Callbacks : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kBlock;
        m.w(kBlock + 0x3C4) = kCompanion;
        m.w(kBlock + 0x440) = kOther;
        m.w(kBlock + 0x418) = kAnimated;
        // The 6 expected as the second argument of func_8000D084's call is read from here.
        m.h(kAnimated + 0x38) = 6;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Callbacks, OneThingEach) {
    struct Case { zrv_func_t* f; const char* callee; uint32_t a0, a1, a2; };
    const Case cases[] = {
        {func_8000CE74, "func_800054A8", 2, 0, 0},          {func_8000CE98, "func_80005760", 5, 0, 0},
        {func_8000CF10, "func_8000DD3C", kCompanion, 57, 27}, {func_8000D008, "func_8000DD3C", kOther, 0, uint32_t(-9)},
        {func_8000D038, "func_8000DD3C", kOther, 0, uint32_t(-9)}, {func_8000D084, "func_80002BC4", kCompanion, 6, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        c.call(k.f);
        ASSERT_EQ(fakes().names(), std::vector<std::string>{k.callee});
        const FakeCall& call = fakes().calls[0];
        EXPECT_EQ(call.a[0], k.a0) << k.callee;
        // func_80005760 is compared on its first argument alone, so the zero in its a1 column
        // asserts nothing; a2 counts for func_8000DD3C only.
        if (std::string(k.callee) != "func_80005760") {
            EXPECT_EQ(call.a[1], k.a1) << k.callee;
        }
        if (std::string(k.callee) == "func_8000DD3C") {
            EXPECT_EQ(call.a[2], k.a2);
        }
    }
    c.call(func_8000D068);
    EXPECT_EQ(m.h(kCompanion + 0x1C), 1);
}

TEST_F(Callbacks, FrameScriptProcessStartsOverForEver) {
    m.w(kBlock + 0x41C) = 0x803A0100;
    m.hu(kBlock + 0x442) = 4;
    int plays = 0;
    fakes().on("func_8000E59C", [&](uint8_t* rdram, zrv_context*) {
        EXPECT_EQ(zrv::mem_wu(rdram, kBlock + 0x41C), 0x803A0100u);
        // Moving the cursor gives the check above its force: the second and third plays see
        // 0x803A0100 again only if the process put it back, and its start stays kept at +0x444.
        zrv::mem_wu(rdram, kBlock + 0x41C) = 0x803A0200;  // played to its end
        if (++plays == 3) {
            throw Stop{};
        }
    });
    c.prepare();
    EXPECT_THROW(func_8000AE80(m.rdram(), &c.ctx()), Stop);
    EXPECT_EQ(plays, 3);
    EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 4u);
    EXPECT_EQ(m.w(kBlock + 0x444), 0x803A0100u);
}

}  // namespace
