#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "game_memory.h"
#include "host/online_session.h"
#include "online_fixture.h"

namespace {

using namespace online_test;
using namespace host::online_addr;
using host::OnlineSession;
using host::OnlineState;

// What one side's game saw on a tick, after the exchange.
struct Seen {
    uint16_t p1, p2;
    bool operator==(const Seen&) const = default;
};

// Local buttons of a side on a tick: never 0, so that the delay shows.
uint16_t local_buttons(bool host, uint32_t tick) {
    return uint16_t((host ? 0x1000 : 0x2000) + tick + 1);
}

class Lockstep : public ::testing::Test {
protected:
    void connect(int delay, uint64_t host_scale = 1) {
        host_ = std::make_unique<OnlineSession>(seams(host_lines, host_scale));
        guest_ = std::make_unique<OnlineSession>(seams(guest_lines));
        connect_pair(*host_, *guest_, delay);
    }
    // Each side ticks on its own thread; `before` runs ahead of each tick.
    static void play(OnlineSession& s, kit::GameMemory& m, bool is_host, uint32_t ticks, std::vector<Seen>& seen,
                     const std::function<void(uint32_t)>& before = {}) {
        for (uint32_t t = 0; t < ticks; ++t) {
            if (before) {
                before(t);
            }
            m.hu(kPlayer1Buttons) = local_buttons(is_host, t);
            s.exchange_inputs(m.rdram());
            seen.push_back({m.hu(kPlayer1Buttons), m.hu(kPlayer2Buttons)});
        }
    }
    void play_both(uint32_t ticks, const std::function<void(uint32_t)>& host_before = {}) {
        std::thread g([&] { play(*guest_, guest_mem, false, ticks, guest_seen); });
        play(*host_, host_mem, true, ticks, host_seen, host_before);
        g.join();
    }

    Lines host_lines, guest_lines;
    std::unique_ptr<OnlineSession> host_, guest_;
    kit::GameMemory host_mem, guest_mem;
    std::vector<Seen> host_seen, guest_seen;
};

TEST_F(Lockstep, BothGamesSeeTheSameInputsDelayedByTheDelay) {
    connect(3);
    play_both(300);
    ASSERT_EQ(host_seen.size(), 300u);
    EXPECT_EQ(host_seen, guest_seen);
    for (uint32_t t = 0; t < 3; ++t) {
        EXPECT_EQ(host_seen[t], (Seen{0, 0})) << t;
    }
    for (uint32_t t = 3; t < 300; ++t) {
        // The host drives player 1 and the guest player 2, 3 ticks late.
        ASSERT_EQ(host_seen[t], (Seen{local_buttons(true, t - 3), local_buttons(false, t - 3)})) << t;
    }
    EXPECT_EQ(host_->desync_count(), 0u);
    EXPECT_EQ(guest_->desync_count(), 0u);
    EXPECT_EQ(host_->tick, 300u);
}

TEST_F(Lockstep, APokedByteIsADesyncOnBothSides) {
    connect(2);
    play_both(130, [&](uint32_t t) {
        if (t == 120) {
            host_mem.bu(0x80169C61) ^= 0x5A;
        }
    });
    const std::string line = "[online] DESYNC at tick 120 (the two games differ)";
    EXPECT_TRUE(host_lines.has(line));
    EXPECT_TRUE(guest_lines.has(line));
    EXPECT_FALSE(host_lines.has("[online] DESYNC at tick 0 (the two games differ)"));
    EXPECT_EQ(host_->desync_count(), 1u);
    EXPECT_EQ(guest_->desync_count(), 1u);
    EXPECT_EQ(guest_->status_text(), "online - DESYNC at tick 120");
}

TEST_F(Lockstep, SharedCounterFollowsTicksAndHoldsWhileFrozen) {
    connect(1);
    // Ticks 0-11 count; from tick 12 on the freeze level holds the counter.
    play_both(20, [&](uint32_t t) { host_mem.h(kFreezeLevel) = t < 12 ? 0 : 3; });
    EXPECT_EQ(host_mem.hu(kRetraceCounter), 12);
    EXPECT_EQ(host_mem.hu(kGameClock), 11);
    EXPECT_EQ(guest_mem.hu(kRetraceCounter), 20);
    host_mem.hu(kRetraceCounter) = 999;
    host_->publish_tick(host_mem.rdram());
    EXPECT_EQ(host_mem.hu(kRetraceCounter), 12);
    host_->mark_session(host_mem.rdram());
    EXPECT_EQ(host_mem.hu(kSessionMarker), 1);
}

TEST_F(Lockstep, SeedOverridesShareTheSeedAndSignExtend) {
    connect(3);
    zrv_context first{}, second{};
    guest_->override_seed(&first);
    guest_->override_seed(&second);
    const uint32_t seed = host_->seed;
    auto value = [](const zrv_context& c) { return uint32_t(c.r10) | uint32_t(c.r5 & 0xFFFF); };
    EXPECT_EQ(value(first), seed);
    EXPECT_EQ(value(second), seed + 0x9E3779B9u);
    for (const zrv_context& c : {first, second}) {
        const uint32_t v = value(c);
        EXPECT_EQ(c.r5, uint64_t(int64_t(int16_t(v))));
        EXPECT_EQ(c.r10, uint64_t(int64_t(int32_t(v & 0xFFFF0000u))));
        EXPECT_EQ(c.r10 & 0xFFFF, 0u);
    }
}

TEST(LockstepOffline, HooksLeaveMemoryAndRegistersAlone) {
    Lines lines;
    OnlineSession s(seams(lines));
    kit::GameMemory m;
    m.hu(kPlayer1Buttons) = 0x1234;
    m.hu(kPlayer2Buttons) = 0x5678;
    m.hu(kRetraceCounter) = 77;
    s.exchange_inputs(m.rdram());
    s.publish_tick(m.rdram());
    s.mark_session(m.rdram());
    zrv_context ctx{};
    ctx.r5 = 5;
    ctx.r10 = 10;
    s.override_seed(&ctx);
    EXPECT_EQ(m.hu(kPlayer1Buttons), 0x1234);
    EXPECT_EQ(m.hu(kPlayer2Buttons), 0x5678);
    EXPECT_EQ(m.hu(kRetraceCounter), 77);
    EXPECT_EQ(m.hu(kSessionMarker), 0);
    EXPECT_EQ(ctx.r5, 5u);
    EXPECT_EQ(ctx.r10, 10u);
}

TEST(LockstepOffline, TheTickTraceCountsEveryCall) {
    Lines lines;
    host::OnlineSeams traced = seams(lines);
    traced.trace = [] { return true; };
    OnlineSession s(traced);
    kit::GameMemory m;
    for (int i = 0; i < 1199; ++i) {
        s.exchange_inputs(m.rdram());
    }
    const auto all = lines.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].starts_with("[tick] 600 logic ticks at VI ")) << all[0];
}

