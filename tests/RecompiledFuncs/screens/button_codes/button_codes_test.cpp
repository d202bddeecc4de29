// Button codes: the match test's held buttons, window, ring choice, order
// and clock wrap; the scan's empty table, first match, test and action, and
// a refusing test that stops player 2's scan; the flag actions and the
// code-screen restart.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Calls the button-code routines directly, with recording fakes in place of the functions they
// call. A test builds the input rings, clock, held buttons and a table of entries in game memory,
// runs the match test, the scan or the routine that scans for both players, and compares the
// answer or the order of recorded calls. An answer of 0x8000 means yes and 0x4000 no. Calling
// SetUp again renews the fakes and the test answer but leaves memory as it was, so a case has to
// write the words it relies on.
ZRV_FAKE(func_80015844)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE_NORETURN(func_8005A69C)

// The ring step as its text says: the cursor word goes back one slot (1
// becomes 20); v0 the entry there.
extern "C" void func_8004FF24(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8004FF24", rdram, ctx);
    const uint32_t at = uint32_t(ctx->r4), ring = uint32_t(ctx->r5);
    uint32_t cursor = zrv::mem_wu(rdram, at);
    // Slots run from 1 to 20 because word 0 of a ring holds the cursor. From a cursor of 2,
    // successive steps give slots 1, 20 and 19; a step to 0 would read the cursor as an input.
    cursor = cursor == 1 ? 20 : cursor - 1;
    zrv::mem_wu(rdram, at) = cursor;
    const uint32_t entry = zrv::mem_wu(rdram, ring + 4 * cursor);
    fakes().leave("func_8004FF24", ctx);
    // The word is sign-extended, as a 64-bit MIPS register holds a loaded word: 0x80000001 becomes
    // 0xFFFFFFFF80000001. It is set after leave, so this is the value the caller finds in v0.
    ctx->r2 = gpr(int64_t(int32_t(entry)));
}

namespace {
uint32_t g_test_answer = 0x8000;
}

extern "C" void code_test(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("code_test", rdram, ctx);
    fakes().leave("code_test", ctx);
    ctx->r2 = g_test_answer;
}
extern "C" void code_action(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("code_action", rdram, ctx);
    fakes().leave("code_action", ctx);
}
extern "C" void other_action(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("other_action", rdram, ctx);
    fakes().leave("other_action", ctx);
}

namespace {

constexpr uint32_t kTable = 0x800ABB38, kClock = 0x8012C6A4, kHeld1 = 0x8014C376, kHeld2 = 0x8014C374;
constexpr uint32_t kButtonRing1 = 0x801699C8, kCodeRing1 = 0x80169A28, kButtonRing2 = 0x80169CA0;
constexpr uint32_t kTest = 0x80400000, kAction = 0x80400100, kOther = 0x80400200;
constexpr uint32_t kEntry = 0x80300000;

class Codes : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_test_answer = 0x8000;
        // Entries name their test and action by guest address, so the stubs are registered where
        // an indirect call can find them.
        zrv::overlays::add_loaded_function(int32_t(kTest), code_test);
        zrv::overlays::add_loaded_function(int32_t(kAction), code_action);
        zrv::overlays::add_loaded_function(int32_t(kOther), other_action);
        m.w(addr::kProcessCurrent) = process_record(1);
    }
    // Inputs oldest first, each (code, stamp); `next` is the slot after.
    void write_ring(uint32_t ring, const std::vector<std::pair<uint16_t, uint16_t>>& inputs, uint32_t first = 1) {
        uint32_t slot = first;
        for (const auto& [code, stamp] : inputs) {
            // Code in the high half, stamp in the low half. Started at 19, three inputs fill slots
            // 19, 20 and 1 and leave the cursor at 2.
            m.w(ring + 4 * slot) = uint32_t(code) << 16 | stamp;
            slot = slot == 20 ? 1 : slot + 1;
        }
        m.w(ring) = slot;
    }
    // An entry's window and sequence (most recent first).
    void write_window(uint32_t at, uint16_t window, const std::vector<uint16_t>& codes) {
        m.hu(at) = window;
        for (size_t i = 0; i < codes.size(); ++i) {
            m.hu(at + 2 + 2 * uint32_t(i)) = codes[i];
        }
        // The 0 ends the sequence, so 0 cannot be a code in it. With 0x2C bytes from one entry to
        // the next, there is room for twelve codes and this 0.
        m.hu(at + 2 + 2 * uint32_t(codes.size())) = 0;
    }
    // A test address of 0 lets the action run unasked, and a first mask of 0 ends the table.
    void write_entry(uint32_t at, uint16_t mask1, uint16_t mask2, uint32_t test, uint32_t action, uint16_t window,
                     const std::vector<uint16_t>& codes) {
        m.hu(at) = mask1;
        m.hu(at + 2) = mask2;
        m.w(at + 8) = test;
        m.w(at + 0xC) = action;
        write_window(at + 0x10, window, codes);
    }
    uint32_t match(uint32_t player, uint32_t mask) { return c.call(func_80052AC0, {player, mask, kEntry}); }
    GameMemory m;
    Caller c{m};
};

