// The microcode database, the family tables and identification over rows of
// the tests' own.
#include <gtest/gtest.h>

#include <string>

#include "dl_encoder.h"
#include "dlr/display_lists/gbi.h"
#include "guest_memory_fixture.h"

namespace {

using DLR::GBIDatabase;
using DLR::GBIFamily;
using dlr_test::fillSegment;
using dlr_test::row;

// Checks each entry's flags against its index or its name, so an entry inserted in the middle of
// the table fails here instead of leaving the index literals in the tests below pointing at other
// microcodes.
TEST(GBIDatabase, EntriesCarryTheirFamiliesAndFlags) {
    EXPECT_EQ(DLR::GBIDatabaseSize, 110u);
    EXPECT_STREQ(GBIDatabase[82].name, "F3DZEX2.NoN.fifo 2.06H");
    EXPECT_EQ(GBIDatabase[82].noN, 1);
    EXPECT_EQ(GBIDatabase[82].matrixRecalc, 0);
    EXPECT_EQ(GBIDatabase[83].pointLighting, 1);
    EXPECT_EQ(GBIDatabase[84].pointLighting, 1);
    int families[uint32_t(GBIFamily::Count)] = {};
    for (uint32_t i = 0; i < DLR::GBIDatabaseSize; i++) {
        const DLR::GBIDatabaseEntry &e = GBIDatabase[i];
        const std::string name = e.name;
        families[uint32_t(e.family)]++;
        EXPECT_EQ(e.matrixRecalc != 0, i == 53 || i == 79) << name;
        EXPECT_EQ(e.pointLighting != 0, i == 66 || i == 83 || i == 84) << name;
        EXPECT_EQ(e.noN != 0, name.find(".NoN") != std::string::npos) << name;
        EXPECT_EQ(e.lx != 0, name.starts_with("F3DLX") || name.starts_with("F3DLP") || name.starts_with("F3DFLX2"))
            << name;
    }
    // One number per family in enum order, so the list depends on the enumerators keeping their
    // places. The twelve add up to 110, the table size checked above; an entry given another
    // family changes two of them.
    const int expected[] = {17, 0, 14, 1, 1, 1, 30, 29, 3, 4, 8, 2};
    for (uint32_t f = 0; f < uint32_t(GBIFamily::Count); f++) {
        EXPECT_EQ(families[f], expected[f]) << "family " << f;
    }
    EXPECT_EQ(GBIDatabase[62].family, GBIFamily::F3DEX2);
    EXPECT_STREQ(GBIDatabase[62].name, "F3DEX2.fifo 2.08");
}

TEST(GBIDatabase, BuiltInRowsAreSortedAndNameKnownEntries) {
    DLR::GBIManager manager;
    for (const auto *rows : {&DLR::GBITextHashes(), &DLR::GBIDataHashes()}) {
        for (size_t i = 0; i < rows->size(); i++) {
            EXPECT_FALSE((*rows)[i].candidates.empty());
            if (i > 0) {
                EXPECT_LE((*rows)[i - 1].size, (*rows)[i].size);
            }
        }
    }
    const auto &text = DLR::GBITextHashes();
    const auto f3dex2 = std::find_if(text.begin(), text.end(), [](const auto &r) { return r.size == 0x1390; });
    ASSERT_NE(f3dex2, text.end());
    EXPECT_EQ(f3dex2->hash, 0xCF55FAE288BFE48Dull);
    EXPECT_EQ(f3dex2->candidates, std::vector<const DLR::GBIDatabaseEntry *>{&GBIDatabase[62]});
}

// Handlers are compared across tables by function pointer, which shows where a family puts a
// command without running it. Some mismatch checks stand beside the matches so that identical
// slots do not pass as a move.
TEST(GBIFamilies, TablesPlaceTheirCommands) {
    DLR::GBI f3d, ge007, f3dex2, zex2, waveRace;
    f3d.setupRDPCommands(true);
    f3d.setupF3D();
    ge007.setupRDPCommands(true);
    ge007.setupF3DGE007();
    f3dex2.setupRDPCommands(true);
    f3dex2.setupF3DEX2();
    zex2.setupRDPCommands(true);
    zex2.setupF3DZEX2();
    waveRace.setupRDPCommands(true);
    waveRace.setupF3DWaveRace();
    // The extension control sits on the no-op opcode the family does not use.
    EXPECT_EQ(f3d.functions[0x00], f3dex2.functions[0xE0]);
    // The mirror of the check above: F3D's plain no-op is at 0xC0 and F3DEX2's at 0x00. The next
    // check shows the two handlers differ, so the equalities do not hold merely because the slots
    // are null.
    EXPECT_EQ(f3d.functions[0xC0], f3dex2.functions[0x00]);
    EXPECT_NE(f3d.functions[0x00], f3d.functions[0xC0]);
    EXPECT_EQ(ge007.functions[0xBD], f3d.functions[0xBC]) << "GE007 runs 0xBD as a move word";
    EXPECT_NE(f3d.functions[0xBD], f3d.functions[0xBC]);
    EXPECT_NE(zex2.functions[0x04], f3dex2.functions[0x04]) << "branch on W";
    EXPECT_EQ(waveRace.functions[0xB4], nullptr);
    EXPECT_EQ(waveRace.functions[0xB3], f3d.functions[0xB4]) << "RDP half 1";
    EXPECT_EQ(f3dex2.functions[0xF1], f3d.functions[0xB3]) << "RDP half 2";
    EXPECT_EQ(f3d.functions[0xF1], nullptr);

    DLR::GBI raw;
    raw.setupRDPCommands(false);
    // With false the display processor commands sit at their six-bit opcodes: 0xE9 & 0x3F is 0x29,
    // and 0xE4 & 0x3F is 0x24.
    EXPECT_EQ(raw.functions[0x29], f3d.functions[0xE9]) << "full sync";
    EXPECT_NE(raw.functions[0x24], f3d.functions[0xE4]) << "raw texture rectangles read their second unit";
    EXPECT_NE(raw.functions[0x08], nullptr);

    // The projection and push bits trade places between the families, 4 and 1 here against 1 and 4
    // in F3D, so code that tests matrix parameters has to take its masks from the current table.
    EXPECT_EQ(f3dex2.constant(DLR::GBIConstant::MatrixProjection), 0x4u);
    EXPECT_EQ(f3dex2.constant(DLR::GBIConstant::MatrixPush), 0x1u);
    EXPECT_EQ(f3dex2.constant(DLR::GBIConstant::CullBoth), 0x600u);
    EXPECT_EQ(f3dex2.constant(DLR::GBIConstant::ShadingSmooth), 0x200000u);
    EXPECT_EQ(f3d.constant(DLR::GBIConstant::MatrixProjection), 0x1u);
    EXPECT_EQ(f3d.constant(DLR::GBIConstant::MatrixPush), 0x4u);
    EXPECT_EQ(f3d.constant(DLR::GBIConstant::CullBoth), 0x3000u);
    EXPECT_EQ(f3d.constant(DLR::GBIConstant::ShadingSmooth), 0x200u);
    EXPECT_EQ(f3d.constant(99), 0u);
    EXPECT_EQ(DLR::GBI().constant(DLR::GBIConstant::CullBoth), 0u);
}

class Identification : public testing::Test {
protected:
    zrv::test::GuestMemory memory;
    uint8_t *rdram = memory.rdram();
    static constexpr uint32_t Text = 0x10000, Data = 0x20000;
};

TEST_F(Identification, TheLongestMatchingPrefixWins) {
    // One fill of 0x1800 bytes serves both text rows: the digests cover its first 0x1390 and first
    // 0x1630 bytes, so both match at once and length has to decide.
    const uint64_t short1390 = fillSegment(rdram, Text, 0x1800, 1, 0x1390);
    const uint64_t long1630 = XXH3_64bits(rdram + Text, 0x1630);
    const uint64_t data = fillSegment(rdram, Data, 0x800, 2, 0x420);
    // 82 is an F3DZEX2 build, 62 an F3DEX2 one.
    DLR::GBIManager manager({row(0x1630, long1630, {82}), row(0x1390, short1390, {62})},
                            {row(0x420, data, {62, 82})});
    DLR::GBI *gbi = manager.identifyMicrocode(rdram, Text, Data);
    ASSERT_NE(gbi, nullptr);
    // The manager holds its tables in an array indexed by the family's value and hands out a
    // pointer into it.
    EXPECT_EQ(gbi, &manager.gbis[uint32_t(GBIFamily::F3DZEX2)]);
    EXPECT_EQ(gbi->family, GBIFamily::F3DZEX2);
    EXPECT_EQ(gbi->noN, 1);
    // Offset 0x1500 lies past 0x1390 and before 0x1630, so this one bit spoils the long digest
    // alone.
    rdram[Text + 0x1500] ^= 1;
    gbi = manager.identifyMicrocode(rdram, Text, Data);
    ASSERT_NE(gbi, nullptr) << "the 0x1390 row still matches";
    EXPECT_EQ(gbi->family, GBIFamily::F3DEX2);
}

TEST_F(Identification, RowsOfOneSizeShareADigestAndDataTellsTextTwinsApart) {
    const uint64_t text = fillSegment(rdram, Text, 0x1400, 3, 0x1400);
    const uint64_t data = fillSegment(rdram, Data, 0x800, 4, 0x800);
    // The decoy hashes differ from the real ones by a bit. The matching text row leaves entries 1,
    // 2 and 3, the matching data row leaves 2, and their intersection is entry 2.
    DLR::GBIManager manager(
        {row(0x1400, text ^ 1, {0}), row(0x1400, text, {1, 2, 3})},
        {row(0x800, data ^ 1, {1}), row(0x800, data, {2}), row(0x800, data ^ 2, {3})});
    DLR::GBI *gbi = manager.identifyMicrocode(rdram, Text, Data);
    ASSERT_NE(gbi, nullptr);
    EXPECT_EQ(gbi->family, GBIFamily::F3D);
    EXPECT_STREQ(GBIDatabase[2].name, "2.0G, 09-30-96 (F3D SDK Unknown)");
    EXPECT_EQ(gbi->noN, GBIDatabase[2].noN);
}

TEST_F(Identification, FlagsFollowTheMicrocodeIdentifiedLast) {
    const uint64_t textA = fillSegment(rdram, Text, 0x1400, 5, 0x1400);
    const uint64_t textB = fillSegment(rdram, Text + 0x2000, 0x1400, 6, 0x1400);
    const uint64_t data = fillSegment(rdram, Data, 0x800, 7, 0x800);
    // 29 "F3DEX 1.23", 45 "F3DEX.NoN 1.23".
    DLR::GBIManager manager({row(0x1400, textA, {29}), row(0x1400, textB, {45})}, {row(0x800, data, {29, 45})});
    DLR::GBI *first = manager.identifyMicrocode(rdram, Text, Data);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->noN, 0);
    DLR::GBI *second = manager.identifyMicrocode(rdram, Text + 0x2000, Data);
    // Both builds are F3DEX, so they share one table and the second call rewrites its flags in
    // place; first->noN is now 1 as well. A flag read from an earlier result holds only until the
    // next identification.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->noN, 1);
}