TEST_F(Lockstep, ASilentPartnerIsDroppedAndTheLocalPlayerKeepsControl) {
    connect(2, 1000);  // the host's clock runs fast: 10 s pass in 10 ms
    std::thread g([&] { play(*guest_, guest_mem, false, 5, guest_seen); });
    play(*host_, host_mem, true, 5, host_seen);
    g.join();
    // The guest stops ticking. Its inputs for ticks 5 and 6 are in (delay 2);
    // the host then waits for tick 7 in vain.
    play(*host_, host_mem, true, 4, host_seen);
    EXPECT_EQ(host_seen[6], (Seen{local_buttons(true, 4), local_buttons(false, 4)}));
    EXPECT_TRUE(
        host_lines.has("[online] connection lost (partner not responding) - the other player's controls are released"));
    EXPECT_EQ(host_->state, OnlineState::Lost);
    EXPECT_EQ(host_seen[7], (Seen{local_buttons(true, 2), 0}));
    EXPECT_EQ(host_seen[8], (Seen{local_buttons(true, 3), 0}));
    // On the guest side the local player is player 2.
    guest_->close();
    EXPECT_TRUE(guest_->state == OnlineState::Offline);
}

TEST_F(Lockstep, AfterTheHostLeavesTheGuestPlaysPlayerTwoAlone) {
    connect(2);
    play_both(10);
    // The guest plays a tick ahead (the host's inputs for it are in), so its
    // input for tick 12 is unread when the host closes: closing drops it
    // first, so the connection ends in order and the guest reads the leave
    // (a reset would fail its next send first).
    play(*guest_, guest_mem, false, 1, guest_seen);
    host_->close();
    play(*guest_, guest_mem, false, 4, guest_seen);
    EXPECT_TRUE(guest_lines.has("[online] connection lost (partner left) - the other player's controls are released"))
        << testing::PrintToString(guest_lines.all());
    EXPECT_EQ(guest_->state, OnlineState::Lost);
    const uint16_t own = local_buttons(false, 3);
    EXPECT_EQ(guest_seen.back(), (Seen{0, own}));
}

TEST_F(Lockstep, NetDumpWritesTheInputLogAndTheHashedTicks) {
    // A folder of this run's own: two runs of the suite at once share /tmp.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "online_dump_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    host::OnlineSeams hs = seams(host_lines);
    hs.dump_folder = [dir] { return dir.string(); };
    host_ = std::make_unique<OnlineSession>(hs);
    guest_ = std::make_unique<OnlineSession>(seams(guest_lines));
    connect_pair(*host_, *guest_, 3);
    host_mem.bu(0x8014C300) = 0xAB;
    host_mem.bu(0x80257600) = 0xCD;
    play_both(5);
    std::ifstream log(dir / "host_inputs.txt");
    std::string first, fourth, line;
    std::getline(log, first);
    std::getline(log, line);
    std::getline(log, line);
    std::getline(log, fourth);
    EXPECT_EQ(first, "0 0000 0000 1");
    char want[32];
    std::snprintf(want, sizeof(want), "3 %04X %04X 4", local_buttons(true, 0), local_buttons(false, 0));
    EXPECT_EQ(fourth, want);
    EXPECT_FALSE(std::filesystem::exists(dir / "guest_inputs.txt"));

    std::ifstream hashed(dir / "host_000000.bin", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(hashed)), {});
    ASSERT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xAB);
    EXPECT_EQ(uint8_t(bytes[2048 - 512]), 0xCD);
    EXPECT_EQ(std::filesystem::file_size(dir / "host_000000_ram.bin"), 0x420000u);
    std::filesystem::remove_all(dir);
}

TEST(StateHash, IsFnv1aOverTheRangesInGameByteOrder) {
    kit::GameMemory m;
    const uint32_t empty = OnlineSession::hash_game_state(m.rdram());
    // FNV-1a of 2048 zero bytes.
    uint32_t h = 0x811C9DC5u;
    for (int i = 0; i < 2048; ++i) {
        h *= 16777619u;
    }
    EXPECT_EQ(empty, h);
    // Bytes outside the ranges do not count; inside they do.
    m.bu(0x80169A80) = 1;  // the gap between ranges 2 and 3
    m.bu(0x8016A000) = 1;  // just past range 7
    EXPECT_EQ(OnlineSession::hash_game_state(m.rdram()), empty);
    m.bu(0x80169A84) = 1;
    EXPECT_NE(OnlineSession::hash_game_state(m.rdram()), empty);
}

}  // namespace
