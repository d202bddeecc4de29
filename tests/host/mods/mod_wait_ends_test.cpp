// Guest waits reached from a mod's recompiled code: a hook whose body
// branches to itself, and a hooked game function whose callee blocks on a
// message queue. The run's end stops the waiting thread, which unwinds
// through the generated code: the program ends as it does without the mod.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mod_code_fixture.h"
#include "mod_game.h"
#include "mod_game_folder.h"

namespace {
namespace fs = std::filesystem;
using mod_game::manifest;
using zrv::mods::test::ModCode;

constexpr uint32_t kWait = 0x80001050u;

class ModWaitEnds : public mod_game::GameFolder {
protected:
    void write_mod(ModCode code) {
        auto files = code.files();
        files["mod.json"] = manifest("waits");
        write_zip(mods() / "Waits.zrm", files);
        enable({"waits"});
    }

    void expect_a_clean_end(const std::vector<std::string>& switches, const char* waiting_line) {
        const child_program::RunResult r = game_.run({"--headless", "--seconds", "2"}, switches);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(waiting_line), std::string::npos) << r.out << r.err;
        EXPECT_NE(r.out.find("seconds elapsed"), std::string::npos) << r.out;
        EXPECT_EQ(r.err.find("signal"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("uncaught exception"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(game_.dir() / "bin" / "crash.log"));  // beside the program
    }
};

// The hook on game_add's entry never returns: the entry waits there.
TEST_F(ModWaitEnds, AHookThatWaitsEndsWithTheRun) {
    ModCode code = ModCode::hooks();
    code.hook(code.function(0xA0, 8), 0x1000, mod_game::kAdd, false);
    write_mod(std::move(code));
    expect_a_clean_end({}, "[game] double 21 -> 42\n");
}

// game_wait, hooked and so recompiled from the ROM, calls the native receive
// that blocks a guest thread until the run ends.
TEST_F(ModWaitEnds, AHookedFunctionThatBlocksOnAQueueEndsWithTheRun) {
    ModCode code = ModCode::hooks();
    code.hook(code.function(0x80, 0x14), 0x1000, kWait, false);
    write_mod(std::move(code));
    expect_a_clean_end({"MOD_GAME_WAITER=1"}, "[game] the waiter waits\n");
}

}  // namespace
