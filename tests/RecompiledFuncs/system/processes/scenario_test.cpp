// The scheduler on the host's real process fibers: processes run small
// scripts (log, sleep, end, continue as another script, create), and every
// pass is checked against a plain model of the scheduling rules: the order
// of runs, the active and free lists, and the pool's 115 records.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "hooks/hook_points.h"
#include "hooks/processes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Runs small scripts as processes under the scheduler and keeps a plain model of the same rules
// beside it. World makes each change on the guest side and in the model, runs a pass on both, and
// check() then compares the lists, the current record and the log of runs. Both sides read the
// same g_scripts, but each hands out ids from its own counter and picks records from its own free
// list, so they agree only while they see the same operations in the same order. Each scenario
// builds its World on a new thread.
ZRV_FAKE_NORETURN(func_80082B24)
extern "C" void trace_point(const char*) {}
extern "C" void online_mark_session(uint8_t*) {}

namespace {

// Sleep and End give up control; Log, Exec, Create and Loop go straight on to another step in the
// same pass. A script therefore needs a Sleep or an End on every path round a loop, or the pass
// would not finish.
enum class Op { Log, Sleep, End, Exec, Create, Loop };
struct Step {
    Op op;
    uint32_t arg = 0;   // sleep passes, script, loop target
    uint32_t kind = 0;  // of a created process
};
using Script = std::vector<Step>;

// Process-local words of a script process.
constexpr uint32_t kScriptWord = 0x3A0;
// Index of the next step, not of the one being carried out.
constexpr uint32_t kPcWord = 0x3A4;
// Written once at creation. Neither Exec nor a restart changes it, so a log entry names the same
// process whatever script it has moved on to.
constexpr uint32_t kIdWord = 0x3A8;
// Guest address under which World registers script_process; a process whose block holds it as its
// entry starts there.
constexpr uint32_t kEntry = 0x80410000;

// Guest processes and the model index this while a World runs, so a test fills it before it starts
// the thread.
std::vector<Script> g_scripts;
std::vector<uint32_t> g_log;  // ids, in order of runs
uint32_t g_next_id = 0;

// Runs its process's script from the process-local words; everything it
// keeps across a sleep is in guest memory.
ZRV_FUNC void script_process(uint8_t* rdram, zrv_context* ctx) {
    for (;;) {
        // The record is looked up again for every step, so nothing about the process is carried in
        // a C++ local from one step to the next.
        ctx->r16 = MEM_W(0, addr::kProcessCurrent);
        ctx->r8 = MEM_W(kPcWord, ctx->r16);
        const Step& s = g_scripts[MEM_W(kScriptWord, ctx->r16)][ctx->r8];
        // The position moves on before the step acts. A process asleep in step 2 already has 3
        // stored and goes on there, and Loop and Exec can simply write their own target over it.
        MEM_W(kPcWord, ctx->r16) = ADD32(ctx->r8, 1);
        switch (s.op) {
            case Op::Log:
                g_log.push_back(MEM_W(kIdWord, ctx->r16));
                break;
            case Op::Sleep:
                // The scheduler keeps the wait in 16 bits and counts it down before testing it, so
                // 1 means the next pass and 0 means 65536 passes.
                ctx->r4 = s.arg;
                func_8005A88C(rdram, ctx);
                break;
            case Op::End:
                func_8005A69C(rdram, ctx);
                return;
            case Op::Exec:
                MEM_W(kScriptWord, ctx->r16) = S32(s.arg);
                MEM_W(kPcWord, ctx->r16) = 0;
                // The entry, sp and fp words get the values of a fresh start. The stack begins at
                // 0x3A0 and grows down, which leaves the script words from 0x3A0 upwards alone.
                MEM_W(proc::kBlock + 0, ctx->r16) = S32(kEntry);
                MEM_W(proc::kBlock + 4, ctx->r16) = ADD32(ctx->r16, 0x3A0);
                MEM_W(proc::kBlock + 8, ctx->r16) = ADD32(ctx->r16, 0x3A0);
                // The register block lies 8 bytes into the record, and the block is what the hook
                // takes.
                ctx->r4 = ADD32(ctx->r16, 8);
                process_exec(rdram, ctx);
                return;
            case Op::Create:
                ctx->r4 = s.kind;
                ctx->r5 = S32(kEntry);
                func_8005A380(rdram, ctx);
                // Zero means that the pool is exhausted and the kind is one of those that may
                // fail. The script then just goes on to its next step.
                if (ctx->r2 != 0) {
                    MEM_W(kScriptWord, ctx->r2) = S32(s.arg);
                    MEM_W(kPcWord, ctx->r2) = 0;
                    // An id is used up only when the creation succeeded, as in Model::create;
                    // otherwise every later id would differ between the two sides.
                    MEM_W(kIdWord, ctx->r2) = S32(g_next_id++);
                }
                break;
            case Op::Loop:
                MEM_W(kPcWord, ctx->r16) = S32(s.arg);
                break;
        }
    }
}

// The scheduling rules in plain form, over record indices.
struct Model {
    struct Rec {
        uint16_t kind = 0, wait = 0;
        uint32_t script = 0, pc = 0, id = 0;
    };
    // Entry i stands for process_record(i), which lets World translate between indices and guest
    // addresses.
    Rec recs[115];
    std::vector<int> active;
    std::deque<int> free;  // front = head
    int current = -1;      // -1: the head record (none runs)
    int16_t freeze = 0;
    std::vector<uint32_t> log;
    uint32_t next_id = 0;

