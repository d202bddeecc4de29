// Bouncing and dropped pieces against fakes: launch speeds, what each
// routine leaves in the object list, the extra pieces and the scatter.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "call.h"
#include "fakes.h"
#include "object_maker.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs recompiled game routines against a block of game memory, with the functions they call
// replaced by fakes that log their arguments. A test prepares the process and object records,
// enters a routine through the Caller, then reads the call log and the memory the routine left
// behind. Routines that never return end in the no-return fake, whose name run_to_exit hands back.
// The log outlives a single run, so a test resets the fakes before it counts calls afresh. One
// test also patches machine code in place, to prove which of two routines is really entered.
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_800052A4)
ZRV_FAKE(func_800053BC)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002F678)
ZRV_FAKE(func_8002FC54)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006D870)
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8007F27C)
ZRV_FAKE(func_80080538)
ZRV_FAKE_NORETURN(func_8005A69C)

namespace {

// The two processes and the two object areas use separate slots, so a write that goes to the wrong
// record changes an address the tests can tell apart.
constexpr uint32_t kProc = addr::kProcessPool + 3 * addr::kProcessSize;
constexpr uint32_t kChild = addr::kProcessPool + 6 * addr::kProcessSize;
constexpr uint32_t kOwn = addr::kObjectPool;
constexpr uint32_t kFree = addr::kObjectPool + 10 * addr::kObjectSize;
constexpr uint32_t kScatterTable = 0x800A5C80;
constexpr uint32_t kScatterScripts = 0x800A5D08;


// 1..n as its text says; this one answers n (0 for 0).
extern "C" void func_8006E490(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006E490", rdram, ctx);
    const uint32_t n = uint32_t(ctx->r4);
    fakes().leave("func_8006E490", ctx);
    // Handing back the full argument removes the chance from the launch speeds, which lets the
    // tests compare exact numbers instead of ranges.
    ctx->r2 = sx(n);
}

class BouncingPieces : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        bursts::memory = &m;
        // The routines find their piece through the current process, whose word at +0x418 points
        // to the object. The 12 at +0x40 is an arbitrary mark that a vanishing piece must pass on
        // to func_80002C14.
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.hu(kOwn + 0x40) = 12;
        m.w(addr::kObjectFreeList) = kFree;
        // Free objects are linked through their first word and the eighth ends the list with 0, so
        // a new piece comes from a known address: piece(0) first, then piece(1).
        for (uint32_t i = 0; i < 8; ++i) {
            m.w(piece(i)) = i < 7 ? piece(i + 1) : 0;
        }
    }
    static uint32_t piece(uint32_t k) { return kFree + k * addr::kObjectSize; }
    bool removed(uint32_t object) {
        // Both arguments have to match: taking the object out of some other list does not count as
        // removal.
        for (const FakeCall& c : fakes().calls_of("func_80001730")) {
            if (c.a[0] == object && c.a[1] == 0x80156A70u) return true;
        }
        return false;
    }
    GameMemory m;
    Caller c{m};
};

// The random part is its maximum here: the top of each range.
TEST_F(BouncingPieces, LaunchSpeeds) {
    struct Case {
        zrv_func_t* f;
        uint32_t spread, base;
        int32_t speed;
        size_t sounds;
    };
    // The expected speed is 1 - base - (spread >> 1), negative for up. In the last row 111411 >> 1
    // drops the half and gives 55705, so the speed is 1 - 111411 - 55705 = -167115.
    const Case cases[] = {
        {func_8002FA30, 1, 222822, 1 - 222822, 1},  // random 0 of 0: exactly base - 1 up
        {func_8002FA30, 222822, 222822, 1 - 222822 - 111411, 1},
        {func_8002FA94, 111411, 111411, 1 - 111411 - 55705, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spread);
        fakes().reset();
        // Seeded in each round because the routine leaves 0 here; without the 99, a launch that
        // forgot to clear the field would pass on the zero of the round before.
        m.w(kOwn + 0x10) = 99;
        c.call(k.f, {k.spread, k.base});
        EXPECT_EQ(fakes().calls_of("func_8006E490").at(0).a[0], k.spread >> 1);
        const FakeCall launch = fakes().calls_of("func_8002FC54").at(0);
        EXPECT_EQ(launch.a[0], 13u);
        EXPECT_EQ(int32_t(launch.a[1]), k.speed);
        EXPECT_EQ(launch.a[2], 0x4000u);
        EXPECT_EQ(launch.a[3], 2u);
        EXPECT_EQ(m.w(kOwn + 0x10), 0u);
        EXPECT_EQ(fakes().calls_of("func_800052A4").size(), k.sounds);
    }
}

