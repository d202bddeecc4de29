// The audio microcode as the runtime runs it: the machine model, the
// command interpreter, each signal-processing command and a whole frame,
// checked against the scalar reference and the listed cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio_task.h"
#include "rsp/aspMain/audio_microcode.h"

namespace audio_test {
namespace {

constexpr uint32_t kBuf = 0x5C0;  // DMEM of buffer offset 0

uint32_t dmem16(uint32_t a) { return uint32_t(dmem_at(a)) << 8 | dmem_at(a + 1); }

// A task with the default segment, the four segments and `commands`.
Task task_of(std::initializer_list<uint64_t> commands) {
    Task t;
    default_segment(t);
    set_segments(t);
    t.commands.insert(t.commands.end(), commands);
    return t;
}

// Runs the microcode over a fresh guest memory.
struct MicrocodeRun {
    Guest g;
    bool ok;
    explicit MicrocodeRun(const Task& t, uint8_t leftover = 0) {
        t.write(g);
        ok = run_microcode(g, leftover);
    }
};

TEST(AudioMicrocodeMachine, AccessesAndTransfersWrapAtTheEndOfDmem) {
    for (uint32_t a = 0; a < 0x1000; a++) asp::dmem_byte(a) = uint8_t(a);
    EXPECT_EQ(asp::dmem_read_u16(0xFFF, 0), 0xFF00u);
    EXPECT_EQ(asp::dmem_read_u32(0xFFE, 1), 0xFF000102u);
    EXPECT_EQ(asp::dmem_read_s16(0xFFE, 0), int16_t(0xFEFF));
    asp::dmem_write_u32(0xFFF, 0, 0xA1A2A3A4);
    EXPECT_EQ(asp::dmem_byte(0xFFF), 0xA1);
    EXPECT_EQ(asp::dmem_byte(0x002), 0xA4);

    Guest g;
    for (uint32_t i = 0; i < 32; i++) g.b(0x200000 + i) = uint8_t(0x80 + i);
    for (uint32_t a = 0; a < 0x1000; a++) asp::dmem_byte(a) = 0;
    // From a guest address with its low bits set: the aligned one below.
    EXPECT_EQ(asp::dma_rdram_to_dmem(g.rdram(), 0xFF8, 0x200005, 15), 16u);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(asp::dmem_byte(0xFF8 + i), uint8_t(0x80 + i)) << i;
    EXPECT_EQ(asp::dmem_byte(0x008), 0);
    EXPECT_EQ(asp::dma_rdram_to_dmem(g.rdram(), 0x100, 0x200000, 0xFFFFFFFF), 0u);
    EXPECT_EQ(asp::dmem_byte(0x100), 0);
    // Unaligned DMEM side, odd length, and back out.
    EXPECT_EQ(asp::dma_rdram_to_dmem(g.rdram(), 0x203, 0x200008, 6), 7u);
    EXPECT_EQ(asp::dmem_byte(0x203), 0x88);
    EXPECT_EQ(asp::dmem_byte(0x209), 0x8E);
    EXPECT_EQ(asp::dmem_byte(0x20A), 0);
    EXPECT_EQ(asp::dma_dmem_to_rdram(g.rdram(), 0xFFC, 0x300003, 7), 8u);
    EXPECT_EQ(g.b(0x300000), 0x84);
    EXPECT_EQ(g.b(0x300004), 0x88);  // DMEM 0x000
}

TEST(AudioMicrocodeMachine, JumpsIgnoreTheBitsAboveTheLabel) {
    // Opcode 0's entry is 0x1240 with high bits set (and sign-extended):
    // it goes on to the next command like the continuation it names.
    for (uint16_t entry : {uint16_t(0x1240), uint16_t(0x3240), uint16_t(0xF240)}) {
        Task t = task_of({cmd(0, 0, 0, 0), cmd(7, 0, 0, 0x05ABCDEF)});
        t.segment[0x010 / 2] = entry;
        MicrocodeRun r(t);
        EXPECT_TRUE(r.ok) << std::hex << entry;
        EXPECT_EQ(asp::dmem_read_u32(0x320 + 4 * 5, 0), 0xABCDEFu);
    }
}

TEST(AudioMicrocodeMachine, AnUnknownTargetPrintsTheJumpAndTheRegistersAndStops) {
    Task t = task_of({cmd(8, 0, 0x100, 0x01000010), cmd(0, 0, 0, 0), cmd(6, 0, 0, 0x03000000)});
    t.segment[0x010 / 2] = 0xF123;  // no label at 0x1123
    Guest g;
    t.write(g);
    for (uint32_t i = 0; i < 16; i++) g.b(kOutput + i) = 0x5A;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_microcode(g));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RSP ucode 2 exited unexpectedly. exit_reason: 3\n");
    EXPECT_NE(out.find("Unhandled jump target 0xFFFFF123 in microcode aspMain, coming from ["), std::string::npos) << out;
    EXPECT_NE(out.find("Register dump: r0  = 00000000 r1  = FFFFF123"), std::string::npos) << out;
    // The dispatch registers: the list pointer past the bad command, its words.
    char line[80];
    std::snprintf(line, sizeof line, "r23 = %08X", zrv::kGuestBase + kList + 6 * 8);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("r26 = 00000000 r27 = 00000000 r28 = 000003B0"), std::string::npos) << out;
    EXPECT_NE(out.find("r31 = 000010C0\n"), std::string::npos) << out;
    // The save after it never ran.
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g.b(kOutput + i), 0x5A);

    zrv::rsp::set_callbacks({asp_main_for});
    std::memset(zrv::rsp::dmem, 0, sizeof(zrv::rsp::dmem));
    testing::internal::CaptureStdout();
    std::memcpy(zrv::rsp::dmem, g.rdram() + kData, 0xF80);
    std::memcpy(zrv::rsp::dmem + 0xFC0, g.rdram() + kTask, 0x40);
    EXPECT_EQ(aspMain(g.rdram(), 0), zrv::rsp::RspExitReason::UnhandledJumpTarget);
    testing::internal::GetCapturedStdout();
}

