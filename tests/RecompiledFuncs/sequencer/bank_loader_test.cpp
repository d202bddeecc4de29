// The bank loader on a bank file built here (header, stored or packed
// directory, entries of tracks) in a synthetic ROM image, read through the
// real ROM stream; the game's blocking ROM read copies from the image and
// its loader hook "unpacks" by inverting every byte.
#include <gtest/gtest.h>

#include <vector>

#include "call.h"
#include "fakes.h"
#include "game_memory.h"
#include "recompiled/funcs.h"
#include "zrv/overlays.h"

using namespace kit;

// Each test models a bank as host-side entries, has build() lay them out as big-endian ROM bytes,
// and runs the recompiled loader on emulated memory against that image. Stored data reach memory
// through the fake ROM read and packed data through the fake unpacker; both handlers look into the
// same rom vector when called, so build() or init() must come before a loader call that transfers
// anything. Results are compared with rom and plain_directory, and with the loader's own globals
// and directory words.
ZRV_FAKE(func_80088714)
ZRV_FAKE(func_80097570)
ZRV_FAKE(func_80099FD0)
ZRV_FAKE(unpacker)

namespace {

constexpr uint32_t kRomBase = 0xAA7070, kDescriptor = 0x80400000, kBankHeader = 0x80400100;
constexpr uint32_t kDirectory = 0x80401000, kDest = 0x80410000, kUnpacker = 0x80370D00, kList = 0x80402000;

// A track takes 20 + 4 * items + size bytes: a 20-byte header with the item count at 14 and the
// data size at 16, one word per item, then the data.
struct Track {
    uint16_t items;
    uint32_t size;
};
// build() fills in offset, counted from the start of the entry data, and size. For an entry
// without tracks size is an input too, since nothing else tells its length.
struct Entry {
    std::vector<Track> tracks;
    uint8_t packing;
    uint32_t offset = 0, size = 0;
};

// The game's memory order is big-endian, so the high byte goes first. Bits above 16 are dropped,
// which put32 relies on when it passes its whole value for the low half.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v);
}