int g_hooked_calls = 0;
extern "C" void hook_8002FA94(uint8_t*, zrv_context*) { ++g_hooked_calls; }

// The 12-byte jump a mod writes over a native entry (movabs rax, target;
// jmp rax), undone when the patch goes.
class EntryPatch {
public:
    // The old bytes are saved before the jump goes in, since the destructor has nothing else to
    // restore from. The jump clobbers rax, which holds no argument at the entry of an ordinary
    // x86-64 function.
    EntryPatch(zrv_func_t* at, zrv_func_t* target) : at_(reinterpret_cast<uint8_t*>(at)) {
        std::memcpy(saved_, at_, sizeof saved_);
        const uint64_t to = reinterpret_cast<uint64_t>(target);
        uint8_t jump[12] = {0x48, 0xB8};
        std::memcpy(jump + 2, &to, 8);
        jump[10] = 0xFF;
        jump[11] = 0xE0;
        write(jump);
    }
    ~EntryPatch() { write(saved_); }

private:
    // A void function of its own because ASSERT_EQ returns on failure, which a constructor or
    // destructor cannot compile.
    void write(const uint8_t (&bytes)[12]) {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        // mprotect wants a page-aligned start, and the span runs from there to the end of the
        // twelve bytes. With 4096-byte pages and an entry at offset 0xFFA the span is 4102 bytes,
        // so the second page is unlocked too.
        uint8_t* first = reinterpret_cast<uint8_t*>(uintptr_t(at_) & ~(page - 1));
        const size_t span = size_t(at_ + 12 - first);
        // Execution stays allowed during the write, because the same page may hold code that is
        // running at that moment.
        ASSERT_EQ(mprotect(first, span, PROT_READ | PROT_WRITE | PROT_EXEC), 0);
        std::memcpy(at_, bytes, 12);
        ASSERT_EQ(mprotect(first, span, PROT_READ | PROT_EXEC), 0);
        __builtin___clear_cache(reinterpret_cast<char*>(at_), reinterpret_cast<char*>(at_ + 12));
    }
    uint8_t* at_;
    uint8_t saved_[12];
};

// The bounce with a sound is a game function of its own: a replacement of
// the soundless one does not reach it.
TEST_F(BouncingPieces, BounceWithSoundDoesNotEnterTheSoundlessOne) {
    g_hooked_calls = 0;
    {
        // The inner block sets the life of the patch: its destructor must put the entry back
        // before the last call below, which expects the real routine again.
        EntryPatch patch(func_8002FA94, hook_8002FA94);
        c.call(func_8002FA30, {222822, 222822});
        EXPECT_EQ(g_hooked_calls, 0);
        EXPECT_EQ(fakes().calls_of("func_8002FC54").size(), 1u);
        c.call(func_8002FA94, {111411, 111411});
        EXPECT_EQ(g_hooked_calls, 1) << "the patch is in place";
    }
    c.call(func_8002FA94, {111411, 111411});
    EXPECT_EQ(g_hooked_calls, 1);
    // Two launches in all: one from the routine with the sound and one from the unpatched call.
    // The hooked call in between launched nothing.
    EXPECT_EQ(fakes().calls_of("func_8002FC54").size(), 2u);
}