TEST(AudioCommands, AnEightByteListRunsOneCommand) {
    Task t;
    default_segment(t);
    t.commands = {cmd(7, 0, 0, 0x06000123)};
    t.extra = [](const GuestView& g) {
        // Beyond the list's length: never fetched.
        g.w32(kList + 8, 0x07000000);
        g.w32(kList + 12, 0x07000456);
    };
    t.set(0x388, {0x1111});
    MicrocodeRun r(t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(asp::dmem_read_u32(0x320 + 4 * 6, 0), 0x123u);
    EXPECT_EQ(asp::dmem_read_u32(0x320 + 4 * 7, 0), 0u);
    EXPECT_EQ(dmem16(0x388), 0x1111u);
}

TEST(AudioCommands, ALongListComesInChunksAndKeepsItsSegments) {
    Task t = task_of({cmd(7, 0, 0, 0x09000000 | kOutput)});  // 5 commands
    t.commands.push_back(cmd(8, 0, 0x000, 0x01000010));  // out 0x6C0, 16 bytes
    t.set(0x6C0, {0xABCD, 0x1234});
    while (t.commands.size() < 40) t.commands.push_back(cmd(0, 0, 0, 0));
    t.commands.push_back(cmd(6, 0, 0, 0x09000040));  // the 41st: 328 bytes
    t.extra = [](const GuestView& g) {
        for (uint32_t i = 0; i < 16; i++) g.b(kOutput + 0x40 + i) = 0x33;
    };
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    // The second chunk of 8 bytes landed at 0x380; the first chunk's second command is still after it.
    EXPECT_EQ(asp::dmem_read_u32(0x380, 0), 0x06000000u);
    EXPECT_EQ(asp::dmem_read_u32(0x388, 0), uint32_t(t.commands[1] >> 32));
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g.b(kOutput + 0x40 + i), dmem_at(0x6C0 + i)) << i;
    EXPECT_EQ(g.r16(kOutput + 0x40), 0xABCDu);
}

