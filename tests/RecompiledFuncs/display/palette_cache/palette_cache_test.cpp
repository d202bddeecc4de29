// The palette cache: references and the one-frame hold of released slots,
// the upload ring with its wrap and its overflow, the broken invariants
// that stop the process, colour scaling, the fade and palette cycling.
#include <gtest/gtest.h>

#include "call.h"
#include "fakes.h"
#include "records.h"
#include "recompiled/funcs.h"

using namespace kit;

// Drives the palette cache routines in simulated guest memory, with sleeping, stopping, copying
// and filling replaced by fakes. An acquire finds or claims a slot for a resource and queues an
// upload in a ring; a flush (func_80002F10) then copies the queued colours into the slots'
// buffers, so buffers are mostly checked after it. The tests start from a reset cache and read
// slots, ring and pointers straight from memory. Routines that do not return are left through an
// exception thrown by a fake.
ZRV_FAKE_SLEEP(func_8005A88C)
ZRV_FAKE_NORETURN(func_8005A69C)

ZRV_FAKE_MEMCPY(func_80093D50)
ZRV_FAKE_MEMSET(func_80082AE8)

[[noreturn]] void pause_self(uint8_t*) {
    // Recorded by hand so the last name tells this stop from func_8005A69C, which also ends in a
    // GuestExit.
    kit::fakes().calls.push_back(kit::FakeCall{"pause_self", {0, 0, 0, 0}, {0, 0}});
    throw kit::GuestExit{"pause_self", 0};
}