    // Record 0 is at the head after set-up, so the first creation takes it.
    Model() {
        for (int i = 0; i < 115; ++i) {
            free.push_back(i);
        }
    }
    // Bits outside the mask do not count. Kind 0x0102 matches 0x01FF under 0xFF00, because the two
    // differ only in the low byte; a mask of 0 matches every kind.
    static bool matches(uint16_t kind, uint32_t k, uint32_t m) { return ((kind ^ k) & m & 0xFFFF) == 0; }
    // Gives active.size() for a record that is not active, which free_one uses as its membership
    // test. create() adds one to the result, so current has to be -1 or an active record.
    size_t index_of(int r) const { return size_t(std::find(active.begin(), active.end(), r) - active.begin()); }
    int predecessor(int r) const {
        const size_t i = index_of(r);
        return i == 0 ? -1 : active[i - 1];
    }
    // Freed records go to the front, so the last one freed is the next one handed out.
    void push_free(int r) {
        active.erase(active.begin() + long(index_of(r)));
        free.push_front(r);
    }
    // v0 of the creation; -1 for none.
    int create(uint16_t kind, uint32_t script) {
        if (free.empty()) {
            return -1;
        }
        const int r = free.front();
        free.pop_front();
        // With list C, B, A and B running, the new record D gives C, B, D, A. With none running it
        // goes to the front.
        active.insert(current == -1 ? active.begin() : active.begin() + long(index_of(current)) + 1, r);
        // A wait of 1 reaches zero at the next countdown, so a record placed behind its running
        // creator still runs in the same pass.
        recs[r] = Rec{kind, 1, script, 0, next_id++};
        return r;
    }
    // Record -1, the running process and a record that is already free are passed over without
    // effect.
    void free_one(int r) {
        if (r >= 0 && r != current && index_of(r) < active.size()) {
            push_free(r);
        }
    }
    void free_kind(uint32_t k, uint32_t m) {
        // Matches are collected first because push_free erases from active, which would upset the
        // loop over it. Freeing them in list order leaves the last match at the head of the free
        // list, and later creations depend on that order.
        std::vector<int> doomed;
        for (int r : active) {
            if (matches(recs[r].kind, k, m) && r != current) {
                doomed.push_back(r);
            }
        }
        for (int r : doomed) {
            push_free(r);
        }
    }
    int find_kind(uint32_t k, uint32_t m) const {
        for (int r : active) {
            if (matches(recs[r].kind, k, m) && r != current) {
                return r;
            }
        }
        return -1;
    }
    void run(int r) {
        for (;;) {
            // The reference stays good across a creation, since recs is a fixed array and a new
            // process takes a free record, not this one.
            Rec& p = recs[r];
            const Step& s = g_scripts[p.script][p.pc++];
            switch (s.op) {
                case Op::Log: log.push_back(p.id); break;
                case Op::Sleep: p.wait = uint16_t(s.arg); return;
                case Op::End:
                    // The predecessor has to be found while the record is still in the list.
                    // Moving current back to it makes the pass go on with the record that followed
                    // the ended one.
                    current = predecessor(r);
                    push_free(r);
                    return;
                case Op::Exec: p.script = s.arg; p.pc = 0; break;
                case Op::Create: {
                    const int saved = current;
                    current = r;
                    create(uint16_t(s.kind), s.arg);
                    current = saved;
                    break;
                }
                case Op::Loop: p.pc = s.arg; break;
            }
        }
    }
    void pass() {
        current = -1;
        if (active.empty()) {
            return;
        }
        const bool frozen = freeze >= 3;
        // Current is -1 up to here, and stays so when the list is empty.
        current = active.front();
        for (;;) {
            Rec& p = recs[current];
            // At freeze level 3 or more only kinds 0x04xx count down. The others keep their wait
            // and go on from it once the level drops.
            if (!frozen || (p.kind & 0xFF00) == 0x0400) {
                // The countdown comes before the test: a wait of 1 runs now, while a wait of 0
                // wraps to 65535 and does not.
                p.wait = uint16_t(p.wait - 1);
                if (p.wait == 0) {
                    run(current);
                }
            }
            // The next record is worked out after the run, because the run may have put new
            // records behind current or moved current back. When the front process has ended,
            // current is -1 and the pass takes the new front.
            const size_t next = current == -1 ? 0 : index_of(current) + 1;
            // Leaving here keeps current at the last record, so a creation after the pass is
            // appended to the list until something resets current.
            if (next >= active.size()) {
                break;
            }
            current = active[next];
        }
    }
};

// The guest side: memory, the scheduler's thread context and the driver's
// calls, all on one fresh host thread (fibers belong to their thread).
class World {
public:
    World() {
        zrv::overlays::add_loaded_function(int32_t(kEntry), script_process);
        // The log and the id counter are shared by all tests and have to start empty, as they do
        // in a new Model.
        g_log.clear();
        g_next_id = 0;
        m.w(addr::kSchedulerGp) = 0x80123450;
        // Puts all 115 records on the free list, the state in which a Model begins.
        c.call(func_8005A2C0);
    }

