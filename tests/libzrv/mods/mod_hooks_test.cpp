// Hook dispatch, mod events and the exports mods import by name, on real
// guest memory with its heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../fixtures/guest_memory_fixture.h"
#include "platform/fiber.h"
#include "zrv/guest_call.h"
#include "zrv/heap.h"
#include "zrv/mods/exports.h"
#include "zrv/mods/hooks.h"
#include "zrv/mods/mods.h"
#include "zrv/overlays.h"

namespace zrv::mods {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The hook functions are plain function pointers with no room for state of their own, so they
// report through this namespace-level log. SetUp empties it, and each test compares its full
// contents, order included.
std::vector<std::string> calls;

// N gives each instantiation its own function and its own log entry, so record<0> and record<1>
// can stand for callbacks of two different mods.
template <int N>
void record(uint8_t* rdram, zrv_context* ctx) {
    calls.push_back(std::to_string(N));
    ctx->r4 = 0xBAD;                                     // a0: must not leak to the next one
    mem_wu(rdram, int64_t(int32_t(kGuestBase + 0x100))) += 1;  // memory does
}

// Opens mods "a" and "b" (in that order) in the runtime's own context and
// puts b before a in the mod order.
class ModHooks : public ::testing::Test {
protected:
    // The process id in the folder name keeps parallel runs apart, and remove_all drops what an
    // earlier process with the same id may have left. The game is registered and both config paths
    // are set before the scan reads the manifests.
    void SetUp() override {
        calls.clear();
        dir_ = fs::temp_directory_path() / ("zrv_modhooks_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        for (const char* id : {"a", "b"}) {
            fs::create_directories(dir_ / "mods" / id);
            // The wide min and max let ConfigExports store 1e11 and -1e11, which lie beyond 32
            // bits. The default 2.9 is what mod b still reports after mod a's value has been
            // changed.
            json manifest = {{"game_id", "sfs"}, {"id", id}, {"display_name", id}, {"version", "1.2.3"},
                             {"authors", {"me"}}, {"minimum_zrv_version", "0.1.0"},
                             {"optional_dependencies", {"opt"}},
                             {"config_schema",
                              {{"options",
                                {{{"id", "n"}, {"name", "N"}, {"type", "Number"}, {"precision", 1}, {"min", -1e12},
                                  {"max", 1e12}, {"step", 0.1}, {"default", 2.9}},
                                 {{"id", "s"}, {"name", "S"}, {"type", "String"}, {"default", ""}}}}}}};
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the folder is scanned.
            std::ofstream(dir_ / "mods" / id / "mod.json") << manifest.dump();
        }
        std::lock_guard lock(mod_context_mutex());
        ModContext& c = mod_context();
        c.register_game("sfs");
        c.set_mods_config_path(dir_ / "mods.json");
        c.set_mod_config_directory(dir_);
        testing::internal::CaptureStdout();
        c.scan_mod_folder(dir_ / "mods");
        testing::internal::GetCapturedStdout();
        // This changes the order and not the indices: a stays mod 0 and b stays mod 1, while b now
        // runs first. The dispatch tests rely on that difference to tell order from index.
        c.set_mod_order("", "b", 0);
        init_context(&ctx_);
        init_heap(mem_.rdram(), kModMemoryBase);
        register_hook_exports();
        register_config_exports();
    }
    void TearDown() override {
        // The hook and event tables live outside the fixture, so they would carry callbacks over
        // into the next test.
        reset_hooks();
        reset_events();
        {
            std::lock_guard lock(mod_context_mutex());
            mod_context().clear_mods();  // nothing left for the saving thread
            mod_context().set_mods_config_path({});
        }
        fs::remove_all(dir_);
    }

