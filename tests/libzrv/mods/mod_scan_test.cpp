// The mod context: its built-in registrations, the scan of a mods folder of
// real zip files and folders, and the queries over the opened mods.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "zip_fixture.h"
#include "zip_writer.h"
#include "zrv/mods/mod_context.h"

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;

// Joins raw strings, so id and game go in unescaped: a quote or backslash in either would break
// the JSON. manifest("same") gives id "same", display name "Mod same" and game "sfs".
std::string manifest(const std::string& id, const std::string& game = "sfs") {
    return R"({"game_id": ")" + game + R"(", "id": ")" + id + R"(", "display_name": "Mod )" + id +
           R"(", "version": "1.0.0", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
}

// gtest builds a new fixture for every test, so registrations made on context_ in one test never
// reach another.
class ModScan : public test::PackageFolder {
protected:
    void SetUp() override {
        PackageFolder::SetUp();
        fs::create_directories(mods());
        // A manifest whose game is not registered is refused as WrongGame, so the default "sfs" of
        // manifest() has to be known before any scan.
        context_.register_game("sfs");
    }

    fs::path mods() const { return dir_ / "mods"; }
    // The scratch archive lies beside the mods folder, not in it, so a scan never meets it. Each
    // call reuses the same path.
    std::string zip_bytes(const std::map<std::string, std::string>& entries) {
        write_zip(dir_ / "scratch.zip", entries);
        return bytes(dir_ / "scratch.zip");
    }
    // gtest allows one stdout capture at a time, so a caller must not be capturing already. With a
    // null out the printed text is dropped.
    std::vector<ModOpenErrorDetails> scan(std::string* out = nullptr) {
        testing::internal::CaptureStdout();
        auto result = context_.scan_mod_folder(mods());
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out != nullptr) *out = printed;
        return result;
    }

    ModContext context_;
};

TEST_F(ModScan, BuiltInRegistrations) {
    ASSERT_EQ(context_.content_types().size(), 2u);
    EXPECT_EQ(context_.content_types()[0].content_filename, "mod_syms.bin");
    EXPECT_EQ(context_.content_types()[1].content_filename, "patch.bps");
    // The ids are positions in content_types(): 0 is mod_syms.bin and 1 is patch.bps.
    EXPECT_EQ(context_.code_content_type_id, 0u);
    EXPECT_EQ(context_.bps_patch_content_type_id, 1u);
    ASSERT_EQ(context_.container_types().size(), 1u);
    EXPECT_TRUE(context_.container_types().count(".zrm"));
    // Refused in turn: a name already registered, a name with a dot inside, one with a leading
    // dot, and a content type id of 2 where only 0 and 1 exist. The last call succeeds with "pak",
    // so the refused attempt did not take the name.
    EXPECT_FALSE(context_.register_container_type("zrm", {}, true));
    EXPECT_FALSE(context_.register_container_type("tar.gz", {}, true));
    EXPECT_FALSE(context_.register_container_type(".zip", {}, true));
    EXPECT_FALSE(context_.register_container_type("pak", {2}, true));
    EXPECT_TRUE(context_.register_container_type("pak", {1}, false));
}

