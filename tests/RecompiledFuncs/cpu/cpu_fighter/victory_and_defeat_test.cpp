// The round's end for the fighters: who plays the victory and who the
// defeat, result 3's dazed fighter and its way back, result 4 by health,
// the victory poses' branches and the defeat's steps.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Runs the translated round-end routines one at a time on guest memory, with the functions they
// call replaced by recording fakes, and checks which call ended the run, what was called and what
// was left in memory. The fixture lays out a fresh pair of fighters; a test then sets the result,
// character or mode, scripts the answers of some fakes and starts a routine through the caller.
// The fakes are shared by the whole program, so cases looped inside one test reset them first,
// while guest memory carries over from case to case.
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE(func_8003DA3C)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D038)
ZRV_FAKE(func_80053AE8)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_80050420)
ZRV_FAKE(func_8006E8F4)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8006D288)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_80030D40)
ZRV_FAKE(func_8006E5CC)
ZRV_FAKE(func_8006E964)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_80002294)
ZRV_FAKE(func_800022C0)
ZRV_REAL_OBJECT_MAKER(func_8006DA14)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E374)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000DC24)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80068650)
ZRV_FAKE(func_8000D244)
ZRV_FAKE(func_80058BA0)

namespace {

constexpr uint32_t kA = 0x8012D328;
// Process records lie 0x450 apart, so this one starts at 0x8012D778 and the record after it, used
// for character 7's side process, at 0x8012DBC8.
constexpr uint32_t kB = kA + 0x450;
constexpr uint32_t kOA = 0x80390000;
constexpr uint32_t kOB = 0x80391000;
constexpr uint32_t kResult = 0x802576A8;

class RoundEnd : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        write_fighter_pair(m, kA, kOA, kB, kOB);
        m.w(addr::kPlayer1Object) = kOA;
        m.w(addr::kPlayer2Object) = kOB;
        // The game mode. A test that leaves it alone runs in mode 2, which Character6HoversForGood
        // relies on.
        m.hu(0x80169924) = 2;
    }
    bool called(const std::string& name) const { return !fakes().calls_of(name).empty(); }
    GameMemory m;
    // Must stay below the guest memory: members are built in order of declaration, and this one is
    // given that memory.
    Caller c{m};
};

TEST_F(RoundEnd, WinnerPosesLoserFalls) {
    // The victory goes to the fighter whose word at +0x40C equals the result passed in: 1 with 1
    // and 2 with 2 pose, the mixed pairs fall.
    for (auto [kind, result, victory] : {std::tuple{1, 1, true}, {2, 1, false}, {2, 2, true}, {1, 2, false}}) {
        // Without the reset, a call recorded in the victory case would still be found in the
        // defeat case after it.
        fakes().reset();
        m.hu(kA + 0x40C) = uint16_t(kind);
        EXPECT_EQ(c.run_to_exit(func_8005C130, {uint32_t(result)}), "func_8006D628");
        EXPECT_EQ(called("func_80050420"), victory) << kind << " " << result;
        EXPECT_EQ(called("func_80068650"), !victory);
        if (!victory) {
            EXPECT_EQ(fakes().calls_of("func_8003DA3C")[0].a[1], 0x800A7D90u);
        }
    }
}

