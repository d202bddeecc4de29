// Form changes: the permission test's order of blocks (the high-byte kind
// test per player), the automatic change back after 512 ticks (a stamp of
// 0 counting as 1920), and the change back quiet and with its frames.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// The tests build one fighter process with its object and opponent, then ask whether a form change
// is allowed, whether the automatic change back is due, and what the change back leaves behind.
// Some fakes here do real work on guest memory, such as finding a process by kind, subtracting the
// clock, choosing a script or setting the floor height, because the code under test goes on to use
// those results. A change that runs to its end stops in a fake that never returns, so it is seen
// as a GuestExit.
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8005A488)
ZRV_FAKE(func_8003FBDC)
ZRV_FAKE(func_8000419C)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000D3C8)
ZRV_FAKE(func_8000D408)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8004C13C)

namespace {
// The process search below reads this list, so a test fills it after SetUp, which empties it.
std::vector<uint32_t> g_live;  // kinds of the other live processes
constexpr uint32_t kHeights = 0x800A3620, kClock = 0x8012C6A4;
}  // namespace

// Another process whose kind matches a0 under the mask a1.
extern "C" void func_8005A614(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A614", rdram, ctx);
    const uint32_t kind = uint32_t(ctx->r4) & 0xFFFF, mask = uint32_t(ctx->r5) & 0xFFFF;
    uint32_t found = 0;
    for (uint32_t k : g_live) {
        // Under the mask 0xFF00 just the high byte counts: 0x0701 matches every kind of class
        // 0x07. Under 0xFFFF the whole kind must agree.
        if ((k & mask) == (kind & mask)) {
            // One fixed record stands for whatever was found; a nonzero address means a match and
            // 0 none.
            found = process_record(50);
        }
    }
    fakes().leave("func_8005A614", ctx);
    ctx->r2 = found;
}

// The game clock minus the player's stamp (player 2's at +2), 1920 for 0.
extern "C" void func_8006D7E0(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006D7E0", rdram, ctx);
    // The two players' stamps are adjacent halfwords, and the player number at +0x30 of the object
    // in a1 picks one.
    const uint32_t at = uint32_t(ctx->r4) + (zrv::mem_hu(rdram, uint32_t(ctx->r5) + 0x30) == 2 ? 2 : 0);
    const uint16_t stamp = zrv::mem_hu(rdram, at);
    fakes().leave("func_8006D7E0", ctx);
    // The difference is cut to 16 bits so that it survives a clock wrap: clock 5 with stamp 65533
    // gives 8.
    ctx->r2 = stamp == 0 ? 1920 : uint16_t(zrv::mem_hu(rdram, kClock) - stamp);
}

// The script of animation a1 of set a0 becomes the process's +0x41C.
extern "C" void func_8000F910(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F910", rdram, ctx);
    const uint32_t cur = zrv::mem_wu(rdram, 0x8014C31C), obj = zrv::mem_wu(rdram, cur + 0x418);
    const uint32_t base = zrv::mem_wu(rdram, obj + 0x58);
    // Set 0 has its table at the base and any other set 360 bytes, or 90 words, further on. The
    // entries are offsets from the base, not addresses.
    const uint32_t table = base + (uint32_t(ctx->r4) != 0 ? 360 : 0);
    zrv::mem_wu(rdram, cur + 0x41C) = base + zrv::mem_wu(rdram, table + 4 * uint32_t(ctx->r5));
    fakes().leave("func_8000F910", ctx);
}

// The own object's y on the floor for its character.
extern "C" void func_8000F978(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8000F978", rdram, ctx);
    const uint32_t obj = zrv::mem_wu(rdram, zrv::mem_wu(rdram, 0x8014C31C) + 0x418);
    // The character is read at the moment of the call, so a change of form must store the new
    // character first to land at the right height.
    zrv::mem_h(rdram, obj + 0x18) =
        int16_t(zrv::mem_h(rdram, 0x802576CC) - zrv::mem_h(rdram, kHeights + 2 * zrv::mem_hu(rdram, obj + 0x38)));
    fakes().leave("func_8000F978", ctx);
}

