#pragma once
// Calling a translated function as its guest caller would: arguments in
// a0-a3 and at sp + 0x10 onward, and a check that s0-s7, fp, gp, sp and ra
// come back as they went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "fakes.h"
#include "fixed_bindings.h"
#include "game_memory.h"
#include "zrv/context.h"

namespace kit {

// Values the callee-saved registers hold during a call.
inline constexpr uint64_t kSavedBase = 0xFFFFFFFF80C0DE00ull;
inline constexpr uint64_t kCallerRa = 0xFFFFFFFF8000AAA0ull;

inline gpr sx(uint32_t v) {
    return gpr(int64_t(int32_t(v)));
}

class Caller {
public:
    // What the test bound by address is checked as the link checks names:
    // after each call (a binding undone before the test's end was met by
    // the call) and at each test's end (fixed_bindings.h).
    explicit Caller(GameMemory& memory) : memory_(memory) { zrv::init_context(&ctx_); }

    zrv_context& ctx() { return ctx_; }

    // v0 of func(a0..a3) with stack arguments; register arguments are
    // sign-extended from 32 bits, as the guest holds them.
    uint32_t call(zrv_func_t* func, std::initializer_list<uint32_t> args = {},
                  std::initializer_list<uint32_t> stack_args = {}) {
        prepare(args, stack_args);
        func(memory_.rdram(), &ctx_);
        check_saved();
        check_fixed_bindings();
        return uint32_t(ctx_.r2);
    }

    // The same registers set up, for calls that are expected not to return.
    void prepare(std::initializer_list<uint32_t> args = {}, std::initializer_list<uint32_t> stack_args = {}) {
        gpr* a[4] = {&ctx_.r4, &ctx_.r5, &ctx_.r6, &ctx_.r7};
        size_t i = 0;
        for (uint32_t v : args) {
            *a[i++] = sx(v);
        }
        ctx_.r29 = sx(kFrameSp);
        i = 0;
        for (uint32_t v : stack_args) {
            memory_.w(kFrameSp + 0x10 + 4 * uint32_t(i++)) = v;
        }
        gpr* s[] = {&ctx_.r16, &ctx_.r17, &ctx_.r18, &ctx_.r19, &ctx_.r20, &ctx_.r21, &ctx_.r22, &ctx_.r23, &ctx_.r30};
        for (size_t k = 0; k < std::size(s); ++k) {
            *s[k] = kSavedBase + k;
        }
        ctx_.r28 = kSavedBase + 0x80;
        ctx_.r31 = kCallerRa;
    }

    // Runs a routine that is expected to end in a never-returning fake;
    // that fake's name, or "returned".
    std::string run_to_exit(zrv_func_t* func, std::initializer_list<uint32_t> args = {}) {
        prepare(args);
        try {
            func(memory_.rdram(), &ctx_);
        } catch (const GuestExit& e) {
            check_fixed_bindings();
            return e.name;
        }
        check_fixed_bindings();
        return "returned";
    }

    void check_saved() {
        const gpr s[] = {ctx_.r16, ctx_.r17, ctx_.r18, ctx_.r19, ctx_.r20, ctx_.r21, ctx_.r22, ctx_.r23, ctx_.r30};
        for (size_t k = 0; k < std::size(s); ++k) {
            EXPECT_EQ(s[k], kSavedBase + k) << "callee-saved register " << (k < 8 ? "s" : "fp") << (k < 8 ? k : 0);
        }
        EXPECT_EQ(ctx_.r28, kSavedBase + 0x80) << "gp";
        EXPECT_EQ(ctx_.r29, sx(kFrameSp)) << "sp";
        EXPECT_EQ(ctx_.r31, kCallerRa) << "ra";
    }

    // The caller's frame: sp of the call, with room for stack arguments.
    static constexpr uint32_t kFrameSp = addr::kTestStackTop - 0x40;

private:
    GameMemory& memory_;
    zrv_context ctx_;
};

}  // namespace kit