TEST_F(ModScan, PackagesNonModsDuplicatesAndThumbnails) {
    std::ofstream(mods() / "notes.txt") << "hello";
    // Extensions are matched by case: .ZRM is not .zrm, so this file is skipped as a non-mod and
    // is not among the failures.
    std::ofstream(mods() / "A.ZRM") << "x";
    write_zip(mods() / "a_first.zrm", {{"mod.json", manifest("same")}, {"thumb.dds", "DDS"}, {"thumb.png", "PNG"},
                                       {"mod_syms.bin", "s"}});
    write_zip(mods() / "b_second.zrm", {{"mod.json", manifest("same")}});
    // Only the last extension counts, so the extra dot in the name does not stop the package from
    // opening.
    write_zip(mods() / "c.v2.zrm", {{"mod.json", manifest("dotted")}, {"thumb.png", "PNG"}});
    write_zip(mods() / "d_other_game.zrm", {{"mod.json", manifest("other", "another_game")}});
    fs::create_directories(mods() / "e_folder");
    std::ofstream(mods() / "e_folder" / "mod.json") << manifest("loose");
    fs::create_directories(mods() / "f_empty_folder");
    // Zero bytes under a known extension count as a broken package, InvalidZip, not as a non-mod
    // to skip.
    std::ofstream(mods() / "g_broken.zrm") << "";
    std::string printed;
    const auto failures = scan(&printed);
    EXPECT_NE(printed.find("Skipping non-mod notes.txt\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Skipping non-mod A.ZRM\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Opening mod a_first\n"), std::string::npos) << printed;

    std::map<std::string, std::pair<ModOpenError, std::string>> by_file;
    for (const auto& f : failures) by_file[f.mod_path.filename().string()] = {f.error, f.error_param};
    // Checked before the lookups below, because operator[] on a missing key would insert an entry
    // and change the size.
    EXPECT_EQ(by_file.size(), 4u);
    EXPECT_EQ(by_file["b_second.zrm"], std::pair(ModOpenError::DuplicateMod, std::string("same")));
    EXPECT_EQ(by_file["d_other_game.zrm"], std::pair(ModOpenError::WrongGame, std::string("another_game")));
    EXPECT_EQ(by_file["f_empty_folder"], std::pair(ModOpenError::NoManifest, std::string()));
    EXPECT_EQ(by_file["g_broken.zrm"], std::pair(ModOpenError::InvalidZip, std::string()));

    // Opened in file-name order, which is the default mod order.
    ASSERT_EQ(context_.opened_mod_count(), 3u);
    // Refused packages take no place in the order: "dotted" is 1 although b_second.zrm sorts
    // before it.
    EXPECT_EQ(context_.get_mod_order_index("same"), 0);
    EXPECT_EQ(context_.get_mod_order_index("dotted"), 1);
    EXPECT_EQ(context_.get_mod_order_index("loose"), 2);
    EXPECT_EQ(context_.get_mod_order_index("nobody"), -1);
    const std::vector<char> thumb = context_.get_mod_thumbnail("same");
    // The package holds both thumb.dds and thumb.png; the DDS one is taken.
    EXPECT_EQ(std::string(thumb.begin(), thumb.end()), "DDS");
    EXPECT_EQ(context_.opened_mod(0).mod_content_types, (std::vector<ModContentTypeId>{0}));
    EXPECT_FALSE(context_.opened_mod(0).runtime_toggleable);  // it holds code
    EXPECT_TRUE(context_.opened_mod(1).runtime_toggleable);
    EXPECT_EQ(context_.get_mod_id_from_filename("c.v2.zrm"), "dotted");
    EXPECT_EQ(context_.get_mod_file_path("loose"), mods() / "e_folder");
    // An empty game id asks for the mods of all games, while an unregistered one yields none.
    EXPECT_EQ(context_.get_all_mod_details("").size(), 3u);
    EXPECT_EQ(context_.get_all_mod_details("sfs").size(), 3u);
    EXPECT_TRUE(context_.get_all_mod_details("not_registered").empty());
    EXPECT_FALSE(context_.get_mod_details("nobody").second);
    EXPECT_TRUE(context_.get_mod_config_schema("nobody").options.empty());
    EXPECT_TRUE(context_.get_mod_thumbnail("nobody").empty());

    // A second scan starts afresh: the duplicate is still the second.
    EXPECT_EQ(scan().size(), 4u);
    EXPECT_EQ(context_.opened_mod_count(), 3u);
}

TEST_F(ModScan, MissingFolderStillOpensEmbeddedMods) {
    // A span owns no bytes. Static storage keeps them alive after the test body returns, when the
    // fixture still has to destroy context_.
    static const std::string embedded = zip_bytes({{"mod.json", manifest("builtin")}});
    context_.register_embedded_mod("builtin",
                                   std::span(reinterpret_cast<const uint8_t*>(embedded.data()), embedded.size()));
    fs::remove_all(mods());
    EXPECT_TRUE(scan().empty());
    EXPECT_TRUE(context_.get_mod_details("builtin").second);
    // A package of the same id in the folder wins over the embedded one.
    fs::create_directories(mods() / "pkg");
    std::ofstream(mods() / "pkg" / "mod.json") << manifest("builtin");
    // The embedded mod gives way silently: its repeated id is not reported as DuplicateMod, and
    // one mod stays open.
    EXPECT_TRUE(scan().empty());
    ASSERT_EQ(context_.opened_mod_count(), 1u);
    EXPECT_EQ(context_.get_mod_file_path("builtin"), mods() / "pkg");
}

// Entries that inflate to hundreds of MiB from half a MiB are refused by
// what the file is for, before anything is inflated: the context holds no
// thumbnail, and the manifest is the manifest error.
TEST_F(ModScan, BombsStayWithinTheirCaps) {
    // Shifting by 20 turns MiB into bytes: 500 becomes 524288000, far over the 8388608 allowed for
    // a thumbnail, and 400 becomes 419430400 against 1048576 for a manifest.
    struct Bomb {
        const char* file;
        const char* entry;
        uint64_t inflated;
    } bombs[] = {{"a_thumb.zrm", "thumb.png", 500ull << 20}, {"b_manifest.zrm", "mod.json", 400ull << 20}};
    for (const Bomb& b : bombs) {
        zip_test::ZipWriter writer;
        // The thumbnail package needs a good small manifest to open at all; the other package's
        // oversized entry is itself mod.json.
        if (std::string(b.entry) != "mod.json") writer.add("mod.json", manifest("thumb_bomb"), 8);
        zip_test::ZipEntry e;
        e.name = b.entry;
        e.method = 8;
        uint32_t crc = 0;
        e.compressed = zip_test::deflatedZeros(b.inflated, crc);
        // Read only after deflatedZeros has had crc by reference; before that call it is still 0.
        e.recordedCrc = crc;
        e.recordedSize = int64_t(b.inflated);
        writer.add(std::move(e));
        const std::vector<uint8_t> archive = writer.build().bytes;
        // 600 KiB, or 614400 bytes: the archive's own size gives no hint of what it inflates to.
        ASSERT_LT(archive.size(), 600u << 10) << b.file;
        zip_test::writeFile(mods() / b.file, archive);
    }
    std::string printed;
    const auto failures = scan(&printed);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].mod_path.filename(), "b_manifest.zrm");
    EXPECT_EQ(failures[0].error, ModOpenError::FailedToParseManifest);
    EXPECT_EQ(failures[0].error_param, "");
    EXPECT_NE(printed.find("Mod " + (mods() / "b_manifest.zrm").string() +
                           ": mod.json is larger than the 1048576 bytes a manifest may have\n"),
              std::string::npos)
        << printed;
    ASSERT_TRUE(context_.get_mod_details("thumb_bomb").second);
    EXPECT_TRUE(context_.opened_mod(0).thumbnail.empty());
    // A vector that was filled and then cleared is empty too but keeps its capacity, so zero shows
    // that no buffer was held.
    EXPECT_EQ(context_.opened_mod(0).thumbnail.capacity(), 0u);
    EXPECT_NE(printed.find("Mod thumb_bomb: thumb.png is larger than the 8388608 bytes a thumbnail may have; "
                           "shown without one\n"),
              std::string::npos)
        << printed;
}

