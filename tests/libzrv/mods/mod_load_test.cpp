// Loading mods at game start over real packages: zips written here with a
// manifest, a symbol file from the recompiler's writer, MIPS code assembled
// at build time and BPS patches; the game is a synthetic function table of
// native stand-ins over a ROM holding the same functions in MIPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "guestmem/guest_memory.h"
#include "mips_recomp/instruction.h"
#include "mips_recomp/mod_symbols.h"
#include "platform/memory.h"
#include "../fixtures/guest_memory_fixture.h"
#include "bps_writer.h"
#include "mod_code_fixture.h"
#include "zip_fixture.h"
#include "zrv/forms.h"
#include "zrv/mods/bps.h"
#include "zrv/mods/exports.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mod_context.h"
#include "zrv/overlays.h"

// The game's functions (their MIPS form is mips/game.s).
ZRV_FUNC void test_game_add(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4 + ctx->r5))); }
// The shift is done on uint32_t, where overflow wraps without undefined behaviour, and the result
// is then sign-extended as a 32-bit MIPS result would be.
ZRV_FUNC void test_game_double(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4) << 1)); }
// Reads a fixed guest word, so a start hook that stores to the same address changes what this
// function returns.
ZRV_FUNC void test_game_load(uint8_t* rdram, zrv_context* ctx) { ctx->r2 = zrv::mem_w(rdram, 0x80100000u); }
ZRV_FUNC void test_game_negate(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(-int32_t(ctx->r4)); }
// Its table entry carries an extra true, and the hook tests expect a function marked this way to
// be refused as not hookable.
ZRV_FUNC void test_game_host(uint8_t*, zrv_context* ctx) { ctx->r2 = 0; }
ZRV_FUNC void test_game_triple(uint8_t*, zrv_context* ctx) { ctx->r2 = int64_t(int32_t(uint32_t(ctx->r4) * 3)); }
// Two short neighbours for the entry jump.
ZRV_FUNC void test_short_one(uint8_t*, zrv_context* ctx) { ctx->r2 = 1; }
// Stays unpatched while its neighbour gets an entry jump, and so shows whether the jump spilled
// over.
ZRV_FUNC void test_short_two(uint8_t*, zrv_context* ctx) { ctx->r2 = 2; }
ZRV_FUNC void test_short_target(uint8_t*, zrv_context* ctx) { ctx->r2 = 3; }

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;
using test::Bytes;
using test::ModCode;
using test::kModRam;
using test::read_file;
using test::text_of;
using test::bps_one_byte;

// Guest address at which load() has the first mod placed; later mods follow it.
constexpr uint32_t kLoad = 0x81000000u;
// Each address is the section's RAM address plus the function's offset in the table below, for
// example kDouble = 0x80001000 + 0x10. The three places must be changed together with the
// assembled code.
constexpr uint32_t kAdd = 0x80001000u, kDouble = 0x80001010u, kLoadFn = 0x80001020u, kNegate = 0x80001030u,
                   kHost = 0x80001040u, kTriple = 0x80002000u;

// Each entry holds the native function, its offset within the section and its size in bytes.
// test_game_load has 16 bytes, which is why the regeneration test expects four instruction words
// for it.
overlays::FuncEntry g_section0[] = {
    {test_game_add, 0x00, 8},    {test_game_double, 0x10, 8}, {test_game_load, 0x20, 16},
    {test_game_negate, 0x30, 8}, {test_game_host, 0x40, 8, true},
};
overlays::FuncEntry g_section1[] = {{test_game_triple, 0x00, 12}};
// Each row starts with the section's ROM address, RAM address and size. Mods name a game function
// by the ROM address of its section plus the function's RAM address.
overlays::SectionTableEntry g_sections[] = {
    {0x1000, 0x80001000, 0x100, g_section0, std::size(g_section0), nullptr, 0, 0, 0},
    {0x2000, 0x80002000, 0x100, g_section1, std::size(g_section1), nullptr, 0, 1, 0},
};

// The game's ROM: the assembled code at 0x1000 (section 1 follows at 0x2000).
Bytes make_rom() {
    // What the code does not cover stays zero. The patch tests depend on this: they change the
    // byte at 0x20, below the code, from 0 to 0xAB.
    Bytes rom(0x4000, 0);
    const Bytes code = read_file(ZRV_TEST_GAME_CODE);
    std::copy(code.begin(), code.end(), rom.begin() + 0x1000);
    return rom;
}

// Sixteen bytes cover the whole 12-byte entry jump, so comparing two copies tells whether a
// function is patched or restored.
std::array<uint8_t, 16> first_bytes(zrv_func_t* f) {
    std::array<uint8_t, 16> out;
    std::memcpy(out.data(), reinterpret_cast<const void*>(f), 16);
    return out;
}

// The extra text goes in just before the closing brace, so it must begin with a comma to keep the
// JSON valid.
std::string manifest(const std::string& id, const std::string& version = "1.0.0", const std::string& extra = "") {
    return R"({"game_id": "synth", "id": ")" + id + R"(", "display_name": "Mod )" + id + R"(", "version": ")" +
           version + R"(", "authors": ["me"], "minimum_zrv_version": "0.1.0")" + extra + "}";
}

