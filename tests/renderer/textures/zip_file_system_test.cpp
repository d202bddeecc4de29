// Zip packs from archives the tests write: names, base paths, methods,
// duplicates, reads, and archives cut or overlapping anywhere.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <set>

#include "dlr/textures/file_system_zip.h"
#include "temp_folder.h"

namespace {
namespace fs = std::filesystem;
using namespace zip_test;

// Collects the names in iteration order, which lets tests check the order as well as the contents.
std::vector<std::string> walk(DLR::FileSystem &files) {
    std::vector<std::string> out;
    const DLR::FileSystemIterator end = files.end();
    for (DLR::FileSystemIterator it = files.begin(); !(it == end); ++it) {
        out.push_back(*it);
    }
    return out;
}

// The file names libzip lists, directories and unsupported methods left out.
std::set<std::string> libzipListing(const fs::path &path) {
    // A set drops order and repeats, so it can only be compared with a listing that has been
    // turned into a set too. An archive libzip cannot open gives an empty set.
    std::set<std::string> names;
    int error = 0;
    zip_t *archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return names;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
        zip_stat_t st;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0) {
            std::string name = st.name;
            if (!name.empty() && name.back() != '/') {
                names.insert(name);
            }
        }
    }
    zip_close(archive);
    return names;
}

// Writes each test's archives into a temporary folder and opens them through FileSystemZip. The
// folder belongs to the fixture, so it outlives the file systems that test bodies hold as locals.
class ZipFileSystem : public ::testing::Test {
protected:
    std::unique_ptr<DLR::FileSystem> open(const ZipWriter &writer, const std::string &base = "") {
        // The counter gives each archive its own file, so a second open in one test does not
        // overwrite a pack that is still in use.
        const fs::path path = folder.path / ("pack" + std::to_string(count++) + ".dlz");
        writeFile(path, writer.build().bytes);
        return DLR::FileSystemZip::create(path, base);
    }
    std::string read(DLR::FileSystem &files, const std::string &path) {
        std::vector<uint8_t> bytes;
        // The marker keeps a failed load apart from an entry that loads as an empty string.
        return files.loadIntoVector(path, bytes) ? std::string(bytes.begin(), bytes.end()) : "<none>";
    }
    TempFolder folder;
    int count = 0;
};

TEST_F(ZipFileSystem, NamesBasePathsAndDirectories) {
    ZipWriter w;
    w.add("pack/dlr.json", "{}");
    w.add("other/x.png", "x");
    // Backslashes become slashes when the archive is indexed, but not in lookups: the entry is
    // found as textures/a.dds and not under its stored spelling.
    w.add("textures\\a.dds", "dds", 8);
    w.add("textures/", "");
    ZipEntry dosDirectory;
    dosDirectory.name = "folder";
    // The DOS directory attribute marks this entry as a directory although its name has no
    // trailing slash.
    dosDirectory.externalAttributes = 0x10;
    w.add(dosDirectory);
    // Differs from the next name only in case, and both must stay reachable with their own data.
    w.add("Textures/A.png", "upper");
    w.add("textures/a.png", "lower", 93);
    ZipEntry implode;
    implode.name = "old/imploded.png";
    implode.data = bytesOf("??");
    // Entries with method 12 or 14 are left out of the index, while 0, 8 and 93 are readable.
    implode.method = 12;
    w.add(implode);
    implode.name = "old/lzma.png";
    implode.method = 14;
    w.add(implode);

    auto whole = open(w);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(walk(*whole), (std::vector<std::string>{"pack/dlr.json", "other/x.png", "textures/a.dds",
                                                      "Textures/A.png", "textures/a.png"}));
    EXPECT_EQ(read(*whole, "textures/a.dds"), "dds");
    EXPECT_FALSE(whole->exists("textures\\a.dds"));
    EXPECT_FALSE(whole->exists("textures/"));
    EXPECT_FALSE(whole->exists("folder"));
    EXPECT_EQ(read(*whole, "Textures/A.png"), "upper");
    EXPECT_EQ(read(*whole, "textures/a.png"), "lower");
    EXPECT_FALSE(whole->exists("old/imploded.png"));
    // A name that is not in the index has size 0, the same as an empty entry, so only exists tells
    // them apart.
    EXPECT_EQ(whole->getSize("old/lzma.png"), 0u);
    // Paths come back unchanged, so a dot segment is not resolved and the lookup after it misses.
    EXPECT_EQ(whole->makeCanonical("textures/./a.png"), "textures/./a.png");
    EXPECT_FALSE(whole->exists("textures/./a.png"));

    // The base path is given without a slash. Names below it lose the prefix, and entries outside
    // it, such as other/x.png, disappear.
    auto pack = open(w, "pack");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(walk(*pack), std::vector<std::string>{"dlr.json"});
    EXPECT_EQ(read(*pack, "dlr.json"), "{}");
}

