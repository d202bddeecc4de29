// The move routine dispatcher and the 149 move entries: each entry reaches
// its group's dispatcher with exactly its constant.
#include <gtest/gtest.h>

#include <string>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

// Every end an entry can reach is a fake that stops the run. func_80045050 is not among them: the
// entries of that group run the real dispatcher, which goes on to process_exec or func_8004C13C.
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80072020)
ZRV_FAKE_NORETURN(func_80076F70)
ZRV_FAKE_NORETURN(func_80050318)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOpp = 0x80391000;
// Table of routine addresses, one word per number, from which func_80045050 takes the address to
// restart at.
constexpr uint32_t kRoutines = 0x800A80D0;

// Made-up addresses, 0x40 apart, so each number has its own. Routine 39 is at 0x805009C0, and the
// address found in the process after a run tells which number was used.
uint32_t routine(uint32_t n) { return 0x80500000 + 0x40 * n; }

// Fixture for the dispatcher and its entries. An entry takes no input that matters. The test calls
// it, catches the first end it reaches, and reads the number it passed either from a0 or from the
// routine address left in the process.
class Entries : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.w(kProc + 0x3BC) = kOpp;
        // One bit is set beforehand, so a test can tell adding a flag to the opponent's word from
        // overwriting the word.
        m.w(kOpp + 0x24) = 0x0001;
        // A nonzero mark. One entry has to clear this word, and func_8004F3C0 has to leave it
        // alone.
        m.w(kProc + 0x3CC) = 0x1234;
        // Fills the numbers 0 to 39, which is exactly the range the dispatcher accepts.
        for (uint32_t n = 0; n < 40; ++n) {
            m.w(kRoutines + 4 * n) = routine(n);
        }
        // Three marks in the words a restart overwrites. If the dispatcher ends the move instead,
        // the first of them must still be there.
        m.w(kProc + 0x08) = 0x80001111;
        m.w(kProc + 0x0C) = 0x80002222;
        m.w(kProc + 0x10) = 0x80003333;
    }
    // The exit reached, with the a0 it was called with.
    GuestExit run(zrv_func_t* f, uint32_t a0 = 0) {
        const std::string name = c.run_to_exit(f, {a0});
        // An end throws as soon as it is called, so the last call in the log is the end itself and
        // its first argument is the one wanted. An empty log gives 0 instead of reading a call
        // that does not exist.
        return {name, fakes().calls.empty() ? 0 : fakes().calls.back().a[0]};
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Entries, DispatcherRestartsAtTheRoutineOrEndsTheMove) {
    // Only the low halfword of the argument counts: 0x10027 is taken as 0x27, which is 39. The
    // numbers 39 and 40 mark the edge of the table, and 0xFFFF shows that a large value ends the
    // move and is not read as an index.
    const struct { uint32_t a0; bool restarts; uint32_t n; } cases[] = {
        {0, true, 0}, {0x10027, true, 39}, {39, true, 39}, {40, false, 0}, {0xFFFF, false, 0}};
    for (const auto& k : cases) {
        SetUp();
        const GuestExit e = run(func_80045050, k.a0);
        if (k.restarts) {
            EXPECT_EQ(e.name, "process_exec");
            // The restart gets the address of its own three words: +0x08 for the routine, +0x0C
            // and +0x10 for the two pointers to +0x3A0.
            EXPECT_EQ(e.a0, kProc + 8);
            EXPECT_EQ(m.w(kProc + 0x08), routine(k.n)) << k.a0;
            EXPECT_EQ(m.w(kProc + 0x0C), kProc + 0x3A0);
            EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
        } else {
            EXPECT_EQ(e.name, "func_8004C13C") << k.a0;
            // Ending the move passes the fighter's own object, not the process.
            EXPECT_EQ(e.a0, kOwn);
            // The mark from SetUp is still in place, so a number out of range changes nothing
            // before the move ends.
            EXPECT_EQ(m.w(kProc + 0x08), 0x80001111u);
        }
    }
}

