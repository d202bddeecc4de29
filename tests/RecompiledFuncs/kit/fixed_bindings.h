#pragma once
// A test reaches a game function by address through the runtime's
// add_loaded_function, which the link check can't see. At the address of a
// function whose v0 is fixed (fixed_results.def) only that function's own
// symbol may be bound: the game code's or a kit fake that answers it, both
// of which the link check vets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "zrv/context.h"

namespace kit::fixed_bindings {

// Weak references: null where the program doesn't link the symbol.
#define ZRV_FIXED_RESULT(name, v0) static void name##_own(uint8_t*, zrv_context*) __attribute__((weakref(#name)));
#include "fixed_results.def"
#undef ZRV_FIXED_RESULT
static zrv_func_t* find_loaded(int32_t) __attribute__((weakref("_ZN3zrv8overlays20find_loaded_functionEi")));
static void add_loaded(int32_t, zrv_func_t*) __attribute__((weakref("_ZN3zrv8overlays19add_loaded_functionEiPFvPhP11zrv_contextE")));

struct Own {
    const char* name;
    zrv_func_t* func;
};

}  // namespace kit::fixed_bindings

namespace kit {

// Fails the running test for each fixed-result address bound to another
// function; with `undo`, also takes that binding away, so that the next
// test doesn't meet it.
inline void check_fixed_bindings(bool undo = false) {
    using namespace fixed_bindings;
    if (find_loaded == nullptr) return;
    static const Own kOwn[] = {
#define ZRV_FIXED_RESULT(name, v0) {#name, name##_own},
#include "fixed_results.def"
#undef ZRV_FIXED_RESULT
    };
    for (const Own& own : kOwn) {
        const uint32_t address = uint32_t(std::strtoul(own.name + 5, nullptr, 16));
        if (zrv_func_t* bound = find_loaded(int32_t(address)); bound != nullptr && bound != own.func) {
            ADD_FAILURE() << "0x" << std::hex << address << " is bound to a function other than " << own.name
                          << ", whose v0 is fixed (fixed_results.def): bind " << own.name
                          << " itself, the game's or its ZRV_FAKE";
            if (undo && add_loaded != nullptr) add_loaded(int32_t(address), nullptr);
        }
    }
}

namespace fixed_bindings {

// Every test program of the kit checks the bindings as each test ends,
// whether or not the test made a Caller: a binding a test leaves fails
// that test.
class AtEachTestsEnd : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { check_fixed_bindings(true); }
};
inline const bool kCheckedAtEachTestsEnd = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new AtEachTestsEnd);
    return true;
}();

}  // namespace fixed_bindings

}  // namespace kit