    uint8_t* rdram() { return mem_.rdram(); }
    // The loop runs to i == s.size() inclusive so that the terminating zero is written too. The
    // address is returned so that a call can be nested where an argument is built. The cast
    // through int32_t sign-extends the address, the form a 32-bit value has in a 64-bit MIPS
    // register.
    uint32_t put_string(uint32_t address, const std::string& s) {
        for (size_t i = 0; i <= s.size(); ++i) mem_bu(rdram(), int64_t(int32_t(address + i))) = i < s.size() ? s[i] : 0;
        return address;
    }
    // This overwrites r4, so a test must set its argument register again after reading a string.
    std::string guest_string(uint64_t address) {
        ctx_.r4 = address;
        return read_string_arg(rdram(), &ctx_);
    }
    // Per-mod exports take the index of the calling mod as a third argument; the base exports
    // reached through call() do not.
    void call_ext(const char* name, size_t mod_index) { overlays::get_ext_base_export(name)(rdram(), &ctx_, mod_index); }
    void call(const char* name) { overlays::get_base_export(name)(rdram(), &ctx_); }

    test::GuestMemory mem_;
    zrv_context ctx_{};
    fs::path dir_;
};

TEST_F(ModHooks, StartsInModOrderReturnsReversedRegistersKept) {
    setup_hooks(2);
    set_hook_type(1, true);
    register_hook_callback(0, 0, record<0>);  // mod a
    register_hook_callback(0, 1, record<1>);  // mod b, first in the order
    register_hook_callback(1, 0, record<0>);
    register_hook_callback(1, 1, record<1>);
    finish_hook_setup(mod_context());
    ctx_.r4 = 7;
    // Four callbacks run in total. Each adds 1 to the guest word, hence 4 at the end, and each
    // sets r4 to 0xBAD, yet r4 is still 7 afterwards. Slot 0 runs b then a, and slot 1, marked as
    // a return slot, runs a then b.
    run_hook(rdram(), &ctx_, 0);
    run_hook(rdram(), &ctx_, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "0", "0", "1"}));
    EXPECT_EQ(ctx_.r4, 7u);
    EXPECT_EQ(mem_wu(rdram(), int64_t(int32_t(kGuestBase + 0x100))), 4u);
}

TEST_F(ModHooks, EventsRunInModOrderRegistersKept) {
    setup_events(3);
    // Registration goes a then b, so the expected "1", "0" can come only from the mod order
    // applied in finish_event_setup.
    register_event_callback(2, 0, record<0>);
    register_event_callback(2, 1, record<1>);
    finish_event_setup(mod_context());
    ctx_.r4 = 9;
    zrv_trigger_event(rdram(), &ctx_, 2);
    zrv_trigger_event(rdram(), &ctx_, 0);  // no callbacks: nothing happens
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(ctx_.r4, 9u);
}

TEST_F(ModHooks, IndicesOutsideTheTablesEndTheProgram) {
    setup_hooks(5);
    // Five slots make 0 to 4 valid, so 5 is the first index outside. EXPECT_EXIT runs the
    // statement in a child process, which keeps the exit from ending the test program.
    EXPECT_EXIT(run_hook(rdram(), &ctx_, 5), testing::ExitedWithCode(1), "");
    setup_events(3);
    EXPECT_EXIT(zrv_trigger_event(rdram(), &ctx_, 3), testing::ExitedWithCode(1), "");
}

TEST_F(ModHooks, OutOfBoundsMessages) {
    // Death tests capture stderr only: the printed line goes there too.
    setup_hooks(5);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            run_hook(rdram(), &ctx_, 5);
        },
        "Hook slot 5 triggered, but only 5 hook slots have been registered!\n");
    setup_events(3);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            zrv_trigger_event(rdram(), &ctx_, 3);
        },
        "Event 3 triggered, but only 3 events have been registered!\n");
}