TEST(AudioCommands, BufferCommandsWithACountOfZeroDoNothing) {
    // Each runs after SetBuffers with count 0 (or its own n of 0).
    const uint64_t cases[] = {
        cmd(4, 0, 0, 0x01000000), cmd(6, 0, 0, 0x03000000), cmd(2, 0, 0x000, 0x00000000),
        cmd(10, 0, 0x000, 0x01000000), cmd(13, 0, 0, 0x00800100), cmd(12, 0, 0x7FFF, 0x01000000),
    };
    for (uint64_t c : cases) {
        Task t = task_of({cmd(8, 0, 0x000, 0x02000000), c});
        t.extra = [](const GuestView& g) {
            for (uint32_t i = 0; i < 64; i++) g.b(kSamples + i) = uint8_t(i + 1), g.b(kOutput + i) = 0x77;
        };
        for (uint32_t a = kBuf; a < 0xF80; a += 2) t.segment[a / 2] = uint16_t(a * 7);
        Guest g;
        t.write(g);
        ASSERT_TRUE(run_microcode(g, 0x44));
        SCOPED_TRACE(testing::Message() << "opcode " << (c >> 56));
        for (uint32_t a = kBuf; a < 0xF80; a += 2) ASSERT_EQ(dmem16(a), uint16_t(a * 7)) << std::hex << a;
        for (uint32_t i = 0; i < 64; i++) ASSERT_EQ(g.b(kOutput + i), 0x77);
    }
}

TEST(AudioCommands, SimpleCommandsAsListed) {
    Task t = task_of({
        cmd(8, 0, 0x000, 0x01000030),          // in 0x5C0, out 0x6C0, count 0x30
        cmd(4, 0, 0, 0x01000000),              // 48 sample bytes to 0x5C0
        cmd(2, 0, 0x200, 1),                   // clears 16 bytes at 0x7C0
        cmd(10, 0, 0x000, 0x00100030),         // moves 0x5C0.. to 0x5D0..: the first block repeats
        cmd(15, 0, 0, 0x02000040),             // loop state over 0x370-0x373
        cmd(11, 0, 0, 0x04000000),             // codebook count 0: nothing
        cmd(8, 0, 0x500, 0x05400010),          // mix count 16 still does 32 bytes
        cmd(12, 0, 0x4000, 0x05000540),
        cmd(8, 8, 0x300, 0x03100320),          // aux buffers; in, out, count stay
    });
    t.set(0x370, {0x1234, 0x5678, 0x9ABC});
    t.set(0x4C0, {0x0BAD});
    t.extra = [](const GuestView& g) {
        for (uint32_t i = 0; i < 64; i++) g.b(kSamples + i) = uint8_t(0x10 + i);
    };
    for (uint32_t a = 0x7B0; a < 0x7E0; a++) t.segment[a / 2] = 0xEEEE;
    for (uint32_t a = 0xAC0; a < 0xB40; a++) t.segment[a / 2] = 0x1000;
    MicrocodeRun r(t);
    ASSERT_TRUE(r.ok);
    for (uint32_t i = 0; i < 16; i++) {
        EXPECT_EQ(dmem_at(0x5D0 + i), uint8_t(0x10 + i)) << i;
        EXPECT_EQ(dmem_at(0x5E0 + i), uint8_t(0x10 + i)) << i;
        EXPECT_EQ(dmem_at(0x7C0 + i), 0) << i;
    }
    EXPECT_EQ(dmem_at(0x7BF), 0xEE);
    EXPECT_EQ(dmem_at(0x7D0), 0xEE);
    EXPECT_EQ(dmem16(0x36A), 0x8C0u);
    EXPECT_EQ(dmem16(0x36C), 0x8D0u);
    EXPECT_EQ(dmem16(0x36E), 0x8E0u);
    EXPECT_EQ(dmem16(0x360), 0xAC0u);
    EXPECT_EQ(dmem16(0x362), 0xB00u);
    EXPECT_EQ(dmem16(0x364), 0x10u);
    EXPECT_EQ(asp::dmem_read_u32(0x370, 0), kStates + 0x40);
    EXPECT_EQ(dmem16(0x374), 0x9ABCu);
    EXPECT_EQ(dmem16(0x4C0), 0x0BADu);
    // 0x1000 + 0x1000 / 2, rounded: 32 bytes mixed, the next ones not.
    EXPECT_EQ(dmem16(0xB00), 0x1800u);
    EXPECT_EQ(dmem16(0xB1E), 0x1800u);
    EXPECT_EQ(dmem16(0xB20), 0x1000u);
    // The same list through the reference.
    expect_same_as_reference(t);
}

