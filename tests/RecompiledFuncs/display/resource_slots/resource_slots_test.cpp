// The resource slots: acquire, release, reuse and the frame's expansion,
// checked against a small model under a random sequence of takes and
// releases, and the permanent slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"

// The dispatcher fake answers the key plus 0x100000 and moves the cursor.
extern "C" void func_80081C4C(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_80081C4C", rdram, ctx);
    const uint32_t key = uint32_t(ctx->r4);
    zrv::mem_wu(rdram, 0x802575E0) = zrv::mem_wu(rdram, 0x802575E0) + 0x40;
    kit::fakes().leave("func_80081C4C", ctx);
    ctx->r2 = int32_t(key + 0x100000);
}
extern "C" void func_80082AE8(uint8_t* rdram, zrv_context* ctx) {
    kit::fakes().enter("func_80082AE8", rdram, ctx);
    for (int32_t i = 0; i < int32_t(ctx->r6); ++i) zrv::mem_bu(rdram, ctx->r4 + i) = uint8_t(ctx->r5);
    kit::fakes().leave("func_80082AE8", ctx);
}
ZRV_FAKE_NORETURN(func_80082B24)

namespace {

constexpr uint32_t kSlots = 0x8012C6A8;
constexpr uint32_t kCount = 0x802577B0;
constexpr uint32_t kCursor = 0x802575E0;
constexpr uint32_t kNone = 0xFFFF;

struct Slot {
    uint32_t key = 0, data = 0;
    uint16_t refs = 0, mode = 0;
    uint32_t param = 0;
};

class ResourceSlots : public ::testing::Test {
protected:
    void SetUp() override {
        kit::fakes().reset();
        for (uint32_t a = kSlots; a < kSlots + 200 * 16; a += 4) m.w(a) = 0xCDCDCDCD;
        m.hu(kCount) = 77;
        caller.call(func_80080330);
    }
    Slot slot(uint32_t i) const {
        const uint32_t a = kSlots + 16 * i;
        return {m.w(a), m.w(a + 4), m.hu(a + 8), m.hu(a + 10), m.w(a + 12)};
    }
    uint32_t acquire(uint32_t param, uint32_t key, uint32_t held, uint32_t mode) {
        return caller.call(func_80080538, {param, key, held, mode});
    }
    void release(uint32_t i) { caller.call(func_800806E8, {i}); }

    kit::GameMemory m;
    kit::Caller caller{m};
};

TEST_F(ResourceSlots, RandomTakesAndReleasesMatchAModel) {
    EXPECT_EQ(m.hu(kCount), 0u);
    EXPECT_EQ(slot(199).key, 0u);
    // the model: references per key, and the slot each holder has
    std::map<uint32_t, uint32_t> refs;
    std::map<uint32_t, uint32_t> slot_of;
    std::vector<uint32_t> held(40, kNone);
    std::vector<uint32_t> held_key(40, 0);
    std::mt19937 rng(15);
    for (int step = 0; step < 4000; ++step) {
        const uint32_t h = rng() % held.size();
        if (rng() % 3 == 0) {
            if (held[h] != kNone) {
                release(held[h]);
                if (--refs[held_key[h]] == 0) refs.erase(held_key[h]);
                held[h] = kNone;
            }
            continue;
        }
        const uint32_t key = 0x80700000 + 0x100 * (rng() % 30);
        const uint32_t mode = rng() % 2;
        const uint32_t got = acquire(0x55, key, held[h], mode);
        ASSERT_LT(got, 200u);
        if (held[h] != got) {
            if (held[h] != kNone && --refs[held_key[h]] == 0) refs.erase(held_key[h]);
            if (refs[key]++ != 0) {
                EXPECT_EQ(got, slot_of[key]) << "a key taken twice shares its slot";
            }
        }
        slot_of[key] = got;
        held[h] = got;
        held_key[h] = key;
        // every slot as the model has it
        for (const auto& [k, n] : refs) {
            const Slot s = slot(slot_of[k]);
            ASSERT_EQ(s.key, k);
            ASSERT_EQ(s.refs, n);
        }
        ASSERT_EQ(m.hu(kCount), refs.size());
    }
    // a fresh slot of mode 0 holds the key as its data, mode 1 nothing
    for (const auto& [k, n] : refs) {
        const Slot s = slot(slot_of[k]);
        EXPECT_EQ(s.data, s.mode == 0 ? k : 0u);
        EXPECT_EQ(s.param, 0x55u);
    }
    EXPECT_TRUE(kit::fakes().calls_of("func_80081C4C").empty());
}

TEST_F(ResourceSlots, ReuseReleaseAndFrameExpansion) {
    const uint32_t a = acquire(1, 0x80710000, kNone, 1);
    EXPECT_EQ(a, 0u);
    // the slot already held comes back unchanged
    EXPECT_EQ(acquire(1, 0x80710000, a, 1), a);
    EXPECT_EQ(slot(a).refs, 1u);
    const uint32_t b = acquire(2, 0x80720000, kNone, 0);
    EXPECT_EQ(b, 1u);
    // releasing none does nothing
    release(kNone);
    EXPECT_EQ(m.hu(kCount), 2u);
    // frame: mode-1 slots lose their data and are expanded again
    caller.call(func_80080394);
    caller.call(func_80080420);
    EXPECT_EQ(slot(a).data, 0x80810000u);
    EXPECT_EQ(slot(b).data, 0x80720000u);
    const auto calls = kit::fakes().calls_of("func_80081C4C");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a[0], 0x80710000u);
    EXPECT_EQ(calls[0].a[1], 1u);
    // the last release frees the slot; the next key takes it
    release(a);
    EXPECT_EQ(slot(a).key, 0u);
    EXPECT_EQ(slot(a).refs, 0u);
    EXPECT_EQ(acquire(3, 0x80730000, kNone, 1), a);
    // forget: references stay, the key no longer matches
    caller.call(func_800806AC, {b});
    caller.call(func_8008074C);
    EXPECT_EQ(slot(b).refs, 2u);
    EXPECT_EQ(slot(b).key, 0u);
    EXPECT_EQ(m.hu(kCount), 0u);
    EXPECT_EQ(acquire(2, 0x80720000, kNone, 0), 2u);
    release(b), release(b);
    EXPECT_EQ(slot(b).refs, 0u);
}