class ModLoad : public test::PackageFolder {
protected:
    // These registrations go into process-wide tables and are made once for the suite. The project
    // version 1.0.0 lies above the 0.1.0 that the manifests ask for as a minimum.
    static void SetUpTestSuite() {
        set_project_version({1, 0, 0, ""});
        MipsRecomp::disable_rabbitizer_pseudos();  // as the program does
        overlays::register_overlays(g_sections, 2, 2, nullptr, 0);
        register_hook_exports();
        register_config_exports();
    }
    void SetUp() override {
        PackageFolder::SetUp();
        overlays::init_overlays();
        // A ROM patch replaces the global ROM contents, so each test starts from a newly built
        // one.
        set_rom_contents(make_rom());
        context_.register_game("synth");
        context_.set_mod_config_directory(dir_ / "mod_config");
        game_.mod_game_id = "synth";
    }
    void TearDown() override {
        // Mods patch the entries of native functions that the whole process shares. Unloading
        // first puts those entries back for the next test, before the base class tears down its
        // part.
        context_.unload_mods();
        PackageFolder::TearDown();
    }

    // Tests that loop over cases write under the same file name again, so that the package of the
    // last round is replaced.
    void add_mod(const std::string& file, std::map<std::string, std::string> entries) {
        write_zip(dir_ / file, entries);
    }
    // Opens the folder, enables the given mods and loads them.
    std::vector<ModLoadErrorDetails> load(const std::vector<std::string>& enabled, std::string* out = nullptr) {
        // Scanning and loading may print. The output is captured to keep the test log readable and
        // is handed to the caller only when out is given.
        testing::internal::CaptureStdout();
        context_.scan_mod_folder(dir_);
        for (const std::string& id : enabled) context_.enable_mod(id, true, false);
        auto result = context_.load_mods(game_, "", memory_.rdram(), int32_t(kLoad), used_);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out != nullptr) *out = printed;
        return result;
    }
    // Enters through the native function's own address, so an entry jump takes effect just as it
    // would in the game. Arguments are sign-extended, r29 gives recompiled code a stack below
    // 0x80200000, and the result is the low 32 bits of r2.
    int32_t call(zrv_func_t* f, uint32_t a0, uint32_t a1 = 0) {
        zrv_context ctx{};
        ctx.r4 = int64_t(int32_t(a0));
        ctx.r5 = int64_t(int32_t(a1));
        ctx.r29 = int64_t(int32_t(0x80200000u));
        f(memory_.rdram(), &ctx);
        return int32_t(ctx.r2);
    }
    uint8_t* rdram() { return memory_.rdram(); }

    zrv::test::GuestMemory memory_;
    ModContext context_;
    GameEntry game_;
    // Receives how much guest memory the loaded mods take up, padding included.
    uint32_t used_ = 0;
};

// Writes one line per record as "mod|error|parameter". A load without errors gives an empty
// string, so one comparison checks the number, order and contents of the records.
std::string describe(const std::vector<ModLoadErrorDetails>& records) {
    std::string out;
    for (const auto& r : records) out += r.mod_id + "|" + error_to_string(r.error) + "|" + r.error_param + "\n";
    return out;
}

TEST_F(ModLoad, CodeIsPlacedOneModAfterAnotherWithItsDataRelocated) {
    // jr ra; nop, then data.
    Bytes a = {0x03, 0xE0, 0x00, 0x08, 0, 0, 0, 0};
    // The data bytes run from 9 to 100, none of them zero and no two alike, so a shifted or
    // cleared byte would show in the comparison.
    for (size_t i = a.size(); i < 100; ++i) a.push_back(uint8_t(i + 1));
    ModCode first(a, 4);
    first.function(0, 8);
    // The second holds a word that points at its own start.
    ModCode second(Bytes{0x03, 0xE0, 0x00, 0x08, 0, 0, 0, 0, 0x80, 0xF0, 0x00, 0x00});
    second.function(0, 8);
    // Marks the word at offset 8 for relocation. Once loaded it must hold the second mod's real
    // start instead of the address it was built with.
    second.data_word(8);
    auto files = first.files();
    files["mod.json"] = manifest("place_a");
    add_mod("a.zrm", files);
    files = second.files();
    files["mod.json"] = manifest("place_b");
    add_mod("b.zrm", files);
    // Fills the area behind the first mod's 100 bytes. Bytes 100 to 103 must then read 0 because
    // the loader cleared them, while byte 104 keeps 0xEE, which shows where the clearing stops.
    for (uint32_t i = 0; i < 8; ++i) mem_bu(rdram(), kLoad + 100 + i) = 0xEE;

    ASSERT_EQ(describe(load({"place_a", "place_b"})), "");
    // The first mod takes 100 + 4 = 104 bytes, rounded up to 112, and the second takes 12, rounded
    // up to 16. Each is followed by 1024 bytes, so the second starts at 112 + 1024 = 1136.
    EXPECT_EQ(used_, 112u + 1024 + 16 + 1024);
    for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(mem_bu(rdram(), kLoad + i), a[i]) << i;
    for (uint32_t i = 100; i < 104; ++i) EXPECT_EQ(mem_bu(rdram(), kLoad + i), 0) << i;
    EXPECT_EQ(mem_bu(rdram(), kLoad + 104), 0xEE);
    EXPECT_EQ(uint32_t(mem_w(rdram(), kLoad + 1136)), 0x03E00008u);
    EXPECT_EQ(uint32_t(mem_w(rdram(), kLoad + 1136 + 8)), kLoad + 1136);
    EXPECT_EQ(context_.active_game_index(), 0);
}