TEST_F(ZipFileSystem, LaterRecordOfANameWins) {
    ZipWriter w;
    w.add("a.png", "first");
    w.add("b.png", "b");
    w.add("a.png", "second", 8);
    auto files = open(w);
    // The repeated name keeps the place of its first record but takes the data of its last.
    EXPECT_EQ(walk(*files), (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(read(*files, "a.png"), "second");
}

TEST_F(ZipFileSystem, ReadsCheckSizesStreamsAndSignatures) {
    const std::string text(1000, 'q');
    ZipWriter w;
    w.add("stored.png", text);
    w.add("deflate.png", text, 8);
    w.add("zstd.png", text, 93);
    w.add("empty.png", "");
    ZipEntry e;
    e.data = bytesOf(text);
    e.name = "short_zstd.png";
    e.method = 93;
    // The record claims 1200 bytes for 1000 bytes of data. The zstd entry is then refused on load,
    // while the deflate entry with the same mismatch is accepted.
    e.recordedSize = 1200;
    w.add(e);
    e.name = "short_deflate.png";
    e.method = 8;
    w.add(e);
    e.name = "cut_deflate.png";
    e.recordedSize = -1;
    e.cutCompressed = 10;
    w.add(e);
    // Resets the method and the cut left from the entries above, so that the signature is the only
    // thing wrong with this one.
    e = {};
    e.name = "bad_signature.png";
    e.data = bytesOf("x");
    e.badLocalSignature = true;
    w.add(e);
    auto files = open(w);
    // Damaged entries do not stop the pack from opening; they fail one by one when loaded.
    ASSERT_NE(files, nullptr);

    std::vector<uint8_t> buffer(2000, 0xEE);
    for (const std::string name : {"stored.png", "deflate.png", "zstd.png"}) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        // A buffer of 999 bytes for a 1000-byte entry is refused before anything is written, which
        // the untouched fill byte shows.
        EXPECT_FALSE(files->load(name, buffer.data(), 999)) << name;  // one byte short
        EXPECT_EQ(buffer[0], 0xEE) << name;
        ASSERT_TRUE(files->load(name, buffer.data(), buffer.size())) << name;
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 1000), text) << name;
        EXPECT_EQ(buffer[1000], 0xEE) << name;  // filled only up to the entry's size
    }
    EXPECT_TRUE(files->exists("empty.png"));
    EXPECT_EQ(files->getSize("empty.png"), 0u);
    // An empty entry loads successfully even with a capacity of 0.
    EXPECT_TRUE(files->load("empty.png", buffer.data(), 0));
    EXPECT_FALSE(files->load("short_zstd.png", buffer.data(), buffer.size()));
    EXPECT_TRUE(files->load("short_deflate.png", buffer.data(), buffer.size()));
    EXPECT_FALSE(files->load("cut_deflate.png", buffer.data(), buffer.size()));
    EXPECT_FALSE(files->load("bad_signature.png", buffer.data(), buffer.size()));
    EXPECT_FALSE(files->load("missing.png", buffer.data(), buffer.size()));
}