// Decoding: one frame per 32 bytes wanted, 9 bytes of input each.
TEST(DecodeSamples, FramesComeOutAtTheirScaleThroughThePredictor) {
    Task t = task_of({
        cmd(11, 0, 64, 0x04000000),
        cmd(8, 0, 0x000, 0x00400020),
        cmd(4, 0, 0, 0x01000000),
        cmd(8, 0, 0x000, 0x00400021),  // count 33: two frames
        cmd(1, 1, 0, 0x02000000),
    });
    t.extra = [](const GuestView& g) {
        const uint8_t frames[] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,   // scale 0
                                  0x21, 0x7F, 0x80, 0x01, 0x10, 0x00, 0x00, 0xFF, 0xFF};  // scale 2, entry 1
        for (uint32_t i = 0; i < sizeof frames; i++) g.b(kSamples + i) = frames[i];
        // Entry 1: c1 = 0, c2 = (0x800, 0, ...): adds the previous sample.
        g.w16(kBook + 32 + 16, 0x800);
        for (uint32_t i = 0; i < 64; i++) g.b(kStates + i) = 0x99;
    };
    for (uint32_t a = 0x600; a < 0x6A0; a++) t.segment[a / 2] = 0x7777;
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    // Frame 1: each code as a signed nibble.
    const int want[16] = {1, 2, 3, 4, 5, 6, 7, -8, -7, -6, -5, -4, -3, -2, -1, 0};
    for (int i = 0; i < 16; i++) EXPECT_EQ(int16_t(dmem16(0x620 + 2 * i)), want[i]) << i;
    // Frame 2 (from in + 9): code x 4 plus the sample before it.
    EXPECT_EQ(int16_t(dmem16(0x640)), 7 * 4 + 0);
    EXPECT_EQ(int16_t(dmem16(0x642)), -1 * 4 + 0x800 * 7 * 4 / 2048);
    EXPECT_EQ(dmem16(0x660), 0x7777u);  // exactly 64 bytes
    // The state record holds the last frame.
    for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(g.b(kStates + i), dmem_at(0x640 + i)) << i;
    expect_same_as_reference(t);
}

TEST(DecodeSamples, NoFrameSavesTheHistoryBack) {
    for (uint32_t flags : {0u, 1u, 3u}) {
        Task t = task_of({cmd(8, 0, 0x000, 0x00400000), cmd(1, flags, 0, 0x02000000)});
        t.extra = [](const GuestView& g) {
            for (uint32_t i = 0; i < 32; i++) g.b(kStates + i) = uint8_t(0xC0 + i);
        };
        Guest g;
        t.write(g);
        ASSERT_TRUE(run_microcode(g));
        for (uint32_t i = 0; i < 32; i++) {
            EXPECT_EQ(g.b(kStates + i), (flags & 1) ? 0 : uint8_t(0xC0 + i)) << "flags " << flags << " byte " << i;
        }
    }
}

TEST(DecodeSamples, ScalesLoopHistoryAndPredictorsMatchTheReference) {
    // Every scale, with the loop record as history and a busy codebook.
    Task t = task_of({
        cmd(11, 0, 256, 0x04000000),
        cmd(8, 0, 0x000, 0x00800090),
        cmd(4, 0, 0, 0x01000000),
        cmd(15, 0, 0, 0x02000080),
        cmd(8, 0, 0x000, 0x01000200),
        cmd(1, 2, 0, 0x02000000),
        cmd(8, 0, 0x000, 0x03000000),
        cmd(1, 0, 0, 0x02000020),  // count 0
    });
    t.extra = [](const GuestView& g) {
        uint32_t x = 12345;
        auto next = [&] { return x = x * 1103515245u + 12345u, uint8_t(x >> 16); };
        for (uint32_t f = 0; f < 16; f++) {
            g.b(kSamples + 9 * f) = uint8_t(f << 4 | (f & 7));
            for (uint32_t i = 1; i < 9; i++) g.b(kSamples + 9 * f + i) = next();
        }
        for (uint32_t i = 0; i < 256; i += 2) g.w16(kBook + i, uint32_t(int16_t(next() << 8 | next()) / 4));
        for (uint32_t i = 0; i < 0xA0; i++) g.b(kStates + i) = next();
    };
    expect_same_as_reference(t);
}