namespace {

const uint32_t kProc = process_record(2), kOpponent = process_record(3);
const uint32_t kObj = object_record(1), kOther = object_record(2);

class Forms : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        g_live.clear();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kObj;
        m.w(kProc + 0x3C0) = kOpponent;
        m.w(0x8016994C) = kObj;
        m.hu(kObj + 0x30) = 1;
    }
    void as_player2() {
        // Becoming player 2 takes both steps: the player 1 word must stop naming this object, and
        // the object's own player number must be 2.
        m.w(0x8016994C) = kOther;
        m.hu(kObj + 0x30) = 2;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Forms, AChangeIsBlockedByBarsKindsAndTheOpponentsState) {
    struct Case {
        const char* name;
        bool player2;
        std::vector<uint32_t> live;
        uint32_t bar1, bar2, opponent_state;
        uint32_t answer;
    };
    const Case cases[] = {
        {"nothing blocks", false, {}, 0, 0, 0, 0x8000},
        {"player 1 barred", false, {}, 1, 0, 0, 0x4000},
        {"player 2's bar is not player 1's", false, {}, 0, 1, 0, 0x8000},
        {"player 2 barred", true, {}, 0, 1, 0, 0x4000},
        {"kind 295", false, {295}, 0, 0, 0, 0x4000},
        {"kind 286", true, {286}, 0, 0, 0, 0x4000},
        {"opponent in 1559", false, {}, 0, 0, 1559, 0x4000},
        {"opponent in 274", true, {}, 0, 0, 274, 0x4000},
        {"class 0x07 blocks player 1", false, {0x0701}, 0, 0, 0, 0x4000},
        {"class 0x07 leaves player 2", true, {0x0701}, 0, 0, 0, 0x8000},
        {"class 0x08 blocks player 2", true, {0x0801}, 0, 0, 0, 0x4000},
        {"kind 297 is player 2's", false, {297}, 0, 0, 0, 0x8000},
        {"kind 297 blocks player 2", true, {297}, 0, 0, 0, 0x4000},
    };
    for (const Case& k : cases) {
        // SetUp restores the player 1 links, the fakes and the live list, but it does not clear
        // guest memory. Bars and the opponent's state are therefore written in every case, zeros
        // included.
        SetUp();
        if (k.player2) {
            as_player2();
        }
        // This has to come after SetUp, which would empty the list again.
        g_live = k.live;
        m.hu(0x80169998) = uint16_t(k.bar1);
        m.hu(0x8016999A) = uint16_t(k.bar2);
        m.hu(kOpponent + 0x3F6) = uint16_t(k.opponent_state);
        EXPECT_EQ(c.call(func_8006E5CC), k.answer) << k.name;
    }
}

TEST_F(Forms, TheAutomaticChangeBackNeeds512TicksInABorrowedForm) {
    struct Case {
        const char* name;
        uint16_t bits, character, stamp, clock;
        bool player2, changes;
    };
    // The limit is inclusive: 1511 - 1000 = 511 is too early and 1512 - 1000 = 512 is due. Bit
    // 0x200 marks the borrowed form, and character 12 has nothing to change back to.
    const Case cases[] = {
        {"a stamp of 0 counts as 1920", 0x200, 5, 0, 100, false, true},
        {"511 ticks", 0x200, 5, 1000, 1511, false, false},
        {"512 ticks", 0x200, 5, 1000, 1512, false, true},
        {"player 2's stamp", 0x200, 5, 1000, 1512, true, true},
        {"not in a borrowed form", 0x000, 5, 0, 100, false, false},
        {"already character 12", 0x200, 12, 0, 100, false, false},
    };
    for (const Case& k : cases) {
        SetUp();
        if (k.player2) {
            as_player2();
        }
        m.hu(kProc + 0x3FA) = k.bits;
        m.hu(kObj + 0x38) = k.character;
        m.hu(0x80156A40 + (k.player2 ? 2 : 0)) = k.stamp;
        // Reading this stamp by mistake would show: in the 511 case it would give 1510 ticks and a
        // change that must not happen.
        m.hu(0x80156A40 + (k.player2 ? 0 : 2)) = 1;  // the other player's, not read
        m.hu(kClock) = k.clock;
        m.w(kObj + 0x58) = 0x80500000;
        if (k.changes) {
            // The exit is the sign that the change ran to its end; the character was already set
            // to 12 before it.
            EXPECT_THROW(c.call(func_8006E554), GuestExit) << k.name;
            EXPECT_EQ(m.hu(kObj + 0x38), 12) << k.name;
        } else {
            c.call(func_8006E554);
            EXPECT_TRUE(fakes().calls_of("func_80050420").empty()) << k.name;
        }
    }
}

