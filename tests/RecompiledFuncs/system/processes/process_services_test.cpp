// Process services against recording fakes of the scheduler and of their
// other callees: restarts, kind replacement and lookup, parking, the camera
// process, resets, held settings, the retrace wait, time stamps and the
// vector length.
#include <gtest/gtest.h>

#include <map>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Calls each process service on guest memory while its callees are recording fakes, then compares
// the calls made, the result and the words left behind. The fixture makes record 7 the running
// process before every test, and trace() turns the recorded calls into text that the call table
// can compare. Scripted results and callbacks stand in for what a callee would return or change
// while a service waits. Services that do not come back are ended by an exception, either from
// func_80082B24 or from the tick budget of the sleep fake.
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A614)
ZRV_FAKE_NORETURN(func_80082B24)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8006D45C)
ZRV_FAKE(func_8008074C)
ZRV_FAKE(func_80001050)
ZRV_FAKE(func_80002FE0)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_8000FAC0)
ZRV_FAKE(func_8000E184)

namespace {
int g_yields = 0;
int g_yields_per_tick = 1;
}  // namespace

// Stands in for time passing during a busy wait: the pass tick count goes up by one at every
// g_yields_per_tick-th yield. With 1000 it moves at yields 1000 and 2000. The divisor must not be
// zero.
extern "C" void game_yield(uint8_t* rdram) {
    if (++g_yields % g_yields_per_tick == 0) {
        zrv::mem_hu(rdram, addr::kPassTicks) += 1;
    }
}

namespace {

class Services : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = running;
    }
    // Every fake call with the arguments its callee takes.
    std::vector<std::string> trace() const {
        // A name that is not listed here prints as name() with no arguments, so a callee whose
        // arguments matter has to be added or they go unchecked.
        static const std::map<std::string, int> arity = {{"func_8005A570", 2}, {"func_8005A380", 2},
                                                         {"func_8005A614", 2}, {"func_8006D45C", 2},
                                                         {"func_80002AD8", 1}};
        std::vector<std::string> out;
        for (const FakeCall& f : fakes().calls) {
            auto it = arity.find(f.name);
            const int n = it == arity.end() ? 0 : it->second;
            char line[64];
            if (n == 2) {
                // Numbers print in upper-case hex without prefix or leading zeros, and the
                // expected strings have to be written the same way: 0x113 and 0xFFFF give
                // "(113,FFFF)".
                std::snprintf(line, sizeof line, "%s(%X,%X)", f.name.c_str(), f.a[0], f.a[1]);
            } else if (n == 1) {
                std::snprintf(line, sizeof line, "%s(%X)", f.name.c_str(), f.a[0]);
            } else {
                std::snprintf(line, sizeof line, "%s()", f.name.c_str());
            }
            out.push_back(line);
        }
        return out;
    }

    GameMemory m;
    // Declared after m because it is built from m, and members are initialised in order of
    // declaration.
    Caller c{m};
    const uint32_t running = process_record(7);
};

TEST_F(Services, RestartRewritesTheBlockForAFreshStart) {
    const uint32_t r = process_record(3);
    // Neither value is what a fresh start has, so the 1 and 0 expected below can only come from
    // the call.
    m.hu(r + proc::kWait) = 500;
    m.hu(r + proc::kWaitTag) = 15;
    m.w(r + proc::kBlock + 12) = 0x80123450;  // gp stays
    c.call(func_8006D3B4, {r, 0x80401234});
    const ProcessBlock b = read_block(m, r);
    EXPECT_EQ(m.hu(r + proc::kWait), 1);
    EXPECT_EQ(m.hu(r + proc::kWaitTag), 0);
    EXPECT_EQ(b.ra, 0x80401234u);
    EXPECT_EQ(b.sp, r + 0x3A0);
    EXPECT_EQ(b.fp, r + 0x3A0);
    EXPECT_EQ(b.gp, 0x80123450u);
}