// The window is measured from the oldest input of the sequence, and equality still counts: for
// codes 4, 1 that stamp is 110, so a window of 40 holds at clock 150 and fails at 151. With no
// codes the stamp counts as 0, which is why clock 40 passes and 41 fails.
TEST_F(Codes, TheMatchTestReadsTheLatestInputsOfOneRing) {
    struct Case {
        const char* name;
        uint16_t clock, held, window;
        std::vector<uint16_t> codes;
        uint32_t answer;
    };
    // Player 1's buttons 3, 1, 4 at 100, 110, 120 (4 newest); codes 7, 8 at 90, 130.
    const Case cases[] = {
        {"in order, within the window", 140, 0, 40, {4, 1, 3}, 0x8000},
        {"the oldest exactly at the window", 150, 0, 40, {4, 1}, 0x8000},
        {"the oldest one past it", 151, 0, 40, {4, 1}, 0x4000},
        {"a code out of order", 140, 0, 40, {4, 3}, 0x4000},
        {"the clock wrapped", 50, 0, 40, {4}, 0x4000},
        {"the code ring for codes from 6", 140, 0, 50, {8, 7}, 0x8000},
        {"a button outside the mask", 140, 0x0040, 40, {4, 1, 3}, 0x4000},
        {"bits 0, 1 and 8..15 are free", 140, 0xFF03, 40, {4, 1, 3}, 0x8000},
        {"a window of 0 reads no ring", 140, 0, 0, {9, 9}, 0x8000},
        {"an empty sequence within the window", 40, 0, 40, {}, 0x8000},
        {"an empty sequence past it", 41, 0, 40, {}, 0x4000},
    };
    for (const Case& k : cases) {
        SetUp();
        write_ring(kButtonRing1, {{3, 100}, {1, 110}, {4, 120}}, 19);  // wraps past slot 20
        write_ring(kCodeRing1, {{7, 90}, {8, 130}});
        m.hu(kClock) = k.clock;
        m.hu(kHeld1) = k.held;
        write_window(kEntry, k.window, k.codes);
        EXPECT_EQ(match(0, 0x0020), k.answer) << k.name;
        // A window of 0 leaves the match to the held buttons alone, so not even the ring step may
        // be called; the codes 9, 9 are in neither ring.
        if (k.window == 0) {
            EXPECT_TRUE(fakes().calls.empty()) << k.name;
        }
    }
    // Player 2 reads its own ring and buttons.
    SetUp();
    write_ring(kButtonRing2, {{5, 10}});
    m.hu(kClock) = 12;
    write_window(kEntry, 5, {5});
    EXPECT_EQ(match(1, 0), 0x8000u);
    // Bit 2 is among the bits the mask governs, so the held button refuses the match until the
    // mask admits it.
    m.hu(kHeld2) = 0x0004;
    EXPECT_EQ(match(1, 0), 0x4000u);
    EXPECT_EQ(match(1, 0x0004), 0x8000u);
}

TEST_F(Codes, TheFirstMatchingEntryRunsItsTestAndAction) {
    m.hu(kClock) = 5;
    m.hu(kHeld1) = 0x0008;  // blocks the first entry for player 1
    write_entry(kTable, 0x0001, 0x00FC, 0, kOther, 0, {});
    // Player 1 falls through to this entry, whose mask 0x00FC admits the held 0x0008. The scan
    // stops here, so the third entry's action is not recorded for either player.
    write_entry(kTable + 0x2C, 0x00FC, 0x00FC, kTest, kAction, 0, {});
    write_entry(kTable + 0x58, 0x00FC, 0x00FC, 0, kOther, 0, {});
    m.hu(kTable + 0x84) = 0;
    c.call(func_800529FC, {0, kTable});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"code_test", "code_action"}));
    fakes().reset();
    c.call(func_800529FC, {1, kTable});
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"other_action"}));
}

