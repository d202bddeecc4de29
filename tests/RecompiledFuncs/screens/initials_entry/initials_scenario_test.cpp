// The initials entry on the real scheduler: the screen's process and its
// cursor process with scripted input, three letters picked with one taken
// back through "-", and the new entry in the ranking table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "records.h"
#include "scheduler_runner.h"

using namespace kit;

ZRV_SCHEDULER_HOOK_STUBS()
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_8006C810)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE(func_80093DF0)
ZRV_FAKE(func_80071024)
ZRV_FAKE(func_80005A90)
ZRV_FAKE(func_800043EC)
ZRV_FAKE(func_80004790)
ZRV_FAKE(func_800047D0)
ZRV_FAKE(func_80004448)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8006EE58)
ZRV_FAKE(func_80008E94)

[[noreturn]] void pause_self(uint8_t*) {
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

constexpr uint32_t kTable = 0x800A7530, kInput = 0x8014C376, kTextList = 0x80156A78, kDone = 0x80300000;
constexpr uint32_t kEntry = 0x80400000;
uint32_t g_next_object = 0;
std::string g_drawn;  // the characters drawn after the grid

}  // namespace

// A one-character text becomes one glyph object at the text list's head.
extern "C" void func_800042D8(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_800042D8", rdram, ctx);
    const uint32_t o = object_record(g_next_object++);
    zrv::mem_wu(rdram, o) = zrv::mem_wu(rdram, kTextList);
    zrv::mem_wu(rdram, kTextList) = o;
    if (g_next_object > 27) {
        g_drawn += char(zrv::mem_bu(rdram, uint32_t(ctx->r4)));
    }
    fakes().leave("func_800042D8", ctx);
}

// Objects from the pool, in order; the moved text list is emptied.
extern "C" void func_80001208(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80001208", rdram, ctx);
    fakes().leave("func_80001208", ctx);
    ctx->r2 = object_record(200 + (g_next_object++ % 150));
}
extern "C" void func_8006DF8C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006DF8C", rdram, ctx);
    zrv::mem_wu(rdram, uint32_t(ctx->r4)) = 0;
    fakes().leave("func_8006DF8C", ctx);
}

// The calling process: the initials screen, then a mark and its end.
extern "C" void entry_routine(uint8_t* rdram, zrv_context* ctx) {
    func_8005A910(rdram, ctx);
    zrv::mem_hu(rdram, kDone) = 1;
    func_8005A69C(rdram, ctx);
}

namespace {

TEST(InitialsOnTheScheduler, ThreePicksWithOneTakenBackEnterTheTable) {
    on_fresh_thread([] {
        fakes().reset();
        g_next_object = 0;
        g_drawn.clear();
        GameMemory m;
        SchedulerRunner run(m);
        m.w(addr::kObjectFreeList) = object_record(379);
        for (uint32_t n = 0; n < 10; ++n) {
            m.hu(kTable + 6 * n + 4) = uint16_t(1000 - 100 * n);
            m.bu(kTable + 6 * n) = uint8_t('a' + n);
        }
        zrv::overlays::add_loaded_function(int32_t(0x8005AC58), func_8005AC58);
        const uint32_t screen = run.start(3, kEntry, entry_routine);
        ASSERT_NE(screen, 0u);
        m.w(screen + 0x3C8) = 550;
        m.hu(screen + 0x3FA) = 0;

        // Cells: right twice to C, pick; down to L, pick; down and right to
        // the back cell, pick ("L" is taken back); left to Z, pick; up to
        // Q, pick.
        const uint16_t R = 0x2000, L = 0x8000, U = 0x1000, D = 0x4000, S = 0x0010;
        std::vector<uint16_t> script(16, 0);
        for (uint16_t press : {R, R, S, D, S, D, R, R, R, R, R, R, S, L, S, U, S}) {
            script.push_back(press);
            script.insert(script.end(), 10, 0);
        }
        size_t pass = 0;
        const int passes = run.run_until(
            [&] {
                m.hu(kInput) = pass < script.size() ? script[pass] : 0;
                ++pass;
                return m.hu(kDone) == 1;
            },
            2000);
        ASSERT_EQ(m.hu(kDone), 1) << passes;
        EXPECT_EQ(g_drawn, "CLZQ");
        EXPECT_EQ(m.w(screen + 0x420), 2u);
        EXPECT_EQ(m.w(screen + 0x424), 25u);
        EXPECT_EQ(m.w(screen + 0x428), 16u);
        // 550 goes in front of 500, at entry 5.
        const std::string at5 = {char(m.bu(kTable + 30)), char(m.bu(kTable + 31)), char(m.bu(kTable + 32))};
        EXPECT_EQ(at5, "CZQ");
        EXPECT_EQ(m.hu(kTable + 34), 550);
        EXPECT_EQ(m.bu(kTable + 24), 'e');
        EXPECT_EQ(m.bu(kTable + 36), 'f');
        EXPECT_EQ(m.hu(kTable + 58), 200);
        // Letter 2 ("L") was taken away with its palette.
        EXPECT_EQ(fakes().calls_of("func_80002C14").size(), 1u);
        EXPECT_LT(passes, 400);
    });
}

}  // namespace