TEST_F(Services, CallTraces) {
    struct Case {
        const char* what;
        zrv_func_t* func;
        std::initializer_list<uint32_t> args;
        // Vectors: the arrays of lists nested in the table's vector end
        // with the table's initialiser.
        std::vector<std::pair<std::string, std::vector<uint32_t>>> script;
        std::vector<std::string> expect;
        // Zero means that the result is not compared, not that it has to be zero.
        uint32_t v0;
    };
    // A script entry decides the path taken. "find existing" gives func_8005A614 a record to
    // return, so nothing is created; "find or create" gives it none, so func_8005A380 has to
    // follow with the same kind and its address becomes the result. Order counts as well: "replace
    // kind" must free the old processes before it creates the new one.
    const Case cases[] = {
        {"replace kind", func_8006D3D8, {0x113, 0x80400100}, {{"func_8005A380", {0x8012D328}}},
         {"func_8005A570(113,FFFF)", "func_8005A380(113,80400100)"}, 0x8012D328},
        {"find existing", func_8006D410, {0x22, 0x80400100}, {{"func_8005A614", {0x8012E000}}},
         {"func_8005A614(22,FFFF)"}, 0x8012E000},
        {"find or create", func_8006D410, {0x22, 0x80400100}, {{"func_8005A380", {0x8012D328}}},
         {"func_8005A614(22,FFFF)", "func_8005A380(22,80400100)"}, 0x8012D328},
        {"find kind", func_8006CA1C, {0x31}, {{"func_8005A614", {0x8012E000}}},
         {"func_8005A614(31,FFFF)"}, 0x8012E000},
        {"kind 256 reset", func_8006D19C, {}, {}, {"func_8006D45C(100,FFFF)", "func_8005A570(100,FFFF)"}, 0},
        {"camera off", func_8006E11C, {}, {}, {"func_8005A570(8,FFFF)", "func_8005A570(103,FFFF)"}, 0},
        {"camera 2", func_8006E0EC, {}, {{"func_8005A380", {0x8012D328}}},
         {"func_8005A570(8,FFFF)", "func_8005A570(103,FFFF)", "func_8005A380(8,8000B058)"}, 0x8012D328},
        {"reset", func_8006D380, {}, {},
         {"func_8008074C()", "func_80001050()", "func_8005A570(0,8000)"}, 0},
        {"full reset", func_8006D2FC, {}, {{"func_80002AD8", {11, 12, 13, 14, 15}}},
         {"func_8008074C()", "func_80001050()", "func_8005A570(0,8000)", "func_80002FE0()",
          "func_80002AD8(800B8E7C)", "func_80002AD8(800B8E10)", "func_80002AD8(800B8E34)",
          "func_80002AD8(800B8E58)", "func_80002AD8(800B90AC)"},
         15},
    };
    for (const Case& k : cases) {
        fakes().reset();
        for (const auto& [name, values] : k.script) {
            // Results are queued in order, so the five calls of func_80002AD8 in "full reset"
            // receive 11, 12, 13, 14 and 15 in turn.
            for (uint32_t v : values) fakes().results[name].push_back(v);
        }
        const uint32_t v0 = c.call(k.func, k.args);
        const std::vector<std::string> t = trace();
        EXPECT_EQ(t, k.expect) << k.what;
        if (k.v0 != 0) {
            EXPECT_EQ(v0, k.v0) << k.what;
        }
    }
    // These halfwords are left by "full reset", so no later case may write over them. The first
    // four results are stored; the fifth, 15, was checked above as the return value.
    EXPECT_EQ(m.hu(0x80169BD2), 11);
    EXPECT_EQ(m.hu(0x80169BE2), 12);
    EXPECT_EQ(m.hu(0x80169BEC), 13);
    EXPECT_EQ(m.hu(0x80169BF8), 14);
}

TEST_F(Services, MissingKindStopsTheGame) {
    c.prepare({0x31});
    EXPECT_THROW(func_8006CA1C(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8005A614", "func_80082B24"}));
    EXPECT_EQ(fakes().calls[1].a[0], 4u);
}

TEST_F(Services, CameraProcessTakesItsWordSignExtended) {
    const uint32_t cam = process_record(9);
    fakes().script("func_8005A380", {cam});
    // Only the low halfword of the argument counts: 0x1FFF0 is cut to 0xFFF0, which is -16 as a
    // signed halfword and is stored as 0xFFFFFFF0.
    c.call(func_8006E0B4, {0x1FFF0});
    EXPECT_EQ(fakes().calls.back().a[1], 0x8000AF50u);
    EXPECT_EQ(m.w(cam + proc::kAnim), 0xFFFFFFF0u);
}

TEST_F(Services, ParkingSleepsForeverWithItsWaitTag) {
    struct Case {
        zrv_func_t* func;
        uint32_t sleep;
        uint16_t tag;
        uint16_t tag_awake;
    };
    for (const Case& k : {Case{func_8006D628, 64, 15, 0}, Case{func_8006DAAC, 4096, 23, 23}}) {
        fakes().reset();
        // The service loops without end, so the budget has to stop it. For a sleep of 64 the
        // budget is 320: five sleeps use it up and the sixth exceeds it. The callback has run by
        // then, hence six tags.
        fakes().tick_budget = 5 * k.sleep;
        std::vector<uint16_t> tags;
        fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { tags.push_back(m.hu(running + proc::kWaitTag)); });
        c.prepare();
        EXPECT_THROW(k.func(m.rdram(), &c.ctx()), TickBudgetExceeded);
        EXPECT_EQ(tags, std::vector<uint16_t>(6, k.tag));
        for (const FakeCall& f : fakes().calls) {
            EXPECT_EQ(f.a[0], k.sleep);
        }
    }
}

TEST_F(Services, HeldSettingAndFlagWaits) {
    const uint32_t setting = 0x802575F0;
    m.hu(setting) = 2;
    // The setting can only be seen at its held value of 9 from inside the sleep; after the call it
    // must be back at the 2 it had before.
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { EXPECT_EQ(m.hu(setting), 9); });
    c.call(func_8006C810);
    EXPECT_EQ(m.hu(setting), 2);
    ASSERT_EQ(fakes().calls.size(), 1u);
    EXPECT_EQ(fakes().calls[0].a[0], 3u);

    c.call(func_8006C7FC);
    EXPECT_EQ(m.hu(0x802575E4), 3);

    fakes().reset();
    int ticks = 0;
    fakes().on("func_8000E184", [&](uint8_t*, zrv_context*) {
        // The flag goes up inside the third call, so the wait makes three rounds of sleep and
        // func_8000E184 and then leaves. The trace below also shows that the flag is looked at
        // after func_8000E184, not between the sleep and that call.
        if (++ticks == 3) {
            m.hu(0x802575EC) = 1;
        }
    });
    c.call(func_8006CEFC);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8000FAC0", "func_8005A88C", "func_8000E184",
                                                         "func_8005A88C", "func_8000E184", "func_8005A88C",
                                                         "func_8000E184"}));
}