    // Index -1 stands for the list's head record, which is what current holds when no process
    // runs; index() is the inverse.
    uint32_t rec(int i) const { return i < 0 ? addr::kProcessListHead : process_record(uint32_t(i)); }
    static int index(uint32_t record) {
        return record == addr::kProcessListHead ? -1 : int((record - addr::kProcessPool) / addr::kProcessSize);
    }

    void create(Model& model, uint16_t kind, uint32_t script) {
        const uint32_t r = c.call(func_8005A380, {kind, kEntry});
        const int expect = model.create(kind, script);
        // A mismatch leaves the function here, before the script words are written through r.
        // Callers see to it that a record is free, as r must not be zero below.
        ASSERT_EQ(r, expect < 0 ? 0 : rec(expect));
        m.w(r + kScriptWord) = script;
        m.w(r + kPcWord) = 0;
        m.w(r + kIdWord) = g_next_id++;
    }
    // What the game's restart routine does to a process's block.
    void restart(Model& model, int i, uint32_t script) {
        const uint32_t r = rec(i);
        // A wait of 1 cuts a longer sleep short, so the process starts its new script in the next
        // pass in which its kind counts down.
        m.hu(r + proc::kWait) = 1;
        m.w(r + proc::kBlock + 0) = kEntry;
        m.w(r + proc::kBlock + 4) = r + 0x3A0;
        m.w(r + proc::kBlock + 8) = r + 0x3A0;
        m.w(r + kScriptWord) = script;
        m.w(r + kPcWord) = 0;
        model.recs[i].wait = 1;
        model.recs[i].script = script;
        model.recs[i].pc = 0;
    }
    void pass(Model& model) {
        // The freeze level has to be in guest memory before the pass, so that both sides run under
        // the same one.
        m.h(addr::kFreezeLevel) = model.freeze;
        c.call(func_8005A758);
        model.pass();
    }

    // Every record in exactly one list, both lists as the model has them.
    void check(const Model& model, const std::string& where) {
        std::vector<uint32_t> act = m.list(addr::kProcessListHead, 200), fr = m.list(addr::kProcessFreeList, 200);
        std::vector<uint32_t> expect_act, expect_free;
        for (int r : model.active) {
            expect_act.push_back(rec(r));
        }
        for (int r : model.free) {
            expect_free.push_back(rec(r));
        }
        ASSERT_EQ(act, expect_act) << where;
        ASSERT_EQ(fr, expect_free) << where;
        // Sorted by address, the two lists together must be records 0 to 114. A record that was
        // lost or linked twice shows up even if the total is still 115.
        std::vector<uint32_t> all = act;
        all.insert(all.end(), fr.begin(), fr.end());
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), 115u) << where;
        for (uint32_t i = 0; i < 115; ++i) {
            ASSERT_EQ(all[i], process_record(i)) << where;
        }
        ASSERT_EQ(index(m.w(addr::kProcessCurrent)), model.current) << where;
        ASSERT_EQ(g_log, model.log) << where;
        ASSERT_EQ(hooks::processes::process_stats().finished, 0u) << where;
    }

    GameMemory m;
    Caller c{m};
};

