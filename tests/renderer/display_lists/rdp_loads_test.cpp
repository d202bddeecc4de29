/*
 * Checks which load operations the display processor records and what they leave in texture memory
 * once replayed. The fixture fills guest memory with a known byte pattern; a test then sets a
 * texture image and tile 7, issues a load, and replays the recorded operations into `rdp.tmem`.
 * The main test compares the result byte by byte with ReferenceTMEM, a separate implementation of
 * the arrangement rules. The other tests look at limits and side effects: loads that are refused,
 * developer warnings, the closing of a framebuffer pair, and tile copies taken from framebuffers.
 * Image and tile must be set before the load that uses them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "state_fixture.h"

namespace {

using DLR::FramebufferOperation;
using DLR::LoadOperation;
using DLR::RDP;

// The 64 KB pattern written from here ends at 0x0030FFFF, below the framebuffer address 0x00400000
// that later tests use.
constexpr uint32_t Texture = 0x00300000;

class RDPLoadTest : public dlr_test::StateFixture {
protected:
    RDP &rdp = *state.rdp;
    // SetUp hands the context pointers to these two objects, so a test can change a field at any
    // later point and the next load sees the new value.
    DLR::EmulatorConfiguration emulator;
    DLR::UserConfiguration user;

    void SetUp() override {
        StateFixture::SetUp();
        state.context.emulatorConfig = &emulator;
        state.context.userConfig = &user;
        // A byte pattern over the texture's guest memory, in console order.
        for (uint32_t n = 0; n < 0x10000; n++) {
            // Multiplying by 7 alone would repeat every 256 bytes, so a load that was off by a
            // whole page would go unnoticed. The second term shifts each page by 13: byte 0 holds
            // 1, byte 0x100 holds 14.
            setGuestByte(Texture + n, uint8_t(n * 7 + (n >> 8) * 13 + 1));
        }
    }

    // Guest memory is kept as 32-bit words in host order, so the console's byte order is reached
    // by flipping the low two address bits: guest byte 0 is at index 3, guest byte 5 at index 6.
    void setGuestByte(uint32_t address, uint8_t value) { memory.rdram()[address ^ 3] = value; }
    uint8_t guestByte(uint32_t address) const { return memory.rdram()[address ^ 3]; }

    // Both `line` and `tmem` count 8-byte words. The load calls in these tests name tile 7 as
    // well, so the two must be changed together.
    void setTile(uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem) {
        rdp.setTile(7, fmt, siz, line, tmem, 0, 0, 0, 0, 0, 0, 0);
    }

    // Replays every recorded load into a cleared texture memory.
    void replay() {
        // Clearing first makes bytes that no load touches compare equal to the zeroed bytes of
        // ReferenceTMEM, and hides whatever an earlier case left behind.
        std::memset(rdp.tmem, 0, sizeof(rdp.tmem));
        for (const LoadOperation &operation : workload().loadOperations) {
            rdp.replayLoadOperation(operation);
        }
    }
};

// One load of the reference table; coordinates in whole texels.
struct LoadCase {
    const char *name;
    uint32_t type;
    // The tile's format and pixel size code; siz 0 to 3 stand for 4, 8, 16 and 32 bits. A palette
    // load reads a 16-bit image whatever siz says.
    uint8_t fmt, siz;
    uint16_t width;  // of the texture image, in texels
    // Both in 8-byte words, so tmem 256 is byte 0x800, the start of the upper half.
    uint16_t line, tmem;
    uint16_t uls, ult, lrs, lrt;  // lrt is the dxt of a block load
};

// A texture-memory writer that places each texel (each byte pair of 4-bit
// images) where the display processor's arrangement rules put it.
class ReferenceTMEM {
public:
    std::array<uint8_t, 4096> bytes = {};

    template <typename GuestByte>
    void load(const LoadCase &c, GuestByte guestByte) {
        // 32-bit texels of format 0 are stored in two parts, two bytes in the lower half of
        // texture memory and two in the upper. 32-bit texels of another format, such as the IA
        // case with fmt 3, stay together.
        const bool split = c.siz == 3 && c.fmt == 0;
        // Offsets wrap at this size. A split load wraps within 2 KB because its offset addresses
        // both halves at once.
        const uint32_t half = split ? 0x800 : 0x1000;
        const uint32_t base = (uint32_t(c.tmem) * 8) % half;
        // The shift by siz and back by one turns texels into bytes without fractions for 4-bit
        // images: 64 texels give 32 bytes at siz 0 and 128 bytes at siz 2.
        const uint32_t rowBytes = (uint32_t(c.width) << c.siz) >> 1;
        const uint32_t texelBytes = c.siz == 0 ? 1 : (1u << c.siz) >> 1;
        auto put = [&](uint32_t offset, uint32_t swap, uint8_t value, bool upper) {
            // The wrap comes before the swap. Flipping bit 2 exchanges the two 4-byte halves of an
            // 8-byte word and cannot leave the range, and 0x800 is a free bit because `upper` is
            // passed as true just for split loads.
            bytes[((offset % half) ^ swap) | (upper ? 0x800 : 0)] = value;
        };
        // Texel bytes k of a texel whose first byte lands at offset.
        auto putTexel = [&](uint32_t offset, uint32_t swap, uint32_t source) {
            if (split) {
                put(offset, swap, guestByte(source), false);
                put(offset + 1, swap, guestByte(source + 1), false);
                put(offset, swap, guestByte(source + 2), true);
                put(offset + 1, swap, guestByte(source + 3), true);
            } else {
                for (uint32_t k = 0; k < texelBytes; k++) {
                    put(offset + k, swap, guestByte(source + k), false);
                }
            }
        };
        // A split texel takes 2 bytes of each half.
        const uint32_t placedBytes = split ? 2 : texelBytes;
        if (c.type == LoadOperation::Block) {
            // A block starts at a texel of the image and then runs on through memory without
            // regard to rows. For uls 4, ult 1 and 64 16-bit texels a row, it starts 128 + 8 = 136
            // bytes in.
            const uint32_t start = Texture + c.ult * rowBytes + ((uint32_t(c.uls) << c.siz) >> 1);
            // The length is rounded up to whole 8-byte words, with lrs included. For 16-bit texels
            // 0 to 255 this is (255 >> 2) + 1 = 64 words; for 4-bit texels 0 to 511 it is (511 >>
            // 4) + 1 = 32.
            const uint32_t words = ((c.lrs - c.uls) >> (4 - c.siz)) + 1;
            const uint32_t texels = words * 8 / texelBytes;
            for (uint32_t t = 0; t < texels; t++) {
                const uint32_t word = t * texelBytes / 8;
                // dxt is the fraction of a line that one word advances, in units of 1/2048. With
                // 512 the line number goes up after every fourth word, with 2048 after every word,
                // and with 0 it stays 0, so no word is swapped.
                const uint32_t lines = word * c.lrt / 2048;
                const uint32_t inWord = (t * placedBytes) % (split ? 4 : 8);
                const uint32_t offset = base + word * (split ? 4 : 8) + lines * c.line * 8 + inWord;
                // Words on odd lines have their 4-byte halves exchanged.
                putTexel(offset, (lines & 1) ? 4 : 0, start + t * texelBytes);
            }
            return;
        }
        const bool palette = c.type == LoadOperation::TLUT;
        for (uint32_t row = 0; row + c.ult <= c.lrt; row++) {
            // Palette cases keep uls, ult and lrt at 0, so the row size, which comes from the
            // tile's siz, does not affect where they read.
            const uint32_t rowStart = Texture + (c.ult + row) * rowBytes + ((uint32_t(c.uls) << c.siz) >> 1);
            // Parity counts from the first loaded row, not from the top of the image: a load
            // starting at ult 3 still has its first row unswapped.
            const uint32_t swap = (row & 1) ? 4 : 0;
            if (palette) {
                for (uint32_t e = 0; e + c.uls <= c.lrs; e++) {
                    // One 16-bit palette entry widens to a full 8-byte word, or to 4 bytes in each
                    // half for a split tile.
                    const uint32_t offset = base + row * c.line * 32 + e * (split ? 4 : 8);
                    for (uint32_t k = 0; k < (split ? 4u : 8u); k++) {
                        // `k & 1` picks the entry's high and low byte in turn, which repeats the
                        // entry across the word.
                        const uint8_t value = guestByte(rowStart + 2 * e + (k & 1));
                        put(offset + k, swap, value, false);
                        if (split) {
                            put(offset + k, swap, value, true);
                        }
                    }
                }
                continue;
            }
            // Rows are loaded in whole words too. Texels 8 to 23 at 16 bits span 15 * 2 = 30
            // bytes, and 30 / 8 + 1 gives 4 words, or 16 texels.
            const uint32_t words = (((c.lrs - c.uls) << c.siz >> 1) / 8) + 1;
            const uint32_t texels = words * 8 / texelBytes;
            for (uint32_t t = 0; t < texels; t++) {
                putTexel(base + row * c.line * 8 + t * placedBytes, swap, rowStart + t * texelBytes);
            }
        }
    }
};

TEST_F(RDPLoadTest, ReplayArrangesTextureMemoryLikeTheReference) {
    // Several cases are chosen for their edges. In "wrapping", row 1 starts at byte 500 * 8 + 64 =
    // 4064, so its second half continues at byte 0. In "upper words", rows 0 to 3 fill bytes 1920
    // to 2047 of each half and rows 4 and 5 wrap to the start of the same half rather than
    // spilling into the other.
    const LoadCase cases[] = {
        {"tile 4-bit", LoadOperation::Tile, 2, 0, 64, 4, 0, 0, 0, 63, 3},
        {"tile 8-bit", LoadOperation::Tile, 2, 1, 32, 4, 64, 0, 0, 31, 7},
        {"tile 16-bit inside an image", LoadOperation::Tile, 0, 2, 64, 4, 300, 8, 2, 23, 6},
        {"tile 16-bit wrapping", LoadOperation::Tile, 0, 2, 32, 8, 500, 0, 0, 31, 3},
        {"tile 32-bit RGBA", LoadOperation::Tile, 0, 3, 16, 4, 0, 0, 0, 15, 3},
        {"tile 32-bit RGBA upper words", LoadOperation::Tile, 0, 3, 16, 4, 240, 0, 0, 15, 5},
        {"tile 32-bit IA", LoadOperation::Tile, 3, 3, 16, 8, 16, 0, 0, 15, 3},
        {"block 4-bit", LoadOperation::Block, 2, 0, 64, 0, 8, 0, 0, 511, 0},
        {"block 16-bit dxt 0", LoadOperation::Block, 0, 2, 64, 0, 0, 0, 0, 255, 0},
        {"block 16-bit dxt 2048", LoadOperation::Block, 0, 2, 64, 2, 0, 0, 0, 63, 2048},
        {"block 8-bit dxt 512", LoadOperation::Block, 0, 1, 64, 4, 32, 0, 0, 255, 512},
        {"block 32-bit RGBA dxt 0", LoadOperation::Block, 0, 3, 64, 0, 0, 0, 0, 127, 0},
        {"block 32-bit RGBA dxt 1024", LoadOperation::Block, 0, 3, 64, 2, 0, 0, 0, 63, 1024},
        {"block at a texel offset", LoadOperation::Block, 0, 2, 64, 0, 100, 4, 1, 67, 0},
        {"palette of 16", LoadOperation::TLUT, 0, 0, 16, 0, 304, 0, 0, 15, 0},
        {"palette of 256", LoadOperation::TLUT, 0, 0, 256, 0, 256, 0, 0, 255, 0},
        {"palette split", LoadOperation::TLUT, 0, 3, 16, 0, 64, 0, 0, 15, 0},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        workload().loadOperations.clear();
        const uint8_t imageSiz = c.type == LoadOperation::TLUT ? 2 : c.siz;
        rdp.setTextureImage(c.fmt, imageSiz, c.width, Texture);
        setTile(c.fmt, c.siz, c.line, c.tmem);
        if (c.type == LoadOperation::Block) {
            rdp.loadBlock(7, c.uls, c.ult, c.lrs, c.lrt);
        } else if (c.type == LoadOperation::Tile) {
            // Tile and palette loads take coordinates in quarter texels, while loadBlock takes
            // whole texels and a dxt in its last argument.
            rdp.loadTile(7, c.uls << 2, c.ult << 2, c.lrs << 2, c.lrt << 2);
        } else {
            rdp.loadTLUT(7, c.uls << 2, c.ult << 2, c.lrs << 2, c.lrt << 2);
        }
        ASSERT_EQ(workload().loadOperations.size(), 1u);
        EXPECT_EQ(workload().loadOperations[0].type, c.type);
        replay();
        ReferenceTMEM reference;
        reference.load(c, [&](uint32_t address) { return guestByte(address); });
        for (uint32_t i = 0; i < 4096; i++) {
            // An assertion rather than an expectation: the first wrong byte ends the test instead
            // of printing up to 4096 failures, and the trace names the case.
            ASSERT_EQ(rdp.tmem[i], reference.bytes[i]) << "byte 0x" << std::hex << i;
        }
    }
}

TEST_F(RDPLoadTest, BlockLoadsOfMoreThan2048TexelsRecordNothing) {
    rdp.setTextureImage(0, 2, 2048, Texture);
    setTile(0, 2, 0, 0);
    // The last coordinate is included, so 0 to 2048 is 2049 texels, one over the limit; 0 to 2047
    // below is the largest block accepted.
    rdp.loadBlock(7, 0, 0, 2048, 0);
    EXPECT_TRUE(workload().loadOperations.empty());
    EXPECT_EQ(rdp.tiles[7].lrs, 2048u);  // the coordinates are stored all the same
    rdp.loadBlock(7, 0, 0, 2047, 0);
    ASSERT_EQ(workload().loadOperations.size(), 1u);
    // 512 words: every byte of texture memory.
    replay();
    EXPECT_EQ(rdp.tmem[0xFFF ^ 0], guestByte(Texture + 0xFFF));
    // The refused load took no index: the draw call's loads start at 0 and number one.
    EXPECT_EQ(state.drawCall.loadIndex, 0);
    EXPECT_EQ(state.drawCall.loadCount, 1);
}

TEST_F(RDPLoadTest, ThirtyTwoBitTilesAndPalettesLandInTheirHalves) {
    rdp.setTextureImage(0, 3, 2, Texture);
    setTile(0, 3, 1, 0);
    rdp.loadTile(7, 0, 0, 1 << 2, 0);
    replay();
    // Texel 0 red-green at 0x000, blue-alpha at 0x800; texel 1 after them.
    for (uint32_t k = 0; k < 4; k++) {
        EXPECT_EQ(rdp.tmem[(k & 1) | ((k & 2) ? 0x800 : 0)], guestByte(Texture + k));
        // Texel 1 occupies bytes 2 and 3 of each half.
        EXPECT_EQ(rdp.tmem[2 + (k & 1) + ((k & 2) ? 0x800 : 0)], guestByte(Texture + 4 + k));
    }

    workload().loadOperations.clear();
    rdp.setTextureImage(0, 2, 256, Texture);
    // Word 256 is byte 0x800. The 256 entries of 8 bytes then fill the upper half exactly.
    setTile(0, 0, 0, 256);
    rdp.loadTLUT(7, 0, 0, 255 << 2, 0);
    replay();
    for (uint32_t entry = 0; entry < 256; entry++) {
        for (uint32_t k = 0; k < 8; k++) {
            ASSERT_EQ(rdp.tmem[0x800 + entry * 8 + k], guestByte(Texture + entry * 2 + (k & 1)));
        }
    }
}

TEST_F(RDPLoadTest, WarningsOnlyInDeveloperMode) {
    rdp.setTextureImage(0, 1, 16, Texture);
    // Image siz 1 and tile siz 2 are both unusual for a palette, so one call gives two separate
    // warnings.
    rdp.setTile(7, 0, 2, 0, 256, 0, 0, 0, 0, 0, 0, 0);
    rdp.loadTLUT(7, 0, 0, 15 << 2, 0);
    EXPECT_TRUE(workload().warnings.empty());
    user.developerMode = true;
    // Loads are numbered from 0, and the silent one above was number 0, which is why the messages
    // speak of #1.
    rdp.loadTLUT(7, 0, 0, 15 << 2, 0);
    ASSERT_EQ(workload().warnings.size(), 2u);
    EXPECT_EQ(workload().warnings[0].message,
              "Load Operation #1: RDP::loadTLUT called with incorrect texture image siz 1. Loading TLUTs that don't use "
              "16-bit formats might not work correctly.");
    EXPECT_EQ(workload().warnings[1].message,
              "Load Operation #1: RDP::loadTLUT called with incorrect tile descriptor #7 with siz 2. Loading TLUTs "
              "that don't use 4-bit formats as their tile size might not work correctly.");
    EXPECT_EQ(workload().warnings[1].loadIndex, 1u);
    rdp.loadTile(7, 0, 0, 15 << 2, 0);
    ASSERT_EQ(workload().warnings.size(), 3u);
    EXPECT_EQ(workload().warnings[2].message,
              "Load Operation #2: RDP::loadTile called with texture image siz 1 and tile descriptor #7 with siz 2. "
              "Pixel size mismatch might not work correctly.");
}

TEST_F(RDPLoadTest, LoadingTheColourImageBeingDrawnClosesThePair) {
    const uint32_t color = 0x00100000;
    rdp.setColorImage(0, 2, 320, color);
    rdp.fillRect(0, 0, 40 << 2, 10 << 2);
    ASSERT_EQ(workload().framebufferPairCount, 1u);
    rdp.setTextureImage(0, 2, 320, color);
    setTile(0, 2, 8, 0);
    rdp.loadTile(7, 0, 20 << 2, 31 << 2, 21 << 2);  // rows below what was drawn
    EXPECT_EQ(workload().submittedPairCount, 0u);
    // Row 9 lies within the filled rectangle, which covers y from 0 to 10. The load needs those
    // pixels, so the pair has to be submitted before it.
    rdp.loadTile(7, 0, 9 << 2, 31 << 2, 9 << 2);
    EXPECT_EQ(workload().submittedPairCount, 1u);
    EXPECT_EQ(workload().framebufferPairs[0].flushReason, DLR::FramebufferPair::FlushReason::SamplingFromColorImage);
    // With the flag raised, the next draw opens a new pair even though the colour image is the
    // same.
    EXPECT_TRUE(rdp.colorImageChanged);
}

// A load from a tracked framebuffer records one tile copy per area and
// frame, and the words it filled point at that copy.
TEST_F(RDPLoadTest, LoadsFromFramebuffersRecordTileCopies) {
    const uint32_t fbAddress = 0x00400000;
    DLR::Framebuffer &fb = state.framebufferManager.get(fbAddress, 2, 320, 240);
    // Stamps the framebuffer as freshly written, as if something had been drawn into it.
    fb.lastWriteTimestamp = state.framebufferManager.nextWriteTimestamp();
    rdp.setTextureImage(0, 2, 320, fbAddress);
    setTile(0, 2, 8, 0);  // 32 texels a line
    rdp.loadTile(7, 64 << 2, 100 << 2, 95 << 2, 107 << 2);
    ASSERT_EQ(state.pendingOperations.size(), 1u);
    const FramebufferOperation &op = state.pendingOperations[0];
    ASSERT_EQ(op.type, FramebufferOperation::Type::CreateTileCopy);
    EXPECT_EQ(op.createTileCopy.address, fbAddress);
    EXPECT_EQ(op.createTileCopy.readRange.left, 64u);
    EXPECT_EQ(op.createTileCopy.readRange.top, 100u);
    // The load's last column 95 and row 107 are included, whereas the recorded range ends one past
    // them, at 96 and 108.
    EXPECT_EQ(op.createTileCopy.readRange.right, 96u);
    EXPECT_EQ(op.createTileCopy.readRange.bottom, 108u);
    const DLR::TrackedTileCopy copy = state.framebufferManager.findTileCopyForTMEM(0, 64, 32, 2, 0, false, 0);
    EXPECT_EQ(copy.tileCopyId, op.createTileCopy.tileCopyId);
    EXPECT_EQ(copy.width, 32u);
    EXPECT_TRUE(copy.readsFramebuffer);

    // The same area again shares the copy; with "Copy with GPU" off the
    // words are not tracked.
    rdp.loadTile(7, 64 << 2, 100 << 2, 95 << 2, 107 << 2);
    EXPECT_EQ(state.pendingOperations.size(), 1u);
    emulator.framebuffer.copyWithGPU = false;
    rdp.loadTile(7, 64 << 2, 100 << 2, 95 << 2, 107 << 2);
    // Id 0 means that no copy was found: the third load replaced the same words without tracking
    // them. It is still recorded as an ordinary load, which makes three.
    EXPECT_EQ(state.framebufferManager.findTileCopyForTMEM(0, 64, 32, 2, 0, false, 0).tileCopyId, 0u);
    EXPECT_EQ(workload().loadOperations.size(), 3u);
}

// A 32-bit RGBA load fills both halves of texture memory: both are tracked
// with one copy, so a tile of that format finds it.
TEST_F(RDPLoadTest, ThirtyTwoBitLoadsFromFramebuffersTrackBothHalves) {
    const uint32_t fbAddress = 0x00400000;
    DLR::Framebuffer &fb = state.framebufferManager.get(fbAddress, 3, 64, 32);
    fb.lastWriteTimestamp = state.framebufferManager.nextWriteTimestamp();
    rdp.setTextureImage(0, 3, 64, fbAddress);
    setTile(0, 3, 8, 0);  // 32 texels a line in each half
    rdp.loadTile(7, 0, 0, 31 << 2, 7 << 2);
    ASSERT_EQ(state.pendingOperations.size(), 1u);
    const DLR::TrackedTileCopy copy = state.framebufferManager.findTileCopyForTMEM(0, 64, 32, 3, 0, true, 0);
    EXPECT_EQ(copy.tileCopyId, state.pendingOperations[0].createTileCopy.tileCopyId);
    EXPECT_EQ(copy.width, 32u);
    EXPECT_EQ(copy.height, 8u);
    EXPECT_FALSE(copy.reinterpret);
}

TEST_F(RDPLoadTest, LoadsPastTheGuestMemoryRecordNothing) {
    state.extended.rdramExtended = true;
    // Leaves 256 bytes before the end of guest memory. The block and the palette below need 512
    // bytes, and the tile's second row starts 640 bytes on, so the three loads overrun it.
    rdp.setTextureImage(0, 2, 320, 0x80000000u + zrv::kGuestMemorySize - 256);
    setTile(0, 2, 8, 0);
    rdp.loadBlock(7, 0, 0, 255, 0);
    rdp.loadTile(7, 0, 0, 31 << 2, 3 << 2);
    rdp.loadTLUT(7, 0, 0, 255 << 2, 0);
    uint64_t hash = 0;
    EXPECT_FALSE(rdp.hashTileLoad(7, 0, 0, 31 << 2, 3 << 2, 0, 2, 320, 4, hash));
    EXPECT_TRUE(workload().loadOperations.empty());
    // One that ends exactly at the end is recorded.
    rdp.loadBlock(7, 0, 0, 127, 0);
    EXPECT_EQ(workload().loadOperations.size(), 1u);
    replay();
    EXPECT_EQ(rdp.tmem[255], guestByte(zrv::kGuestMemorySize - 1));
}

}  // namespace
