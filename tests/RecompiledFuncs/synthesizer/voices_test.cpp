// Voices: allocation by priority with stealing, freeing, and the timed
// updates posted to a physical voice's envelope mixer.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// The envelope mixer's parameter routine: command 3 appends the record.
ZRV_FAKE(voice_mixer_param)

namespace {

constexpr uint32_t kDriver = 0x80480000, kPhysical = 0x80481000, kUpdates = 0x80482000;
constexpr uint32_t kVoices = 0x80483000, kConfig = 0x80484000, kMixer = 0x80485000;
constexpr uint32_t kMixerParam = 0x80380200;

class Voices : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kMixerParam), voice_mixer_param);
        m.w(0x800F8670) = kDriver;
        for (uint32_t i = 0; i < 0x60; i += 4) m.w(kDriver + i) = 0;
        m.w(kDriver + 0x1C) = 1000;  // update time
        m.w(kDriver + 0x44) = 32000;
        const uint64_t usec = std::bit_cast<uint64_t>(1000000.0);
        m.w(0x800F97F0) = uint32_t(usec >> 32);
        m.w(0x800F97F4) = uint32_t(usec);
        m.w(kMixer + 8) = kMixerParam;
        set_pool(4);
    }
    void set_pool(uint32_t n) {
        m.w(kDriver + 0x2C) = 0;
        for (uint32_t i = 0; i < n; i++) {
            m.w(kUpdates + 28 * i) = m.w(kDriver + 0x2C);
            m.w(kDriver + 0x2C) = kUpdates + 28 * i;
        }
    }
    uint32_t physical(uint32_t i) { return kPhysical + 220 * i; }
    uint32_t voice(uint32_t i) { return kVoices + 28 * i; }
    // n physical voices on the free list, each with the test's mixer.
    void add_free(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t p = physical(i);
            m.w(p + 0x08) = 0;
            m.w(p + 0x0C) = kMixer;
            m.w(p + 0xD8) = 0;
            c.call(func_80096570, {p, kDriver + 0x04});
        }
    }
    uint32_t allocate(uint32_t v, int16_t priority) {
        m.h(kConfig) = priority;
        m.h(kConfig + 2) = 3;
        m.bu(kConfig + 4) = 1;
        return c.call(func_80096EC8, {kDriver, voice(v), kConfig});
    }
    struct Posted {
        uint32_t time, type, value, ramp;
    };
    std::vector<Posted> posted() {
        std::vector<Posted> out;
        for (const FakeCall& call : fakes().calls_of("voice_mixer_param")) {
            EXPECT_EQ(call.a[0], kMixer);
            EXPECT_EQ(call.a[1], 3u);
            const uint32_t u = call.a[2];
            out.push_back({m.w(u + 4), m.hu(u + 8), m.w(u + 0x0C), m.w(u + 0x10)});
        }
        return out;
    }

    GameMemory m;
    Caller c{m};
};

TEST_F(Voices, AllocationStealsTheLowestPriorityNearestTheTail) {
    add_free(3);
    EXPECT_EQ(allocate(0, 5), 1u);
    EXPECT_EQ(allocate(1, 3), 1u);
    EXPECT_EQ(allocate(2, 3), 1u);
    EXPECT_EQ(m.w(kDriver + 0x04), 0u);
    EXPECT_EQ(m.h(voice(0) + 0x16), 5);
    EXPECT_EQ(m.h(voice(0) + 0x18), 3);
    EXPECT_EQ(m.h(voice(0) + 0x1A), 1);
    const uint32_t p1 = m.w(voice(1) + 0x08), p2 = m.w(voice(2) + 0x08);
    // Higher priorities everywhere: nothing, and the voice stays unbound.
    EXPECT_EQ(allocate(3, 2), 0u);
    EXPECT_EQ(m.w(voice(3) + 0x08), 0u);
    EXPECT_TRUE(fakes().calls_of("voice_mixer_param").empty());
    // Equal to the lowest: the one of voices 1 and 2 nearer the tail (each
    // allocation went in after the head, so voice 1's is behind voice 2's).
    EXPECT_EQ(allocate(3, 3), 1u);
    EXPECT_EQ(m.w(voice(3) + 0x08), p1);
    EXPECT_EQ(m.w(voice(1) + 0x08), 0u);
    EXPECT_EQ(m.w(p1 + 0x08), voice(3));
    EXPECT_EQ(m.w(p1 + 0xD8), 512u);
    const std::vector<Posted> steal = posted();
    ASSERT_EQ(steal.size(), 2u);
    EXPECT_EQ(steal[0].type, 11u);
    EXPECT_EQ(steal[0].time, 1000u);
    EXPECT_EQ(steal[0].value, 0u);
    EXPECT_EQ(steal[0].ramp, 448u);
    EXPECT_EQ(steal[1].type, 15u);
    EXPECT_EQ(steal[1].time, 1512u);
    // The new owner's start follows the fade: update time + 512.
    fakes().calls.clear();
    c.call(func_80097010, {kDriver, voice(3), 0x80490000, std::bit_cast<uint32_t>(1.5f)},
           {0x7FFF, 64, 10, 3000});
    const std::vector<Posted> start = posted();
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].type, 13u);
    EXPECT_EQ(start[0].time, 1512u);
    EXPECT_EQ(start[0].value, std::bit_cast<uint32_t>(1.5f));
    const uint32_t u = fakes().calls_of("voice_mixer_param")[0].a[2];
    EXPECT_EQ(m.h(u + 0x0A), 1);
    EXPECT_EQ(m.hu(u + 0x10), 0x7FFFu);
    EXPECT_EQ(m.bu(u + 0x12), 64u);
    EXPECT_EQ(m.bu(u + 0x13), 10u);
    EXPECT_EQ(m.w(u + 0x14), 96u);
    EXPECT_EQ(m.w(u + 0x18), 0x80490000u);
    // Not stealable while it fades: only voice 2 is left at priority 3.
    EXPECT_EQ(allocate(4, 3), 1u);
    EXPECT_EQ(m.w(voice(4) + 0x08), p2);
}

