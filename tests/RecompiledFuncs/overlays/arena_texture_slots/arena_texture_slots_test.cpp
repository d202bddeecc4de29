// Every object that an arena overlay's set-up, or a backdrop process of
// section 0 that the overlays start, puts in a display list holds a texture
// slot (not 0xFFFF, which the draw would read far past the 200-entry slot
// table) by the time it first waits for a frame or returns: the objects come
// from the real object makers, the slot only from func_80080538 or from a
// frame change that takes one.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "recompiled/funcs.h"

using namespace kit;

ZRV_REAL_OBJECT_MAKER(func_8006DBC8)
ZRV_REAL_OBJECT_MAKER(func_8006DCD8)
ZRV_FAKE(func_80080538)
ZRV_FAKE(func_80002AD8)
ZRV_FAKE(func_80005760)
ZRV_FAKE(func_80005BD0)
ZRV_FAKE(func_8006D5DC)
ZRV_FAKE(func_8006E4DC)
ZRV_FAKE(func_8007FB4C)
ZRV_FAKE(func_8000126C)
ZRV_FAKE(func_8000E61C)
ZRV_FAKE(func_8000E564)
ZRV_FAKE(func_8005A380)
ZRV_FAKE(func_8006E490)
ZRV_FAKE(func_80001208)
ZRV_FAKE(func_80001730)
ZRV_FAKE(func_80001768)
ZRV_FAKE(func_80002C14)
ZRV_FAKE(func_80004F50)
ZRV_FAKE(func_80004FE4)
ZRV_FAKE(func_800053E4)
ZRV_FAKE(func_800054A8)
ZRV_FAKE(func_800090CC)
ZRV_FAKE(func_800097A4)
ZRV_FAKE(func_8000A7E4)
ZRV_FAKE(func_8000AEE4)
ZRV_FAKE(func_8000BA94)
ZRV_FAKE(func_8000CA4C)
ZRV_FAKE(func_8000CB70)
ZRV_FAKE(func_8000D12C)
ZRV_FAKE(func_8000D1A4)
ZRV_FAKE(func_8000D408)
ZRV_FAKE(func_8000DA0C)
ZRV_FAKE(func_8000DD3C)
ZRV_FAKE(func_8000E13C)
ZRV_FAKE(func_8000E184)
ZRV_FAKE(func_8000E20C)
ZRV_FAKE(func_8000E59C)
ZRV_FAKE(func_8000F910)
ZRV_FAKE(func_8000F9B0)
ZRV_FAKE(func_8000FD28)
ZRV_FAKE(func_80026FC4)
ZRV_FAKE(func_8002A750)
ZRV_FAKE(func_8002A820)
ZRV_FAKE(func_8002FDD4)
ZRV_FAKE(func_8003DB54)
ZRV_FAKE(func_8003DB80)
ZRV_FAKE(func_80042934)
ZRV_FAKE(func_80058BA0)
ZRV_FAKE(func_8005A570)
ZRV_FAKE(func_8005A614)
ZRV_FAKE(func_8006CAD4)
ZRV_FAKE(func_8006D3B4)
ZRV_FAKE(func_8006D674)
ZRV_FAKE(func_8006DFC4)
ZRV_FAKE(func_8006E0EC)
ZRV_FAKE(func_8006E50C)
ZRV_FAKE(func_8006EC50)
ZRV_FAKE(func_8006EFA0)
ZRV_FAKE(func_800804AC)
ZRV_FAKE(func_800807B4)
ZRV_FAKE_NORETURN(func_80002C9C)
ZRV_FAKE_NORETURN(func_8005A69C)
ZRV_FAKE_NORETURN(func_8006D628)
ZRV_FAKE_SLEEP(func_8005A88C)

// Section 0's backdrop processes (their own code, renamed: CMakeLists.txt).
extern "C" {
void stage_func_8000A70C(uint8_t* rdram, zrv_context* ctx);
void stage_func_8000A924(uint8_t* rdram, zrv_context* ctx);
void stage_func_8000A970(uint8_t* rdram, zrv_context* ctx);
void stage_func_80009F94(uint8_t* rdram, zrv_context* ctx);
}