// Resampling: a block of 8 outputs per 16 bytes, at least one.
TEST(Resample, BlocksAndStateAsListed) {
    struct Case {
        uint32_t count, flags, blocks;
    } cases[] = {{0, 1, 1}, {17, 1, 2}, {16, 0, 1}, {64, 0, 4}, {40, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " flags " << c.flags);
        Task t = task_of({cmd(8, 0, 0x000, 0x01000080), cmd(4, 0, 0, 0x01000000),
                          cmd(8, 0, 0x020, 0x02000000 | c.count), cmd(5, c.flags, 0x8000, 0x02000000)});
        t.extra = [](const GuestView& g) {
            for (uint32_t i = 0; i < 0x80; i += 2) g.w16(kSamples + i, 0x100 * (i / 2 + 1));
            for (uint32_t i = 0; i < 32; i++) g.b(kStates + i) = uint8_t(0x11 * i);
            g.w16(kStates + 8, 0x4000);  // fraction
            g.w16(kStates + 10, 0);      // no rewind
        };
        for (uint32_t a = 0x7C0; a < 0x880; a++) t.segment[a / 2] = 0x6666;
        Guest g;
        t.write(g);
        ASSERT_TRUE(run_microcode(g));
        const uint32_t end = 0x7C0 + 16 * c.blocks;
        EXPECT_NE(dmem16(end - 2), 0x6666u);
        EXPECT_EQ(dmem16(end), 0x6666u);
        if (c.flags & 1) {
            // From zero history: the first tap reads the zeros in front of in.
            EXPECT_EQ(dmem16(0x5D8), 0u);
        }
        if (c.flags & 2) {
            // The kept 16 bytes in front of in, then the history over their second half.
            for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(dmem_at(0x5D0 + i), uint8_t(0x11 * (16 + i))) << i;
            for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(dmem_at(0x5D8 + i), uint8_t(0x11 * i)) << i;
        }
        expect_same_as_reference(t);
    }
}

TEST(Resample, UnitRatioCopiesTheInputOnce) {
    // On the segment every test uses (the decoding and mixing constants in
    // elements 4-6): positions advance one input sample per output in all lanes.
    Task t = task_of({cmd(8, 0, 0x000, 0x01000080), cmd(4, 0, 0, 0x01000000),
                      cmd(8, 0, 0x000, 0x02000020), cmd(5, 1, 0x8000, 0x02000000)});
    t.extra = [](const GuestView& g) {
        for (uint32_t i = 0; i < 0x80; i += 2) g.w16(kSamples + i, 0x100 * (i / 2 + 1));
    };
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    // Row 0 weighs tap 1 at 0x7FFF: output n is input n - 3 (taps from in - 8).
    for (uint32_t n = 0; n < 16; n++) {
        const int want = n < 3 ? 0 : int(0x100 * (n - 2));
        EXPECT_NEAR(int16_t(dmem16(0x7C0 + 2 * n)), want, 1) << n;
    }
    // The state: the fraction and the four samples at the next position.
    EXPECT_EQ(g.r16(kStates + 8), 0u);
    EXPECT_EQ(g.r16(kStates + 0), 0x100u * 13);
    expect_same_as_reference(t);
}

