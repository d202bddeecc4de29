// Hidden-character fights: who is replaced by the energies, the setting at
// 0x80257694 (7 while the next result is computed when it held 27), the
// mode halfwords kept across func_80038914, and the restart at the fight
// start.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_80038ED4)
ZRV_FAKE(func_80010160)
ZRV_FAKE(func_80038A48)
ZRV_FAKE(func_8003AC90)
ZRV_FAKE(func_80030DA0)
ZRV_FAKE(func_8006D2FC)
ZRV_FAKE_NORETURN(process_exec)

namespace {
uint32_t g_setting_at_result = 0;
}

// Changes both mode halfwords, which its caller keeps.
extern "C" void func_80038914(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_80038914", rdram, ctx);
    zrv::mem_hu(rdram, 0x80169938) = 9;
    zrv::mem_hu(rdram, 0x80169BD0) = 9;
    fakes().leave("func_80038914", ctx);
}

namespace {

const uint32_t kProc = process_record(5);

TEST(HiddenFights, TheLoserIsReplacedAndTheFightRestarts) {
    struct Case {
        zrv_func_t* entry;
        uint16_t character, energy1, setting;
        bool player2;
    };
    for (const Case& k : {Case{func_80070598, 22, 100, 27, true}, Case{func_800705B8, 23, 0, 9, false},
                          Case{func_800705D8, 31, 5, 7, true}, Case{func_800705F8, 27, 0, 27, false},
                          Case{func_80070618, 30, 1, 0, true}}) {
        fakes().reset();
        GameMemory m;
        Caller c(m);
        m.w(addr::kProcessCurrent) = kProc;
        m.hu(0x8016998C) = k.energy1;
        m.hu(0x80169C60) = 100;
        m.hu(0x80257694) = k.setting;
        m.hu(0x80169ADC) = 3;
        m.hu(0x801699B8) = 2;
        m.hu(0x80169938) = 1;
        m.hu(0x80169BD0) = 1;
        fakes().script("func_80038A48", {6});
        fakes().on("func_80038A48", [&](uint8_t*, zrv_context*) { g_setting_at_result = m.hu(0x80257694); });
        c.prepare();
        EXPECT_THROW(k.entry(m.rdram(), &c.ctx()), GuestExit);
        const uint32_t chars[2] = {k.player2 ? 0x80169C20u : 0x8016997Cu, k.player2 ? 0x80169C50u : 0x80169980u};
        for (uint32_t a : chars) {
            EXPECT_EQ(m.hu(a), k.character) << k.character;
        }
        EXPECT_EQ(m.hu(k.player2 ? 0x8016997C : 0x80169C20), 0) << k.character;
        // The replaced player's mode is 0; at the end player 1's becomes 2
        // unless it is 1, when player 2's does.
        EXPECT_EQ(m.hu(0x80169938), k.player2 ? 1 : 2) << k.character;
        EXPECT_EQ(m.hu(0x80169BD0), k.player2 ? 2 : 1) << k.character;
        EXPECT_EQ(g_setting_at_result, k.setting == 27 ? 7u : k.setting);
        EXPECT_EQ(m.hu(0x80257694), k.setting);
        EXPECT_EQ(m.hu(0x80169ADC), 6);
        const auto results = fakes().calls_of("func_80038ED4");
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].a[0], 3u);
        EXPECT_EQ(results[1].a[0], 6u);
        EXPECT_EQ(m.hu(0x801699B8), 0);
        EXPECT_EQ(m.w(0x80169948), 0xFFFFu);
        EXPECT_EQ(m.hu(0x80169BD8), 0xFFFF);
        EXPECT_EQ(m.hu(0x8025762C), 1);
        EXPECT_EQ(uint32_t(c.ctx().r4), kProc + 8);
        EXPECT_EQ(m.w(kProc + 8), 0x800373C8u);
        EXPECT_EQ(m.w(kProc + 0xC), kProc + 0x3A0);
        EXPECT_EQ(m.w(kProc + 0x10), kProc + 0x3A0);
        EXPECT_EQ(fakes().names().back(), "process_exec");
    }
}

}  // namespace
