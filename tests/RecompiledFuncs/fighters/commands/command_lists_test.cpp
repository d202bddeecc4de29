// The command-list runner and the input test of one entry, with the real
// button tests and rings, against fakes of the actions, the side test and
// the blocking-process search that answer as their texts say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "blocking_process_fake.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8004FDDC)
ZRV_FAKE_NORETURN(func_8004FCB4)
ZRV_FAKE_NORETURN(func_8004FD50)
ZRV_FAKE_NORETURN(func_8004FC78)
ZRV_FAKE_NORETURN(func_8004FBF8)

namespace {

constexpr uint32_t kMain = 0x8012D328 + 0x450;
constexpr uint32_t kCommand = 0x8012D328 + 0x8A0;
constexpr uint32_t kBlocker = 0x8012D328 + 0xCF0;
constexpr uint32_t kP1 = 0x80390000;
constexpr uint32_t kP2 = 0x80391000;
constexpr uint32_t kList = 0x80420000;
constexpr uint32_t kRing1 = 0x801699C8;
constexpr uint32_t kRing2 = 0x80169A28;
constexpr uint32_t kClock = 0x8012C6A4;


}  // namespace

// 0x8000 when the process's object lies left of the object its +0x3BC names.
extern "C" void func_8006D228(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D228", rdram, ctx);
    const uint32_t p = uint32_t(ctx->r4);
    const int32_t own = zrv::mem_w(rdram, zrv::mem_wu(rdram, p + 0x418) + 0x14);
    const int32_t opp = zrv::mem_w(rdram, zrv::mem_wu(rdram, p + 0x3BC) + 0x14);
    fakes().leave("func_8006D228", ctx);
    ctx->r2 = own < opp ? 0x8000 : 0x4000;
}

namespace {

struct Entry {
    uint16_t mask1 = 0x00FC, mask2 = 0x00FC;
    uint32_t kind = 0, condition = 0, routine = 0x80450000;
    uint16_t window = 0;
    std::vector<uint16_t> a = {}, b = {};
};

class Commands : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kPlayer1Object) = kP1;
        m.w(addr::kPlayer2Object) = kP2;
        m.w(kCommand + 0x418) = kP1;
        m.w(kCommand + 0x3D8) = kMain;
        m.w(kMain + 0x418) = kP1;
        m.w(kMain + 0x3BC) = kP2;
        m.w(kP1 + 0x14) = 100 << 16;  // left of the opponent: sequence A
        m.w(kP2 + 0x14) = 200 << 16;
        m.hu(0x8014C376) = 0;
        m.hu(0x8014C374) = 0;
        m.hu(kClock) = 1000;
        write_process_lists(m, {kCommand, kMain}, kCommand);
    }
    void write(uint32_t at, const Entry& e) {
        m.hu(at) = e.mask1;
        m.hu(at + 2) = e.mask2;
        m.w(at + 4) = e.kind;
        m.w(at + 8) = e.condition;
        m.w(at + 12) = e.routine;
        m.hu(at + 0x10) = e.window;
        for (uint32_t i = 0; i < 13; ++i) {
            m.hu(at + 0x12 + 2 * i) = 0;
        }
        for (size_t i = 0; i < e.a.size(); ++i) {
            m.hu(at + 0x12 + 2 * uint32_t(i)) = e.a[i];
        }
        for (size_t i = 0; i < e.b.size(); ++i) {
            m.hu(at + 0x1E + 2 * uint32_t(i)) = e.b[i];
        }
    }
    void write_list(const std::vector<Entry>& entries) {
        uint32_t at = kList;
        for (const Entry& e : entries) {
            write(at, e);
            at += 44;
        }
        m.hu(at) = 0;
    }
    // Ring with index `next`; the newest input first, as (code, frame).
    void write_ring(uint32_t ring, uint32_t next, const std::vector<std::pair<uint16_t, uint16_t>>& newest_first) {
        m.w(ring) = next;
        uint32_t slot = next;
        for (const auto& [code, frame] : newest_first) {
            slot = slot == 1 ? 20 : slot - 1;
            m.w(ring + 4 * slot) = uint32_t(code) << 16 | frame;
        }
    }
    // v0 of the input test of the entry at kList.
    uint32_t test(const Entry& e) {
        write(kList, e);
        return c.call(func_8004BFD4, {e.mask1, e.mask2, kList + 0x10});
    }
    std::string run() { return c.run_to_exit(func_8004BEB0, {kList}); }
    GameMemory m;
    Caller c{m};
};

TEST_F(Commands, AnEntryWithoutWindowOrConditionActsAtOnce) {
    m.hu(0x8014C376) = 0x0024;
    write_list({{.mask1 = 0x00FC, .kind = 0, .routine = 0x80450000}});
    EXPECT_EQ(run(), "func_8004FDDC");
    const FakeCall action = fakes().calls_of("func_8004FDDC").at(0);
    EXPECT_EQ(action.a[0], 0u);
    EXPECT_EQ(action.a[1], 0x80450000u);
}

TEST_F(Commands, EachKindCallsItsAction) {
    const struct { uint32_t kind; const char* action; uint32_t a0; } cases[] = {
        {0, "func_8004FDDC", 0}, {1, "func_8004FDDC", 1}, {2, "func_8004FCB4", 0x80450000},
        {3, "func_8004FD50", 0x80450000}, {4, "func_8004FC78", 0x80450000}, {5, "func_8004FBF8", 0x80450000},
        {6, "func_8004FD50", 0x80450000}, {7, "func_8004FD50", 0x80450000}, {8, "func_8005A69C", 0},
        {0xFFFFFFFF, "func_8005A69C", 0}};
    for (const auto& k : cases) {
        SetUp();
        write_list({{.kind = k.kind}});
        EXPECT_EQ(run(), k.action) << k.kind;
        if (k.kind < 8) {
            EXPECT_EQ(fakes().calls.back().a[0], k.a0) << k.kind;
        }
    }
}

