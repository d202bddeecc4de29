// The announcement with the real portrait maker: the portrait is the
// announced character's fighter from the data loaded into the second
// player's area, the process's own object while script 13 runs on it and
// again after the line, and the second player's data comes back at the end.
#include <gtest/gtest.h>

#include "call.h"
#include "encounter_fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8005A570)
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(process_exec)
// The fight set-up's other callees.
ZRV_FAKE(func_8006E454)
ZRV_FAKE(func_8000F52C)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_8000F8D8)
ZRV_FAKE(func_8000D2A4)
ZRV_FAKE(func_80002AD8)

namespace {

TEST(AnnouncementPortrait, CarriesTheCharactersImageAndAnimationAndRunsItsScript) {
    constexpr uint32_t kTable = 0x800A7D14, kArea = 0x80326060, kAnimation = kArea + 0x100;
    const uint32_t proc = process_record(6), portrait = object_record(4), text = object_record(5);
    // The process's object before: the fight set-up's, released.
    const uint32_t released = object_record(2);
    GameMemory m;
    Caller c{m};
    fakes().reset();
    m.w(addr::kProcessCurrent) = proc;
    m.w(proc + 0x418) = released;
    m.hu(kTable) = 5;
    m.w(kTable + 4) = 0x80300000;
    m.w(0x80300000) = 0x80301000;
    m.hu(0x80169C20) = 9;  // player 2's character
    fakes().script("func_8006E490", {1, 1});
    fakes().script("func_80001208", {portrait});
    // The loader as the cartridge's data fills the area: the standing
    // script at +0x200 of the animation data starts with the frame
    // reference at +0x300 of it.
    fakes().on("func_80005E94", [&](uint8_t*, zrv_context* ctx) {
        m.w(uint32_t(ctx->r6) + 0x100) = 0x200;
        m.w(uint32_t(ctx->r6) + 0x300) = 0x300;
    });
    uint32_t selected_on = 0, played_on = 0;
    fakes().on("func_8000F910", [&](uint8_t*, zrv_context*) { selected_on = m.w(proc + 0x418); });
    fakes().on("func_8000DB98", [&](uint8_t*, zrv_context*) { played_on = m.w(proc + 0x418); });
    // The line's text objects become the process's object.
    fakes().on("func_800043EC", [&](uint8_t*, zrv_context*) { m.w(proc + 0x418) = text; });
    c.call(func_8003B6AC);

    EXPECT_EQ(m.hu(portrait + 0x38), 5u);
    EXPECT_EQ(int16_t(m.hu(portrait + 0x14)), 159);
    EXPECT_EQ(int16_t(m.hu(portrait + 0x18)), 6);
    EXPECT_EQ(m.w(portrait + 0x5C), kArea);
    EXPECT_EQ(m.w(portrait + 0x58), kAnimation);
    EXPECT_EQ(m.w(portrait + 0x3C), portrait + 0x60);
    ASSERT_EQ(fakes().calls_of("func_8000D2A4").size(), 1u);
    EXPECT_EQ(fakes().calls_of("func_8000D2A4")[0].a[1], kAnimation + 0x300);
    const auto script = fakes().calls_of("func_8000F910");
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].a[0], 0u);
    EXPECT_EQ(script[0].a[1], 13u);
    EXPECT_EQ(selected_on, portrait);
    EXPECT_EQ(played_on, portrait);
    EXPECT_EQ(fakes().calls_of("func_8000DB98")[0].a[0], 4u);
    EXPECT_EQ(m.w(proc + 0x418), portrait);
    EXPECT_EQ(fakes().calls_of("func_8000126C").at(0).a[0], portrait);
    EXPECT_EQ(fakes().calls_of("func_80001730").at(0).a[0], portrait);
    // The announced character's data into the area, then player 2's again.
    const auto loads = fakes().calls_of("func_80005E94");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].a[0], 5u);
    EXPECT_EQ(loads[1].a[0], 9u);
    for (const FakeCall& load : loads) {
        EXPECT_EQ(load.a[1], 0u);
        EXPECT_EQ(load.a[2], kArea);
    }
}

}  // namespace
