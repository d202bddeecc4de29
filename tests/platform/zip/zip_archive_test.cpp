// Archives written here, read by the mod packages (from disk and from
// memory) and by the texture packs: both see the same entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "dlr/textures/file_system_zip.h"
#include "zip_writer.h"
#include "zrv/mods/mod_files.h"

namespace {
namespace fs = std::filesystem;
using namespace zip_test;
using Entries = std::map<std::string, std::string>;

// The overrides in ZipEntry stay at their defaults, so the writer derives both sizes and the
// CRC-32 from text. Tests that want records to disagree with the data change the returned entry
// before adding it.
ZipEntry entry(const std::string &name, const std::string &text, uint16_t method = 0, uint32_t attributes = 0) {
    ZipEntry e;
    e.name = name;
    e.data = bytesOf(text);
    e.method = method;
    e.externalAttributes = attributes;
    return e;
}

// Walks the pack from begin to end and loads each listed entry. Failures become marker values
// instead of ending the test here: a pack that can't be created gives the single key "<invalid>",
// which no case expects, so the comparison fails and prints it.
Entries throughTexturePack(const fs::path &path) {
    Entries out;
    auto pack = DLR::FileSystemZip::create(path, "");
    if (pack == nullptr) {
        return {{"<invalid>", ""}};
    }
    const DLR::FileSystemIterator end = pack->end();
    for (DLR::FileSystemIterator it = pack->begin(); !(it == end); ++it) {
        std::vector<uint8_t> bytes;
        // An entry of size 0 is never loaded: the short circuit leaves bytes empty and records "".
        // Only a failed load of a non-empty entry gives "<unreadable>".
        const bool read = pack->getSize(*it) == 0 || pack->loadIntoVector(*it, bytes);
        out[*it] = read ? std::string(bytes.begin(), bytes.end()) : "<unreadable>";
    }
    return out;
}

// A mod package can't be listed: it is asked for every name the archive's
// records could stand for.
Entries throughModPackage(zrv::mods::ModFileHandle &package, const std::vector<std::string> &names) {
    Entries out;
    for (const std::string &name : names) {
        bool exists = false;
        // The result counts only when exists comes back true, so an empty file still gets a key.
        // The last argument, 1 << 20, is far above the size of every entry asked for here.
        const std::vector<char> bytes = package.read_file(name, exists, 1 << 20);
        if (exists) {
            out[name] = std::string(bytes.begin(), bytes.end());
        } else if (package.file_exists(name)) {
            // The package knows the name but gave no bytes. A name that fails both checks gets no
            // key at all, so a missing entry and an unreadable one compare differently.
            out[name] = "<unreadable>";
        }
    }
    return out;
}

TEST(ZipArchive, ModPackagesAndTexturePacksSeeTheSameEntries) {
    // One archive and the view all three readers must share. Names also lists those that must not
    // be found, such as "dir/" and "dir": if one of them were found, it would add a key that
    // expected lacks.
    struct Case {
        const char *what;
        std::vector<ZipEntry> records;
        bool zip64;
        std::vector<std::string> names;  // every name to ask a mod package for
        Entries expected;
    };
    // In the first case a stored "first" and a deflated "second" share the name mod.json, and the
    // later record must win. The zero byte name is built with an explicit length of 13 (8 for
    // mod.json, 1 for the zero, 4 for .exe), as a plain literal would end at the zero. The entry
    // must then answer to "mod.json" and not to the full 13 bytes.
    const Case cases[] = {
        {"two records of one name",
         {entry("mod.json", "first"), entry("b.txt", "b"), entry("mod.json", "second", 8)},
         false,
         {"mod.json", "b.txt"},
         {{"mod.json", "second"}, {"b.txt", "b"}}},
        {"directory by trailing slash",
         {entry("dir/", ""), entry("dir/x.txt", "x", 93)},
         false,
         {"dir/", "dir", "dir/x.txt"},
         {{"dir/x.txt", "x"}}},
        {"directory by attribute",
         {entry("folder", "", 0, 0x10), entry("file", "f")},
         false,
         {"folder", "file"},
         {{"file", "f"}}},
        {"name with a zero byte",
         {entry(std::string("mod.json\0.exe", 13), "{}"), entry("a", "a")},
         false,
         {"mod.json", std::string("mod.json\0.exe", 13), "a"},
         {{"mod.json", "{}"}, {"a", "a"}}},
        {"ZIP64 records",
         {entry("mod.json", "{\"zip64\": true}", 8), entry("thumb.png", "PNG")},
         true,
         {"mod.json", "thumb.png"},
         {{"mod.json", "{\"zip64\": true}"}, {"thumb.png", "PNG"}}},
        {"method outside stored, deflate and Zstandard",
         {entry("old.bin", "??", 12), entry("new.bin", "new", 8)},
         false,
         {"old.bin", "new.bin"},
         {{"new.bin", "new"}}},
    };
    // The process id keeps test runs at the same time out of each other's folder. Within a run
    // every case rewrites the same case.zrm, which works because the readers of one case are gone
    // before the next iteration starts.
    const fs::path dir = fs::temp_directory_path() / ("zrv_zip_archive_" + std::to_string(getpid()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZipWriter writer;
        writer.zip64 = c.zip64;
        for (const ZipEntry &e : c.records) {
            writer.add(e);
        }
        const std::vector<uint8_t> bytes = writer.build().bytes;
        const fs::path path = dir / "case.zrm";
        writeFile(path, bytes);

        EXPECT_EQ(throughTexturePack(path), c.expected);
        // Starts as an error, so the check for Good below passes only if the constructor reports
        // it.
        zrv::mods::ModOpenError error = zrv::mods::ModOpenError::DoesNotExist;
        zrv::mods::ZipModFileHandle onDisk(path, error);
        ASSERT_EQ(error, zrv::mods::ModOpenError::Good);
        EXPECT_EQ(throughModPackage(onDisk, c.names), c.expected);
        zrv::mods::ZipModFileHandle inMemory(bytes, error);
        ASSERT_EQ(error, zrv::mods::ModOpenError::Good);
        EXPECT_EQ(throughModPackage(inMemory, c.names), c.expected);
    }
    fs::remove_all(dir);
}

// The texture packs take what a deflate stream gives and never check the
// CRC-32; mod packages want exactly the entry's bytes.
TEST(ZipArchive, ExactReadsWantTheWholeEntryAndItsChecksum) {
    ZipWriter writer;
    ZipEntry shortStream = entry("short", std::string(100, 's'), 8);
    // The stream inflates to 100 bytes while the records say 150. The plain read accepts that, and
    // the exact read must refuse it.
    shortStream.recordedSize = 150;
    writer.add(shortStream);
    ZipEntry badCrc = entry("crc", "checked", 0);
    // Data and sizes agree here, so the checksum is the only thing an exact read can object to.
    badCrc.recordedCrc = 1234;
    writer.add(badCrc);
    writer.add(entry("good", "good", 8));
    const std::vector<uint8_t> bytes = writer.build().bytes;

    platform::ZipArchive archive;
    ASSERT_TRUE(archive.open(bytes));
    // Larger than the largest recorded size, 150, so no read fails for lack of room.
    std::vector<uint8_t> buffer(200);
    for (const char *name : {"short", "crc", "good"}) {
        const platform::ZipArchive::Entry *e = archive.find(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_TRUE(archive.read(*e, buffer.data(), buffer.size())) << name;
        // The added true asks for the exact read. The same entry has just passed the plain read,
        // so a failure comes from the stricter check and not from finding or decoding it.
        EXPECT_EQ(archive.read(*e, buffer.data(), buffer.size(), true), std::string(name) == "good") << name;
    }
    zrv::mods::ModOpenError error = zrv::mods::ModOpenError::DoesNotExist;
    zrv::mods::ZipModFileHandle package(bytes, error);
    ASSERT_EQ(error, zrv::mods::ModOpenError::Good);
    // The two damaged entries must show up as present but unreadable, not as missing.
    EXPECT_EQ(throughModPackage(package, {"short", "crc", "good"}),
              (Entries{{"short", "<unreadable>"}, {"crc", "<unreadable>"}, {"good", "good"}}));
}

// Streamed reads: pieces of every method add up to the entry; a stream that
// is cut, decodes to another size or fails its CRC-32 fails, as does a sink
// that stops; a Unix link is marked.
TEST(ZipArchive, ChunkedReadsCheckTheWholeEntry) {
    std::string big(700 * 1024, '\0');
    // Varied bytes make lost, repeated or swapped pieces visible in the comparison: i = 0, 1, 2
    // give 0, 247 and 238 (494 modulo 256).
    for (size_t i = 0; i < big.size(); i++) big[i] = char((i * 7919u) >> 5);
    ZipWriter writer;
    for (uint16_t method : {0, 8, 93}) writer.add(entry("big" + std::to_string(method), big, method));
    ZipEntry cut = entry("cut", big, 8);
    // The writer records the size after the cut, so the headers agree with the 1000 bytes present.
    // Only decoding can show that the stream ends too early.
    cut.cutCompressed = 1000;
    writer.add(cut);
    ZipEntry longer = entry("longer", std::string(100, 'l'), 93);
    // Decodes to 100 bytes with 150 recorded; the entry named shorter below is the opposite, 100
    // bytes with 50 recorded. Together they cover both directions of a size mismatch.
    longer.recordedSize = 150;
    writer.add(longer);
    ZipEntry shorter = entry("shorter", std::string(100, 's'), 8);
    shorter.recordedSize = 50;
    writer.add(shorter);
    ZipEntry crc = entry("crc", "checked", 0);
    crc.recordedCrc = 1234;
    writer.add(crc);
    // The Unix mode sits in the upper 16 bits of the external attributes, hence the shift; octal
    // 0120777 is a symbolic link with all permissions.
    writer.add(entry("link", "target", 0, 0120777u << 16));
    const std::vector<uint8_t> bytes = writer.build().bytes;

    platform::ZipArchive archive;
    ASSERT_TRUE(archive.open(bytes));
    // Clears out first, so each call collects only its own pieces. The sink returns false once
    // stop_after pieces have arrived; the default never stops it. The name must be in the archive,
    // as the result of find is dereferenced unchecked.
    auto stream = [&](const std::string& name, std::string& out, size_t stop_after = SIZE_MAX) {
        out.clear();
        size_t pieces = 0;
        return archive.read_chunks(*archive.find(name), [&](const uint8_t* data, size_t size) {
            out.append(reinterpret_cast<const char*>(data), size);
            return ++pieces < stop_after;
        });
    };
    std::string out;
    for (const char* name : {"big0", "big8", "big93"}) {
        EXPECT_TRUE(stream(name, out)) << name;
        EXPECT_EQ(out, big) << name;
        // With a limit of 1 the sink refuses on its first piece, so the read must fail even if
        // that piece were the whole entry.
        EXPECT_FALSE(stream(name, out, 1)) << name;
    }
    for (const char* name : {"cut", "longer", "shorter", "crc"}) EXPECT_FALSE(stream(name, out)) << name;
    EXPECT_TRUE(archive.find("link")->symlink);
    EXPECT_FALSE(archive.find("crc")->symlink);
}

}  // namespace
