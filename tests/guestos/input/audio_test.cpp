// Audio length answers, rates and buffers handed to the host.
#include <gtest/gtest.h>

#include <vector>

#include "guest_memory_fixture.h"
#include "guestos/audio.h"
#include "guestos/guestos.h"

namespace guestos {
namespace {

uint32_t g_frames = 0;
uint32_t frames_remaining() { return g_frames; }
std::vector<uint32_t> g_rates;
void set_frequency(uint32_t rate) { g_rates.push_back(rate); }
// Keeps the pointer and count only, not the samples, so tests can compare the exact address the
// host was given.
std::vector<std::pair<int16_t*, size_t>> g_queued;
void queue_samples(int16_t* samples, size_t count) { g_queued.emplace_back(samples, count); }

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_rates.clear();
        g_queued.clear();
        set_audio_callbacks({queue_samples, frames_remaining, set_frequency});
    }
    void TearDown() override {
        // Callbacks go first, so resetting the rate to 48000 is only stored and does not reach
        // set_frequency.
        set_audio_callbacks({});
        set_audio_frequency(48000);
    }
};

// The rows fit frames * 4 bytes minus a margin of rate / 60 bytes, with a floor of zero. At 48000
// the margin is 800 bytes, or 200 frames: 1000 frames give 4000 - 800 = 3200, 201 give 4, and 150
// give 0 instead of wrapping below zero.
TEST_F(AudioTest, RemainingBytesLessTheMargin) {
    struct Case {
        uint32_t rate, frames, bytes;
    } cases[] = {
        {48000, 1000, 3200}, {48000, 150, 0}, {48000, 200, 0}, {48000, 201, 4},
        {32000, 1000, 3467},  // margin 533
        {44100, 0, 0},
    };
    for (auto& c : cases) {
        set_audio_frequency(c.rate);
        g_frames = c.frames;
        EXPECT_EQ(get_remaining_audio_bytes(), c.bytes) << c.rate << " Hz, " << c.frames << " frames";
    }
    // Without the callback the length starts from 100 bytes.
    set_audio_callbacks({});
    // The same margin comes off the 100 bytes: 6000 / 60 = 100 leaves 0, 3000 / 60 = 50 leaves 50.
    const std::pair<uint32_t, uint32_t> fallback[] = {{48000, 0}, {6000, 0}, {3000, 50}};
    for (auto& [rate, bytes] : fallback) {
        set_audio_frequency(rate);
        EXPECT_EQ(get_remaining_audio_bytes(), bytes) << rate;
    }
}

TEST_F(AudioTest, FrequencyGoesToTheHostAndIsKept) {
    set_audio_frequency(32000);
    EXPECT_EQ(get_audio_frequency(), 32000u);
    init_audio();
    EXPECT_EQ(get_audio_frequency(), 48000u);
    // The second entry comes from init_audio(), which sends its 48000 to the host as well as
    // storing it.
    EXPECT_EQ(g_rates, (std::vector<uint32_t>{32000, 48000}));
    set_audio_callbacks({});
    set_audio_frequency(22050);  // no callback: only stored
    EXPECT_EQ(get_audio_frequency(), 22050u);
}

TEST_F(AudioTest, BuffersGoToTheHostAsSamplesInGuestMemory) {
    zrv::test::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    queue_audio_buffer(rdram, 0x80100000, 1);  // no whole sample
    queue_audio_buffer(rdram, 0x80100000, 0);
    EXPECT_TRUE(g_queued.empty());
    queue_audio_buffer(rdram, 0x80100000, 4096);
    // The size is in bytes and a sample takes two, so the odd last byte is dropped: 4097 / 2 =
    // 2048.
    queue_audio_buffer(rdram, 0x80100400, 4097);
    ASSERT_EQ(g_queued.size(), 2u);
    // The guest address 0x80100000 lies 0x100000 past 0x80000000, where guest memory starts, so
    // the host gets a pointer into that memory and not a copy.
    EXPECT_EQ(g_queued[0].first, reinterpret_cast<int16_t*>(rdram + 0x100000));
    EXPECT_EQ(g_queued[0].second, 2048u);
    EXPECT_EQ(g_queued[1].second, 2048u);

    // A buffer that would run past guest memory is not handed on.
    testing::internal::CaptureStderr();
    // 0x9FFFFF00 + 0x200 = 0xA0000100, past the end at 0xA0000000. The next call fails on the
    // other side, starting below 0x80000000.
    queue_audio_buffer(rdram, 0x9FFFFF00, 0x200);
    queue_audio_buffer(rdram, 0x10000000, 0x200);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_queued.size(), 2u);
    EXPECT_NE(err.find("0x9FFFFF00"), std::string::npos) << err;
    queue_audio_buffer(rdram, 0x9FFFFF00, 0x100);  // ends exactly at the end
    EXPECT_EQ(g_queued.size(), 3u);

    // With no queue callback a valid buffer is dropped quietly and the count stays at 3.
    set_audio_callbacks({});
    queue_audio_buffer(rdram, 0x80100000, 4096);
    EXPECT_EQ(g_queued.size(), 3u);
}

}  // namespace
}  // namespace guestos
