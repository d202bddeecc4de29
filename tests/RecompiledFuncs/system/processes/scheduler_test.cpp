// The process scheduler's guest-memory effects and calls, with the host's
// process hooks as recording fakes: pool set-up, creation and exhaustion,
// freeing, kind selection, ending, the pass under the freeze level, sleep
// and the tick step.
#include <gtest/gtest.h>

#include <map>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Checks what the scheduler's functions do to guest memory and which hooks they call, while faked
// hooks keep any process body from running. The Scheduler fixture sets the pool up anew before
// each test and offers short ways to create processes, read both lists and choose the current
// record. Pass builds on it and lets the fake switch act as a process that runs and goes back to
// sleep. Functions that do not return are called directly after prepare() and end in a GuestExit.
ZRV_FAKE(process_save)
ZRV_FAKE(process_switch)
ZRV_FAKE_NORETURN(process_end_and_switch)
ZRV_FAKE_NORETURN(func_80082B24)

namespace {
// Filled by the hook below and cleared in SetUp, so a test sees only the points that it reached
// itself.
std::vector<std::string> g_trace_points;
bool g_online = false;
}  // namespace

extern "C" void trace_point(const char* name) {
    g_trace_points.push_back(name);
}
extern "C" void online_mark_session(uint8_t* rdram) {
    if (g_online) {
        // While online, the tick count of a pass is set to 1 whatever it was, and the tick step
        // then adds that 1.
        zrv::mem_hu(rdram, addr::kPassTicks) = 1;
    }
}

namespace {

class Scheduler : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_trace_points.clear();
        g_online = false;
        // Set before the first creation, because each new record gets this word as its gp.
        m.w(addr::kSchedulerGp) = 0x80123450;
        c.call(func_8005A2C0);
        // Set-up itself calls process_save. Resetting again drops that call, so tests can count
        // their own calls from zero.
        fakes().reset();
    }

    uint32_t create(uint32_t kind, uint32_t entry = 0x80400000) { return c.call(func_8005A380, {kind, entry}); }
    std::vector<uint32_t> active() const { return m.list(addr::kProcessListHead); }
    std::vector<uint32_t> free_list() const { return m.list(addr::kProcessFreeList); }
    // Makes a record the running one without a pass, which is enough for the functions that look
    // only at the current record.
    void set_current(uint32_t r) { m.w(addr::kProcessCurrent) = r; }

    GameMemory m;
    Caller c{m};
};

TEST_F(Scheduler, SetUpPutsEveryRecordOnTheFreeList) {
    fakes().reset();
    m.w(addr::kProcessListHead) = 0x80200000;  // stale
    c.call(func_8005A2C0);
    EXPECT_EQ(m.w(addr::kProcessFreeList), 0x8012D328u);
    const std::vector<uint32_t> free = free_list();
    ASSERT_EQ(free.size(), 115u);
    for (uint32_t i = 0; i < 115; ++i) {
        EXPECT_EQ(free[i], process_record(i));
    }
    // The first word of a record is its link, and a zero link ends the list.
    EXPECT_EQ(m.w(process_record(114)), 0u);
    EXPECT_TRUE(active().empty());
    // The head record as current means that no process is running.
    EXPECT_EQ(m.w(addr::kProcessCurrent), 0x8014C324u);
    // Set-up saves registers once, into the scheduler's own block.
    ASSERT_EQ(fakes().calls_of("process_save").size(), 1u);
    EXPECT_EQ(fakes().calls[0].a[0], addr::kSchedulerBlock);
}