namespace {

// A slot is 8 bytes: the resource's address as key at +0, the reference count at +4 and the frame
// of the last release at +6. Its colours live apart, 512 bytes a slot.
constexpr uint32_t kSlots = 0x8015D9F8, kBuffers = 0x8015DCF0;
// 0x2F0 bytes, or 94 entries of slot, colour count and source address.
constexpr uint32_t kRing = 0x8015D6F0, kRingEnd = 0x8015D9E0;
constexpr uint32_t kRead = 0x8015D9E4, kWrite = 0x8015D9EC;
constexpr uint32_t kFrameStamp = 0x8012C6A4;
constexpr uint32_t kFadeColour = 0x8025772A, kFadeLevel = 0x8025765C;
constexpr uint32_t kResources = 0x80400000;  // resource k at + 0x400 k
const uint32_t kProc = process_record(3);

uint32_t resource(uint32_t k) {
    return kResources + 0x400 * k;
}

class PaletteCache : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        for (uint32_t s = 0; s < 94 * 8; ++s) {
            m.bu(kSlots + s) = 0xA5;
        }
        c.call(func_800029EC);
        // More resources than the 94 slots, so some are left to ask for when the table is full.
        // First colours lie 16 apart and each resource has three, so no colour belongs to two of
        // them.
        for (uint32_t k = 0; k < 100; ++k) {
            write_resource(resource(k), 3, uint16_t(0x1000 + 16 * k));
        }
        fakes().reset();
    }
    void write_resource(uint32_t at, uint32_t count, uint16_t first) {
        m.w(at) = 0xABCD0000 | count;  // only the low half counts
        for (uint32_t i = 0; i < count; ++i) {
            m.hu(at + 4 + 2 * i) = uint16_t(first + i);
        }
    }
    uint32_t acquire(uint32_t res) { return c.call(func_80002AD8, {res}); }
    int16_t refs(uint32_t slot) const { return m.h(kSlots + 8 * slot + 4); }
    // The difference is negative once the write pointer has wrapped: read at the last entry and
    // write at the second give -736 / 8 + 94 = 2. Equal pointers mean empty, so at most 93 entries
    // can wait.
    size_t pending() const { return size_t((int32_t(m.w(kWrite) - m.w(kRead)) / 8 + 94) % 94); }
    uint16_t buffer(uint32_t slot, uint32_t i) const { return m.hu(kBuffers + 512 * slot + 2 * i); }
    void expect_stop(zrv_func_t* f, std::initializer_list<uint32_t> args, const char* what) {
        c.prepare(args);
        EXPECT_THROW(f(m.rdram(), &c.ctx()), GuestExit) << what;
        EXPECT_EQ(fakes().names().back(), "pause_self") << what;
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(PaletteCache, ResetClearsSlotsAndTheRing) {
    c.call(func_800029EC);
    for (uint32_t s = 0; s < 94 * 8; ++s) {
        ASSERT_EQ(m.bu(kSlots + s), 0) << s;
    }
    EXPECT_EQ(m.w(kRead), kRing);
    EXPECT_EQ(m.w(kWrite), kRing);
    EXPECT_EQ(fakes().calls_of("func_80082AE8").size(), 94u);
}

TEST_F(PaletteCache, OneResourceTwiceIsOneSlotWithTwoReferencesAndOneUpload) {
    EXPECT_EQ(acquire(resource(1)), 0u);
    EXPECT_EQ(acquire(resource(2)), 1u);
    EXPECT_EQ(acquire(resource(1)), 0u);
    EXPECT_EQ(refs(0), 2);
    EXPECT_EQ(pending(), 2u);
    EXPECT_EQ(m.hu(kRing), 0);
    EXPECT_EQ(m.hu(kRing + 2), 3);  // the colour count
    EXPECT_EQ(m.w(kRing + 4), resource(1) + 4);
    EXPECT_EQ(c.call(func_800029A4, {resource(2)}), 1u);
    EXPECT_EQ(c.call(func_800029A4, {resource(9)}), 0xFFFFu);
    // The lookup by func_800029A4 took no reference.
    EXPECT_EQ(refs(1), 1);
    c.call(func_80002F10);
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(buffer(0, 0), 0x1010);
    EXPECT_EQ(buffer(0, 2), 0x1012);
    EXPECT_EQ(buffer(0, 3), 0);  // 2 * count bytes only
    EXPECT_EQ(buffer(1, 1), 0x1021);
}

TEST_F(PaletteCache, AReleasedSlotIsHeldForItsResourceUntilTheFrameChanges) {
    m.hu(kFrameStamp) = 7;
    EXPECT_EQ(acquire(resource(1)), 0u);
    c.call(func_80002C14, {0});
    EXPECT_EQ(refs(0), 0);
    EXPECT_EQ(m.hu(kSlots + 6), 7);
    EXPECT_EQ(acquire(resource(1)), 0u);  // found by its key: no upload
    EXPECT_EQ(pending(), 1u);
    c.call(func_80002C14, {0});
    EXPECT_EQ(acquire(resource(2)), 1u);  // slot 0 is held in this frame
    m.hu(kFrameStamp) = 8;
    // Frame 8 no longer matches the stamp 7, so slot 0 is free again and its key is replaced.
    EXPECT_EQ(acquire(resource(3)), 0u);
    EXPECT_EQ(m.w(kSlots), resource(3));
    EXPECT_EQ(pending(), 3u);
    c.call(func_80002C14, {0xFFFF});  // none: nothing
    c.call(func_80002C14, {0x10000});  // 16 bits: slot 0
    EXPECT_EQ(refs(0), 0);
}

TEST_F(PaletteCache, ASlotNeverReleasedIsFreeWhatever) {
    m.hu(kFrameStamp) = 0;  // the stamp 0 equals the frame, yet means never released
    m.w(kSlots) = resource(50);
    EXPECT_EQ(acquire(resource(1)), 0u);
}

TEST_F(PaletteCache, AnObjectChangesItsSlot) {
    const uint32_t object = object_record(0);
    acquire(resource(1));
    acquire(resource(2));
    m.hu(object + 0x40) = 0;
    // The old slot loses a reference and the new one gains one: slot 1 had one from its acquire
    // and ends with 2.
    c.call(func_80002BC4, {object, 1});
    EXPECT_EQ(m.hu(object + 0x40), 1);
    EXPECT_EQ(refs(0), 0);
    EXPECT_EQ(refs(1), 2);
    c.call(func_80002BC4, {object, 0xFFFF});  // to none
    EXPECT_EQ(m.hu(object + 0x40), 0xFFFF);
    EXPECT_EQ(refs(1), 1);
}

TEST_F(PaletteCache, BothPointersWrapAtTheRingsEnd) {
    // From the last entry, the first acquire wraps the write pointer and the flush crosses the end
    // between its two uploads.
    m.w(kRead) = kRingEnd - 8;
    m.w(kWrite) = kRingEnd - 8;
    acquire(resource(1));
    EXPECT_EQ(m.w(kWrite), kRing);
    acquire(resource(2));
    EXPECT_EQ(m.w(kWrite), kRing + 8);
    c.call(func_80002F10);
    EXPECT_EQ(m.w(kRead), kRing + 8);
    EXPECT_EQ(buffer(0, 0), 0x1010);
    EXPECT_EQ(buffer(1, 0), 0x1020);
}

TEST_F(PaletteCache, AFullRingPerformsItsOldestUploadInsteadOfLosingAll) {
    for (uint32_t k = 0; k < 93; ++k) {
        acquire(resource(k));
    }
    EXPECT_EQ(pending(), 93u);
    EXPECT_EQ(buffer(0, 0), 0);
    // One more entry would make the pointers equal, which reads as empty, so the oldest upload is
    // carried out to make room.
    acquire(resource(93));  // the 94th
    EXPECT_EQ(pending(), 93u);
    EXPECT_EQ(buffer(0, 0), 0x1000);  // done at once
    c.call(func_80002F10);
    for (uint32_t k = 0; k < 94; ++k) {
        EXPECT_EQ(buffer(k, 2), uint16_t(0x1000 + 16 * k + 2)) << k;
    }
}

TEST_F(PaletteCache, BrokenInvariantsStopTheProcess) {
    for (uint32_t k = 0; k < 94; ++k) {
        acquire(resource(k));
    }
    c.call(func_80002F10);
    expect_stop(func_80002AD8, {resource(99)}, "no free slot");
    // 94 is the first number past the last slot; the others lie around the 16-bit sign change and
    // just below 0xFFFF, the value for none.
    for (uint32_t slot : {94u, 0x7FFFu, 0x8000u, 0xFFFEu}) {
        expect_stop(func_80002C14, {slot}, "not a slot");
    }
    c.call(func_80002C14, {5});
    expect_stop(func_80002C14, {5}, "no reference");
    EXPECT_EQ(refs(5), 0);
    m.w(kProc + 0x444) = 0x00020300;
    expect_stop(func_80002C9C, {resource(99), 0}, "cycling an uncached resource");
}

TEST_F(PaletteCache, ColourScaling) {
    // Each 5-bit channel is multiplied by a factor in which 0x10000 is one, cut to a whole number,
    // and the lowest bit is set. For 0xFFFF and 0x4000, 31 / 4 gives 7 in all three channels:
    // 0x39CF.
    struct Case {
        uint32_t colour, factor, v0;
    } cases[] = {
        {0xFFFF, 0x4000, 0x39CF}, {0xFFFF, 0, 0x0001},     {0x1234, 0x10000, 0x1235},
        {0xF800, 0x8000, 0x7801}, {0x003E, 0xC000, 0x002F}, {0x07C0, 0x8000, 0x03C1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.call(func_80002914, {k.colour, k.factor}), k.v0) << std::hex << k.colour << " " << k.factor;
    }
}

TEST_F(PaletteCache, TheFadeRisesFromBlackOneStepATickToTheExactTarget) {
    m.w(kProc + 0x41C) = 2048;
    m.w(kProc + 0x440) = 0xFFFF;
    std::vector<std::pair<uint32_t, uint16_t>> shown;
    fakes().on("func_8005A88C", [&](uint8_t*, zrv_context*) { shown.push_back({m.w(kFadeLevel), m.hu(kFadeColour)}); });
    c.prepare();
    EXPECT_THROW(func_80002868(m.rdram(), &c.ctx()), GuestExit);
    // Levels 0 to 31 * 2048 = 63488 are each slept on. At 32 * 2048 = 0x10000 the target is stored
    // and the process ends without another sleep.
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(fakes().ticks, 32u);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(shown[i].first, 2048 * i) << i;
        EXPECT_EQ(shown[i].second, c.call(func_80002914, {0xFFFF, 2048 * i})) << i;
    }
    EXPECT_EQ(shown[0].second, 1);
    EXPECT_EQ(m.w(kFadeLevel), 0x10000u);
    EXPECT_EQ(m.hu(kFadeColour), 0xFFFF);
    EXPECT_EQ(fakes().names().back(), "func_8005A69C");
}

