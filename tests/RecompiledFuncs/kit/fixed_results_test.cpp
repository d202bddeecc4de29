// A fake of a game function with a fixed result answers what the real
// function answers: the object makers func_8006DA14 and func_8006DA5C, run
// on one fixture as their real code and as the recording fake, give the same
// v0 (0), while the object goes to the process's +0x418; a test that scripts
// the object as v0 fails; and a test that binds another function at such a
// function's address fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "call.h"
#include "fakes.h"
#include "real_object_pool.h"
#include "records.h"
#include "zrv/overlays.h"

ZRV_FAKE(func_8006DA14)
ZRV_FAKE(func_80089320)
ZRV_FAKE(func_8006DA5C)
// The kit's one form, with a body that leaves another v0.
ZRV_KIT_FORM_(func_80089534, ctx->r2 = 0;)

namespace {

using namespace kit;

constexpr uint32_t kProc = 0x8012D328;
constexpr uint32_t kScript = 0x80410000, kTable = 0x80420000, kMade = 0x80390000;

struct Maker {
    const char* name;
    zrv_func_t* fake;
    zrv_func_t* real;
};
const Maker kMakers[] = {
    {"func_8006DA14", func_8006DA14, real_func_8006DA14},
    {"func_8006DA5C", func_8006DA5C, real_func_8006DA5C},
};

class FixedResults : public testing::Test {
protected:
    void SetUp() override {
        fakes().reset();
        m.w(addr::kProcessCurrent) = kProc;
        m.w(kProc + proc::kOwner) = 0x80380000;
        m.w(kProc + proc::kAnim) = kScript;
        m.w(kScript) = 0x10;
        m.w(kTable + 0x10) = 0x100;  // the frame, an offset from the base
        free_objects(m, {kMade});
    }
    GameMemory m;
    Caller c{m};
};

TEST_F(FixedResults, ObjectMakersAnswerAsTheirFakes) {
    for (const Maker& k : kMakers) {
        SCOPED_TRACE(k.name);
        SetUp();
        const uint32_t real = c.call(k.real, {0x5555, kTable, 1});
        EXPECT_EQ(m.w(kProc + proc::kOwner), kMade);
        EXPECT_EQ(m.w(kMade + obj::kCreateParam), 0x5555u);
        EXPECT_EQ(m.w(kMade + obj::kFrameOffset), kTable);
        SetUp();
        fakes().on(k.name, [this](uint8_t*, zrv_context*) { m.w(kProc + proc::kOwner) = kMade; });
        EXPECT_EQ(c.call(k.fake, {0x5555, kTable, 1}), real);
        EXPECT_EQ(real, fixed_result(k.name)->v0);
    }
}

TEST_F(FixedResults, ScriptingAnotherAnswerFails) {
    EXPECT_NONFATAL_FAILURE(fakes().script("func_8006DA14", {kMade}), "func_8006DA14 answers v0 = 0x0");
    fakes().reset();
    fakes().script("func_8006DA5C", {0});
    EXPECT_EQ(c.call(func_8006DA5C), 0u);
}

// A definition that carries the mark answers the fixed result, whatever
// its body leaves in v0.
TEST_F(FixedResults, TheMarkComesWithTheFixedResult) {
    EXPECT_EQ(c.call(func_80089534), 8333u);
}

// A function a test reaches by address is held to the same rule: at a
// fixed-result address only that function's own symbol may be bound.
TEST(FixedBindings, OnlyTheFunctionsOwnSymbolMayBeBoundAtItsAddress) {
    zrv::overlays::add_loaded_function(int32_t(0x80089534), [](uint8_t*, zrv_context* ctx) { ctx->r2 = 1; });
    EXPECT_NONFATAL_FAILURE(check_fixed_bindings(), "0x80089534 is bound to a function other than func_80089534");
    zrv::overlays::add_loaded_function(int32_t(0x80089534), nullptr);
    zrv::overlays::add_loaded_function(int32_t(0x80089320), func_80089320);
    check_fixed_bindings();
    EXPECT_NONFATAL_FAILURE(
        {
            zrv::overlays::add_loaded_function(int32_t(0x80089320), func_8006DA14);
            check_fixed_bindings();
        },
        "func_80089320");
    zrv::overlays::add_loaded_function(int32_t(0x80089320), nullptr);
}

// A binding a test leaves fails that test, also without a Caller, and the
// next test doesn't meet it; one undone before the test's end fails the
// test at the call that met it. The three tests below run in a child
// process, in this order.
TEST(DISABLED_LeftBinding, BindsWithoutACaller) {
    zrv::overlays::add_loaded_function(int32_t(0x80089534), [](uint8_t*, zrv_context* ctx) { ctx->r2 = 1; });
}
TEST(DISABLED_LeftBinding, FollowsIt) {}
TEST(DISABLED_LeftBinding, UndoesItAfterACall) {
    GameMemory m;
    Caller c{m};
    zrv::overlays::add_loaded_function(int32_t(0x80089534), [](uint8_t*, zrv_context* ctx) { ctx->r2 = 1; });
    c.call([](uint8_t*, zrv_context*) {});
    zrv::overlays::add_loaded_function(int32_t(0x80089534), nullptr);
}

TEST(FixedBindings, ABindingFailsTheTestThatMadeIt) {
    std::string out;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* p = popen(("'" + self + "' --gtest_also_run_disabled_tests --gtest_shuffle=0 "
                                  "--gtest_filter='DISABLED_LeftBinding.*' 2>&1")
                        .c_str(),
                    "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), p) != nullptr) out += buffer.data();
    pclose(p);
    EXPECT_NE(out.find("[  FAILED  ] DISABLED_LeftBinding.BindsWithoutACaller ("), std::string::npos) << out;
    EXPECT_NE(out.find("[       OK ] DISABLED_LeftBinding.FollowsIt ("), std::string::npos) << out;
    EXPECT_NE(out.find("[  FAILED  ] DISABLED_LeftBinding.UndoesItAfterACall ("), std::string::npos) << out;
    EXPECT_NE(out.find("0x80089534 is bound to a function other than func_80089534"), std::string::npos) << out;
}

}  // namespace