TEST_F(Scheduler, NewRecordStartsAtItsEntryWithTheSchedulersGp) {
    // Record 0 is at the head of the free list, so the test knows which record comes next and can
    // plant values in it beforehand.
    const uint32_t rec = process_record(0);
    m.w(rec + proc::kBlock + 16) = 0x5555;  // s0 word of an earlier use
    m.w(rec + 0x3A0) = 0x7777;              // process-local data
    // No process runs here, so the head record takes the creator's part, and its four words are
    // expected in the new record.
    m.w(0x8014C324 + proc::kOwner) = 0x80111111;  // the head record's words
    m.w(0x8014C324 + proc::kAnim) = 0x80222222;
    m.w(0x8014C324 + proc::kWord440) = 0x80333333;
    m.w(0x8014C324 + proc::kWord444) = 0x80444444;
    // The kind is stored in 16 bits, which turns 0x12345 into 0x2345.
    EXPECT_EQ(create(0x12345, 0x80401000), rec);
    EXPECT_EQ(m.hu(rec + proc::kKind), 0x2345);
    EXPECT_EQ(m.hu(rec + proc::kWait), 1);
    EXPECT_EQ(m.w(rec + proc::kGuard), 0x12345678u);
    const ProcessBlock b = read_block(m, rec);
    EXPECT_EQ(b.ra, 0x80401000u);
    EXPECT_EQ(b.sp, rec + 0x3A0);
    EXPECT_EQ(b.fp, rec + 0x3A0);
    EXPECT_EQ(b.gp, 0x80123450u);
    // Creation does not wipe the record: a register word that it does not set, and the
    // process-local data, keep what an earlier use left there.
    EXPECT_EQ(b.s[0], 0x5555u);
    EXPECT_EQ(m.w(rec + 0x3A0), 0x7777u);
    for (uint32_t off : {proc::kBusy, proc::kFlag, proc::kWaitTag}) {
        EXPECT_EQ(m.hu(rec + off), 0) << off;
    }
    EXPECT_EQ(m.w(rec + proc::kAttached), 0u);
    EXPECT_EQ(m.w(rec + proc::kZero38), 0u);
    EXPECT_EQ(m.w(rec + proc::kOwner), 0x80111111u);
    EXPECT_EQ(m.w(rec + proc::kAnim), 0x80222222u);
    EXPECT_EQ(m.w(rec + proc::kWord440), 0x80333333u);
    EXPECT_EQ(m.w(rec + proc::kWord444), 0x80444444u);
}

TEST_F(Scheduler, CreationPlacesTheRecordBehindTheRunningProcess) {
    const uint32_t a = create(1), b = create(2), cc = create(3);
    EXPECT_EQ(active(), (std::vector<uint32_t>{cc, b, a}));  // none runs: at the front
    set_current(b);
    m.w(b + proc::kOwner) = 0x80999999;
    const uint32_t d = create(4);
    EXPECT_EQ(active(), (std::vector<uint32_t>{cc, b, d, a}));
    // The owner word now comes from b, the running process, not from the head record.
    EXPECT_EQ(m.w(d + proc::kOwner), 0x80999999u);
}

TEST_F(Scheduler, The116thCreationFailsByKind) {
    for (uint32_t i = 0; i < 115; ++i) {
        create(1);
    }
    EXPECT_EQ(m.w(addr::kProcessFreeList), 0u);
    struct Case {
        uint32_t kind;
        bool returns_zero;
    };
    // Only 0x201, 0x113 and 0x114 get a zero back; any other kind here stops the game with code
    // 16. 0x70201 is among the quiet ones because its low 16 bits are 0x201.
    const Case cases[] = {{0x201, true}, {0x113, true}, {0x114, true}, {0x70201, true},
                          {0x200, false}, {0x115, false}, {0x401, false}, {0, false}};
    for (const Case& k : cases) {
        fakes().reset();
        const std::vector<uint32_t> before = active();
        if (k.returns_zero) {
            EXPECT_EQ(create(k.kind), 0u) << std::hex << k.kind;
            EXPECT_TRUE(fakes().calls.empty());
        } else {
            c.prepare({k.kind, 0x80400000});
            EXPECT_THROW(func_8005A380(m.rdram(), &c.ctx()), GuestExit) << std::hex << k.kind;
            ASSERT_EQ(fakes().calls_of("func_80082B24").size(), 1u);
            EXPECT_EQ(fakes().calls[0].a[0], 16u);
        }
        // A creation that fails either way leaves the active list as it was.
        EXPECT_EQ(active(), before);
    }
}