TEST_F(ResourceSlots, PermanentSlots) {
    m.w(kCursor) = 0x80600000;
    const uint32_t p = caller.call(func_80080860, {0x80740000, 7});
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(slot(p).refs, 0xFFFFu);
    EXPECT_EQ(slot(p).data, 0x80840000u);
    EXPECT_EQ(m.hu(kCount), 0u);
    EXPECT_EQ(caller.call(func_80080860, {0x80740000, 7}), p);
    // acquiring a permanent key releases the slot held and keeps 0xFFFF
    const uint32_t held = acquire(0, 0x80750000, kNone, 0);
    EXPECT_EQ(acquire(0, 0x80740000, held, 0), p);
    EXPECT_EQ(slot(held).refs, 0u);
    EXPECT_EQ(slot(p).refs, 0xFFFFu);
    release(p);
    EXPECT_EQ(slot(p).refs, 0xFFFFu);
    // a list: the cursor is moved to the destination and restored
    m.w(0x80300000) = 0x80760000;
    m.w(0x80300004) = 0x80770000;
    m.w(0x80300010) = 0x80300000;
    m.w(0x80300014) = 0x80300004;
    m.w(0x80300018) = 0;
    EXPECT_EQ(caller.call(func_800807B4, {0x80300010, 9, 0x80680000}), 0x80680080u);
    EXPECT_EQ(m.w(kCursor), 0x80600040u);
    m.hu(0x80169924) = 11;
    EXPECT_EQ(caller.call(func_800807B4, {0x80300010, 9, 0x80690000}), 0x80690000u);
    // expand once into a destination: mode 0 from then on
    const uint32_t once = acquire(4, 0x80780000, kNone, 1);
    caller.call(func_800804AC, {0x806A0000, once});
    EXPECT_EQ(slot(once).mode, 0u);
    EXPECT_EQ(slot(once).data, 0x80880000u);
    EXPECT_EQ(m.w(kCursor), 0x80600040u);
    EXPECT_EQ(kit::fakes().calls_of("func_80081C4C").back().a[0], 0x80780000u);
}

TEST_F(ResourceSlots, AFullTableHaltsThePermanentLoad) {
    for (uint32_t i = 0; i < 200; ++i) acquire(0, 0x80800000 + 0x10 * i, kNone, 0);
    caller.prepare({0x80740000, 0});
    try {
        func_80080860(m.rdram(), &caller.ctx());
        FAIL() << "returned";
    } catch (const kit::GuestExit& e) {
        EXPECT_EQ(e.name, "func_80082B24");
        EXPECT_EQ(e.a0, 0xFu);
    }
}

}  // namespace