TEST_F(RoundEnd, Result3DazedOrBackToControl) {
    m.hu(0x801699B8) = 1;
    m.hu(0x80169C8A) = 1;
    fakes().script("func_8006CD44", {0x8000});
    EXPECT_EQ(c.run_to_exit(func_8005BDC4), "process_exec") << "equal rounds: back under control";
    // The word at +8 holds the routine that process_exec is to start next; as that function is
    // faked here, the address stays readable.
    EXPECT_EQ(m.w(kA + 8), 0x8003C45Cu);
    EXPECT_EQ(m.hu(kA + fighter::kResumeCode), 1u);
    EXPECT_EQ(m.hu(kA + fighter::kControlBits) & 2, 2u);
    // Nothing is laid out again before this call, so it meets the state the first run left and
    // must return without another handover.
    EXPECT_EQ(c.run_to_exit(func_8005BDC4), "returned") << "done once";

    fakes().reset();
    // The first run left bit 2 set here; it has to go before the same routine can be tried for a
    // computer fighter.
    m.hu(kA + fighter::kControlBits) = 0;
    fakes().script("func_8006CD44", {0x4000});
    c.run_to_exit(func_8005BDC4);
    EXPECT_EQ(m.w(kA + 8), 0x80061BBCu) << "a computer fighter";

    // Behind in rounds: dazed until the result changes and no sequence runs.
    fakes().reset();
    m.hu(kA + fighter::kControlBits) = 0;
    // Now 1 against 2 instead of 1 against 1, which turns the way back to control into the dazed
    // wait.
    m.hu(0x80169C8A) = 2;
    m.hu(kResult) = 3;
    m.h(0x802575D8) = 5;
    m.hu(kOA + fobj::kCharacter) = 7;
    m.w(kOA + 0x24) = 0x8;
    // The faked call answers with the record after the second fighter's; the link back to the
    // first fighter is looked for at its +0x3CC.
    fakes().script("func_8002A820", {kB + 0x450});
    // The two conditions are lifted at different counts, the result at 3 and the sequence at 5. A
    // wait that watched only the result would end before the 6 ticks expected below.
    fakes().on("func_8005A88C", [](uint8_t* rdram, zrv_context*) {
        EXPECT_EQ(zrv::mem_hu(rdram, kA + 0x414), 2u);
        if (kit::fakes().ticks == 3) {
            zrv::mem_hu(rdram, kResult) = 0;
        }
        if (kit::fakes().ticks == 5) {
            zrv::mem_h(rdram, 0x802575D8) = 0;
        }
    });
    EXPECT_EQ(c.run_to_exit(func_8005BDC4), "func_8006D628");
    EXPECT_EQ(fakes().ticks, 6u);
    EXPECT_EQ(m.hu(kA + 0x422), 1u);
    EXPECT_EQ(m.hu(kA + 0x426), 2u);
    EXPECT_EQ(m.hu(kA + fighter::kActionCode), 0x400u);
    EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x8u);
    // The word began as 0x8, so 0x4 under this mask means that one bit was cleared and the other
    // set.
    EXPECT_EQ(m.w(kOA + 0x24) & 0xC, 0x4u);
    EXPECT_EQ(m.w(kB + 0x450 + 0x3CC), kA) << "character 7's side process";
    EXPECT_TRUE(called("func_80068650")) << "then the defeat";
}

TEST_F(RoundEnd, Result4EndsOnlyTheFightersWithoutHealth) {
    for (auto [p1, p2, own, ends] : {std::tuple{0, 10, kOA, true}, {10, 0, kOA, false}, {10, 0, kOB, true},
                                     {0, 10, kOB, false}}) {
        fakes().reset();
        m.hu(0x8016998C) = uint16_t(p1);
        m.hu(0x80169C60) = uint16_t(p2);
        // The owner object selects whose health counts: with 0 and 10, the fighter owning the
        // first object ends and the one owning the second carries on.
        m.w(kA + 0x418) = own;
        EXPECT_EQ(c.run_to_exit(func_8005C08C), ends ? "func_8006D628" : "process_exec") << p1 << " " << p2;
        if (!ends) {
            EXPECT_EQ(m.w(kA + 8), 0x8003C084u);
        }
    }
}