TEST_F(Scheduler, FreeingOneProcessIgnoresWhatIsNotActive) {
    const uint32_t a = create(1), b = create(2), cc = create(3);
    set_current(cc);
    const uint32_t stranger = process_record(50);  // still free
    // A null address, the running process and a record that is still free are all ignored. Linking
    // a free record in a second time would corrupt the free list.
    for (uint32_t r : {0u, cc, stranger}) {
        c.call(func_8005A488, {r});
        EXPECT_EQ(active(), (std::vector<uint32_t>{cc, b, a})) << std::hex << r;
    }
    c.call(func_8005A488, {b});
    EXPECT_EQ(active(), (std::vector<uint32_t>{cc, a}));
    EXPECT_EQ(m.w(addr::kProcessFreeList), b);  // the next one handed out
    // The two counts cover the whole pool: 2 active and 113 free make 115.
    EXPECT_EQ(c.call(func_8005A4F8), 2u);
    EXPECT_EQ(c.call(func_8005A534), 113u);
    EXPECT_EQ(create(9), b);
}

TEST_F(Scheduler, KindSelectionUnderAMaskSparesTheRunningProcess) {
    // Active order: 0x0205, 0x0101, 0x0102, 0x0300, 0x0103 (running), 0x0104.
    const uint32_t r6 = create(0x104), r5 = create(0x103), r4 = create(0x300), r3 = create(0x102),
                   r2 = create(0x101), r1 = create(0x205);
    set_current(r5);
    // Under 0xFF00 only the high byte counts. The search skips 0x0205 and stops at 0x0101, the
    // first match in list order.
    EXPECT_EQ(c.call(func_8005A614, {0x100, 0xFF00}), r2);
    EXPECT_EQ(c.call(func_8005A614, {0x103, 0xFFFF}), 0u);  // only the running one matches
    EXPECT_EQ(c.call(func_8005A614, {0x0300, 0xFFFF}), r4);
    // The low byte FF is masked away, so every 0x01xx process goes except r5, which is running.
    // 0x0205 and 0x0300 differ in the high byte and stay.
    c.call(func_8005A570, {0x1FF, 0xFF00});
    EXPECT_EQ(active(), (std::vector<uint32_t>{r1, r4, r5}));
    EXPECT_EQ(free_list().front(), r6);  // freed in list order, last freed first
    EXPECT_EQ(free_list()[1], r3);
    EXPECT_EQ(free_list()[2], r2);
    c.call(func_8005A570, {0, 0});  // mask 0: everything but the running one
    EXPECT_EQ(active(), (std::vector<uint32_t>{r5}));
}