// The list's condition routines, registered at their guest addresses.
ZRV_FUNC void says_no(uint8_t*, zrv_context* ctx) {
    fakes().calls.push_back({"says_no", {}, {}});
    ctx->r2 = 0x4000;
}
ZRV_FUNC void says_yes(uint8_t*, zrv_context* ctx) {
    fakes().calls.push_back({"says_yes", {}, {}});
    ctx->r2 = 0x8000;
}

TEST_F(Commands, ConditionsAndButtonsPassOverEntries) {
    zrv::overlays::add_loaded_function(int32_t(0x80460000), says_no);
    zrv::overlays::add_loaded_function(int32_t(0x80460100), says_yes);
    m.hu(0x8014C376) = 0x0010;
    write_list({{.condition = 0x80460000, .routine = 0x80450000},
                {.mask1 = 0x0008, .routine = 0x80450100},  // the held button is outside its mask
                {.condition = 0x80460100, .routine = 0x80450200}});
    EXPECT_EQ(run(), "func_8004FDDC");
    std::vector<std::string> names = fakes().names();
    std::erase(names, "func_8007F628");
    EXPECT_EQ(names, (std::vector<std::string>{"says_no", "says_yes", "func_8004FDDC"}));
    EXPECT_EQ(fakes().calls.back().a[1], 0x80450200u);
}

TEST_F(Commands, EmptyListAndNoMatchEndTheProcess) {
    write_list({});
    EXPECT_EQ(run(), "func_8005A69C");
    m.hu(0x8014C376) = 0x0010;
    write_list({{.mask1 = 0x0008}, {.mask1 = 0x00EC}});
    EXPECT_EQ(run(), "func_8005A69C");
}

TEST_F(Commands, SequenceMatchesTheNewestSlotsWithinTheWindow) {
    const struct {
        std::vector<std::pair<uint16_t, uint16_t>> ring;  // newest first
        uint16_t window;
        uint32_t expect;
    } cases[] = {
        {{{3, 990}, {2, 980}}, 20, 0x8000},   // the older slot 20 frames old
        {{{3, 990}, {2, 979}}, 20, 0x4000},   // 21 frames
        {{{2, 990}, {3, 980}}, 20, 0x4000},   // the order matters
        {{{3, 990}, {9, 985}, {2, 980}}, 20, 0x4000},  // no gaps
        {{{3, 1000}, {2, 1000}}, 20, 0x8000},
        {{{3, 1005}, {2, 1001}}, 20, 0x4000},  // a stamp ahead of the clock: no wrap
    };
    for (const auto& k : cases) {
        write_ring(kRing1, 7, k.ring);
        EXPECT_EQ(test({.window = k.window, .a = {3, 2}}), k.expect) << k.ring[1].second;
        EXPECT_EQ(m.w(kRing1), 7u);  // the ring's index is left alone
    }
}

TEST_F(Commands, RightOfTheOpponentTestsSequenceB) {
    write_ring(kRing1, 5, {{4, 995}, {1, 990}});
    const Entry e{.window = 30, .a = {3, 2}, .b = {4, 1}};
    EXPECT_EQ(test(e), 0x4000u);
    m.w(kP1 + 0x14) = 300 << 16;
    EXPECT_EQ(test(e), 0x8000u);
    EXPECT_EQ(fakes().calls_of("func_8006D228").back().a[0], kMain);
}

TEST_F(Commands, FirstCodeOfSequenceAPicksTheRing) {
    // Ring 1 holds 5s, ring 2 holds 6s; B is tested (right of the opponent)
    // but A's first code still picks the ring.
    write_ring(kRing1, 3, {{5, 999}, {5, 998}});
    write_ring(kRing2, 3, {{6, 999}, {6, 998}});
    EXPECT_EQ(test({.window = 5, .a = {5}}), 0x8000u);
    EXPECT_EQ(test({.window = 5, .a = {6}}), 0x8000u);
    m.w(kP1 + 0x14) = 300 << 16;
    EXPECT_EQ(test({.window = 5, .a = {5}, .b = {5, 5}}), 0x8000u);
    EXPECT_EQ(test({.window = 5, .a = {6}, .b = {5, 5}}), 0x4000u);
}

TEST_F(Commands, RingIndexOneReadsSlot20First) {
    m.w(kRing1) = 1;
    m.w(kRing1 + 4 * 20) = 0x00030000 | 995;
    m.w(kRing1 + 4 * 19) = 0x00020000 | 990;
    EXPECT_EQ(test({.window = 10, .a = {3, 2}}), 0x8000u);
}

TEST_F(Commands, BlockingProcessOfPlayer1BlocksOnlyPlayer1) {
    m.hu(kBlocker + 0x40C) = 0x125;
    m.w(kBlocker + 0x418) = kP1;
    write_process_lists(m, {kCommand, kMain, kBlocker}, kCommand);
    EXPECT_EQ(test({}), 0x4000u);
    EXPECT_EQ(m.w(kCommand + 0x420), kBlocker);
    // Player 2's command process.
    m.w(kCommand + 0x418) = kP2;
    EXPECT_EQ(test({}), 0x8000u);
}

}  // namespace