TEST_F(RoundEnd, VictoryPoses) {
    struct Case {
        uint16_t character, mode;
        uint32_t last_play;  // the ticks of the final play, 0 for none
        uint64_t ticks;
    } cases[] = {
        {0, 2, 4, 0}, {1, 2, 4, 12}, {2, 2, 6, 0}, {3, 2, 6, 17}, {5, 2, 6, 18},
        {6, 4, 4, 0}, {6, 11, 4, 0}, {10, 2, 7, 0}, {31, 2, 7, 0}, {30, 2, 7, 0}, {20, 2, 5, 0},
        {16, 2, 0, 0}, {25, 2, 6, 0}, {24, 11, 0, 0},
    };
    for (const Case& k : cases) {
        fakes().reset();
        // Cleared for each case, so that the 1 checked at the end cannot be left over from the
        // case before.
        m.hu(0x80169B46) = 0;
        m.hu(0x80169924) = k.mode;
        m.hu(kOA + fobj::kCharacter) = k.character;
        EXPECT_EQ(c.run_to_exit(func_8005C300), "func_8006D628") << k.character;
        const auto plays = fakes().calls_of("func_8000DB98");
        EXPECT_EQ(plays.empty() ? 0u : plays.back().a[0], k.last_play) << k.character;
        EXPECT_EQ(fakes().ticks, k.ticks) << k.character;
        EXPECT_EQ(m.hu(0x80169B46), 1u);
    }
    // Character 27 shows one of three forms and is 27 again after.
    for (uint32_t draw : {1u, 3u}) {
        fakes().reset();
        m.hu(0x80169924) = 2;
        m.hu(kOA + fobj::kCharacter) = 27;
        fakes().script("func_8006E490", {draw});
        uint16_t shown = 0;
        // Caught during the call, since the character reads 27 again once the routine is done. A
        // draw of 1 shows 15 and a draw of 3 shows 17.
        fakes().on("func_8000D98C", [&](uint8_t* rdram, zrv_context*) { shown = zrv::mem_hu(rdram, kOA + 0x38); });
        c.run_to_exit(func_8005C300);
        EXPECT_EQ(shown, 14 + draw);
        EXPECT_EQ(m.hu(kOA + fobj::kCharacter), 27u);
    }
    // game_mode 18 parks before any pose; a marked change of character to 12.
    fakes().reset();
    m.hu(0x80169924) = 18;
    c.run_to_exit(func_8005C300);
    EXPECT_FALSE(called("func_8000F910"));
    fakes().reset();
    m.hu(0x80169924) = 2;
    m.hu(kOA + fobj::kCharacter) = 4;
    fakes().script("func_8006E8F4", {0x8000});
    // Two answers of 0x4000 come before the 0x8000, in step with the 2 ticks expected below.
    fakes().script("func_8006E5CC", {0x4000, 0x4000, 0x8000});
    c.run_to_exit(func_8005C300);
    EXPECT_EQ(m.hu(kOA + fobj::kCharacter), 4u) << "back to its own";
    EXPECT_EQ(fakes().ticks, 2u);
    EXPECT_EQ(fakes().calls_of("func_8006E964").at(0).a[0], 3u);
}

TEST_F(RoundEnd, Character6HoversForGood) {
    m.hu(kOA + fobj::kCharacter) = 6;
    // The hover has no end of its own, so the budget is what stops the run.
    fakes().tick_budget = 200;
    int flips = 0;
    // No object code runs in this test, so each sleep does its part and gives the routine a speed
    // to react to.
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        // The object code: the speed follows the acceleration's sign.
        const int32_t a = int32_t(zrv::mem_wu(rdram, kOA + 0x08));
        zrv::mem_wu(rdram, kOA + 0x10) = uint32_t(a < 0 ? -1 : 1);
        if (a == 0x1B33 || a == -0x1B33) {
            ++flips;
        }
    });
    c.prepare();
    // Called directly instead of through run_to_exit, so that the exception reaches this check.
    EXPECT_THROW(func_8005C300(m.rdram(), &c.ctx()), TickBudgetExceeded);
    EXPECT_GT(flips, 4);
    EXPECT_EQ(m.w(kOA + 0x24) & 0x80, 0x80u);
}

TEST_F(RoundEnd, DefeatSteps) {
    m.hu(kOA + fobj::kCharacter) = 3;
    // The table has 4 bytes a character, two signed halfwords: character 3 reads at +12 and gets a
    // shift of -7 and 4.
    m.h(0x800A8E24 + 12) = -7;
    m.h(0x800A8E26 + 12) = 4;
    m.w(kOA + 0x24) = 0x10;
    EXPECT_EQ(c.run_to_exit(func_8005C9F8), "func_8006D628");
    // The whole list is compared, so an added, dropped or reordered call fails the test.
    EXPECT_EQ(fakes().names(),
              (std::vector<std::string>{"func_8000F9B0", "func_8003DB54", "func_80068650", "func_8000D98C", "func_8000D12C",
                                        "func_8000D244", "func_8000D408", "func_8000DD3C", "func_80058BA0", "func_8006D628"}));
    EXPECT_EQ(fakes().calls_of("func_80068650")[0].a[0], 18u);
    EXPECT_EQ(fakes().calls_of("func_8000D98C")[0].a[1], 75u);
    const FakeCall shift = fakes().calls_of("func_8000DD3C")[0];
    EXPECT_EQ(shift.a[1], uint32_t(-7));
    EXPECT_EQ(shift.a[2], 4u);
    // Compared without a mask: the 0x10 set before must be gone as well.
    EXPECT_EQ(m.w(kOA + 0x24), 0x8400u);
}

