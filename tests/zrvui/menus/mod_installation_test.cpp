// Installing mods with real files: packages, texture packs and archives of
// them written with libzip into a temporary data folder, staged beside their
// targets in its mods folder, then committed or cancelled.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>

#include "zip_fixture.h"
#include "zrv/mods/mods.h"
#include "zrv/runtime.h"
#include "zrvui/menus/mod_installation.h"

namespace {

namespace fs = std::filesystem;
using zrvui::ModInstallation;
using Entries = std::map<std::string, std::string>;

// Both arguments go into the JSON as they are, so neither may hold a quote or a backslash.
// manifest("a") gives the display name "Mod a" at version 1.0.0. A test below cuts the authors out
// by searching for their exact text, so the spelling and spacing of that member matter.
std::string manifest(const std::string& id, const std::string& version = "1.0.0") {
    return R"({"game_id": "sfs", "id": ")" + id + R"(", "display_name": "Mod )" + id + R"(", "version": ")" +
           version + R"(", "authors": ["me"], "minimum_zrv_version": "0.1.0"})";
}

// Keeps three places apart under the base's dir_: "drop" holds what is given to the installer,
// "data/mods" is where it stages and commits, and the packages built only to be put inside an
// archive lie in dir_ itself. A listing of the mods folder therefore shows the installer's work
// and what the test put there, nothing else.
class ModInstallationTest : public zrv::mods::test::PackageFolder {
protected:
    void SetUp() override {
        PackageFolder::SetUp();
        zrv::set_app_folder_path(dir_ / "data");
        mods = dir_ / "data" / "mods";
        fs::create_directories(mods);
        fs::create_directories(dir_ / "drop");
    }
    void TearDown() override {
        // The limits are set by a free function and outlive the fixture. Zeros bring the usual
        // ones back, so a test that stops early at an ASSERT leaves no small limit to the next
        // one.
        zrvui::set_install_limits_for_testing(0, 0);
        PackageFolder::TearDown();
    }
    fs::path drop(const std::string& name, const Entries& entries) {
        const fs::path path = dir_ / "drop" / name;
        write_zip(path, entries);
        return path;
    }
    // A zip whose entries are packages, each given by its own entries.
    fs::path drop_archive(const std::string& name, const std::map<std::string, Entries>& packages,
                          const Entries& loose = {}) {
        // A package and a loose entry of the same name would share one key, and the package would
        // win.
        Entries entries = loose;
        for (const auto& [entry, content] : packages) {
            const fs::path inner = dir_ / "inner.zip";
            write_zip(inner, content);
            // The bytes are read back right after the write, so one scratch file serves each
            // package in turn.
            entries[entry] = bytes(inner);
        }
        return drop(name, entries);
    }
    ModInstallation install(const std::vector<fs::path>& files) {
        ModInstallation installation;
        // The seeded message must be gone afterwards: the tests compare the whole error list,
        // which shows that a start clears what an earlier one left.
        installation.errors = {"left over"};
        zrvui::start_mod_installation(files, installation);
        return installation;
    }
    // Every file under the mods folder, by its path there.
    std::vector<std::string> folder_files() const {
        // Folders are listed as well as files, so a work folder left behind would make a
        // comparison fail. The sort is needed because the iteration order is unspecified.
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(mods))
            out.push_back(fs::relative(e.path(), mods).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Left unsorted on purpose of the checks: the order of the mods in the installation is
    // compared too.
    static std::vector<std::string> ids(const ModInstallation& installation) {
        std::vector<std::string> out;
        for (const auto& mod : installation.mods) out.push_back(mod.mod_id);
        return out;
    }
    using Files = std::vector<std::string>;
    using Errors = std::vector<std::string>;

    fs::path mods;
};

TEST_F(ModInstallationTest, AnArchiveStagesItsModAndTexturePackAndIgnoresTheRest) {
    const fs::path archive = drop_archive(
        "mods.zip", {{"a.zrm", {{"mod.json", manifest("a")}, {"code.bin", "x"}}}, {"b.dlz", {{"dlr.json", "{}"}}}},
        {{"readme.txt", "hello"}});
    const ModInstallation got = install({archive});
    EXPECT_EQ(got.errors, Errors{});
    ASSERT_EQ(ids(got), (Files{"a", "b"}));
    EXPECT_EQ(got.mods[0].display_name, "Mod a");
    EXPECT_EQ(got.mods[0].mod_version.to_string(), "1.0.0");
    // The path is the final target, while the file on disk still carries the extra ".new" seen in
    // the listing below.
    EXPECT_EQ(got.mods[0].mod_path, mods / "a.zrm");
    // The pack's manifest is an empty object, so the name shown is the file's name without its
    // extension.
    EXPECT_EQ(got.mods[1].display_name, "b");
    EXPECT_EQ(got.mods[1].mod_version.to_string(), "-1.-1.-1");
    EXPECT_FALSE(got.mods[0].needs_overwrite_confirmation);
    // The staged files only: the work folder went.
    EXPECT_EQ(folder_files(), (Files{"a.zrm.new", "b.dlz.new"}));

    // The same pack given directly is version 0.0.0.
    fs::remove(mods / "b.dlz.new");
    // Only the way in differs from the first install: inside an archive the pack was given
    // -1.-1.-1 as its version.
    const ModInstallation direct = install({drop("b.dlz", {{"dlr.json", "{}"}})});
    ASSERT_EQ(ids(direct), (Files{"b"}));
    EXPECT_EQ(direct.mods[0].mod_version.to_string(), "0.0.0");
}

TEST_F(ModInstallationTest, RefusalsAndSkippedEntries) {
    fs::create_directories(dir_ / "drop" / "folder");
    std::ofstream(dir_ / "drop" / "notes.txt") << "notes";
    // The upper-case ending brings the plain "not a valid zip" message, while "a.so" in the next
    // case brings the one about loose libraries. That "a.so" is never created, so its name alone
    // is enough.
    std::ofstream(dir_ / "drop" / "a.DLL") << "not a library";
    const fs::path good = drop("a.zrm", {{"mod.json", manifest("a")}});
    const fs::path bad = drop("bad.zrm", {{"mod.json", "{not json"}});
    // The entry names 1.2.0: in the last case the mod at 1.1.0 is ignored with the reason, and the
    // one at 1.3.0 is staged.
    zrv::mods::register_unsupported_mod("known_bad", zrv::mods::UnsupportedModReason::KnownBadVersion, {1, 2, 0, ""});

    // The initializers write their packages while the table is built, before the first case runs,
    // so the names given to drop() have to differ or a later case would replace an earlier one's
    // file. The errors are compared in the order of the input files, and "staged" is the whole
    // mods folder before the cancel.
    struct Case {
        const char* what;
        std::vector<fs::path> files;
        Errors errors;
        Files staged;
    } const cases[] = {
        {"not a zip", {dir_ / "drop" / "notes.txt", dir_ / "drop" / "folder", dir_ / "drop" / "a.DLL"},
         {"notes.txt is not a valid zip or mod.", "folder is not a valid zip or mod.", "a.DLL is not a valid zip or mod."},
         {}},
        {"a loose library", {good, dir_ / "drop" / "a.so"},
         {"The provided mod(s) must be installed without extracting the ZIP file(s). Please install the mod ZIP "
          "file(s) directly."},
         {}},
        {"twice", {good, good}, {"Unable to install a.zrm to mod directory."}, {"a.zrm.new"}},
        {"malformed", {bad}, {bad.string() + " is not a mod."}, {}},
        {"case of the extension", {drop("x.ZRM", {{"mod.json", manifest("x")}})}, {"No mods found in x.ZRM."}, {}},
        {"folder that is not there", {drop_archive("z1.zip", {{"pack/a.zrm", {{"mod.json", manifest("a")}}}})},
         {"Unable to write to mod directory."}, {}},
        {"names leaving the folder",
         {drop_archive("z2.zip", {{"../a.zrm", {{"mod.json", manifest("a")}}},
                                 {"..\\b.zrm", {{"mod.json", manifest("b")}}},
                                 {"/c.zrm", {{"mod.json", manifest("c")}}},
                                 {"C:/d.zrm", {{"mod.json", manifest("d")}}}})},
         {"No mods found in z2.zip."}, {}},
        {"malformed inside", {drop_archive("z3.zip", {{"bad.zrm", {{"mod.json", "{"}}}})},
         {"Invalid mod (bad.zrm) in z3.zip."}, {}},
        {"no zip inside", {drop("z4.zip", {{"c.zrm", "plain text"}})}, {"Invalid mod (c.zrm) in z4.zip."}, {}},
        {"libraries alone", {drop("z5.zip", {{"a.so", "elf"}, {"b.so", "elf"}})}, {"No mods found in z5.zip."}, {}},
        {"texture pack manifests", {drop("p.dlz", {{"DLR.JSON", "{}"}}), drop("q.dlz", {{"sub/dlr.json", "{}"}})},
         {(dir_ / "drop" / "q.dlz").string() + " is not a mod."}, {"p.dlz.new"}},
        {"unsupported", {drop("k.zrm", {{"mod.json", manifest("known_bad", "1.1.0")}}),
                         drop("l.zrm", {{"mod.json", manifest("known_bad", "1.3.0")}})},
         {"Ignoring k.zrm for installation. This version of the mod is known to cause issues. Please update it"},
         {"l.zrm.new"}},
    };
    for (const Case& c : cases) {
        const ModInstallation got = install(c.files);
        EXPECT_EQ(got.errors, c.errors) << c.what;
        EXPECT_EQ(folder_files(), c.staged) << c.what;
        std::vector<std::string> errors{"x"};
        // Cancelling is called for the refused cases too, where nothing is staged, and must still
        // empty the list it is given.
        zrvui::cancel_mod_installation(got, errors);
        EXPECT_TRUE(errors.empty());
        // Whatever is left goes, so that the next case's listing shows only its own files.
        for (const auto& e : fs::directory_iterator(mods)) fs::remove_all(e.path());
    }
}

// A package that is no mod keeps its message, and the console says why.
TEST_F(ModInstallationTest, APackageThatIsNoModSaysWhyOnTheConsole) {
    std::string no_authors = manifest("a");
    // The text cut out is 19 characters long: 10 for the quoted key with its colon, a space, 6 for
    // the list, then the comma and a space. The rest is still well-formed JSON, so the refusal
    // comes from the missing member and not from the syntax.
    no_authors.replace(no_authors.find(R"("authors": ["me"], )"), 19, "");
    // "console" is looked for as a part of the output. Where it ends in a newline it is the whole
    // end of the message; where it stops after "mod.json: " the reason that follows is left open,
    // except that it must mention the authors.
    struct Case {
        const char* what;
        fs::path file;
        std::string error, console;
    } const cases[] = {
        {"no manifest", drop("a.zrm", {{"readme.txt", "hi"}}), (dir_ / "drop" / "a.zrm").string() + " is not a mod.",
         (dir_ / "drop" / "a.zrm").string() + " is not a mod: it holds no mod.json at its root\n"},
        {"a manifest without authors", drop("b.zrm", {{"mod.json", no_authors}}),
         (dir_ / "drop" / "b.zrm").string() + " is not a mod.",
         (dir_ / "drop" / "b.zrm").string() + " is not a mod: its mod.json: "},
        {"inside an archive", drop_archive("z.zip", {{"c.zrm", {{"mod.json", no_authors}}}}),
         "Invalid mod (c.zrm) in z.zip.", "Invalid mod (c.zrm) in z.zip: its mod.json: "},
    };
    for (const Case& c : cases) {
        // The capture spans the install alone, and it has to be ended before the next round starts
        // another.
        testing::internal::CaptureStdout();
        const ModInstallation got = install({c.file});
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got.errors, Errors{c.error}) << c.what;
        EXPECT_NE(console.find(c.console), std::string::npos) << c.what << ": " << console;
        if (c.console.back() != '\n') {
            EXPECT_NE(console.find("authors"), std::string::npos) << c.what << ": " << console;
        }
        std::vector<std::string> errors;
        zrvui::cancel_mod_installation(got, errors);
    }
}

