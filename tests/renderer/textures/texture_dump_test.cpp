// Texture dumps into a temporary folder: the files of a new hash, their
// contents, nothing for a hash met again or a missing folder, and source
// ranges cut at the end of guest memory.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include <nlohmann/json.hpp>

#include "dlr/textures/texture_upload_tracker.h"
#include "dlr/textures/tmem_decoding.h"
#include "recording_cache.h"
#include "temp_folder.h"

namespace {
using namespace DLR;
namespace fs = std::filesystem;

// Uploads tiles through a TextureUploadTracker that has a dump folder set, then reads the files
// back and compares them with the memory they came from. SetUp ties the pieces together: the tile
// names a TMEM word, the load record at that word gives an address in rdram, and source points at
// all of them. A test changes the tile, a record or dumpPath, uploads once, and uses the returned
// hash to find the files. Uploads after the first one of a hash write nothing, so changes must
// come before it.
std::vector<uint8_t> readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes through the binary reader, so line ends arrive as they are on disk.
std::string readText(const fs::path &path) {
    const std::vector<uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

class TextureDumps : public ::testing::Test {
protected:
    cache_test::RecordingCache c;
    TextureUploadTracker tracker;
    zip_test::TempFolder folder;
    // The source holds a pointer to this member, so a test can change the path after SetUp and the
    // tracker sees it.
    fs::path dumpPath;
    uint8_t tmem[4096];
    std::vector<LoadOperation> loads = std::vector<LoadOperation>(TMEMWords);
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x10000);
    TextureUploadSource source;
    LoadTile tile;

    void SetUp() override {
        // TMEM and rdram get different random bytes, so a file filled from the wrong memory fails
        // the comparison.
        std::mt19937 random(5);
        for (uint8_t &b : tmem) b = uint8_t(random());
        for (uint8_t &b : rdram) b = uint8_t(random());
        dumpPath = folder.path;
        source.tmem = tmem;
        source.loadOperations = loads.data();
        source.rdram = rdram.data();
        source.rdramSize = rdram.size();
        source.dumpPath = &dumpPath;
        // A CI4 tile with palette 3 at word 8, loaded by a tile load of 16 x 4
        // texels from 0x1000; its palette by a TLUT load at word 304.
        tile.fmt = 2, tile.siz = 0, tile.line = 1, tile.tmem = 8, tile.palette = 3;
        // Records are indexed by TMEM word, so the index has to equal tile.tmem.
        LoadOperation &load = loads[8];
        load.type = LoadOperation::Tile;
        load.texture = {0x1000, 2, 0, 16};
        // Tile coordinates have two fraction bits: 15 << 2 is texel 15 and 3 << 2 is row 3, both
        // inclusive, which gives 16 x 4.
        load.tile.uls = 0, load.tile.ult = 0, load.tile.lrs = 15 << 2, load.tile.lrt = 3 << 2;
        // Palettes start at word 256 and a 16 entry palette takes 16 words: 256 + 3 * 16 = 304.
        LoadOperation &palette = loads[304];
        palette.type = LoadOperation::TLUT;
        palette.texture = {0x2000, 0, 2, 1};
        palette.tile.tmem = 304, palette.tile.lrs = 15 << 2;
    }
    fs::path file(uint64_t hash, const char *suffix) const {
        char name[40];
        // The hash is padded to 16 hex digits. With the longest suffix, .rice.palette.rdram, the
        // name has 38 characters, so the 40 byte buffer has room for just one more.
        std::snprintf(name, sizeof(name), "%016llx.v5%s", (unsigned long long)hash, suffix);
        return dumpPath / name;
    }
    size_t fileCount() const {
        return size_t(std::distance(fs::directory_iterator(dumpPath), fs::directory_iterator()));
    }
};

TEST_F(TextureDumps, ANewHashWritesItsFilesOnce) {
    const uint64_t hash = tracker.uploadTMEM(source, tile, c.cache.get(), 0, 16, 4, 0x8000);
    for (const char *suffix : {".tmem", ".png", ".rice.rdram", ".rice.json", ".rice.palette.rdram", ".rice.palette.json",
                               ".tile.json"}) {
        EXPECT_TRUE(fs::exists(file(hash, suffix))) << suffix;
    }
    // An exact count, so a file beyond the seven named above fails too.
    EXPECT_EQ(fileCount(), 7u);
    EXPECT_EQ(file(hash, ".tmem").filename().string().size(), 16u + 3 + 5);

    EXPECT_EQ(readFile(file(hash, ".tmem")), std::vector<uint8_t>(tmem, tmem + 4096));
    // 4 rows of 8 bytes from 0x1000; the palette's 16 entries of 8 bytes
    // from 0x2000.
    EXPECT_EQ(readFile(file(hash, ".rice.rdram")), std::vector<uint8_t>(&rdram[0x1000], &rdram[0x1000 + 32]));
    EXPECT_EQ(readFile(file(hash, ".rice.palette.rdram")), std::vector<uint8_t>(&rdram[0x2000], &rdram[0x2000 + 128]));

    const std::string rice = readText(file(hash, ".rice.json"));
    // The key order is checked in the text, because the parsed object sorts its keys and could not
    // show it.
    EXPECT_LT(rice.find("\"texture\""), rice.find("\"tile\""));
    EXPECT_LT(rice.find("\"tile\""), rice.find("\"type\""));
    EXPECT_EQ(rice.back(), '\n');
    const nlohmann::json riceJson = nlohmann::json::parse(rice);
    EXPECT_EQ(riceJson["type"], "Tile");
    EXPECT_EQ(riceJson["texture"]["address"], 0x1000);
    // The raw field is written, 3 << 2 = 12, and not the row number 3.
    EXPECT_EQ(riceJson["tile"]["lrt"], 12);
    EXPECT_EQ(nlohmann::json::parse(readText(file(hash, ".rice.palette.json")))["type"], "TLUT");
    const nlohmann::json tileJson = nlohmann::json::parse(readText(file(hash, ".tile.json")));
    EXPECT_EQ(tileJson["tlut"], "RGBA16");
    EXPECT_EQ(tileJson["width"], 16);
    EXPECT_EQ(tileJson["tile"]["palette"], 3);
    // Position 2 comes right after the opening brace and the newline, so height is the first key,
    // indented by four spaces.
    EXPECT_EQ(readText(file(hash, ".tile.json")).find("    \"height\": 4,"), 2u);

    // The picture is the decoded tile.
    int width = 0, height = 0, channels = 0;
    const std::vector<uint8_t> png = readFile(file(hash, ".png"));
    stbi_uc *pixels = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    std::vector<uint32_t> expected;
    // Decoded again from the same TMEM, tile and TLUT mode; a texel is one 32-bit word, the same 4
    // bytes the PNG loader returns.
    decodeTMEMTile(tmem, tile, 16, 4, 0x8000, expected);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(std::memcmp(pixels, expected.data(), 16 * 4 * 4), 0);
    stbi_image_free(pixels);

    // Met again: nothing is written, even when the files are gone.
    for (const auto &entry : fs::directory_iterator(dumpPath)) fs::remove(entry.path());
    tracker.uploadTMEM(source, tile, c.cache.get(), 1, 16, 4, 0x8000);
    EXPECT_EQ(fileCount(), 0u);
}

TEST_F(TextureDumps, RawUploadsHaveNoPictureAndNeedASize) {
    tile.siz = 1;  // palette from word 256, whose record is all zero
    const uint64_t hash = tracker.uploadRawTMEM(source, tile, c.cache.get(), 0, 0, 4096, 16, 4, 0x4000);
    EXPECT_FALSE(fs::exists(file(hash, ".png")));
    EXPECT_TRUE(fs::exists(file(hash, ".tmem")));
    // The palette files are written although the TLUT mode below reads None: the tile's format
    // calls for them, not the mode.
    EXPECT_TRUE(fs::exists(file(hash, ".rice.palette.json")));
    EXPECT_EQ(nlohmann::json::parse(readText(file(hash, ".tile.json")))["tlut"], "None");
    EXPECT_EQ(nlohmann::json::parse(readText(file(hash, ".rice.palette.json")))["texture"]["address"], 0);

    // Width and height are tested apart, each at 0 and at one above 4096.
    for (auto [width, height] : {std::pair{0, 4}, {4, 0}, {4097, 4}, {4, 4097}}) {
        // Another range than above, so the hash differs from the one whose files already exist.
        const uint64_t other = tracker.uploadRawTMEM(source, tile, c.cache.get(), 0, 1, 100, uint16_t(width),
                                                     uint16_t(height), 0);
        EXPECT_FALSE(fs::exists(file(other, ".tmem"))) << width << " x " << height;
    }
}

TEST_F(TextureDumps, WithoutAPaletteNoPaletteFiles) {
    // A 16-bit RGBA tile at the same word: its load record still gives the source file, but there
    // is no palette to look up.
    tile.fmt = 0, tile.siz = 2;
    const uint64_t hash = tracker.uploadTMEM(source, tile, c.cache.get(), 0, 8, 4, 0);
    EXPECT_TRUE(fs::exists(file(hash, ".rice.rdram")));
    EXPECT_FALSE(fs::exists(file(hash, ".rice.palette.json")));
    EXPECT_FALSE(fs::exists(file(hash, ".rice.palette.rdram")));
    EXPECT_EQ(nlohmann::json::parse(readText(file(hash, ".tile.json")))["tlut"], "None");
}

TEST_F(TextureDumps, AMissingFolderIsNotCreated) {
    dumpPath = folder.path / "missing";
    tracker.uploadTMEM(source, tile, c.cache.get(), 0, 16, 4, 0x8000);
    EXPECT_FALSE(fs::exists(dumpPath));
    // Empty: no dumping at all.
    dumpPath.clear();
    // A different tile, so its hash is new.
    tracker.uploadTMEM(source, LoadTile(), c.cache.get(), 0, 2, 2, 0);
    // The upload with the missing folder counts as dumped although it wrote nothing; the one with
    // the empty path is not recorded.
    EXPECT_EQ(tracker.dumpedHashes.size(), 1u);
}

// A load record that points past guest memory: the file ends where guest
// memory does.
TEST_F(TextureDumps, SourceRangesStopAtTheEndOfGuestMemory) {
    // Just 10 of the 32 bytes the load asks for lie inside rdram.
    loads[8].texture.address = uint32_t(rdram.size()) - 10;
    // Starts far beyond the end of rdram, so no byte is left to write.
    loads[304].texture.address = 0xFFFFFF00;
    const uint64_t hash = tracker.uploadTMEM(source, tile, c.cache.get(), 0, 16, 4, 0x8000);
    EXPECT_EQ(readFile(file(hash, ".rice.rdram")), std::vector<uint8_t>(rdram.end() - 10, rdram.end()));
    // The empty range still makes a file, one with no bytes in it.
    EXPECT_TRUE(fs::exists(file(hash, ".rice.palette.rdram")));
    EXPECT_TRUE(readFile(file(hash, ".rice.palette.rdram")).empty());
}

}  // namespace
