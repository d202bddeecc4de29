/*
 * Checks how the runtime takes in, stores, reloads and drops a game's ROM, which game
 * registrations it accepts, and how it puts ROM bytes in order. The fixture registers one game for
 * the whole suite, whose hash is that of make_rom(kInternalName, 1), and gives each case an empty
 * data folder; an image with another fill or name is then a wrong version or a wrong game. A case
 * puts a file there, calls select_rom, check_all_stored_roms or load_stored_rom, and looks at the
 * answer and at the stored path. Registered games outlast a case, so a case that needs another
 * game uses an id of its own. Where file modes decide the result, the call runs in a child process
 * without root's rights, and the case gives the folder its modes back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "own_process.h"
#include "zrv/game.h"
#include "zrv/runtime.h"

namespace fs = std::filesystem;

namespace {

// Registered as the game's internal name and written into the header of its images. When the names
// differ, select_rom answers IncorrectRom; when the name fits but the hash doesn't,
// IncorrectVersion.
constexpr const char* kInternalName = "STEEL FIST TEST";

// A small big-endian cartridge image with a header name.
std::vector<uint8_t> make_rom(const char* name, uint8_t fill) {
    // The name goes to 0x20 and must fit in 32 bytes, as the fill pattern starts at 0x40 and would
    // overwrite the rest. The pattern adds fill to each byte, so images with different fills
    // differ in every byte from there on and share the header: at 0x40, fill 1 gives 0xC1 and fill
    // 2 gives 0xC2.
    std::vector<uint8_t> rom(0x2000);
    rom[0] = 0x80; rom[1] = 0x37; rom[2] = 0x12; rom[3] = 0x40;
    for (size_t i = 0; name[i] != '\0'; ++i) rom[0x20 + i] = uint8_t(name[i]);
    for (size_t i = 0x40; i < rom.size(); ++i) rom[i] = uint8_t(i * 7 + fill);
    return rom;
}

// Turns a big-endian image into another dump order. Kind 1 reverses each 4-byte word (80 37 12 40
// becomes 40 12 37 80), kind 2 swaps the bytes of each pair (37 80 40 12), and any other kind
// changes nothing. The size must be a multiple of 4, or the last round reaches past the end.
std::vector<uint8_t> reorder(std::vector<uint8_t> rom, int kind) {
    for (size_t i = 0; i < rom.size(); i += 4) {
        if (kind == 1) std::swap(rom[i], rom[i + 3]), std::swap(rom[i + 1], rom[i + 2]);
        if (kind == 2) std::swap(rom[i], rom[i + 1]), std::swap(rom[i + 2], rom[i + 3]);
    }
    return rom;
}

class Registry : public ::testing::Test {
protected:
    // Runs once, before the first case. The registration holds for the rest of the process, so
    // there is nothing to undo per case.
    static void SetUpTestSuite() {
        zrv::GameEntry game;
        game.rom_hash = zrv::rom_hash(make_rom(kInternalName, 1));
        game.internal_name = kInternalName;
        game.display_name = "Steel Fist Test";
        game.game_id = "sfs.test";
        game.mod_game_id = "sfs";
        zrv::register_game(game);
    }

    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. The folder is
        // removed first because a run that was cut short may have left files under the same id.
        dir_ = fs::temp_directory_path() / ("zrv_registry_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zrv::set_app_folder_path(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path put(const std::string& name, const std::vector<uint8_t>& data) {
        fs::path p = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when the path is returned. A file of the same name is replaced.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return p;
    }
    // Gives an empty vector if the file can't be opened, so a comparison with a real image fails
    // then.
    static std::vector<uint8_t> read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Both the runtime's data folder and the place for the input files of a case.
    fs::path dir_;
};

TEST_F(Registry, EveryByteOrderStoresTheSameBigEndianImage) {
    const auto rom = make_rom(kInternalName, 1);
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        // Without this, the file from the round before would satisfy the comparison even if this
        // round stored nothing.
        fs::remove(zrv::stored_rom_path("sfs.test"));
        auto path = put("in.rom", reorder(rom, kind));
        ASSERT_EQ(zrv::select_rom(path, "sfs.test"), zrv::RomValidationError::Good);
        EXPECT_EQ(read(zrv::stored_rom_path("sfs.test")), rom);
    }
}

TEST_F(Registry, RefusedImages) {
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    // Each image fails at a different check: no content, no ROM magic, the right name with a wrong
    // hash, a wrong name, and a good image for an id that isn't registered.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* game;
        zrv::RomValidationError expected;
    } cases[] = {
        {"empty file", {}, "sfs.test", zrv::RomValidationError::FailedToOpen},
        {"text file", text, "sfs.test", zrv::RomValidationError::NotARom},
        {"other version", make_rom(kInternalName, 2), "sfs.test", zrv::RomValidationError::IncorrectVersion},
        {"other game", make_rom("ANOTHER GAME", 1), "sfs.test", zrv::RomValidationError::IncorrectRom},
        {"unknown game id", make_rom(kInternalName, 1), "nope", zrv::RomValidationError::OtherError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = put("in.rom", c.data);
        EXPECT_EQ(zrv::select_rom(path, c.game), c.expected);
        // A refused image must leave nothing behind under the stored path.
        EXPECT_FALSE(fs::exists(zrv::stored_rom_path("sfs.test")));
    }
    EXPECT_EQ(zrv::select_rom(dir_ / "missing.rom", "sfs.test"), zrv::RomValidationError::FailedToOpen);
}

// Runs fn in a child process without root's rights (so that file modes
// count) and gives its exit status.
template <typename Fn>
int unprivileged(Fn fn) {
    pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. The statuses 99 here and 100 below keep a failed setup or a crash from looking
        // like the 0 that the callers expect.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // Leaves without the exit handlers and buffered output inherited from the parent, which
        // would otherwise run or appear twice. Test failures recorded in the child are lost with
        // it, so fn has to put its verdict into the returned status.
        _exit(fn());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Files that are no regular, readable cartridge file get their answer at
// once: no read of a folder, no wait on a pipe, no 1 GiB allocation.
TEST_F(Registry, FilesThatCanNotBeReadAsARom) {
    const auto rom = make_rom(kInternalName, 1);
    fs::create_directories(dir_ / "folder");
    // No process opens this pipe for writing, so a plain open for reading would block the test.
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    put("empty", {});
    {
        // The first 4096 bytes are those of a good image, magic included, so the size alone can be
        // the ground for refusal. The limit plus 4 is 268435460 bytes, the number in the expected
        // reason, and still a multiple of 4.
        auto big = rom;
        big.resize(4096);
        auto path = put("huge", big);
        fs::resize_file(path, zrv::kMaxRomFileSize + 4);  // sparse: costs no disk
    }
    put("unreadable", rom);
    fs::permissions(dir_ / "unreadable", fs::perms::none);
    // Lets the unprivileged child pass through the folder, so that the refusal comes from the
    // file's own mode.
    fs::permissions(dir_, fs::perms::all);
    struct Case {
        const char* file;
        zrv::RomValidationError expected;
        const char* reason;
    } cases[] = {
        {"folder", zrv::RomValidationError::FailedToOpen, "it is a folder, not a file"},
        {"pipe", zrv::RomValidationError::FailedToOpen, "it is not a regular file (a pipe, socket or device)"},
        {"empty", zrv::RomValidationError::FailedToOpen, "the file is empty"},
        {"missing", zrv::RomValidationError::FailedToOpen, "No such file or directory"},
        {"huge", zrv::RomValidationError::NotARom, "the file has 268435460 bytes, more than any cartridge image (256 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string reason;
        EXPECT_EQ(zrv::select_rom(dir_ / c.file, "sfs.test", &reason), c.expected);
        EXPECT_EQ(reason, c.reason);
    }
    const fs::path unreadable = dir_ / "unreadable";
    // Root could read the file in spite of its mode, hence the child process.
    EXPECT_EQ(unprivileged([&] {
                  std::string reason;
                  auto result = zrv::select_rom(unreadable, "sfs.test", &reason);
                  return result == zrv::RomValidationError::FailedToOpen && reason == "Permission denied" ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(zrv::stored_rom_path("sfs.test")));
}

// A stored ROM that can't be read counts as absent and stays; one that
// doesn't match but can't be removed stays too, with a line, and the check
// goes on. In a process of its own, where no earlier case made the ROM valid.
TEST_F(Registry, StoredRomsThatCanNotBeReadOrRemoved) {
    zrvtest::in_own_process([&] {
        // A folder in the place of the stored file: it can be neither read as a ROM nor taken for
        // a damaged one and deleted.
        fs::create_directories(zrv::stored_rom_path("sfs.test"));
        zrv::check_all_stored_roms();
        EXPECT_FALSE(zrv::is_rom_valid("sfs.test"));
        EXPECT_FALSE(zrv::load_stored_rom("sfs.test"));
        EXPECT_TRUE(fs::is_directory(zrv::stored_rom_path("sfs.test")));
        // Removes the empty folder, so that the next file can take its name.
        fs::remove(zrv::stored_rom_path("sfs.test"));

        put("sfs.test.z64", make_rom(kInternalName, 9));
        // Deleting a file needs write permission on its folder, not on the file. The folder loses
        // that permission while the file below gets all of its own, so the child can read the
        // image and see the mismatch, and only the removal fails.
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
        fs::permissions(zrv::stored_rom_path("sfs.test"), fs::perms::all);
        const int status = unprivileged([] {
            testing::internal::CaptureStderr();
            zrv::check_all_stored_roms();
            const bool loaded = zrv::load_stored_rom("sfs.test");
            const std::string err = testing::internal::GetCapturedStderr();
            const bool told = err.find("doesn't match the game and couldn't be removed: Permission denied") !=
                              std::string::npos;
            return !zrv::is_rom_valid("sfs.test") && !loaded && told ? 0 : 1;
        });
        // Without write permission on the folder, an owner who isn't root couldn't clear it
        // afterwards.
        fs::permissions(dir_, fs::perms::all);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(fs::exists(zrv::stored_rom_path("sfs.test")));
    });
}

// A good ROM that can't be stored (a data folder without write rights) is
// no success, and the line names the file and the reason.
TEST_F(Registry, AStoreThatFailsSaysWhy) {
    // Written while the folder still allows it; from the next step on, only reading is possible.
    const fs::path in = put("in.rom", make_rom(kInternalName, 1));
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const std::string expected =
        "Failed to write the stored ROM " + zrv::stored_rom_path("sfs.test").string() + ": Permission denied\n";
    const int status = unprivileged([&] {
        testing::internal::CaptureStderr();
        const zrv::RomValidationError result = zrv::select_rom(in, "sfs.test");
        const std::string err = testing::internal::GetCapturedStderr();
        // Compares the whole output, so a second line would fail the case as well as a wrong one.
        return result == zrv::RomValidationError::OtherError && err == expected ? 0 : 1;
    });
    fs::permissions(dir_, fs::perms::all);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(zrv::stored_rom_path("sfs.test")));
}

// A build without the ROM digest can't check: it leaves the stored ROM that
// another build imported and never uses it. The program says why (it knows
// what to do about it); the runtime adds no line of its own.
TEST_F(Registry, GameWithoutARomHashLeavesTheStoredRomAlone) {
    zrv::GameEntry game;
    game.display_name = "Unhashed";
    game.game_id = "sfs.unhashed";
    zrv::register_game(game);
    put("sfs.unhashed.z64", make_rom(kInternalName, 1));
    // The capture spans both the check and the load, as neither may print anything.
    testing::internal::CaptureStderr();
    zrv::check_all_stored_roms();
    EXPECT_FALSE(zrv::load_stored_rom("sfs.unhashed"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(zrv::is_rom_valid("sfs.unhashed"));
    EXPECT_TRUE(fs::exists(zrv::stored_rom_path("sfs.unhashed")));
    EXPECT_EQ(err, "");
}

TEST_F(Registry, UnalignedImageIsPaddedBeforeHashing) {
    auto rom = make_rom(kInternalName, 1);
    auto cut = rom;
    // Leaves 8189 bytes, 2047 full words and one byte. The three bytes cut off weren't all zero,
    // so the padded image has another hash than the registered one and counts as a wrong version
    // of sfs.test.
    cut.resize(rom.size() - 3);  // last word now partial: 1 byte
    auto padded = cut;
    padded.resize(rom.size(), 0);
    EXPECT_EQ(zrv::select_rom(put("in.rom", cut), "sfs.test"), zrv::RomValidationError::IncorrectVersion);

    zrv::GameEntry game;
    // The same input is good for a game registered with the hash of the padded image, and the
    // stored file has to contain the padding too.
    game.rom_hash = zrv::rom_hash(padded);
    game.internal_name = kInternalName;
    game.display_name = "Padded";
    game.game_id = "sfs.padded";
    zrv::register_game(game);
    EXPECT_EQ(zrv::select_rom(put("in.rom", cut), "sfs.padded"), zrv::RomValidationError::Good);
    EXPECT_EQ(read(zrv::stored_rom_path("sfs.padded")), padded);
}

TEST_F(Registry, DamagedStoredRomIsDeletedAtStartAndAtLoad) {
    auto bad = make_rom(kInternalName, 9);
    put("sfs.test.z64", bad);
    zrv::check_all_stored_roms();
    EXPECT_FALSE(zrv::is_rom_valid("sfs.test"));
    EXPECT_FALSE(fs::exists(zrv::stored_rom_path("sfs.test")));

    // The check has deleted the first file, so the bad image is put back to show that loading
    // alone deletes it as well.
    put("sfs.test.z64", bad);
    EXPECT_FALSE(zrv::load_stored_rom("sfs.test"));
    EXPECT_FALSE(fs::exists(zrv::stored_rom_path("sfs.test")));

    auto good = make_rom(kInternalName, 1);
    put("sfs.test.z64", good);
    ASSERT_TRUE(zrv::load_stored_rom("sfs.test"));
    // The form with both end iterators compares the lengths too, so extra bytes at the end of the
    // loaded ROM would be noticed.
    EXPECT_TRUE(std::equal(good.begin(), good.end(), zrv::get_rom().begin(), zrv::get_rom().end()));
    zrv::check_all_stored_roms();
    EXPECT_TRUE(zrv::is_rom_valid("sfs.test"));
}

TEST_F(Registry, SecondRegistrationUnderAnIdKeepsTheFirst) {
    zrv::GameEntry again;
    again.display_name = "Impostor";
    again.game_id = "sfs.test";
    zrv::register_game(again);
    // Stops here if the game is gone, as the next line follows the pointer.
    ASSERT_NE(zrv::find_game("sfs.test"), nullptr);
    EXPECT_EQ(zrv::find_game("sfs.test")->display_name, "Steel Fist Test");
}

TEST_F(Registry, GameIdsThatAreNotOnePlainFileNameAreRefused) {
    // The id becomes part of a file name in the data folder (sfs.test is stored as sfs.test.z64),
    // so separators, a drive colon and the dot names could lead out of it.
    for (const char* id : {"", ".", "..", "../evil", "a/b", "a\\b", "c:x"}) {
        SCOPED_TRACE(id);
        zrv::GameEntry game;
        game.display_name = "Bad";
        game.game_id = id;
        testing::internal::CaptureStderr();
        zrv::register_game(game);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("was refused"), std::string::npos);
        EXPECT_EQ(zrv::find_game(id), nullptr);
    }
    zrv::GameEntry nul;
    nul.display_name = "Bad";
    // The explicit length keeps the zero byte and the b; built from the literal alone, the string
    // would end after the a and be a valid id.
    nul.game_id = std::string("a\0b", 3);
    testing::internal::CaptureStderr();
    zrv::register_game(nul);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(zrv::find_game(nul.game_id), nullptr);
}

TEST(RegistryDeath, EmptyDisplayNameIsFatal) {
    // The id is set, which leaves the empty display name as the only ground to exit. The exit
    // happens in the child, so this test program goes on.
    EXPECT_EXIT(
        {
            zrv::GameEntry game;
            game.game_id = "nameless";
            zrv::register_game(game);
        },
        testing::ExitedWithCode(1),
        "Game display name was not set.\nExiting with exit status '1'. Function register_game, at file .*registry.cpp:[0-9]+");
}

}  // namespace

namespace {

TEST(RomByteOrder, FixMatchesTheByteRuleAtEveryLength) {
    // The lengths are multiples of 4, some on a 16-byte boundary and some not, so a loop over wide
    // blocks and the words left after it would both be checked.
    for (size_t size : {4u, 12u, 16u, 20u, 36u, 4096u + 8u}) {
        std::vector<uint8_t> src(size);
        for (size_t i = 0; i < size; ++i) src[i] = uint8_t(i + 1);
        // Within a word, index ^ 3 pairs 0 with 3 and 1 with 2, a full reversal; index ^ 1 pairs 0
        // with 1 and 2 with 3.
        for (auto [order, x] : {std::pair{zrv::RomByteOrder::LittleEndian, 3u}, std::pair{zrv::RomByteOrder::ByteSwapped, 1u}}) {
            auto fixed = src;
            zrv::fix_byte_order(fixed, order);
            for (size_t i = 0; i < size; ++i) ASSERT_EQ(fixed[i], src[i ^ x]) << size << " " << i;
            // Starts from the unfixed bytes again, since a second fix would undo the first. The
            // combined call must give the same hash as fixing and hashing in two steps.
            auto again = src;
            EXPECT_EQ(zrv::fix_byte_order_and_hash(again, order), zrv::rom_hash(fixed));
        }
    }
}

}  // namespace