TEST_F(Codes, ARecordedPressScansBothPlayersUnlessATestRefuses) {
    write_entry(kTable, 0x00FC, 0, kTest, kAction, 0, {});
    m.hu(kTable + 0x2C) = 0;
    // The routine ends in a function that does not return, so its end shows as a thrown GuestExit.
    // The high half of 0x10003 must be cut off before the value is handed on, hence the 3 expected
    // below.
    EXPECT_THROW(c.call(func_800529A8, {0x10003, kButtonRing1}), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80015844", "code_test", "code_action", "code_test",
                                                         "code_action", "func_8005A69C"}));
    EXPECT_EQ(fakes().calls[0].a[0], 3u);
    EXPECT_EQ(fakes().calls[0].a[1], kButtonRing1);

    SetUp();
    g_test_answer = 0x4000;
    EXPECT_THROW(c.call(func_800529A8, {3, kButtonRing1}), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80015844", "code_test", "func_8005A69C"}));

    // A table whose first entry has no mask for player 1 is empty for both.
    SetUp();
    write_entry(kTable, 0, 0x00FC, kTest, kAction, 0, {});
    EXPECT_THROW(c.call(func_800529A8, {3, kButtonRing1}), GuestExit);
    EXPECT_EQ(fakes().names(), (std::vector<std::string>{"func_80015844", "func_8005A69C"}));
}

TEST_F(Codes, ActionsRaiseTheirFlagsOnceWithASound) {
    struct Case {
        zrv_func_t* action;
        uint32_t address;
        int16_t before, after;
        uint32_t sound, bank;
    };
    // A sound of 0 marks a case that must stay silent. The word at 0x8016A020 acts as a signed
    // level: func_80052D98 lifts -1 to 2 but leaves the higher 3 alone, and func_80052DD8 lifts 2
    // to 4.
    const Case cases[] = {
        {func_80052CE4, 0x8016991E, 0, 1, 147, 0}, {func_80052D20, 0x80257656, 0, 1, 27, 1},
        {func_80052D5C, 0x80257658, 0, 1, 22, 1},  {func_80052D98, 0x8016A020, -1, 2, 126, 0},
        {func_80052DD8, 0x8016A020, 2, 4, 184, 0}, {func_80052D98, 0x8016A020, 3, 3, 0, 0},
        {func_80052CE4, 0x8016991E, 1, 1, 0, 0},
    };
    for (const Case& k : cases) {
        SetUp();
        m.h(k.address) = k.before;
        c.call(k.action);
        EXPECT_EQ(m.h(k.address), k.after) << k.address;
        const auto sounds = fakes().calls_of("func_800054A8");
        ASSERT_EQ(sounds.size(), k.sound != 0 ? 1u : 0u) << k.address;
        if (k.sound != 0) {
            EXPECT_EQ(sounds[0].a[0], k.sound);
            EXPECT_EQ(sounds[0].a[1], k.bank);
        }
    }
}

TEST_F(Codes, TheCodeScreenRestartsTheAttractProcess) {
    struct Case {
        uint16_t b, c, mode;
        uint32_t found;
        bool restarted;
    };
    const uint32_t attract = process_record(4);
    // A restart needs at least one of the two flags at 0, a mode other than 19 and a process
    // found; the last three rows break one condition apiece.
    for (const Case& k : {Case{0, 1, 1, attract, true}, Case{1, 0, 1, attract, true}, Case{1, 1, 1, attract, false},
                          Case{0, 0, 19, attract, false}, Case{0, 0, 1, 0, false}}) {
        SetUp();
        m.hu(0x80257656) = k.b;
        m.hu(0x80257658) = k.c;
        m.hu(0x80169924) = k.mode;
        fakes().script("func_8005A614", {k.found});
        c.call(func_80052C78);
        const auto restarts = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(restarts.size(), k.restarted ? 1u : 0u);
        if (k.restarted) {
            EXPECT_EQ(restarts[0].a[0], attract);
            EXPECT_EQ(restarts[0].a[1], 0x80036054u);
            EXPECT_EQ(fakes().calls_of("func_8005A614")[0].a[0], 21u);
        }
    }
}

}  // namespace