// Each export overwrites r2, and the next one still has to see the hooked function's value. After
// the u8 export r2 is 255, yet the s32 export gives -1, so the value is read from a saved copy and
// not from the live register.
void return_hook(uint8_t* rdram, zrv_context* ctx) {
    const char* names[] = {"zrvhook_get_return_u16", "zrvhook_get_return_s16", "zrvhook_get_return_u8",
                           "zrvhook_get_return_s32", "zrvhook_get_return_s64"};
    for (const char* name : names) {
        overlays::get_base_export(name)(rdram, ctx);
        // A 64-bit result comes back in the pair r2 and r3, so r3 is logged as well for the name
        // ending in 64.
        calls.push_back(std::to_string(int64_t(ctx->r2)) + (std::string(name).ends_with("64") ? "," + std::to_string(int64_t(ctx->r3)) : ""));
    }
}

TEST_F(ModHooks, HookReturnExports) {
    setup_hooks(1);
    set_hook_type(0, true);
    register_hook_callback(0, 0, return_hook);
    ctx_.r2 = 0xFFFFFFFF;  // a 32-bit -1 as the hooked function left it
    ctx_.r3 = 5;
    run_hook(rdram(), &ctx_, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"65535", "-1", "255", "-1", "-1,5"}));
    // No dispatch runs: 0.
    ctx_.r2 = 77;
    // The 77 in r2 must not be taken for a return value when no hook is being dispatched.
    call("zrvhook_get_return_u32");
    EXPECT_EQ(ctx_.r2, 0u);
}

// Runs on the second fiber, logs whether a dispatch is visible from there and hands control back
// to fiber 0. The endless loop keeps the function from returning if the fiber is ever resumed.
void fiber_body(void* param) {
    auto** fibers = static_cast<platform::Fiber*>(param);
    calls.push_back(current_hook_context() == nullptr ? "empty" : "shared");
    platform::switch_to_fiber(fibers[0]);
    for (;;) platform::switch_to_fiber(fibers[0]);
}

// Global because switching_hook gets no user pointer. Element 0 is the test's own thread and
// element 1 the fiber that looks at the dispatch stack.
platform::Fiber fibers[2];
void switching_hook(uint8_t*, zrv_context*) { platform::switch_to_fiber(fibers[1]); }

// A process switch inside a hook sees the other process's own (empty) stack.
TEST_F(ModHooks, EachFiberHasItsOwnDispatchStack) {
    // The thread has to be a fiber itself before it can switch to another and be switched back to.
    // Control then goes from run_hook through switching_hook to fiber_body and returns the same
    // way.
    fibers[0] = platform::convert_thread_to_fiber();
    fibers[1] = platform::create_fiber(64 * 1024, fiber_body, fibers);
    ASSERT_NE(fibers[1], nullptr);
    setup_hooks(1);
    register_hook_callback(0, 0, switching_hook);
    run_hook(rdram(), &ctx_, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"empty"}));
    platform::delete_fiber(fibers[1]);
}