// Which routines take their piece out of the list, and how they close.
TEST_F(BouncingPieces, RoutinesVanishOrLeaveTheirPiece) {
    struct Case {
        zrv_func_t* f;
        const char* name;
        bool vanishes;
        size_t launches;
    };
    // FAE8 is the one row whose piece stays in the list, and FB60 the one that closes without a
    // launch.
    const Case cases[] = {
        {func_8002F780, "F780", true, 2}, {func_8002F8AC, "F8AC", true, 1}, {func_8002F998, "F998", true, 1},
        {func_8002FBD8, "FBD8", true, 1}, {func_8002FB60, "FB60", true, 0}, {func_8002FAE8, "FAE8", false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fakes().reset();
        EXPECT_EQ(c.run_to_exit(k.f), "func_8005A69C");
        EXPECT_EQ(removed(kOwn), k.vanishes);
        EXPECT_EQ(fakes().calls_of("func_8002FC54").size(), k.launches);
        if (k.vanishes) {
            // This is the mark SetUp stored at +0x40 of the object.
            EXPECT_EQ(fakes().calls_of("func_80002C14").at(0).a[0], 12u);
        }
    }
    // The closing animation of F780 at 3 ticks a frame.
    fakes().reset();
    c.run_to_exit(func_8002F780);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x800EB360u);
    EXPECT_EQ(fakes().calls_of("func_8000E59C").at(0).a[0], 3u);
    // The second launch is the weaker one: 83558 is half of 167116, which makes -250673.
    EXPECT_EQ(fakes().calls_of("func_8002FC54").at(1).a[1], uint32_t(1 - 167116 - 83558));
    EXPECT_EQ(fakes().calls_of("func_800054A8").size(), 0u);
}

// Two more pieces in processes of their own, on the first piece's place.
TEST_F(BouncingPieces, SplitMakesTwoMorePieces) {
    m.h(kOwn + 0x14) = 111;
    m.h(kOwn + 0x18) = 222;
    m.h(kProc + 0x3F8) = 190;
    // The first request gets a process and the second gets 0, as when the pool is full, so one run
    // covers both outcomes.
    fakes().script("func_8005A380", {kChild, 0});
    EXPECT_EQ(c.run_to_exit(func_8002F850), "func_8005A69C");
    EXPECT_EQ(fakes().calls_of("func_8005A380").size(), 2u);
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[0], 275u);
    // The new process starts at F8AC, which the test above shows to launch once and vanish.
    EXPECT_EQ(fakes().calls_of("func_8005A380").at(0).a[1], 0x8002F8ACu);
    ASSERT_EQ(fakes().calls_of("func_8006DBC8").size(), 1u);  // none when no process was free
    const FakeCall make = fakes().calls_of("func_8006DBC8").at(0);
    EXPECT_EQ(make.a[0], 0x800EB428u);
    EXPECT_EQ(make.a[1], 0x800EB614u);
    EXPECT_EQ(make.stack[0], 1u);
    EXPECT_EQ(m.w(kChild + 0x418), piece(0));
    EXPECT_EQ(m.w(kChild + 0x41C), 0x800EB2F0u);
    // The child inherits +0x3F8 as well as the position; the three values differ so that a mix-up
    // shows.
    EXPECT_EQ(m.h(kChild + 0x3F8), 190);
    EXPECT_EQ(m.h(piece(0) + 0x14), 111);
    EXPECT_EQ(m.h(piece(0) + 0x18), 222);
    // The first piece bounces on and vanishes.
    EXPECT_EQ(m.w(kProc + 0x418), kOwn);
    EXPECT_TRUE(removed(kOwn));
}