// Output n sits at input position n x pitch (pitch 0x8000 = one sample per
// output), its row the top six bits of the fraction; row r weighs taps 1
// and 2 linearly.
TEST(Resample, PositionsAdvanceByThePitch) {
    for (uint32_t pitch : {0x8000u, 0x4000u, 0xFFFFu, 0x6000u}) {
        SCOPED_TRACE(testing::Message() << "pitch " << std::hex << pitch);
        Task t = task_of({cmd(8, 0, 0x000, 0x01000080), cmd(4, 0, 0, 0x01000000),
                          cmd(8, 0, 0x000, 0x02000020), cmd(5, 1, pitch, 0x02000000)});
        t.extra = [](const GuestView& g) {
            for (uint32_t i = 0; i < 0x80; i += 2) g.w16(kSamples + i, 0x100 * (i / 2 + 1));
        };
        Guest g;
        t.write(g);
        ASSERT_TRUE(run_microcode(g));
        auto input = [](int64_t j) { return j < 0 ? 0 : int(0x100 * (j + 1)); };
        for (uint32_t n = 0; n < 16; n++) {
            const uint64_t at = 2 * uint64_t(n) * pitch;  // 16.16 input position
            const int64_t whole = int64_t(at >> 16);
            const int row = int((at & 0xFFFF) >> 10);
            const double want = (input(whole - 3) * double(0x7FFF - row * 0x1FF) +
                                 input(whole - 2) * double(row * 0x1FF)) / 32768.0;
            EXPECT_NEAR(int16_t(dmem16(0x7C0 + 2 * n)), want, 2) << n;
        }
        expect_same_as_reference(t);
    }
}

// Envelope mixing into dry and wet, left and right.
Task envelope_task(uint32_t flags, uint32_t count, uint32_t rate) {
    return task_of({
        cmd(8, 0, 0x000, 0x01000000 | count),
        cmd(4, 0, 0, 0x01000000),
        cmd(8, 8, 0x100, 0x02000300),                  // dry right, wet left, wet right
        cmd(8, 0, 0x000, 0x00400000 | count),          // in, dry left, count
        cmd(9, 0x6, 0x4000, 0), cmd(9, 0x4, 0x2000, 0),  // left and right volume
        cmd(9, 0x2, 0x7000, rate), cmd(9, 0x0, 0x1000, rate),
        cmd(9, 0x8, 0x7FFF, 0x00004000),                // dry and wet amounts
        cmd(3, flags, 0, 0x02000000),
    });
}

TEST(EnvelopeMix, AUnitRateKeepsTheVolumeAndTheTargetCapsIt) {
    Guest g;
    Task t = envelope_task(1 | 8, 64, 0x00010000);
    t.extra = [](const GuestView& g) {
        for (uint32_t i = 0; i < 64; i += 2) g.w16(kSamples + i, 0x4000);
    };
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    // Left stays at 0x4000 (below its target 0x7000); right is capped at 0x1000.
    for (uint32_t i = 0; i < 16; i += 2) {
        EXPECT_EQ(g.r16(kStates + i), 0x4000u) << i;
        EXPECT_EQ(g.r16(kStates + 32 + i), 0x1000u) << i;
    }
    // Dry left: 0x4000 x 0x4000 x 0x7FFF, the same in every block.
    for (uint32_t n = 0; n < 32; n++) EXPECT_EQ(dmem16(kBuf + 0x40 + 2 * n), dmem16(kBuf + 0x40)) << n;
    EXPECT_NE(dmem16(kBuf + 0x40), 0u);
    expect_same_as_reference(t);
}

TEST(EnvelopeMix, MixesIntoWhatTheOutputsHold) {
    for (uint32_t flags : {1u | 8u, 1u, 8u, 0u}) {
        for (uint32_t count : {0u, 16u, 48u}) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << " count " << count);
            Task t = envelope_task(flags, count, 0x00008000 | 0xC000);
            t.extra = [](const GuestView& g) {
                for (uint32_t i = 0; i < 64; i += 2) g.w16(kSamples + i, 0x3000 - 0x100 * i);
                for (uint32_t i = 0; i < 80; i++) g.b(kStates + i) = uint8_t(0x20 + 3 * i);
                g.w16(kStates + 64 + 2, 0);  // the resumed voice's left rate: 0.75
            };
            for (uint32_t a = kBuf + 0x40; a < kBuf + 0x400; a++) t.segment[a / 2] = 0x0400;
            for (uint32_t a = kBuf; a < kBuf + 0x40; a++) t.segment[a / 2] = 0x2000;  // input past count
            Guest g;
            t.write(g);
            ASSERT_TRUE(run_microcode(g));
            // Blocks mixed: the start block and the loop ones.
            const uint32_t blocks = (flags & 1) ? (count <= 16 ? 2 : 1 + (count - 16 + 15) / 16)
                                                : std::max(1u, (count + 15) / 16);
            EXPECT_NE(dmem16(kBuf + 0x40 + 16 * blocks - 2), 0x0400u);
            EXPECT_EQ(dmem16(kBuf + 0x40 + 16 * blocks), 0x0400u);
            if (!(flags & 8)) {
                for (uint32_t a = kBuf + 0x200; a < kBuf + 0x320; a += 2) EXPECT_EQ(dmem16(a), 0x0400u);
            }
            expect_same_as_reference(t);
        }
    }
}

