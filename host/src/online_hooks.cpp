// The lockstep hooks of online play: the per-tick input exchange, the shared
// seed and tick counter, and the state hashes that detect desyncs.
#include <atomic>

#include "host/host_callbacks.h"
#include "host/online_session.h"
#include "guestmem/guest_memory.h"

namespace host {
namespace {

using namespace online_addr;
using online_wire::kHashInterval;

// How long the tick hook waits for the partner's input of a tick.
constexpr uint64_t kPartnerTimeoutMs = 10000;

struct HashRange {
    uint32_t first;
    uint32_t end;
};
constexpr HashRange kHashRanges[] = {
    {0x8014C300, 0x8014C400}, {0x80169800, 0x80169A80}, {0x80169A84, 0x80169BC0}, {0x80169C60, 0x80169C64},
    {0x80169C70, 0x80169CF8}, {0x80169E08, 0x80169E60}, {0x80169FA0, 0x8016A000}, {0x80257600, 0x80257800},
};
// Must equal the total size of kHashRanges, 256 + 640 + 316 + 4 + 136 + 88 + 96 + 512, because it
// sizes the buffer that hash_ranges fills.
constexpr size_t kHashedBytes = 2048;
// The guest RAM a hashed tick's dump holds.
constexpr uint32_t kRamDumpSize = 0x420000;

// Standard 32-bit FNV-1a constants; hash_ranges xors each byte in, then multiplies.
constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

// The guest byte at a (game byte order).
uint8_t guest_byte(const uint8_t* rdram, uint32_t a) {
    // Bytes are reversed within each 32-bit word of rdram, so offset 0 is read at index 3 and
    // offset 5 at index 6.
    return rdram[(a - zrv::kGuestBase) ^ 3];
}

uint16_t& guest_u16(uint8_t* rdram, uint32_t a) {
    return zrv::mem_hu(rdram, a);
}

// Fills out with the hashed bytes in hash order; returns their hash.
uint32_t hash_ranges(const uint8_t* rdram, uint8_t* out) {
    uint32_t hash = kFnvBasis;
    size_t n = 0;
    for (const HashRange& r : kHashRanges) {
        for (uint32_t a = r.first; a < r.end; ++a) {
            const uint8_t b = guest_byte(rdram, a);
            if (out != nullptr) {
                out[n++] = b;
            }
            hash = (hash ^ b) * kFnvPrime;
        }
    }
    return hash;
}

std::atomic<uint32_t> g_tick_calls{0};

}  // namespace

uint32_t OnlineSession::hash_game_state(const uint8_t* rdram) {
    return hash_ranges(rdram, nullptr);
}

// The partner stands still; the local player keeps their own player.
void OnlineSession::release_partner(uint8_t* rdram) const {
    // Each side's own pad arrives in the player 1 slot; the joining side therefore moves it to
    // player 2.
    const uint16_t local = guest_u16(rdram, kPlayer1Buttons);
    if (is_host) {
        guest_u16(rdram, kPlayer2Buttons) = 0;
    } else {
        guest_u16(rdram, kPlayer2Buttons) = local;
        guest_u16(rdram, kPlayer1Buttons) = 0;
    }
}

// Sends the local buttons for a tick input_delay ahead, then blocks until the partner's input for
// the current tick is in, and plays it. If the connection fails or the wait passes 10 seconds, the
// game goes on with release_partner and tick does not advance.
void OnlineSession::exchange_inputs(uint8_t* rdram) {
    if (seams_.trace()) {
        const uint32_t calls = g_tick_calls.fetch_add(1) + 1;
        if (calls % 600 == 0) {
            char line[80];
            std::snprintf(line, sizeof(line), "[tick] %u logic ticks at VI %u", calls, get_vi_count());
            print(line);
        }
    }
    if (state == OnlineState::Offline) {
        return;
    }
    const uint16_t buttons = guest_u16(rdram, kPlayer1Buttons);
    if (state == OnlineState::Lost) {
        release_partner(rdram);
        return;
    }
    // With a delay of 3, if next_send_tick and tick are both 10, ticks 10 to 13 are sent with the
    // same buttons; the next call, at tick 11, sends only 14. The 256 slots are reused, so tick
    // 300 shares slot 44 with tick 44.
    while (next_send_tick <= tick + uint32_t(input_delay)) {
        local_inputs[next_send_tick & 255] = buttons;
        if (!send_record(NetMessageType::Input, NetInput{next_send_tick, buttons})) {
            online_connection_lost("send failed");
            release_partner(rdram);
            return;
        }
        ++next_send_tick;
    }

    const uint64_t start = now_ms();
    online_receive();
    while (state == OnlineState::Connected) {
        if (remote_received[tick & 255] != 0) {
            play_tick(rdram);
            return;
        }
        if (now_ms() - start > kPartnerTimeoutMs) {
            online_connection_lost("partner not responding");
            break;
        }
        seams_.pump(rdram);
        online_receive();
    }
    release_partner(rdram);
}

// Both machines write the same counters and button pair here, which keeps the games in step. tick
// moves on only at the end.
void OnlineSession::play_tick(uint8_t* rdram) {
    const uint32_t t = tick;
    if (zrv::mem_h(rdram, kFreezeLevel) < 3) {
        ++shared_counter;
    }
    const uint32_t counter = shared_counter & 0xFFFF;
    guest_u16(rdram, kRetraceCounter) = uint16_t(counter);
    // 55 steps for every 60 counts: a counter of 120 gives 110.
    guest_u16(rdram, kGameClock) = uint16_t(counter * 55 / 60);

    const uint32_t slot = t & 255;
    // Cleared because tick t + 256 uses this slot again; a flag left set would replay the old
    // input then.
    remote_received[slot] = 0;
    const uint16_t p1 = is_host ? local_inputs[slot] : remote_inputs[slot];
    const uint16_t p2 = is_host ? remote_inputs[slot] : local_inputs[slot];
    guest_u16(rdram, kPlayer1Buttons) = p1;
    guest_u16(rdram, kPlayer2Buttons) = p2;
    write_input_log(t, p1, p2);

    if (t % kHashInterval == 0) {
        uint8_t hashed[kHashedBytes];
        const bool dumping = !seams_.dump_folder().empty();
        const uint32_t h = hash_ranges(rdram, dumping ? hashed : nullptr);
        if (dumping) {
            dump_hashed_state(rdram, t, hashed);
        }
        const uint32_t hash_slot = (t / kHashInterval) % 64;
        local_hash_tick[hash_slot] = t;
        local_hash[hash_slot] = h;
        send_record(NetMessageType::StateHash, NetStateHash{t, h});
    }

    // Either side's hash may come first, so a pair is compared once both slots name the same tick.
    // The empty marker is tested first, since two empty slots would also match.
    for (size_t i = 0; i < 64; ++i) {
        if (local_hash_tick[i] == 0xFFFFFFFFu || local_hash_tick[i] != remote_hash_tick[i]) {
            continue;
        }
        if (local_hash[i] != remote_hash[i]) {
            ++desyncs;
            char line[96];
            std::snprintf(line, sizeof(line), "[online] DESYNC at tick %u (the two games differ)", local_hash_tick[i]);
            print(line);
            std::snprintf(line, sizeof(line), "online - DESYNC at tick %u", local_hash_tick[i]);
            set_status(line);
        }
        local_hash_tick[i] = 0xFFFFFFFFu;
        remote_hash_tick[i] = 0xFFFFFFFFu;
    }
    ++tick;
}

// One attempt is made to open the file; with no dump folder, or if opening fails, later ticks
// write nothing. Each line is flushed, so the lines already written outlast a crash.
void OnlineSession::write_input_log(uint32_t tick, uint16_t p1, uint16_t p2) {
    if (!input_log_tried_) {
        input_log_tried_ = true;
        const std::string folder = seams_.dump_folder();
        if (!folder.empty()) {
            input_log_ = std::fopen((folder + "/" + role() + "_inputs.txt").c_str(), "w");
        }
    }
    if (input_log_ != nullptr) {
        std::fprintf(input_log_, "%u %04X %04X %u\n", tick, p1, p2, shared_counter);
        std::fflush(input_log_);
    }
}

// Dumps that cannot be written are skipped; the hash stands all the same.
void OnlineSession::dump_hashed_state(const uint8_t* rdram, uint32_t tick, const uint8_t* hashed) const {
    char name[64];
    std::snprintf(name, sizeof(name), "/%s_%06u", role(), tick);
    const std::string base = seams_.dump_folder() + name;
    std::FILE* f = std::fopen((base + ".bin").c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    std::fwrite(hashed, 1, kHashedBytes, f);
    std::fclose(f);
    f = std::fopen((base + "_ram.bin").c_str(), "wb");
    if (f == nullptr) {
        return;
    }
    uint8_t block[4096];
    // kRamDumpSize is a multiple of the block size (1056 blocks), so the last block ends exactly
    // at the limit.
    for (uint32_t i = 0; i < kRamDumpSize; i += sizeof(block)) {
        for (uint32_t k = 0; k < sizeof(block); ++k) {
            block[k] = guest_byte(rdram, zrv::kGuestBase + i + k);
        }
        std::fwrite(block, 1, sizeof(block), f);
    }
    std::fclose(f);
}

// The value depends only on the seed and the number of calls, so two sides with the same seed get
// the same sequence while they call equally often. The halves are sign-extended separately:
// 0x00018000 gives r5 = 0xFFFFFFFFFFFF8000 and r10 = 0x10000.
void OnlineSession::override_seed(zrv_context* ctx) {
    if (state == OnlineState::Offline) {
        return;
    }
    const uint32_t value = seed + seed_calls * online_wire::kSeedStep;
    ++seed_calls;
    ctx->r5 = uint64_t(int64_t(int16_t(value & 0xFFFF)));
    ctx->r10 = uint64_t(int64_t(int32_t(value & 0xFFFF0000u)));
}

// Writes the low 16 bits of shared_counter, as play_tick does; offline the game's own value
// stands.
void OnlineSession::publish_tick(uint8_t* rdram) {
    if (state != OnlineState::Offline) {
        guest_u16(rdram, kRetraceCounter) = uint16_t(shared_counter);
    }
}

void OnlineSession::mark_session(uint8_t* rdram) {
    if (state != OnlineState::Offline) {
        guest_u16(rdram, kSessionMarker) = 1;
    }
}

}  // namespace host