TEST_F(Services, RetraceWaitReturnsAfterTwoChanges) {
    for (int per_tick : {1, 1000}) {
        // The counter also sets the phase of the next tick, so a remainder from the round before
        // would bring the first tick early.
        g_yields = 0;
        g_yields_per_tick = per_tick;
        m.hu(addr::kPassTicks) = 0xFFFF;  // wraps on the way
        c.call(func_8006DF44);
        // From 0xFFFF the first change gives 0 and the second gives 1, so the wait has to test for
        // a different value, not a greater one.
        EXPECT_EQ(m.hu(addr::kPassTicks), 1);
        EXPECT_EQ(g_yields, 2 * per_tick);
    }
}

TEST_F(Services, TimeStampsByObjectId) {
    const uint32_t stamps = 0x80300000, object = 0x80300100;
    struct Case {
        uint16_t id, slot0, slot1, clock, expect;
    };
    // A slot of zero counts as never stamped and gives 1920. Otherwise the age is the clock minus
    // the slot in 16 bits: 0x10 - 0xFFF0 wraps to 0x20. Id 2 reads slot 1 and so ignores the 100
    // in slot 0, while id 3 reads slot 0 and gets 500 - 100 = 400.
    const Case ages[] = {
        {1, 0, 0, 500, 1920}, {1, 500, 0, 500, 0}, {1, 0xFFF0, 0, 0x10, 0x20},
        {2, 100, 0, 500, 1920}, {2, 0, 100, 500, 400}, {3, 100, 300, 500, 400},
    };
    for (const Case& k : ages) {
        m.hu(object + obj::kId) = k.id;
        m.hu(stamps) = k.slot0;
        m.hu(stamps + 2) = k.slot1;
        m.hu(addr::kGameClock) = k.clock;
        EXPECT_EQ(c.call(func_8006D7E0, {stamps, object}), k.expect) << k.id << " " << k.slot0 << " " << k.slot1;
    }
    // Stamping: id 1 into slot 0, any other into slot 1 (id 3 is measured
    // from slot 0 all the same).
    for (uint16_t id : {1, 2, 3}) {
        // One word write clears both halfword slots, so the slot that must stay untouched can be
        // told by its zero.
        m.w(stamps) = 0;
        m.hu(object + obj::kId) = id;
        m.hu(addr::kGameClock) = 777;
        c.call(func_8006D010, {stamps, object});
        EXPECT_EQ(m.hu(stamps), id == 1 ? 777 : 0);
        EXPECT_EQ(m.hu(stamps + 2), id == 1 ? 0 : 777);
    }
}

TEST_F(Services, ApproximateLength) {
    struct Case {
        int32_t x, y, expect;
    };
    // The expected value is the larger magnitude plus half the smaller, rounded down: (-3, 8)
    // gives 8 + 1 = 9 and (-7, -1) gives 7 + 0 = 7.
    const Case cases[] = {{-3, 8, 9}, {10, 4, 12}, {4, 4, 6}, {0, 0, 0}, {-7, -1, 7}, {-5, 5, 7}};
    for (const Case& k : cases) {
        EXPECT_EQ(int32_t(c.call(func_8006C9C0, {uint32_t(k.x), uint32_t(k.y)})), k.expect) << k.x << "," << k.y;
    }
}

}  // namespace