TEST_F(Entries, EveryEntryPassesItsConstant) {
    // Each row gives an entry, the number it passes and the dispatcher it calls. The numbers do
    // not follow the addresses: func_8004EF80 passes 32 between the entries for 2 and 3, and
    // func_8004F160 passes 35 between 13 and 14. A row therefore cannot be worked out from its
    // neighbours. The last two rows are entries that do more than pass a number, and the test
    // after this one checks their additional effects.
    const struct { zrv_func_t* entry; uint32_t constant; const char* dispatcher; } rows[] = {
    {func_8004EB60, 34, "func_80072020"},
    {func_8004EB80, 33, "func_80072020"},
    {func_8004EBA0, 29, "func_80072020"},
    {func_8004EBC0, 31, "func_80072020"},
    {func_8004EBE0, 32, "func_80072020"},
    {func_8004EC00, 28, "func_80072020"},
    {func_8004EC20, 27, "func_80072020"},
    {func_8004EC40, 26, "func_80072020"},
    {func_8004EC60, 25, "func_80072020"},
    {func_8004EC80, 24, "func_80072020"},
    {func_8004ECA0, 23, "func_80072020"},
    {func_8004ECC0, 22, "func_80072020"},
    {func_8004ECE0, 21, "func_80072020"},
    {func_8004ED00, 20, "func_80072020"},
    {func_8004ED20, 19, "func_80072020"},
    {func_8004ED40, 18, "func_80072020"},
    {func_8004ED60, 17, "func_80072020"},
    {func_8004ED80, 16, "func_80072020"},
    {func_8004EDA0, 11, "func_80072020"},
    {func_8004EDC0, 10, "func_80072020"},
    {func_8004EDE0, 9, "func_80072020"},
    {func_8004EE00, 8, "func_80072020"},
    {func_8004EE20, 7, "func_80072020"},
    {func_8004EE40, 6, "func_80072020"},
    {func_8004EE60, 5, "func_80072020"},
    {func_8004EE80, 4, "func_80072020"},
    {func_8004EEA0, 3, "func_80072020"},
    {func_8004EEC0, 2, "func_80072020"},
    {func_8004EEE0, 1, "func_80072020"},
    {func_8004EF00, 0, "func_80072020"},
    {func_8004EF20, 0, "func_80045050"},
    {func_8004EF40, 1, "func_80045050"},
    {func_8004EF60, 2, "func_80045050"},
    {func_8004EF80, 32, "func_80045050"},
    {func_8004EFA0, 3, "func_80045050"},
    {func_8004EFC0, 4, "func_80045050"},
    {func_8004EFE0, 5, "func_80045050"},
    {func_8004F000, 6, "func_80045050"},
    {func_8004F020, 36, "func_80045050"},
    {func_8004F040, 37, "func_80045050"},
    {func_8004F060, 38, "func_80045050"},
    {func_8004F080, 39, "func_80045050"},
    {func_8004F0A0, 7, "func_80045050"},
    {func_8004F0C0, 8, "func_80045050"},
    {func_8004F0E0, 9, "func_80045050"},
    {func_8004F100, 10, "func_80045050"},
    {func_8004F120, 12, "func_80045050"},
    {func_8004F140, 13, "func_80045050"},
    {func_8004F160, 35, "func_80045050"},
    {func_8004F180, 14, "func_80045050"},
    {func_8004F1A0, 15, "func_80045050"},
    {func_8004F1C0, 16, "func_80045050"},
    {func_8004F1E0, 17, "func_80045050"},
    {func_8004F200, 18, "func_80045050"},
    {func_8004F220, 19, "func_80045050"},
    {func_8004F240, 20, "func_80045050"},
    {func_8004F260, 21, "func_80045050"},
    {func_8004F280, 22, "func_80045050"},
    {func_8004F2A0, 33, "func_80045050"},
    {func_8004F2C0, 23, "func_80045050"},
    {func_8004F2E0, 24, "func_80045050"},
    {func_8004F300, 25, "func_80045050"},
    {func_8004F320, 26, "func_80045050"},
    {func_8004F340, 27, "func_80045050"},
    {func_8004F360, 28, "func_80045050"},
    {func_8004F380, 34, "func_80045050"},
    {func_8004F3A0, 30, "func_80045050"},
    {func_8004F3F8, 29, "func_80045050"},
    {func_8004F444, 0, "func_80076F70"},
    {func_8004F464, 1, "func_80076F70"},
    {func_8004F484, 2, "func_80076F70"},
    {func_8004F4A4, 3, "func_80076F70"},
    {func_8004F4C4, 4, "func_80076F70"},
    {func_8004F4E4, 5, "func_80076F70"},
    {func_8004F504, 6, "func_80076F70"},
    {func_8004F524, 7, "func_80076F70"},
    {func_8004F544, 8, "func_80076F70"},
    {func_8004F564, 9, "func_80076F70"},
    {func_8004F584, 51, "func_80076F70"},
    {func_8004F5A4, 10, "func_80076F70"},
    {func_8004F5C4, 11, "func_80076F70"},
    {func_8004F5E4, 52, "func_80076F70"},
    {func_8004F604, 53, "func_80076F70"},
    {func_8004F624, 13, "func_80076F70"},
    {func_8004F644, 14, "func_80076F70"},
    {func_8004F664, 15, "func_80076F70"},
    {func_8004F684, 16, "func_80076F70"},
    {func_8004F6A4, 17, "func_80076F70"},
    {func_8004F6C4, 18, "func_80076F70"},
    {func_8004F6E4, 19, "func_80076F70"},
    {func_8004F704, 20, "func_80076F70"},
    {func_8004F724, 21, "func_80076F70"},
    {func_8004F744, 22, "func_80076F70"},
    {func_8004F764, 23, "func_80076F70"},
    {func_8004F784, 24, "func_80076F70"},
    {func_8004F7A4, 25, "func_80076F70"},
    {func_8004F7C4, 26, "func_80076F70"},
    {func_8004F7E4, 49, "func_80076F70"},
    {func_8004F804, 50, "func_80076F70"},
    {func_8004F824, 27, "func_80076F70"},
    {func_8004F844, 55, "func_80076F70"},
    {func_8004F864, 28, "func_80076F70"},
    {func_8004F884, 30, "func_80076F70"},
    {func_8004F8A4, 32, "func_80076F70"},
    {func_8004F8C4, 33, "func_80076F70"},
    {func_8004F8E4, 34, "func_80076F70"},
    {func_8004F904, 35, "func_80076F70"},
    {func_8004F924, 36, "func_80076F70"},
    {func_8004F944, 37, "func_80076F70"},
    {func_8004F964, 38, "func_80076F70"},
    {func_8004F984, 39, "func_80076F70"},
    {func_8004F9A4, 40, "func_80076F70"},
    {func_8004F9C4, 41, "func_80076F70"},
    {func_8004F9E4, 42, "func_80076F70"},
    {func_8004FA04, 43, "func_80076F70"},
    {func_8004FA24, 44, "func_80076F70"},
    {func_8004FA44, 46, "func_80076F70"},
    {func_8004FA64, 54, "func_80076F70"},
    {func_8004FA84, 45, "func_80076F70"},
    {func_8004FAA4, 47, "func_80076F70"},
    {func_8004FAC4, 48, "func_80076F70"},
    {func_8004FFD8, 0, "func_80050318"},
    {func_8004FFF8, 1, "func_80050318"},
    {func_80050018, 2, "func_80050318"},
    {func_80050038, 3, "func_80050318"},
    {func_80050058, 4, "func_80050318"},
    {func_80050078, 5, "func_80050318"},
    {func_80050098, 6, "func_80050318"},
    {func_800500B8, 7, "func_80050318"},
    {func_800500D8, 8, "func_80050318"},
    {func_800500F8, 9, "func_80050318"},
    {func_80050118, 10, "func_80050318"},
    {func_80050138, 11, "func_80050318"},
    {func_80050158, 13, "func_80050318"},
    {func_80050178, 14, "func_80050318"},
    {func_80050198, 15, "func_80050318"},
    {func_800501B8, 16, "func_80050318"},
    {func_800501D8, 17, "func_80050318"},
    {func_800501F8, 18, "func_80050318"},
    {func_80050218, 19, "func_80050318"},
    {func_80050238, 20, "func_80050318"},
    {func_80050258, 21, "func_80050318"},
    {func_80050278, 22, "func_80050318"},
    {func_80050298, 26, "func_80050318"},
    {func_800502B8, 23, "func_80050318"},
    {func_800502D8, 24, "func_80050318"},
    {func_800502F8, 25, "func_80050318"},
        {func_8004F3C0, 30, "func_80045050"},
        {func_8004F418, 31, "func_80045050"},
    };
    // Guards the table itself, since a lost row would otherwise only mean one entry less tested.
    EXPECT_EQ(std::size(rows), 149u);
    for (const auto& r : rows) {
        // Empties the call log and puts the marks back. Without it the routine address of the
        // previous row would still be in the process when the next one is checked.
        SetUp();
        // The argument is a value that no row expects. An entry that passed it on would fail: in
        // the group of func_80045050 it is far above 39 and would end the move, and in the other
        // groups it would show up as a0.
        const GuestExit e = run(r.entry, 0xDEAD);
        // The two kinds of group need different checks. The real func_80045050 uses the number as
        // an index, and process_exec then gets kProc + 8 as a0, so the number can be seen only in
        // the routine address. The other dispatchers are fakes and log the number as it arrives.
        if (std::string(r.dispatcher) == "func_80045050") {
            EXPECT_EQ(e.name, "process_exec");
            EXPECT_EQ(m.w(kProc + 0x08), routine(r.constant)) << r.constant;
        } else {
            EXPECT_EQ(e.name, r.dispatcher) << r.constant;
            EXPECT_EQ(e.a0, r.constant) << r.dispatcher;
        }
    }
}

TEST_F(Entries, TwoEntriesOfRoutine30AndTheOneThatClearsItsWord) {
    // Both func_8004F3A0 and func_8004F3C0 lead to routine 30. The difference is in the opponent's
    // word at +0x24: the first leaves it at 0x0001, the second adds 0x0800 and keeps the bit that
    // was set, giving 0x0801.
    run(func_8004F3A0);
    EXPECT_EQ(m.w(kProc + 0x08), routine(30));
    EXPECT_EQ(m.w(kOpp + 0x24), 0x0001u);
    SetUp();
    run(func_8004F3C0);
    EXPECT_EQ(m.w(kProc + 0x08), routine(30));
    EXPECT_EQ(m.w(kOpp + 0x24), 0x0801u);
    EXPECT_EQ(m.w(kProc + 0x3CC), 0x1234u);
    SetUp();
    // The entry for routine 31 sets +0x3CC to 0 before the restart, so the mark 0x1234 from SetUp
    // must be gone.
    run(func_8004F418);
    EXPECT_EQ(m.w(kProc + 0x08), routine(31));
    EXPECT_EQ(m.w(kProc + 0x3CC), 0u);
}

}  // namespace