// Ids name the settings file and the save folder: one that can't be a file
// name is refused, whether the manifest gives it or the package's name
// stands in for it, and no settings path is built for it.
TEST_F(ModScan, IdsThatCanNotNameAFile) {
    // Lets a package without a manifest open under its file stem, as plain.pak does below with the
    // id "plain".
    ASSERT_TRUE(context_.register_container_type("pak", {}, false));
    context_.set_mod_config_directory(dir_ / "mod_config");
    fs::create_directories(dir_ / "mod_config");
    const std::string long_id(300, 'i');
    write_zip(mods() / "long_id.zrm", {{"mod.json", manifest(long_id)}});
    // With ".pak" this makes 204 characters, which still works as a file name, so the package can
    // be written, yet the stem is refused as an id.
    const std::string long_stem(200, 's');
    // The stem of "..pak" is ".", which names the current folder and not a file.
    for (const std::string& name : {std::string("..pak"), long_stem + ".pak", std::string("plain.pak")}) {
        write_zip(mods() / name, {{"readme.txt", "no manifest"}});
    }
    std::map<std::string, std::pair<ModOpenError, std::string>> by_file;
    for (const auto& f : scan()) by_file[f.mod_path.filename().string()] = {f.error, f.error_param};
    EXPECT_EQ(by_file.size(), 3u);
    // The error tells where the bad id came from: a manifest's id fails its schema with "id" as
    // the parameter, while an unusable stem leaves the package at NoManifest.
    EXPECT_EQ(by_file["long_id.zrm"], std::pair(ModOpenError::InvalidManifestSchema, std::string("id")));
    EXPECT_EQ(by_file["..pak"], std::pair(ModOpenError::NoManifest, std::string()));
    EXPECT_EQ(by_file[long_stem + ".pak"], std::pair(ModOpenError::NoManifest, std::string()));
    ASSERT_EQ(context_.opened_mod_count(), 1u);
    EXPECT_EQ(context_.get_mod_id(0), "plain");
    EXPECT_EQ(context_.get_mod_config(long_id), nullptr);
}

TEST_F(ModScan, UnsupportedVersions) {
    Version v120;
    ASSERT_TRUE(Version::from_string("1.2.0", v120));
    // The version given is the last bad one: 1.1.9 and 1.2.0 are refused, 1.2.1 is not. A "-beta"
    // or "+7" suffix on 1.2.0 does not lift it out.
    context_.register_unsupported_mod("bad", UnsupportedModReason::KnownBadVersion, v120);
    context_.register_unsupported_mod("all", UnsupportedModReason::KnownBadMod, Version{-1, -1, -1, ""});
    // Being registered is not enough: with the reason None, every version tried below stays
    // supported.
    context_.register_unsupported_mod("none", UnsupportedModReason::None, Version{-1, -1, -1, ""});
    struct Case {
        const char* version;
        bool unsupported;
    } cases[] = {{"1.1.9", true}, {"1.2.0", true}, {"1.2.0-beta", true}, {"1.2.0+7", true},
                 {"1.2.1", false}, {"2.0.0", false}};
    for (const Case& c : cases) {
        Version v;
        ASSERT_TRUE(Version::from_string(c.version, v));
        EXPECT_EQ(context_.is_mod_version_unsupported("bad", v), c.unsupported) << c.version;
        EXPECT_TRUE(context_.is_mod_version_unsupported("all", v));
        EXPECT_FALSE(context_.is_mod_version_unsupported("none", v));
        EXPECT_FALSE(context_.is_mod_version_unsupported("unknown", v));
    }
    EXPECT_EQ(context_.get_unsupported_mod_reason("bad"), 2u);
    // A mod that was never registered reads as 0, so callers need no separate check that it is
    // known.
    EXPECT_EQ(context_.get_unsupported_mod_reason("unknown"), 0u);
}

}  // namespace
}  // namespace zrv::mods
