// Folder packs: the walk, sizes, loads, canonical paths, and no way out of
// the pack's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "deadline.h"
#include "dlr/textures/file_system.h"
#include "temp_folder.h"

namespace {
namespace fs = std::filesystem;
using zip_test::TempFolder;

// Exercises FileSystemDirectory on real temporary folders: each test lays out a tree, opens it
// with create and asks about paths in it. The walk helper gathers what the iterators yield into a
// multiset, so the order of the walk does not matter but a file reported twice still counts twice.
// Paths that cannot be served are reported through return values: false, a size of 0 or an empty
// canonical path.
std::multiset<std::string> walk(DLR::FileSystem &files) {
    std::multiset<std::string> out;
    const DLR::FileSystemIterator end = files.end();
    for (DLR::FileSystemIterator it = files.begin(); !(it == end); ++it) {
        out.insert(*it);
    }
    return out;
}

TEST(DirectoryFileSystem, EmptyFolderAndMissingRoot) {
    TempFolder t;
    auto files = DLR::FileSystemDirectory::create(t.path);
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->begin() == files->end());
    // A missing root gives a null pointer and not an empty file system, so the result of create
    // must be checked before use.
    EXPECT_EQ(DLR::FileSystemDirectory::create(t.path / "missing"), nullptr);
}

TEST(DirectoryFileSystem, WalkYieldsFilesOfSubfoldersOnce) {
    TempFolder t;
    t.file("a/one.png", "1");
    t.file("a/b/two.dds", "22");
    t.file("c/three.png", "333");
    fs::create_directories(t.path / "empty");
    // The link's target lies inside the pack, so the walk yields "a/one.png" twice and never
    // "c/link.png". The empty folder adds nothing.
    fs::create_symlink(t.path / "a/one.png", t.path / "c/link.png");
    auto files = DLR::FileSystemDirectory::create(t.path);
    // A link is reported by where it points.
    EXPECT_EQ(walk(*files), (std::multiset<std::string>{"a/b/two.dds", "a/one.png", "a/one.png", "c/three.png"}));

    // Equality follows the walk and not the position: first and second both stand at the start and
    // still differ, while a copy equals its source.
    DLR::FileSystemIterator first = files->begin(), second = files->begin();
    DLR::FileSystemIterator copy = first;
    EXPECT_TRUE(first == copy);
    EXPECT_FALSE(first == second);  // two walks are never equal
    EXPECT_FALSE(first == files->end());
}

TEST(DirectoryFileSystem, SizesLoadsAndCanonicalForms) {
    TempFolder t;
    t.file("tex/a.png", "hello");
    auto files = DLR::FileSystemDirectory::create(t.path);
    EXPECT_EQ(files->getSize("tex/a.png"), 5u);
    // A folder exists, although its size reads as 0 and loading it fails. The empty path does not
    // exist, yet its canonical form is ".".
    EXPECT_TRUE(files->exists("tex"));
    EXPECT_FALSE(files->exists(""));
    EXPECT_EQ(files->makeCanonical(""), ".");
    EXPECT_EQ(files->makeCanonical("tex/./a.png"), "tex/a.png");
    EXPECT_EQ(files->makeCanonical("tex/../tex/a.png"), "tex/a.png");
    EXPECT_EQ(files->makeCanonical("tex//a.png"), "tex/a.png");

    uint8_t big[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(files->load("tex/a.png", big, sizeof(big)));
    EXPECT_EQ(std::string(big, big + 5), "hello");
    EXPECT_EQ(big[5], 9);  // the rest keeps what it held
    // A buffer that is too small is filled and the load still succeeds, so true does not mean that
    // the whole file was read; getSize tells how much there is.
    uint8_t small[3] = {};
    EXPECT_TRUE(files->load("tex/a.png", small, sizeof(small)));
    EXPECT_EQ(std::string(small, small + 3), "hel");

    // The vector takes the size of the file, here shrinking from 20 bytes to 5.
    std::vector<uint8_t> bytes(20, 7);
    EXPECT_TRUE(files->loadIntoVector("tex/a.png", bytes));
    EXPECT_EQ(bytes, zip_test::bytesOf("hello"));

    // Missing files and folders read as absent.
    std::vector<uint8_t> kept = {1, 2};
    for (const std::string path : {"tex/missing.png", "tex"}) {
        EXPECT_EQ(files->getSize(path), 0u) << path;
        EXPECT_FALSE(files->load(path, big, sizeof(big))) << path;
        EXPECT_FALSE(files->loadIntoVector(path, kept)) << path;
        EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2}));
    }
    EXPECT_EQ(files->makeCanonical("tex/missing.png"), "");
    EXPECT_FALSE(files->exists("tex/missing.png"));
}

// A FIFO without a writer or a device in a pack fails to load at once.
TEST(DirectoryFileSystem, FilesThatAreNoRegularFilesFailAtOnce) {
    TempFolder t;
    fs::create_directories(t.path / "tex");
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end. Either could hang a plain read, which is why the loads below run under a
    // time limit.
    ASSERT_EQ(mkfifo((t.path / "tex/pipe.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", t.path / "tex/zero.png");
    auto files = DLR::FileSystemDirectory::create(t.path);
    for (const std::string path : {"tex/pipe.png", "tex/zero.png"}) {
        zrvtest::ends_within(std::chrono::seconds(10), path, [&] {
            uint8_t buffer[8] = {};
            EXPECT_FALSE(files->load(path, buffer, sizeof(buffer))) << path;
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(files->loadIntoVector(path, bytes)) << path;
        });
    }
}

TEST(DirectoryFileSystem, NothingOutsideThePackIsServed) {
    TempFolder t;
    t.file("outside.png", "secret");
    t.file("pack/in.png", "in");
    fs::create_symlink(t.path / "outside.png", t.path / "pack/link.png");
    // This link points at the parent of the pack, so "up/outside.png" leaves through a folder,
    // while link.png leaves through the file itself. Following it during a walk would also lead
    // back into the pack again and again.
    fs::create_directory_symlink(t.path, t.path / "pack/up");
    auto files = DLR::FileSystemDirectory::create(t.path / "pack");
    const std::string absolute = (t.path / "outside.png").string();
    uint8_t buffer[16];
    // The list needs a single element type, so the absolute path is passed as a C string like the
    // literals.
    for (const std::string path : {"../outside.png", "link.png", "up/outside.png", absolute.c_str(), "/etc/passwd"}) {
        EXPECT_FALSE(files->exists(path)) << path;
        EXPECT_EQ(files->getSize(path), 0u) << path;
        EXPECT_FALSE(files->load(path, buffer, sizeof(buffer))) << path;
        EXPECT_EQ(files->makeCanonical(path), "") << path;
    }
    EXPECT_EQ(walk(*files), (std::multiset<std::string>{"in.png"}));
    // No folder "sub" was created, so the parent step is resolved on the text of the path; the
    // operating system itself would refuse it.
    EXPECT_TRUE(files->exists("sub/../in.png"));
}

TEST(DirectoryFileSystem, ForwardSlashes) {
    // Backslashes are replaced one for one, so a doubled one becomes a doubled slash. Collapsing
    // those is left to makeCanonical.
    EXPECT_EQ(DLR::toForwardSlashes("a\\\\b\\c.png"), "a//b/c.png");
    EXPECT_EQ(DLR::toForwardSlashes("plain/path"), "plain/path");
}

}  // namespace