TEST_F(ModLoad, OnlyOneRomPatchAndItReplacesTheRom) {
    const Bytes patch = bps_one_byte(make_rom(), 0x20, 0xAB);
    for (const char* id : {"p1", "p2", "p3"}) {
        add_mod(std::string(id) + ".zrm", {{"mod.json", manifest(id)}, {"patch.bps", text_of(patch)}});
    }
    // The first patch in the order claims the ROM, and both later ones are reported against p1.
    // Since the load failed as a whole, not even p1's patch is applied: the byte stays 0 and no
    // game becomes active.
    EXPECT_EQ(describe(load({"p1", "p2", "p3"})),
              "p2|ROM patch mod conflict|conflicts with Mod p1\np3|ROM patch mod conflict|conflicts with Mod p1\n");
    EXPECT_EQ(get_rom()[0x20], 0);
    EXPECT_EQ(context_.active_game_index(), -1);

    context_.clear_mods();
    fs::remove(dir_ / "p2.zrm");
    fs::remove(dir_ / "p3.zrm");
    EXPECT_EQ(describe(load({"p1"})), "");
    EXPECT_EQ(get_rom()[0x20], 0xAB);
    EXPECT_EQ(get_rom().size(), 0x4000u);
    context_.unload_mods();

    // A patch for a ROM of another size.
    set_rom_contents(make_rom());
    context_.clear_mods();
    fs::remove(dir_ / "p1.zrm");
    // The patch is made for a ROM of 0x3000 bytes while the current one has 0x4000. It must be
    // refused with the ROM left as it was.
    add_mod("p4.zrm", {{"mod.json", manifest("p4")}, {"patch.bps", text_of(bps_one_byte(Bytes(0x3000), 0x20, 0xAB))}});
    EXPECT_EQ(describe(load({"p4"})), "p4|Invalid ROM patch|\n");
    EXPECT_EQ(get_rom()[0x20], 0);
}

TEST_F(ModLoad, DependenciesAreCheckedByNumber) {
    add_mod("core.zrm", {{"mod.json", manifest("core", "1.9.9")}});
    add_mod("needs_new.zrm", {{"mod.json", manifest("needs_new", "1.0.0", R"(, "dependencies": ["core:2.0.0"])")}});
    // Two absent mods are named here, but only the required "gone" produces a record; the optional
    // "maybe" does not.
    add_mod("needs_gone.zrm", {{"mod.json", manifest("needs_gone", "1.0.0", R"(, "dependencies": ["gone:1.0.0"], "optional_dependencies": ["maybe:1.0.0"])")}});
    EXPECT_EQ(describe(load({"core", "needs_new", "needs_gone"})),
              "needs_gone|Missing dependency|gone\n"
              "needs_new|Wrong dependency version|requires mod \"core\" 2.0.0, got 1.9.9\n");

    context_.clear_mods();
    fs::remove(dir_ / "needs_gone.zrm");
    // Compared as text, "1.10.0" would sort before "1.2.0" and fail. Compared by number, 10 is
    // greater than 2 and the dependency is met.
    add_mod("core.zrm", {{"mod.json", manifest("core", "1.10.0")}});
    add_mod("needs_new.zrm", {{"mod.json", manifest("needs_new", "1.0.0", R"(, "dependencies": ["core:1.2.0"])")}});
    EXPECT_EQ(describe(load({"needs_new"})), "");  // core loads as an auto-enabled dependency
}

TEST_F(ModLoad, OfflinePackagesUseTheLibraryBesideThemOthersAreRecompiled) {
    ModCode code = ModCode::hooks();
    // The three outcomes of game_add(3, 4) can be told apart: 304 from the native library, 12 from
    // the recompiled code and 7 from the untouched game function.
    const size_t f = code.function(0x60, 8, "native_add");
    code.replace(f, 0x1000, kAdd);
    auto files = code.files();
    struct Case {
        std::string package;
        const char* library;
        int32_t result;    // of game_add(3, 4) after the load
        std::string error;  // the record, with the library path for "@"
    };
    // The suffix is matched with its case, so "Foo.Offline.zrm" is recompiled even though a
    // library lies beside it. The last three cases fail on a library without an API version, with
    // version 2, or absent, and leave the game function at 7.
    const Case cases[] = {
        {"Foo.offline.zrm", ZRV_TEST_NATIVE_MOD, 304, ""},
        {"Foo.Offline.zrm", ZRV_TEST_NATIVE_MOD, 12, ""},  // recompiled: a0 * 4
        {"Foo.zrm", ZRV_TEST_NATIVE_MOD, 12, ""},
        {"Foo.offline.zrm", ZRV_TEST_NATIVE_MOD_UNVERSIONED, 7,
         "foo|Failed to load mod code|Mod DLL does not specify an API version:@\n"},
        {"Foo.offline.zrm", ZRV_TEST_NATIVE_MOD_V2, 7, "foo|Failed to load mod code|Mod DLL has an unsupported API version:@:2\n"},
        {"Foo.offline.zrm", nullptr, 7, "foo|Failed to load mod code|Failed to load offline mod library:@\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package + " " + (c.library ? c.library : "no library"));
        // The folder is emptied each round, since a library left from the last case would be
        // picked up by the one that expects none.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        files["mod.json"] = manifest("foo");
        add_mod(c.package, files);
        // replace_extension changes only the last extension, so "Foo.offline.zrm" becomes
        // "Foo.offline.so".
        const fs::path library = (dir_ / c.package).replace_extension(".so");
        if (c.library != nullptr) fs::copy_file(c.library, library);
        context_.clear_mods();
        std::string expected = c.error;
        // The temporary path is known only at run time, so the expected text carries "@" in its
        // place.
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, library.string());
        EXPECT_EQ(describe(load({"foo"})), expected);
        EXPECT_EQ(call(test_game_add, 3, 4), c.result);
        context_.unload_mods();
        EXPECT_EQ(call(test_game_add, 3, 4), 7);
    }
}