namespace {

constexpr uint32_t kProcess = 0x8012D328;
constexpr uint32_t kStarted = kProcess + 0x450;  // what func_8005A380 starts
constexpr uint32_t kFighter = 0x80380000;
constexpr uint32_t kDescriptors = 0x80300000;
constexpr uint32_t kNoSlot = 0xFFFF;
constexpr uint32_t kRampScript = 0x800F5A5C;

struct SetUpCase {
    const char* what;
    zrv_func_t* routine;
    std::vector<uint32_t> args;
    size_t objects;       // in display lists (and the chain below)
    uint32_t chain_word;  // a word holding a chain kept for a list, or 0
    std::vector<std::pair<uint32_t, uint32_t>> words{};  // process words set by the starter
};

void PrintTo(const SetUpCase& k, std::ostream* os) {
    *os << k.what;
}

class ArenaTextureSlots : public testing::TestWithParam<SetUpCase> {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProcess;
        m.w(kProcess + 0x444) = kFighter;  // section 16's camera follows it
        uint32_t link = addr::kObjectFreeList;  // 60 free records
        for (uint32_t i = 0; i < 60; ++i) {
            m.w(link) = addr::kObjectPool + addr::kObjectSize * i;
            link = m.w(link);
        }
        m.w(link) = 0;
        // Insertion links the object into the list; a frame change takes
        // the slot of its image from the cache, as their own code does.
        fakes().on("func_8000126C", [this](uint8_t*, zrv_context* ctx) {
            m.w(uint32_t(ctx->r4)) = m.w(uint32_t(ctx->r5));
            m.w(uint32_t(ctx->r5)) = uint32_t(ctx->r4);
        });
        fakes().on("func_8000E61C", [this](uint8_t*, zrv_context*) { m.hu(m.w(kProcess + 0x418) + 0x52) = 9; });
        fakes().on("func_8000E564", [this](uint8_t*, zrv_context* ctx) { m.hu(uint32_t(ctx->r4) + 0x52) = 9; });
        // The animation delay and tick: the countdown at +0x3F4 reloads from
        // +0x3F2 when it reaches 0 and, unless the script is at its end, the
        // step changes the animated object's frame.
        fakes().on("func_8000E13C", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t block = m.w(addr::kProcessCurrent);
            m.hu(block + 0x3F2) = uint16_t(ctx->r4);
            m.hu(block + 0x3F4) = uint16_t(ctx->r4) == 4095 ? 4095 : 1;
        });
        fakes().on("func_8000E184", [this](uint8_t*, zrv_context*) {
            const uint32_t block = m.w(addr::kProcessCurrent);
            m.hu(block + 0x3F4) = uint16_t(m.hu(block + 0x3F4) - 1);
            if (m.hu(block + 0x3F4) == 0) {
                m.hu(block + 0x3F4) = m.hu(block + 0x3F2);
                // Only a frame word (16 or more) shows a frame, and with it a slot.
                if (m.w(m.w(block + 0x41C)) >= 16) m.hu(m.w(block + 0x418) + 0x52) = 9;
            }
        });
        m.w(kRampScript) = 0x80;
        fakes().on("func_8005A380", [](uint8_t*, zrv_context*) { fakes().script("func_8005A380", {kStarted}); });
        fakes().on("func_8006E490", [](uint8_t*, zrv_context*) { fakes().script("func_8006E490", {1}); });
        // Section 11's descriptor table 1 of four objects.
        m.w(0x803FC4E0) = kDescriptors;
        for (uint32_t k = 0; k < 4; ++k) m.w(kDescriptors + 4 * k) = kDescriptors + 0x100 + 0x10 * k;
        // Section 17's chain tables of one entry each and a procession of one.
        for (uint32_t table : {0x803F7B70u, 0x803F7A10u}) {
            m.w(table) = kDescriptors + 0x200;
            m.w(table + 16) = 0;
        }
        m.w(0x803F7D1C) = kDescriptors + 0x210;
        m.hu(0x803F7CD0) = 1;
        m.hu(0x803F7CD2) = 10;
        m.hu(0x803F7CD6) = 0;
        // Section 20's piece rows.
        for (uint32_t row = 0; row < 3; ++row) m.w(0x803F3D00 + 8 * row) = kDescriptors + 0x300;
    }
    GameMemory m;
    Caller c{m};
};