void on_thread(const std::function<void()>& body) {
    // Joining at once keeps whatever the body captured by reference alive, and lets only one World
    // use the shared log and scripts at a time.
    std::thread(body).join();
}

std::string ids(const std::vector<uint32_t>& log, size_t from) {
    std::string s;
    for (size_t i = from; i < log.size(); ++i) {
        s += (s.empty() ? "" : " ") + std::to_string(log[i]);
    }
    return s;
}

TEST(SchedulerOnFibers, ThreeProcessesWithSleepsAnEndAndRestarts) {
    // In pass 2 only C and D have slept long enough, giving "2 3". In pass 3 C moves on to script
    // 4 and logs there at once, then A and D follow, giving "2 0 3". A loops back to step 3, past
    // its Create, so D is made only once.
    g_scripts = {
        /*0 A*/ {{Op::Log}, {Op::Create, 3, 0x0104}, {Op::Sleep, 2}, {Op::Log}, {Op::Sleep, 2}, {Op::Loop, 3}},
        /*1 B*/ {{Op::Log}, {Op::Sleep, 3}, {Op::Log}, {Op::Sleep, 3}, {Op::Log}, {Op::Sleep, 3}, {Op::Log}, {Op::End}},
        /*2 C*/ {{Op::Log}, {Op::Sleep, 1}, {Op::Log}, {Op::Sleep, 1}, {Op::Exec, 4}},
        /*3 D*/ {{Op::Log}, {Op::Sleep, 1}, {Op::Log}, {Op::Sleep, 1}, {Op::Log}, {Op::End}},
        /*4 C2*/ {{Op::Log}, {Op::Sleep, 5}, {Op::Loop, 0}},
        /*5 A2*/ {{Op::Log}, {Op::Log}, {Op::Sleep, 7}, {Op::Loop, 0}},
    };
    on_thread([] {
        World w;
        Model model;
        w.create(model, 0x0401, 0);  // A, id 0
        w.create(model, 0x0102, 1);  // B, id 1
        w.create(model, 0x0203, 2);  // C, id 2; list C, B, A
        std::vector<std::string> first;
        for (int pass = 1; pass <= 300; ++pass) {
            const size_t before = g_log.size();
            if (pass == 100) {
                w.restart(model, World::index(w.rec(0)), 5);  // A restarted at A2 while asleep
            }
            if (pass == 150) {
                // For passes 150 to 169 only A, of kind 0x0401, goes on; C keeps its wait.
                model.freeze = 5;
            }
            if (pass == 170) {
                model.freeze = 0;
            }
            if (pass == 200) {
                // The pass before left current at the last record, which would put the new process
                // at the end. Both sides are set back to the head first.
                w.m.w(addr::kProcessCurrent) = addr::kProcessListHead;
                model.current = -1;
                w.create(model, 0x0102, 1);  // B again, at the front
            }
            w.pass(model);
            if (pass <= 3) {
                first.push_back(ids(g_log, before));
            }
            w.check(model, "pass " + std::to_string(pass));
            // A failed assertion only leaves check(), so the loop has to stop by itself.
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
        // Created from the main loop: at the front; D right behind its
        // creator A, running in the same pass; C continues as C2 at once.
        EXPECT_EQ(first, (std::vector<std::string>{"2 1 0 3", "2 3", "2 0 3"}));
        EXPECT_EQ(model.active.size(), 2u);  // C2 and A2; B and the second B have ended
        EXPECT_GE(g_log.size(), 150u);
    });
}

TEST(SchedulerOnFibers, ASleepOfZeroWaits65536Passes) {
    g_scripts = {{{Op::Log}, {Op::Sleep, 0}, {Op::Loop, 0}}};
    on_thread([] {
        World w;
        Model model;
        w.create(model, 1, 0);
        std::vector<int> ran_at;
        // The zero becomes 65535 in pass 2 and reaches 0 another 65535 passes later, in pass
        // 65537. The upper bound of 131073 is just enough for the third run.
        for (int pass = 1; pass <= 2 * 65536 + 1; ++pass) {
            const size_t before = g_log.size();
            w.c.call(func_8005A758);
            if (g_log.size() != before) {
                ran_at.push_back(pass);
            }
        }
        EXPECT_EQ(ran_at, (std::vector<int>{1, 65537, 131073}));
    });
}

// Random scripts and random calls from the main loop between passes,
// against the model.
TEST(SchedulerOnFibers, RandomCreateEndSleepAgainstTheModel) {
#if defined(__SANITIZE_THREAD__)
    const std::vector<uint32_t> seeds = {1, 3};  // fibers are slow to make under the race detector
#else
    const std::vector<uint32_t> seeds = {1, 2, 3, 4};
#endif
    for (uint32_t seed : seeds) {
        std::mt19937 rng(seed);
        // Gives 0 to n - 1; n must not be zero.
        auto pick = [&rng](uint32_t n) { return uint32_t(rng() % n); };
        const uint16_t script_kinds[] = {0x201, 0x113, 0x114};  // these creations may fail quietly
        g_scripts.clear();
        const uint32_t num_scripts = 10;
        for (uint32_t s = 0; s < num_scripts; ++s) {
            Script script;
            bool slept = false;
            const uint32_t length = 2 + pick(6);
            for (uint32_t i = 0; i < length; ++i) {
                switch (pick(10)) {
                    case 0: case 1: case 2: script.push_back({Op::Log}); break;
                    case 3: case 4: case 5:
                        script.push_back({Op::Sleep, 1 + pick(4)});
                        slept = true;
                        break;
                    case 6: case 7:
                        script.push_back({Op::Create, pick(num_scripts), script_kinds[pick(3)]});
                        break;
                    case 8:
                        script.push_back({Op::End});
                        break;
                    case 9:
                        if (slept) {  // never before a sleep: no endless chains
                            script.push_back({Op::Exec, pick(num_scripts)});
                        }
                        break;
                }
            }
            // Every script closes with a sleep and a loop to its start, so it cannot run past its
            // last step and gives up control even if no other sleep was drawn.
            script.push_back({Op::Sleep, 1 + pick(3)});
            script.push_back({Op::Loop, 0});
            g_scripts.push_back(script);
        }
        on_thread([&] {
            World w;
            Model model;
            const uint16_t kinds[] = {0x101, 0x102, 0x401, 0x402, 0x201};
            for (int pass = 1; pass <= 400; ++pass) {
                for (uint32_t op = pick(3); op > 0; --op) {
                    switch (pick(6)) {
                        case 0: case 1:
                            if (!model.free.empty()) {
                                // Kinds such as 0x101 stop the game when no record is left, so the
                                // main loop creates only while one is free.
                                w.create(model, kinds[pick(5)], pick(num_scripts));
                            }
                            break;
                        case 2: {
                            // Covers -1 to 114. For -1 a null address is passed, since rec(-1)
                            // would be the head record; the other indices may be active, current
                            // or already free.
                            const int r = int(pick(116)) - 1;
                            w.c.call(func_8005A488, {r < 0 ? 0 : w.rec(r)});
                            model.free_one(r);
                            break;
                        }
                        case 3: {
                            // The mask takes either the whole kind or only its high byte, so 0x401
                            // under 0xFF00 selects 0x402 as well.
                            const uint32_t k = kinds[pick(5)], mask = pick(2) ? 0xFFFF : 0xFF00;
                            w.c.call(func_8005A570, {k, mask});
                            model.free_kind(k, mask);
                            break;
                        }
                        case 4: {
                            const uint32_t k = kinds[pick(5)], mask = pick(2) ? 0xFFFF : 0xFF00;
                            const int expect = model.find_kind(k, mask);
                            EXPECT_EQ(w.c.call(func_8005A614, {k, mask}), expect < 0 ? 0 : w.rec(expect));
                            break;
                        }
                        case 5:
                            // An empty list has nothing to restart, and pick(0) would divide by
                            // zero.
                            if (!model.active.empty()) {
                                w.restart(model, model.active[pick(uint32_t(model.active.size()))],
                                          pick(num_scripts));
                            }
                            break;
                    }
                }
                model.freeze = pick(10) == 0 ? 5 : 0;
                w.pass(model);
                w.check(model, "seed " + std::to_string(seed) + " pass " + std::to_string(pass));
                if (testing::Test::HasFatalFailure()) {
                    return;
                }
            }
        });
        // The return above only ends the thread's body; this one keeps the remaining seeds from
        // running after a failure.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