TEST_F(ModLoad, ReplacementsJumpFromTheEntryAndConflictsPutEverythingBack) {
    // Taken before any mod is loaded, as the reference for checking that a failed load restores
    // the entries byte for byte.
    const auto before_double = first_bytes(test_game_double);
    const auto before_negate = first_bytes(test_game_negate);
    ModCode a = ModCode::hooks();
    // The object of a chained call is evaluated before the arguments that follow, so the function
    // at 0x60 is added first and gets index 0, and the one at 0x70 gets index 1. The loop further
    // down looks the handles up by these indices.
    a.replace(a.function(0x60, 8), 0x1000, kDouble).replace(a.function(0x70, 8), 0x1000, kNegate);
    auto files = a.files();
    files["mod.json"] = manifest("first");
    add_mod("a.zrm", files);

    std::string printed;
    ASSERT_EQ(describe(load({"first"})), "");
    EXPECT_EQ(call(test_game_double, 5), 20);
    EXPECT_EQ(call(test_game_negate, 5), 99);
    ModCodeHandle& code = *context_.opened_mod(0).code_handle;
    // Checks the layout of the entry jump: two opening bytes, the eight-byte address of the mod's
    // function at offset 2, and two closing bytes at 10 and 11, 12 bytes in all.
    for (auto [target, index] : {std::pair<zrv_func_t*, int>{test_game_double, 0}, std::pair<zrv_func_t*, int>{test_game_negate, 1}}) {
        const auto bytes = first_bytes(target);
        const uint64_t entry = reinterpret_cast<uint64_t>(std::get<zrv_func_t*>(code.get_function_handle(index)));
        uint64_t written = 0;
        std::memcpy(&written, bytes.data() + 2, 8);
        EXPECT_EQ(bytes[0], 0x48);
        EXPECT_EQ(bytes[1], 0xB8);
        EXPECT_EQ(written, entry);
        EXPECT_EQ(bytes[10], 0xFF);
        EXPECT_EQ(bytes[11], 0xE0);
    }
    // Loading again without unloading is not an error: it prints a message and returns no records.
    // A separate counter is passed so that used_ keeps the value from the real load.
    uint32_t again = 0;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(context_.load_mods(game_, "", rdram(), int32_t(kLoad), again).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mods already loaded!\n");
    context_.unload_mods();

    // A second mod that replaces the same function: nothing stays replaced.
    ModCode b = ModCode::hooks();
    b.replace(b.function(0x70, 8), 0x1000, kDouble);
    files = b.files();
    files["mod.json"] = manifest("second");
    add_mod("b.zrm", files);
    // "first" is loaded ahead of the conflict and has two functions to replace. The failure of
    // "second" must undo both of them, including test_game_negate, over which there is no
    // conflict.
    EXPECT_EQ(describe(load({"first", "second"})), "second|Failed to load mod code|Conflicts with other mod:first\n");
    EXPECT_EQ(first_bytes(test_game_double), before_double);
    EXPECT_EQ(first_bytes(test_game_negate), before_negate);
    EXPECT_EQ(call(test_game_double, 5), 10);
    EXPECT_EQ(context_.patched_function_count(), 0u);
}

TEST_F(ModLoad, LinkingFailuresNameThePlace) {
    struct Case {
        uint32_t section_rom, vram;
        std::string record;
    };
    // 0x80001004 lies inside test_game_add but is not its start, and only exact starts count. The
    // second case names a section the table does not have. Both messages repeat the numbers as the
    // mod gave them.
    const Case cases[] = {
        {0x1000, 0x80001004, "bad|Failed to load mod code|Function to be replaced does not exist:section: 0x1000 func: 0x80001004\n"},
        {0x3000, 0x00000400, "bad|Failed to load mod code|Function to be replaced does not exist:section: 0x3000 func: 0x00000400\n"},
    };
    for (const Case& c : cases) {
        ModCode m = ModCode::hooks();
        m.replace(m.function(0x60, 8), c.section_rom, c.vram);
        auto files = m.files();
        files["mod.json"] = manifest("bad");
        add_mod("bad.zrm", files);
        context_.clear_mods();
        EXPECT_EQ(describe(load({"bad"})), c.record);
    }
}

TEST_F(ModLoad, HookedFunctionsAreRecompiledWithTheirHookCalls) {
    const auto before_add = first_bytes(test_game_add);
    ModCode m = ModCode::hooks();
    m.import_return_value();
    // The last argument chooses the place: false puts the hook at the start of the function, true
    // at its return. One mod function runs before test_game_load, the other after test_game_add.
    m.hook(m.function(0x00, 0x14), 0x1000, kLoadFn, false).hook(m.function(0x20, 0x24), 0x1000, kAdd, true);
    auto files = m.files();
    files["mod.json"] = manifest("hooker");
    add_mod("h.zrm", files);
    // Without the hook test_game_load would return this 1. The 7 expected below therefore shows
    // that the hook ran before the function's body read the word.
    mem_w(rdram(), 0x80100000u) = 1;

    ASSERT_EQ(describe(load({"hooker"})), "");
    EXPECT_TRUE(context_.has_regenerated_code());
    EXPECT_EQ(call(test_game_load, 0), 7);  // the start hook stored 7 first
    EXPECT_EQ(call(test_game_add, 20, 22), 42);
    EXPECT_EQ(mem_w(rdram(), 0x80100004u), 42);  // read through the return-value export
    EXPECT_NE(first_bytes(test_game_add), before_add);

    // Unloading puts the entry back before the recompiled code goes.
    context_.unload_mods();
    EXPECT_FALSE(context_.has_regenerated_code());
    EXPECT_EQ(first_bytes(test_game_add), before_add);
    // Cleared so that a return hook still active after the unload would leave 3 here.
    mem_w(rdram(), 0x80100004u) = 0;
    EXPECT_EQ(call(test_game_add, 1, 2), 3);
    EXPECT_EQ(mem_w(rdram(), 0x80100004u), 0);
}

TEST_F(ModLoad, HooksOnOnePlaceShareTheirSlot) {
    for (const char* id : {"one", "two"}) {
        ModCode m = ModCode::hooks();
        // This mod function serves as a counter: each run adds 1 to the guest word at 0x80100008,
        // which both mods share.
        const size_t counter = m.function(0x80, 0x14);
        m.hook(counter, 0x1000, kAdd, false);
        if (std::string(id) == "one") m.hook(counter, 0x1000, kAdd, true);
        auto files = m.files();
        files["mod.json"] = manifest(id);
        add_mod(std::string(id) + ".zrm", files);
    }
    mem_w(rdram(), 0x80100008u) = 0;
    ASSERT_EQ(describe(load({"one", "two"})), "");
    // Three hooks need two slots, one for the start of test_game_add and one for its return. The
    // two mods' start hooks share the first.
    EXPECT_EQ(context_.hook_slot_count(), 2u);
    EXPECT_EQ(call(test_game_add, 1, 1), 2);
    EXPECT_EQ(mem_w(rdram(), 0x80100008u), 3);  // two at the start, one at the return
}

TEST_F(ModLoad, HooksThatCanNotBeRecompiledFailTheLoad) {
    struct Case {
        uint32_t vram;
        std::string record;
    };
    // The first address is not the start of a function. The second is one, but its table entry
    // marks it as not hookable, which gives a different message.
    const Case cases[] = {
        {0x80001004, "hooker|Failed to load mod code|Function to be hooked does not exist:section: 0x1000 func: 0x80001004\n"},
        {kHost, "hooker|Failed to load mod code|Function is not hookable:section: 0x1000 func: 0x80001040\n"},
    };
    const auto before_add = first_bytes(test_game_add);
    // A mod loaded first hooks the same good place: the record names the
    // mod whose hook fails.
    ModCode fine = ModCode::hooks();
    fine.hook(fine.function(0x00, 0x14), 0x1000, kAdd, false);
    auto fine_files = fine.files();
    fine_files["mod.json"] = manifest("fine");
    add_mod("a.zrm", fine_files);
    for (const Case& c : cases) {
        ModCode m = ModCode::hooks();
        const size_t cb = m.function(0x00, 0x14);
        // The good hook comes before the bad one within the same mod, so the failure arises when
        // there is already something to undo. Afterwards the entry bytes are unchanged and no hook
        // slot remains.
        m.hook(cb, 0x1000, kAdd, false).hook(cb, 0x1000, c.vram, false);
        auto files = m.files();
        files["mod.json"] = manifest("hooker");
        add_mod("h.zrm", files);
        context_.clear_mods();
        EXPECT_EQ(describe(load({"fine", "hooker"})), c.record);
        EXPECT_EQ(first_bytes(test_game_add), before_add);
        EXPECT_EQ(hook_slot_count(), 0u);
    }
}

TEST_F(ModLoad, AHookOnAReplacedFunctionIsCalledByTheReplacement) {
    ModCode replacer = ModCode::hooks();
    replacer.replace(replacer.function(0x60, 8), 0x1000, kDouble);
    auto files = replacer.files();
    files["mod.json"] = manifest("replacer");
    add_mod("a.zrm", files);
    ModCode hooker = ModCode::hooks();
    // The hook names the game function that the other mod replaces. The replacement has to make
    // the hook call itself, since the game's own body no longer runs.
    hooker.hook(hooker.function(0x80, 0x14), 0x1000, kDouble, false);
    files = hooker.files();
    files["mod.json"] = manifest("hooker");
    add_mod("b.zrm", files);
    mem_w(rdram(), 0x80100008u) = 0;

    ASSERT_EQ(describe(load({"replacer", "hooker"})), "");
    // No game function had to be recompiled for the hook. The call still gives the replacement's 3
    // * 4 = 12, and the counter shows the hook ran once.
    EXPECT_FALSE(context_.has_regenerated_code());
    EXPECT_EQ(call(test_game_double, 3), 12);
    EXPECT_EQ(mem_w(rdram(), 0x80100008u), 1);
}

TEST_F(ModLoad, ImportsBindOrNameWhatIsMissing) {
    struct Case {
        std::string dependency, name, manifest_extra, record;
    };
    // "*" stands for the program's own exports and other names for a mod. A missing export fails
    // the load, an absent optional mod does not, and a dependency that the symbols use must also
    // be declared in the manifest.
    const Case cases[] = {
        {"*", "zrv_get_mod_version", "", ""},  // a per-mod export, through a shim
        {"*", "no_such_export", "", "user|Failed to load mod code|Imported function not found:*:no_such_export\n"},
        {"maybe", "maybe_fn", R"(, "optional_dependencies": ["maybe:1.0.0"])", ""},
        {"other", "other_fn", "",
         "user|Failed to load mod code|Dependency is present in mod symbols but not in the manifest\n"},
    };
    for (const Case& c : cases) {
        ModCode m = ModCode::hooks();
        m.import_call(c.dependency, c.name);
        m.function(0x20, 0x24);
        auto files = m.files();
        files["mod.json"] = manifest("user", "1.0.0", c.manifest_extra);
        add_mod("user.zrm", files);
        context_.clear_mods();
        EXPECT_EQ(describe(load({"user"})), c.record) << c.name;
        if (c.record.empty()) {
            // What the handler of an unmet optional import names.
            EXPECT_EQ(context_.get_mod_import_info(0, 0), std::pair(c.dependency, c.name));
        }
        context_.unload_mods();
    }
}

TEST_F(ModLoad, EventsReachTheirCallbacks) {
    struct Case {
        std::string dependency, event, record;
    };
    // "." refers to the mod's own events and "*" to the program's. The failing cases look for an
    // event that neither side defines.
    const Case cases[] = {
        {".", "ev", ""},
        {"*", "no_event", "events|Failed to load mod code|Event for callback not found:*:no_event\n"},
        {".", "other", "events|Failed to load mod code|Event for callback not found:.:other\n"},
    };
    for (const Case& c : cases) {
        ModCode m = ModCode::hooks();
        m.event_call("ev");
        const size_t trigger = m.function(0x20, 0x24);
        // Replacing test_game_double with the triggering function gives the test a way to fire the
        // event: calling the game function raises "ev", and the callback adds 1 to the counter
        // word.
        m.callback(m.function(0x80, 0x14), c.dependency, c.event).replace(trigger, 0x1000, kDouble);
        auto files = m.files();
        files["mod.json"] = manifest("events");
        add_mod("events.zrm", files);
        context_.clear_mods();
        EXPECT_EQ(describe(load({"events"})), c.record) << c.event;
        if (c.record.empty()) {
            // The mod's own event is added after the program's base events, hence one more than
            // their number. A failed load must leave the table empty.
            EXPECT_EQ(event_count(), overlays::num_base_events() + 1);
            mem_w(rdram(), 0x80100008u) = 0;
            call(test_game_double, 1);
            EXPECT_EQ(mem_w(rdram(), 0x80100008u), 1);
        } else {
            EXPECT_EQ(event_count(), 0u);
        }
        context_.unload_mods();
    }
}

TEST_F(ModLoad, HooksNeedTheGameCodeUncompressed) {
    ModCode m = ModCode::hooks();
    m.hook(m.function(0x00, 0x14), 0x1000, kAdd, false);
    auto files = m.files();
    files["mod.json"] = manifest("hooker");
    add_mod("h.zrm", files);
    // The mod is an ordinary one with a single hook. This flag on the game entry is what makes the
    // load refuse it.
    game_.has_compressed_code = true;
    EXPECT_EQ(describe(load({"hooker"})),
              "hooker|Failed to load mod code|Function hooks are currently unavailable in this project\n");
}

TEST_F(ModLoad, RegeneratedContextNamesSectionsAndFunctionsInOrder) {
    // Each entry gives the section's ROM address, the function's address, whether the hook is at
    // the return, and the slot. The list is out of order on purpose, since the sort has to group
    // it by section and then by address.
    std::vector<RegeneratedHook> hooks = {
        {0x2000, kTriple, false, 3}, {0x1000, kLoadFn, false, 2}, {0x1000, kAdd, true, 0}, {0x1000, kDouble, false, 1}};
    sort_regenerated_hooks(hooks);
    const Bytes rom = make_rom();
    RegenerationInfo info;
    const RegeneratedHook* failed = nullptr;
    ASSERT_EQ(gather_regeneration_info(hooks, overlays::get_vrom_to_section_map(), {}, false, rom, info, failed),
              CodeModLoadError::Good);
    const MipsRecomp::Context context = build_regenerated_context(info, rom);
    ASSERT_EQ(context.sections.size(), 2u);
    EXPECT_EQ(context.sections[0].name, "patch_section_0");
    EXPECT_EQ(context.sections[0].rom_addr, 0x1000u);
    EXPECT_EQ(context.sections[1].name, "patch_section_1");
    EXPECT_EQ(context.sections[1].rom_addr, 0x2000u);
    ASSERT_EQ(context.functions.size(), 4u);
    // Sections and functions are numbered in sorted order, so kAdd becomes function 0 and kTriple
    // function 3.
    const uint32_t vrams[] = {kAdd, kDouble, kLoadFn, kTriple};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(context.functions[i].name, "patch_function_" + std::to_string(i));
        EXPECT_EQ(context.functions[i].vram, vrams[i]);
    }
    EXPECT_EQ(context.functions[3].section_index, 1);
    EXPECT_EQ(context.functions[2].words.size(), 4u);
    // The hook maps are keyed by the function's index in the new context and hold the slot. kAdd
    // is function 0 with return slot 0, kTriple is function 3 with start slot 3.
    EXPECT_EQ(info.return_hooks.at(0), 0u);
    EXPECT_EQ(info.start_hooks.at(3), 3u);
}

