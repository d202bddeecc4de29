// The replacement database: index, add and get, filters, wildcards, and
// resolving entries against the files of a pack folder.
#include <gtest/gtest.h>

#include "dlr/textures/replacement_database.h"
#include "temp_folder.h"

namespace {
using namespace DLR;
using zip_test::TempFolder;

// Checks how ReplacementDatabase finds entries by hash, chooses an operation and shift for a path,
// and turns entries into files of a pack. The entry helper makes one manifest entry from its hash
// text, which is read as hexadecimal, so "10" is looked up as 0x10. Tests that assign textures
// directly call buildHashIndex before they look anything up by hash. The path tests write files
// into a temporary folder, run resolvePaths over it and read the resulting map, which is keyed by
// hash.
ReplacementTexture entry(const std::string &dlr, const std::string &path = "",
                         ReplacementOperation operation = ReplacementOperation::Auto) {
    ReplacementTexture t;
    t.hashes.dlr = dlr;
    t.path = path;
    t.operation = operation;
    return t;
}

TEST(ReplacementDatabase, IndexAddAndGet) {
    ReplacementDatabase db;
    // Hash 0x10 stands at positions 0 and 2, and the index keeps the later one. The empty hash
    // text counts as 0 and stays out of the index.
    db.textures = {entry("10", "first"), entry("20", "other"), entry("10", "second"), entry("")};
    db.buildHashIndex();
    EXPECT_EQ(db.hashIndex.at(0x10), 2u);
    EXPECT_FALSE(db.hashIndex.contains(0));
    EXPECT_EQ(db.getReplacement(0x10).path, "second");
    EXPECT_EQ(db.getReplacement("20").path, "other");
    // An unknown hash gives a blank entry instead of an error, so a caller recognises a miss by
    // the empty hash text.
    const ReplacementTexture missing = db.getReplacement(0x99);
    EXPECT_TRUE(missing.hashes.dlr.empty());
    EXPECT_EQ(missing.operation, ReplacementOperation::Auto);
    EXPECT_EQ(missing.shift, ReplacementShift::Auto);

    // A hash that is already indexed is overwritten in place: position 1 is returned and the size
    // stays 4. A new hash is appended and its new position returned.
    EXPECT_EQ(db.addReplacement(entry("20", "replaced")), 1u);
    EXPECT_EQ(db.textures.size(), 4u);
    EXPECT_EQ(db.textures[1].path, "replaced");
    EXPECT_EQ(db.addReplacement(entry("30", "new")), 4u);
    // The entry with empty hash text at position 3 is not indexed, so this one is appended at 5.
    // The second such entry lands in the same slot, and rebuilding the index drops hash 0 again.
    EXPECT_EQ(db.addReplacement(entry("", "zero")), 5u);
    EXPECT_EQ(db.addReplacement(entry("", "zero again")), 5u);
    db.buildHashIndex();
    EXPECT_FALSE(db.hashIndex.contains(0));
}

TEST(ReplacementDatabase, FiltersLastMatchWins) {
    ReplacementDatabase db;
    // Both patterns match "tex/a.png", so list order decides: Preload comes last and wins, and
    // after the swap below "*" comes last and gives Stream. Filters apply just to Auto; the
    // declared Stall passes through unchanged.
    db.operationFilters = {{"*", ReplacementOperation::Stream}, {"tex/*", ReplacementOperation::Preload}};
    EXPECT_EQ(db.resolveOperation("tex/a.png", ReplacementOperation::Auto), ReplacementOperation::Preload);
    EXPECT_EQ(db.resolveOperation("tex/a.png", ReplacementOperation::Stall), ReplacementOperation::Stall);
    EXPECT_EQ(db.resolveOperation("other/a.png", ReplacementOperation::Auto), ReplacementOperation::Stream);
    std::swap(db.operationFilters[0], db.operationFilters[1]);
    EXPECT_EQ(db.resolveOperation("tex/a.png", ReplacementOperation::Auto), ReplacementOperation::Stream);
    // With no shift filter in the list, Auto falls back to the configured default. A matching
    // filter then takes precedence over that default.
    db.configuration.defaultShift = ReplacementShift::None;
    EXPECT_EQ(db.resolveShift("x.png", ReplacementShift::Auto), ReplacementShift::None);
    db.shiftFilters = {{"*.png", ReplacementShift::Half}};
    EXPECT_EQ(db.resolveShift("x.png", ReplacementShift::Auto), ReplacementShift::Half);
}

TEST(ReplacementDatabase, Wildcards) {
    struct Case {
        const char *text, *wildcard;
        bool match;
    };
    // "?" stands for exactly one character, while "*" takes any run, including an empty one and
    // one with slashes. Case matters. For "abab" against "*ab" the matcher must not settle for the
    // first "ab", because the pattern has to reach the end of the text: the star takes the first
    // "ab" and the literal part the second.
    for (const Case c : {Case{"abc", "a?c", true}, Case{"ab", "a?c", false}, Case{"axxc", "a?c", false},
                         Case{"tex/sub/x.png", "*.png", true}, Case{"x.PNG", "*.png", false}, Case{"", "", true},
                         Case{"a", "", false}, Case{"", "**", true}, Case{"ab", "a*b", true},
                         Case{"axyzb", "a*b", true}, Case{"axyz", "a*b", false}, Case{"*", "*", true},
                         Case{"abab", "*ab", true}, Case{"aXbXc", "a*b*c", true}}) {
        EXPECT_EQ(matchWildcard(c.text, std::string(c.wildcard)), c.match) << c.text << " ~ " << c.wildcard;
    }
}

TEST(ReplacementDatabase, Extensions) {
    // isKnownExtension compares with lower-case extensions, whereas removeKnownExtension ignores
    // the case of the path and keeps the case of what remains. An extension it does not know stays
    // on the path.
    EXPECT_TRUE(isKnownExtension(".dds"));
    EXPECT_FALSE(isKnownExtension(".PNG"));
    EXPECT_EQ(removeKnownExtension("Tex/A.PNG"), "Tex/A");
    EXPECT_EQ(removeKnownExtension("Tex/A.dds"), "Tex/A");
    EXPECT_EQ(removeKnownExtension("Tex/A.jpg"), "Tex/A.jpg");
    EXPECT_EQ(toLowerCase("AbC"), "abc");
}

class ResolvePaths : public ::testing::Test {
protected:
    // The index 7 is an arbitrary marker that the tests look for in the map's entries. A null
    // preload set means that nobody wants the list of files to preload.
    ReplacementResolvedMap resolve(ReplacementDatabase &db, ReplacementPathSet *preload = nullptr) {
        auto files = FileSystemDirectory::create(folder.path);
        ReplacementResolvedMap map;
        db.resolvePaths(*files, 7, map, preload);
        return map;
    }
    // GoogleTest constructs a new fixture for each test, so files written by one test are not in
    // another's folder.
    TempFolder folder;
};

TEST_F(ResolvePaths, ExplicitPathsPreferDds) {
    folder.file("Tex/A.dds", "d");
    folder.file("Tex/A.png", "p");
    folder.file("Tex/B.png", "p");
    folder.file("Tex/C.dds", "d");
    ReplacementDatabase db;
    // The extension in the manifest does not bind: "Tex/A.PNG" yields the .dds because both files
    // exist, and B falls back to its .png. "Tex\C" has a backslash and no extension and still
    // finds Tex/C.dds. An entry without a file gets no map entry at all.
    db.textures = {entry("1", "Tex/A.PNG"), entry("2", "Tex/B.png"), entry("3", "Tex\\C"), entry("4", "Tex/none.png")};
    db.buildHashIndex();
    const ReplacementResolvedMap map = resolve(db);
    EXPECT_EQ(map.at(1).relativePath, "Tex/A.dds");
    EXPECT_EQ(map.at(2).relativePath, "Tex/B.png");
    EXPECT_EQ(map.at(3).relativePath, "Tex/C.dds");
    EXPECT_FALSE(map.contains(4));
    EXPECT_EQ(map.at(1).fileSystemIndex, 7u);
    // The map keeps the declared value next to the resolved one, here Auto and the default Stream,
    // so that operations can be worked out again later.
    EXPECT_EQ(map.at(1).declaredOperation, ReplacementOperation::Auto);
    EXPECT_EQ(map.at(1).operation, ReplacementOperation::Stream);
    EXPECT_EQ(map.at(1).shift, ReplacementShift::Half);
}

TEST_F(ResolvePaths, DuplicateHashesKeepTheFirstThatResolves) {
    folder.file("a.png", "a");
    folder.file("b.png", "b");
    ReplacementDatabase db;
    // The two lookups treat duplicates differently. The index points at the last entry, position
    // 2, while resolving takes the first entry whose file exists: "missing" fails, so "a" wins
    // over "b".
    db.textures = {entry("5", "missing"), entry("5", "a"), entry("5", "b")};
    db.buildHashIndex();
    EXPECT_EQ(db.hashIndex.at(5), 2u);
    EXPECT_EQ(resolve(db).at(5).relativePath, "a.png");
}

TEST_F(ResolvePaths, AutomaticPathsAndPreloads) {
    folder.file("dump/00000000000000AB.png", "x");
    folder.file("dump/00000000000000cd.v5.png", "x");
    folder.file("dump/00000000000000ef.jpg", "x");
    folder.file("dump/.png", "x");
    ReplacementDatabase db;
    // Entries without a path are matched by file name. The name is compared in lower case, so the
    // file ending in AB serves the text ending in "ab", and a part such as ".v5" before the
    // extension does not prevent a match.
    db.textures = {entry("00000000000000ab"), entry("00000000000000AB"), entry("00000000000000cd", "", ReplacementOperation::Preload),
                   entry("00000000000000ef")};
    db.buildHashIndex();
    ReplacementPathSet preload;
    const ReplacementResolvedMap map = resolve(db, &preload);
    EXPECT_EQ(map.at(0xab).relativePath, "dump/00000000000000AB.png");
    EXPECT_EQ(map.size(), 2u);  // the upper-case text finds no file; .jpg is ignored
    EXPECT_EQ(map.at(0xcd).relativePath, "dump/00000000000000cd.v5.png");
    // The set holds just the file whose operation resolved to Preload; the other resolved file is
    // streamed.
    EXPECT_EQ(preload, ReplacementPathSet{"dump/00000000000000cd.v5.png"});

    // Re-resolving after a default changes.
    ReplacementResolvedMap again = map;
    // Changing the default does not touch a map that is already resolved; resolveOperations has to
    // run over it. The entry declared Auto follows the new default, and the one declared Preload
    // keeps its own.
    db.configuration.defaultOperation = ReplacementOperation::Stall;
    db.resolveOperations(again);
    EXPECT_EQ(again.at(0xab).operation, ReplacementOperation::Stall);
    EXPECT_EQ(again.at(0xcd).operation, ReplacementOperation::Preload);
}

TEST_F(ResolvePaths, RiceNames) {
    folder.file("rice/GAME#1234ABCD#0#2_all.png", "x");
    folder.file("rice/no_hash_mark.png", "x");
    folder.file("rice/late_#x.png", "x");
    ReplacementDatabase db;
    db.configuration.autoPath = ReplacementAutoPath::Rice;
    ReplacementTexture t;
    t.hashes.dlr = "1";
    // The hash is the part of the file name after the first "#" and before the "_" that follows,
    // compared without regard to case: "GAME#1234ABCD#0#2_all" gives "1234abcd#0#2". In "late_#x"
    // the underscore comes before the mark, so "x" finds nothing. The result is still keyed by the
    // dlr hash.
    t.hashes.rice = "1234abcd#0#2";
    ReplacementTexture other;
    other.hashes.dlr = "2";
    other.hashes.rice = "x";
    db.textures = {t, other};
    const ReplacementResolvedMap map = resolve(db);
    EXPECT_EQ(map.at(1).relativePath, "rice/GAME#1234ABCD#0#2_all.png");
    EXPECT_FALSE(map.contains(2));
}

TEST_F(ResolvePaths, ManifestPathsOutsideThePackResolveToNothing) {
    folder.file("outside.png", "secret");
    folder.file("pack/in.png", "in");
    std::filesystem::create_symlink(folder.path / "outside.png", folder.path / "pack/link.png");
    ReplacementDatabase db;
    // The file behind the first three entries exists, so their absence from the map comes from
    // where it lies and not from a missing file. They try a parent step, an absolute path and a
    // link inside the pack.
    db.textures = {entry("1", "../outside.png"), entry("2", (folder.path / "outside.png").string()), entry("3", "link.png"),
                   entry("4", "in.png")};
    auto files = FileSystemDirectory::create(folder.path / "pack");
    ReplacementResolvedMap map;
    db.resolvePaths(*files, 0, map, nullptr);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(4).relativePath, "in.png");
}

}  // namespace
