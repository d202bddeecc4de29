#pragma once
// Recording fakes of the callees of a topic under test, linked in place of
// the real functions (link seams). A fake records its name and a0-a3 (and
// two stack words), leaves a scripted v0, and scrambles the temporaries and
// argument registers, as a real callee may. Fakes of calls that never
// return throw GuestExit; the sleep fake counts ticks under a budget.
//
//   ZRV_FAKE(func_80001208)            // records, v0 from the script (0)
//   ZRV_FAKE_DOING(func_8006DA14) {...} // records, runs the body, v0 as above
//   ZRV_FAKE_NORETURN(func_80082B24)   // records, throws GuestExit
//   ZRV_FAKE_SLEEP(func_8005A88C)      // records, counts ticks
//   ZRV_FAKE_MEMCPY(func_80093D50)     // records, copies as the system memcpy
//
// A game function whose result never varies (fixed_results.def) answers
// that result from every fake of it, and a test that scripts another fails:
// a fake that answered the object func_8006DA14 makes, which that function
// leaves in the process's +0x418 and never returns, hid callers that read it
// from v0. The real functions' tests check the table against them, and the
// link check (link_check.sh) fails a test program that takes such a
// function from anywhere but the game code or the forms here that answer it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixed_bindings.h"
#include "guestmem/guest_memory.h"
#include "zrv/context.h"

namespace kit {

struct FakeCall {
    std::string name;
    uint32_t a[4];
    uint32_t stack[2];  // sp + 0x10, sp + 0x14
    bool operator==(const std::string& n) const { return name == n; }
};

// A call that never returns, caught by the test.
struct GuestExit {
    std::string name;
    uint32_t a0;
};

// The sleep fake went past its tick budget.
struct TickBudgetExceeded {
    uint64_t ticks;
};

// The v0 of game functions whose texts fix it whatever the call.
struct FixedResult {
    const char* name;
    uint32_t v0;
};
inline constexpr FixedResult kFixedResults[] = {
#define ZRV_FIXED_RESULT(name, v0) {#name, v0},
#include "fixed_results.def"
#undef ZRV_FIXED_RESULT
};
inline const FixedResult* fixed_result(const std::string& name) {
    for (const FixedResult& f : kFixedResults) {
        if (name == f.name) {
            return &f;
        }
    }
    return nullptr;
}

class Fakes {
public:
    static Fakes& get() {
        static Fakes f;
        return f;
    }

    void reset() {
        calls.clear();
        results.clear();
        actions.clear();
        ticks = 0;
        tick_budget = 1u << 20;
    }

    // Next v0 values of a fake, in order; then 0.
    void script(const std::string& name, std::initializer_list<uint32_t> values) {
        for (uint32_t v : values) {
            if (const FixedResult* f = fixed_result(name); f != nullptr && v != f->v0) {
                ADD_FAILURE() << name << " answers v0 = 0x" << std::hex << f->v0 << ", never the scripted 0x" << v;
            }
            results[name].push_back(v);
        }
    }
    // Runs when the fake is called (after recording, before v0 is set).
    void on(const std::string& name, std::function<void(uint8_t*, zrv_context*)> action) {
        actions[name] = std::move(action);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const FakeCall& c : calls) {
            out.push_back(c.name);
        }
        return out;
    }
    std::vector<FakeCall> calls_of(const std::string& name) const {
        std::vector<FakeCall> out;
        for (const FakeCall& c : calls) {
            if (c.name == name) {
                out.push_back(c);
            }
        }
        return out;
    }

    void enter(const char* name, uint8_t* rdram, zrv_context* ctx) {
        FakeCall c{name, {uint32_t(ctx->r4), uint32_t(ctx->r5), uint32_t(ctx->r6), uint32_t(ctx->r7)}, {0, 0}};
        if (uint32_t(ctx->r29) >= 0x80000000u) {
            c.stack[0] = zrv::mem_wu(rdram, ctx->r29 + 0x10);
            c.stack[1] = zrv::mem_wu(rdram, ctx->r29 + 0x14);
        }
        calls.push_back(c);
        auto action = actions.find(name);
        if (action != actions.end()) {
            action->second(rdram, ctx);
        }
    }

    void leave(const char* name, zrv_context* ctx) {
        scramble(ctx);
        auto r = results.find(name);
        uint32_t v = 0;
        if (r != results.end() && !r->second.empty()) {
            v = r->second.front();
            r->second.pop_front();
        }
        ctx->r2 = gpr(int64_t(int32_t(v)));
    }

    // v0 = the fixed result of a function of fixed_results.def, whatever
    // the fake left there.
    static void answer_fixed(const char* name, zrv_context* ctx) {
        if (const FixedResult* f = fixed_result(name); f != nullptr) {
            ctx->r2 = gpr(int64_t(int32_t(f->v0)));
        }
    }

    // a0-a3, t0-t9, at and v1 hold garbage after a call.
    static void scramble(zrv_context* ctx) {
        gpr* t[] = {&ctx->r1, &ctx->r3, &ctx->r4, &ctx->r5, &ctx->r6, &ctx->r7, &ctx->r8, &ctx->r9, &ctx->r10,
                    &ctx->r11, &ctx->r12, &ctx->r13, &ctx->r14, &ctx->r15, &ctx->r24, &ctx->r25};
        for (gpr* r : t) {
            *r = 0xDEADBEEFDEAD0000ull;
        }
    }

    std::vector<FakeCall> calls;
    std::map<std::string, std::deque<uint32_t>> results;
    std::map<std::string, std::function<void(uint8_t*, zrv_context*)>> actions;
    uint64_t ticks = 0;
    uint64_t tick_budget = 1u << 20;
};