TEST_F(ModLoad, NativeLibrariesAreOnePlainNameInTheModsFolder) {
    fs::copy_file(ZRV_TEST_NATIVE_MOD, dir_ / "helper.so");
    ModCode m = ModCode::hooks();
    m.function(0x60, 8);
    const auto code = m.files();
    struct Case {
        std::string libraries;
        std::string record;
    };
    // In the manifest the key is the library name without its extension and the list holds the
    // exports it must provide. The cases cover a valid library, a path leading out of the folder,
    // an export listed twice and one the library does not have.
    const Case cases[] = {
        {R"({"helper": ["native_helper"]})", ""},
        {R"({"../helper": []})", "lib|Failed to load mod code|Failed to load mod library:../helper.so\n"},
        {R"({"helper": ["native_helper", "native_helper"]})", "lib|Failed to load mod code|Duplicate exports in mod:native_helper\n"},
        {R"({"helper": ["missing"]})", "lib|Failed to load mod code|Failed to find native export:helper:missing\n"},
    };
    for (const Case& c : cases) {
        auto files = code;
        files["mod.json"] = manifest("lib", "1.0.0", R"(, "native_libraries": )" + c.libraries);
        add_mod("lib.zrm", files);
        context_.clear_mods();
        EXPECT_EQ(describe(load({"lib"})), c.record) << c.libraries;
        context_.unload_mods();
    }
    // A name that is no plain file name says so as its reason.
    struct Bad {
        const char* key;  // as the manifest writes it
        const char* library;
    };
    // The extension is appended to the key, so "." becomes "..so" and ".." becomes "...so". The
    // check concerns the key itself, as these results would pass for file names. In the third case
    // JSON turns the doubled backslash into a single one.
    for (const Bad& bad : {Bad{"a:b", "a:b.so"}, Bad{"a/b", "a/b.so"}, Bad{R"(a\\b)", R"(a\b.so)"}, Bad{".", "..so"},
                           Bad{"..", "...so"}}) {
        auto files = code;
        files["mod.json"] = manifest("lib", "1.0.0", std::string(R"(, "native_libraries": {")") + bad.key + R"(": []})");
        add_mod("lib.zrm", files);
        context_.clear_mods();
        const std::vector<ModLoadErrorDetails> records = load({"lib"});
        // An assertion and not an expectation, because the next lines index records[0].
        ASSERT_EQ(records.size(), 1u) << bad.key;
        EXPECT_EQ(records[0].error_param, std::string("Failed to load mod library:") + bad.library);
        EXPECT_EQ(records[0].reason, R"(not a plain file name (one without "/", "\" or ":", other than "." and ".."))")
            << bad.key;
        context_.unload_mods();
    }
}

TEST_F(ModLoad, BrokenCodeFilesAreRefused) {
    ModCode m = ModCode::hooks();
    m.function(0x60, 8);
    auto files = m.files();
    files["mod.json"] = manifest("broken");
    // The symbol file stays in the package while the code it describes is gone, which must be
    // reported as such and not as a parse error.
    files.erase("mod_binary.bin");
    add_mod("broken.zrm", files);
    EXPECT_EQ(describe(load({"broken"})), "broken|Failed to load mod code|Mod has a symbol file but no binary file\n");

    // A section that reaches past the binary.
    ModCode past = ModCode::hooks();
    // The declared size is raised to 0x1000 without adding any code, so the symbols describe more
    // bytes than the binary holds.
    past.context.sections[0].size = 0x1000;
    files = past.files();
    files["mod.json"] = manifest("broken");
    add_mod("broken.zrm", files);
    context_.clear_mods();
    EXPECT_EQ(describe(load({"broken"})), "broken|Failed to load mod code|Failed to parse mod symbol file\n");
}

// The first third of a library: its segments reach past the file's end.
void write_truncated(const char* library, const fs::path& to) {
    const Bytes whole = read_file(library);
    // The temporary stream closes at the end of the statement, so the shortened file is complete
    // on disk before the mod folder is scanned.
    std::ofstream(to, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), whole.size() / 3);
}