TEST_F(Identification, UnsupportedMicrocodesWalkOnlyDisplayProcessorCommands) {
    const uint64_t text = fillSegment(rdram, Text, 0x1100, 8, 0x10B0);
    const uint64_t data = fillSegment(rdram, Data, 0x400, 9, 0x400);
    DLR::GBIManager manager({row(0x10B0, text, {109})}, {row(0x400, data, {109})});
    DLR::GBI *gbi = manager.identifyMicrocode(rdram, Text, Data);
    // Entry 109 has no family of its own, so it lands in slot 0, the one for None. Display
    // processor handlers are set there, while opcodes such as 0x01 and 0xDE stay empty.
    ASSERT_EQ(gbi, &manager.gbis[0]);
    EXPECT_EQ(gbi->family, GBIFamily::None);
    EXPECT_NE(gbi->functions[0xF7], nullptr) << "set fill color";
    EXPECT_EQ(gbi->functions[0x01], nullptr);
    EXPECT_EQ(gbi->functions[0xDE], nullptr);
}

TEST_F(Identification, FailuresSayWhy) {
    const uint64_t text = fillSegment(rdram, Text, 0x1400, 10, 0x1400);
    const uint64_t data = fillSegment(rdram, Data, 0x800, 11, 0x800);
    // Both segments match a row, yet the text row names entry 0 and the data row entry 1, so the
    // intersection is empty. The placeholder row of the same size makes the manager print the
    // digest it computed.
    DLR::GBIManager manager({row(0x1400, text, {0})}, {row(0x800, data, {1}), row(0x800, DLR::GBIPlaceholderHash, {2})});

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.identifyMicrocode(rdram, Text, Data), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to find a GBI that is shared between the text and data segment. Is the GBI database configured "
              "incorrectly?\n");
    char expected[64];
    std::snprintf(expected, sizeof(expected), "HASH: 0x%016llXULL SIZE: 0x800\n", (unsigned long long)data);
    EXPECT_EQ(out, expected) << "a placeholder row prints the digest at its size";

    // The data segment names an F3DEX2 build: "RSP ... F3DEX ... 2." ending
    // in a zero byte, and the sizes it states.
    std::memset(rdram + Data, 0, 0x800);
    const char name[] = "RSP SW Version: F3DEX2.fifo 2.08";
    // sizeof counts the terminating zero, which ends the name. Guest memory keeps each 32-bit word
    // in host order, hence ^ 3 for bytes, ^ 2 for halfwords and a plain copy for words.
    for (size_t i = 0; i < sizeof(name); i++) {
        rdram[(Data + 0x100 + i) ^ 3] = uint8_t(name[i]);
    }
    // The reported text size is made of two parts: 0x1200 + 0x7F + 1 = 0x1280. The data size at
    // 0x380 is printed as stored.
    const uint32_t word = 0x1200;
    std::memcpy(rdram + Data + 0x410, &word, 4);
    const uint16_t half = 0x7F, dataSize = 0x3F0;
    std::memcpy(rdram + Data + (0x414 ^ 2), &half, 2);
    std::memcpy(rdram + Data + (0x380 ^ 2), &dataSize, 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.identifyMicrocode(rdram, Text, Data), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n"
              "Detected name in data: RSP SW Version: F3DEX2.fifo 2.08\n"
              "Detected text size is 0x1280\n"
              "Estimated data size is 0x3F0\n");
}

TEST_F(Identification, ANameAtTheEndOfTheBufferIsCut) {
    std::memset(rdram + Data, 0, 0x1000);
    const char name[] = "RSP S2DEX";
    for (size_t i = 0; i < 9; i++) {
        // The nine letters fill offsets 2039 to 2047, the last of the 2048 bytes searched, without
        // a terminator. The X at 2048 would show up in the output if the search read one byte too
        // far.
        rdram[(Data + 2048 - 9 + i) ^ 3] = uint8_t(name[i]);
    }
    rdram[(Data + 2048) ^ 3] = 'X';
    testing::internal::CaptureStderr();
    DLR::GBIManager::detectMicrocodeName(rdram, Text, Data);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Detected name in data: RSP S2DEX\n");
}

}  // namespace
