// The boot image's hit reactions on the game's own push-back routines: a
// guarded or clean kick pushes the defender away at the speed its reaction
// sets, whatever its process's scratch word held before.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "game_image_fight.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_80005254)
ZRV_FAKE(func_8000527C)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005810)
ZRV_FAKE(func_80005868)
ZRV_FAKE(func_800058B0)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000D98C)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DB98)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000DD94)
ZRV_FAKE(func_8000E0C0)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_80018948)
ZRV_FAKE(func_8001A2B0)
ZRV_FAKE(func_80021980)
ZRV_FAKE(func_80026E20)
ZRV_FAKE(func_80026E34)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003E07C)
ZRV_FAKE(func_8003E0F8)
ZRV_FAKE(func_8003E1A0)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80055154)
ZRV_FAKE(func_80056C24)
ZRV_FAKE(func_80057538)
ZRV_FAKE(func_80058438)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8005EB2C)
ZRV_FAKE(func_8005FD70)
ZRV_FAKE(func_8005FE30)
ZRV_FAKE(func_80060B0C)
ZRV_FAKE(func_80061878)
ZRV_FAKE(func_8006AD30)
ZRV_FAKE(func_8006C3B0)
ZRV_FAKE(func_8006CD44)
ZRV_FAKE(func_8006CFB0)
ZRV_FAKE(func_8006D0AC)
ZRV_FAKE(func_8006D1CC)
ZRV_FAKE(func_8006D730)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EBB0)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_800763C0)
ZRV_FAKE_NORETURN(func_8004C13C)
ZRV_FAKE_NORETURN(func_80058780)
ZRV_FAKE_NORETURN(func_800587C0)
ZRV_FAKE_NORETURN(func_8006097C)
ZRV_FAKE_NORETURN(func_80061204)
ZRV_FAKE_NORETURN(func_800682A0)
ZRV_FAKE_NORETURN(func_80068628)
ZRV_FAKE_NORETURN(func_80068CC4)
ZRV_FAKE_NORETURN(func_8006A128)
ZRV_FAKE_NORETURN(func_8006A5E0)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_NORETURN(process_exec)
ZRV_FAKE_SLEEP(func_8005A88C)

namespace {

constexpr uint32_t kPlayer = 0x8012D328, kComputer = kPlayer + 0x450;
constexpr uint32_t kPlayerObject = 0x80390000, kComputerObject = 0x80391000;
// What the computer's reaction choice leaves in its word +0x420 (its
// push-back speed in a reaction): the move-history scan's cursor, six
// halfwords past player 2's history at 0x802576E0.
constexpr uint32_t kScanCursor = 0x802576EC;

// The image's reaction routines by their guest address.
zrv_func_t* routine_at(uint32_t address) {
    const struct { uint32_t address; zrv_func_t* routine; } routines[] = {
        {0x80057AC0, func_80057AC0}, {0x80057F94, func_80057F94}, {0x8006BDC0, func_8006BDC0}};
    for (const auto& r : routines) {
        if (r.address == address) return r.routine;
    }
    ADD_FAILURE() << std::hex << address << " is none of the image's reactions";
    return func_80057F94;
}

// The computer guards (or takes) player 1's kick with its word +0x420 as
// its reaction choice left it: the reaction the image's tables name pushes
// it away from player 1 at 3.2 pixels a tick, then plays its recoil.
TEST(ImageReactions, AKickPushesTheDefenderAtTheSpeedItsReactionSets) {
    const struct { const char* name; uint32_t reaction; } cases[] = {
        {"guarded", game_image::moves::kGuardRecoil}, {"clean", game_image::moves::kStandingHit}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        fakes().reset();
        GameMemory m;
        Caller c{m};
        write_fighter_pair(m, kComputer, kComputerObject, kPlayer, kPlayerObject);
        m.w(kComputer + 0x420) = kScanCursor;
        fakes().script("func_8006CD44", {0x4000});  // the computer steers it
        EXPECT_EQ(c.run_to_exit(routine_at(k.reaction)), "func_800682A0");
        const auto pushes = fakes().calls_of("func_8006EBB0");
        ASSERT_EQ(pushes.size(), 1u);
        EXPECT_EQ(pushes[0].a[0], kComputer);
        EXPECT_EQ(pushes[0].a[1], kComputerObject);
        EXPECT_EQ(pushes[0].a[2], 0x33333u);
    }
}

}  // namespace