// Hostile packages are refused with their record, the process unharmed.
TEST_F(ModLoad, HostilePackagesAreRefusedWithTheirRecord) {
    // A section at a fixed address outside guest memory, with a data word
    // that the loader would relocate there.
    auto fixed_at = [](uint32_t ram) { return ModCode::hooks().fixed_section(ram).files(); };
    ModCode misaligned = ModCode::hooks();
    // Offset 0x42 is not a multiple of 4, so no aligned word starts there.
    misaligned.data_word(0x42);
    ModCode no_functions = ModCode::hooks();
    ModCode native_add = ModCode::hooks();
    native_add.replace(native_add.function(0x60, 8, "native_add"), 0x1000, kAdd);
    const std::string parse_error = "hostile|Failed to load mod code|Failed to parse mod symbol file\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        std::string package, manifest_extra;
        const char* truncated;  // a library cut to a third beside the package
        std::string library_name;
        std::string record;  // "@" stands for the library's path
    };
    // The first three cases must already fail while the symbols are parsed. The two with a
    // truncated library get further and fail when it is opened. Code without functions is
    // accepted, which lets the last case reach the library check.
    const Case cases[] = {
        {"fixed section below guest memory", fixed_at(0x00001000), "hostile.zrm", "", nullptr, "", parse_error},
        {"fixed section past guest memory", fixed_at(0xFFFFFF00), "hostile.zrm", "", nullptr, "", parse_error},
        {"data word off a whole word", misaligned.files(), "hostile.zrm", "", nullptr, "", parse_error},
        {"truncated offline library", native_add.files(), "hostile.offline.zrm", "", ZRV_TEST_NATIVE_MOD, "hostile.offline.so",
         "hostile|Failed to load mod code|Failed to load offline mod library:@\n"},
        {"truncated native library", no_functions.files(), "hostile.zrm", R"(, "native_libraries": {"helper": []})",
         ZRV_TEST_NATIVE_MOD, "helper.so", "hostile|Failed to load mod code|Failed to load mod library:helper.so\n"},
        // Code without functions recompiles, so later checks are reached.
        {"no functions", no_functions.files(), "hostile.zrm", "", nullptr, "", ""},
        {"no functions and a library outside", no_functions.files(), "hostile.zrm",
         R"(, "native_libraries": {"../helper": []})", nullptr, "",
         "hostile|Failed to load mod code|Failed to load mod library:../helper.so\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        auto files = c.files;
        files["mod.json"] = manifest("hostile", "1.0.0", c.manifest_extra);
        add_mod(c.package, files);
        if (c.truncated != nullptr) write_truncated(c.truncated, dir_ / c.library_name);
        context_.clear_mods();
        std::string expected = c.record;
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, (dir_ / c.library_name).string());
        EXPECT_EQ(describe(load({"hostile"})), expected);
        // Whatever the outcome of the load, including the one case that succeeds, the game's
        // function has to behave as the native original.
        EXPECT_EQ(call(test_game_add, 3, 4), 7);
        context_.unload_mods();
    }
}