TEST_F(Scheduler, EndingUnlinksTheProcessAndSwitchesToTheScheduler) {
    const uint32_t a = create(1), b = create(2), cc = create(3);
    set_current(b);
    c.prepare();
    EXPECT_THROW(func_8005A69C(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(active(), (std::vector<uint32_t>{cc, a}));
    EXPECT_EQ(m.w(addr::kProcessCurrent), cc);  // the pass goes on with a
    EXPECT_EQ(m.w(addr::kProcessFreeList), b);
    ASSERT_EQ(fakes().calls.size(), 1u);
    EXPECT_EQ(fakes().calls[0].name, "process_end_and_switch");
    // Control goes to the registers saved in the scheduler's block; the ended process has nothing
    // left to save.
    EXPECT_EQ(fakes().calls[0].a[0], addr::kSchedulerBlock);

    // The first of the list ends with the head record as predecessor.
    set_current(cc);
    c.prepare();
    EXPECT_THROW(func_8005A69C(m.rdram(), &c.ctx()), GuestExit);
    EXPECT_EQ(m.w(addr::kProcessCurrent), addr::kProcessListHead);
    EXPECT_EQ(active(), (std::vector<uint32_t>{a}));
}

// Ending, or sleeping, with no process running would save registers over
// the free list's head and the scheduler's block: the game stops instead.
TEST_F(Scheduler, EndingOrSleepingWithNoProcessRunningStopsTheGame) {
    const uint32_t a = create(1);
    // Ending and sleeping must both refuse in the same way, with the same message and code 4.
    for (zrv_func_t* f : {func_8005A69C, func_8005A88C}) {
        fakes().reset();
        testing::internal::CaptureStderr();
        c.prepare({3});
        EXPECT_THROW(f(m.rdram(), &c.ctx()), GuestExit);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("no process is running"), std::string::npos) << err;
        // This is the only call, so no hook was reached, and the checks after it show that neither
        // list nor the current record was touched before the stop.
        ASSERT_EQ(fakes().names(), (std::vector<std::string>{"func_80082B24"}));
        EXPECT_EQ(fakes().calls[0].a[0], 4u);
        EXPECT_EQ(active(), (std::vector<uint32_t>{a}));
        EXPECT_EQ(free_list().size(), 114u);
        EXPECT_EQ(m.w(addr::kProcessCurrent), addr::kProcessListHead);
    }
}

TEST_F(Scheduler, SleepStoresTheWaitAndSwitchesFromItsOwnFrame) {
    const uint32_t a = create(1);
    set_current(a);
    m.hu(a + proc::kBusy) = 7;
    uint32_t sp_at_switch = 0;
    // The stack pointer has to be read inside the switch, because the frame is gone again once the
    // call has returned.
    fakes().on("process_switch", [&](uint8_t*, zrv_context* ctx) { sp_at_switch = uint32_t(ctx->r29); });
    c.call(func_8005A88C, {0x10003});
    // The wait keeps 16 bits, so 0x10003 becomes 3.
    EXPECT_EQ(m.hu(a + proc::kWait), 3);
    EXPECT_EQ(m.hu(a + proc::kBusy), 0);
    ASSERT_EQ(fakes().calls.size(), 1u);
    // The first argument is the block to switch to and the second the one being left, which begins
    // 8 bytes into the record.
    EXPECT_EQ(fakes().calls[0].a[0], addr::kSchedulerBlock);
    EXPECT_EQ(fakes().calls[0].a[1], a + 8);
    EXPECT_LT(sp_at_switch, Caller::kFrameSp);
    // The frame must be a multiple of 8 bytes, or the stack would lose its alignment.
    EXPECT_EQ((Caller::kFrameSp - sp_at_switch) % 8, 0u);
}

// The pass, with each process "running" as the fake switch: it sleeps for
// the passes its test gives (or ends, moving current back as the end does).
class Pass : public Scheduler {
protected:
    void SetUp() override {
        Scheduler::SetUp();
        // Installed after the base set-up, whose resets would otherwise remove it.
        fakes().on("process_switch", [this](uint8_t* rdram, zrv_context* ctx) {
            const uint32_t rec = uint32_t(ctx->r4) - 8;
            ran.push_back(rec);
            EXPECT_EQ(uint32_t(ctx->r5), addr::kSchedulerBlock);
            EXPECT_EQ(m.w(addr::kProcessCurrent), rec);
            auto it = sleep_for.find(rec);
            // A process that ran has to leave a new wait behind. The countdown has taken the old
            // one to 0, and without this it would wrap to 0xFFFF in the next pass.
            m.hu(rec + proc::kWait) = it == sleep_for.end() ? 1 : it->second;
        });
    }
    std::vector<uint32_t> run_pass() {
        // The list is emptied first, so the result holds this pass alone.
        ran.clear();
        c.call(func_8005A758);
        return ran;
    }
    std::vector<uint32_t> ran;
    std::map<uint32_t, uint16_t> sleep_for;
};

TEST_F(Pass, EmptyListRunsOnlyTheTickStep) {
    // The tick step moves the 4 ticks into the cycle, 10 + 4 = 14, and clears the count for the
    // next pass.
    m.hu(addr::kPassTicks) = 4;
    m.hu(addr::kTickCycle) = 10;
    EXPECT_TRUE(run_pass().empty());
    EXPECT_EQ(m.hu(addr::kPassTicks), 0);
    EXPECT_EQ(m.hu(addr::kTickCycle), 14);
    EXPECT_EQ(g_trace_points, (std::vector<std::string>{"process scheduler"}));
    EXPECT_EQ(m.w(addr::kProcessCurrent), addr::kProcessListHead);
}

TEST_F(Pass, SleepsOfDifferentLengthsAndTheLastRecordStaysCurrent) {
    const uint32_t a = create(1), b = create(2);  // list: b, a
    sleep_for[a] = 3;
    sleep_for[b] = 1;
    std::vector<std::vector<uint32_t>> runs;
    for (int i = 0; i < 7; ++i) {
        runs.push_back(run_pass());
    }
    // b has a wait of 1 and runs in every pass; a has a wait of 3 and runs in passes 1, 4 and 7.
    const std::vector<std::vector<uint32_t>> expect = {{b, a}, {b}, {b}, {b, a}, {b}, {b}, {b, a}};
    EXPECT_EQ(runs, expect);
    EXPECT_EQ(m.w(addr::kProcessCurrent), a);
    const uint32_t d = create(3);  // created before the main loop resets current: appended
    EXPECT_EQ(active(), (std::vector<uint32_t>{b, a, d}));
}

TEST_F(Pass, FreezeLevelCountsDownOnlyClassFour) {
    const uint32_t a = create(0x0101), b = create(0x0402), cc = create(0x04FF);  // list: cc, b, a
    m.h(addr::kFreezeLevel) = 5;
    EXPECT_EQ(run_pass(), (std::vector<uint32_t>{cc, b}));
    EXPECT_EQ(m.hu(a + proc::kWait), 1);  // kept
    m.h(addr::kFreezeLevel) = 3;
    EXPECT_EQ(run_pass(), (std::vector<uint32_t>{cc, b}));
    m.h(addr::kFreezeLevel) = 2;
    EXPECT_EQ(run_pass(), (std::vector<uint32_t>{cc, b, a}));
    // The level is signed. Read as unsigned, -1 would be 65535 and would freeze a as well.
    m.h(addr::kFreezeLevel) = -1;
    EXPECT_EQ(run_pass(), (std::vector<uint32_t>{cc, b, a}));
}

TEST_F(Pass, AWaitOfZeroWrapsAndAnEndedProcessLetsTheRestRun) {
    const uint32_t a = create(1), b = create(2), cc = create(3);  // list: cc, b, a
    // A wait of 0 wraps to 0xFFFF at the countdown, so cc is passed over even though it is first
    // in the list.
    m.hu(cc + proc::kWait) = 0;
    fakes().on("process_switch", [this, b](uint8_t*, zrv_context* ctx) {
        const uint32_t rec = uint32_t(ctx->r4) - 8;
        ran.push_back(rec);
        m.hu(rec + proc::kWait) = 1;
        if (rec == b) {  // b ends: unlinked, current = its predecessor
            // The head now links straight to a, the record after b. Since the pass reads the link
            // of whatever is current after the switch, a is the next to run.
            m.w(addr::kProcessListHead) = m.w(b);
            m.w(addr::kProcessCurrent) = addr::kProcessListHead;
        }
    });
    EXPECT_EQ(run_pass(), (std::vector<uint32_t>{b, a}));
    EXPECT_EQ(m.hu(cc + proc::kWait), 0xFFFF);
}

TEST_F(Pass, TickCycleWrapsAtFiftySix) {
    struct Case {
        uint16_t cycle, ticks;
        bool online;
        uint16_t expect;
    };
    // The cycle runs from 0 to 55: 50 + 5 stays at 55, while 50 + 6 reaches 56 and goes back to 0.
    // Online, the hook replaces the ticks first, so 54 with 30 ticks gives 55, and 55 with 9 gives
    // 56 and thus 0.
    const Case cases[] = {{50, 6, false, 0},   {50, 5, false, 55}, {55, 1, false, 0}, {0, 0, false, 0},
                          {0xFFFF, 1, false, 0}, {54, 30, true, 55}, {55, 9, true, 0}};
    for (const Case& k : cases) {
        m.hu(addr::kTickCycle) = k.cycle;
        m.hu(addr::kPassTicks) = k.ticks;
        g_online = k.online;
        c.call(func_8005A8D8);
        EXPECT_EQ(m.hu(addr::kTickCycle), k.expect) << k.cycle << "+" << k.ticks << (k.online ? " online" : "");
    }
}

}  // namespace