TEST_F(Voices, SettersPostTimedUpdatesOnlyForABoundVoice) {
    add_free(1);
    // Unbound: nothing posted, no record taken.
    c.call(func_80097100, {kDriver, voice(0), 0x3F800000});
    c.call(func_80097190, {kDriver, voice(0), 0x1000, 1000});
    c.call(func_800972C0, {kDriver, voice(0)});
    EXPECT_TRUE(fakes().calls_of("voice_mixer_param").empty());
    EXPECT_EQ(m.w(kDriver + 0x2C), kUpdates + 28 * 3);
    ASSERT_EQ(allocate(0, 1), 1u);
    c.call(func_80097100, {kDriver, voice(0), 0x3F800000});
    c.call(func_80097190, {kDriver, voice(0), 0xFFFF8000, 2000});
    c.call(func_80097230, {kDriver, voice(0), 0x1234});
    c.call(func_800972C0, {kDriver, voice(0)});
    const std::vector<Posted> p = posted();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].type, 7u);
    EXPECT_EQ(p[0].value, 0x3F800000u);
    EXPECT_EQ(p[1].type, 11u);
    EXPECT_EQ(p[1].value, 0xFFFF8000u);
    EXPECT_EQ(p[1].ramp, 64u);  // 2 ms at 32 kHz
    EXPECT_EQ(p[2].type, 12u);
    EXPECT_EQ(p[2].value, 0x34u);
    EXPECT_EQ(p[3].type, 15u);
    for (const Posted& q : p) EXPECT_EQ(q.time, 1000u);
    // The pool is empty now: the next setter is dropped.
    c.call(func_80097230, {kDriver, voice(0), 1});
    EXPECT_EQ(posted().size(), 4u);
    c.call(func_800973F0, {kDriver, voice(0), 0xFFFF0009});
    EXPECT_EQ(m.h(voice(0) + 0x16), 9);
    // The pool routines.
    c.call(func_800967B8, {kUpdates});
    EXPECT_EQ(m.w(kDriver + 0x2C), kUpdates);
    m.w(kUpdates) = 0x12345678;
    m.w(kDriver + 0x2C) = kUpdates;
    EXPECT_EQ(c.call(func_800967D0), kUpdates);
    EXPECT_EQ(m.w(kUpdates), 0u);
    EXPECT_EQ(m.w(kDriver + 0x2C), 0x12345678u);
}

TEST_F(Voices, FreeingReleasesNowOrAfterThePendingFade) {
    add_free(2);
    ASSERT_EQ(allocate(0, 1), 1u);
    const uint32_t p0 = m.w(voice(0) + 0x08);
    c.call(func_80097340, {kDriver, voice(0)});
    EXPECT_EQ(m.w(voice(0) + 0x08), 0u);
    EXPECT_EQ(m.w(kDriver + 0x14), p0);  // freed during the frame
    // A recycled voice is taken before a free one.
    ASSERT_EQ(allocate(1, 1), 1u);
    EXPECT_EQ(m.w(voice(1) + 0x08), p0);
    // With a fade pending: a type-0 update carries the physical voice.
    m.w(p0 + 0xD8) = 512;
    c.call(func_80097340, {kDriver, voice(1)});
    EXPECT_EQ(m.w(voice(1) + 0x08), 0u);
    const std::vector<Posted> p = posted();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].type, 0u);
    EXPECT_EQ(p[0].value, p0);
    EXPECT_EQ(p[0].time, 1512u);
    // No record left: the voice stays bound.
    m.w(voice(1) + 0x08) = p0;
    set_pool(0);
    c.call(func_80097340, {kDriver, voice(1)});
    EXPECT_EQ(m.w(voice(1) + 0x08), p0);
}

}  // namespace