// Every truncation of a valid ROM patch is refused and the ROM kept, but
// for the three that leave a whole patch of fewer actions (a footer's
// length after one of its three actions, or after none), which apply.
TEST_F(ModLoad, TruncatedRomPatchesAreRefused) {
    const Bytes patch = bps_one_byte(make_rom(), 0x20, 0xAB);
    int whole = 0;
    // Starts at zero bytes and stops one short of the full patch, so the empty file is tried as
    // well.
    for (size_t size = 0; size < patch.size(); ++size) {
        Bytes applied;
        // The patch is first applied directly, where 0 means success. Prefixes that are complete
        // patches in themselves are counted and skipped, and the rest go through a full package
        // load.
        if (zrv::mods::apply_bps_patch(make_rom(), std::span(patch).first(size), applied) == 0) {
            ++whole;
            continue;
        }
        add_mod("patch.zrm", {{"mod.json", manifest("patch")},
                              {"patch.bps", text_of(Bytes(patch.begin(), patch.begin() + size))}});
        context_.clear_mods();
        EXPECT_EQ(describe(load({"patch"})), "patch|Invalid ROM patch|\n") << size;
        const Bytes rom = make_rom();
        // Compares the whole ROM, so a patch that was partly applied before being refused would
        // show at any offset.
        EXPECT_TRUE(std::ranges::equal(get_rom(), rom)) << size;
    }
    EXPECT_EQ(whole, 3);
}

// Calls patch_function directly, without packages or the fixture. The functions get a null memory
// pointer, which works because none of the three touches guest memory.
TEST(EntryJump, StaysWithinTheShortFunction) {
    const auto saved = first_bytes(test_short_one);
    ASSERT_TRUE(patch_function(reinterpret_cast<void*>(test_short_one), test_short_target));
    zrv_context ctx{};
    test_short_one(nullptr, &ctx);
    EXPECT_EQ(ctx.r2, 3u);
    // The neighbour still has to return its own 2, which shows that the jump written into
    // test_short_one did not reach into the next function.
    test_short_two(nullptr, &ctx);
    EXPECT_EQ(ctx.r2, 2u);
    // The test has no fixture to undo the patch, so it writes the saved bytes back itself and then
    // checks that the function returns 1 again.
    ASSERT_TRUE(platform::write_code(reinterpret_cast<void*>(test_short_one), saved.data(), saved.size()));
    test_short_one(nullptr, &ctx);
    EXPECT_EQ(ctx.r2, 1u);
    // A start on a 16-byte boundary leaves the 12-byte jump room even in a function whose own code
    // is shorter than that.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(test_short_two) % 16, 0u);
}

}  // namespace
}  // namespace zrv::mods