// "\" separates folders, so an entry reaches a folder the user made.
TEST_F(ModInstallationTest, BackslashNamesReachAFolderOfTheModsFolder) {
    // The folder must exist first: the same entry written as "pack/a.zrm" is refused in the table
    // above, where there is no "pack" to write to.
    fs::create_directories(mods / "pack");
    const ModInstallation got = install({drop_archive("z.zip", {{"pack\\a.zrm", {{"mod.json", manifest("a")}}}})});
    EXPECT_EQ(got.errors, Errors{});
    ASSERT_EQ(got.mods.size(), 1u);
    EXPECT_EQ(got.mods[0].mod_path, mods / "pack" / "a.zrm");
    EXPECT_EQ(folder_files(), (Files{"pack", "pack/a.zrm.new"}));
}

TEST_F(ModInstallationTest, LibrariesGoWithTheFirstValidModOfTheArchive) {
    const Entries valid = {{"mod.json", manifest("m1")}}, valid2 = {{"mod.json", manifest("m2")}};
    // Only the library exists already: still asks.
    std::ofstream(mods / "a.offline.so") << "old";
    ModInstallation got = install({drop_archive("z.zip", {{"a.offline.zrm", valid}}, {{"a.offline.so", "elf"}})});
    EXPECT_EQ(got.errors, Errors{});
    ASSERT_EQ(got.mods.size(), 1u);
    EXPECT_EQ(got.mods[0].additional_files, std::vector<fs::path>{mods / "a.offline.so"});
    EXPECT_TRUE(got.mods[0].needs_overwrite_confirmation);
    std::vector<std::string> errors;
    zrvui::cancel_mod_installation(got, errors);
    // The cancel removed what was staged for the mod and for its library, and left the old library
    // in place.
    EXPECT_EQ(folder_files(), (Files{"a.offline.so"}));

    // The first package of this archive is malformed, so "d.so" goes to m1, the first one that
    // could be read, and m2 gets none.
    got = install({drop_archive("y.zip", {{"a.zrm", {{"mod.json", "{"}}}, {"b.zrm", valid}, {"c.zrm", valid2}},
                                {{"d.so", "elf"}})});
    EXPECT_EQ(got.errors, Errors{"Invalid mod (a.zrm) in y.zip."});
    ASSERT_EQ(ids(got), (Files{"m1", "m2"}));
    EXPECT_EQ(got.mods[0].additional_files, std::vector<fs::path>{mods / "d.so"});
    EXPECT_TRUE(got.mods[1].additional_files.empty());
}