class BankLoader : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        zrv::overlays::add_loaded_function(int32_t(kUnpacker), unpacker);
        m.w(kDescriptor + 0x0C) = kBankHeader;
        // The largest track count the loader accepts; RejectedIndicesAndTrackCounts lowers it to 2
        // to have the three-track entry refused.
        m.w(0x800F7B68) = 8;
        m.w(0x802B25BC) = 0;
        m.w(0x802B25C0) = 0;
        m.w(0x802AFF3C) = kUnpacker;
        // The arguments are ROM address, memory address and byte count. The address is absolute,
        // so kRomBase comes off before it can index rom.
        fakes().on("func_80088714", [this](uint8_t*, zrv_context* ctx) {
            const uint32_t from = uint32_t(ctx->r4) - kRomBase, to = uint32_t(ctx->r5), n = uint32_t(ctx->r6);
            for (uint32_t i = 0; i < n; ++i) m.bu(to + i) = rom[from + i];
        });
        // Here the ROM base and the offset arrive separately, and the unpacked size is the fifth
        // argument, on the stack at 0x10. Inverting keeps the length, so that size also counts the
        // source bytes.
        fakes().on("unpacker", [this](uint8_t* rdram, zrv_context* ctx) {
            const uint32_t from = uint32_t(ctx->r5) - kRomBase + uint32_t(ctx->r6), to = uint32_t(ctx->r7);
            const uint32_t n = zrv::mem_wu(rdram, ctx->r29 + 0x10);
            for (uint32_t i = 0; i < n; ++i) m.bu(to + i) = uint8_t(~rom[from + i]);
        });
        // Sizes come to 32 + 36 + 40 = 108, 24, 28 and 24 bytes, at offsets 0, 108, 132 and 160.
        // Entries 2 and 3 are packed.
        entries = {{{{1, 8}, {2, 8}, {3, 8}}, 0}, {{}, 0}, {{{1, 4}}, 1}, {{{0, 4}}, 1}};
        entries[1].size = 24;
    }

    // The bank file: header, directory (packed by inverting when asked)
    // and the entries' data with a recognisable byte pattern.
    void build(bool packed_directory) {
        std::vector<uint8_t> data;
        for (Entry& e : entries) {
            e.offset = uint32_t(data.size());
            std::vector<uint8_t> bytes;
            for (const Track& t : e.tracks) {
                std::vector<uint8_t> h(20 + 4 * t.items + t.size);
                put16(h, 14, t.items);
                put32(h, 16, t.size);
                // Adding the track's start within the entry makes the pattern differ between
                // tracks: byte 20 is 140 in the first track and 172 in the second, which starts at
                // 32.
                for (size_t i = 20; i < h.size(); ++i) h[i] = uint8_t(i * 7 + bytes.size());
                bytes.insert(bytes.end(), h.begin(), h.end());
            }
            if (e.tracks.empty()) bytes.assign(e.size, 0x5A);
            e.size = uint32_t(bytes.size());
            if (e.packing != 0) for (uint8_t& b : bytes) b = uint8_t(~b);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        std::vector<uint8_t> dir(16 * entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            put16(dir, 16 * i, uint32_t(entries[i].tracks.size()));
            dir[16 * i + 2] = entries[i].packing;
            put32(dir, 16 * i + 4, entries[i].size);
            put32(dir, 16 * i + 8, entries[i].offset);
            // The loader keeps the entry's load address in this word, and zero means not loaded.
            put32(dir, 16 * i + 12, 0xFFFFFFFF * 0);
        }
        plain_directory = dir;
        // The 8 extra bytes make the packed size (72) differ from the plain one (64), so a test
        // can tell which of them the loader used.
        const uint32_t packed_size = uint32_t(dir.size()) + 8;  // what the packed form takes in ROM
        if (packed_directory) {
            for (uint8_t& b : dir) b = uint8_t(~b);
            dir.resize(packed_size, 0);
        }
        rom.assign(32, 0);
        put16(rom, 0x0C, uint32_t(entries.size()));
        rom[0x10] = packed_directory ? 1 : 0;
        // The packed size is written for a stored directory too, although that one takes only 64
        // bytes. A loader that used this field regardless would look for the data 8 bytes too far
        // on.
        put32(rom, 0x14, packed_size);
        put32(rom, 0x18, uint32_t(plain_directory.size()));
        rom.insert(rom.end(), dir.begin(), dir.end());
        data_start = uint32_t(rom.size());
        rom.insert(rom.end(), data.begin(), data.end());
    }
    void init(bool packed_directory = false) {
        build(packed_directory);
        EXPECT_EQ(c.call(func_80093550, {kDescriptor, kRomBase}), plain_directory.size());
        EXPECT_EQ(c.call(func_80093614, {kDescriptor, kRomBase, 0, kDirectory}), plain_directory.size());
    }
    // The entry's data as it should be in memory.
    void expect_data(size_t i, uint32_t at) {
        // Expected bytes come from the ROM image, inverted back for a packed entry. A failed
        // ASSERT leaves only this helper; the calling test goes on.
        const Entry& e = entries[i];
        for (uint32_t k = 0; k < e.size; ++k) {
            const uint8_t b = rom[data_start + e.offset + k];
            ASSERT_EQ(m.bu(at + k), e.packing != 0 ? uint8_t(~b) : b) << "entry " << i << " byte " << k;
        }
    }
    size_t reads() { return fakes().calls_of("func_80088714").size(); }

    GameMemory m;
    // Must stay below m: members are initialised in declaration order, and the caller is built on
    // the memory.
    Caller c{m};
    std::vector<Entry> entries;
    std::vector<uint8_t> rom, plain_directory;
    uint32_t data_start = 0;
};

