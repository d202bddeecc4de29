// Mod packages over real files: zip archives written here with libzip, and
// folders in a temporary directory; every read names its cap.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "deadline.h"
#include "zip_fixture.h"
#include "zrv/mods/mod_files.h"

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;

class ModFiles : public test::PackageFolder {
protected:
    // Hides the base class's function of the same name, which takes a full path. This one takes a
    // bare name and returns the path, so that a test can write a package and open it in one
    // expression.
    fs::path write_zip(const std::string& name, const std::map<std::string, std::string>& entries,
                       bool stored = false) {
        PackageFolder::write_zip(dir_ / name, entries, stored);
        return dir_ / name;
    }
    // The unnamed stream closes before the function returns, so the next line of a test can open
    // the file.
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
};

TEST_F(ModFiles, ZipNamesMatchExactlyAndReadsRepeat) {
    const fs::path path = write_zip("a.zrm", {{"MOD.JSON", "{}"}, {"thumb.png", "PNG"}, {"sub/mod.json", "{1}"}});
    // Starts as a value that the handle must not leave there: if the constructor did not set it,
    // the check for Good would fail. The other out parameters in these tests are mostly preset to
    // the wrong answer in the same way.
    ModOpenError error = ModOpenError::DoesNotExist;
    ZipModFileHandle zip(path, error);
    ASSERT_EQ(error, ModOpenError::Good);
    // Neither the other case of MOD.JSON nor the same name under sub/ answers for "mod.json".
    EXPECT_FALSE(zip.file_exists("mod.json"));
    EXPECT_TRUE(zip.file_exists("MOD.JSON"));
    bool exists = true;
    EXPECT_TRUE(zip.read_file("mod.json", exists, kMaxManifestSize).empty());
    EXPECT_FALSE(exists);
    const std::vector<char> first = zip.read_file("thumb.png", exists, kMaxThumbnailSize);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(first.begin(), first.end()), "PNG");
    // Reading does not use an entry up: the second read starts at its beginning again.
    EXPECT_EQ(zip.read_file("thumb.png", exists, kMaxThumbnailSize), first);
    EXPECT_EQ(std::string(zip.read_file("sub/mod.json", exists, kMaxManifestSize).data(), 3), "{1}");

    // The same archive from memory.
    const std::string data = bytes(path);
    // The span only points into data, which is declared before the handle and so outlives it.
    ZipModFileHandle memory(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()), error);
    ASSERT_EQ(error, ModOpenError::Good);
    EXPECT_EQ(memory.read_file("thumb.png", exists, kMaxThumbnailSize), first);
}

TEST_F(ModFiles, ArchivesThatCanNotBeOpened) {
    const std::string good = bytes(write_zip("good.zrm", {{"mod.json", std::string(200, 'x')}}));
    put(dir_ / "empty.zrm", "");
    // A zip ends with a record of at least 22 bytes that leads to its directory. Cutting off 10
    // bytes leaves that record incomplete.
    put(dir_ / "truncated.zrm", good.substr(0, good.size() - 10));
    // Only the signature of that end record, with nothing after it.
    put(dir_ / "short.zrm", "PK\x05\x06");
    put(dir_ / "text.zrm", std::string(100, 't'));
    // A file that is there but is no archive gives InvalidZip; one that is not there gives
    // FileError.
    struct Case {
        const char* file;
        ModOpenError expected;
    } cases[] = {{"empty.zrm", ModOpenError::InvalidZip},   {"truncated.zrm", ModOpenError::InvalidZip},
                 {"short.zrm", ModOpenError::InvalidZip},   {"text.zrm", ModOpenError::InvalidZip},
                 {"missing.zrm", ModOpenError::FileError}};
    for (const Case& c : cases) {
        ModOpenError error = ModOpenError::Good;
        ZipModFileHandle zip(dir_ / c.file, error);
        EXPECT_EQ(error, c.expected) << c.file;
        // A handle that failed to open can still be read from, and reports the file as absent.
        bool exists = true;
        EXPECT_TRUE(zip.read_file("mod.json", exists, kMaxManifestSize).empty()) << c.file;
        EXPECT_FALSE(exists) << c.file;
    }
    ModOpenError error = ModOpenError::Good;
    ZipModFileHandle tiny(std::span<const uint8_t>(), error);
    EXPECT_EQ(error, ModOpenError::InvalidZip);
}

// An entry whose announced size is forged far beyond what the archive can
// hold is reported too large for its purpose instead of being allocated.
TEST_F(ModFiles, ForgedEntrySizeIsRefused) {
    // With a single entry, the first match of each signature below is that entry's own header.
    std::string data = bytes(write_zip("forged.zrm", {{"mod.json", "{\"id\": \"x\"}"}}, true));
    const uint32_t huge = 0xFFFFFFF0u;
    // A zip states an entry's size twice, in the central directory (PK 1 2) and in the local
    // header (PK 3 4). Both are forged so that they agree. The third byte of the signature tells
    // which one it is: 1 puts the size field 24 bytes in, 3 puts it 22 bytes in.
    for (const char* signature : {"PK\x01\x02", "PK\x03\x04"}) {
        const size_t at = data.find(signature);
        ASSERT_NE(at, std::string::npos);
        const size_t field = at + (signature[2] == 1 ? 24 : 22);  // uncompressed size
        // Overwrites four bytes in place, so the archive keeps its length and all its offsets stay
        // right.
        std::memcpy(data.data() + field, &huge, 4);
    }
    put(dir_ / "forged.zrm", data);
    ModOpenError error = ModOpenError::DoesNotExist;
    ZipModFileHandle zip(dir_ / "forged.zrm", error);
    // Opening succeeds, since the size matters only once the entry is read.
    ASSERT_EQ(error, ModOpenError::Good);
    EXPECT_TRUE(zip.file_exists("mod.json"));
    bool exists = true;
    bool too_large = false;
    EXPECT_TRUE(zip.read_file("mod.json", exists, kMaxManifestSize, &too_large).empty());
    // The read says the file does not exist although file_exists found it. Only too_large tells
    // this from a file that is really missing.
    EXPECT_FALSE(exists);
    EXPECT_TRUE(too_large);
}

