// The start-of-fight set-up by character and stage, the held combination
// process and the colour-level drift with its form changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8003A09C)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_8003E07C)

namespace {

constexpr uint32_t kProc = 0x8012D328 + 0x450;
constexpr uint32_t kMain2 = 0x8012D328 + 0x8A0;
constexpr uint32_t kNew = 0x8012D328 + 0xCF0;
constexpr uint32_t kOwn = 0x80390000;
constexpr uint32_t kOther = 0x80391000;
constexpr uint32_t kEnable = 0x802575EC;

struct Pads {
    std::vector<uint16_t> after_sleep;
    uint32_t sleeps = 0;
    std::vector<uint16_t> levels;  // own +0x50 at each sleep
    std::vector<uint32_t> current; // the current process at each sleep
} pads;

}  // namespace

extern "C" void func_8005A88C(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A88C", rdram, ctx);
    if (pads.sleeps < pads.after_sleep.size()) {
        zrv::mem_hu(rdram, 0x8014C374) = pads.after_sleep[pads.sleeps];
    }
    ++pads.sleeps;
    pads.levels.push_back(zrv::mem_hu(rdram, kOwn + 0x50));
    pads.current.push_back(zrv::mem_wu(rdram, 0x8014C31C));
    if (pads.sleeps > 100) {
        throw TickBudgetExceeded{pads.sleeps};
    }
    fakes().leave("func_8005A88C", ctx);
}
// A new process record, its +0x444 not yet set.
extern "C" void func_8005A380(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8005A380", rdram, ctx);
    zrv::mem_wu(rdram, kNew + 0x444) = 0xAAAA;
    fakes().leave("func_8005A380", ctx);
    ctx->r2 = sx(kNew);
}
// Player-steered: bit 0x0001 of the current process's flags.
extern "C" void func_8006CD44(uint8_t* rdram, zrv_context* ctx) {
    fakes().enter("func_8006CD44", rdram, ctx);
    const uint32_t v = (zrv::mem_hu(rdram, zrv::mem_wu(rdram, 0x8014C31C) + 0x3FA) & 1) ? 0x8000 : 0x4000;
    fakes().leave("func_8006CD44", ctx);
    ctx->r2 = v;
}