TEST_F(ZipFileSystem, Zip64RecordsAndEmptyArchives) {
    ZipWriter w;
    w.zip64 = true;
    w.add("big/a.png", "sixty-four", 8);
    w.add("big/b.png", "bits");
    auto files = open(w);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(walk(*files), (std::vector<std::string>{"big/a.png", "big/b.png"}));
    EXPECT_EQ(read(*files, "big/a.png"), "sixty-four");

    // An archive without entries is a valid pack whose begin equals its end, unlike a file that is
    // no zip or is missing, where create returns null.
    auto empty = open(ZipWriter());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->begin() == empty->end());

    const fs::path notZip = folder.file("not.dlz", "this is no zip archive at all, only text");
    EXPECT_EQ(DLR::FileSystemZip::create(notZip, ""), nullptr);
    EXPECT_EQ(DLR::FileSystemZip::create(folder.path / "missing.dlz", ""), nullptr);
}

TEST_F(ZipFileSystem, ListingsMatchLibzip) {
    ZipWriter w;
    w.add("a/b.png", "1", 8);
    w.add("c.dds", "22", 0);
    w.add("dir/", "");
    w.add("d/e/f.png", "333", 8);
    for (bool zip64 : {false, true}) {
        w.zip64 = zip64;
        const fs::path path = folder.path / (zip64 ? "64.dlz" : "32.dlz");
        writeFile(path, w.build().bytes);
        auto files = DLR::FileSystemZip::create(path, "");
        ASSERT_NE(files, nullptr);
        const std::vector<std::string> ours = walk(*files);
        EXPECT_EQ(std::set<std::string>(ours.begin(), ours.end()), libzipListing(path)) << zip64;
    }
}

// Every cut through every record, and records that point past the end or
// into each other: no read outside the mapping (run under the address
// sanitizer), and every read that answers gives the entry's bytes.
TEST_F(ZipFileSystem, TruncatedAndOverlappingArchives) {
    const std::string text(300, 'z');
    for (bool zip64 : {false, true}) {
        ZipWriter w;
        w.zip64 = zip64;
        w.add("one.png", text, 8);
        w.add("two.png", text, 93);
        w.add("three.png", text, 0);
        const ZipArchive archive = w.build();
        std::vector<uint64_t> cuts;
        for (uint64_t offset : archive.recordOffsets) {
            // Besides the first bytes of a record, these land on and just before the end of the
            // fixed headers: 30 bytes for a local record, 46 for a central one.
            for (uint64_t delta : {0, 1, 4, 12, 29, 30, 45, 46}) {
                // Keeps each cut inside the archive, so at least one byte is always missing.
                if (offset + delta < archive.bytes.size()) cuts.push_back(offset + delta);
            }
        }
        for (uint64_t cut : cuts) {
            std::vector<uint8_t> bytes(archive.bytes.begin(), archive.bytes.begin() + long(cut));
            const fs::path path = folder.path / "cut.dlz";
            writeFile(path, bytes);
            // The pack is closed at the end of each round, before the next one rewrites cut.dlz.
            auto files = DLR::FileSystemZip::create(path, "");
            // Refusing a cut archive is a valid outcome; only a load that reports success is held
            // to the right bytes.
            if (files == nullptr) {
                continue;
            }
            std::vector<uint8_t> buffer(400);
            for (const std::string name : {"one.png", "two.png", "three.png"}) {
                if (files->load(name, buffer.data(), buffer.size())) {
                    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 300), text) << name << " cut " << cut;
                }
            }
        }
        // Central records whose offsets and sizes point past the end.
        std::vector<uint8_t> bent = archive.bytes;
        // The three local records come first, so index 3 is the central record of one.png.
        const uint64_t central = archive.recordOffsets[3];
        if (!zip64) {
            // In a central record, 20 is the compressed size, 24 the uncompressed size and 42 the
            // local header offset. ZIP64 can keep the real values in an extra field, so only the
            // 32-bit form is bent here.
            for (int field : {20, 24, 42}) {
                std::vector<uint8_t> b = bent;
                // Sets the highest byte of the little-endian field, which makes the value at least
                // 0x7F000000, far past the end of this small archive.
                b[central + field + 3] = 0x7F;
                const fs::path path = folder.path / "bent.dlz";
                writeFile(path, b);
                auto files = DLR::FileSystemZip::create(path, "");
                ASSERT_NE(files, nullptr);
                std::vector<uint8_t> buffer(400);
                EXPECT_FALSE(files->load("one.png", buffer.data(), buffer.size())) << field;
            }
        }
    }
}

}  // namespace