TEST(EnvelopeMix, ALaterSetVolumeDoesNotReachARunningVoice) {
    Task first = envelope_task(1 | 8, 32, 0x00010800);
    Guest g;
    first.write(g);
    for (uint32_t i = 0; i < 64; i += 2) g.w16(kSamples + i, 0x2000);
    ASSERT_TRUE(run_microcode(g));
    uint8_t saved[80];
    for (uint32_t i = 0; i < 80; i++) saved[i] = g.b(kStates + i);
    // Run on twice from the same record: other volumes in between change nothing.
    uint16_t out[2][32];
    for (int k = 0; k < 2; k++) {
        Task t = envelope_task(8, 32, k == 0 ? 0x00010800 : 0x00003000);
        t.commands[t.commands.size() - 6] = cmd(9, 0x6, k == 0 ? 0x4000 : 0x0100, 0);
        Guest h;
        t.write(h);
        for (uint32_t i = 0; i < 64; i += 2) h.w16(kSamples + i, 0x2000);
        for (uint32_t i = 0; i < 80; i++) h.b(kStates + i) = saved[i];
        ASSERT_TRUE(run_microcode(h));
        for (uint32_t n = 0; n < 32; n++) out[k][n] = uint16_t(dmem16(kBuf + 0x40 + 2 * n));
    }
    EXPECT_EQ(std::memcmp(out[0], out[1], sizeof out[0]), 0);
}

// The pole filter.
TEST(PoleFilter, ACountOfZeroTouchesNothing) {
    Task t = task_of({cmd(11, 0, 32, 0x04000000), cmd(8, 0, 0x000, 0x00400000), cmd(14, 0, 0x4000, 0x02000000)});
    t.extra = [](const GuestView& g) {
        for (uint32_t i = 0; i < 32; i += 2) g.w16(kBook + i, 0x1000 + i);
        for (uint32_t i = 0; i < 8; i++) g.b(kStates + i) = uint8_t(0xA0 + i);
    };
    for (uint32_t a = kBuf + 0x40; a < kBuf + 0x80; a++) t.segment[a / 2] = 0x5555;
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    for (uint32_t i = 0; i < 32; i += 2) EXPECT_EQ(dmem16(0x4C0 + i), 0x1000u + i);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(g.b(kStates + i), uint8_t(0xA0 + i));
    for (uint32_t a = kBuf + 0x40; a < kBuf + 0x80; a += 2) EXPECT_EQ(dmem16(a), 0x5555u);
}

TEST(PoleFilter, BlocksStateAndTheRescaledRowMatchTheReference) {
    // count 1: one whole block; then a second filter over the scaled row;
    // with flag bit 0 the outputs of the one before feed l1 and l2.
    Task t = task_of({
        cmd(11, 0, 32, 0x04000000),
        cmd(8, 0, 0x000, 0x00400001), cmd(14, 0, 0x4000, 0x02000000),
        cmd(8, 0, 0x000, 0x00800030), cmd(14, 1, 0x7FFF, 0x02000008),
        cmd(8, 0, 0x000, 0x00C00020), cmd(14, 0, 0x0000, 0x02000010),
    });
    t.extra = [](const GuestView& g) {
        const int16_t rows[16] = {0x1000, -0x800, 0x400, 0x200, -0x100, 0x80, 0x40, 0x20,
                                  0x7000, 0x3000, -0x2000, 0x1000, 0x800, -0x400, 0x200, 0x100};
        for (uint32_t i = 0; i < 16; i++) g.w16(kBook + 2 * i, uint16_t(rows[i]));
        for (uint32_t i = 0; i < 0x40; i += 2) g.w16(kSamples + i, 0x1234 * (i + 1));
        for (uint32_t i = 0; i < 24; i++) g.b(kStates + i) = uint8_t(0x31 * i);
    };
    const uint64_t load = cmd(4, 0, 0, 0x01000000);
    t.commands.insert(t.commands.begin() + 5, {cmd(8, 0, 0x000, 0x00000040), load});
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    // Samples 4-7 of the one block of the first filter are its state.
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(g.b(kStates + i), dmem_at(kBuf + 0x40 + 8 + i)) << i;
    expect_same_as_reference(t, 0x3C);
}