// The two after-images come from the real object maker, which leaves each
// in the process's +0x418: the first is linked on the winner, the second
// turned round 6 behind and left the owner; both are released at the end.
TEST_F(RoundEnd, AfterImagesOfTheWinner) {
    constexpr uint32_t kFirst = 0x80392000, kSecond = 0x80393000;
    free_objects(m, {kFirst, kSecond});
    // This word of the winner must turn up as the creation parameter of both images.
    m.w(kOA + 0x5C) = 0x80450000;
    m.w(kA + 0x41C) = 0x80410000;
    first_frame(m, 0x80410000, 0x80440000);
    EXPECT_EQ(c.run_to_exit(func_8005C82C), "func_8005A69C");
    // The maker reuses +0x418 for each object, so the first image would be lost if the routine did
    // not keep it here before making the second.
    EXPECT_EQ(m.w(kA + 0x440), kFirst);
    EXPECT_EQ(m.w(kA + 0x448), kSecond);
    EXPECT_EQ(m.w(kA + 0x418), kSecond);
    EXPECT_EQ(m.w(kA + 0x3C0), kB);
    for (uint32_t image : {kFirst, kSecond}) {
        EXPECT_EQ(m.w(image + obj::kCreateParam), 0x80450000u);
    }
    const auto placed = fakes().calls_of("func_8000DD94");
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].a[0], kOA);
    EXPECT_EQ(placed[0].a[1], kFirst);
    EXPECT_EQ(placed[1].a[1], kSecond);
    EXPECT_EQ(fakes().calls_of("func_8000E374").at(0).a[0], kSecond);
    EXPECT_EQ(fakes().calls_of("func_8000DD3C").at(0).a[0], kSecond);
    EXPECT_EQ(int32_t(fakes().calls_of("func_8000DD3C").at(0).a[1]), -6);
    const auto linked = fakes().calls_of("func_8000126C");
    const auto released = fakes().calls_of("func_80001730");
    // The sizes are asserted before the loop indexes both lists; links and releases must each
    // follow the order of creation.
    ASSERT_EQ(linked.size(), 2u);
    ASSERT_EQ(released.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(linked[i].a[0], i == 0 ? kFirst : kSecond);
        EXPECT_EQ(released[i].a[0], i == 0 ? kFirst : kSecond);
    }
}

TEST_F(RoundEnd, EntriesFromARoutineTable) {
    m.w(kOA + 0x04) = 0x80440000;
    m.hu(kA + fighter::kFloor) = 180;
    m.hu(kA + fighter::kControlBits) = 0x20;
    m.w(kOA + 0x0C) = 5;
    EXPECT_EQ(c.run_to_exit(func_8005C190), "process_exec");
    EXPECT_EQ(m.w(kA + 0x41C), 0x80440000u);
    // This entry replaces the control bits, 0x20 becoming 0x10, whereas the second entry below
    // adds to them and ends at 0x30.
    EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x10u);
    EXPECT_EQ(m.h(kOA + 0x18), 180);
    EXPECT_EQ(m.w(kOA + 0x0C), 0u);
    EXPECT_EQ(m.hu(0x80169B46), 2u);
    // The handover names the routine that VictoryPoses runs directly.
    EXPECT_EQ(m.w(kA + 8), 0x8005C300u);
    m.hu(kA + fighter::kControlBits) = 0x20;
    c.run_to_exit(func_8005C268);
    EXPECT_EQ(m.hu(kA + fighter::kControlBits), 0x30u);
}

}  // namespace