TEST_F(BankLoader, InitialisationReadsTheHeaderAndDirectory) {
    init();
    EXPECT_EQ(m.w(kBankHeader + 0x20), kDirectory);
    for (size_t i = 0; i < plain_directory.size(); ++i) {
        ASSERT_EQ(m.bu(kDirectory + uint32_t(i)), plain_directory[i]);
    }
    EXPECT_EQ(c.call(func_8009303C), 4u);
    EXPECT_EQ(m.w(0x802B25CC), 32u + 64u);
    EXPECT_EQ(m.w(0x802B25BC), 0u) << "closed again";
    EXPECT_EQ(m.w(0x802B25D0), 1u);
}

TEST_F(BankLoader, PackedDirectoryGoesThroughTheHook) {
    init(true);
    for (size_t i = 0; i < plain_directory.size(); ++i) {
        ASSERT_EQ(m.bu(kDirectory + uint32_t(i)), plain_directory[i]);
    }
    const FakeCall hook = fakes().calls_of("unpacker").at(0);
    EXPECT_EQ(hook.a[0], 1u);
    EXPECT_EQ(hook.a[1], kRomBase);
    EXPECT_EQ(hook.a[2], 32u);
    EXPECT_EQ(hook.stack[0], 64u);
    EXPECT_EQ(m.w(0x802B25CC), 32u + 72u) << "the data follow the packed directory";
    // A stored entry read from the right place shows that the data start of 104 is really used.
    // kDest is a multiple of 8, so no padding is added to the 24 bytes.
    EXPECT_EQ(c.call(func_800938B4, {1, kDest}), 24u);
    expect_data(1, kDest);
}

TEST_F(BankLoader, EntryWithTracksGetsItsReferenceRecords) {
    init();
    const uint32_t size = entries[0].size;
    // Three 12-byte records take 36 bytes, rounded up to 40 so that the track data start on a
    // multiple of 8. The answer is 40 + 108 = 148.
    EXPECT_EQ(c.call(func_800937F8, {0}), 40 + size);
    EXPECT_EQ(c.call(func_800938B4, {0, kDest}), 40 + size);
    expect_data(0, kDest + 40);
    EXPECT_EQ(m.w(kDirectory + 0x0C), kDest);
    uint32_t track = kDest + 40;
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m.w(kDest + 12 * k), track);
        EXPECT_EQ(m.w(kDest + 12 * k + 4), track + 20);
        EXPECT_EQ(m.w(kDest + 12 * k + 8), track + 20 + 4 * (k + 1));
        // Step over this track's header, its k + 1 items and its 8 data bytes: the tracks lie at
        // 40, 72 and 108 from kDest.
        track += 20 + 4 * (k + 1) + 8;
    }
    // Loaded: no size, no transfer.
    const size_t before = reads();
    EXPECT_EQ(c.call(func_800937F8, {0}), 0u);
    EXPECT_EQ(c.call(func_800938B4, {0, kDest + 0x1000}), 0u);
    EXPECT_EQ(reads(), before);
    EXPECT_EQ(c.call(func_80093940, {0}), 1u);
    EXPECT_EQ(c.call(func_80093940, {0}), 0u);
    EXPECT_EQ(m.w(kDirectory + 0x0C), 0u);
}

TEST_F(BankLoader, EntryWithoutTracksStartsAtTheNextMultipleOf8) {
    init();
    // The data move up to kDest + 8 and the 4 skipped bytes count in the answer, but the directory
    // keeps the address as it was passed.
    EXPECT_EQ(c.call(func_800938B4, {1, kDest + 4}), 24u + 4u);
    expect_data(1, kDest + 8);
    EXPECT_EQ(m.w(kDirectory + 16 + 0x0C), kDest + 4);
}