// A frame as the game builds it: two voices, each decoded, resampled and
// mixed (one starting, one resumed from its records with the loop flags),
// the wet sends mixed back, a pole filter, interleaving and the save.
Task whole_frame() {
    Task t = task_of({cmd(2, 0, 0x200, 0x2A0)});  // clears the outputs
    for (uint32_t voice = 0; voice < 2; voice++) {
        const uint32_t flags = voice == 0 ? 1 : 0;
        const uint32_t state = 0x02000000 | (0x200 * voice);
        const uint32_t samples = 0x01000000 | (0x100 * voice);
        const uint64_t commands[] = {
            cmd(11, 0, 64, 0x04000000 | (0x40 * voice)),
            cmd(8, 0, 0x000, 0x00000038), cmd(4, 0, 0, samples),
            cmd(15, 0, 0, state + 0x100),
            cmd(8, 0, 0x000, 0x008000C0), cmd(1, flags | (voice << 1), 0, state),
            cmd(8, 0, 0x0A0, 0x01600098), cmd(5, flags | (voice << 1), voice ? 0x6A00 : 0x8000, state + 0x20),
            cmd(9, 0x6, 0x3000 + 0x1000 * voice, 0), cmd(9, 0x4, 0x5000, 0),
            cmd(9, 0x2, 0x7000, 0x00010400), cmd(9, 0x0, 0x0800, 0x0000F000),
            cmd(9, 0x8, 0x6000, 0x00002000),
            cmd(8, 8, 0x2A0, 0x034003E0), cmd(8, 0, 0x160, 0x02000098),
            cmd(3, flags | 8, 0, state + 0x40),
        };
        t.commands.insert(t.commands.end(), std::begin(commands), std::end(commands));
    }
    const uint64_t tail[] = {
        cmd(8, 0, 0x000, 0x000000A0), cmd(12, 0, 0x5A82, 0x03400200), cmd(12, 0, 0x5A82, 0x03E002A0),
        cmd(11, 0, 32, 0x04000080), cmd(8, 0, 0x2A0, 0x02A00098), cmd(14, 0, 0x3000, 0x02000300),
        cmd(8, 0, 0x000, 0x04800098), cmd(13, 0, 0, 0x020002A0),
        cmd(8, 0, 0x000, 0x04800130), cmd(6, 0, 0, 0x03000000),
    };
    t.commands.insert(t.commands.end(), std::begin(tail), std::end(tail));
    t.extra = [](const GuestView& g) {
        uint32_t x = 48;
        auto next = [&] { return x = x * 1664525u + 1013904223u, x >> 8; };
        for (uint32_t i = 0; i < 0x200; i++) g.b(kSamples + i) = uint8_t(next());
        for (uint32_t i = 0; i < 0xC0; i += 2) g.w16(kBook + i, uint16_t(int16_t(next()) / 3));
        for (uint32_t i = 0; i < 0x400; i++) g.b(kStates + i) = uint8_t(next());
        g.w16(kStates + 0x200 + 0x20 + 10, 6);  // the resumed voice's rewind
    };
    return t;
}

TEST(AudioTask, AFrameOfTwoVoicesMatchesTheReference) {
    const Task t = whole_frame();
    ASSERT_LE(t.commands.size() * 8, 320u * 2);
    expect_same_as_reference(t);
    // And it made sound.
    Guest g;
    t.write(g);
    ASSERT_TRUE(run_microcode(g));
    int nonzero = 0;
    for (uint32_t i = 0; i < 0x130; i += 2) nonzero += g.r16(kOutput + i) != 0;
    EXPECT_GT(nonzero, 100);
}

}  // namespace
}  // namespace audio_test