TEST_P(ArenaTextureSlots, EveryListedObjectHoldsASlotBeforeItsFirstFrame) {
    const SetUpCase& k = GetParam();
    fakes().tick_budget = 0;  // the first wait ends the run: the frame comes next
    c.prepare({});
    zrv_context& ctx = c.ctx();
    for (const auto& [offset, value] : k.words) m.w(kProcess + offset) = value;
    gpr* a[4] = {&ctx.r4, &ctx.r5, &ctx.r6, &ctx.r7};
    for (size_t i = 0; i < k.args.size(); ++i) *a[i] = sx(k.args[i]);
    try {
        k.routine(m.rdram(), &ctx);
    } catch (const TickBudgetExceeded&) {
    } catch (const GuestExit&) {
    }
    std::vector<uint32_t> objects;
    for (uint32_t list = 0; list < 12; ++list) {
        for (uint32_t o : m.list(addr::kObjectLists + 8 * list)) objects.push_back(o);
    }
    if (k.chain_word != 0) {
        for (uint32_t o : m.list(k.chain_word)) objects.push_back(o);
    }
    EXPECT_EQ(objects.size(), k.objects);
    for (uint32_t o : objects) EXPECT_NE(m.hu(o + 0x52), kNoSlot) << "object 0x" << std::hex << o;
    // Slots are taken as after every maker: for an object that holds none.
    for (const FakeCall& slot : fakes().calls_of("func_80080538")) {
        EXPECT_EQ(slot.a[2], kNoSlot);
        EXPECT_EQ(slot.a[3], 1u);
    }
}

const SetUpCase kSetUps[] = {
    {"section 2's column pieces", func_803F1674_s02, {}, 14, 0},
    {"section 2's walker", func_803F11F4_s02, {0xCCCC, 320, 68}, 1, 0},
    {"section 4's floor piece", func_803F15A8_s04, {0}, 1, 0},
    {"section 4's unturned lower-backdrop piece", func_803F1798_s04, {}, 1, 0},
    {"section 11's backdrop", func_803F0F30_s11, {}, 5, 0},
    {"section 15's backdrop", func_803F11C4_s15, {}, 3, 0},
    {"section 16's screen pair", func_803F1124_s16, {}, 2, 0},
    {"section 17's backdrop and both chains", func_803F0F30_s17, {}, 16, kProcess + 0x444},
    {"section 17's unturned procession object", func_803F1508_s17, {}, 1, 0},
    {"section 19's sprite pairs", func_803F0F30_s19, {}, 20, 0},
    {"section 20's two chains", func_803F13CC_s20, {}, 8, 0},
    {"section 21's three sprites", func_803F65E8_s21, {}, 3, 0},
    // Started by sections 15 and 20: the descriptors at +0x3CC and +0x3D0,
    // the list at +0x3D4.
    {"section 0's ramped sprite pair", stage_func_8000A70C, {}, 2, 0,
     {{0x3CC, kDescriptors + 0x400}, {0x3D0, kDescriptors + 0x410}, {0x3D4, 0x80156AB0}}},
    // Started by func_8000A7E4 (sections 5 and 17) with the descriptor at
    // +0x444 and a script at +0x41C.
    {"section 0's actor", stage_func_8000A924, {}, 1, 0, {{0x444, kDescriptors + 0x420}, {0x41C, kRampScript}}},
    {"section 0's pausing actor", stage_func_8000A970, {}, 1, 0,
     {{0x444, kDescriptors + 0x420}, {0x41C, kRampScript}}},
    // The scenery change between two arenas: three sprites cross the screen.
    {"section 0's scenery change sprites", stage_func_80009F94, {}, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(SetUps, ArenaTextureSlots, testing::ValuesIn(kSetUps),
                         [](const testing::TestParamInfo<SetUpCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p != 0; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             }
                             return name;
                         });

}  // namespace
