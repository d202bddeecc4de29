// The arena change's freeze over the real process pool: what it keeps
// (the opponent, the flow process, the first of kinds 55 and 56, every
// kind 265, the running process), the arena-change process it starts with
// its four parameters, the marks taken off again, and the two fatal stops
// (no flow process: 4; no free record: 16).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(process_save)
ZRV_FAKE(process_switch)
ZRV_FAKE(process_end_and_switch)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}
extern "C" void game_yield(uint8_t*) {}
ZRV_FAKE_NORETURN(func_80082B24)
// Callees of the linked topics on paths these tests do not take.
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_803F1780_s17)
ZRV_FAKE(func_803F157C_s16)
ZRV_FAKE(func_803F1028_s06)
ZRV_FAKE(func_803F1098_s09)
ZRV_FAKE(func_803F18B4_s02)
ZRV_FAKE(func_803F1468_s08)
ZRV_FAKE(func_80051DD0)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_80058780)
ZRV_FAKE(func_8006CA64)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F978)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_800587FC)
ZRV_FAKE(func_8006CE0C)
ZRV_FAKE(func_8006CE3C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_80076E48)
ZRV_FAKE(func_8004C13C)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_800061DC)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80005344)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_80058728)
ZRV_FAKE(func_8006168C)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_80059908)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_8000522C)
ZRV_FAKE(func_80059608)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8006DE14)
ZRV_FAKE(func_8008074C)

namespace {

constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;

class Freeze : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
    }
    // A new process of `kind`, created from the main loop.
    uint32_t make(uint16_t kind) {
        m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        return c.call(func_8005A380, {kind, 0x80400000});
    }
    std::vector<uint32_t> active() const { return m.list(addr::kProcessListHead, 200); }
    std::vector<uint16_t> active_kinds() const {
        std::vector<uint16_t> out;
        for (uint32_t r : active()) {
            out.push_back(m.hu(r + proc::kKind));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The victim (kind 1) against an opponent (kind 2), the victim running.
    void fighters() {
        victim = make(1);
        opponent = make(2);
        write_fighter(m, victim, {.owner = kOA, .opponent = kOB, .opponent_process = opponent, .kind = 1});
        write_fighter(m, opponent, {.owner = kOB, .opponent = kOA, .opponent_process = victim, .kind = 2});
    }
    std::string freeze() {
        m.w(addr::kProcessCurrent) = victim;
        c.prepare({228, 0x803F786C, 0x803F7964, 1});
        try {
            func_80058EA4(m.rdram(), &c.ctx());
        } catch (const GuestExit& e) {
            return e.name + " " + std::to_string(e.a0);
        }
        c.check_saved();
        return "returned";
    }
    GameMemory m;
    Caller c{m};
    uint32_t victim = 0, opponent = 0;
};

TEST_F(Freeze, KeepsTheFightersAndTheSceneryAndStartsTheChange) {
    for (uint16_t kind : {33, 55, 7, 100, 55, 265, 56, 3, 56, 265, 53}) {
        make(kind);
    }
    fighters();
    m.hu(0x80169998) = 1;
    m.hu(0x8016999A) = 3;
    EXPECT_EQ(freeze(), "returned");
    EXPECT_EQ(active_kinds(), (std::vector<uint16_t>{1, 2, 7, 55, 56, 265, 265, 272}));
    uint32_t change = 0;
    for (uint32_t r : active()) {
        if (m.hu(r + proc::kKind) == 272) {
            change = r;
        }
    }
    ASSERT_NE(change, 0u);
    EXPECT_EQ(read_block(m, change).ra, 0x80009F94u);
    EXPECT_EQ((std::vector<uint32_t>{m.w(change + 0x3DC), m.w(change + 0x3E8), m.w(change + 0x3E4),
                                     m.w(change + 0x3E0)}),
              (std::vector<uint32_t>{228, 0x803F786C, 0x803F7964, 1}));
    EXPECT_EQ(m.hu(0x80169998), 0u);
    EXPECT_EQ(m.hu(0x8016999A), 3u);
    EXPECT_EQ(m.w(addr::kProcessCurrent), victim);
}

TEST_F(Freeze, NoFlowProcessStopsWithCode4) {
    make(55);
    fighters();
    EXPECT_EQ(freeze(), "func_80082B24 4");
}

TEST_F(Freeze, NoFreeRecordStopsWithCode16) {
    make(7);
    fighters();
    // Every other record is kept scenery.
    while (m.w(addr::kProcessFreeList) != 0) {
        make(265);
    }
    EXPECT_EQ(freeze(), "func_80082B24 16");
}

}  // namespace