TEST_F(BouncingPieces, ScatterPlacesEachRecordsPiece) {
    // The upper half of this word is the first halfword of the table, so the list starts with its
    // end mark, -1.
    m.w(kScatterTable) = 0xFFFF0000;  // empty: only the view shakes
    EXPECT_EQ(c.run_to_exit(func_80030300), "func_8005A69C");
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_8002A750", "func_8005A69C"}));

    fakes().reset();
    // Two records of four halfwords, then the end mark. The first number selects the script, the
    // next two are the x and y offsets, and the fourth selects the routine: 0 starts 0x800303F4
    // and 1 starts 0x80030420.
    const int16_t rows[] = {2, -10, 20, 0, 5, 30, -4, 1, -1};
    for (size_t i = 0; i < std::size(rows); ++i) {
        m.h(kScatterTable + 2 * uint32_t(i)) = rows[i];
    }
    // The lookup has two levels: the kind picks a script address and the script's first word is
    // the frame record. Kind 5 leads through 0x80480500 to 0x80490050, the first argument expected
    // for the second piece.
    for (uint32_t kind : {2u, 5u}) {
        const uint32_t script = 0x80480000 + 0x100 * kind;
        m.w(kScatterScripts + 4 * kind) = script;
        m.w(script) = 0x80490000 + 0x10 * kind;  // frame records are word-aligned
    }
    EXPECT_EQ(c.run_to_exit(func_80030300), "func_8005A69C");
    const auto makes = fakes().calls_of("func_8006DBC8");
    ASSERT_EQ(makes.size(), 2u);
    EXPECT_EQ(makes[1].a[0], 0x80490050u);
    EXPECT_EQ(makes[1].a[1], 0x800DC324u);
    EXPECT_EQ(makes[1].a[2], 0u);
    EXPECT_EQ(makes[1].stack[0], 1u);
    EXPECT_EQ(m.w(kProc + 0x41C), 0x80480500u);
    EXPECT_EQ(m.h(piece(0) + 0x1C), 82);
    const auto moves = fakes().calls_of("func_8000DD3C");
    EXPECT_EQ(int32_t(moves[0].a[1]), -10);
    EXPECT_EQ(int32_t(moves[1].a[2]), -4);
    EXPECT_EQ(fakes().calls_of("func_8000DD94").at(1).a[0], kOwn);
    const auto starts = fakes().calls_of("func_8005A380");
    EXPECT_EQ(starts[0].a[1], 0x800303F4u);
    EXPECT_EQ(starts[1].a[1], 0x80030420u);
}

// One bounce more when the random word's top bit is set; the piece stays.
TEST_F(BouncingPieces, ScatteredPieceBouncesOnceOrTwice) {
    // The two words are neighbours on either side of the top bit, which pins the limit exactly:
    // 0x80000000 gives three falls and 0x7FFFFFFF gives two.
    for (auto [word, falls] : {std::pair{0x80000000u, 3u}, {0x7FFFFFFFu, 2u}}) {
        SCOPED_TRACE(falls);
        fakes().reset();
        m.h(0x802576CE) = 200;
        m.h(kOwn + 0x48) = 40;
        fakes().script("func_8006E454", {word});
        EXPECT_EQ(c.run_to_exit(func_80030420), "func_8005A69C");
        EXPECT_EQ(int32_t(fakes().calls_of("func_8007F27C").at(0).a[1]), -(52427 + 52428));
        EXPECT_EQ(fakes().calls_of("func_8007F27C").at(0).a[2], 3u);
        EXPECT_EQ(fakes().calls_of("func_8002F678").size(), falls);
        EXPECT_EQ(m.w(kProc + 0x444), 6962u + 13926u);
        // The floor line is the halfword at 0x802576CE less the height at +0x48, plus 27: 200 - 40
        // + 27 = 187.
        EXPECT_EQ(m.h(kProc + 0x3F8), 200 - 40 + 27);
        EXPECT_EQ(m.w(kProc + 0x3CC), 3u);
        EXPECT_FALSE(removed(kOwn));
        EXPECT_EQ(m.w(kOwn + 0x10), 0u);
    }
}

}  // namespace