TEST_F(Forms, TheChangeBackPutsCharacter12OnTheFloorWithItsPalette) {
    const uint32_t base = 0x80500000, companion = process_record(9), stranger = process_record(8);
    for (uint32_t mode : {3u, 0u}) {
        SetUp();
        m.hu(kObj + 0x38) = 14;
        m.h(kObj + 0x18) = 150;
        m.w(kObj + 0x24) = 0x21;
        // The two heights differ so that the order shows: with the floor at 200, character 14
        // would stand at 190 and character 12 at 196.
        m.h(kHeights + 2 * 14) = 10;
        m.h(kHeights + 2 * 12) = 4;
        m.h(0x802576CC) = 200;
        m.w(kObj + 0x58) = base;
        // The script of animation 14 starts at base + 0x100, and the word at its +0x0C is a
        // further offset from the base, 0x2000, which leads to the palette.
        m.w(base + 360 + 4 * 14) = 0x100;  // set 1, animation 14
        m.w(base + 0x100 + 0x0C) = 0x2000;
        m.hu(kProc + 0x3FA) = 0x200;
        // Two processes of kind 28; the second is the fighter's.
        write_process_lists(m, {stranger, companion}, kProc);
        // Both processes have kind 28, and the stranger is listed first, so a search by kind alone
        // would end the wrong one. The object link at +0x418 tells them apart.
        m.hu(stranger + 0x40C) = 28;
        m.w(stranger + 0x418) = kOther;
        m.hu(companion + 0x40C) = 28;
        m.w(companion + 0x418) = kObj;
        // Mode 3 is the quiet change, which returns after 4 ticks. Mode 0 plays its frames for 12
        // ticks and finishes in the call that never returns, with the fighter's object as a0.
        if (mode == 3) {
            c.call(func_8006E964, {mode});
            EXPECT_EQ(fakes().ticks, 4u);
            EXPECT_TRUE(fakes().calls_of("func_8000D408").empty());
        } else {
            EXPECT_THROW(c.call(func_8006E964, {mode}), GuestExit);
            EXPECT_EQ(fakes().ticks, 12u);
            EXPECT_EQ(fakes().calls_of("func_8000D408").size(), 2u);
            EXPECT_EQ(fakes().calls.back().a[0], kObj);
        }
        EXPECT_EQ(m.hu(kObj + 0x38), 12);
        // Bit 0x20 is cleared in the object's flags, 0x21 to 0x01, while the same bit is added to
        // the process's bits below, 0x200 to 0x220.
        EXPECT_EQ(m.w(kObj + 0x24), 0x01u);
        EXPECT_EQ(m.hu(kProc + 0x3F6), 1025);
        EXPECT_EQ(m.h(kProc + 0x3F8), 196);  // on the floor for character 12
        EXPECT_EQ(m.hu(kProc + 0x3FA), 0x220);
        // Mode 3 leaves the script pointer 16 bytes into the script, at 0x80500110; mode 0 leaves
        // it at the start, 0x80500100.
        EXPECT_EQ(m.w(kProc + 0x41C), base + 0x100 + 16 - (mode == 3 ? 0 : 16));
        const auto ended = fakes().calls_of("func_8005A488");
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].a[0], companion);
        // The palette's address is the offset 0x2000 from the base plus 12 more bytes.
        EXPECT_EQ(fakes().calls_of("func_8006D5DC")[0].a[0], base + 0x2000 + 12);
        EXPECT_EQ(fakes().calls_of("func_8003FBDC")[0].a[1], mode);
        const FakeCall sound = fakes().calls_of("func_800058B0")[0];
        EXPECT_EQ(sound.a[0], 4u);
        EXPECT_EQ(sound.a[1], 12u);
    }
}

}  // namespace