TEST_F(BankLoader, RejectedIndicesAndTrackCounts) {
    init();
    // Index 4 is one past the last entry, and 0xFFFFFFFF is -1 when taken as signed, so both ends
    // of the range are tried.
    for (uint32_t index : {4u, 0xFFFFFFFFu}) {
        EXPECT_EQ(c.call(func_800937F8, {index}), 0u);
        EXPECT_EQ(c.call(func_800938B4, {index, kDest}), 0u);
        EXPECT_EQ(c.call(func_80093940, {index}), 0u);
    }
    m.w(0x800F7B68) = 2;
    EXPECT_EQ(c.call(func_800937F8, {0}), 0u);
    EXPECT_EQ(c.call(func_800938B4, {0, kDest}), 0u);
    EXPECT_EQ(m.w(kDirectory + 0x0C), 0u);
    c.call(func_800937D4);
    // Entry 1 has no tracks, so the limit of 2 set above cannot be what refuses it.
    EXPECT_EQ(c.call(func_800938B4, {1, kDest}), 0u) << "not initialised";
}

TEST_F(BankLoader, PackedEntryUnpacksOrStaysNotLoaded) {
    init();
    EXPECT_EQ(c.call(func_800938B4, {2, kDest}), 16 + entries[2].size);
    expect_data(2, kDest + 16);
    const FakeCall hook = fakes().calls_of("unpacker").back();
    EXPECT_EQ(hook.a[0], 1u);
    // The hook gets an offset from the bank's ROM base, not from its data: 32 + 64 + 132 = 228.
    EXPECT_EQ(hook.a[2], 32 + 64 + entries[2].offset);
    EXPECT_EQ(hook.a[3], kDest + 16);
    EXPECT_EQ(hook.stack[0], entries[2].size);
    fakes().script("unpacker", {0xFFFFFFFF});
    EXPECT_EQ(c.call(func_800938B4, {3, kDest + 0x100}), 0u);
    EXPECT_EQ(m.w(kDirectory + 48 + 0x0C), 0u) << "a failed transfer leaves the entry not loaded";
}

TEST_F(BankLoader, ListsAndRangesLoadOneAfterTheOther) {
    init();
    const uint32_t sizes[] = {40 + entries[0].size, 24, 16 + entries[2].size};
    // The arguments are a first index and a count, so {0, 2} means entries 0 and 1: 148 + 24 =
    // 172. The load below answers 176.
    EXPECT_EQ(c.call(func_80093B60, {0, 2}), sizes[0] + sizes[1]);
    // Entry 0 ends 4 bytes past a multiple of 8: entry 1's data start is
    // rounded up from there, 4 bytes more than the sizes said.
    ASSERT_EQ(sizes[0] % 8, 4u);
    EXPECT_EQ(c.call(func_80093BDC, {0, 2, kDest}), sizes[0] + 4 + sizes[1]);
    expect_data(1, kDest + sizes[0] + 4);
    EXPECT_EQ(m.w(0x802B25BC), 0u);
    // Entry 0 is loaded already: entry 2 takes its place in the list.
    m.hu(kList) = 0;
    m.hu(kList + 2) = 2;
    m.h(kList + 4) = -1;
    EXPECT_EQ(c.call(func_800939C0, {kList}), sizes[2]);
    EXPECT_EQ(c.call(func_80093A38, {kList, kDest + 0x2000}), sizes[2]);
    expect_data(2, kDest + 0x2000 + 16);
    EXPECT_EQ(c.call(func_80093AE4, {kList}), 1u);
    EXPECT_EQ(m.w(kDirectory + 0x0C), 0u);
    EXPECT_EQ(m.w(kDirectory + 32 + 0x0C), 0u);
    // Entry 1 is still loaded from the range load, as the list named only 0 and 2. A count of 0
    // unloads nothing and answers 0.
    EXPECT_EQ(c.call(func_80093C8C, {1, 1}), 1u);
    EXPECT_EQ(c.call(func_80093C8C, {1, 0}), 0u);
    m.h(kList) = -1;
    EXPECT_EQ(c.call(func_80093A38, {kList, kDest}), 0u);
    EXPECT_EQ(c.call(func_80093AE4, {kList}), 0u);
}

}  // namespace