TEST_F(PaletteCache, CyclingRotatesOneRangeOfTheProcesssCopy) {
    const uint32_t res = resource(60);
    // Rewritten before the acquire, because the ring entry takes its colour count then.
    write_resource(res, 10, 0x0C00);  // c0..c9
    const uint32_t slot = acquire(res);
    c.call(func_80002F10);
    // order[i] is the original index of the colour found at i after one step. Direction 0 moves
    // c5, the last of the range, to its front; direction 1 moves c2 to its end.
    struct Case {
        uint32_t direction;
        std::vector<uint16_t> order;
    } cases[] = {
        {0, {0, 1, 5, 2, 3, 4, 6, 7, 8, 9}},
        {1, {0, 1, 3, 4, 5, 2, 6, 7, 8, 9}},
    };
    // Both cases expect a rotation of the untouched order, since each start copies the resource
    // afresh to +0x38 of the process.
    for (const Case& k : cases) {
        fakes().reset();
        fakes().tick_budget = 4;  // the second sleep stops the routine
        m.w(kProc + 0x444) = 0x02040500;  // first 2, count 4, 5 ticks a step
        m.w(kProc + 0x41C) = 0;
        c.prepare({res, k.direction});
        EXPECT_THROW(func_80002C9C(m.rdram(), &c.ctx()), TickBudgetExceeded);
        EXPECT_EQ(m.w(kProc + 0x41C), 0x02040500u);
        EXPECT_EQ(fakes().calls_of("func_8005A88C")[0].a[0], 5u);
        EXPECT_EQ(m.w(kProc + 0x38), m.w(res));
        for (uint32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(m.hu(kProc + 0x3C + 2 * i), 0x0C00 + k.order[i]) << k.direction << " " << i;
        }
        c.call(func_80002F10);
        EXPECT_EQ(buffer(slot, 2), 0x0C00 + k.order[2]);
        EXPECT_EQ(refs(slot), 1);  // no reference taken
    }
}

}  // namespace