namespace {

class Companions : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        pads = Pads{};
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + 0x418) = kOwn;
        m.hu(kProc + 0x3FA) = 0x0001;
        m.w(addr::kPlayer1Object) = kOwn;
        m.w(0x80169958) = kProc;
        m.w(0x80169C08) = kMain2;
        m.hu(kOwn + 0x38) = 3;
        m.hu(0x80257684) = 0;
        m.hu(0x8016997C) = 3;
        m.hu(0x80169C20) = 5;
        m.hu(kEnable) = 0;
    }
    // The (id, entry, +0x444) of the processes the set-up created.
    std::vector<std::vector<uint32_t>> created() {
        std::vector<std::vector<uint32_t>> out;
        for (const FakeCall& call : fakes().calls_of("func_8005A380")) {
            out.push_back({call.a[0], call.a[1]});
        }
        if (!out.empty()) {
            out.back().push_back(m.w(kNew + 0x444));
        }
        return out;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(Companions, SetUpByCharacter) {
    const struct { uint16_t character, flags; size_t effects; std::vector<std::vector<uint32_t>> created; uint16_t after; } cases[] = {
        {12, 0x0001, 0, {}, 0x0201},
        {14, 0x0001, 1, {{0x33, 0x8003F828, 0}}, 0x0001},
        {14, 0x0000, 1, {}, 0x0000},  // computer-steered: no combination process
        {22, 0x0001, 1, {}, 0x0001},
        {27, 0x0001, 0, {{0x36, 0x8003FC88, 0}}, 0x0801},
        {26, 0x0001, 0, {}, 0x0001},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(kOwn + 0x38) = k.character;
        m.hu(kProc + 0x3FA) = k.flags;
        c.call(func_8003F6A0);
        EXPECT_EQ(fakes().calls_of("func_8002A820").size(), k.effects) << k.character;
        if (k.effects) {
            EXPECT_EQ(fakes().calls_of("func_8002A820").at(0).a[0], 31u);
        }
        EXPECT_EQ(created(), k.created) << k.character;
        EXPECT_EQ(m.hu(kProc + 0x3FA), k.after);
    }
}

TEST_F(Companions, SetUpByStage) {
    const struct { uint16_t stage, p1, p2; uint32_t players; std::vector<std::vector<uint32_t>> created; } cases[] = {
        {4, 3, 5, 2, {{0x33, 0x8003F828, 2}}},
        {14, 30, 5, 1, {}},  // character 30 playing alone
        {18, 5, 30, 2, {{0x33, 0x8003F828, 2}}},
        {4, 31, 5, 1, {{0x33, 0x8003F828, 2}}},
        {10, 3, 31, 1, {}},
        {13, 3, 5, 1, {{0x33, 0x8003F828, 1}}},
        {19, 30, 5, 1, {{0x33, 0x8003F828, 1}}},
        {5, 3, 5, 2, {}}, {3, 3, 5, 2, {}}, {20, 3, 5, 2, {}}, {0xFFFF, 3, 5, 2, {}},
    };
    for (const auto& k : cases) {
        SetUp();
        m.hu(0x80257684) = k.stage;
        m.hu(0x8016997C) = k.p1;
        m.hu(0x80169C20) = k.p2;
        fakes().script("func_8003A09C", {k.players});
        c.call(func_8003F6A0);
        EXPECT_EQ(created(), k.created) << k.stage << " " << k.p1 << " " << k.p2;
    }
}

TEST_F(Companions, HeldCombinationRedirectsOnlyIfHeldAll32TicksBeforeControl) {
    const uint32_t entry = 0x800A7E28 + 16 * 1 + 8;  // mode 1, player 2
    const struct { size_t held; uint16_t enable; bool redirects; } cases[] = {
        {32, 0, true}, {31, 0, false}, {0, 0, false}, {32, 1, false}};
    for (const auto& k : cases) {
        SetUp();
        m.w(addr::kPlayer1Object) = kOther;
        m.w(kProc + 0x444) = 1;
        m.hu(entry) = 0x00FC;
        m.hu(entry + 2) = 0x0024;
        m.w(entry + 4) = 0x80601000;
        m.hu(kEnable) = k.enable;
        pads.after_sleep.assign(k.held, 0x8024);  // other bits do not matter
        pads.after_sleep.push_back(0x0020);
        EXPECT_EQ(c.run_to_exit(func_8003F828), "func_8005A69C");
        EXPECT_EQ(pads.sleeps, std::min<size_t>(k.held + 1, 32)) << k.held;
        const auto redirect = fakes().calls_of("func_8006D3B4");
        ASSERT_EQ(redirect.size(), k.redirects ? 1u : 0u) << k.held << " " << k.enable;
        if (k.redirects) {
            EXPECT_EQ(redirect[0].a[0], kMain2);
            EXPECT_EQ(redirect[0].a[1], 0x80601000u);
        }
    }
}

TEST_F(Companions, ColourLevelRunsDownwardThroughZeroTowardANegativeTarget) {
    m.w(kProc + 0x444) = 0;  // mode 0
    m.hu(kOwn + 0x38) = 27;
    m.hu(kOwn + 0x50) = 0x0010;
    m.hu(kProc + 0x3FA) = 0x0800;
    // Target 0x0800, then 0x8000 (negative) held for 16 passes; the first
    // form change finds the fighter in the air, the second takes form 16.
    fakes().script("func_8006E490", {1, 121, 1, 10, 2});
    fakes().script("func_8003E07C", {0x8000, 0x4000});
    std::vector<uint32_t> tested_as;
    fakes().on("func_8003E07C", [&](uint8_t* rdram, zrv_context*) { tested_as.push_back(zrv::mem_wu(rdram, 0x8014C31C)); });
    int passes = 0;
    fakes().on("func_8005A88C", [&](uint8_t* rdram, zrv_context*) {
        if (++passes == 3) {
            zrv::mem_hu(rdram, kProc + 0x3FA) = 0;
        }
    });
    m.w(addr::kProcessCurrent) = kNew;
    m.w(kNew + 0x418) = kOwn;
    EXPECT_EQ(c.run_to_exit(func_8003FC88), "func_8005A69C");
    EXPECT_EQ(pads.levels, (std::vector<uint16_t>{0x0811, 0xF711, 0xE611}));
    EXPECT_EQ(m.hu(kOwn + 0x50), 0xE610u);
    EXPECT_EQ(tested_as, (std::vector<uint32_t>{kProc, kProc}));
    EXPECT_EQ(pads.current, (std::vector<uint32_t>{kNew, kNew, kNew}));
    EXPECT_EQ(m.hu(kOwn + 0x38), 16u);
    EXPECT_EQ(m.w(kNew + 0x3CC), 72u);  // 73 set, one pass counted
    EXPECT_EQ(fakes().calls_of("func_8006E490").at(3).a[0], 64u);
    EXPECT_EQ(fakes().calls_of("func_8006E490").at(4).a[0], 3u);
}

}  // namespace