// Links are written as nothing; an archive past the limits leaves nothing
// behind and says so in one line.
TEST_F(ModInstallationTest, LinksAndOversizedArchives) {
    const fs::path linked = dir_ / "drop" / "link.zip";
    {
        int err = 0;
        zip_t* z = zip_open(linked.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        // Static, because libzip reads a buffer source only when the archive is closed, and does
        // not copy it before.
        static const char target[] = "/etc/passwd";
        // The length leaves out the terminating zero, and the last argument of the source tells
        // libzip not to free the buffer.
        const zip_int64_t index = zip_file_add(z, "a.zrm", zip_source_buffer(z, target, sizeof target - 1, 0), 0);
        ASSERT_GE(index, 0);
        // For Unix entries the file mode sits in the upper 16 bits of the attributes: 0120777 is a
        // symbolic link (0120000) with permissions 0777, which shifted gives 0xA1FF0000.
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
        ASSERT_EQ(zip_close(z), 0);
    }
    // The entry is passed over as if it were absent, in spite of its ".zrm" name: the message is
    // not the "Invalid mod" one.
    EXPECT_EQ(install({linked}).errors, Errors{"No mods found in link.zip."});
    EXPECT_EQ(folder_files(), Files{});

    const Entries small = {{"mod.json", manifest("a")}};
    // The probe has the same content as the inner a.zrm, so its size tells how many bytes that
    // entry unpacks to.
    write_zip(dir_ / "probe.zip", small);
    const uint64_t size_a = fs::file_size(dir_ / "probe.zip");
    const fs::path one = drop_archive("one.zip", {{"a.zrm", small}});
    const fs::path two = drop_archive("two.zip", {{"a.zrm", small}, {"b.zrm", {{"mod.json", manifest("b")}}}});
    // One byte less than a.zrm needs, with 1 MiB for the other limit, so only the first can refuse
    // it.
    zrvui::set_install_limits_for_testing(size_a - 1, 1 << 20);
    EXPECT_EQ(install({one}).errors, Errors{"one.zip is too large to install."});
    EXPECT_EQ(folder_files(), Files{});
    // Now the first limit is ample and the second leaves 10 bytes after a.zrm, too few for b.zrm.
    // Nothing of a.zrm may stay behind, although it fits by itself.
    zrvui::set_install_limits_for_testing(1 << 20, size_a + 10);
    const ModInstallation got = install({two});
    EXPECT_EQ(got.errors, Errors{"two.zip is too large to install."});
    EXPECT_TRUE(got.mods.empty());
    EXPECT_EQ(folder_files(), Files{});
    zrvui::set_install_limits_for_testing(0, 0);
    // The same archive installs under the usual limits, so its refusal above was due to its size
    // alone.
    EXPECT_EQ(ids(install({two})), (Files{"a", "b"}));
}

TEST_F(ModInstallationTest, CommitsReplaceAndFailedRenamesPutTheOldFileBack) {
    std::ofstream(mods / "a.zrm") << "old";
    const fs::path package = drop("a.zrm", {{"mod.json", manifest("a")}});
    ModInstallation got = install({package});
    ASSERT_EQ(got.mods.size(), 1u);
    EXPECT_TRUE(got.mods[0].needs_overwrite_confirmation);
    std::vector<std::string> errors{"x"};
    zrvui::finish_mod_installation(got, errors);
    EXPECT_TRUE(errors.empty());
    // Compared byte for byte with the dropped package: the commit moves the file into place
    // unchanged.
    EXPECT_EQ(bytes(mods / "a.zrm"), bytes(package));
    EXPECT_EQ(folder_files(), (Files{"a.zrm"}));

    // The staged file vanished: the previous one is back.
    std::ofstream(mods / "a.zrm", std::ios::trunc) << "old";
    got = install({package});
    // Without the staged file the rename into place cannot succeed, which forces the way back.
    fs::remove(mods / "a.zrm.new");
    zrvui::finish_mod_installation(got, errors);
    EXPECT_EQ(errors, Errors{"Unable to rename a.zrm."});
    EXPECT_EQ(bytes(mods / "a.zrm"), "old");
    EXPECT_EQ(folder_files(), (Files{"a.zrm"}));

    // With no previous file, an old ".old" is not taken for a backup.
    fs::remove(mods / "a.zrm");
    // If this file were taken for the backup of a.zrm, the failed commit would rename it to a.zrm.
    // The listing below shows it untouched under its own name.
    std::ofstream(mods / "a.zrm.old") << "stray";
    got = install({package});
    fs::remove(mods / "a.zrm.new");
    zrvui::finish_mod_installation(got, errors);
    EXPECT_EQ(errors, Errors{"Unable to rename a.zrm."});
    EXPECT_EQ(folder_files(), (Files{"a.zrm.old"}));
}

}  // namespace