inline Fakes& fakes() {
    return Fakes::get();
}

// The object allocator func_80001208 as its text gives it: the first record
// of the free list, zero-filled, with no image and no palette (0xFFFF) and
// +0x4C = 0x01000100; 0 when the list is empty.
inline uint32_t allocate_object(uint8_t* rdram) {
    constexpr uint32_t kFreeList = 0x80156A68, kSize = 0x70;
    const uint32_t r = zrv::mem_wu(rdram, kFreeList);
    if (r != 0) {
        zrv::mem_wu(rdram, kFreeList) = zrv::mem_wu(rdram, r);
        for (uint32_t i = 0; i < kSize; i += 4) {
            zrv::mem_wu(rdram, r + i) = 0;
        }
        zrv::mem_hu(rdram, r + 0x52) = 0xFFFF;
        zrv::mem_wu(rdram, r + 0x4C) = 0x01000100;
        zrv::mem_hu(rdram, r + 0x40) = 0xFFFF;
    }
    return r;
}

}  // namespace kit

// The one form of the kit's fakes, for the kit's forms only: it records the
// call, runs `body` (which leaves v0) and then answers the fixed result of
// a function of fixed_results.def, whatever the body left. The mark beside
// it, zrv_kit_fake_<name>, is what the link check accepts from a test's
// object: only this form makes it, so a definition that carries it answers
// the fixed result.
#define ZRV_KIT_FORM_(name, ...)                                                    \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                        \
        ::kit::fakes().enter(#name, rdram, ctx);                                    \
        __VA_ARGS__                                                                 \
        ::kit::Fakes::answer_fixed(#name, ctx);                                     \
    }                                                                               \
    extern "C" void zrv_kit_fake_##name(uint8_t*, zrv_context*) __attribute__((alias(#name)));

#define ZRV_FAKE(name) ZRV_KIT_FORM_(name, ::kit::fakes().leave(#name, ctx);)

// A fake with effects of its own: the body that follows runs after the
// call is recorded, before v0 is set as ZRV_FAKE sets it.
#define ZRV_FAKE_DOING(name)                                                            \
    static void name##_effect(uint8_t* rdram, zrv_context* ctx);                        \
    ZRV_KIT_FORM_(name, name##_effect(rdram, ctx); ::kit::fakes().leave(#name, ctx);)   \
    static void name##_effect([[maybe_unused]] uint8_t* rdram, [[maybe_unused]] zrv_context* ctx)

// The object allocator, recorded.
#define ZRV_FAKE_ALLOCATOR(name)                                    \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {         \
        ::kit::fakes().enter(#name, rdram, ctx);                     \
        const uint32_t r = ::kit::allocate_object(rdram);            \
        ::kit::Fakes::scramble(ctx);                                 \
        ctx->r2 = gpr(int64_t(int32_t(r)));                          \
    }

#define ZRV_FAKE_NORETURN(name)                                 \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {     \
        ::kit::fakes().enter(#name, rdram, ctx);                 \
        throw ::kit::GuestExit{#name, uint32_t(ctx->r4)};        \
    }

// Sleep for a0 passes (0 counts as 65536), under the tick budget.
#define ZRV_FAKE_SLEEP(name)                                          \
    ZRV_KIT_FORM_(name, {                                             \
        ::kit::Fakes& f = ::kit::fakes();                             \
        const uint32_t n = uint32_t(ctx->r4) & 0xFFFF;                \
        f.ticks += n == 0 ? 0x10000 : n;                              \
        if (f.ticks > f.tick_budget) {                                \
            throw ::kit::TickBudgetExceeded{f.ticks};                 \
        }                                                             \
        f.leave(#name, ctx);                                          \
    })

// The system memcpy (a0 destination, a1 source, a2 count, ascending), memset
// (low byte of a1 into a2 bytes from a0; nothing when a2 <= 0) and strlen,
// recorded and doing what their texts say.
#define ZRV_FAKE_MEMCPY(name)                                                          \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                            \
        ::kit::fakes().enter(#name, rdram, ctx);                                        \
        const uint32_t d = uint32_t(ctx->r4), s = uint32_t(ctx->r5), n = uint32_t(ctx->r6); \
        for (uint32_t i = 0; int32_t(n) > 0 && i < n; ++i) {                            \
            zrv::mem_bu(rdram, d + i) = zrv::mem_bu(rdram, s + i);                      \
        }                                                                               \
        ::kit::fakes().leave(#name, ctx);                                               \
        ctx->r2 = gpr(int64_t(int32_t(d)));                                             \
    }

#define ZRV_FAKE_MEMSET(name)                                                          \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                            \
        ::kit::fakes().enter(#name, rdram, ctx);                                        \
        const uint32_t d = uint32_t(ctx->r4), n = uint32_t(ctx->r6);                    \
        const uint8_t b = uint8_t(ctx->r5);                                             \
        for (uint32_t i = 0; int32_t(n) > 0 && i < n; ++i) {                            \
            zrv::mem_bu(rdram, d + i) = b;                                              \
        }                                                                               \
        ::kit::fakes().leave(#name, ctx);                                               \
        ctx->r2 = gpr(int64_t(int32_t(d)));                                             \
    }

#define ZRV_FAKE_STRLEN(name)                                                          \
    extern "C" void name(uint8_t* rdram, zrv_context* ctx) {                            \
        ::kit::fakes().enter(#name, rdram, ctx);                                        \
        uint32_t n = 0;                                                                 \
        while (zrv::mem_bu(rdram, uint32_t(ctx->r4) + n) != 0) {                        \
            ++n;                                                                        \
        }                                                                               \
        ::kit::fakes().leave(#name, ctx);                                               \
        ctx->r2 = n;                                                                    \
    }