// A file of exactly the cap reads; one byte more reads as too large, in
// both kinds of package.
TEST_F(ModFiles, ReadsStopAtTheirCap) {
    const std::string text(1000, 'c');
    const fs::path zip_path = write_zip("caps.zrm", {{"file.bin", text}});
    fs::create_directories(dir_ / "caps");
    put(dir_ / "caps" / "file.bin", text);
    ModOpenError error = ModOpenError::DoesNotExist;
    ZipModFileHandle zip(zip_path, error);
    ASSERT_EQ(error, ModOpenError::Good);
    LooseModFileHandle folder(dir_ / "caps", error);
    // Both kinds go through the base class, so a caller can rely on the same answers whichever
    // package it holds.
    for (ModFileHandle* package : {static_cast<ModFileHandle*>(&zip), static_cast<ModFileHandle*>(&folder)}) {
        bool exists = false;
        bool too_large = true;
        EXPECT_EQ(package->read_file("file.bin", exists, 1000, &too_large).size(), 1000u);
        EXPECT_TRUE(exists);
        EXPECT_FALSE(too_large);
        // One byte over the cap gives nothing at all, not the first 999 bytes.
        EXPECT_TRUE(package->read_file("file.bin", exists, 999, &too_large).empty());
        EXPECT_FALSE(exists);
        EXPECT_TRUE(too_large);
        EXPECT_TRUE(package->read_file("missing.bin", exists, 999, &too_large).empty());
        // The read before left this true, so a read of a missing file has to clear it.
        EXPECT_FALSE(too_large);
    }
}

TEST_F(ModFiles, FolderPackagesReadRegularFilesOnly) {
    fs::create_directories(dir_ / "pkg" / "mod.json");  // a folder, not the manifest
    put(dir_ / "pkg" / "empty.bin", "");
    put(dir_ / "pkg" / "thumb.png", "PNG");
    ModOpenError error = ModOpenError::DoesNotExist;
    LooseModFileHandle folder(dir_ / "pkg", error);
    EXPECT_EQ(error, ModOpenError::Good);
    bool exists = true;
    EXPECT_FALSE(folder.file_exists("mod.json"));
    EXPECT_TRUE(folder.read_file("mod.json", exists, kMaxManifestSize).empty());
    EXPECT_FALSE(exists);
    // An empty file fits a cap of 0. Its result looks like that of a missing file, and exists is
    // what tells them apart.
    EXPECT_TRUE(folder.read_file("empty.bin", exists, 0).empty());
    EXPECT_TRUE(exists);
    const std::vector<char> png = folder.read_file("thumb.png", exists, kMaxThumbnailSize);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(png.begin(), png.end()), "PNG");
    EXPECT_FALSE(folder.file_exists("missing"));
}

// A package, or a file in a folder package, that is a FIFO without a
// writer or a device fails to open at once.
TEST_F(ModFiles, PackagesThatAreNoRegularFilesFailAtOnce) {
    fs::create_directories(dir_ / "pkg");
    // Opening a FIFO for reading normally waits until someone opens it for writing, which nobody
    // does here.
    for (const fs::path& p : {dir_ / "pipe.zrm", dir_ / "pkg" / "mod.json"}) ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
    // A device without an end, reached through a link: what counts is the link's target, and a
    // read up to its end would never finish.
    fs::create_symlink("/dev/zero", dir_ / "zero.zrm");
    fs::create_symlink("/dev/zero", dir_ / "pkg" / "thumb.png");
    for (const char* name : {"pipe.zrm", "zero.zrm"}) {
        // Runs under a limit of ten seconds, since a handle that simply opened these files might
        // never come back.
        zrvtest::ends_within(std::chrono::seconds(10), name, [&] {
            ModOpenError error = ModOpenError::Good;
            ZipModFileHandle zip(dir_ / name, error);
            EXPECT_EQ(error, ModOpenError::FileError) << name;
        });
    }
    zrvtest::ends_within(std::chrono::seconds(10), "folder package", [&] {
        ModOpenError error = ModOpenError::DoesNotExist;
        LooseModFileHandle folder(dir_ / "pkg", error);
        // The folder itself is an ordinary one, so the refusal shows at each read, where the FIFO
        // and the device both count as files that do not exist.
        for (const char* name : {"mod.json", "thumb.png"}) {
            bool exists = true;
            EXPECT_TRUE(folder.read_file(name, exists, kMaxManifestSize).empty()) << name;
            EXPECT_FALSE(exists) << name;
        }
    });
}

}  // namespace
}  // namespace zrv::mods