TEST_F(ModHooks, ConfigExports) {
    {
        std::lock_guard lock(mod_context_mutex());
        mod_context().set_mod_config_value("a", "s", std::string(15, 'x'));
        mod_context().set_mod_config_value("b", "s", std::string(16, 'y'));
    }
    const uint32_t id_n = put_string(kGuestBase + 0x200, "n");
    const uint32_t id_s = put_string(kGuestBase + 0x210, "s");
    // Truncated toward zero; what fits 32 unsigned bits keeps its value (as
    // v0's sign-extended word), and beyond the range it saturates.
    struct Case {
        double value;
        uint32_t expected;
    };
    // -2.9 truncates to -2, which is 0xFFFFFFFE. 3e9 is above the signed maximum but fits
    // unsigned, so it is kept. 1e11 stops at 0xFFFFFFFF, -1e11 at the signed minimum 0x80000000,
    // and NaN gives 0.
    for (const Case& c : {Case{2.9, 2}, Case{-2.9, 0xFFFFFFFEu}, Case{0.5, 0}, Case{-0.5, 0}, Case{3e9, 3000000000u},
                          Case{4294967295.5, 0xFFFFFFFFu}, Case{1e11, 0xFFFFFFFFu}, Case{-1e11, 0x80000000u},
                          Case{std::nan(""), 0}}) {
        set_mod_config_value("a", "n", c.value);
        ctx_.r4 = int64_t(int32_t(id_n));
        call_ext("zrv_get_config_u32", 0);
        // The register holds the sign-extended word, so 3000000000 (0xB2D05E00) is expected as
        // 0xFFFFFFFFB2D05E00.
        EXPECT_EQ(ctx_.r2, uint64_t(int64_t(int32_t(c.expected)))) << c.value;
    }
    ctx_.r4 = int64_t(int32_t(id_n));
    call_ext("zrv_get_config_double", 1);
    EXPECT_EQ(ctx_.f0.d, 2.9);
    ctx_.r4 = int64_t(int32_t(id_s));
    call_ext("zrv_get_config_u32", 0);
    EXPECT_EQ(ctx_.r2, 0u);  // a string

    // 15 characters take a 16-byte block, 16 characters 32 bytes: the
    // heap records the largest size asked of it.
    std::vector<uint64_t> addresses;
    std::vector<uint32_t> requested;
    // The shorter string has to come first: the heap keeps a maximum, so after a request of 32 the
    // 16 would no longer show.
    for (size_t mod : {0, 1}) {
        ctx_.r4 = int64_t(int32_t(id_s));
        call_ext("zrv_get_config_string", mod);
        addresses.push_back(ctx_.r2);
        requested.push_back(heap_header(rdram())->largest_request);
    }
    EXPECT_EQ(guest_string(addresses[0]), std::string(15, 'x'));
    EXPECT_EQ(guest_string(addresses[1]), std::string(16, 'y'));
    EXPECT_EQ(addresses[0] >> 32, 0xFFFFFFFFu);  // sign-extended
    EXPECT_EQ(requested, (std::vector<uint32_t>{16, 32}));
    for (uint64_t a : addresses) {
        ctx_.r4 = a;
        call("zrv_free_config_string");
    }

    ctx_.r4 = int64_t(int32_t(kGuestBase + 0x300));
    ctx_.r5 = int64_t(int32_t(kGuestBase + 0x304));
    ctx_.r6 = int64_t(int32_t(kGuestBase + 0x308));
    // r4, r5 and r6 carry the addresses that receive the three parts of the version. For "1.2.3"
    // the second address gets 2 and the third gets 3.
    call_ext("zrv_get_mod_version", 1);
    EXPECT_EQ(mem_wu(rdram(), int64_t(int32_t(kGuestBase + 0x304))), 2u);
    EXPECT_EQ(mem_wu(rdram(), int64_t(int32_t(kGuestBase + 0x308))), 3u);

    // "opt" is declared as an optional dependency but no such mod is in the folder, which gives 2.
    // "other" is not in the manifest at all, which gives 1.
    ctx_.r4 = int64_t(int32_t(put_string(kGuestBase + 0x220, "opt")));
    call_ext("zrv_is_dependency_met", 0);
    EXPECT_EQ(ctx_.r2, 2u);
    ctx_.r4 = int64_t(int32_t(put_string(kGuestBase + 0x220, "other")));
    call_ext("zrv_is_dependency_met", 0);
    EXPECT_EQ(ctx_.r2, 1u);

    call_ext("zrv_get_mod_file_path", 1);
    EXPECT_EQ(guest_string(ctx_.r2), (dir_ / "mods" / "b").string());
}

TEST_F(ModHooks, StringArgumentStopsAtTheEndOfGuestMemory) {
    // The last three bytes of guest memory are filled and no terminating zero follows, so the read
    // has to end at the memory's boundary and yield exactly three characters.
    const uint32_t last = kGuestBase + kGuestMemorySize - 3;
    for (uint32_t a = last; a < kGuestBase + kGuestMemorySize; ++a) mem_bu(rdram(), int64_t(int32_t(a))) = 'z';
    EXPECT_EQ(guest_string(int64_t(int32_t(last))), "zzz");
}

}  // namespace
}  // namespace zrv::mods
